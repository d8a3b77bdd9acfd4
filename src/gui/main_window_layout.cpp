// The main window's layout: toolbar strip, profile bar, rig status bar,
// sidebar, QSO log area with its top bar and inline edit panel, status bar.
#include "gui/main_window.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "gui/tooltip.h"
#include "gui/top_bar.h"
#include "gui/wrap_toolbar.h"
#include "theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zok {

namespace {

using theme::Token;

// Fixed light/dark pairs of the main window's own controls.
constexpr Token C_TOOLBAR{"#EAEFF4", "#131313"};
constexpr Token C_PROFILO_BTN{"#D4DCE6", "#253043"};
constexpr Token C_SOTTO{"#B8C5D4", "#2A2A2A"};
constexpr Token C_PROFILO_BORDO{"#2563eb", "#60a5fa"};
constexpr Token C_PROFILI_LBL{"#334155", "#cbd5e1"};
constexpr Token C_RADIOBAR{"#0E2038", "#0A1A2E"};
constexpr Token C_SIDEBAR{"#F0F4F8", "#161616"};
constexpr Token C_GRP_BG{"#CBD5E0", "#222222"};
constexpr Token C_GRP_TXT{"#4A5568", "#90CDF4"};
constexpr Token C_NAV_SOTTO{"#DCE6F0", "#22303f"};
constexpr Token C_NAV_TXT{"#1A365D", "#CBD5E1"};
constexpr Token C_NAV_PRIMARIO{"#2c7be5", "#5aa0ff"};
constexpr Token C_FIL_HDR{"#1A365D", "#94A3B8"};
constexpr Token C_TOPBAR{"#D1DBE8", "#131313"};
constexpr Token C_LOG_QSO{"#1A365D", "#90CDF4"};
constexpr Token C_ESPORTA{"#2F855A", "#276749"};
constexpr Token C_ESPORTA_SOTTO{"#276749", "#22543D"};
constexpr Token C_ELIMINA{"#C53030", "#9B2C2C"};
constexpr Token C_ELIMINA_SOTTO{"#9B2C2C", "#822727"};
constexpr Token C_RESET{"#C05621", "#9C4221"};
constexpr Token C_RESET_SOTTO{"#9C4221", "#7B3618"};
constexpr Token C_GRIGIO_BTN{"#4A5568", "#4A5568"};
constexpr Token C_GRIGIO_SOTTO{"#2D3748", "#2D3748"};
constexpr Token C_EP_BG{"#EBF4FF", "#101010"};
constexpr Token C_EP_BORDO{"#2B6CB0", "#242424"};
constexpr Token C_STATUSBAR{"#1A365D", "#0D0D0D"};
constexpr Token C_GRIGIO_TXT{"#718096", "#A0AEC0"};

QString px(int n) { return QStringLiteral("font-size: %1px;").arg(n); }
const QString GRASSETTO = QStringLiteral("font-weight: bold;");

QLabel* etichetta_fissa(QWidget* parent, const QString& testo, const QString& stile) {
    auto* l = new QLabel(testo, parent);
    l->setStyleSheet(stile);
    return l;
}

QLabel* etichetta_tema(QWidget* parent, const Token& colore, const QString& extra) {
    auto* l = new QLabel(parent);
    colora_testo(l, colore, extra);
    return l;
}

// A label that reports clicks (the rig bar's frequency).
class EtichettaCliccabile : public QLabel {
public:
    EtichettaCliccabile(QWidget* parent, std::function<void()> f) : QLabel(parent), m_f(std::move(f)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_f) m_f();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> m_f;
};

// A strip with a background pair of its own.
QFrame* striscia(QWidget* parent, const Token& sfondo, const char* nome) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nome));
    const QString sel = QStringLiteral("QFrame#") + QString::fromLatin1(nome);
    theme_manager().registra(f, [sfondo, sel](bool d) { return sel + QStringLiteral(" { background: %1; }").arg(sfondo.per(d)); });
    return f;
}

// The small buttons of the log area's top bar.
QPushButton* bottoncino(QWidget* parent, const Token& sfondo = C_GRIGIO_BTN, const Token& sotto = C_GRIGIO_SOTTO) {
    auto* b = new QPushButton(parent);
    b->setFixedHeight(24);
    // Narrow side padding: "👁 View queue" fits its 90 pixels.
    colora_bottone(b, sfondo, sotto, px(11) + QStringLiteral("border-radius: 4px; padding: 0 3px;"));
    return b;
}

}  // namespace

void BrannocApp::_registra_widget(const QString& chiave, QWidget* w, const QString& prefisso,
                                  const QString& suffisso) {
    _widget_refs.append({chiave, w, prefisso, suffisso});
    const QString testo = prefisso + T(chiave.toStdString()) + suffisso;
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(testo);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(testo);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(testo);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->count() == 0) c->addItem(testo);
        else c->setItemText(0, testo);
    }
}

void BrannocApp::_rietichetta_widget() {
    const QList<RifTesto> rif = _widget_refs;
    _widget_refs.clear();
    for (const RifTesto& r : rif)
        if (r.widget) _registra_widget(r.chiave, r.widget, r.prefisso, r.suffisso);
}

void BrannocApp::crea_interfaccia() {
    // Rig objects: OmniRig is the source until a profile says otherwise.
    _omnirig_reale = std::make_shared<OmniRigControl>();
    _omnirig_reale->imposta_avvio_auto(false);
    _sdrconsole.reset();
    _radio_backend = QStringLiteral("omnirig");
    _omnirig = _omnirig_reale;

    auto* centrale = new QWidget(this);
    setCentralWidget(centrale);
    auto* col = new QVBoxLayout(centrale);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    col->addWidget(_crea_toolbar());
    col->addWidget(_crea_barra_profilo());
    col->addWidget(_crea_barra_radio());

    auto* area = new QWidget(centrale);
    auto* griglia = new QGridLayout(area);
    griglia->setContentsMargins(0, 0, 0, 0);
    griglia->setSpacing(0);
    _sidebar = _crea_sidebar();
    griglia->addWidget(_sidebar, 0, 0);
    griglia->addWidget(_crea_area_log(), 0, 1);
    griglia->setColumnStretch(0, 0);
    griglia->setColumnStretch(1, 1);
    griglia->setColumnMinimumWidth(0, 260);
    griglia->setRowStretch(0, 1);
    col->addWidget(area, 1);
    col->addWidget(_crea_statusbar());

    // Ctrl+Z, with or without Shift, undoes.
    for (const char* k : {"Ctrl+Z", "Ctrl+Shift+Z"}) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(k)), this);
        connect(sc, &QShortcut::activated, this, [this] { _undo_main(); });
    }

    m_timer_orologio = new QTimer(this);
    m_timer_orologio->setSingleShot(true);
    connect(m_timer_orologio, &QTimer::timeout, this, [this] { _tick_orologio(); });
    _arma_orologio(300);

    _radiobar_job = new QTimer(this);
    _radiobar_job->setSingleShot(true);
    connect(_radiobar_job, &QTimer::timeout, this, [this] { _aggiorna_barra_radio(); });
    _radiobar_job->start(1500);

    // The table's model and colours now, the stored column arrangement 100 ms later.
    _configura_tree();
    QTimer::singleShot(100, this, [this] { _applica_colonne(); });
}

QWidget* BrannocApp::_crea_toolbar() {
    auto* strip = new _WrapToolbar(this);
    strip->setObjectName(QStringLiteral("toolbar_strip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    theme_manager().registra(strip, [](bool d) {
        return QStringLiteral("QWidget#toolbar_strip { background: %1; }").arg(C_TOOLBAR.per(d));
    });
    _toolbar_strip = strip;
    _ricostruisci_toolbar1_wrap();
    strip->aggiungi_separatore();
    _ricostruisci_toolbar2_wrap();
    return strip;
}

QFrame* BrannocApp::_crea_barra_profilo() {
    _profilebar = striscia(this, C_TOOLBAR, "profilebar");
    auto* r = new QHBoxLayout(_profilebar);
    r->setContentsMargins(10, 4, 10, 4);
    r->setSpacing(8);
    r->addStretch(1);

    auto* lbl = etichetta_tema(_profilebar, C_PROFILI_LBL, px(12) + GRASSETTO);
    _registra_widget(QStringLiteral("profili"), lbl, QStringLiteral("👤 "), QStringLiteral(":"));
    r->addWidget(lbl);

    btn_profili = new QPushButton(QStringLiteral("—"), _profilebar);
    btn_profili->setFixedSize(150, 30);
    theme_manager().registra(btn_profili, [](bool d) {
        // White on the light fill would not read: the light appearance
        // writes the name in the profile label's dark blue.
        return QStringLiteral("QPushButton { background: %1; color: %4; border: 2px solid %2; border-radius: 6px;"
                              " font-size: 13px; font-weight: bold; }"
                              "QPushButton:hover { background: %3; }")
            .arg(C_PROFILO_BTN.per(d), C_PROFILO_BORDO.per(d), C_SOTTO.per(d),
                 d ? QStringLiteral("white") : QStringLiteral("#1A365D"));
    });
    _tip(btn_profili, T("tip_profili"));
    connect(btn_profili, &QPushButton::clicked, this, [this] { apri_gestione_profili(); });
    r->addWidget(btn_profili);

    btn_log_uff = new QPushButton(QStringLiteral("📂 Log"), _profilebar);
    btn_log_uff->setFixedSize(64, 28);
    theme_manager().registra(btn_log_uff, [](bool d) {
        return QStringLiteral("QPushButton { background: #4A5568; color: white; border: none; border-radius: 6px;"
                              " font-size: 11px; }"
                              "QPushButton:hover { background: %1; }")
            .arg(C_SOTTO.per(d));
    });
    _tip(btn_log_uff, T("tip_log_uff"));
    connect(btn_log_uff, &QPushButton::clicked, this, [this] { imposta_log_ufficiale(); });
    r->addWidget(btn_log_uff);

    lbl_modalita = etichetta_fissa(_profilebar, QStringLiteral("● EDITOR"),
                                   QStringLiteral("background: #4A5568; color: #e8edf2; border-radius: 6px;") +
                                       px(11) + GRASSETTO);
    lbl_modalita->setFixedSize(90, 26);
    lbl_modalita->setAlignment(Qt::AlignCenter);
    _tip(lbl_modalita, T("tip_modalita"));
    r->addWidget(lbl_modalita);
    return _profilebar;
}

QFrame* BrannocApp::_crea_barra_radio() {
    _radiobar = striscia(this, C_RADIOBAR, "radiobar");
    auto* r = new QHBoxLayout(_radiobar);
    r->setContentsMargins(12, 6, 12, 6);
    r->setSpacing(10);
    const QString grigio = QStringLiteral("color: #64748B;");

    sb_radio_dot = etichetta_fissa(_radiobar, QStringLiteral("●"), grigio + px(12));
    sb_radio_nome = etichetta_fissa(_radiobar, QStringLiteral("RADIO"), grigio + px(10) + GRASSETTO);
    sb_radio_lbl_a = etichetta_fissa(_radiobar, QStringLiteral("VFO-A"), grigio + px(9) + GRASSETTO);
    auto* freq = new EtichettaCliccabile(_radiobar, [this] { _logga_da_barra_radio(); });
    freq->setText(QStringLiteral("—.—————"));
    colora_testo(freq, theme::OK_TEXT, px(24) + GRASSETTO);
    sb_radio_freq = freq;
    sb_radio_mode = etichetta_tema(_radiobar, theme::PRIMARY, px(14) + GRASSETTO);
    sb_radio_mode->setText(QStringLiteral("—"));
    sb_radio_band = etichetta_fissa(_radiobar, QStringLiteral("—"), QStringLiteral("color: #FBBF24;") + px(14) + GRASSETTO);
    for (QWidget* w : {static_cast<QWidget*>(sb_radio_dot), static_cast<QWidget*>(sb_radio_nome),
                       static_cast<QWidget*>(sb_radio_lbl_a), static_cast<QWidget*>(sb_radio_freq),
                       static_cast<QWidget*>(sb_radio_mode), static_cast<QWidget*>(sb_radio_band)})
        r->addWidget(w);

    // VFO B: made now, placed by the rig-bar updater when it has a reading.
    sb_radio_sep = new QFrame(_radiobar);
    sb_radio_sep->setFixedSize(2, 28);
    sb_radio_sep->setStyleSheet(QStringLiteral("background: #1E3A5F;"));
    sb_radio_lbl_b = etichetta_fissa(_radiobar, QStringLiteral("VFO-B  ·  TX"), grigio + px(9) + GRASSETTO);
    sb_radio_vfob = etichetta_fissa(_radiobar, QString(), QStringLiteral("color: #F472B6;") + px(16) + GRASSETTO);
    for (QWidget* w : {static_cast<QWidget*>(sb_radio_sep), static_cast<QWidget*>(sb_radio_lbl_b),
                       static_cast<QWidget*>(sb_radio_vfob)})
        w->hide();

    r->addStretch(1);
    auto* divisore = new QFrame(_radiobar);
    divisore->setFixedSize(2, 28);
    divisore->setStyleSheet(QStringLiteral("background: #1E3A5F;"));
    r->addWidget(divisore);
    const QString didascalia = grigio + px(9) + GRASSETTO;
    const QString orologio = QStringLiteral("font-family: Consolas, 'DejaVu Sans Mono', monospace;") + px(18) + GRASSETTO;
    r->addWidget(etichetta_fissa(_radiobar, QStringLiteral("UTC"), didascalia));
    sb_clock_utc = etichetta_fissa(_radiobar, QStringLiteral("--:--:--"), QStringLiteral("color: #5EEAD4;") + orologio);
    r->addWidget(sb_clock_utc);
    r->addWidget(etichetta_fissa(_radiobar, QStringLiteral("LOC"), didascalia));
    sb_clock_loc = etichetta_fissa(_radiobar, QStringLiteral("--:--:--"), QStringLiteral("color: #FBBF24;") + orologio);
    r->addWidget(sb_clock_loc);
    sb_radio_split = etichetta_fissa(_radiobar, QString(),
                                     QStringLiteral("color: white; border-radius: 4px;") + px(10) + GRASSETTO);
    sb_radio_split->setFixedWidth(48);
    sb_radio_split->setAlignment(Qt::AlignCenter);
    r->addWidget(sb_radio_split);
    auto bottone_radio = [this](const QString& testo) {
        auto* b = new QPushButton(testo, _radiobar);
        b->setFixedSize(64, 26);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #2D3748; color: white; border: none;"
                                        " border-radius: 5px; font-size: 11px; font-weight: bold; }"
                                        "QPushButton:hover { background: #4A5568; }"));
        return b;
    };
    sb_btn_swap = bottone_radio(QStringLiteral("⇄ A/B"));
    sb_btn_split = bottone_radio(QStringLiteral("SPLIT"));
    connect(sb_btn_swap, &QPushButton::clicked, this, [this] { _radio_vfo_swap(); });
    connect(sb_btn_split, &QPushButton::clicked, this, [this] { _radio_toggle_split(); });
    r->addWidget(sb_btn_swap);
    r->addWidget(sb_btn_split);
    return _radiobar;
}

QScrollArea* BrannocApp::_crea_sidebar() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebar"));
    scroll->setFixedWidth(260);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* interno = new QWidget(scroll);
    interno->setObjectName(QStringLiteral("sidebar_interno"));
    theme_manager().registra(interno, [](bool d) {
        return QStringLiteral("QWidget#sidebar_interno { background: %1; }").arg(C_SIDEBAR.per(d));
    });
    auto* v = new QVBoxLayout(interno);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(2);

    struct Nav {
        const char* gruppo;  // non-null starts a group
        const char* icona;
        const char* chiave;
        void (BrannocApp::*azione)();
        bool primario;
    };
    static const Nav nav[] = {
        {"nav_grp_log", "📂", "nav_apri", &BrannocApp::sfoglia_file, false},
        {nullptr, "💾", "nav_salva", &BrannocApp::salva_adif, false},
        {nullptr, "📻", "nav_add_qso", &BrannocApp::apri_aggiungi_qso, true},
        {nullptr, "📝", "nav_modifica", nullptr, false},
        {nullptr, "🕐", "nav_recenti", &BrannocApp::apri_storico, false},
        {"nav_grp_adif", "📥", "importa_adif", &BrannocApp::importa_adif_intelligente, false},
        {nullptr, "📤", "esporta_adif", &BrannocApp::esporta_adif, false},
        {nullptr, "🔗", "nav_unisci", &BrannocApp::apri_unisci, false},
        {nullptr, "🏁", "nav_cbr", &BrannocApp::importa_cbr, false},
        {"nav_grp_tools", "🔎", "nav_dupe", &BrannocApp::apri_duplicati, false},
        {nullptr, "🌐", "nav_country", &BrannocApp::deduci_country_da_nominativo, false},
        {nullptr, "📊", "nav_graf", &BrannocApp::apri_grafici, false},
        {nullptr, "📄", "nav_pdf", &BrannocApp::processa_e_salva, false},
        {nullptr, "🎨", "nav_qsl", &BrannocApp::apri_qsl_card_designer, false},
        {"nav_grp_dx", "📡", "nav_cluster", &BrannocApp::apri_dx_cluster, false},
        {nullptr, "📶", "nav_zok_alert", &BrannocApp::apri_zok_alert, false},
        {nullptr, "🏆", "nav_award", &BrannocApp::_apri_awards, false},
        {nullptr, "🔄", "nav_align", &BrannocApp::apri_lotw_allinea, false},
        {"nav_grp_sys", "👤", "profili", &BrannocApp::apri_gestione_profili, false},
        {nullptr, "🗂", "nav_backup", &BrannocApp::imposta_cartella_backup, false},
        {nullptr, "♻", "nav_ripristina", &BrannocApp::ripristina_da_backup, false},
    };
    for (const Nav& n : nav) {
        if (n.gruppo) {
            auto* h = etichetta_tema(interno, C_GRP_TXT, px(10) + GRASSETTO);
            theme_manager().registra(h, [](bool d) {
                return QStringLiteral("color: %1; background: %2; padding-left: 10px; font-size: 10px; font-weight: bold;")
                    .arg(C_GRP_TXT.per(d), C_GRP_BG.per(d));
            });
            h->setFixedHeight(24);
            _registra_widget(QString::fromLatin1(n.gruppo), h);
            v->addSpacing(4);
            v->addWidget(h);
        }
        auto* b = new QPushButton(interno);
        b->setFixedHeight(30);
        b->setCursor(Qt::PointingHandCursor);
        const bool primario = n.primario;
        theme_manager().registra(b, [primario](bool d) {
            return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 6px;"
                                  " text-align: left; padding-left: 12px; font-size: 12px; %2 }"
                                  "QPushButton:hover { background: %3; }")
                .arg(primario ? C_NAV_PRIMARIO.per(d) : C_NAV_TXT.per(d),
                     primario ? QStringLiteral("font-weight: bold;") : QString(), C_NAV_SOTTO.per(d));
        });
        const QString chiave = QString::fromLatin1(n.chiave);
        _registra_widget(chiave, b, QString::fromUtf8(n.icona) + QStringLiteral("  "));
        _nav_buttons.insert(chiave, b);
        if (n.azione) {
            auto azione = n.azione;
            connect(b, &QPushButton::clicked, this, [this, azione] { (this->*azione)(); });
        } else {
            connect(b, &QPushButton::clicked, this, [this] { apri_editor_qso(); });
        }
        auto* riga = new QHBoxLayout;
        riga->setContentsMargins(6, 0, 6, 0);
        riga->addWidget(b);
        v->addLayout(riga);
    }

    // Operator section.
    auto intestazione = [&](const char* chiave) {
        auto* h = new QLabel(interno);
        theme_manager().registra(h, [](bool d) {
            return QStringLiteral("color: %1; background: %2; padding-left: 10px; font-size: 10px; font-weight: bold;")
                .arg(C_GRP_TXT.per(d), C_GRP_BG.per(d));
        });
        h->setFixedHeight(24);
        _registra_widget(QString::fromLatin1(chiave), h);
        return h;
    };
    auto campo = [&](QVBoxLayout* dove, const char* chiave_lbl, QLineEdit* e, const char* chiave_ph) {
        auto* l = new QLabel(interno);
        l->setStyleSheet(px(11));
        _registra_widget(QString::fromLatin1(chiave_lbl), l);
        auto* riga = new QVBoxLayout;
        riga->setContentsMargins(10, 2, 10, 2);
        riga->setSpacing(2);
        riga->addWidget(l);
        _registra_widget(QString::fromLatin1(chiave_ph), e);
        riga->addWidget(e);
        dove->addLayout(riga);
    };
    v->addSpacing(6);
    v->addWidget(intestazione("sez_operatore"));
    entry_owner = new QLineEdit(interno);
    entry_details = new QLineEdit(interno);
    campo(v, "indicativo", entry_owner, "sb_owner_ph");
    campo(v, "nome_op", entry_details, "sb_details_ph");

    // Filter section, collapsible from its header.
    v->addSpacing(6);
    _fil_hdr = new QPushButton(interno);
    _fil_hdr->setFixedHeight(26);
    _fil_hdr->setCursor(Qt::PointingHandCursor);
    theme_manager().registra(_fil_hdr, [](bool d) {
        return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; text-align: left;"
                              " padding-left: 10px; font-size: 11px; font-weight: bold; }")
            .arg(C_FIL_HDR.per(d));
    });
    _registra_widget(QStringLiteral("sez_filtri"), _fil_hdr, QStringLiteral("▾  "));
    connect(_fil_hdr, &QPushButton::clicked, this, [this] { _toggle_filtri(); });
    v->addWidget(_fil_hdr);

    _fil_frame = new QWidget(interno);
    auto* fv = new QVBoxLayout(_fil_frame);
    fv->setContentsMargins(8, 0, 8, 0);
    fv->setSpacing(2);
    auto piccola = [&](const char* chiave) {
        auto* l = new QLabel(_fil_frame);
        l->setStyleSheet(QStringLiteral("color: gray;") + px(10));
        _registra_widget(QString::fromLatin1(chiave), l);
        fv->addWidget(l);
    };
    auto data = [&](const char* chiave, QLineEdit*& e) {
        piccola(chiave);
        auto* riga = new QHBoxLayout;
        riga->setSpacing(4);
        e = new QLineEdit(_fil_frame);
        e->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
        e->setFixedHeight(26);
        e->setStyleSheet(px(10));
        auto* cal = new QPushButton(QStringLiteral("📅"), _fil_frame);
        cal->setFixedSize(28, 26);
        colora_bottone(cal, theme::PRIMARY, theme::PRIMARY, QStringLiteral("padding: 0;"));
        QLineEdit* bersaglio = e;
        connect(cal, &QPushButton::clicked, this, [this, bersaglio] { _apri_calendario(bersaglio); });
        riga->addWidget(e, 1);
        riga->addWidget(cal);
        fv->addLayout(riga);
    };
    data("sb_fil_data_dal", _fil_data_da);
    data("sb_fil_data_al", _fil_data_al);
    piccola("sb_fil_callsign");
    _fil_call = new QLineEdit(_fil_frame);
    fv->addWidget(_fil_call);
    piccola("sb_fil_banda");
    _fil_banda_om = new QComboBox(_fil_frame);
    _registra_widget(QStringLiteral("filtri_tutte"), _fil_banda_om);
    fv->addWidget(_fil_banda_om);
    piccola("sb_fil_modo");
    _fil_modo_om = new QComboBox(_fil_frame);
    _registra_widget(QStringLiteral("filtri_tutti"), _fil_modo_om);
    fv->addWidget(_fil_modo_om);
    piccola("sb_fil_satellite");
    _fil_sat_om = new QComboBox(_fil_frame);
    _registra_widget(QStringLiteral("filtri_tutti"), _fil_sat_om);
    _fil_sat_om->addItems({QStringLiteral("QO-100"), QStringLiteral("RS-44"), QStringLiteral("AO-91"),
                           QStringLiteral("AO-92"), QStringLiteral("AO-7"), QStringLiteral("FO-29"),
                           QStringLiteral("SO-50"), QStringLiteral("IO-117"), QStringLiteral("CAS-4A"),
                           QStringLiteral("XW-2C"), QStringLiteral("ISS")});
    fv->addWidget(_fil_sat_om);
    auto* riga_app = new QHBoxLayout;
    riga_app->setContentsMargins(0, 6, 0, 0);
    auto* applica = new QPushButton(_fil_frame);
    applica->setFixedHeight(28);
    colora_bottone(applica, theme::PRIMARY, theme::PRIMARY_H);
    _registra_widget(QStringLiteral("sb_fil_applica"), applica);
    connect(applica, &QPushButton::clicked, this, [this] { _applica_filtri_sidebar(); });
    auto* azzera = new QPushButton(QStringLiteral("✕"), _fil_frame);
    azzera->setFixedSize(32, 28);
    colora_bottone(azzera, theme::WARNING_H, theme::WARNING_H, QStringLiteral("padding: 0;"));
    connect(azzera, &QPushButton::clicked, this, [this] { _reset_filtri_sidebar(); });
    riga_app->addWidget(applica, 1);
    riga_app->addWidget(azzera);
    fv->addLayout(riga_app);
    v->addWidget(_fil_frame);

    lbl_filtri_attivi = etichetta_tema(interno, theme::WARN_TEXT, px(9));
    lbl_filtri_attivi->setContentsMargins(10, 2, 10, 2);
    lbl_filtri_attivi->setWordWrap(true);
    v->addWidget(lbl_filtri_attivi);
    v->addStretch(1);

    scroll->setWidget(interno);
    return scroll;
}

void BrannocApp::_toggle_filtri() {
    _fil_aperti = !_fil_aperti;
    _fil_frame->setVisible(_fil_aperti);
    _agg_hdr_filtri();
}

void BrannocApp::_agg_hdr_filtri() {
    const QString freccia = _fil_aperti ? QStringLiteral("▾  ") : QStringLiteral("▸  ");
    for (RifTesto& r : _widget_refs)
        if (r.widget == _fil_hdr) r.prefisso = freccia;
    _fil_hdr->setText(freccia + T("sez_filtri"));
}

QWidget* BrannocApp::_crea_area_log() {
    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);

    _topbar = striscia(area, C_TOPBAR, "topbar");
    // One 36-pixel line when it fits, else two; every control keeps its
    // place whatever the status labels say (top_bar.h).
    using Posto = _BarraLogLayout::Posto;
    auto* r = new _BarraLogLayout(_topbar, 36, 4);
    QSizePolicy sp_top(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp_top.setHeightForWidth(true);
    _topbar->setSizePolicy(sp_top);
    auto* titolo = etichetta_tema(_topbar, C_LOG_QSO, px(12) + GRASSETTO);
    _registra_widget(QStringLiteral("sb_log_qso"), titolo);
    r->aggiungi(titolo, Posto::Sinistra);
    lbl_status = new EtichettaElisa(_topbar);
    colora_testo(lbl_status, C_GRIGIO_TXT, px(11));
    _registra_widget(QStringLiteral("nessun_file"), lbl_status);
    r->aggiungi_elastico(lbl_status, Posto::Sinistra, {});
    sw_recenti = new QCheckBox(_topbar);
    _registra_widget(QStringLiteral("sw_recenti"), sw_recenti);
    sw_solo500 = new QCheckBox(_topbar);
    _registra_widget(QStringLiteral("sw_solo500"), sw_solo500);
    for (QCheckBox* s : {sw_recenti, sw_solo500}) {
        s->setStyleSheet(px(11));
        connect(s, &QCheckBox::toggled, this, [this] { _toggle_vista(); });
        r->aggiungi(s, Posto::Mobile);
    }
    btn_sel_tutti = bottoncino(_topbar);
    btn_sel_tutti->setFixedWidth(120);
    _registra_widget(QStringLiteral("sb_seleziona_tutti"), btn_sel_tutti);
    connect(btn_sel_tutti, &QPushButton::clicked, this, [this] { _seleziona_tutti_visibili(); });
    r->aggiungi(btn_sel_tutti, Posto::Vista);
    // Room for "📋 99999 in coda" and no more, so that it moves nothing.
    lbl_selezione = new EtichettaElisa(_topbar);
    colora_testo(lbl_selezione, theme::OK_TEXT, px(11) + GRASSETTO);
    _BarraLogLayout::Elastico quota_sel;
    quota_sel.minimo_una_riga = quota_sel.massimo = 120;
    r->aggiungi_elastico(lbl_selezione, Posto::Vista, quota_sel);
    btn_vedi_coda = bottoncino(_topbar);
    btn_vedi_coda->setFixedWidth(90);
    _registra_widget(QStringLiteral("sb_vedi_coda"), btn_vedi_coda);
    connect(btn_vedi_coda, &QPushButton::clicked, this, [this] { apri_coda_export(); });
    btn_esporta_sel = bottoncino(_topbar, C_ESPORTA, C_ESPORTA_SOTTO);
    btn_esporta_sel->setFixedWidth(150);
    _registra_widget(QStringLiteral("sb_esporta_sel"), btn_esporta_sel);
    connect(btn_esporta_sel, &QPushButton::clicked, this, [this] { _menu_esporta_selezione(); });
    btn_elimina_sel = bottoncino(_topbar, C_ELIMINA, C_ELIMINA_SOTTO);
    btn_elimina_sel->setFixedWidth(140);
    _registra_widget(QStringLiteral("sb_elimina_sel"), btn_elimina_sel);
    connect(btn_elimina_sel, &QPushButton::clicked, this, [this] { _elimina_selezione(); });
    btn_undo_main = bottoncino(_topbar);
    btn_undo_main->setFixedWidth(90);
    _registra_widget(QStringLiteral("sb_annulla"), btn_undo_main);
    connect(btn_undo_main, &QPushButton::clicked, this, [this] { _undo_main(); });
    btn_desel = bottoncino(_topbar);
    btn_desel->setText(QStringLiteral("✕"));
    btn_desel->setFixedWidth(28);
    connect(btn_desel, &QPushButton::clicked, this, [this] { _deseleziona_qso(); });
    for (QPushButton* b : {btn_vedi_coda, btn_esporta_sel, btn_elimina_sel, btn_undo_main, btn_desel}) {
        b->setEnabled(false);
        r->aggiungi(b, Posto::Vista);
    }

    // The filter line sits against the reset button.
    lbl_filtri = new EtichettaElisa(_topbar);
    lbl_filtri->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    colora_testo(lbl_filtri, theme::PRIMARY, px(11));
    _registra_widget(QStringLiteral("nessun_filtro"), lbl_filtri);
    r->aggiungi_elastico(lbl_filtri, Posto::Destra, {});
    btn_reset_filtro = bottoncino(_topbar, C_RESET, C_RESET_SOTTO);
    btn_reset_filtro->setText(QStringLiteral("✕ Reset filtro"));
    btn_reset_filtro->setFixedWidth(100);
    connect(btn_reset_filtro, &QPushButton::clicked, this, [this] { _rimuovi_filtro_rapido(); });
    r->aggiungi(btn_reset_filtro, Posto::Destra);
    btn_search_clear = bottoncino(_topbar);
    btn_search_clear->setText(QStringLiteral("✕"));
    btn_search_clear->setFixedWidth(24);
    connect(btn_search_clear, &QPushButton::clicked, this, [this] { _pulisci_ricerca(); });
    r->aggiungi(btn_search_clear, Posto::Destra);
    entry_search = new QLineEdit(_topbar);
    entry_search->setFixedWidth(240);
    entry_search->setFixedHeight(24);
    _registra_widget(QStringLiteral("sb_cerca_ph"), entry_search);
    // Every key release runs the search, as typing does.
    connect(entry_search, &QLineEdit::textEdited, this, [this] { _esegui_ricerca(); });
    r->aggiungi(entry_search, Posto::Destra);
    g->addWidget(_topbar, 0, 0, 1, 2);

    tree = new QTableView(area);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->verticalHeader()->hide();
    tree->setFrameShape(QFrame::NoFrame);
    g->addWidget(tree, 1, 0, 1, 2);

    _edit_panel = _crea_pannello_modifica();
    g->addWidget(_edit_panel, 3, 0, 1, 2);
    g->setRowStretch(1, 1);
    g->setColumnStretch(0, 1);
    return area;
}

void BrannocApp::_collega_tree() {
    // A member-function connection, so that a second call does not bind twice.
    if (QItemSelectionModel* sm = tree->selectionModel())
        connect(sm, &QItemSelectionModel::selectionChanged, this, &BrannocApp::_on_tree_selezione,
                Qt::UniqueConnection);
}

void BrannocApp::_on_tree_selezione() {
    _ep_on_select();
    _last_tree_sel.clear();
    if (QItemSelectionModel* sm = tree->selectionModel())
        for (const QModelIndex& i : sm->selectedRows()) _last_tree_sel << i.row();
    std::sort(_last_tree_sel.begin(), _last_tree_sel.end());
    btn_elimina_sel->setEnabled(!_last_tree_sel.isEmpty() || !_coda_export.isEmpty());
}

QFrame* BrannocApp::_crea_pannello_modifica() {
    auto* p = new QFrame(this);
    p->setObjectName(QStringLiteral("edit_panel"));
    theme_manager().registra(p, [](bool d) {
        return QStringLiteral("QFrame#edit_panel { background: %1; border: 1px solid %2; }")
            .arg(C_EP_BG.per(d), C_EP_BORDO.per(d));
    });
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(1, 1, 1, 4);
    v->setSpacing(4);

    auto* testa = striscia(p, C_EP_BORDO, "ep_testa");
    testa->setFixedHeight(28);
    auto* tr = new QHBoxLayout(testa);
    tr->setContentsMargins(10, 0, 10, 0);
    tr->setSpacing(12);
    auto* titolo = etichetta_fissa(testa, QString(), QStringLiteral("color: white;") + px(11) + GRASSETTO);
    _registra_widget(QStringLiteral("ep_modifica"), titolo, QStringLiteral("✏  "));
    tr->addWidget(titolo);
    _ep_modifica_lbl = new QLabel(testa);
    _ep_modifica_lbl->setTextFormat(Qt::PlainText);  // shows the QSO's call
    theme_manager().registra(_ep_modifica_lbl, [](bool) {
        // The light variant of the hint colour is the head's own blue and
        // would vanish there; the dark variant reads in both appearances.
        return QStringLiteral("color: %1; background: transparent; font-size: 10px;").arg(theme::LINK.per(true));
    });
    _registra_widget(QStringLiteral("ep_seleziona"), _ep_modifica_lbl);
    tr->addWidget(_ep_modifica_lbl);
    tr->addStretch(1);
    v->addWidget(testa);

    _ep_fields_frame = new QScrollArea(p);
    _ep_fields_frame->setFixedHeight(68);
    _ep_fields_frame->setWidgetResizable(true);
    _ep_fields_frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _ep_fields_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _ep_fields_frame->setFrameShape(QFrame::NoFrame);
    _ep_fields_frame->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* campi = new QWidget(_ep_fields_frame);
    new QHBoxLayout(campi);
    _ep_fields_frame->setWidget(campi);
    v->addWidget(_ep_fields_frame);

    auto* riga = new QHBoxLayout;
    riga->setContentsMargins(8, 0, 8, 0);
    riga->setSpacing(6);
    struct Ep {
        const char* chiave;
        int larghezza;
        Token sfondo;
        Token sotto;
        bool grassetto;
        void (BrannocApp::*azione)();
    };
    static const Ep ep[] = {
        {"ep_applica", 90, theme::SUCCESS_H, theme::SUCCESS, true, &BrannocApp::_ep_applica},
        {"ep_duplica", 80, theme::PRIMARY, theme::PRIMARY, false, &BrannocApp::_ep_duplica},
        {"ep_su", 60, C_GRIGIO_BTN, C_GRIGIO_SOTTO, false, &BrannocApp::_ep_su},
        {"ep_giu", 60, C_GRIGIO_BTN, C_GRIGIO_SOTTO, false, &BrannocApp::_ep_giu},
        {"ep_elimina", 80, theme::WARNING_H, theme::WARNING_H, false, &BrannocApp::_ep_elimina},
        {"ep_colonna", 90, C_GRIGIO_BTN, C_GRIGIO_SOTTO, false, &BrannocApp::_ep_colonna},
        {"ep_normalizza", 100, C_GRIGIO_BTN, C_GRIGIO_SOTTO, false, &BrannocApp::_ep_normalizza},
        {"dist_calc_from_qso", 140, theme::PRIMARY, theme::PRIMARY, false, &BrannocApp::_ep_calcola_distanza},
    };
    for (const Ep& e : ep) {
        auto* b = new QPushButton(p);
        b->setFixedSize(e.larghezza, 28);
        colora_bottone(b, e.sfondo, e.sotto, px(11) + (e.grassetto ? GRASSETTO : QString()) + QStringLiteral("padding: 0 4px;"));
        const QString chiave = QString::fromLatin1(e.chiave);
        _registra_widget(chiave, b);
        _ep_buttons.insert(chiave, b);
        auto azione = e.azione;
        connect(b, &QPushButton::clicked, this, [this, azione] { (this->*azione)(); });
        riga->addWidget(b);
    }
    riga->addStretch(1);
    v->addLayout(riga);
    return p;
}

QFrame* BrannocApp::_crea_statusbar() {
    _statusbar = striscia(this, C_STATUSBAR, "statusbar");
    _statusbar->setFixedHeight(26);
    auto* r = new QHBoxLayout(_statusbar);
    r->setContentsMargins(10, 0, 10, 0);
    r->setSpacing(16);
    // The counters sit on the dark bar in both appearances: the dark variant
    // of the hint colour is the one that reads there.
    auto contatore = [this](const theme::Token& t) {
        auto* l = new QLabel(_statusbar);
        theme_manager().registra(l, [t](bool) {
            return QStringLiteral("color: %1; background: transparent; font-size: 10px;").arg(t.per(true));
        });
        return l;
    };
    sb_qso = contatore(theme::LINK);
    _registra_widget(QStringLiteral("dv_qso_dash"), sb_qso);
    sb_dxcc = contatore(theme::LINK);
    _registra_widget(QStringLiteral("dv_dxcc_dash"), sb_dxcc);
    sb_band = contatore(theme::LINK);
    _registra_widget(QStringLiteral("dv_bande_dash"), sb_band);
    sb_filt = contatore(theme::WARN_TEXT);
    for (QLabel* l : {sb_qso, sb_dxcc, sb_band, sb_filt}) r->addWidget(l);
    r->addStretch(1);
    sb_build = etichetta_fissa(_statusbar, APP_TITOLO + QStringLiteral(" · build ") + BUILD_DATE,
                               QStringLiteral("color: #4A6FA5;") + px(10));
    r->addWidget(sb_build);
    return _statusbar;
}

}  // namespace zok
