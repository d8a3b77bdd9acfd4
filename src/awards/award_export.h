#pragma once
// One view of an award as a document: a standalone dark HTML page for the
// browser and for printing (`build_award_html`), and an A4 landscape PDF
// (`build_award_pdf`). A view is an `AwardModel` seen through an award key, a
// mode group ("mixed", "phone", "cw", "digital", "sat"), the official-rule
// switch (`strict`) and, optionally, one band or satellite (the slice; empty
// text for none). Both documents hold a title with the confirmed count, the
// status matrix, a log extract with one reference QSO per entity and a footer
// line; the page adds a colour legend. Both read the model and change nothing.
//
// The award window chooses the file (`nome_file_award`), passes the footer
// (`_meta_text`), writes the page text in UTF-8 through the atomic writer and
// shows the outcome; the PDF is written here and its failures come back in
// the result, never as an exception.

#include "awards/awards.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zok {

// --- the view ---

struct CellaVista {
    AwardCell cella;
    AwardStatus stato = AwardStatus::none;
};

struct RigaVista {
    QString id;
    QString label;
    QList<CellaVista> celle;  // one per column
    CellaVista all;           // the union of the row's cells over the columns
};

struct DatiTabella {
    QStringList colonne;  // bands, or satellites in the sat view
    QList<RigaVista> righe;
};

// Columns and rows of a view. A slice that is not among the columns leaves all of them.
DatiTabella _table_data(const AwardModel& model, const QString& group, bool strict, const QString& band = {});
// Confirmed entities of a view: rows whose ALL status is lotw or paper. The
// switch plays no part in the count.
int _award_valid(const AwardModel& model, const QString& group, bool strict, const QString& band = {});

// One entity of the log extract: its reference QSO (best confirmed, then the
// oldest) and how many of its QSOs belong to the view.
struct VoceEstratto {
    QString id;
    QString label;
    AwardStation riferimento;
    int qso = 0;
};
// The log extract of a view, in row order. A chosen band narrows it in the
// band views; in the sat view a chosen satellite does not.
QList<VoceEstratto> entity_extract(const AwardModel& model, const QString& group, const QString& band = {});

// YYYYMMDD as YYYY-MM-DD; any other text trimmed.
QString _fmt_date(const QString& date);
// The file name the save dialogs propose: WAS_mixed.html, DXCC_cw_20m.pdf.
QString nome_file_award(const QString& award, const QString& group, const QString& band, const QString& estensione);
// The footer of the exports and maps, with the local time of `adesso`:
// "ADIF ZOK · cruscotto Award · generato il 2026-01-05 14:30 · log: 10 QSO terrestri + 2 sat (13 totali)".
QString _meta_text(const AwardModel& model, const QDateTime& adesso);
// The text with &, < and > written as entities; quotes untouched (the
// reports' escape_html also writes quotes, for attributes).
QString escape_testo(const QString& testo);

// --- documents ---

// The page as one text (the caller writes it in UTF-8).
QString build_award_html(const QString& award, const QString& group, const AwardModel& model, bool strict,
                         const QString& meta, const QString& band = {});

struct EsitoExport {
    bool ok = false;
    QString path;    // the file written
    QString errore;  // why it failed
};
// The view written as a PDF to `path` (atomically: a failed write leaves an
// older file whole). A4 landscape, 12 mm margins, matrix header repeated on
// every page.
EsitoExport build_award_pdf(const QString& path, const QString& award, const QString& group, const AwardModel& model,
                            bool strict, const QString& meta, const QString& band = {});

}  // namespace zok
