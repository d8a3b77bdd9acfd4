#include "gui/dialogs/satellite_dialog.h"

#include "config.h"
#include "gui/dialogs/sat_map.h"
#include "gui/main_window.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "radio/orbita.h"
#include "utils/diagnostica.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QDir>

namespace zok {

namespace {

const QString TRATTINO = QStringLiteral("\u2014");
std::atomic<int> g_caricamenti{0};

QString c(const char* colore) { return QString::fromLatin1(colore); }

QFont font_ui(double punti, bool grassetto = false) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setStyleHint(QFont::SansSerif);
    f.setFamilies({QStringLiteral("Segoe UI"), QFont().defaultFamily()});
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QFont font_mono(double punti) {
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    f.setPointSizeF(punti);
    return f;
}

QLabel* etichetta(const QString& testo, const char* colore, double punti = 10, bool grassetto = false) {
    auto* l = new QLabel(testo);
    l->setFont(font_ui(punti, grassetto));
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(c(colore)));
    return l;
}

QPushButton* bottone(const QString& testo, int larghezza, const QString& colore, const QString& hover) {
    auto* b = new QPushButton(testo);
    b->setFixedWidth(larghezza);
    b->setMinimumHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1; color:white; border:none; border-radius:6px; padding:4px 8px;}"
                                    "QPushButton:hover{background:%2;}"
                                    "QPushButton:pressed{background:%2; padding-top:5px;}")
                         .arg(colore, hover));
    return b;
}

// The dashboard keeps its dark look in both appearances: its texts are light.
const char* SFONDO_FINESTRA = "#101a2b";
const char* SFONDO_CAMPO = "#18263d";
const char* BORDO_CAMPO = "#2a3c5a";

QString stile_campi() {
    return QStringLiteral(
               "QLineEdit, QComboBox, QPlainTextEdit{background:%1; color:%2; border:1px solid %3; border-radius:4px; "
               "padding:3px 6px;}"
               "QComboBox QAbstractItemView{background:%1; color:%2; selection-background-color:#2a3aa0;}"
               "QCheckBox{color:%2;} QScrollArea{background:transparent; border:1px solid %3;}"
               "QScrollBar:vertical{background:%1; width:12px; margin:0;}"
               "QScrollBar:horizontal{background:%1; height:12px; margin:0;}"
               "QScrollBar::handle{background:%3; border-radius:5px; min-height:24px; min-width:24px;}"
               "QScrollBar::add-line, QScrollBar::sub-line{width:0; height:0;}"
               "QScrollBar::add-page, QScrollBar::sub-page{background:none;}")
        .arg(c(SFONDO_CAMPO), c(colori_cruscotto::TXT), c(BORDO_CAMPO));
}

// The pointing box's main line: the largest size up to its own that fits the width.
class EtichettaAdattata : public QLabel {
public:
    EtichettaAdattata(double punti_max) : m_max(punti_max) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumHeight(QFontMetrics(font_ui(m_max, true)).height());
    }
    void imposta(const QString& t) {
        setText(t);
        adatta();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        adatta();
    }

private:
    void adatta() {
        const int w = contentsRect().width();
        double p = m_max;
        while (p > 12 && w > 0 && QFontMetrics(font_ui(p, true)).horizontalAdvance(text()) > w) p -= 1;
        QFont f = font_ui(p, true);
        if (f != font()) setFont(f);
    }
    double m_max;
};

}  // namespace

ContestoSatelliti contesto_da_app(BrannocApp* app) {
    ContestoSatelliti ctx;
    if (!app) return ctx;
    QPointer<BrannocApp> p(app);
    ctx.profilo_attivo = [p]() -> std::optional<nlohmann::ordered_json> {
        if (!p || !p->profilo_attivo) return std::nullopt;
        const Profili profili = p->_carica_profili();
        const auto it = profili.find(p->profilo_attivo->toStdString());
        if (it == profili.end()) return std::nullopt;
        return *it;
    };
    ctx.dettagli = [p]() -> QString { return p && p->entry_details ? p->entry_details->text() : QString(); };
    if (app->metaObject()->indexOfMethod("logga_qso_da_satellite(QString)") >= 0) {
        ctx.logga_qso_da_satellite = [p](const QString& nome) {
            if (!p) throw std::runtime_error("finestra principale chiusa");
            QMetaObject::invokeMethod(p.data(), "logga_qso_da_satellite", Qt::DirectConnection, Q_ARG(QString, nome));
        };
    }
    return ctx;
}

SatellitiDialog::SatellitiDialog(QWidget* parent, BrannocApp* app_ref)
    : SatellitiDialog(parent, contesto_da_app(app_ref), OpzioniCruscotto()) {}

SatellitiDialog::SatellitiDialog(QWidget* parent, ContestoSatelliti contesto, OpzioniCruscotto opzioni)
    : QDialog((traccia_cruscotto(QStringLiteral("=== apertura cruscotto ===")), parent)),
      m_ctx(std::move(contesto)),
      m_opz(std::move(opzioni)),
      m_modello(m_opz.cache_dir.isEmpty() ? cache_dir_cruscotto() : m_opz.cache_dir) {
    traccia_cruscotto(QStringLiteral("1: toplevel creato"));
    setWindowTitle(QStringLiteral("Satelliti \u2014 cruscotto"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(1380, 760);
    setWindowModality(Qt::ApplicationModal);  // until Log QSO releases it
    setObjectName(QStringLiteral("SatellitiDialog"));
    setStyleSheet(QStringLiteral("QDialog#SatellitiDialog{background:%1;}").arg(c(SFONDO_FINESTRA)) + stile_campi());

    const OpzioniCruscotto::Guasto guasto =
        !PROPAGATORE_OK && m_opz.guasto == OpzioniCruscotto::Guasto::Nessuno ? OpzioniCruscotto::Guasto::Propagatore
                                                                              : m_opz.guasto;
    if (guasto == OpzioniCruscotto::Guasto::Mappa) {
        pannello_mappa_mancante();
        return;
    }
    if (guasto == OpzioniCruscotto::Guasto::Propagatore) {
        pannello_propagatore_mancante();
        return;
    }
    costruisci();
    traccia_cruscotto(QStringLiteral("8: fine init, avvio caricamento"));
    after(this, RITARDO_PRIMO_CARICAMENTO_MS, [this] { _carica_e_calcola(false); });
}

SatellitiDialog::~SatellitiDialog() {
    m_live_on = false;
    after_cancel(m_live_job);
}

int SatellitiDialog::caricamenti_in_corso() { return g_caricamenti.load(); }

void SatellitiDialog::pannello_mappa_mancante() {
    auto* v = new QVBoxLayout(this);
    auto* titolo = etichetta(QStringLiteral("Qt QPainter (finestra mappa)"), colori_cruscotto::SATCOL, 15, true);
    v->addWidget(titolo);
    auto* box = new QPlainTextEdit;
    box->setObjectName(QStringLiteral("testo_guasto"));
    box->setFixedSize(760, 180);
    box->setReadOnly(true);
    box->setPlainText(QStringLiteral("La libreria di disegno Qt QPainter (mappa del cruscotto) non si e' caricata.\n\n") +
                      m_opz.errore_mappa + QStringLiteral("\n\nQuesto e' il vero motivo per cui la finestra non si apre."));
    v->addWidget(box);
    auto* chiudi = bottone(QStringLiteral("Chiudi"), 100, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    connect(chiudi, &QPushButton::clicked, this, [this] { _chiudi(); });
    v->addWidget(chiudi, 0, Qt::AlignLeft);
    v->addStretch(1);
}

void SatellitiDialog::pannello_propagatore_mancante() {
    auto* v = new QVBoxLayout(this);
    v->addStretch(1);
    auto* titolo = etichetta(QStringLiteral("Passaggi satelliti"), colori_cruscotto::TXT, 16, true);
    titolo->setAlignment(Qt::AlignCenter);
    v->addWidget(titolo);
    auto* testo = etichetta(QStringLiteral("Il propagatore orbitale SGP4 di ADIF ZOK non e' utilizzabile.\n"
                                           "Reinstalla ADIF ZOK per ripristinarlo,\n"
                                           "poi riapri."),
                            colori_cruscotto::SATCOL, 12);
    testo->setObjectName(QStringLiteral("testo_guasto"));
    testo->setAlignment(Qt::AlignCenter);
    v->addWidget(testo);
    auto* chiudi = bottone(QStringLiteral("Chiudi"), 100, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    connect(chiudi, &QPushButton::clicked, this, [this] { _chiudi(); });
    v->addWidget(chiudi, 0, Qt::AlignCenter);
    v->addStretch(1);
}

void SatellitiDialog::costruisci() {
    traccia_cruscotto(QStringLiteral("2: prima di stile_scuro"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(14);
    auto* sinistra = new QWidget;
    auto* destra = new QWidget;
    h->addWidget(sinistra, 3);
    h->addWidget(destra, 2);
    m_tabella = new QTreeWidget;
    stile_scuro();
    traccia_cruscotto(QStringLiteral("3: stile ok, prima del layout"));

    auto* vs = new QVBoxLayout(sinistra);
    vs->setContentsMargins(0, 0, 0, 0);
    traccia_cruscotto(QStringLiteral("4: prima di creare Figure (Qt QPainter)"));
    traccia_cruscotto(QStringLiteral("5: Figure creata"));
    traccia_cruscotto(QStringLiteral("6: prima di SatMapWidget (canvas QPainter)"));
    m_mappa = new SatMapWidget(&COSTE);
    m_mappa->setObjectName(QStringLiteral("mappa"));
    traccia_cruscotto(QStringLiteral("7: canvas creato OK"));
    vs->addWidget(m_mappa, 1);
    m_didascalia = etichetta(QString::fromUtf8(DIDASCALIA_INIZIALE), colori_cruscotto::MUT, 10);
    m_didascalia->setObjectName(QStringLiteral("didascalia"));
    vs->addWidget(m_didascalia);
    // No observer yet: the locator entry does not exist at this point.
    m_mappa->disegna_base(std::nullopt);

    costruisci_colonna_destra(destra);
}

void SatellitiDialog::costruisci_colonna_destra(QWidget* destra) {
    auto* v = new QVBoxLayout(destra);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto* r1 = new QHBoxLayout;
    r1->addWidget(etichetta(QStringLiteral("Locatore:"), colori_cruscotto::TXT));
    m_loc = new QLineEdit(_locatore_operatore());
    m_loc->setObjectName(QStringLiteral("var_loc"));
    m_loc->setFixedWidth(100);
    r1->addWidget(m_loc);
    r1->addSpacing(8);
    r1->addWidget(etichetta(QStringLiteral("Ore:"), colori_cruscotto::TXT));
    m_ore = new QComboBox;
    m_ore->setObjectName(QStringLiteral("var_ore"));
    m_ore->addItems({"6", "12", "24", "48"});
    m_ore->setCurrentText(m_modello.var_ore);
    m_ore->setFixedWidth(64);
    r1->addWidget(m_ore);
    r1->addSpacing(8);
    r1->addWidget(etichetta(QStringLiteral("El.min:"), colori_cruscotto::TXT));
    m_elev = new QComboBox;
    m_elev->setObjectName(QStringLiteral("var_elev"));
    m_elev->addItems({"0", "5", "10", "20"});
    m_elev->setCurrentText(m_modello.var_elev);
    m_elev->setFixedWidth(64);
    r1->addWidget(m_elev);
    r1->addStretch(1);
    v->addLayout(r1);

    auto* r2 = new QHBoxLayout;
    r2->addWidget(etichetta(QStringLiteral("Satellite:"), colori_cruscotto::TXT));
    menu_sat = new QComboBox;
    menu_sat->setObjectName(QStringLiteral("menu_sat"));
    menu_sat->setFixedWidth(190);
    menu_sat->addItem(TRATTINO);
    connect(menu_sat, &QComboBox::activated, this, [this](int i) { _cambia_sat(menu_sat->itemText(i)); });
    r2->addWidget(menu_sat);
    auto* scegli = bottone(QStringLiteral("Scegli\u2026"), 90, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    scegli->setObjectName(QStringLiteral("btn_scegli"));
    connect(scegli, &QPushButton::clicked, this, [this] { _apri_selezione(); });
    r2->addWidget(scegli);
    r2->addStretch(1);
    v->addLayout(r2);

    auto* r3 = new QHBoxLayout;
    auto* agg = bottone(QStringLiteral("\U0001F504 Aggiorna TLE"), 125, QStringLiteral("#2B6CB0"), QStringLiteral("#2C5282"));
    agg->setObjectName(QStringLiteral("btn_aggiorna"));
    connect(agg, &QPushButton::clicked, this, [this] { _aggiorna_tle(); });
    r3->addWidget(agg);
    auto* man = bottone(QStringLiteral("\u2795 TLE manuale"), 125, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    man->setObjectName(QStringLiteral("btn_manuale"));
    connect(man, &QPushButton::clicked, this, [this] { _dialog_tle_manuale(); });
    r3->addWidget(man);
    r3->addStretch(1);
    QString testo_log = T("aq_logga_sat");
    if (testo_log.isEmpty() || testo_log == QStringLiteral("aq_logga_sat")) testo_log = QStringLiteral("\u2795 Logga QSO");
    m_btn_log = bottone(testo_log, 140, QStringLiteral("#276749"), QStringLiteral("#2F855A"));
    m_btn_log->setObjectName(QStringLiteral("btn_logga"));
    connect(m_btn_log, &QPushButton::clicked, this, [this] { _logga_qso(); });
    r3->addWidget(m_btn_log);
    v->addLayout(r3);

    m_live = etichetta(QString::fromUtf8(LIVE_INIZIALE), colori_cruscotto::TXT, 13);
    m_live->setObjectName(QStringLiteral("live"));
    m_live->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_live->setMinimumHeight(4 * QFontMetrics(m_live->font()).lineSpacing());
    v->addWidget(m_live);

    m_punt_box = new QFrame;
    m_punt_box->setObjectName(QStringLiteral("puntamento"));
    auto* pv = new QVBoxLayout(m_punt_box);
    pv->setContentsMargins(14, 10, 14, 10);
    pv->setSpacing(2);
    pv->addWidget(etichetta(QStringLiteral("PUNTAMENTO ANTENNA"), colori_cruscotto::MUT, 11, true));
    auto* principale = new EtichettaAdattata(30);
    principale->setFont(font_ui(30, true));
    principale->setText(TRATTINO);
    m_punt_main = principale;
    m_punt_main->setObjectName(QStringLiteral("punt_main"));
    m_punt_sub = etichetta(QString(), colori_cruscotto::MUT, 12);
    m_punt_sub->setObjectName(QStringLiteral("punt_sub"));
    m_punt_sub->setWordWrap(true);
    pv->addWidget(m_punt_main);
    pv->addWidget(m_punt_sub);
    _aggiorna_puntamento(puntamento_iniziale());
    v->addWidget(m_punt_box);

    m_tabella->setObjectName(QStringLiteral("tabella"));
    m_tabella->setColumnCount(4);
    m_tabella->setHeaderLabels({QStringLiteral("Inizio (AOS)"), QStringLiteral("Durata"), QStringLiteral("El. max"),
                                QStringLiteral("Antenna")});
    const int larghezze[] = {130, 70, 70, 120};
    for (int i = 0; i < 4; ++i) {
        m_tabella->setColumnWidth(i, larghezze[i]);
        m_tabella->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    m_tabella->setRootIsDecorated(false);
    m_tabella->setUniformRowHeights(true);
    m_tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tabella->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabella->setMinimumHeight(12 * 24 + m_tabella->header()->sizeHint().height() + 4);
    v->addWidget(m_tabella, 1);

    m_stato = etichetta(QString(), colori_cruscotto::MUT, 10);
    m_stato->setObjectName(QStringLiteral("stato"));
    m_stato->setWordWrap(true);
    v->addWidget(m_stato);
}

void SatellitiDialog::stile_scuro() {
    m_tabella->setStyleSheet(
        QStringLiteral("QTreeWidget{background:#152238; color:%1; border:none; outline:0;}"
                       "QTreeWidget::item:selected{background:#2a3aa0; color:white;}"
                       "QHeaderView::section{background:#233046; color:%1; border:none; padding:4px; "
                       "font-family:'Segoe UI'; font-size:10pt; font-weight:bold;}"
                       "QScrollBar:vertical{background:#152238; width:12px;}"
                       "QScrollBar::handle:vertical{background:#2a3c5a; border-radius:5px; min-height:24px;}"
                       "QScrollBar::add-line, QScrollBar::sub-line{height:0;}")
            .arg(c(colori_cruscotto::TXT)));
    QFont f = font_ui(10, true);
    m_tabella->header()->setFont(f);
}

// --- locator ---

QString SatellitiDialog::_locatore_operatore() const {
    try {
        std::optional<nlohmann::ordered_json> profilo;
        if (m_ctx.profilo_attivo) profilo = m_ctx.profilo_attivo();
        const QString dettagli = m_ctx.dettagli ? m_ctx.dettagli() : QString();
        return locatore_operatore(profilo ? &*profilo : nullptr, dettagli);
    } catch (...) {
        nota_eccezione(zok_sat(), "operator's locator");
        return QString();
    }
}

std::optional<std::pair<double, double>> SatellitiDialog::_coord() const {
    return coord_da_locatore(m_loc ? m_loc->text() : QString());
}

// --- loading ---

void SatellitiDialog::_carica_e_calcola(bool forza) {
    if (m_chiuso || !m_tabella) return;
    if (!m_coda.richiedi(forza)) return;  // remembered: runs after the one in progress
    avvia_worker(forza);
}

namespace {

// The sets already on disk, when the load is going to download (the cache
// missing a fresh copy, or a forced refresh): shown at once, replaced when the
// download ends. No value when there is nothing usable to show meanwhile.
std::optional<EsitoCaricamentoTle> cache_da_mostrare(const QString& cache, bool forza) {
    const std::optional<double> eta = eta_cache_ore(cache);
    if (!eta || (!forza && *eta < 6)) return std::nullopt;
    const QString path = QDir(cache).filePath(QString::fromLatin1(TLE_FILE_SCARICATO));
    EsitoCaricamentoTle e;
    e.sats = carica_satelliti_e_manuali(cache, path);
    if (e.sats.size() == 0) return std::nullopt;
    e.messaggio = QStringLiteral("TLE in cache, aggiornamento in corso\u2026 \u00b7 TLE di ") + fmt0(*eta) +
                  QStringLiteral("h fa");
    return e;
}

}  // namespace

void SatellitiDialog::avvia_worker(bool forza) {
    if (m_chiuso) return;
    m_stato->setText(m_modello.stato_caricamento(forza));
    // Only the first load shows the cache meanwhile: later ones already show sets.
    const bool prima_la_cache = m_modello.sats.size() == 0;
    ++g_caricamenti;
    QPointer<SatellitiDialog> io(this);
    m_caricamento = in_sottofondo(
        this,
        [self = this, cache = m_modello.cache_dir(), forza, sorgenti = m_opz.sorgenti, timeout = m_opz.timeout_s,
         prima_la_cache](const ContestoLavoro& ctx) {
            if (prima_la_cache) {
                try {
                    if (auto c = cache_da_mostrare(cache, forza))
                        ctx.al_thread_ui([self, c = std::move(*c)] { self->installa(c, false); });
                } catch (...) {
                    nota_eccezione(zok_sat(), "TLE cache shown first");
                    // Nothing shown meanwhile; the load below says what went wrong.
                }
            }
            return carica_tle_cruscotto(cache, forza, sorgenti, nullptr, timeout);
        },
        [this](const EsitoCaricamentoTle& esito) { installa(esito, true); },
        [io] {
            --g_caricamenti;
            // A load that failed outright lets the next one start (not in a
            // closed window: what it remembered goes with it).
            if (io && !io->m_chiuso && io->m_coda.in_corso() && !io->m_caricamento.attivo()) {
                if (const auto prossimo = io->m_coda.concluso()) io->avvia_worker(*prossimo);
            }
        });
}

void SatellitiDialog::installa(const EsitoCaricamentoTle& esito, bool finale) {
    if (m_chiuso) return;
    try {
        m_modello.var_loc = m_loc->text();
        m_modello.var_ore = m_ore->currentText();
        m_modello.var_elev = m_elev->currentText();
        const bool calcolato = m_modello.installa(esito);
        aggiorna_selettore();
        m_stato->setText(m_modello.stato);
        if (calcolato) {
            _riempi_tabella();
            _disegna_base();
            _aggiorna_live(true);
        }
    } catch (...) {
        nota_eccezione(zok_sat(), "satellite results");
    }
    if (!finale) return;
    if (const auto prossimo = m_coda.concluso()) avvia_worker(*prossimo);
}

// --- selector and passes ---

void SatellitiDialog::aggiorna_selettore() {
    menu_sat->blockSignals(true);
    menu_sat->clear();
    menu_sat->addItems(m_modello.valori_menu);
    menu_sat->setCurrentText(m_modello.var_sat);
    menu_sat->blockSignals(false);
    // Another current satellite: nothing of the one before stays on show.
    if (m_modello.nome_attivo() != m_nome_mostrato) _mostra_riquadri(riquadri(m_modello.tick(adesso_utc())));
}

void SatellitiDialog::_aggiorna_menu() {
    m_modello.aggiorna_menu();
    aggiorna_selettore();
}

void SatellitiDialog::_cambia_sat(const QString& nome) {
    m_modello.sat_corrente = nome;
    m_modello.var_sat = nome;
    aggiorna_selettore();
    _calcola();
}

void SatellitiDialog::_calcola(const QString& msg) {
    if (m_chiuso || !m_tabella) return;
    m_modello.var_loc = m_loc->text();
    m_modello.var_ore = m_ore->currentText();
    m_modello.var_elev = m_elev->currentText();
    const bool ok = m_modello.calcola(msg);
    m_stato->setText(m_modello.stato);
    if (!ok) return;
    _riempi_tabella();
    _disegna_base();
    _aggiorna_live(true);
}

void SatellitiDialog::_riempi_tabella() {
    m_tabella->clear();
    const QColor top_bg(QStringLiteral("#1e3a1e")), top_fg(QStringLiteral("#c8f7c8"));
    const QColor buono_bg(QStringLiteral("#233046")), buono_fg(QStringLiteral("#e9eef7"));
    QList<QTreeWidgetItem*> righe;
    for (const RigaPassaggio& r : m_modello.righe()) {
        auto* it = new QTreeWidgetItem({r.inizio, r.durata, r.el_max, r.antenna});
        for (int i = 0; i < 4; ++i) it->setTextAlignment(i, Qt::AlignCenter);
        it->setSizeHint(0, QSize(0, 24));
        it->setData(0, Qt::UserRole, r.tag);
        if (!r.tag.isEmpty()) {
            const bool top = r.tag == QStringLiteral("top");
            for (int i = 0; i < 4; ++i) {
                it->setBackground(i, top ? top_bg : buono_bg);
                it->setForeground(i, top ? top_fg : buono_fg);
            }
        }
        righe << it;
    }
    m_tabella->addTopLevelItems(righe);
}

void SatellitiDialog::_disegna_base() {
    std::optional<QPointF> oss;
    if (const auto q = _coord()) oss = QPointF(q->second, q->first);
    m_mappa->disegna_base(oss);
}

// --- live loop ---

void SatellitiDialog::_aggiorna_live(bool riavvia) {
    if (riavvia) m_live_on = true;
    after_cancel(m_live_job);
    m_live_job = 0;
    if (!m_live_on || m_chiuso) return;
    try {
        m_modello.var_loc = m_loc->text();
        _mostra_riquadri(riquadri(m_modello.tick(adesso_utc())));
    } catch (...) {
        nota_eccezione(zok_sat(), "live satellite update");
    }
    m_live_job = after(this, INTERVALLO_LIVE_MS, [this] {
        m_live_job = 0;
        _aggiorna_live(false);
    });
}

void SatellitiDialog::_mostra_riquadri(const Riquadri& r) {
    m_nome_mostrato = m_modello.nome_attivo();
    if (!m_mappa) return;
    if (r.tick) {
        m_mappa->aggiorna_mobili(r.tick->pezzi, QPointF(r.tick->sp.lon, r.tick->sp.lat), r.tick->nome);
        m_mobili = true;
    } else if (m_mobili) {
        _disegna_base();  // the map without the previous satellite's dot and footprint
        m_mobili = false;
    }
    m_live->setText(r.live);
    _aggiorna_puntamento(r.punt);
    m_didascalia->setText(r.didascalia);
}

void SatellitiDialog::_aggiorna_puntamento(const Puntamento& p) {
    try {
        m_punt_box->setStyleSheet(QStringLiteral("QFrame#puntamento{background:%1; border:2px solid %2; border-radius:8px;}")
                                      .arg(p.sfondo, p.bordo));
        static_cast<EtichettaAdattata*>(m_punt_main)->imposta(p.principale);
        m_punt_main->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(p.colore));
        m_punt_sub->setText(p.sotto);
        m_punt_sub->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(p.colore));
    } catch (...) {
        nota_eccezione(zok_sat(), "pointing box");
    }
}

// --- the choice dialog ---

void SatellitiDialog::_apri_selezione() {
    auto* d = new QDialog(this);
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    d->setObjectName(QStringLiteral("dlg_selezione"));
    d->setWindowTitle(QStringLiteral("Scegli i satelliti"));
    d->resize(380, 520);
    d->setModal(true);
    d->setStyleSheet(QStringLiteral("QDialog#dlg_selezione{background:%1;}").arg(c(SFONDO_FINESTRA)) + stile_campi());
    auto* v = new QVBoxLayout(d);
    v->addWidget(etichetta(QStringLiteral("Spunta i satelliti da seguire"), colori_cruscotto::TXT, 14, true));
    auto* barra = new QHBoxLayout;
    auto* tutti = bottone(QStringLiteral("Tutti"), 70, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    auto* nessuno = bottone(QStringLiteral("Nessuno"), 80, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    auto* preferiti = bottone(QStringLiteral("Preferiti"), 90, QStringLiteral("#4A5568"), QStringLiteral("#3B4453"));
    tutti->setObjectName(QStringLiteral("btn_tutti"));
    nessuno->setObjectName(QStringLiteral("btn_nessuno"));
    preferiti->setObjectName(QStringLiteral("btn_preferiti"));
    barra->addWidget(tutti);
    barra->addWidget(nessuno);
    barra->addWidget(preferiti);
    barra->addStretch(1);
    v->addLayout(barra);

    auto* area = new QScrollArea;
    area->setFixedSize(340, 380);
    area->setWidgetResizable(true);
    auto* lista = new QWidget;
    lista->setStyleSheet(QStringLiteral("background:%1;").arg(c(SFONDO_CAMPO)));
    auto* lv = new QVBoxLayout(lista);
    const QStringList nomi = nomi_scelta(m_modello.sats);
    auto caselle = std::make_shared<QList<QCheckBox*>>();
    for (const QString& n : nomi) {
        auto* cb = new QCheckBox(n);
        cb->setChecked(m_modello.selezionati.contains(n));
        lv->addWidget(cb);
        caselle->append(cb);
    }
    lv->addStretch(1);
    area->setWidget(lista);
    v->addWidget(area, 0, Qt::AlignHCenter);

    connect(tutti, &QPushButton::clicked, d, [caselle] {
        for (QCheckBox* cb : *caselle) cb->setChecked(true);
    });
    connect(nessuno, &QPushButton::clicked, d, [caselle] {
        for (QCheckBox* cb : *caselle) cb->setChecked(false);
    });
    connect(preferiti, &QPushButton::clicked, d, [caselle, nomi] {
        const QSet<QString> pref = spunta_preferiti(nomi);
        for (QCheckBox* cb : *caselle) cb->setChecked(pref.contains(cb->text()));
    });
    auto* ok = bottone(QStringLiteral("OK"), 90, QStringLiteral("#2B6CB0"), QStringLiteral("#2C5282"));
    ok->setObjectName(QStringLiteral("btn_ok"));
    connect(ok, &QPushButton::clicked, d, [this, d, caselle] {
        QSet<QString> spuntati;
        for (QCheckBox* cb : *caselle)
            if (cb->isChecked()) spuntati.insert(cb->text());
        d->close();
        m_modello.selezionati = spuntati;
        salva_satelliti_scelti(m_modello.cache_dir(), spuntati);
        _aggiorna_menu();
        _calcola();
    });
    v->addWidget(ok, 0, Qt::AlignRight);
    dlg_selezione = d;
    d->show();
}

// --- the manual element dialog ---

void SatellitiDialog::_dialog_tle_manuale() {
    auto* d = new QDialog(this);
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    d->setObjectName(QStringLiteral("dlg_manuale"));
    d->setWindowTitle(QStringLiteral("Inserisci TLE manuale"));
    d->setFixedSize(540, 330);
    d->setModal(true);
    d->setStyleSheet(QStringLiteral("QDialog#dlg_manuale{background:%1;}").arg(c(SFONDO_FINESTRA)) + stile_campi());
    auto* v = new QVBoxLayout(d);
    v->addWidget(etichetta(QStringLiteral("Incolla il TLE completo (3 righe)"), colori_cruscotto::TXT, 13, true));
    v->addWidget(etichetta(QStringLiteral("Riga 1: nome del satellite"), colori_cruscotto::MUT, 10));
    v->addWidget(etichetta(QStringLiteral("Righe 2-3: le due righe di elementi (iniziano con '1 ' e '2 ')"),
                           colori_cruscotto::MUT, 10));
    auto* box = new QPlainTextEdit;
    box->setObjectName(QStringLiteral("testo_tle"));
    box->setFixedSize(500, 130);
    box->setFont(font_mono(11));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setPlainText(QString::fromUtf8(TLE_MANUALE_ESEMPIO));
    v->addWidget(box, 0, Qt::AlignHCenter);
    auto* messaggio = etichetta(QString(), colori_cruscotto::MUT, 10);
    messaggio->setObjectName(QStringLiteral("messaggio"));
    messaggio->setWordWrap(true);
    v->addWidget(messaggio);
    auto* salva = bottone(QStringLiteral("\U0001F4BE Salva TLE"), 130, QStringLiteral("#276749"), QStringLiteral("#2F855A"));
    salva->setObjectName(QStringLiteral("btn_salva"));
    v->addWidget(salva, 0, Qt::AlignRight);
    connect(salva, &QPushButton::clicked, d, [this, d, box, messaggio] {
        const EsitoTleManuale e = m_modello.salva_manuale(box->toPlainText());
        messaggio->setText(e.messaggio);
        messaggio->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(e.colore));
        if (!e.ok) return;
        aggiorna_selettore();
        if (menu_sat->findText(e.nome) < 0) {
            menu_sat->addItem(e.nome);
            menu_sat->setCurrentText(e.nome);
        }
        _carica_e_calcola(false);
        QPointer<QDialog> dp(d);
        after(d, 1000, [dp] {
            if (dp) dp->close();
        });
    });
    dlg_manuale = d;
    d->show();
    after(d, 60, [d] {
        d->raise();
        d->activateWindow();
        d->setFocus();
    });
}

// --- Log QSO and closing ---

void SatellitiDialog::rilascia_grab() {
    if (windowModality() == Qt::NonModal) return;
    const bool visibile = isVisible();
    if (visibile) hide();
    setWindowModality(Qt::NonModal);
    if (visibile) show();
}

void SatellitiDialog::_logga_qso() {
    const EsitoLoggaQso e = logga_qso_satellite(m_modello.nome_attivo(), m_ctx.logga_qso_da_satellite,
                                                [this] { rilascia_grab(); });
    switch (e.tipo) {
        case EsitoLoggaQso::Tipo::NessunSatellite: prompter().informazione(this, e.titolo, e.testo); break;
        case EsitoLoggaQso::Tipo::NonDisponibile: prompter().avviso(this, e.titolo, e.testo); break;
        case EsitoLoggaQso::Tipo::Errore: prompter().errore(this, e.titolo, e.testo); break;
        case EsitoLoggaQso::Tipo::Chiamato: break;
    }
}

void SatellitiDialog::_chiudi() {
    m_caricamento.annulla();  // a load still running ends without effect
    m_live_on = false;
    after_cancel(m_live_job);
    m_live_job = 0;
    m_chiuso = true;
    QDialog::done(QDialog::Rejected);
    hide();
    deleteLater();
}

void SatellitiDialog::closeEvent(QCloseEvent* e) {
    m_caricamento.annulla();
    m_live_on = false;
    after_cancel(m_live_job);
    m_live_job = 0;
    m_chiuso = true;
    QDialog::closeEvent(e);
    if (e->isAccepted()) deleteLater();
}

}  // namespace zok
