#pragma once
// The PDF log report: its decisions (widths, year choice, names, progress),
// the chart page and the DXCC summary, and the building of every element of
// the document from the report's values. Nothing here touches a window.

#include "pdf/flusso.h"
#include "reports/report_settings.h"
#include "utils/qso_record.h"
#include "utils/statistiche.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zok {

// Everything the report is made of, fixed when the run starts.
struct DatiReportPdf {
    QsoList qsos;
    int totale_log = 0;  // QSOs of the loaded log
    LogStatistics stats;
    QList<ColonnaScelta> colonne;
    QString call;           // trimmed, upper case
    QString dettagli;       // trimmed
    QString file_sorgente;  // the log file's name without folder; empty when none
    QString titolo_custom;
    int font_size = 7;
    QString formato = QStringLiteral("A4");
    bool dxcc_page = true;
    MappaColori colori;
};

// The page-format text gives US Letter or A4.
bool e_us_letter(const QString& formato);
// The table width target W.
double larghezza_target(const QString& formato);
// The warning text when the chosen widths exceed 1.05·W, else nothing.
std::optional<QString> avviso_larghezza(const QList<ColonnaScelta>& colonne, const QString& formato);
// The table's column widths: widened to W when narrower, else as chosen;
// widths adding up to 0 share W equally.
QList<double> larghezze_tabella(const QList<int>& larghezze, double W);

// The years of the list, newest first (dates of 8 characters beginning with four digits).
QStringList anni_report(const QsoList& qsos);
// The QSOs whose date begins with the year.
QsoList qsos_dell_anno(const QsoList& qsos, const QString& anno);
// Whether the year chooser opens, and at which size.
struct DecisioneAnno {
    bool multi_anno = false;
    bool grande = false;
    bool chiedi() const { return multi_anno || grande; }
    QSize dimensione() const { return multi_anno ? QSize(460, 300) : QSize(460, 220); }
};
DecisioneAnno decisione_anno(int n_qso, int n_anni);
// 12000 -> "12,000".
QString con_migliaia(qint64 n);
// base + ("_" + year) + "_registro.pdf".
QString nome_pdf_suggerito(const QString& base, const QString& anno);

// The page estimate E: 45 QSOs a page plus the cover and the charts.
int stima_pagine(int n_qso);
// Where the worker's run stands (a copy of the document's progress).
struct StatoLavoroPdf {
    int passi = 0, passi_fatti = 0;  // table rows and other elements to place, and placed
    int impaginate = 0;              // pages laid out
    int totali = 0;                  // pages of the layout; 0 while it runs
    int dipinte = 0;                 // pages painted
    bool chiusura = false;           // the file is being completed and written
};
StatoLavoroPdf stato_lavoro(const pdf::AvanzamentoPdf& a);
// The bar while the worker runs, from 80 % to 98 %, in step with the time each
// part takes on a long report: the layout (to 87 %, by what it has placed,
// else by pages against the estimate), the painting and compression of the
// pages (to 98 %), then the completion of the file (98 % until done).
double valore_progresso(const StatoLavoroPdf& s, int stima);
// The step text: the pages laid out ("pag. 12…"), then painted ("pag. 3/40").
QString testo_progresso(const StatoLavoroPdf& s);

// One pie with its legend (swatches and texts).
struct GraficoTorta {
    pdf::TortaDisegno torta;
    std::vector<pdf::FormaDisegno> legenda;
};
GraficoTorta crea_grafico_torta(const MappaOrdinata<int>& diz, int totale, double x, double y, double raggio,
                                const MappaColori& colori);
// The width of a confirmation bar: max(1, whole part of 250·p/100).
int larghezza_barra_conferme(int confermati, int totale);
// The chart page's drawing, 740 x 450 pt.
pdf::Disegno genera_grafico_pdf(const LogStatistics& stats, const MappaColori& colori);
// The DXCC summary's countries grouped by continent, in summary order.
std::vector<std::pair<QString, QStringList>> gruppi_dxcc(const LogStatistics& stats);
// The DXCC summary's elements.
std::vector<pdf::Elemento> genera_pagina_dxcc(const LogStatistics& stats, const MappaColori& colori);

// A new document of the report's page size and margins.
std::unique_ptr<pdf::DocumentoPdf> documento_report(const QString& formato);
// Adds every element of the report to the document; `progresso` gets the
// bar's value and its step text at 45 % and 80 %.
void costruisci_report_pdf(pdf::DocumentoPdf& doc, const DatiReportPdf& dati,
                           const std::function<void(double, const QString&)>& progresso = {});
// The report's canvas factory: an ElegantNumberedCanvas for the report's
// identity, counting each finished page in `contatore`.
pdf::FabbricaCanvas fabbrica_canvas_report(const QString& call, const QString& dettagli, const QString& primario,
                                           std::atomic<int>* contatore);

}  // namespace zok
