#pragma once
// The CSV export of a list of QSOs: UTF-8 with a byte-order mark, fields
// separated by ";", records ended by CR LF, fields quoted only when needed.

#include "reports/report_settings.h"
#include "utils/qso_record.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace zok {

// Whether a spreadsheet would run the cell as a formula: it starts with "=",
// "@", a tab or a carriage return, or with "+" or "-" and is no number
// ("-10" is one; a lone sign is plain text).
bool avvia_formula(const QString& v);

// One CSV field: a leading apostrophe when it would start a formula, then
// enclosed in double quotes (inner ones doubled) when it holds ";", a double
// quote, CR or LF.
QString campo_csv(const QString& v);

// The whole file: the chosen labels, "SAT_NAME" and "CONT", then one record
// per QSO with the plain cell texts, the satellite name and the continent.
QByteArray csv_log(const QsoList& qsos, const QList<ColonnaScelta>& colonne);

// The base of the suggested export names: the log file's name without folder
// and last extension, or "ADIF_ZOK_" + the date as YYYYMMDD without a file.
QString nome_base_export(const QString& filepath, const QDate& oggi);

}  // namespace zok
