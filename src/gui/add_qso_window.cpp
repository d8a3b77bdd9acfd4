// The Add QSO window: building the form, the three modes, the UTC clock, the
// date picker and closing.
#include "gui/add_qso_window.h"
#include "gui/contest/contest_aq.h"

#include "config.h"
#include "gui/add_qso_calendario.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "radio/bandplan.h"
#include "theme.h"
#include "utils/chiusura_contest.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace zok {

void VariabileAq::set(const QString& v) {
    m_valore = v;
    Q_EMIT cambiata(v);
}

namespace {

// The menu shows the variable: its item, or the text itself as placeholder.
void mostra_in_menu(QComboBox* c, const QString& v) {
    const int i = c->findText(v);
    c->setCurrentIndex(i);
    if (i < 0) c->setPlaceholderText(v);
}

// Watches every key for the window: a Return or Enter that reaches an open
// pop-up list over it marks `preso` until the key has been handled.
class FiltroInvioPopup : public QObject {
public:
    FiltroInvioPopup(QWidget* finestra, bool& preso) : QObject(finestra), m_finestra(finestra), m_preso(preso) {}
    bool eventFilter(QObject*, QEvent* e) override {
        const auto t = e->type();
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && !m_preso && QApplication::activePopupWidget() &&
            QApplication::activeWindow() == m_finestra) {
            m_preso = true;
            QTimer::singleShot(0, this, [this] { m_preso = false; });
        }
        return false;
    }

private:
    QWidget* m_finestra;
    bool& m_preso;
};

QLabel* etichetta(const QString& testo, QWidget* parent) {
    auto* l = new QLabel(testo, parent);
    l->setObjectName(QStringLiteral("aq_etichetta"));
    return l;
}

}  // namespace

AddQsoWindow::AddQsoWindow(BrannocApp& app) : QWidget(&app, Qt::Window), m_app(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("AddQsoWindow"));
    setWindowTitle(T("addqso_titolo"));
    _aq_var_banda = new VariabileAq(this);
    _aq_var_modo = new VariabileAq(this);
    _var_banda_rx = new VariabileAq(this);
}

AddQsoWindow::~AddQsoWindow() {
    after_cancel(_tick_job);
    after_cancel(_poll_job);
    after_cancel(_sync_job);
}

void AddQsoWindow::_costruisci() {
    setMinimumSize(1120, 680);
    // Geometry: the stored one, within the window's minimum.
    if (const auto g = leggi_geometria(m_app._aq_geometria_iniziale())) {
        resize(std::max(g->w, 1120), std::max(g->h, 680));
        if (g->x && g->y) move(*g->x, *g->y);
    }
    auto* radice = new QVBoxLayout(this);
    radice->setContentsMargins(14, 10, 14, 12);
    radice->setSpacing(8);

    auto* titolo = new QLabel(QStringLiteral("➕  ") + T("addqso_titolo"), this);
    titolo->setObjectName(QStringLiteral("aq_titolo"));
    QFont ft = titolo->font();
    ft.setPointSize(17);
    ft.setBold(true);
    titolo->setFont(ft);
    radice->addWidget(titolo);
    lbl_contatore = new QLabel(this);
    lbl_contatore->setObjectName(QStringLiteral("aq_contatore"));
    radice->addWidget(lbl_contatore);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("aq_split"));
    split->setHandleWidth(8);
    split->setOpaqueResize(true);
    split->setChildrenCollapsible(false);
    QWidget* form = _crea_form();
    form->setMinimumWidth(520);
    QWidget* b4 = _crea_pannello_b4();
    b4->setMinimumWidth(280);
    split->addWidget(form);
    split->addWidget(b4);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({std::max(520, width() - 400), 360});
    radice->addWidget(split, 1);

    btn_leggi_radio = new QPushButton(T("aq_leggi_radio"), this);  // the text has its own icon
    btn_leggi_radio->setObjectName(QStringLiteral("aq_btn_leggi"));
    connect(btn_leggi_radio, &QPushButton::clicked, this, [this] { _leggi_da_radio(false); });
    radice->addWidget(btn_leggi_radio);
    auto* bottoni = new QHBoxLayout;
    btn_inserisci = new QPushButton(T("addqso_btn_inserisci"), this);
    btn_inserisci->setObjectName(QStringLiteral("aq_btn_inserisci"));
    btn_inserisci->setMinimumHeight(40);
    btn_chiudi = new QPushButton(T("addqso_btn_chiudi"), this);
    btn_chiudi->setObjectName(QStringLiteral("aq_btn_chiudi"));
    btn_chiudi->setMinimumHeight(40);
    connect(btn_inserisci, &QPushButton::clicked, this, [this] { inserisci(); });
    connect(btn_chiudi, &QPushButton::clicked, this, [this] { close(); });
    bottoni->addWidget(btn_inserisci, 1);
    bottoni->addWidget(btn_chiudi, 1);
    radice->addLayout(bottoni);

    // Initial values from the last inserted QSO.
    const UltimiAq u = m_app._addqso_ultimi.value_or(UltimiAq{});
    _aq_var_banda->set(u.banda);
    _aq_freq->setText(u.freq.isEmpty() ? _freq_da_banda(u.banda) : u.freq);
    _aq_var_modo->set(u.modo);
    _aq_sat->setText(u.sat);
    _su_cambio_modo();  // the reports of the restored mode (the panel is still empty)
    if (!u.sat.trimmed().isEmpty()) _verifica_satellite();
    _radio_sync_form();

    // The stored mode.
    QString modo_salvato;
    if (m_app.profilo_attivo) {
        try {
            const Profili p = m_app._carica_profili();
            const auto it = p.find(m_app.profilo_attivo->toStdString());
            if (it != p.end() && it->is_object()) {
                const auto v = it->find("addqso_modo");
                if (v != it->end() && v->is_string()) modo_salvato = QString::fromStdString(v->get<std::string>());
            }
        } catch (...) {
            nota_eccezione(zok_gui(), "Add QSO mode from the profile");
        }
    }
    _modo = modo_aq_da_profilo(modo_salvato);
    _tick();

    // Rig card: first poll after 200 ms, first sync after 500 ms.
    _poll_job = after(this, 200, [this] { _radio_poll(); });
    _sync_job = after(this, 500, [this] { _sync_iniziale(1); });

    _crea_contest();
    const QString etichette[] = {T("aq_modo_live"), T("aq_modo_manuale"), T("aq_modo_contest")};
    _applica_modo(_modo == u"manuale" ? etichette[1] : _modo == u"contest" ? etichette[2] : etichette[0]);

    for (const QKeySequence& k : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* sc = new QShortcut(k, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this] {
            if (!m_invio_al_popup) inserisci();
        });
    }
    // A Return that an open list of this window takes chooses its item and
    // nothing else: the list closes on that very key, and the window's
    // shortcut must not log the QSO behind it.
    qApp->installEventFilter(new FiltroInvioPopup(this, m_invio_al_popup));
    IndiceNominativiLog::di(m_app._area).prepara();  // the call index follows the log from now on
    _stile();
    _aq_call->setFocus();
}

QWidget* AddQsoWindow::_crea_form() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("aq_form"));
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 4, 8, 4);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(4);
    for (int c = 0; c < 4; ++c) {
        g->setColumnStretch(c, 1);
        g->setColumnMinimumWidth(c, 210);
    }

    // Date and time.
    g->addWidget(etichetta(T("addqso_data"), w), 0, 0);
    auto* riga_data = new QHBoxLayout;
    e_data = new QLineEdit(w);
    e_data->setObjectName(QStringLiteral("aq_data"));
    btn_calendario = new QPushButton(QStringLiteral("📅"), w);
    btn_calendario->setObjectName(QStringLiteral("aq_btn_cal"));
    btn_calendario->setFixedWidth(36);
    connect(btn_calendario, &QPushButton::clicked, this, [this] { _apri_calendario(); });
    riga_data->addWidget(e_data, 1);
    riga_data->addWidget(btn_calendario);
    g->addLayout(riga_data, 1, 0);
    g->addWidget(etichetta(T("addqso_ora"), w), 0, 1);
    e_ora = new QLineEdit(w);
    e_ora->setObjectName(QStringLiteral("aq_ora"));
    g->addWidget(e_ora, 1, 1);

    // Mode switch and the contest head.
    auto* riga_modo = new QHBoxLayout;
    auto* seg = new QWidget(w);
    seg->setObjectName(QStringLiteral("aq_segmentato"));
    seg->setFixedSize(300, 32);
    auto* seg_l = new QHBoxLayout(seg);
    seg_l->setContentsMargins(0, 0, 0, 0);
    seg_l->setSpacing(0);
    auto* gruppo = new QButtonGroup(seg);
    gruppo->setExclusive(true);
    for (const char* k : {"aq_modo_live", "aq_modo_manuale", "aq_modo_contest"}) {
        auto* b = new QPushButton(T(k), seg);
        b->setObjectName(QString::fromLatin1(k));
        b->setCheckable(true);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setMinimumHeight(32);
        gruppo->addButton(b);
        seg_l->addWidget(b, 1);
        btn_modi << b;
        connect(b, &QPushButton::clicked, this, [this, b] { _applica_modo(b->text()); });
    }
    riga_modo->addWidget(seg);
    _contest_head = new QWidget(w);
    _contest_head->setObjectName(QStringLiteral("aq_contest_head"));
    _contest_head->hide();
    riga_modo->addWidget(_contest_head, 1);
    riga_modo->addStretch();
    g->addLayout(riga_modo, 2, 0, 1, 4);

    // Call, country, locator.
    g->addWidget(etichetta(T("addqso_call"), w), 3, 0);
    _aq_call = new QLineEdit(w);
    _aq_call->setObjectName(QStringLiteral("_aq_call"));  // the ZOK Alert finds it by this name
    _aq_call->setPlaceholderText(T("aq_ph_call"));
    _aq_call->setMinimumHeight(38);
    QFont fc = _aq_call->font();
    fc.setBold(true);
    fc.setPointSizeF(fc.pointSizeF() * 1.25);
    _aq_call->setFont(fc);
    g->addWidget(_aq_call, 4, 0, 1, 2);
    g->addWidget(etichetta(T("addqso_country"), w), 3, 2);
    _aq_country = new QLineEdit(w);
    _aq_country->setObjectName(QStringLiteral("aq_country"));
    _aq_country->setPlaceholderText(T("aq_ph_country"));
    g->addWidget(_aq_country, 4, 2);
    g->addWidget(etichetta(T("addqso_locator"), w), 3, 3);
    e_locator = new QLineEdit(w);
    e_locator->setObjectName(QStringLiteral("aq_locator"));
    e_locator->setPlaceholderText(T("aq_ph_loc"));
    g->addWidget(e_locator, 4, 3);

    // Lookup row; the contest bar takes row 5 in Contest mode.
    _lookup_row = new QWidget(w);
    _lookup_row->setObjectName(QStringLiteral("aq_lookup_row"));
    auto* lr = new QHBoxLayout(_lookup_row);
    lr->setContentsMargins(0, 2, 0, 2);
    lr->addWidget(new QLabel(QStringLiteral("🔎 Lookup"), _lookup_row));
    btn_lookup_hq = new QPushButton(T("ed_lookup_hq"), _lookup_row);
    btn_lookup_hq->setObjectName(QStringLiteral("aq_lookup_hq"));
    btn_lookup_hq->setFixedWidth(115);
    btn_lookup_qrz = new QPushButton(T("ed_lookup_qrz"), _lookup_row);
    btn_lookup_qrz->setObjectName(QStringLiteral("aq_lookup_qrz"));
    btn_lookup_qrz->setFixedWidth(95);
    connect(btn_lookup_hq, &QPushButton::clicked, this, [this] { _aq_lookup(QStringLiteral("hamqth")); });
    connect(btn_lookup_qrz, &QPushButton::clicked, this, [this] { _aq_lookup(QStringLiteral("qrz")); });
    lr->addWidget(btn_lookup_hq);
    lr->addWidget(btn_lookup_qrz);
    lr->addStretch();
    g->addWidget(_lookup_row, 5, 0, 1, 2);
    _contest_bar = new QWidget(w);
    _contest_bar->setObjectName(QStringLiteral("aq_contest_bar"));
    _contest_bar->hide();
    g->addWidget(_contest_bar, 5, 0, 1, 4);

    // Band and frequency, mode and satellite.
    g->addWidget(etichetta(T("addqso_banda"), w), 6, 0);
    om_banda = new QComboBox(w);
    om_banda->setObjectName(QStringLiteral("aq_banda"));
    om_banda->addItems(aq::BANDE);
    g->addWidget(om_banda, 7, 0);
    g->addWidget(etichetta(T("addqso_freq"), w), 6, 1);
    _aq_freq = new QLineEdit(w);
    _aq_freq->setObjectName(QStringLiteral("aq_freq"));
    g->addWidget(_aq_freq, 7, 1);
    g->addWidget(etichetta(T("addqso_modo"), w), 8, 0);
    om_modo = new QComboBox(w);
    om_modo->setObjectName(QStringLiteral("aq_modo"));
    om_modo->addItems(aq::MODI);
    g->addWidget(om_modo, 9, 0);
    g->addWidget(etichetta(T("addqso_satellite"), w), 8, 1);
    _aq_sat = new QLineEdit(w);
    _aq_sat->setObjectName(QStringLiteral("aq_sat"));
    _aq_sat->setPlaceholderText(T("aq_ph_sat"));
    g->addWidget(_aq_sat, 9, 1);
    lbl_sat_status = new QLabel(w);
    lbl_sat_status->setObjectName(QStringLiteral("aq_sat_status"));
    lbl_sat_status->setWordWrap(true);
    QFont fs = lbl_sat_status->font();
    fs.setPointSize(9);
    lbl_sat_status->setFont(fs);
    lbl_sat_status->hide();
    g->addWidget(lbl_sat_status, 10, 1);

    connect(om_banda, &QComboBox::activated, this, [this](int i) {
        _aq_var_banda->set(om_banda->itemText(i));
        _su_cambio_banda();
    });
    connect(om_modo, &QComboBox::activated, this, [this](int i) {
        _aq_var_modo->set(om_modo->itemText(i));
        _su_cambio_modo();
    });
    connect(_aq_var_banda, &VariabileAq::cambiata, this, [this](const QString& v) {
        mostra_in_menu(om_banda, v);
        _radio_sync_form();
    });
    connect(_aq_var_modo, &VariabileAq::cambiata, this, [this](const QString& v) {
        mostra_in_menu(om_modo, v);
        _radio_sync_form();
    });

    // Reports.
    g->addWidget(etichetta(T("addqso_rst_tx"), w), 11, 0);
    e_rst_tx = new QLineEdit(w);
    e_rst_tx->setObjectName(QStringLiteral("aq_rst_tx"));
    g->addWidget(e_rst_tx, 12, 0);
    g->addWidget(etichetta(T("addqso_rst_rx"), w), 11, 1);
    e_rst_rx = new QLineEdit(w);
    e_rst_rx->setObjectName(QStringLiteral("aq_rst_rx"));
    g->addWidget(e_rst_rx, 12, 1);

    _crea_dati_stazione(g);
    g->addWidget(_crea_scheda_radio(), 13, 0, 1, 4);
    _crea_tratta_rx(g);
    g->setRowStretch(20, 1);

    for (QLineEdit* e : {e_data, e_ora, _aq_call, _aq_country, _aq_sat, _aq_freq, e_rst_tx, e_rst_rx})
        e->installEventFilter(this);
    return w;
}

void AddQsoWindow::_crea_dati_stazione(QGridLayout* g) {
    QWidget* parent = g->parentWidget();
    auto* blocco = new QFrame(parent);
    blocco->setObjectName(QStringLiteral("aq_dati_stazione"));
    auto* v = new QGridLayout(blocco);
    v->setContentsMargins(8, 4, 8, 6);
    v->setVerticalSpacing(4);
    auto* titolo = new QLabel(QStringLiteral("Dati stazione"), blocco);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    v->addWidget(titolo, 0, 0, 1, 4);
    auto crea = [&](const char* nome) {
        auto* e = new QLineEdit(blocco);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMinimumHeight(30);
        return e;
    };
    auto lab = [&](const char* chiave) {
        auto* l = new QLabel(T(chiave), blocco);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // _ef_full: one labelled full-width line.
    auto ef_full = [&](int riga, const char* chiave, QLineEdit* e) {
        v->addWidget(lab(chiave), riga, 0);
        v->addWidget(e, riga, 1, 1, 3);
    };
    e_nome = crea("aq_nome");
    e_qth = crea("aq_qth");
    e_cqz = crea("aq_cqz");
    e_ituz = crea("aq_ituz");
    e_state = crea("aq_state");
    ef_full(1, "f_nome", e_nome);
    ef_full(2, "f_qth", e_qth);
    v->addWidget(lab("f_cqz"), 3, 0);
    v->addWidget(e_cqz, 3, 1);
    v->addWidget(lab("f_ituz"), 3, 2);
    v->addWidget(e_ituz, 3, 3);
    ef_full(4, "f_state", e_state);
    v->setColumnStretch(1, 1);
    v->setColumnStretch(3, 1);
    g->addWidget(blocco, 6, 2, 7, 2, Qt::AlignTop);
}

void AddQsoWindow::_crea_tratta_rx(QGridLayout* g) {
    QWidget* parent = g->parentWidget();
    auto reg = [&](QWidget* w, int r, int c, int cs = 1) {  // _rxadd
        g->addWidget(w, r, c, 1, cs);
        _rx_widgets << w;
        w->hide();
    };
    auto* hdr = new QLabel(T("aq_sat_rx_hdr"), parent);
    hdr->setObjectName(QStringLiteral("aq_sat_rx_hdr"));
    QFont f = hdr->font();
    f.setPointSize(10);
    f.setBold(true);
    hdr->setFont(f);
    hdr->setStyleSheet(QStringLiteral("color:#4A90D9;"));
    reg(hdr, 15, 2, 2);
    reg(new QLabel(T("aq_sat_rx_banda"), parent), 16, 2);
    reg(new QLabel(T("aq_sat_rx_freq"), parent), 16, 3);
    om_banda_rx = new QComboBox(parent);
    om_banda_rx->setObjectName(QStringLiteral("aq_banda_rx"));
    om_banda_rx->addItems(aq::BANDE);
    om_banda_rx->setCurrentIndex(-1);
    connect(om_banda_rx, &QComboBox::activated, this, [this](int i) { _var_banda_rx->set(om_banda_rx->itemText(i)); });
    connect(_var_banda_rx, &VariabileAq::cambiata, this, [this](const QString& v) { mostra_in_menu(om_banda_rx, v); });
    reg(om_banda_rx, 17, 2);
    e_freq_rx = new QLineEdit(parent);
    e_freq_rx->setObjectName(QStringLiteral("aq_freq_rx"));
    e_freq_rx->setPlaceholderText(QStringLiteral("—"));
    reg(e_freq_rx, 17, 3);
    reg(new QLabel(T("aq_sat_mode"), parent), 18, 2, 2);
    e_sat_mode = new QLineEdit(parent);
    e_sat_mode->setObjectName(QStringLiteral("aq_sat_mode"));
    e_sat_mode->setPlaceholderText(QStringLiteral("V/U"));
    reg(e_sat_mode, 19, 2);
}

void AddQsoWindow::_stile() {
    ThemeManager::istanza().registra(this, [this](bool scuro) { return _foglio_stile(scuro); });
}

QString AddQsoWindow::_foglio_stile(bool scuro) const {
    auto colore = [scuro](const theme::Token& t) { return QString::fromLatin1(scuro ? t.scuro : t.chiaro); };
    const QString base = QStringLiteral("QPushButton#%1{background:%2;color:white;border:none;border-radius:6px;"
                                        "font-weight:bold;padding:6px;}QPushButton#%1:hover{background:%3;}");
    QString css = base.arg(QStringLiteral("aq_btn_inserisci"), colore(theme::SUCCESS_H), colore(theme::SUCCESS)) +
                  base.arg(QStringLiteral("aq_btn_leggi"), colore(theme::PRIMARY), colore(theme::PRIMARY_H)) +
                  base.arg(QStringLiteral("aq_btn_chiudi"), QStringLiteral("#718096"), QStringLiteral("#5f6b7d")) +
                  base.arg(QStringLiteral("aq_lookup_hq"), QStringLiteral("#4A5568"), QStringLiteral("#3b4453")) +
                  base.arg(QStringLiteral("aq_lookup_qrz"), QStringLiteral("#4A5568"), QStringLiteral("#3b4453"));
    css += QStringLiteral("QLabel#aq_etichetta{color:%1;font-weight:bold;}").arg(colore(theme::TEXT_MUTED));
    css += QStringLiteral("QLabel#aq_contatore{color:grey;}");
    css += QStringLiteral("QFrame#aq_dati_stazione{border:1px solid %1;border-radius:6px;background:%2;}")
               .arg(colore(theme::LINE), colore(theme::CARD));
    css += QStringLiteral("QFrame#aq_radio_card{border:1px solid %1;border-radius:6px;background:%2;}")
               .arg(colore(theme::LINE), colore(theme::CARD));
    css += QStringLiteral("QSplitter#aq_split::handle{background:#0e1620;border:1px outset #2a3a4e;}");
    css += QStringLiteral("QPushButton#aq_modo_live,QPushButton#aq_modo_manuale,QPushButton#aq_modo_contest{"
                          "border:1px solid %1;background:%2;color:%3;}"
                          "QPushButton:checked#aq_modo_live,QPushButton:checked#aq_modo_manuale,"
                          "QPushButton:checked#aq_modo_contest{background:%4;color:white;}")
               .arg(colore(theme::LINE), colore(theme::SURFACE), colore(theme::TEXT), colore(theme::PRIMARY));
    css += QStringLiteral("QFrame#aq_b4_header{background:%1;border-radius:7px;}QFrame#aq_b4_header QLabel{color:#eaf2fb;}")
               .arg(scuro ? QStringLiteral("#1F3A5F") : QStringLiteral("#2B6CB0"));
    css += QStringLiteral("QListWidget#aq_b4_lista{background:#0e1620;color:#d8e2ee;}");
    return css;
}

void AddQsoWindow::_applica_modo(const QString& label) {
    try {
        if (label == T("aq_modo_manuale"))
            _modo = QStringLiteral("manuale");
        else if (label == T("aq_modo_contest"))
            _modo = QStringLiteral("contest");
        else
            _modo = QStringLiteral("live");
        const int idx = _modo == u"manuale" ? 1 : _modo == u"contest" ? 2 : 0;
        for (int i = 0; i < btn_modi.size(); ++i) btn_modi[i]->setChecked(i == idx);
        const QDateTime ora = adesso_utc();
        if (_modo == u"manuale") {
            _orologio_live = false;
            const QString d = m_app._addqso_ultima_data;
            e_data->setText(d.isEmpty() ? ora.toString(QStringLiteral("yyyyMMdd")) : d);
            e_ora->setText(ora.toString(QStringLiteral("HHmmss")));
            _radio_card->hide();
            _contest_bar->hide();
            _lookup_row->show();
            _contest_head->hide();
        } else {
            _orologio_live = true;
            _radio_card->show();
            if (_modo == u"contest") {
                _contest_bar->show();
                _lookup_row->hide();
                _contest_head->show();
            } else {
                _contest_bar->hide();
                _contest_head->hide();
                _lookup_row->show();
            }
        }
    } catch (...) {
        nota_eccezione(zok_gui(), "Add QSO mode switch");
    }
    // Entering Contest mode reloads the session.
    if (_modo == u"contest" && _contest) _contest->_contest_carica();
    try {
        _aggiorna_qso_before(_aq_call->text());
    } catch (...) {
        nota_eccezione(zok_gui(), "worked-before panel");
    }
}

void AddQsoWindow::_tick() {
    if (_orologio_live) {
        const QDateTime ora = adesso_utc();
        e_data->setText(ora.toString(QStringLiteral("yyyyMMdd")));
        e_ora->setText(ora.toString(QStringLiteral("HHmmss")));
    }
    _tick_job = after(this, 1000, [this] { _tick(); });
}

void AddQsoWindow::_su_cambio_banda() {
    try {
        _aggiorna_qso_before(_aq_call->text());
    } catch (...) {
        nota_eccezione(zok_gui(), "worked-before panel");
    }
    const QString f = _freq_da_banda(_aq_var_banda->get());
    if (!f.isEmpty()) {
        _aq_freq->setText(f);
        _radio_sync_form();
    }
}

void AddQsoWindow::_su_cambio_modo() {
    try {
        _aggiorna_qso_before(_aq_call->text());
    } catch (...) {
        nota_eccezione(zok_gui(), "worked-before panel");
    }
    const QString r = rst_default(_aq_var_modo->get());
    e_rst_tx->setText(r);
    e_rst_rx->setText(r);
}

void AddQsoWindow::_apri_calendario() {
    if (_calendario) _calendario->close();
    QDate mese = adesso_locale().date();
    const QDate d = QDate::fromString(e_data->text().left(8), QStringLiteral("yyyyMMdd"));
    if (d.isValid()) mese = d;
    auto* c = new CalendarioAq(this, mese, [this](const QDate& scelto) {
        e_data->setText(scelto.toString(QStringLiteral("yyyyMMdd")));
        _orologio_live = false;
    });
    _calendario = c;
    c->move(frameGeometry().topLeft() + QPoint(60, 130));
    c->show();
    c->raise();
}

void AddQsoWindow::_on_close() {
    if (m_chiusa) return;
    m_chiusa = true;
    after_cancel(_tick_job);
    _tick_job = 0;
    try {
        m_app._aq_salva_geometria(this);
    } catch (...) {
        nota_eccezione(zok_gui(), "saving the Add QSO geometry");
    }
    try {
        if (m_app.profilo_attivo) {
            const std::string modo = _modo.toStdString();
            aggiorna_profilo(m_app.profili_path, *m_app.profilo_attivo, [&](ProfileRecord& p) {
                p["addqso_modo"] = modo;
                if (_contest) _contest->scrivi_profilo(p);
            });
        }
    } catch (...) {
        nota_eccezione(zok_gui(), "saving the Add QSO mode to the profile");
    }
    if (_calendario) _calendario->close();
}

void AddQsoWindow::closeEvent(QCloseEvent* e) {
    // Contest QSOs this window logged that still wait for their file.
    if (!m_chiusa && _contest && !_contest->file_scritti().isEmpty() &&
        !conferma_chiusura_contest(this, ChiusuraContest::Finestra, _contest->file_scritti())) {
        e->ignore();
        return;
    }
    _on_close();
    e->accept();
}

bool AddQsoWindow::eventFilter(QObject* o, QEvent* e) {
    const auto t = e->type();
    if (t == QEvent::KeyPress) {
        if (o == e_data || o == e_ora) _orologio_live = false;
        if (o == _aq_country) _su_country_edit();
    } else if (t == QEvent::KeyRelease) {
        if (o == _aq_call) _su_cambio_call();
        if (o == _aq_sat) _verifica_satellite();
        if (o == _aq_freq || o == e_rst_tx || o == e_rst_rx) _radio_sync_form();
    } else if (t == QEvent::FocusOut) {
        if (o == _aq_call) _su_cambio_call();
        if (o == _aq_sat) _verifica_satellite();
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace zok
