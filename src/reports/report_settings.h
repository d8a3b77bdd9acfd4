#pragma once
// The settings that shape the PDF log report and the CSV, HTML and Excel
// exports: the report columns, their order and widths, the title, the cell
// text size, the DXCC page, the page format and the two colour sets.
//
// The include flags, the DXCC page switch and the page format are shared
// variables: every tick box or chooser bound to one of them follows it at once.

#include "utils/mappa_ordinata.h"

#include <QLatin1StringView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace zok {

// One report column: its tag, label and default width in points.
struct CampoReport {
    QLatin1StringView tag;
    QLatin1StringView nome;
    int width_base;
    bool incluso_default;
};

// The report columns, in table order.
extern const std::array<CampoReport, 13> CAMPI_REPORT;
// The column of a tag, nullptr for a tag that is not a report column.
const CampoReport* campo_report(QStringView tag);
// The 13 tags in table order.
QStringList tag_report();

// A shared true/false variable.
class VariabileBool : public QObject {
    Q_OBJECT
public:
    explicit VariabileBool(bool v = false, QObject* parent = nullptr) : QObject(parent), m_v(v) {}
    bool valore() const { return m_v; }
    void imposta(bool v) {
        if (v == m_v) return;
        m_v = v;
        Q_EMIT cambiato(v);
    }
Q_SIGNALS:
    void cambiato(bool valore);

private:
    bool m_v;
};

// A shared text variable.
class VariabileTesto : public QObject {
    Q_OBJECT
public:
    explicit VariabileTesto(const QString& v = {}, QObject* parent = nullptr) : QObject(parent), m_v(v) {}
    const QString& valore() const { return m_v; }
    void imposta(const QString& v) {
        if (v == m_v) return;
        m_v = v;
        Q_EMIT cambiato(v);
    }
Q_SIGNALS:
    void cambiato(const QString& valore);

private:
    QString m_v;
};

using MappaColori = MappaOrdinata<QString>;
using MappaLarghezze = MappaOrdinata<int>;

// The default colour sets.
MappaColori colori_pdf_default();
MappaColori colori_html_default();

// Whether a text is a colour as the program keeps them: "#" and six
// hexadecimal digits, in either letter case.
bool colore_valido(const QString& c);
// The colour of `ruolo` in `colori` when valid, else the role's default in `predefiniti`.
QString colore_o_default(const MappaColori& colori, const QString& ruolo, const MappaColori& predefiniti);

// One chosen column: tag, label and width in points.
struct ColonnaScelta {
    QString tag;
    QString nome;
    int width;
};

class ReportSettings {
public:
    ReportSettings();
    ReportSettings(const ReportSettings&) = delete;
    ReportSettings& operator=(const ReportSettings&) = delete;

    // The report columns (fixed).
    const std::array<CampoReport, 13>& campi_disponibili = CAMPI_REPORT;
    // Include flag of each column, by tag.
    std::map<QString, std::unique_ptr<VariabileBool>> checkboxes;
    QStringList ordine_campi_pdf;
    MappaLarghezze width_pdf;  // overrides of width_base
    QString titolo_pdf_custom;
    int font_size_pdf = 7;
    VariabileBool var_dxcc_page{true};
    VariabileTesto var_formato_pdf{QStringLiteral("A4")};
    MappaColori colori_pdf;
    MappaColori colori_html;

    VariabileBool* flag(const QString& tag) const;
    bool incluso(const QString& tag) const;
    // Walks the column order and keeps each known tag whose flag is set, with
    // its label and width (the override, else its base width).
    QList<ColonnaScelta> colonne_scelte() const;
};

// The report keys of the legacy settings file, written into `obj` in the
// file's order (colori_pdf, colori_html, ordine_campi_pdf, width_pdf,
// titolo_pdf_custom, font_size_pdf, campi, dxcc_page, formato_pdf).
void scrivi_chiavi_report(const ReportSettings& rs, nlohmann::ordered_json& obj);
// Applies the report keys found in `obj`. A value of the wrong kind ends the
// reading, keeping what was applied so far, and answers false; a colour that
// is not "#RRGGBB" leaves its role as it is and the font size is kept within 5..14.
bool leggi_chiavi_report(ReportSettings& rs, const nlohmann::ordered_json& obj);
// The same keys as an object of their own, for the legacy file's writer.
nlohmann::ordered_json chiavi_report_legacy(const ReportSettings& rs);

// The font size the report options take from an entry: the integer in the
// text (blanks around it allowed) within 5..14, or 7 when it is not one.
int interpreta_font_size(const QString& testo);
// A width entry: all digits once trimmed, or (untrimmed) digits with a single
// decimal point among them, gives the integer part; anything else no value.
std::optional<int> interpreta_larghezza(const QString& testo);

}  // namespace zok
