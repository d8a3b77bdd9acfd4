#include "gui/dialogs/qsl_master.h"

#include "config.h"
#include "gui/dialogs/qsl_master_formato.h"
#include "gui/main_window.h"
#include "gui/top_bar.h"
#include "gui/widgets.h"
#include "qsl/qsl_etichette_pdf.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/errore.h"
#include "utils/output_folder.h"
#include "utils/destinazione.h"
#include "utils/file_log.h"
#include "utils/recupero.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::StringLiterals;

// The grid: one row per visible QSO, coloured by its state.
class ModelloEtichetteQsl : public QAbstractTableModel {
public:
    explicit ModelloEtichetteQsl(SelezioneQsl* s, QObject* parent) : QAbstractTableModel(parent), m_s(s) {}

    static const QStringList& intestazioni() {
        static const QStringList h = {u"☑"_s,      u"Data"_s,   u"UTC"_s,    u"Callsign"_s, u"Banda"_s,
                                      u"Modo"_s,   u"RST TX"_s, u"RST RX"_s, u"Country"_s,  u"QSL_SENT"_s};
        return h;
    }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_s->visibili().size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 10; }

    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override {
        if (o == Qt::Horizontal && ruolo == Qt::DisplayRole) return intestazioni().value(sezione);
        return {};
    }

    int posizione(int riga) const { return m_s->visibili()[size_t(riga)]; }

    QVariant data(const QModelIndex& i, int ruolo) const override {
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const int pos = posizione(i.row());
        const QsoRecord& q = *m_s->tutti()[pos];
        const bool sel = m_s->selezionato(pos), sent = is_sent(q);
        switch (ruolo) {
        case Qt::DisplayRole:
            switch (i.column()) {
            case 0: return sel ? u"☑"_s : u"☐"_s;
            case 1: return data_ddmmyyyy(q.get(u"qso_date"));
            case 2: return ora_hhmm(q.get(u"time_on"));
            case 3: return q.get(u"call").toUpper();
            case 4: return q.get(u"band").toUpper();
            case 5: return q.get(u"mode").toUpper();
            case 6: return q.get(u"rst_sent");
            case 7: return q.get(u"rst_rcvd");
            case 8: return q.get(u"country").toUpper();
            case 9: {
                const QString s = q.get(u"qsl_sent").trimmed().toUpper();
                return s.isEmpty() ? u"-"_s : s;
            }
            }
            return {};
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return QColor(sel ? (sent ? "#2D6A1F" : "#1A4A1A") : (sent ? "#A0A0A0" : "#F7F7F7"));
        case Qt::ForegroundRole:
            return QColor(sel ? (sent ? "#FFFFFF" : "#90EE90") : (sent ? "#404040" : "#1A202C"));
        }
        return {};
    }

    void ricarica() {
        beginResetModel();
        endResetModel();
    }
    void cambiate_tutte() {
        if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 9));
    }
    void cambiata(int riga) { Q_EMIT dataChanged(index(riga, 0), index(riga, 9)); }

private:
    SelezioneQsl* m_s;
};

QSLMasterDialog::QSLMasterDialog(BrannocApp* parent, const QsoList& qsos, const QString& stazione_,
                                 const MappaColori& colori)
    : QDialog(parent),
      stazione(stazione_),
      colori_pdf(colori),
      app_ref(parent),
      FORMATI(formati_predefiniti()),
      m_sel(std::make_unique<SelezioneQsl>(qsos)) {
    esegui_dialogo_formato = [](FormatoCustomDialog& d) { return d.exec(); };
    setWindowTitle(T("qsl_card"));
    setWindowModality(Qt::ApplicationModal);
    resize(1000, 700);
    setMinimumSize(900, 550);
    setSizeGripEnabled(true);
    _costruisci();
    _popola();
    _aggiorna_lbl_memoria();
}

QSLMasterDialog::~QSLMasterDialog() {
    // The grid goes with ~QDialog, after the selection its model reads: it
    // must not ask the model anything while it is hidden and taken down.
    if (tree) tree->setModel(nullptr);
    delete m_modello;
    m_modello = nullptr;
}

void QSLMasterDialog::_costruisci() {
    auto* v = new QVBoxLayout(this);

    // Top band: filters on the left, format and options on the right.
    auto* alto = new QHBoxLayout;
    auto* filtri = new QGroupBox(T("cm_filtri"));
    auto* gf = new QGridLayout(filtri);
    const auto [da, a] = date_iniziali(m_sel->tutti());
    entry_da = new QLineEdit(da);
    entry_a = new QLineEdit(a);
    auto calendario = [this](QLineEdit* e) {
        auto* b = new QPushButton(u"📅"_s);
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, e] { new CalendarPopup(this, e, _parse_data(e->text())); });
        return b;
    };
    auto* riga1 = new QHBoxLayout;
    riga1->addWidget(new QLabel(T("filtri_da")));
    riga1->addWidget(entry_da);
    riga1->addWidget(calendario(entry_da));
    riga1->addWidget(new QLabel(T("filtri_a")));
    riga1->addWidget(entry_a);
    riga1->addWidget(calendario(entry_a));
    gf->addLayout(riga1, 0, 0);
    auto* riga2 = new QHBoxLayout;
    riga2->addWidget(new QLabel(T("cm_call_lbl")));
    entry_call = new QLineEdit;
    entry_call->setPlaceholderText(T("cm_ph_ik1"));
    riga2->addWidget(entry_call);
    auto* applica = new QPushButton(T("applica_btn"));
    auto* reset = new QPushButton(T("reset_btn"));
    riga2->addWidget(applica);
    riga2->addWidget(reset);
    gf->addLayout(riga2, 1, 0);
    connect(applica, &QPushButton::clicked, this, &QSLMasterDialog::_applica_filtri);
    connect(reset, &QPushButton::clicked, this, &QSLMasterDialog::_reset_filtri);
    connect(entry_call, &QLineEdit::returnPressed, this, &QSLMasterDialog::_applica_filtri);
    alto->addWidget(filtri, 1);

    auto* opzioni = new QGroupBox(QString(T("qsl_formato_opt")).replace(u'&', u"&&"_s));
    auto* go = new QGridLayout(opzioni);
    go->addWidget(new QLabel(T("qsl_formato_lbl")), 0, 0);
    combo_formato = new QComboBox;
    combo_formato->setMinimumContentsLength(36);
    go->addWidget(combo_formato, 0, 1, 1, 5);
    go->addWidget(new QLabel(T("etq_top_mm")), 1, 0);
    entry_margin_top = new QLineEdit(u"11.0"_s);
    entry_margin_top->setFixedWidth(60);
    go->addWidget(entry_margin_top, 1, 1);
    go->addWidget(new QLabel(T("etq_sin_mm")), 1, 2);
    entry_margin_left = new QLineEdit(u"5.0"_s);
    entry_margin_left->setFixedWidth(60);
    go->addWidget(entry_margin_left, 1, 3);
    auto* switches = new QHBoxLayout;
    auto spunta = [&](const QString& testo) {
        auto* c = new QCheckBox(testo);
        c->setChecked(true);
        switches->addWidget(c);
        return c;
    };
    chk_border = spunta(T("etq_bordo"));
    chk_lotw = spunta(T("etq_lotw_eqsl"));
    chk_country = spunta(T("etq_country"));
    chk_raggruppa = spunta(T("qsl_raggruppa"));
    chk_colori = spunta(T("etq_etich_colori"));
    go->addLayout(switches, 2, 0, 1, 6);
    connect(chk_raggruppa, &QCheckBox::toggled, this, &QSLMasterDialog::_aggiorna_count);
    alto->addWidget(opzioni, 1);
    v->addLayout(alto);

    // Smart filters.
    auto* smart = new QHBoxLayout;
    smart->addWidget(new QLabel(u"🎯 Filtri intelligenti:"_s));
    auto smart_chk = [&](const QString& t) {
        auto* c = new QCheckBox(t);
        smart->addWidget(c);
        return c;
    };
    chk_no_lotw = smart_chk(u"- LoTW"_s);
    chk_no_eqsl = smart_chk(u"- eQSL"_s);
    chk_no_digi = smart_chk(u"- Digitale"_s);
    chk_vhf = smart_chk(u"Solo VHF/SAT"_s);
    chk_non_sent = smart_chk(u"Non spediti"_s);
    auto* applica_smart = new QPushButton(u"▶ Applica"_s);
    smart->addWidget(applica_smart);
    smart->addStretch(1);
    connect(applica_smart, &QPushButton::clicked, this, &QSLMasterDialog::_applica_smart);
    v->addLayout(smart);

    // Selection bar.
    auto* barra = new QHBoxLayout;
    auto bottone = [&](const QString& t, void (QSLMasterDialog::*f)()) {
        auto* b = new QPushButton(t);
        b->setAutoDefault(false);
        barra->addWidget(b);
        connect(b, &QPushButton::clicked, this, f);
        return b;
    };
    bottone(T("qsl_sel_tutti_btn"), &QSLMasterDialog::_sel_tutti);
    bottone(T("qsl_desel_tutti"), &QSLMasterDialog::_sel_nessuno);
    bottone(T("etq_inverti"), &QSLMasterDialog::_inverti);
    bottone(T("etq_solo_non_inv"), &QSLMasterDialog::_sel_non_sent);
    bottone(T("qsl_reset_sent"), &QSLMasterDialog::_reset_qsl_sent);
    // The counter over the sent count, beside the buttons: neither covers the
    // other at any width, and a counter too long for its place is cut with
    // "…" and shown whole in its tooltip.
    auto* conteggi = new QVBoxLayout;
    conteggi->setSpacing(0);
    lbl_count = new EtichettaElisa(nullptr, 160);
    lbl_count->setObjectName(u"contatore"_s);
    lbl_count->setStyleSheet(u"color: #48BB78; font-weight: bold;"_s);
    conteggi->addWidget(lbl_count);
    lbl_memoria = new QLabel;
    lbl_memoria->setObjectName(u"memoria_sent"_s);
    conteggi->addWidget(lbl_memoria);
    barra->addLayout(conteggi, 1);
    v->addLayout(barra);

    // The grid.
    tree = new QTableView;
    m_modello = new ModelloEtichetteQsl(m_sel.get(), this);
    tree->setModel(m_modello);
    imposta_tabella_righe(tree, QAbstractItemView::SingleSelection);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The standard widths, widened where the bold heading would not fit.
    const int larghezze[] = {30, 80, 55, 90, 55, 55, 50, 50, 160, 65};
    QFont f_testata(u"Arial"_s);
    f_testata.setPointSize(9);
    f_testata.setBold(true);
    const QFontMetrics fm_testata(f_testata);
    for (int c = 0; c < 10; ++c)
        tree->setColumnWidth(c, std::max(larghezze[c], fm_testata.horizontalAdvance(ModelloEtichetteQsl::intestazioni()[c]) + 8));
    tree->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tree->setStyleSheet(
        u"QTableView { background-color: #0D0D0D; color: #E2E8F0; font-family: Arial; font-size: 9pt; }"
        "QTableView::item:selected { background-color: #2B6CB0; color: white; }"
        "QHeaderView::section { background-color: #1A365D; color: white; font-family: Arial; font-size: 9pt;"
        " font-weight: bold; padding: 2px; border: 0px; }"_s);
    tree->viewport()->installEventFilter(this);
    v->addWidget(tree, 1);

    // Bottom bar.
    auto* basso = new QHBoxLayout;
    entry_msg = new QLineEdit;
    entry_msg->setPlaceholderText(T("etq_msg_ph"));
    basso->addWidget(entry_msg, 2);
    basso->addWidget(new QLabel(T("etq_da_pos")));
    entry_offset = new QLineEdit(u"1"_s);
    entry_offset->setFixedWidth(40);
    basso->addWidget(entry_offset);
    btn_manager = new QPushButton(T("etq_manager"));
    btn_manager->setAutoDefault(false);
    btn_manager->setEnabled(bool(azione_manager));
    connect(btn_manager, &QPushButton::clicked, this, [this] {
        if (azione_manager) azione_manager(*this);
    });
    basso->addWidget(btn_manager);
    btn_genera = new QPushButton(T("etq_genera"));
    btn_genera->setAutoDefault(false);
    QFont fb = btn_genera->font();
    fb.setBold(true);
    btn_genera->setFont(fb);
    btn_genera->setMinimumWidth(200);
    btn_genera->setStyleSheet(u"background-color: #2B6CB0; color: white; padding: 5px 14px;"_s);
    basso->addWidget(btn_genera);
    btn_aggiorna = new QPushButton(T("etq_aggiorna_sent"));
    btn_aggiorna->setAutoDefault(false);
    basso->addWidget(btn_aggiorna);
    basso->addStretch(1);
    btn_chiudi = new QPushButton(T("chiudi"));
    btn_chiudi->setAutoDefault(false);
    basso->addWidget(btn_chiudi);
    connect(btn_genera, &QPushButton::clicked, this, &QSLMasterDialog::_genera);
    connect(btn_aggiorna, &QPushButton::clicked, this, &QSLMasterDialog::_aggiorna_sent);
    connect(btn_chiudi, &QPushButton::clicked, this, &QSLMasterDialog::_chiudi);
    v->addLayout(basso);

    _riempi_menu(voci_menu_formati(FORMATI), DEFAULT_FORMATO);
    connect(combo_formato, &QComboBox::currentIndexChanged, this, &QSLMasterDialog::_on_formato_cambiato);
}

void QSLMasterDialog::_riempi_menu(const QStringList& voci, const QString& scelta) {
    const QSignalBlocker b(combo_formato);
    combo_formato->clear();
    combo_formato->addItems(voci);
    combo_formato->setCurrentIndex(std::max(0, int(voci.indexOf(scelta))));
    var_formato = combo_formato->currentText();
    m_formato_precedente = var_formato;
}

void QSLMasterDialog::imposta_formati(const FormatiQsl& lista) {
    FORMATI = lista;
    _riempi_menu(voci_menu_formati(FORMATI), var_formato);
    _aggiorna_count();
}

LabelFormat QSLMasterDialog::_formato_attivo() const {
    if (FORMATI.contiene(var_formato)) return FORMATI.valore(var_formato);
    return FORMATI.isEmpty() ? formati_predefiniti().valore_at(0) : FORMATI.valore_at(0);
}

void QSLMasterDialog::_popola() {
    m_modello->ricarica();
    _aggiorna_count();
}

void QSLMasterDialog::_aggiorna_righe() {
    m_modello->cambiate_tutte();
    _aggiorna_count();
}

void QSLMasterDialog::_applica_filtri() {
    m_sel->imposta_visibili(filtra_posizioni(m_sel->tutti(), entry_da->text(), entry_a->text(), entry_call->text()));
    _popola();
}

void QSLMasterDialog::_reset_filtri() {
    std::vector<int> v(size_t(m_sel->tutti().size()));
    for (size_t i = 0; i < v.size(); ++i) v[i] = int(i);
    m_sel->imposta_visibili(std::move(v));
    _popola();
}

void QSLMasterDialog::_applica_smart() {
    _applica_filtri();
    FiltriSmart f;
    f.escludi_lotw = chk_no_lotw->isChecked();
    f.escludi_eqsl = chk_no_eqsl->isChecked();
    f.escludi_digi = chk_no_digi->isChecked();
    f.solo_vhf_sat = chk_vhf->isChecked();
    f.solo_non_sent = chk_non_sent->isChecked();
    const int rimossi = m_sel->applica_smart(f);
    _popola();
    if (rimossi > 0)
        prompter().informazione(this, u"Filtro applicato"_s,
                                u"Filtro intelligente applicato.\n%1 QSO deselezionati."_s.arg(rimossi));
}

void QSLMasterDialog::_sel_tutti() {
    m_sel->sel_tutti();
    _aggiorna_righe();
}

void QSLMasterDialog::_sel_nessuno() {
    m_sel->sel_nessuno();
    _aggiorna_righe();
}

void QSLMasterDialog::_inverti() {
    m_sel->inverti();
    _aggiorna_righe();
}

void QSLMasterDialog::_sel_non_sent() {
    m_sel->sel_non_sent();
    _aggiorna_righe();
}

void QSLMasterDialog::_toggle_click(int riga) {
    if (riga < 0 || riga >= int(m_sel->visibili().size())) return;
    const int pos = m_sel->visibili()[size_t(riga)];
    m_sel->toggle_click(pos, [this](const QsoRecord& q, int gia) {
        const QString testo = u"Attenzione!\n\nIl QSO con "_s + q.get(u"call").toUpper().trimmed() + u" del "_s +
                              data_ddmmyyyy(q.get(u"qso_date")) + u" e' gia' stampato (QSL_SENT=Y).\n"_s +
                              u"Nella selezione corrente ci sono gia' "_s + QString::number(gia) +
                              u" QSL gia' stampate.\n\nVuoi aggiungerlo comunque alla coda di stampa?"_s;
        return prompter().chiedi_si_no(this, u"QSL gia stampata"_s, testo);
    });
    m_modello->cambiata(riga);
    _aggiorna_count();
}

void QSLMasterDialog::_shift_click(int riga) {
    if (riga < 0 || riga >= int(m_sel->visibili().size())) return;
    m_sel->shift_click(m_sel->visibili()[size_t(riga)]);
    _aggiorna_righe();
}

bool QSLMasterDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == tree->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            const QModelIndex i = tree->indexAt(me->position().toPoint());
            if (i.isValid()) {
                tree->selectRow(i.row());
                if (me->modifiers() & Qt::ShiftModifier) _shift_click(i.row());
                else _toggle_click(i.row());
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void QSLMasterDialog::_aggiorna_count() {
    const LabelFormat f = _formato_attivo();
    lbl_count->setText(testo_contatore(m_sel->n_selezionati(), m_sel->etichette_raggruppate(qso_per_etichetta(f)),
                                       int(m_sel->visibili().size()), f.per_foglio(), chk_raggruppa->isChecked()));
}

void QSLMasterDialog::_aggiorna_lbl_memoria() {
    const int n = conta_inviati(m_sel->tutti());
    if (n > 0) {
        lbl_memoria->setText(u"QSL_SENT=Y: %1/%2"_s.arg(n).arg(m_sel->tutti().size()));
        lbl_memoria->setStyleSheet(u"color: #48BB78; font-weight: bold;"_s);
    } else {
        lbl_memoria->setText(T("etq_memoria_vuota"));
        lbl_memoria->setStyleSheet(u"color: #A0AEC0;"_s);
    }
}

void QSLMasterDialog::_on_formato_cambiato(int indice) {
    const QString voce = combo_formato->itemText(indice);
    if (voce == VOCE_FORMATO_PERSONALIZZATO) {
        _apri_formato_custom();
        return;
    }
    var_formato = voce;
    m_formato_precedente = voce;
    _reset_margini();
    _aggiorna_count();
}

void QSLMasterDialog::_reset_margini() {
    const LabelFormat f = _formato_attivo();
    entry_margin_top->setText(testo_mm(f.margine_sup));
    entry_margin_left->setText(testo_mm(f.margine_sin));
    var_gap_v = testo_mm(f.gap_vert);
}

void QSLMasterDialog::_apri_formato_custom() {
    bool applicato = false;
    FormatoCustomDialog d(this, [this, &applicato](const QString& nome, const LabelFormat& f) {
        applicato = true;
        FORMATI.imposta(nome, f);
        _riempi_menu(voci_menu_dopo_nuovo(FORMATI, nome), nome);
        _reset_margini();
        FormatiQsl custom;
        for (int i = 0; i < FORMATI.size(); ++i)
            if (!nome_predefinito(FORMATI.chiave_at(i))) custom.imposta(FORMATI.chiave_at(i), FORMATI.valore_at(i));
        if (app_ref) _salva_formati_qsl(app_ref->formati_qsl_path, custom, this);
    });
    esegui_dialogo_formato(d);
    if (!applicato) {
        // Cancelled: back to the format chosen before.
        const QSignalBlocker b(combo_formato);
        combo_formato->setCurrentIndex(std::max(0, combo_formato->findText(m_formato_precedente)));
        var_formato = combo_formato->currentText();
    }
    _aggiorna_count();
}

QString QSLMasterDialog::_oggi() const { return adesso_locale().date().toString(u"yyyyMMdd"_s); }

void QSLMasterDialog::_genera() {
    const QsoList sel = m_sel->selezionati();
    if (sel.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("qsl_sel_nessuno_sel"));
        return;
    }
    OpzioniEtichette o;
    o.formato = formato_effettivo(_formato_attivo(), entry_margin_top->text(), entry_margin_left->text(), var_gap_v);
    const int offset = offset_da_posizione(entry_offset->text(), o.formato);
    QList<QsoList> etichette;
    if (chk_raggruppa->isChecked()) {
        etichette = _raggruppa_per_call(sel, qso_per_etichetta(o.formato));
    } else {
        for (const QsoPtr& q : sel) etichette << QsoList{q};
    }
    const int n = int(etichette.size());
    // A format that runs off its sheet is said before anything is printed;
    // labels that would come out cut are not marked as sent.
    const int posti_fuori = etichette_fuori_pagina(o.formato, o.formato.per_foglio(), 0);
    const int tagliate = etichette_fuori_pagina(o.formato, n, offset);
    if (posti_fuori > 0) {
        QString testo =
            T("etq_fuori_testo", {{"p", o.formato.nome_pagina()}, {"n", posti_fuori}, {"t", o.formato.per_foglio()}});
        testo += u'\n';
        testo += tagliate > 0 ? T("etq_fuori_tagliate", {{"n", tagliate}, {"t", n}}) : T("etq_fuori_nessuna");
        testo += u"\n\n"_s + T("etq_fuori_stampare");
        if (!prompter().chiedi_si_no(this, T("etq_fuori_titolo"), testo)) return;
    }
    const QString log_path = app_ref ? app_ref->filepath : QString();
    const QString nome =
        nome_file_sicuro(u"QSL_"_s + (stazione.isEmpty() ? u"card"_s : stazione) + u"_etichette.pdf"_s);
    const auto scelta = chiedi_cartella_output(this, nome, log_path);
    if (!scelta) return;
    QString path = *scelta;
    if (path.isEmpty()) {
        path = prompter().salva_file(this, T("etq_salva_pdf"), cartella_del_log(log_path), nome,
                                     {{u"PDF files"_s, u"*.pdf"_s}}, u".pdf"_s);
        if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    }
    o.stazione = stazione;
    o.primario = colori_pdf.valore(u"primario"_s);
    o.bordo = chk_border->isChecked();
    o.lotw_eqsl = chk_lotw->isChecked();
    o.country = chk_country->isChecked();
    o.colori = chk_colori->isChecked();
    o.messaggio = entry_msg->text();
    QString errore;
    bool ok = false;
    try {
        ok = _genera_pdf(path, etichette, o, offset, &errore);
    } catch (const std::exception& e) {
        errore = testo_errore(e);
    }
    if (!ok) {
        prompter().errore(this, T("errore"), u"Errore:\n"_s + errore);
        return;
    }
    QsoList intere;
    int non_segnati = 0;
    for (int k = 0; k < n; ++k) {
        if (etichetta_intera(o.formato, k, offset)) intere << etichette[k];
        else non_segnati += int(etichette[k].size());
    }
    const int aggiunti = marca_stampati(intere, _oggi());
    if (aggiunti > 0) {
        _modifiche_pendenti = true;
        if (app_ref) app_ref->_area.modificati(intere);
    }
    _aggiorna_lbl_memoria();
    _aggiorna_righe();

    QString testo = u"PDF generato!\n%1 etichette su %2 fogli %3."_s.arg(n)
                        .arg(fogli_necessari(o.formato, n, offset))
                        .arg(o.formato.nome_pagina());
    if (aggiunti > 0) testo += u"\n%1 QSO aggiornati a QSL_SENT=Y"_s.arg(aggiunti);
    if (tagliate > 0)
        testo += u"\n\n"_s + T("etq_tagliate_fatto", {{"n", tagliate}, {"p", o.formato.nome_pagina()}, {"q", non_segnati}});
    testo += u"\n\nAprire il file?"_s;
    if (prompter().chiedi_si_no(this, T("successo"), testo) && !shell().apri_file(path))
        prompter().errore(this, T("errore"), u"Errore:\nimpossibile aprire "_s + QFileInfo(path).fileName());
}

void QSLMasterDialog::_aggiorna_sent() {
    const QsoList sel = m_sel->selezionati();
    if (sel.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("qsl_sel_nessuno_sel"));
        return;
    }
    int cambiati = 0;
    const int n = marca_aggiornati(sel, _oggi(), &cambiati);
    if (cambiati > 0 && app_ref) app_ref->_area.modificati(sel);
    _aggiorna_lbl_memoria();
    _aggiorna_righe();

    const Risposta r = prompter().chiedi_si_no_annulla(
        this, u"Salva ADIF aggiornato"_s,
        u"Vuoi aggiornare il file ADIF originale?\n\nSI  = sovrascrive il file originale\nNO  = salva una copia "
        "_QSL.adif\nANNULLA = non salvare"_s);
    if (r == Risposta::Annulla) return;
    const QString log_path = app_ref ? app_ref->filepath : QString();
    QString target;
    if (r == Risposta::Si) {
        if (!log_con_file(log_path)) {  // also a merged log not saved yet
            prompter().errore(this, T("errore"),
                              u"Errore:\nil log non ha un file su disco: usa NO per salvarne una copia."_s);
            return;
        }
        target = log_path;
    } else {
        const QString nome = QFileInfo(log_path).completeBaseName() + u"_QSL.adif"_s;
        const auto scelta = chiedi_cartella_output(this, nome, log_path);
        if (!scelta) return;
        target = *scelta;
        if (target.isEmpty()) {
            target = prompter().salva_file(this, T("dv_salva_copia"), cartella_del_log(log_path), nome,
                                           {{u"ADIF files"_s, u"*.adif"_s}}, u".adif"_s);
            if (target.isEmpty() || !destinazione_consentita(this, target)) return;
        }
    }
    try {
        if (!app_ref) throw ErroreZok(u"nessun log"_s);
        app_ref->_scrivi_adif(target, app_ref->qsos_caricati);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), u"Errore:\n"_s + testo_errore(e));
        return;
    }
    _modifiche_pendenti = false;
    _aggiorna_lbl_memoria();
    _aggiorna_righe();
    prompter().informazione(this, T("successo"),
                            u"QSL_SENT aggiornato!\n%1 QSO aggiornati.\nFile: %2"_s.arg(n).arg(
                                QFileInfo(target).fileName()));
}

void QSLMasterDialog::_reset_qsl_sent() {
    if (!prompter().chiedi_si_no(
            this, u"Reset QSL_SENT"_s,
            u"Azzera QSL_SENT=Y in memoria per tutti i QSO?\n\nIl file su disco NON viene modificato."_s))
        return;
    const QsoList tutti = m_sel->tutti();
    const int n = azzera_inviati(tutti);
    if (n > 0 && app_ref) app_ref->_area.modificati(tutti);
    _modifiche_pendenti = false;
    _aggiorna_lbl_memoria();
    _aggiorna_righe();
    prompter().informazione(this, u"Reset"_s, u"QSL_SENT azzerato in memoria per %1 QSO."_s.arg(n));
}

bool QSLMasterDialog::_conferma_chiusura() {
    if (_modifiche_pendenti &&
        prompter().chiedi_si_no(
            this, u"Attenzione"_s,
            u"Hai stampato etichette ma non hai salvato il file ADIF aggiornato.\nSalvare ora?"_s)) {
        _aggiorna_sent();
        return false;
    }
    return true;
}

void QSLMasterDialog::_chiudi() {
    if (!_conferma_chiusura()) return;
    m_chiusura = true;
    close();
}

void QSLMasterDialog::closeEvent(QCloseEvent* e) {
    if (!m_chiusura && !_conferma_chiusura()) {
        e->ignore();
        return;
    }
    m_chiusura = true;
    QDialog::closeEvent(e);
}

void QSLMasterDialog::reject() {
    if (m_chiusura) QDialog::reject();
    else _chiudi();
}

}  // namespace zok

namespace zok {

QSLMasterDialog* crea_qsl_master(BrannocApp& app) {
    const QString call = app.entry_owner ? app.entry_owner->text().trimmed().toUpper() : QString();
    const FormatiQsl custom = _carica_formati_qsl(app.formati_qsl_path);
    auto* d = new QSLMasterDialog(&app, app._qsos_attivi(), call, app.colori_pdf);
    if (!custom.isEmpty()) d->imposta_formati(lista_formati(custom));
    return d;
}

}  // namespace zok
