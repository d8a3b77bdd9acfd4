#pragma once
// The old log editor's logic: its columns, headings and widths, cells, the
// writes of its edits and the heading sort.

#include "utils/qso_record.h"

#include <QString>
#include <QStringList>

namespace zok {

// The preferred columns in table order, with their widths in pixels.
struct ColonnaPreferita {
    const char* campo;
    int larghezza;
};
const QList<ColonnaPreferita>& colonne_preferite();

// The union of the lower-cased field names of the log, less the header names:
// the preferred columns that occur, in their order, then the others sorted.
QStringList colonne_editor(const QsoList& log);
// QSO DATE for qso_date.
QString intestazione_editor(const QString& colonna);
// The preferred width, else eight pixels a character with a minimum of 60.
int larghezza_editor(const QString& colonna);
// The record's value of the column (name matched without regard to case), trimmed.
QString cella_editor(const QsoRecord& q, const QString& colonna);
// Writes under the record's existing name of the field (the first whose
// lower-cased name matches), else under the lower-case name.
void scrivi_campo_editor(QsoRecord& q, const QString& colonna, const QString& valore);
// The rows sorted by the column's cell text without regard to case,
// ascending and stable.
void ordina_righe_editor(QsoList& righe, const QString& colonna);

}  // namespace zok
