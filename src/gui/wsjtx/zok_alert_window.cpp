#include "gui/wsjtx/zok_alert_window.h"

#include "gui/main_window.h"
#include "gui/top_bar.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "utils/cty.h"
#include "utils/diagnostica.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

namespace {

const QColor SFONDO(0x0E, 0x14, 0x1B);
const QColor SFONDO_GRIGLIA(0x0B, 0x12, 0x19);

void sfondo(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QLabel* etichetta(const QString& testo, int pt, bool grassetto, const QString& colore, QWidget* parent) {
    auto* l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(grassetto);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colore));
    return l;
}

}  // namespace

// --- a place of the grid -----------------------------------------------------------

namespace {

constexpr int MARGINE_X = 6, MARGINE_Y = 4, SPAZIO = 1;

QFont carattere(const QFont& base, int pt, bool grassetto) {
    QFont f = base;
    f.setPointSize(pt);
    f.setBold(grassetto);
    return f;
}

}  // namespace

BoxZok::BoxZok(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("box_zok"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_f_call = carattere(font(), 18, true);
    m_f_snr = carattere(font(), 10, true);
    m_f_loc = carattere(font(), 10, false);
    m_f_msg = carattere(font(), 13, true);
    m_f_tag = carattere(font(), 9, true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize BoxZok::sizeHint() const {
    const int h = 2 * MARGINE_Y + std::max(QFontMetrics(m_f_call).height(), 20) + QFontMetrics(m_f_snr).height() +
                  QFontMetrics(m_f_msg).height() + QFontMetrics(m_f_tag).height() + 3 * SPAZIO;
    return {80, h};
}

QSize BoxZok::minimumSizeHint() const { return {40, sizeHint().height()}; }

BoxZok::Righe BoxZok::righe() const {
    Righe r;
    const QRect c = rect().adjusted(MARGINE_X, MARGINE_Y, -MARGINE_X, -MARGINE_Y);
    int y = c.top();
    const int h1 = std::max(QFontMetrics(m_f_call).height(), 20);
    int x = c.left();
    if (!m_bandiera.isNull()) {
        r.bandiera = QRect(x, y + (h1 - 20) / 2, 30, 20);
        x += 34;
    }
    r.call = QRect(x, y, std::max(0, c.right() - x + 1), h1);
    y += h1 + SPAZIO;
    const int h2 = QFontMetrics(m_f_snr).height();
    r.snr = QRect(c.left(), y, c.width(), h2);
    r.loc = r.snr;
    y += h2 + SPAZIO;
    const int h3 = QFontMetrics(m_f_msg).height();
    r.msg = QRect(c.left(), y, c.width(), h3);
    y += h3 + SPAZIO;
    r.tag = QRect(c.left(), y, c.width(), QFontMetrics(m_f_tag).height());
    return r;
}

void BoxZok::mostra(const zok_alert::Box& b, const QString& riga_call, const QPixmap& bandiera) {
    if (m_call == b.call && m_versione == b.versione && !m_call.isEmpty()) return;
    if (m_call != b.call) {
        m_riga_call = riga_call;
        m_bandiera = bandiera;
    }
    m_call = b.call;
    m_versione = b.versione;
    m_box = b;
    m_sfondo = QColor(b.sfondo);
    m_bordo = QColor(b.bordo);
    setCursor(Qt::PointingHandCursor);
    update();
}

void BoxZok::svuota() {
    if (m_call.isEmpty()) return;
    m_call.clear();
    m_riga_call.clear();
    m_bandiera = QPixmap();
    m_box = {};
    m_versione = 0;
    unsetCursor();
    update();
}

QString BoxZok::call_visibile() const {
    return QFontMetrics(m_f_call).elidedText(m_riga_call, Qt::ElideRight, righe().call.width());
}

QString BoxZok::messaggio_visibile() const {
    return QFontMetrics(m_f_msg).elidedText(m_box.messaggio, Qt::ElideRight, righe().msg.width());
}

void BoxZok::paintEvent(QPaintEvent*) {
    if (m_call.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(m_bordo, 1));
    p.setBrush(m_sfondo);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setRenderHint(QPainter::Antialiasing, false);
    const Righe r = righe();
    if (!m_bandiera.isNull()) p.drawPixmap(r.bandiera, m_bandiera);
    // Every text is plain: drawn as it stands, whatever it holds.
    p.setFont(m_f_call);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawText(r.call, Qt::AlignLeft | Qt::AlignVCenter, call_visibile());
    p.setFont(m_f_loc);
    p.setPen(QColor(0xA0, 0xAE, 0xC0));
    const QFontMetrics fl(m_f_loc);
    const QString loc = fl.elidedText(m_box.locator, Qt::ElideRight, r.loc.width() / 2);
    p.drawText(r.loc, Qt::AlignRight | Qt::AlignVCenter, loc);
    p.setFont(m_f_snr);
    p.setPen(QColor(0xCB, 0xD5, 0xE0));
    const int spazio_snr = std::max(0, r.snr.width() - fl.horizontalAdvance(loc) - 4);
    p.drawText(r.snr, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(m_f_snr).elidedText(m_box.snr, Qt::ElideRight, spazio_snr));
    p.setFont(m_f_msg);
    p.setPen(QColor(0xE2, 0xE8, 0xF0));
    p.drawText(r.msg, Qt::AlignLeft | Qt::AlignVCenter, messaggio_visibile());
    p.setFont(m_f_tag);
    p.setPen(m_bordo);
    p.drawText(r.tag, Qt::AlignRight | Qt::AlignVCenter,
               QFontMetrics(m_f_tag).elidedText(m_box.tag, Qt::ElideRight, r.tag.width()));
}

bool BoxZok::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const bool tagliato = call_visibile() != m_riga_call || messaggio_visibile() != m_box.messaggio;
        if (!m_call.isEmpty() && tagliato)
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                               tooltip_semplice(m_riga_call + u'\n' + m_box.messaggio), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void BoxZok::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !m_call.isEmpty()) Q_EMIT click(m_call);
    QWidget::mousePressEvent(e);
}

void BoxZok::mouseDoubleClickEvent(QMouseEvent* e) {
    // Not passed on: the base class would take it for another press.
    if (e->button() == Qt::LeftButton && !m_call.isEmpty()) Q_EMIT doppio_click(m_call);
    e->accept();
}

// --- the window -----------------------------------------------------------------

ZOKAlertWindow::ZOKAlertWindow(QWidget* parent, BrannocApp* app_ref) : QWidget(parent, Qt::Window), m_app(app_ref) {
    setWindowTitle(QStringLiteral("ZOK ALERT — Monitor WSJT-X (Box View)"));
    resize(920, 600);
    setMinimumSize(750, 450);
    setObjectName(QStringLiteral("zok_alert"));
    sfondo(this, SFONDO);

    QPointer<BrannocApp> app = m_app;
    zok_alert::ContestoMonitor ctx;
    ctx.log = [app] { return app ? app->qsos_caricati : QsoList(); };
    ctx.entry_owner = [app]() -> std::optional<QString> {
        if (!app || !app->entry_owner) return std::nullopt;
        return app->entry_owner->text();
    };
    ctx.aggiungi_al_log = [app](const QsoPtr& q) {
        if (!app) throw std::runtime_error("finestra principale chiusa");
        return app->_aggiungi_qso_da_fuori(q);
    };
    ctx.cartella_backup = [app] { return app ? app->_cartella_backup() : QString(); };
    ctx.adesso = [] { return double(adesso_utc().toMSecsSinceEpoch()) / 1000.0; };
    m_monitor = std::make_unique<zok_alert::Monitor>(std::move(ctx));

    trova_call_aggiungi_qso = [app]() -> QLineEdit* {
        auto cerca = []() -> QLineEdit* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("_aq_call"))) return e;
            return nullptr;
        };
        if (QLineEdit* e = cerca()) return e;
        if (app) app->apri_aggiungi_qso();
        return cerca();
    };

    m_monitor->usa_sottofondo(true);
    _costruisci();
    // The classes follow every change of the log, as the workspace announces it.
    if (m_app)
        connect(&m_app->_area, &AreaLog::cambiato, this, [this](const CambioLog& c) {
            m_monitor->log_cambiato(c);
            _sincronizza_box();
        });
    try {
        if (!cty::lettore().caricato()) cty::carica(cty::percorsi_cty());
    } catch (...) {
        nota_eccezione(zok_live(), "loading cty.dat");
    }
    _avvia();
    m_pompa_job = after(this, 300, [this] { _pompa(); });
}

ZOKAlertWindow::~ZOKAlertWindow() {
    after_cancel(m_pompa_job);
    after_cancel(_click_timer);
    if (m_monitor) m_monitor->ferma();
}

void ZOKAlertWindow::_costruisci() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    const QString chiaro = QStringLiteral("#E2E8F0");

    auto* r1 = new QHBoxLayout;
    r1->addWidget(etichetta(QStringLiteral("Porta UDP:"), 10, false, chiaro, this));
    m_porta = new QLineEdit(QStringLiteral("2237"), this);
    m_porta->setFixedWidth(60);
    r1->addWidget(m_porta);
    m_riconnetti = new QPushButton(QStringLiteral("Riconnetti"), this);
    m_riconnetti->setFixedWidth(85);
    connect(m_riconnetti, &QPushButton::clicked, this, [this] { _riconnetti(); });
    r1->addWidget(m_riconnetti);
    // A long status (an error, a call) is cut, never widening the window.
    auto* stato = new EtichettaElisa(this, 120);
    stato->setMinimumWidth(120);
    stato->setText(QStringLiteral("● in ascolto…"));
    QFont fs = stato->font();
    fs.setPointSize(11);
    fs.setBold(true);
    stato->setFont(fs);
    stato->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(zok_alert::colori::ASCOLTO));
    m_stato = stato;
    r1->addWidget(m_stato, 1);
    // The band and mode of WSJT-X's Status: cut where it runs long.
    auto* banda = new EtichettaElisa(this, 130);
    banda->setText(QStringLiteral("—"));
    QFont fb = banda->font();
    fb.setPointSize(12);
    fb.setBold(true);
    banda->setFont(fb);
    banda->setStyleSheet(QStringLiteral("color: #63B3ED; background: transparent;"));
    banda->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    banda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_banda = banda;
    m_banda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r1->addWidget(m_banda);
    v->addLayout(r1);

    auto* r2 = new QHBoxLayout;
    m_modi = new QButtonGroup(this);
    m_modi->setExclusive(true);
    auto* sw = new QWidget(this);
    sw->setFixedWidth(160);
    auto* swl = new QHBoxLayout(sw);
    swl->setContentsMargins(0, 0, 0, 0);
    swl->setSpacing(0);
    for (const QString& nome : {QStringLiteral("Log"), QStringLiteral("Contest")}) {
        auto* b = new QPushButton(nome, sw);
        b->setCheckable(true);
        b->setObjectName(nome);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #2D3748; color: #E2E8F0; border: none; padding: 4px; }"
                                        "QPushButton:checked { background: #2F6BA6; }"));
        m_modi->addButton(b);
        swl->addWidget(b);
    }
    m_modi->buttons().first()->setChecked(true);
    connect(m_modi, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) { _cambia_modo(b->text()); });
    r2->addWidget(sw);
    r2->addWidget(etichetta(QStringLiteral("Contest:"), 10, false, chiaro, this));
    m_contest = new QLineEdit(this);
    m_contest->setFixedWidth(120);
    m_contest->installEventFilter(this);
    r2->addWidget(m_contest);
    m_nuovi = new QCheckBox(QStringLiteral("Solo nuovi"), this);
    m_nuovi->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    connect(m_nuovi, &QCheckBox::toggled, this, [this](bool on) { _toggle_nuovi(on); });
    r2->addWidget(m_nuovi);
    r2->addStretch();
    m_pulisci = new QPushButton(QStringLiteral("Pulisci"), this);
    m_pulisci->setFixedWidth(65);
    m_pulisci->setStyleSheet(QStringLiteral("QPushButton { background: #4A5568; color: white; border: none; padding: 4px; }"
                                            "QPushButton:hover { background: #2D3748; }"));
    connect(m_pulisci, &QPushButton::clicked, this, [this] { _pulisci(); });
    r2->addWidget(m_pulisci);
    v->addLayout(r2);

    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    // The five columns share the width: never a horizontal scroll bar.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_griglia_w = new QWidget;
    m_griglia_w->setObjectName(QStringLiteral("griglia_zok"));
    sfondo(m_griglia_w, SFONDO_GRIGLIA);
    m_griglia = new QGridLayout(m_griglia_w);
    m_griglia->setSpacing(3);
    m_griglia->setContentsMargins(3, 3, 3, 3);
    for (int c = 0; c < 5; ++c) m_griglia->setColumnStretch(c, 1);
    m_griglia->setAlignment(Qt::AlignTop);
    // The first row's places always stand, so the columns keep a fifth each.
    for (int i = 0; i < 5; ++i) _posto(i)->show();
    m_area->setWidget(m_griglia_w);
    v->addWidget(m_area, 1);
}

QPushButton* ZOKAlertWindow::bottone_modo(const QString& nome) const {
    for (QAbstractButton* b : m_modi->buttons())
        if (b->text() == nome) return static_cast<QPushButton*>(b);
    return nullptr;
}

void ZOKAlertWindow::_applica_tema() {
    sfondo(this, SFONDO);
    if (!isVisible()) show();
    raise();
}

void ZOKAlertWindow::_avvia() {
    m_monitor->avvia(m_porta->text());
    _mostra_stato();
}

void ZOKAlertWindow::_stop() { m_monitor->ferma(); }

void ZOKAlertWindow::_riconnetti() {
    _stop();
    after(this, 200, [this] { _avvia(); });
}

void ZOKAlertWindow::_mostra_stato() {
    if (m_monitor->versione_stato() == m_versione_stato) return;
    m_versione_stato = m_monitor->versione_stato();
    const zok_alert::StatoTesto& s = m_monitor->stato();
    m_stato->setText(s.testo);
    m_stato->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(s.colore));
}

void ZOKAlertWindow::_pompa() {
    m_pompa_job = 0;
    if (m_chiuso) return;
    if (!isVisible()) {
        sfondo(this, SFONDO);
        show();
        raise();
    }
    const bool ancora = m_monitor->pompa();
    m_banda->setText(m_monitor->etichetta_banda_modo().trimmed());
    _sincronizza_box();
    _mostra_stato();
    m_pompa_job = after(this, ancora ? 30 : 300, [this] { _pompa(); });
}

std::optional<QPixmap> ZOKAlertWindow::_flag_img(const QString& call) {
    const QString iso = cty::iso2(call);
    if (iso.isEmpty()) return std::nullopt;
    const QString codice = iso.toLower();
    const auto it = _flag_cache.constFind(codice);
    if (it != _flag_cache.cend()) return *it;
    std::optional<QPixmap> img;
    const QString path = cty::percorso_bandiera(codice);
    if (!path.isEmpty()) {
        QImage i(path);
        if (!i.isNull())
            img = QPixmap::fromImage(i.convertToFormat(QImage::Format_ARGB32)
                                         .scaled(30, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    _flag_cache.insert(codice, img);
    return img;
}

BoxZok* ZOKAlertWindow::_posto(int i) {
    while (int(m_posti.size()) <= i) {
        const int k = int(m_posti.size());
        auto* w = new BoxZok(m_griglia_w);
        connect(w, &BoxZok::click, this, [this](const QString& c) { _on_box_click(c); });
        connect(w, &BoxZok::doppio_click, this, [this](const QString& c) { _on_box_double_click(c); });
        m_griglia->addWidget(w, k / 5, k % 5);
        if (k >= 5) w->hide();
        m_posti.push_back(w);
    }
    return m_posti[size_t(i)];
}

void ZOKAlertWindow::_sincronizza_box() {
    const QStringList ordine = m_monitor->ordine_layout();
    const QHash<QString, zok_alert::Box>& cards = m_monitor->cards();
    int i = 0;
    for (const QString& c : ordine) {
        const auto it = cards.constFind(c);
        if (it == cards.cend()) continue;
        BoxZok* w = _posto(i++);
        if (w->call() != it->call) {
            const std::optional<QPixmap> img = _flag_img(it->call);
            QString riga = it->call;
            if (!img) {
                const QString iso = cty::iso2(it->call);
                if (!iso.isEmpty()) riga = iso.toUpper() + QStringLiteral(" ") + it->call;
            }
            w->mostra(*it, riga, img.value_or(QPixmap()));
        } else {
            w->mostra(*it, w->testo_call(), QPixmap());
        }
        if (w->isHidden()) w->show();
    }
    for (; i < int(m_posti.size()); ++i) {
        m_posti[size_t(i)]->svuota();
        if (i >= 5 && !m_posti[size_t(i)]->isHidden()) m_posti[size_t(i)]->hide();
    }
    m_monitor->regrid_fatto();
}

BoxZok* ZOKAlertWindow::box(const QString& call) const {
    for (BoxZok* w : m_posti)
        if (!w->vuota() && w->call() == call) return w;
    return nullptr;
}

QList<BoxZok*> ZOKAlertWindow::box_in_ordine() const {
    QList<BoxZok*> out;
    for (BoxZok* w : m_posti)
        if (!w->vuota()) out << w;
    return out;
}

void ZOKAlertWindow::_pulisci() {
    m_monitor->pulisci();
    _sincronizza_box();
}

void ZOKAlertWindow::_cambia_modo(const QString& modo) {
    m_monitor->cambia_modo(modo);
    _sincronizza_box();
}

void ZOKAlertWindow::_set_contest() {
    m_monitor->set_contest(m_contest->text());
    _sincronizza_box();
}

void ZOKAlertWindow::_toggle_nuovi(bool on) {
    m_monitor->toggle_nuovi(on);
    _sincronizza_box();
}

bool ZOKAlertWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == m_contest && e->type() == QEvent::KeyRelease) _set_contest();
    return QWidget::eventFilter(o, e);
}

void ZOKAlertWindow::_on_box_click(const QString& call) {
    after_cancel(_click_timer);
    _click_timer = after(this, 220, [this, call] {
        _click_timer = 0;
        m_monitor->invia_reply(call);
        _mostra_stato();
    });
}

void ZOKAlertWindow::_on_box_double_click(const QString& call) {
    after_cancel(_click_timer);
    _click_timer = 0;
    _doppio_click_box(call);
}

void ZOKAlertWindow::_doppio_click_box(const QString& call) {
    try {
        QPointer<QLineEdit> entry = trova_call_aggiungi_qso ? trova_call_aggiungi_qso() : nullptr;
        QObject* owner = m_app ? static_cast<QObject*>(m_app.data()) : this;
        after(owner, 150, [entry, call] {
            if (!entry) return;
            entry->clear();
            entry->setText(call);
            entry->setFocus();
            QKeyEvent rilascio(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString());
            QApplication::sendEvent(entry, &rilascio);
            if (QWidget* w = entry->window()) {
                w->show();
                w->raise();
                w->activateWindow();
            }
        });
    } catch (...) {
        nota_eccezione(zok_live(), "call to Add QSO from ZOK Alert");
    }
}

void ZOKAlertWindow::_chiudi() {
    if (m_chiuso) return;
    m_chiuso = true;
    _stop();
    // QSOs that WSJT-X logged and that still wait in the queue are registered
    // before the window goes: none is dropped.
    while (!m_monitor->coda_vuota()) {
        for (zok_alert::Evento& e : m_monitor->prendi_eventi())
            if (e.tipo == zok_alert::Evento::Logged) m_monitor->registra(e.qso);
    }
}

void ZOKAlertWindow::closeEvent(QCloseEvent* e) {
    _chiudi();
    QWidget::closeEvent(e);
}

}  // namespace zok
