// The CSV, HTML and Excel exports of the active list, and the launchers of
// the report-settings dialogs.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/preferences.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "reports/csv_export.h"
#include "reports/html_export.h"
#include "reports/xlsx_export.h"
#include "utils/destinazione.h"
#include "utils/settings.h"

#include <QFileInfo>
#include <QLineEdit>

namespace zok {

using namespace Qt::Literals::StringLiterals;

// The chosen columns, or no value after the warnings that stop an export.
static std::optional<QList<ColonnaScelta>> colonne_per_export(BrannocApp* app) {
    if (app->qsos_caricati.isEmpty()) {
        prompter().avviso(app, u"Attenzione"_s, T("warn_carica_prima"));
        return std::nullopt;
    }
    const QList<ColonnaScelta> c = app->colonne_scelte();
    if (c.isEmpty()) {
        prompter().avviso(app, u"Attenzione"_s, u"Seleziona almeno un campo."_s);
        return std::nullopt;
    }
    return c;
}

static QString chiedi_destinazione(BrannocApp* app, const QString& titolo, const QString& nome,
                                   const FiltriFile& filtri, const QString& estensione) {
    const QString path = prompter().salva_file(app, titolo, QString(), nome, filtri, estensione);
    if (path.isEmpty() || !destinazione_consentita(app, path)) return {};
    return path;
}

void BrannocApp::esporta_csv() {
    const auto colonne = colonne_per_export(this);
    if (!colonne) return;
    const QString path = chiedi_destinazione(this, T("dv_salva_csv"),
                                             nome_base_export(filepath, adesso_locale().date()) + u"_log.csv"_s,
                                             {{u"CSV files"_s, u"*.csv"_s}}, u".csv"_s);
    if (path.isEmpty()) return;
    const QsoList qsos = _qsos_attivi();
    QString err;
    if (!scrivi_file_atomico(path, csv_log(qsos, *colonne), &err)) {
        prompter().errore(this, u"Errore"_s, u"Errore durante l'esportazione CSV:\n"_s + err);
        return;
    }
    prompter().informazione(this, u"Successo"_s,
                            u"CSV esportato:\n%1\n(%2 righe)"_s.arg(QFileInfo(path).fileName()).arg(qsos.size()));
}

void BrannocApp::esporta_excel() {
    const auto colonne = colonne_per_export(this);
    if (!colonne) return;
    const QString path = chiedi_destinazione(this, T("dv_salva_excel"),
                                             nome_base_export(filepath, adesso_locale().date()) + u"_log.xlsx"_s,
                                             {{u"Excel files"_s, u"*.xlsx"_s}}, u".xlsx"_s);
    if (path.isEmpty()) return;
    QString err;
    if (!scrivi_excel(path, _qsos_attivi(), *colonne, colori_pdf, &err)) {
        prompter().errore(this, u"Errore"_s, u"Errore durante l'esportazione Excel:\n"_s + err);
        return;
    }
    prompter().informazione(this, u"Successo"_s,
                            u"Excel esportato!\n%1\n3 fogli: Log QSO, Statistiche, DXCC Lavorati"_s.arg(
                                QFileInfo(path).fileName()));
}

void BrannocApp::esporta_html() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("warn_nessun_file"));
        return;
    }
    QString stazione = entry_owner ? entry_owner->text().trimmed().toUpper() : QString();
    if (stazione.isEmpty()) stazione = u"LOG"_s;
    QString nome = u"log.html"_s;
    if (!filepath.isEmpty()) nome = nome_base_export(filepath, {}) + u"_log.html"_s;
    const QString path = chiedi_destinazione(this, T("dv_esporta_html"), nome,
                                             {{u"HTML files"_s, u"*.html"_s}, {u"All files"_s, u"*.*"_s}}, u".html"_s);
    if (path.isEmpty()) return;
    const QsoList qsos = _qsos_attivi();
    const QString pagina = _build_html(stazione, int(qsos.size()), righe_html_json(qsos),
                                       opzioni_html(valori_distinti_html(qsos, u"band")),
                                       opzioni_html(valori_distinti_html(qsos, u"mode")), &colori_html);
    QString err;
    if (!scrivi_file_atomico(path, pagina.toUtf8(), &err)) {
        prompter().errore(this, T("errore"), u"Errore:\n"_s + err);
        return;
    }
    prompter().informazione(this, T("successo"),
                            u"HTML esportato:\n%1\n%2 QSO"_s.arg(QFileInfo(path).fileName()).arg(qsos.size()));
    shell().apri_file(path);
}

void BrannocApp::apri_colori() {
    ColoriDialog d(this, colori_pdf);
    d.exec();
    if (d.risultato) colori_pdf = *d.risultato;
}

void BrannocApp::apri_colori_html() {
    ColoriHtmlDialog d(this, colori_html);
    d.exec();
    if (d.risultato) colori_html = *d.risultato;
}

void BrannocApp::apri_opzioni_registro_pdf() {
    OpzioniRegistroPDFDialog d(this, campi_disponibili, ordine_campi_pdf, checkboxes, width_pdf, titolo_pdf_custom,
                               font_size_pdf);
    d.raise();
    d.activateWindow();
    d.exec();
    if (!d.risultato) return;
    ordine_campi_pdf = d.risultato->ordine;
    width_pdf = d.risultato->width;
    titolo_pdf_custom = d.risultato->titolo;
    font_size_pdf = d.risultato->font_size;
}

void BrannocApp::_apri_dialog_colonne() {
    ColonnePdfDialog d(this, *this);
    d.exec();
}

void BrannocApp::_apri_dialog_formato() {
    FormatoPdfDialog d(this, var_formato_pdf);
    d.exec();
}

}  // namespace zok
