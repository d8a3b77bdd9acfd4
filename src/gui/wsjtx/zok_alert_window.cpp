#include "gui/wsjtx/zok_alert_window.h"

#include "gui/main_window.h"
#include "platform/clock.h"
#include "utils/cty.h"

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
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

namespace {

const char* const SFONDO = "#0E141B";

QLabel* etichetta(const QString& testo, int pt, bool grassetto, const QString& colore, QWidget* parent) {
    auto* l = new QLabel(testo, parent);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(grassetto);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colore));
    return l;
}

}  // namespace

// --- a box ----------------------------------------------------------------------

BoxZok::BoxZok(const QString& call, const QString& riga_call, const QPixmap& bandiera, QWidget* parent)
    : QFrame(parent), m_call(call) {
    setObjectName(QStringLiteral("box_zok"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(1);
    auto* riga = new QHBoxLayout;
    riga->setSpacing(4);
    if (!bandiera.isNull()) {
        auto* img = new QLabel(this);
        img->setPixmap(bandiera);
        img->setFixedSize(30, 20);
        img->setScaledContents(true);
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        riga->addWidget(img);
    }
    m_lbl_call = etichetta(riga_call, 18, true, QStringLiteral("#FFFFFF"), this);
    riga->addWidget(m_lbl_call);
    riga->addStretch();
    v->addLayout(riga);
    auto* riga2 = new QHBoxLayout;
    m_lbl_snr = etichetta({}, 10, true, QStringLiteral("#CBD5E0"), this);
    m_lbl_loc = etichetta({}, 10, false, QStringLiteral("#A0AEC0"), this);
    riga2->addWidget(m_lbl_snr);
    riga2->addStretch();
    riga2->addWidget(m_lbl_loc);
    v->addLayout(riga2);
    m_lbl_msg = etichetta({}, 13, true, QStringLiteral("#E2E8F0"), this);
    m_lbl_msg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->addWidget(m_lbl_msg);
    m_lbl_tag = etichetta({}, 9, true, QStringLiteral("#FFFFFF"), this);
    m_lbl_tag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(m_lbl_tag);
    // Every part of the box answers as the box itself.
    for (QLabel* l : {m_lbl_call, m_lbl_snr, m_lbl_loc, m_lbl_msg, m_lbl_tag})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
}

void BoxZok::aggiorna(const zok_alert::Box& b) {
    m_versione = b.versione;
    setStyleSheet(QStringLiteral("QFrame#box_zok { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(b.sfondo, b.bordo));
    m_lbl_snr->setText(b.snr);
    m_lbl_loc->setText(b.locator);
    m_lbl_msg->setText(b.messaggio);
    m_lbl_tag->setText(b.tag);
    m_lbl_tag->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(b.bordo));
}

QString BoxZok::testo_call() const { return m_lbl_call->text(); }

void BoxZok::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Q_EMIT click(m_call);
    QFrame::mousePressEvent(e);
}

void BoxZok::mouseDoubleClickEvent(QMouseEvent* e) {
    // Not passed on: the base class would take it for another press.
    if (e->button() == Qt::LeftButton) Q_EMIT doppio_click(m_call);
    e->accept();
}

// --- the window -----------------------------------------------------------------

ZOKAlertWindow::ZOKAlertWindow(QWidget* parent, BrannocApp* app_ref) : QWidget(parent, Qt::Window), m_app(app_ref) {
    setWindowTitle(QStringLiteral("ZOK ALERT — Monitor WSJT-X (Box View)"));
    resize(920, 600);
    setMinimumSize(750, 450);
    setObjectName(QStringLiteral("zok_alert"));
    setStyleSheet(QStringLiteral("QWidget#zok_alert { background: %1; }").arg(SFONDO));
    setAttribute(Qt::WA_StyledBackground, true);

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

    _costruisci();
    if (m_app) connect(m_app, &BrannocApp::tree_aggiornato, this, [this] { m_monitor->log_cambiato(); });
    try {
        if (!cty::lettore().caricato()) cty::carica(cty::percorsi_cty());
    } catch (...) {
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
    m_stato = etichetta(QStringLiteral("● in ascolto…"), 11, true, zok_alert::colori::ASCOLTO, this);
    r1->addWidget(m_stato, 1);
    m_banda = etichetta(QStringLiteral("—"), 12, true, QStringLiteral("#63B3ED"), this);
    m_banda->setMinimumWidth(130);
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
    m_griglia_w = new QWidget;
    m_griglia_w->setObjectName(QStringLiteral("griglia_zok"));
    m_griglia_w->setStyleSheet(QStringLiteral("QWidget#griglia_zok { background: #0B1219; }"));
    m_griglia_w->setAttribute(Qt::WA_StyledBackground, true);
    m_griglia = new QGridLayout(m_griglia_w);
    m_griglia->setSpacing(3);
    m_griglia->setContentsMargins(3, 3, 3, 3);
    for (int c = 0; c < 5; ++c) m_griglia->setColumnStretch(c, 1);
    m_griglia->setAlignment(Qt::AlignTop);
    m_area->setWidget(m_griglia_w);
    v->addWidget(m_area, 1);
}

QPushButton* ZOKAlertWindow::bottone_modo(const QString& nome) const {
    for (QAbstractButton* b : m_modi->buttons())
        if (b->text() == nome) return static_cast<QPushButton*>(b);
    return nullptr;
}

void ZOKAlertWindow::_applica_tema() {
    setStyleSheet(QStringLiteral("QWidget#zok_alert { background: %1; }").arg(SFONDO));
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
        setStyleSheet(QStringLiteral("QWidget#zok_alert { background: %1; }").arg(SFONDO));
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

void ZOKAlertWindow::_sincronizza_box() {
    const QHash<QString, zok_alert::Box>& cards = m_monitor->cards();
    bool cambiati = false;
    for (auto it = m_box.begin(); it != m_box.end();) {
        if (!cards.contains(it.key())) {
            (*it)->hide();
            (*it)->deleteLater();
            it = m_box.erase(it);
            cambiati = true;
        } else {
            ++it;
        }
    }
    for (const zok_alert::Box& b : cards) {
        BoxZok* w = m_box.value(b.call);
        if (!w) {
            const std::optional<QPixmap> img = _flag_img(b.call);
            QString riga = b.call;
            if (!img) {
                const QString iso = cty::iso2(b.call);
                if (!iso.isEmpty()) riga = iso.toUpper() + QStringLiteral(" ") + b.call;
            }
            w = new BoxZok(b.call, riga, img.value_or(QPixmap()), m_griglia_w);
            connect(w, &BoxZok::click, this, [this](const QString& c) { _on_box_click(c); });
            connect(w, &BoxZok::doppio_click, this, [this](const QString& c) { _on_box_double_click(c); });
            m_box.insert(b.call, w);
            cambiati = true;
        }
        if (w->versione() != b.versione) w->aggiorna(b);
    }
    if (m_monitor->need_regrid() || cambiati) {
        m_monitor->regrid_fatto();
        _riorganizza_griglia();
    }
}

void ZOKAlertWindow::_riorganizza_griglia() {
    while (m_griglia->count() > 0) m_griglia->takeAt(0);
    int i = 0;
    for (const QString& c : m_monitor->ordine_layout()) {
        BoxZok* w = m_box.value(c);
        if (!w) continue;
        m_griglia->addWidget(w, i / 5, i % 5);
        w->show();
        ++i;
    }
}

QList<BoxZok*> ZOKAlertWindow::box_in_ordine() const {
    QList<BoxZok*> out;
    for (int i = 0; i < m_griglia->count(); ++i)
        if (auto* b = qobject_cast<BoxZok*>(m_griglia->itemAt(i)->widget())) out << b;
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
