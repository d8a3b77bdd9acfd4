#pragma once
// The report settings the main window holds for the PDF report, the CSV,
// HTML and Excel exports and the activity charts: columns, their order and
// widths, title, font size, page options and colours, with their defaults.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zok {

// A boolean shared by several tick boxes: each box binds to it, so a change
// made in one window shows in every other at once.
class VariabileBool : public QObject {
    Q_OBJECT
public:
    explicit VariabileBool(bool v = false) : m_v(v) {}
    bool get() const { return m_v; }
    void set(bool v) {
        if (v == m_v) return;
        m_v = v;
        Q_EMIT cambiata(v);
    }
Q_SIGNALS:
    void cambiata(bool v);

private:
    bool m_v;
};

// The same for a text (the page format).
class VariabileTesto : public QObject {
    Q_OBJECT
public:
    explicit VariabileTesto(QString v = {}) : m_v(std::move(v)) {}
    const QString& get() const { return m_v; }
    void set(const QString& v) {
        if (v == m_v) return;
        m_v = v;
        Q_EMIT cambiata(v);
    }
Q_SIGNALS:
    void cambiata(const QString& v);

private:
    QString m_v;
};

// One report column: its label (a fixed text in both languages) and its
// default width in points.
struct CampoReport {
    QString tag;
    QString nome;
    int width_base = 0;
};

struct ReportSettings {
    ReportSettings();
    ReportSettings(const ReportSettings&) = delete;
    ReportSettings& operator=(const ReportSettings&) = delete;

    // The report columns in their fixed order.
    std::vector<CampoReport> campi_disponibili;
    // Include flag of each column, by tag.
    QMap<QString, std::shared_ptr<VariabileBool>> checkboxes;
    QStringList ordine_campi_pdf;
    QMap<QString, int> width_pdf;  // overrides of width_base
    QString titolo_pdf_custom;     // empty: automatic
    int font_size_pdf = 7;
    std::shared_ptr<VariabileBool> var_dxcc_page;
    std::shared_ptr<VariabileTesto> var_formato_pdf;  // "A4" or "US Letter"
    QMap<QString, QString> colori_pdf;   // primario, secondario, riga_pari
    QMap<QString, QString> colori_html;  // primario, secondario, bg_scuro, bg_chiaro
};

}  // namespace zok
