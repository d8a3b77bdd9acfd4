#include "gui/dxcluster/dxcluster_window.h"
#include "gui/widgets.h"

#include "config.h"
#include "gui/dxcluster/bandmap_window.h"
#include "gui/dxcluster/dxcluster_toast.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

using namespace dxcluster;

namespace {

const char* const GRIGIO = "#A0AEC0";
const char* const ARANCIO = "#F6AD55";
const char* const VERDE_BOT = "#276749";
const char* const VERDE_BOT_HOVER = "#2F855A";

// A drain shows at most this many spots (some tens of milliseconds); a flood
// goes on in the passes that follow at once, so the window never stalls on it.
constexpr int SPOT_PER_PASSATA = 1000;
constexpr int PASSATA_SEGUENTE_MS = 10;

const QStringList& sequenza_modi() {
    static const QStringList s = {"Tutti", "FT8", "FT4", "CW", "SSB", "RTTY", "PSK"};
    return s;
}

QString colore_modo(const QString& modo) {
    static const QHash<QString, QString> c = {{"SSB", "#F6AD55"}, {"CW", "#4299E1"},  {"FT8", "#48BB78"},
                                             {"FT4", "#68D391"}, {"RTTY", "#9F7AEA"}, {"PSK", "#B794F4"},
                                             {"FM", "#ED8936"},  {"AM", "#FBB6CE"}};
    return c.value(modo.toUpper(), QStringLiteral("#4A5568"));
}

QLabel* grigia(const QString& testo, QWidget* parent) {
    auto* l = new QLabel(testo, parent);
    l->setStyleSheet(QStringLiteral("color: #8794a3; background: transparent;"));
    return l;
}

bool modo_filtro_tutti(const QString& f) { return modo_tutti(f) || f == T("dxc_tutti"); }

}  // namespace

// ---- building ------------------------------------------------------------------

DXClusterWindow::DXClusterWindow(QWidget* parent, BrannocApp* app_ref) : QWidget(parent, Qt::Window), m_app(app_ref) {
    setObjectName(QStringLiteral("dxc"));
    setWindowTitle(T("dxc_titolo"));
    resize(980, 620);
    setMinimumSize(760, 420);
    setAttribute(Qt::WA_StyledBackground, true);

    _carica_server_custom();
    _carica_opzioni();
    _costruisci();
    _applica_tema();
    _carica_dxcc_log();
    // The marks follow the log: a station logged while the window is open is
    // no longer new, nor are its later spots.
    if (m_app) connect(&m_app->_area, &AreaLog::cambiato, this, [this](const CambioLog& c) { _log_cambiato(c); });

    raise();
    activateWindow();
    QPointer<DXClusterWindow> me(this);
    after(this, 200, [me] {
        if (!me) return;
        me->raise();
        me->activateWindow();
    });
    m_job_coda = after(this, 400, [this] { _processa_coda(); });
    m_job_ticker = after(this, 250, [this] { _ticker_tick(); });
    m_job_bandmap = after(this, 2000, [this] { _bandmap_tick(); });
    if (_opz.autostart)
        after(this, 700, [this] {
            if (!m_chiuso && !_running()) _connetti();
        });
}

DXClusterWindow::~DXClusterWindow() {
    m_chiuso = true;
    _disconnessione_voluta = true;
    after_cancel(_reconnect_after);
    m_lettore.reset();  // a destroyed reader reports nothing
}

void DXClusterWindow::_costruisci() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);

    // First row: node, connection, status; the window's commands at the right.
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(T("dxc_server"), this));
    om_server = new QComboBox(this);
    om_server->setFixedWidth(210);
    r1->addWidget(om_server);
    btn_add_server = new QPushButton(T("dxc_add_server"), this);
    connect(btn_add_server, &QPushButton::clicked, this, [this] { _aggiungi_server(); });
    r1->addWidget(btn_add_server);
    btn_conn = new QPushButton(T("dxc_connetti"), this);
    btn_conn->setObjectName(QStringLiteral("btn_conn"));
    btn_conn->setMinimumWidth(130);
    connect(btn_conn, &QPushButton::clicked, this, [this] { _toggle_connessione(); });
    r1->addWidget(btn_conn);
    lbl_stato = new QLabel(T("dxc_disconnesso"), this);
    lbl_stato->setTextFormat(Qt::PlainText);  // a host and a failure text from outside
    lbl_stato->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(GRIGIO));
    // A long failure text must not widen the window: it takes two lines of
    // the row's height instead, readable where the row leaves it little room.
    lbl_stato->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lbl_stato->setMinimumWidth(120);
    lbl_stato->setWordWrap(true);
    lbl_stato->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_stato->setFixedHeight(2 * lbl_stato->fontMetrics().lineSpacing() + 2);
    r1->addWidget(lbl_stato, 1);
    auto* b_pulisci = new QPushButton(T("dxc_pulisci"), this);
    connect(b_pulisci, &QPushButton::clicked, this, [this] { _pulisci(); });
    btn_pause = new QPushButton(T("dxc_pausa"), this);
    connect(btn_pause, &QPushButton::clicked, this, [this] { _toggle_pausa(); });
    auto* b_spot = new QPushButton(T("dxc_invia_spot"), this);
    connect(b_spot, &QPushButton::clicked, this, [this] { _apri_invia_spot(); });
    auto* b_opz = new QPushButton(T("dxc_opzioni"), this);
    connect(b_opz, &QPushButton::clicked, this, [this] { _apri_menu_opzioni(); });
    for (QPushButton* b : {b_pulisci, btn_pause, b_spot, b_opz}) r1->addWidget(b);
    _stile_bottone_conn(VERDE_BOT, VERDE_BOT_HOVER);
    v->addLayout(r1);
    _tutti_server = tutti_server(_server_custom);
    _ricostruisci_menu_server(server_iniziale(_tutti_server, _opz.server));

    // Second row: last spots, the watch list, refresh and band map.
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(T("dxc_ultimi"), this));
    om_n_last = new QComboBox(this);
    om_n_last->setEditable(true);
    om_n_last->addItems({"5", "10", "20", "30", "50"});
    om_n_last->setCurrentText(_opz.n_last_spot);
    om_n_last->setFixedWidth(64);
    connect(om_n_last, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        _opz.n_last_spot = t;
        if (m_lettore) m_lettore->imposta_richiesta(cmd_ultimi(t, _opz.filtro_call));
    });
    r2->addWidget(om_n_last);
    r2->addSpacing(12);
    r2->addWidget(new QLabel(T("dxc_monitor_call"), this));
    _watch_input = new QLineEdit(this);
    _watch_input->setPlaceholderText(QStringLiteral("es. RI1*"));
    _watch_input->setFixedWidth(140);
    connect(_watch_input, &QLineEdit::returnPressed, this, [this] { _add_watch(); });
    r2->addWidget(_watch_input);
    auto* b_piu = new QPushButton(QStringLiteral("+"), this);
    b_piu->setFixedWidth(30);
    connect(b_piu, &QPushButton::clicked, this, [this] { _add_watch(); });
    auto* b_reset = new QPushButton(T("dxc_reset"), this);
    connect(b_reset, &QPushButton::clicked, this, [this] { _reset_watch(); });
    auto* b_agg = new QPushButton(T("dxc_aggiorna"), this);
    connect(b_agg, &QPushButton::clicked, this, [this] { _richiedi_ultimi_spot(); });
    auto* b_bm = new QPushButton(T("dxc_bm_apri2"), this);
    connect(b_bm, &QPushButton::clicked, this, [this] { apri_bandmap_finestra(); });
    for (QPushButton* b : {b_piu, b_reset, b_agg, b_bm}) r2->addWidget(b);
    r2->addStretch();
    v->addLayout(r2);

    // Chip bars: bands and mode, then the watch list.
    m_chip_bande = new QHBoxLayout;
    m_chip_bande->setSpacing(3);
    v->addLayout(m_chip_bande);
    m_chip_watch = new QHBoxLayout;
    m_chip_watch->setSpacing(4);
    v->addLayout(m_chip_watch);

    // Ticker.
    auto* tick = new QWidget(this);
    tick->setObjectName(QStringLiteral("dxc_ticker"));
    tick->setAttribute(Qt::WA_StyledBackground, true);
    tick->setStyleSheet(QStringLiteral("QWidget#dxc_ticker { background: #0a0a0a; }"));
    auto* rt = new QHBoxLayout(tick);
    rt->setContentsMargins(6, 3, 6, 3);
    auto* l_ann = new QLabel(T("dxc_annunci"), tick);
    l_ann->setFixedWidth(72);
    l_ann->setStyleSheet(QStringLiteral("color: #F6AD55; font-weight: bold; background: transparent;"));
    rt->addWidget(l_ann);
    lbl_ticker = new QLabel(tick);
    lbl_ticker->setTextFormat(Qt::PlainText);  // the node's announcements as they stand
    lbl_ticker->setMinimumWidth(10);
    lbl_ticker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont ft(QStringLiteral("monospace"));
    ft.setStyleHint(QFont::Monospace);
    lbl_ticker->setFont(ft);
    rt->addWidget(lbl_ticker, 1);
    v->addWidget(tick);

    // The spot table.
    modello = new ModelloSpot(this);
    tree = new QTableView(this);
    tree->setObjectName(QStringLiteral("dxc_tree"));
    tree->setModel(modello);
    imposta_tabella_righe(tree, QAbstractItemView::SingleSelection);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < 7; ++c) tree->setColumnWidth(c, ModelloSpot::larghezza(c));
    tree->horizontalHeader()->setStretchLastSection(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { _menu_contestuale(p); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this] { _aggiungi_qso_da_spot(); });
    v->addWidget(tree, 1);

    // Bottom row: the free command and the count.
    auto* r4 = new QHBoxLayout;
    r4->addWidget(new QLabel(T("dxc_comando"), this));
    e_comando = new QLineEdit(this);
    e_comando->setPlaceholderText(T("dxc_cmd_ph"));
    connect(e_comando, &QLineEdit::returnPressed, this, [this] { _invia_comando(); });
    r4->addWidget(e_comando, 1);
    auto* b_invia = new QPushButton(T("dxc_invia"), this);
    connect(b_invia, &QPushButton::clicked, this, [this] { _invia_comando(); });
    r4->addWidget(b_invia);
    r4->addSpacing(16);
    lbl_count = new QLabel(T("dxc_spot_count", {{"n", 0}}), this);
    r4->addWidget(lbl_count);
    v->addLayout(r4);

    _aggiorna_box_bande();
    _aggiorna_watch_chips();
}

void DXClusterWindow::_applica_tema() {
    try {
        // The cluster keeps its dark look in either appearance.
        setPalette(ThemeManager::tavolozza(true));
        setStyleSheet(QStringLiteral(
            "QWidget#dxc { background: #000000; }"
            "QLabel { color: #E2E8F0; background: transparent; }"
            "QLineEdit, QComboBox { background: #0E141B; color: #E2E8F0; border: 1px solid #2D3748;"
            " border-radius: 3px; padding: 2px 4px; }"
            "QComboBox QAbstractItemView { background: #0E141B; color: #E2E8F0; selection-background-color: #2B6CB0; }"
            "QPushButton { background: #2D3748; color: #E2E8F0; border: none; border-radius: 4px; padding: 4px 10px; }"
            "QPushButton:hover { background: #4A5568; }"
            "QTableView#dxc_tree { background: #000000; color: #E2E8F0; border: 1px solid #1A365D;"
            " selection-background-color: #2B6CB0; selection-color: #FFFFFF; }"
            "QTableView#dxc_tree QHeaderView::section { background: #1A365D; color: #FFFFFF; font-weight: bold;"
            " font-size: 10pt; border: none; padding: 3px; }"
            "QScrollBar:vertical { background: #0a0a0a; width: 12px; }"
            "QScrollBar::handle:vertical { background: #2D3748; min-height: 20px; border-radius: 4px; }"));
        QFont f(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(10);
        tree->setFont(f);
        _stile_bottone_conn(btn_conn->property("colore").toString(), btn_conn->property("hover").toString());
        _aggiorna_box_bande();
        _aggiorna_watch_chips();
    } catch (...) {
        nota_eccezione(zok_live(), "cluster window theme");
    }
}

void DXClusterWindow::_stile_bottone_conn(const QString& colore, const QString& hover) {
    btn_conn->setProperty("colore", colore);
    btn_conn->setProperty("hover", hover);
    btn_conn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; border-radius: 4px;"
                                           " padding: 4px 12px; font-weight: bold; }"
                                           "QPushButton:hover { background: %2; }"
                                           "QPushButton:disabled { background: #4A5568; color: #A0AEC0; }")
                                .arg(colore, hover));
}

// ---- nodes -----------------------------------------------------------------------

void DXClusterWindow::_carica_server_custom() {
    _server_custom.clear();
    if (!m_app || !m_app->profilo_attivo) return;
    try {
        const Profili p = m_app->_carica_profili();
        const auto it = p.find(m_app->profilo_attivo->toStdString());
        if (it != p.end()) _server_custom = carica_server_custom(*it);
    } catch (...) {
        nota_eccezione(zok_live(), "custom nodes from the profile");
        _server_custom.clear();
    }
}

bool DXClusterWindow::_salva_server_custom() {
    if (!m_app || !m_app->profilo_attivo) return true;
    const auto esito = aggiorna_profilo(
        m_app->profili_path, *m_app->profilo_attivo,
        [&](ProfileRecord& p) { p["dxc_server_custom"] = server_custom_json(_server_custom); }, this);
    if (esito && !esito->ok) {
        prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare profili:\n") + esito->errore);
        return false;
    }
    return true;
}

void DXClusterWindow::_ricostruisci_menu_server(const QString& selezione) {
    const QSignalBlocker b(om_server);
    om_server->clear();
    for (const Nodo& n : _tutti_server) om_server->addItem(n.etichetta);
    const int i = om_server->findText(selezione);
    om_server->setCurrentIndex(i >= 0 ? i : 0);
}

// ---- connection ------------------------------------------------------------------

BrannocApp* DXClusterWindow::app() const { return m_app.data(); }

bool DXClusterWindow::_running() const { return m_lettore && m_lettore->in_corso(); }

QString DXClusterWindow::_own_call() const {
    QString call;
    if (m_app && m_app->profilo_attivo) {
        try {
            const Profili p = m_app->_carica_profili();
            const auto it = p.find(m_app->profilo_attivo->toStdString());
            if (it != p.end()) call = testo_profilo(*it, "callsign").trimmed().toUpper();
        } catch (...) {
            nota_eccezione(zok_live(), "own call from the profile");
        }
    }
    if (call.isEmpty() && m_app && m_app->entry_owner) call = m_app->entry_owner->text().trimmed().toUpper();
    return call;
}

void DXClusterWindow::_toggle_connessione() {
    if (_running()) _disconnetti();
    else _connetti();
}

void DXClusterWindow::_connetti() {
    if (m_chiuso) return;
    const QString label = om_server->currentText();
    const Nodo* nodo = nullptr;
    for (const Nodo& n : _tutti_server)
        if (n.etichetta == label) nodo = &n;
    if (!nodo) return;
    const QString call = _own_call();
    if (call.isEmpty()) {
        prompter().avviso(this, T("dxc_callsign_mancante"), T("dxc_imposta_call"));
        return;
    }
    // A connect during a countdown takes its place.
    after_cancel(_reconnect_after);
    _reconnect_after = 0;
    _countdown_s = -1;
    if (nodo->porta < 1 || nodo->porta > 65535) {
        // Never cut down to another port: it fails as a connect would.
        _disconnessione_voluta = false;
        _ui_stato(QStringLiteral("✗ porta fuori intervallo (1-65535): %1").arg(nodo->porta), QStringLiteral("#FC8181"),
                  T("dxc_connetti"), VERDE_BOT, VERDE_BOT_HOVER);
        ++m_generazione;
        _pianifica_riconnessione();
        return;
    }
    lbl_stato->setText(T("dxc_connessione"));
    lbl_stato->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ARANCIO));
    btn_conn->setEnabled(false);
    _disconnessione_voluta = false;
    _avvia_lettore(*nodo, call);
}

void DXClusterWindow::_avvia_lettore(const Nodo& nodo, const QString& call) {
    m_lettore.reset();
    const quint64 gen = ++m_generazione;
    m_lettore = std::make_unique<LettoreCluster>(nodo.host, quint16(nodo.porta), call,
                                                 cmd_ultimi(om_n_last->currentText(), _opz.filtro_call), &_code);
    connect(m_lettore.get(), &LettoreCluster::connessa, this,
            [this, gen](const QString& host) { _su_connessa(gen, host); });
    connect(m_lettore.get(), &LettoreCluster::finita, this,
            [this, gen](LettoreCluster::Fine come, const QString& e) { _su_finita(gen, come, e); });
    m_lettore->avvia();
}

void DXClusterWindow::_su_connessa(quint64 generazione, const QString& host) {
    if (generazione != m_generazione || m_chiuso) return;
    _tentativi_reconnect = 0;
    _ui_stato(T("dxc_connesso", {{"host", host}}), QStringLiteral("#48BB78"), T("dxc_disconnetti"),
              QStringLiteral("#9C4221"), QStringLiteral("#7B3618"));
}

void DXClusterWindow::_su_finita(quint64 generazione, LettoreCluster::Fine come, const QString& errore) {
    if (generazione != m_generazione || m_chiuso) return;
    if (come == LettoreCluster::Fine::Fallita) {
        _motivo_fallimento = QStringLiteral("✗ ") + errore;
        _passi_motivo = kSecondiMotivo;
        _ui_stato(_motivo_fallimento, QStringLiteral("#FC8181"), T("dxc_connetti"), VERDE_BOT, VERDE_BOT_HOVER);
    } else {
        _motivo_fallimento.clear();
        _passi_motivo = 0;
        _ui_stato(T("dxc_disconnesso"), GRIGIO, T("dxc_connetti"), VERDE_BOT, VERDE_BOT_HOVER);
    }
    _pianifica_riconnessione();
}

void DXClusterWindow::_ui_stato(const QString& testo, const QString& colore, const QString& testo_bottone,
                                const QString& colore_bottone, const QString& hover) {
    if (m_chiuso) return;
    lbl_stato->setText(testo);
    lbl_stato->setToolTip(tooltip_semplice(testo));
    lbl_stato->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colore));
    btn_conn->setText(testo_bottone);
    _stile_bottone_conn(colore_bottone, hover);
    btn_conn->setEnabled(true);
}

void DXClusterWindow::_disconnetti() {
    _disconnessione_voluta = true;
    after_cancel(_reconnect_after);
    _reconnect_after = 0;
    _countdown_s = -1;
    _tentativi_reconnect = 0;
    if (m_lettore) m_lettore->ferma();  // it then reports the disconnected status
}

void DXClusterWindow::_pianifica_riconnessione() {
    if (_disconnessione_voluta || !_opz.auto_riconnetti || m_chiuso) return;
    const int k = ++_tentativi_reconnect;
    const int s = ritardo_riconnessione(k);
    after(this, 0, [this, s, k] {
        if (!m_chiuso && !_disconnessione_voluta) _passo_countdown(s, k);
    });
}

void DXClusterWindow::_passo_countdown(int s, int k) {
    _reconnect_after = 0;
    if (m_chiuso || _disconnessione_voluta) return;
    if (s > 0) {
        _countdown_s = s;
        if (_passi_motivo > 0) {
            // The failure stays readable a moment before the countdown shows.
            --_passi_motivo;
        } else {
            _ui_stato(T("dxc_riconnetto_tra", {{"s", s}, {"n", k}}), ARANCIO, T("dxc_connetti"), VERDE_BOT,
                      VERDE_BOT_HOVER);
            if (!_motivo_fallimento.isEmpty()) lbl_stato->setToolTip(tooltip_semplice(_motivo_fallimento));
        }
        _reconnect_after = after(this, 1000, [this, s, k] { _passo_countdown(s - 1, k); });
        return;
    }
    _passi_motivo = 0;
    _countdown_s = -1;
    _ui_stato(T("dxc_riconnetto"), ARANCIO, T("dxc_connetti"), VERDE_BOT, VERDE_BOT_HOVER);
    const quint64 prima = m_generazione;
    _connetti();
    // Without an own call nothing started: say so instead of "Reconnecting…" for ever.
    if (m_generazione == prima)
        _ui_stato(T("dxc_disconnesso"), GRIGIO, T("dxc_connetti"), VERDE_BOT, VERDE_BOT_HOVER);
}

// ---- drain and display -------------------------------------------------------------

void DXClusterWindow::_processa_coda() {
    after_cancel(m_job_coda);
    m_job_coda = 0;
    if (m_chiuso) return;
    bool altri = false;
    // While the worked index of a large log is being taken, spots wait in
    // their queue: marked against no index they would all look new.
    if (!_paused && !_indice.in_costruzione()) {
        std::vector<ModelloSpot::Riga> blocco;
        m_blocco = &blocco;
        const Opzioni o = _opzioni_correnti();
        for (int n = 0; n < SPOT_PER_PASSATA; ++n) {
            auto s = _code.prendi_spot();
            if (!s) break;
            try {
                _mostra_spot(*s, o);
            } catch (...) {
                nota_eccezione(zok_live(), "showing a spot");
                break;  // that spot alone is lost
            }
        }
        m_blocco = nullptr;
        try {
            modello->inserisci_blocco(blocco);
        } catch (...) {
            nota_eccezione(zok_live(), "inserting spots in the table");
        }
        if (!blocco.empty()) lbl_count->setText(T("dxc_spot_count", {{"n", _n_spot}}));
        altri = _code.spot_in_coda() > 0;
        // A flood of new prefixes rings once, at its end, and shows the
        // newest: a toast replaces the one before, so one for each would
        // only stall the window.
        if (m_notifica_blocco && !altri) {
            const auto [spot, prefisso] = std::move(*m_notifica_blocco);
            m_notifica_blocco.reset();
            _notifica_dxcc_nuovo(spot, prefisso);
        }
    }
    for (const QString& a : _code.prendi_annunci()) _ticker_full = accoda_ticker(_ticker_full, a);
    m_job_coda = after(this, altri ? PASSATA_SEGUENTE_MS : 400, [this] { _processa_coda(); });
}

QStringList DXClusterWindow::_bande_accese() const {
    QStringList out;
    for (const auto& [b, on] : _filtri_banda)
        if (on) out << b;
    return out;
}

bool DXClusterWindow::_banda_accesa(const QString& banda) const {
    for (const auto& [b, on] : _filtri_banda)
        if (b == banda) return on;
    return false;
}

void DXClusterWindow::_imposta_banda(const QString& banda, bool on) {
    for (auto& [b, acceso] : _filtri_banda)
        if (b == banda) {
            acceso = on;
            return;
        }
    _filtri_banda.append({banda, on});
}

Opzioni DXClusterWindow::_opzioni_correnti() const {
    Opzioni o = _opz;
    o.filtri_banda = _bande_accese();
    o.n_last_spot = om_n_last ? om_n_last->currentText() : _opz.n_last_spot;
    o.server = om_server ? om_server->currentText() : _opz.server;
    if (o.filtro_modo == T("dxc_tutti")) o.filtro_modo = QStringLiteral("Tutti");
    return o;
}

void DXClusterWindow::_mostra_spot(const DxSpot& s) { _mostra_spot(s, _opzioni_correnti()); }

void DXClusterWindow::_mostra_spot(const DxSpot& s, const Opzioni& o) {
    if (!spot_visibile(s, o)) return;
    const EsitoMarca m = marca_spot(_indice.indice(), _dxcc_gia_notificati, s, o);
    if (m.notifica) {
        if (m_blocco) m_notifica_blocco = std::make_pair(s, m.prefisso);
        else _notifica_dxcc_nuovo(s, m.prefisso);
    }
    VoceBandmap v;
    const qint64 adesso = adesso_utc().toSecsSinceEpoch();
    if (voce_da_spot(s, m.marca, adesso, &v)) _bandmap[chiave_bandmap(s.dx, s.banda)] = v;
    // An hour old goes, whether the band map is open or not.
    _bandmap.pota(adesso);
    ++_n_spot;
    if (m_blocco) {
        m_blocco->push_back({s, m.marca});
        return;
    }
    modello->inserisci(s, m.marca);
    lbl_count->setText(T("dxc_spot_count", {{"n", _n_spot}}));
}

void DXClusterWindow::_carica_dxcc_log() {
    // A snapshot taken again: the notifications start afresh.
    _dxcc_gia_notificati.clear();
    _indice.ricostruisci(m_app ? m_app->qsos_caricati : QsoList(), this, [this] { _rimarca(); });
    if (!_indice.in_costruzione()) _rimarca();
}

void DXClusterWindow::_log_cambiato(const CambioLog& c) {
    if (m_chiuso) return;
    if (!_indice.applica(c)) {
        // Another set of records altogether: a new snapshot, taken in the
        // background for a large log; the prefixes already notified stay so.
        _indice.ricostruisci(m_app ? m_app->qsos_caricati : QsoList(), this, [this] { _rimarca(); });
        if (!_indice.in_costruzione()) _rimarca();
        return;
    }
    if (_indice.in_costruzione()) return;  // marked again once the new index is in place
    QSet<QString> prefissi;
    for (const QsoPtr& q : c.record)
        if (q) prefissi.insert(prefisso(q->vista(campi::CALL).trimmed().left(4).toString()));
    // An edit may have changed the call: its old prefix is not known here, so
    // every spot is marked again.
    if (c.tipo == CambioLog::Tipo::Modifica || c.tipo == CambioLog::Tipo::Rimozione) prefissi.clear();
    if (c.tipo == CambioLog::Tipo::Riordino) return;
    _rimarca(prefissi);
}

void DXClusterWindow::_rimarca(const QSet<QString>& prefissi) {
    if (m_chiuso || !modello) return;
    try {
        const Opzioni o = _opzioni_correnti();
        const IndiceLavorati& ind = _indice.indice();
        // A call's prefix is the start of it: only a call starting with one
        // of them is worth the prefix's reckoning.
        const auto tocca = [&](const QString& dx) {
            if (prefissi.isEmpty()) return true;
            for (const QString& p : prefissi)
                if (dx.startsWith(p, Qt::CaseInsensitive)) return prefissi.contains(prefisso(dx));
            return false;
        };
        modello->rimarca([&](const DxSpot& s, Marca attuale) {
            return tocca(s.dx) ? marca_di(ind, s.dx, s.banda, s.modo, o) : attuale;
        });
        std::vector<std::pair<QString, QString>> nuovi;
        const auto rivedi = [&](const QString& chiave, const VoceBandmap& v) {
            if (!tocca(v.dx)) return;
            const Marca m = marca_di(ind, v.dx, v.banda, v.modo, o);
            const QString status = m == Marca::NuovoDxcc   ? QStringLiteral("dxcc")
                                   : m == Marca::NuovoSlot ? QStringLiteral("slot")
                                                           : QStringLiteral("norm");
            if (status != v.status) nuovi.emplace_back(chiave, status);
        };
        if (prefissi.isEmpty()) {
            for (const auto& [chiave, v] : _bandmap) rivedi(chiave, v);
        } else {
            // Keys begin with the call: the calls starting with a prefix sit together.
            for (const QString& p : prefissi)
                for (auto it = _bandmap.lower_bound(p); it != _bandmap.end() && it->first.startsWith(p); ++it)
                    rivedi(it->first, it->second);
        }
        for (const auto& [chiave, status] : nuovi) _bandmap.imposta_status(chiave, status);
        if (!nuovi.empty() && _bmw) _bmw->ridisegna();
    } catch (...) {
        nota_eccezione(zok_live(), "worked-before marks of the band map");
    }
}

// ---- watch list and chips ----------------------------------------------------------

QStringList DXClusterWindow::_watch_list() const { return watch_list(_opz.filtro_call); }

void DXClusterWindow::_add_watch() {
    const QString p = _watch_input->text().trimmed().toUpper();
    if (p.isEmpty()) return;
    QStringList l = _watch_list();
    if (!l.contains(p)) l << p;
    _opz.filtro_call = l.join(u',');
    _watch_input->clear();
    _aggiorna_watch_chips();
}

void DXClusterWindow::_del_watch(const QString& pattern) {
    QStringList l = _watch_list();
    l.removeAll(pattern);
    _opz.filtro_call = l.join(u',');
    _aggiorna_watch_chips();
}

void DXClusterWindow::_reset_watch() {
    _opz.filtro_call.clear();
    _aggiorna_watch_chips();
}

QPushButton* DXClusterWindow::_chip(const QString& testo, const QString& fondo, const QString& colore_testo,
                                    int larghezza) {
    auto* b = new QPushButton(testo, this);
    b->setFixedHeight(20);
    if (larghezza > 0) b->setFixedWidth(larghezza);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                    " font-weight: bold; font-size: 10pt; padding: 0 6px; }")
                         .arg(fondo, colore_testo));
    return b;
}

void DXClusterWindow::_aggiorna_watch_chips() {
    if (!m_chip_watch) return;
    try {
        svuota_layout(m_chip_watch);
        m_chip_watch->addWidget(grigia(T("dxc_monitor_lbl"), this));
        const QStringList l = _watch_list();
        if (l.isEmpty()) {
            QPushButton* c = _chip(T("dxc_monitor_vuoto"), QStringLiteral("#2D3748"), QStringLiteral("#8794a3"), 80);
            c->setObjectName(QStringLiteral("chip_watch_vuoto"));
            m_chip_watch->addWidget(c);
        }
        for (const QString& p : l) {
            QPushButton* c = _chip(p + QStringLiteral("  ✕"), QStringLiteral("#2B6CB0"), QStringLiteral("#EAF2FB"), 0);
            c->setObjectName(QStringLiteral("chip_watch"));
            c->setProperty("pattern", p);
            c->setCursor(Qt::PointingHandCursor);
            connect(c, &QPushButton::clicked, this, [this, p] { _del_watch(p); });
            m_chip_watch->addWidget(c);
        }
        m_chip_watch->addStretch();
        if (m_lettore) m_lettore->imposta_richiesta(cmd_ultimi(om_n_last->currentText(), _opz.filtro_call));
    } catch (...) {
        nota_eccezione(zok_live(), "watch list chips");
    }
}

void DXClusterWindow::_aggiorna_box_bande() {
    if (!m_chip_bande) return;
    try {
        svuota_layout(m_chip_bande);
        m_chip_bande->addWidget(grigia(T("dxc_bande_attive"), this));
        const QStringList accese = _bande_accese();
        for (const QString& b : bande_filtro()) {
            const bool lit = accese.isEmpty() || accese.contains(b);
            const QString fondo = lit ? ModelloSpot::colori_banda().value(b).name().toUpper() : QStringLiteral("#232B34");
            QPushButton* c = _chip(b, fondo, lit ? QStringLiteral("#0A0F16") : QStringLiteral("#5A6672"), 40);
            c->setObjectName(QStringLiteral("chip_banda"));
            c->setProperty("banda", b);
            c->setProperty("acceso", lit);
            c->setStyleSheet(c->styleSheet() + QStringLiteral(" QPushButton { padding: 0; font-size: 8pt; }"));
            connect(c, &QPushButton::clicked, this, [this, b] { _toggle_banda(b); });
            m_chip_bande->addWidget(c);
        }
        m_chip_bande->addSpacing(10);
        m_chip_bande->addWidget(grigia(T("dxc_modi_attivi"), this));
        QPushButton* c = nullptr;
        if (modo_filtro_tutti(_opz.filtro_modo))
            c = _chip(T("dxc_tutti_modi"), QStringLiteral("#2D3748"), QStringLiteral("#E2E8F0"), 92);
        else
            c = _chip(_opz.filtro_modo, colore_modo(_opz.filtro_modo), QStringLiteral("#0A0F16"), 54);
        c->setObjectName(QStringLiteral("chip_modo"));
        connect(c, &QPushButton::clicked, this, [this] { _cicla_modo(); });
        m_chip_bande->addWidget(c);
        m_chip_bande->addStretch();
    } catch (...) {
        nota_eccezione(zok_live(), "band chips");
    }
}

void DXClusterWindow::_toggle_banda(const QString& banda) {
    if (_filtri_banda.isEmpty())
        for (const QString& b : bande_filtro()) _filtri_banda.append({b, true});
    _imposta_banda(banda, !_banda_accesa(banda));
    _aggiorna_box_bande();
}

void DXClusterWindow::_cicla_modo() {
    const QString cur = modo_filtro_tutti(_opz.filtro_modo) ? QStringLiteral("Tutti") : _opz.filtro_modo;
    qsizetype i = sequenza_modi().indexOf(cur);
    if (i < 0) i = 0;
    _opz.filtro_modo = sequenza_modi()[(i + 1) % sequenza_modi().size()];
    _aggiorna_box_bande();
}

// ---- ticker, notification, pause, clear ---------------------------------------------

void DXClusterWindow::_ticker_tick() {
    m_job_ticker = 0;
    if (m_chiuso) return;
    try {
        if (_ticker_full.size() > 90) {
            const int n = _ticker_full[0].isHighSurrogate() && _ticker_full.size() > 1 ? 2 : 1;
            _ticker_full = _ticker_full.mid(n) + _ticker_full.left(n);
            lbl_ticker->setText(_ticker_full.left(170));
            lbl_ticker->setStyleSheet(QStringLiteral("color: #F6AD55; background: transparent;"));
        } else if (!_ticker_full.isEmpty()) {
            lbl_ticker->setText(_ticker_full);
            lbl_ticker->setStyleSheet(QStringLiteral("color: #F6AD55; background: transparent;"));
        } else {
            lbl_ticker->setText(T("dxc_annunci_ph"));
            lbl_ticker->setStyleSheet(QStringLiteral("color: #5A6672; background: transparent;"));
        }
    } catch (...) {
        nota_eccezione(zok_live(), "ticker");
    }
    m_job_ticker = after(this, 200, [this] { _ticker_tick(); });
}

void DXClusterWindow::_notifica_dxcc_nuovo(const DxSpot& s, const QString& prefisso) {
    try {
        if (_opz.suono_dxcc) {
            try {
                shell().suono();
            } catch (...) {
                nota_eccezione(zok_live(), "notification sound");
                QApplication::beep();
            }
        }
        if (_opz.notifica_dxcc) _mostra_toast(s, prefisso);
    } catch (...) {
        nota_eccezione(zok_live(), "new DXCC notification");
    }
}

void DXClusterWindow::_mostra_toast(const DxSpot& s, const QString& prefisso) {
    if (m_chiuso) return;
    if (_toast) _toast->deleteLater();
    _toast = new ToastDxcc(s, prefisso, this);
    _toast->avvia();
}

void DXClusterWindow::_toggle_pausa() {
    _paused = !_paused;
    btn_pause->setText(_paused ? T("dxc_riprendi") : T("dxc_pausa"));
}

void DXClusterWindow::_pulisci() {
    modello->pulisci();
    _n_spot = 0;
    lbl_count->setText(T("dxc_spot_count", {{"n", 0}}));
}

// ---- options ---------------------------------------------------------------------

void DXClusterWindow::_carica_opzioni() {
    _opz = Opzioni{};
    if (m_app && m_app->profilo_attivo) {
        try {
            const Profili p = m_app->_carica_profili();
            const auto it = p.find(m_app->profilo_attivo->toStdString());
            if (it != p.end()) _opz = carica_opzioni(*it);
        } catch (...) {
            nota_eccezione(zok_live(), "cluster options from the profile");
        }
    }
    _filtri_banda.clear();
    for (const QString& b : _opz.filtri_banda) _filtri_banda.append({b, true});
}

bool DXClusterWindow::_salva_opzioni() {
    bool ok = true;
    if (m_app && m_app->profilo_attivo) {
        const Opzioni o = _opzioni_correnti();
        Opzioni salvate = o;
        salvate.filtro_modo = _opz.filtro_modo;
        const auto esito = aggiorna_profilo(
            m_app->profili_path, *m_app->profilo_attivo,
            [&](ProfileRecord& p) { p["dxc_opzioni"] = opzioni_json(salvate); }, this);
        if (esito && !esito->ok) {
            prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare profili:\n") + esito->errore);
            ok = false;
        }
    }
    _aggiorna_box_bande();
    return ok;
}

void DXClusterWindow::_chiudi() {
    if (m_chiuso) return;
    try {
        _salva_opzioni();
    } catch (...) {
        nota_eccezione(zok_live(), "saving the cluster options");
    }
    _disconnetti();
    m_chiuso = true;
    m_lettore.reset();
    for (AfterHandle* h : {&m_job_coda, &m_job_ticker, &m_job_bandmap, &_reconnect_after}) {
        after_cancel(*h);
        *h = 0;
    }
    if (_bmw) _bmw->close();
    if (_toast) _toast->deleteLater();
}

void DXClusterWindow::closeEvent(QCloseEvent* e) {
    _chiudi();
    QWidget::closeEvent(e);
}

}  // namespace zok
