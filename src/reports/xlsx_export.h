#pragma once
// The Excel export: a workbook of three sheets (the log, the statistics and
// the worked countries), written through libxlsxwriter.

#include "reports/report_settings.h"
#include "utils/qso_record.h"

#include <QString>

namespace zok {

// Writes the workbook over `path`. The workbook is made in a temporary file
// beside the target and takes its place only when it was written whole; on a
// failure the old file stays as it was, no temporary file is left and
// `errore` holds the cause.
bool scrivi_excel(const QString& path, const QsoList& qsos, const QList<ColonnaScelta>& colonne,
                  const MappaColori& colori_pdf, QString* errore = nullptr);

// The width of a log column: the largest of (header length + 4) and (cell
// length + 2) over its cells, lengths in characters, at most 40.
double larghezza_colonna_excel(qsizetype lung_intestazione, qsizetype lung_massima_celle);

}  // namespace zok
