#pragma once
// The HTML export: one self-contained page with the log as data, filters,
// sorting by column and a light/dark theme kept by the browser.

#include "reports/report_settings.h"
#include "utils/qso_record.h"

#include <QString>
#include <QStringList>

namespace zok {

// Ampersand, angle brackets and both quote marks as entities.
QString escape_html(const QString& s);

// The page's rows (call, date, time, band, mode, mode_vis, rst_s, rst_r,
// country, grid, lotw, eqsl) as one JSON array, non-ASCII kept, with "</"
// written "<\/" and "<!--" written "\u003c!--" so that no value can end or
// disturb the script element that holds it (the text stays valid JSON).
QString righe_html_json(const QsoList& qsos);

// The distinct upper-cased non-empty values of a field, sorted as text.
QStringList valori_distinti_html(const QsoList& qsos, QStringView campo);
// One option element per value, value and text escaped.
QString opzioni_html(const QStringList& valori);

// A "#RRGGBB" colour with `delta` added to each channel (within 0..255),
// in upper-case hexadecimal.
QString schiarisci_colore(const QString& colore, int delta);

// The whole page. `colori` may lack roles (or hold bad colours): those take
// the defaults "#1A365D", "#2B6CB0", "#0D1117", "#F7FAFC".
QString _build_html(const QString& stazione, int n_qso, const QString& rows_json, const QString& bande_opts,
                    const QString& modi_opts, const MappaColori* colori = nullptr);

}  // namespace zok
