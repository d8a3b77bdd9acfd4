#include "gui/dialogs/merge.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/destinazione.h"
#include "utils/scrittura_atomica.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zok {

namespace {

constexpr theme::Token GRIGIO_4A{"#4A5568", "#4A5568"};
constexpr theme::Token GRIGIO_2D{"#2D3748", "#2D3748"};
constexpr theme::Token GRIGIO_71{"#718096", "#718096"};
constexpr theme::Token GRIGIO_TESTO{"#718096", "#A0AEC0"};

QLabel* grassetto(const QString& testo, QWidget* parent, int punti = 0) {
    auto* l = new QLabel(testo, parent);
    QFont f = l->font();
    f.setBold(true);
    if (punti > 0) f.setPointSize(punti);
    l->setFont(f);
    return l;
}

QFrame* cornice(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

}  // namespace

UnisciDialog::UnisciDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("unisci"));
    setWindowTitle(T("unisci_titolo"));
    setModal(true);
    setMinimumSize(640, 580);
    setMaximumWidth(640);
    resize(640, 680);

    auto* v = new QVBoxLayout(this);
    v->addWidget(grassetto(T("unisci_header"), this, 15));

    auto* fr_file = cornice(this);
    auto* vf = new QVBoxLayout(fr_file);
    vf->addWidget(grassetto(T("unisci_file_sel"), fr_file));
    auto* area = new QScrollArea(fr_file);
    area->setFixedHeight(100);
    area->setWidgetResizable(true);
    listbox_frame = new QWidget(area);
    listbox_frame->setObjectName(QStringLiteral("listbox_frame"));
    m_lista = new QVBoxLayout(listbox_frame);
    m_lista->setContentsMargins(2, 2, 2, 2);
    m_lista->setSpacing(2);
    m_lista->addStretch();
    area->setWidget(listbox_frame);
    vf->addWidget(area);
    auto* riga_btn = new QHBoxLayout;
    btn_aggiungi = new QPushButton(T("unisci_aggiungi_file"), fr_file);
    btn_aggiungi->setFixedSize(140, 30);
    colora_bottone(btn_aggiungi, theme::PRIMARY, theme::PRIMARY_H);
    connect(btn_aggiungi, &QPushButton::clicked, this, &UnisciDialog::aggiungi_file);
    btn_aggiungi_cbr = new QPushButton(T("unisci_aggiungi_cbr"), fr_file);
    btn_aggiungi_cbr->setFixedSize(140, 30);
    colora_bottone(btn_aggiungi_cbr, GRIGIO_4A, GRIGIO_2D);
    connect(btn_aggiungi_cbr, &QPushButton::clicked, this, &UnisciDialog::aggiungi_cbr);
    btn_rimuovi = new QPushButton(T("unisci_rimuovi_ultimo"), fr_file);
    btn_rimuovi->setFixedSize(160, 30);
    colora_bottone(btn_rimuovi, GRIGIO_71, GRIGIO_4A);
    connect(btn_rimuovi, &QPushButton::clicked, this, &UnisciDialog::rimuovi_ultimo);
    riga_btn->addWidget(btn_aggiungi);
    riga_btn->addWidget(btn_aggiungi_cbr);
    riga_btn->addWidget(btn_rimuovi);
    riga_btn->addStretch();
    vf->addLayout(riga_btn);
    lbl_count = new QLabel(QStringLiteral("0 file selezionati"), fr_file);
    lbl_count->setObjectName(QStringLiteral("lbl_count"));
    colora_testo(lbl_count, GRIGIO_TESTO, QStringLiteral("font-size: 11pt;"));
    vf->addWidget(lbl_count);
    v->addWidget(fr_file);

    auto* fr_opt = cornice(this);
    auto* vo = new QVBoxLayout(fr_opt);
    vo->addWidget(grassetto(T("unisci_opt_titolo"), fr_opt));
    var_dedup_esatto = new QCheckBox(T("unisci_dedup_esatto"), fr_opt);
    var_dedup_esatto->setChecked(true);
    vo->addWidget(var_dedup_esatto);
    auto* riga_tol = new QHBoxLayout;
    var_dedup_60s = new QCheckBox(T("dv_dup_toll"), fr_opt);
    var_dedup_60s->setChecked(true);
    entry_tol_sec = new QLineEdit(QStringLiteral("60"), fr_opt);
    entry_tol_sec->setFixedWidth(50);
    auto* lbl_sec = new QLabel(QStringLiteral("secondi (call + banda + modo + data)"), fr_opt);
    colora_testo(lbl_sec, GRIGIO_TESTO, QStringLiteral("font-size: 10pt;"));
    riga_tol->addWidget(var_dedup_60s);
    riga_tol->addWidget(entry_tol_sec);
    riga_tol->addWidget(lbl_sec);
    riga_tol->addStretch();
    vo->addLayout(riga_tol);
    var_sort = new QCheckBox(T("unisci_ordina"), fr_opt);
    var_sort->setChecked(true);
    vo->addWidget(var_sort);
    v->addWidget(fr_opt);

    auto* fr_log = cornice(this);
    auto* vl = new QVBoxLayout(fr_log);
    vl->addWidget(grassetto(T("unisci_riepilogo"), fr_log));
    txt_log = new QPlainTextEdit(fr_log);
    txt_log->setObjectName(QStringLiteral("txt_log"));
    txt_log->setReadOnly(true);
    txt_log->setMinimumHeight(120);
    QFont fl = txt_log->font();
    fl.setPointSize(10);
    txt_log->setFont(fl);
    vl->addWidget(txt_log, 1);
    v->addWidget(fr_log, 1);

    auto* riga_nome = new QHBoxLayout;
    riga_nome->addWidget(new QLabel(T("unisci_nome_file"), this));
    entry_nome = new QLineEdit(this);
    entry_nome->setObjectName(QStringLiteral("entry_nome"));
    entry_nome->setFixedWidth(220);
    entry_nome->setPlaceholderText(_nome_predefinito());
    riga_nome->addWidget(entry_nome);
    riga_nome->addWidget(new QLabel(QStringLiteral(".adif"), this));
    riga_nome->addStretch();
    v->addLayout(riga_nome);

    auto* riga_fine = new QHBoxLayout;
    btn_carica = new QPushButton(T("unisci_e_carica"), this);
    btn_carica->setFixedHeight(38);
    colora_bottone(btn_carica, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold;"));
    connect(btn_carica, &QPushButton::clicked, this, [this] { unisci(false); });
    btn_salva = new QPushButton(T("unisci_e_salva"), this);
    btn_salva->setFixedHeight(38);
    colora_bottone(btn_salva, GRIGIO_4A, GRIGIO_2D, QStringLiteral("font-weight: bold;"));
    connect(btn_salva, &QPushButton::clicked, this, [this] { unisci(true); });
    riga_fine->addWidget(btn_carica, 1);
    riga_fine->addWidget(btn_salva, 1);
    v->addLayout(riga_fine);
    for (QPushButton* b : {btn_aggiungi, btn_aggiungi_cbr, btn_rimuovi, btn_carica, btn_salva}) b->setAutoDefault(false);
}

QString UnisciDialog::_nome_predefinito() const {
    return QStringLiteral("MERGED_") + adesso_locale().date().toString(QStringLiteral("yyyyMMdd"));
}

void UnisciDialog::_aggiungi(const QStringList& scelti) {
    for (const QString& p : scelti)
        if (!p.isEmpty() && !files.contains(p)) files << p;
    _aggiorna_lista();
}

void UnisciDialog::aggiungi_file() {
    _aggiungi(prompter().apri_files(this, T("dv_sel_adif"), QString(),
                                    {{QStringLiteral("ADIF files"), QStringLiteral("*.adi *.adif")},
                                     {QStringLiteral("All files"), QStringLiteral("*.*")}}));
}

void UnisciDialog::aggiungi_cbr() {
    _aggiungi(prompter().apri_files(this, T("dv_sel_cabrillo"), QString(),
                                    {{QStringLiteral("Cabrillo files"), QStringLiteral("*.cbr *.log *.txt")},
                                     {QStringLiteral("All files"), QStringLiteral("*.*")}}));
}

void UnisciDialog::rimuovi_ultimo() {
    if (files.isEmpty()) return;
    files.removeLast();
    _aggiorna_lista();
}

void UnisciDialog::_aggiorna_lista() {
    for (QLabel* l : std::as_const(labels_file)) delete l;
    labels_file.clear();
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo fi(files[i]);
        const QString ext = fi.suffix().toLower();
        const QString tipo = (ext == u"cbr" || ext == u"log") ? QStringLiteral("[CBR]") : QStringLiteral("[ADIF]");
        auto* l = new QLabel(QStringLiteral("  %1. %2 %3").arg(i + 1).arg(tipo, fi.fileName()), listbox_frame);
        l->setTextFormat(Qt::PlainText);
        const bool dispari = i % 2 == 0;  // lines counted from 1
        theme_manager().registra(l, [dispari](bool scuro) {
            const char* sfondo = dispari ? (scuro ? "#404040" : "#D9D9D9") : (scuro ? "#333333" : "#BFBFBF");
            return QStringLiteral("background: %1; border-radius: 4px; padding: 2px;").arg(QLatin1String(sfondo));
        });
        m_lista->insertWidget(i, l);
        labels_file << l;
    }
    lbl_count->setText(QStringLiteral("%1 file selezionati").arg(files.size()));
}

void UnisciDialog::_log(const QString& testo) {
    txt_log->appendPlainText(testo);
    txt_log->verticalScrollBar()->setValue(txt_log->verticalScrollBar()->maximum());
}

RispostaCallsign UnisciDialog::_chiedi_callsign(const QList<const FileUnione*>& letti) {
    QStringList calls;
    for (const FileUnione* f : letti) calls << f->callsign;
    const QStringList scelte = scelte_callsign(calls);
    if (scelte.isEmpty()) return {};

    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("domanda_callsign"));
    dlg.setWindowTitle(T("call_difformi") + QStringLiteral(" — Dupe Check"));
    dlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dlg.setModal(true);
    dlg.resize(480, 380);
    dlg.setMinimumWidth(480);
    dlg.setMaximumWidth(480);
    auto* v = new QVBoxLayout(&dlg);
    auto* titolo = grassetto(T("call_difformi"), &dlg, 12);
    colora_testo(titolo, theme::WARNING_H);
    v->addWidget(titolo);
    v->addWidget(new QLabel(T("call_quale"), &dlg));
    auto* riga = new QHBoxLayout;
    auto* gruppo = new QButtonGroup(&dlg);
    for (int i = 0; i < scelte.size(); ++i) {
        auto* r = new QRadioButton(scelte[i], &dlg);
        QFont f = r->font();
        f.setPointSize(13);
        f.setBold(true);
        r->setFont(f);
        r->setChecked(i == 0);
        gruppo->addButton(r, i);
        riga->addWidget(r);
    }
    riga->addStretch();
    v->addLayout(riga);
    auto* oppure = new QLabel(T("dv_oppure_man"), &dlg);
    colora_testo(oppure, GRIGIO_TESTO, QStringLiteral("font-size: 10pt;"));
    v->addWidget(oppure);
    auto* entry = new QLineEdit(&dlg);
    entry->setObjectName(QStringLiteral("entry_callsign"));
    entry->setFixedWidth(180);
    entry->setAlignment(Qt::AlignCenter);
    entry->setPlaceholderText(T("dv_ph_qc7rxm"));
    v->addWidget(entry);
    auto* dett = grassetto(T("call_dettaglio"), &dlg, 10);
    v->addWidget(dett);
    auto* elenco = new QListWidget(&dlg);
    elenco->setObjectName(QStringLiteral("dettaglio"));
    elenco->setFixedHeight(100);
    QFont fe = elenco->font();
    fe.setPointSize(9);
    elenco->setFont(fe);
    for (const FileUnione* f : letti) elenco->addItem(f->nome + QStringLiteral(": ") + f->callsign);
    v->addWidget(elenco, 1);
    auto* conferma_btn = new QPushButton(T("conferma_btn"), &dlg);
    conferma_btn->setObjectName(QStringLiteral("conferma_btn"));
    conferma_btn->setFixedSize(160, 38);
    colora_bottone(conferma_btn, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold;"));
    v->addWidget(conferma_btn, 0, Qt::AlignHCenter);

    QString risposta = scelte[0];
    auto conferma = [&] {
        const QString scritto = entry->text().trimmed().toUpper();
        if (!scritto.isEmpty())
            risposta = scritto;
        else if (gruppo->checkedId() >= 0)
            risposta = scelte[gruppo->checkedId()];
        dlg.accept();
    };
    connect(conferma_btn, &QPushButton::clicked, &dlg, conferma);
    // Closing the question without Confirm answers nothing: the merge stops
    // rather than write a callsign the operator did not choose.
    if (dlg.exec() != QDialog::Accepted) return {std::nullopt, true};
    return {risposta, false};
}

void UnisciDialog::unisci(bool salva) {
    if (files.size() < 2) {
        prompter().avviso(this, T("attenzione"), T("unisci_warn"));
        return;
    }
    txt_log->clear();
    QStringList righe;
    const QList<FileUnione> letti = leggi_file_unione(files, &righe);
    for (const QString& r : std::as_const(righe)) _log(r);
    QStringList errori;
    for (const FileUnione& f : letti)
        if (f.errore) errori << *f.errore;
    if (!errori.isEmpty())
        prompter().avviso(this, QStringLiteral("Avviso"), QStringLiteral("File non letti:\n") + errori.join(u'\n'));

    OpzioniUnione o;
    o.esatti = var_dedup_esatto->isChecked();
    o.finestra = var_dedup_60s->isChecked();
    o.tolleranza = entry_tol_sec->text();
    o.ordina = var_sort->isChecked();
    const EsitoUnione esito =
        unisci_file(letti, o, [this](const QList<const FileUnione*>& l) { return _chiedi_callsign(l); });
    for (const QString& r : esito.righe) _log(r);
    if (esito.annullata) return;

    const QString nome = entry_nome->text().trimmed().isEmpty() ? _nome_predefinito() : entry_nome->text().trimmed();
    if (!salva) {
        // Nothing read: the log in memory is not replaced by an empty list.
        if (esito.qsos.isEmpty()) return;
        risultato_qsos = esito.qsos;
        risultato_nome = nome;
        prompter().informazione(this, QStringLiteral("Successo"),
                                QStringLiteral("Unione completata!\n\nFile uniti: %1\nQSO originali: %2\n"
                                               "Duplicati rimossi: %3\nQSO nel log finale: %4")
                                    .arg(files.size())
                                    .arg(esito.originali)
                                    .arg(esito.rimossi)
                                    .arg(esito.qsos.size()));
        accept();
        return;
    }
    const QString path = prompter().salva_file(this, T("dv_salva_adif_unito"), QString(), nome + QStringLiteral(".adif"),
                                               {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")}},
                                               QStringLiteral(".adif"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    QString errore;
    if (!scrivi_file_atomico(path, adif_unito_bytes(esito.qsos), &errore)) {
        prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare:\n") + errore);
        return;
    }
    const QString nome_file = QFileInfo(path).fileName();
    _log(QStringLiteral("Salvato: ") + nome_file);
    prompter().informazione(this, QStringLiteral("Salvato"),
                            QStringLiteral("File ADIF salvato:\n%1\n%2 QSO").arg(nome_file).arg(esito.qsos.size()));
}

}  // namespace zok

// The main window's merge command waits here for the window's answer.
#include "gui/main_window.h"

namespace zok {

std::optional<RisultatoUnione> BrannocApp::_esegui_unisci() {
    UnisciDialog dlg(this);
    dlg.exec();
    if (!dlg.risultato_qsos) return std::nullopt;
    const QString cartella = dlg.files.isEmpty() ? QString() : QFileInfo(dlg.files.first()).absolutePath();
    return RisultatoUnione{*dlg.risultato_qsos, dlg.risultato_nome.value_or(QString()), cartella};
}

}  // namespace zok
