#pragma once
// The shared page-flow and table helper of the PDF documents (award exports,
// and meant for the log report and the QSL prints): a document is a list of
// flowing elements — paragraphs, spacers and tables — laid out top to bottom
// on pages of one size and margins, a new page starting where the next
// element no longer fits. Tables break between rows and repeat their header
// rows at the top of every page; every cell has its own style (background,
// text colour, font, size, weight, alignment); the grid and extra vertical
// rules are drawn per page fragment.
//
// All lengths are in PostScript points (1/72 in) unless a name says mm.
// Drawing goes through QPainter on QPdfWriter, so a QGuiApplication must
// exist (fonts). The file is written through the program's atomic writer.
//
//     pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Landscape, 12);
//     doc.paragrafo("Title", stile_titolo);
//     doc.spazio(6);
//     doc.tabella(tabella);  // header row repeated on every page
//     QString errore;
//     if (!doc.scrivi(path, &errore)) ...

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace zok::pdf {

constexpr double PT_PER_MM = 72.0 / 25.4;
inline double mm(double v) { return v * PT_PER_MM; }

struct StileTesto {
    QString font = QStringLiteral("Helvetica");
    double punti = 10;
    bool grassetto = false;
    QColor colore = QColor(Qt::black);
    double interlinea = 1.2;  // line height as a multiple of the size
};

struct StileParagrafo {
    StileTesto testo;
    Qt::Alignment allineamento = Qt::AlignLeft;
    double spazio_prima = 0;  // dropped at the top of a page
    double spazio_dopo = 0;
};

struct StileCella {
    StileTesto testo = StileTesto{QStringLiteral("Helvetica"), 7};
    QColor sfondo;  // invalid: no fill
    Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter;
};

struct CellaPdf {
    QString testo;
    StileCella stile;
};

// A vertical rule on the right edge of a column, over the whole table height.
struct LineaVerticale {
    int dopo_colonna = 0;
    double spessore = 1;
    QColor colore = QColor(Qt::black);
};

struct TabellaPdf {
    QList<double> larghezze;        // column widths
    QList<QList<CellaPdf>> righe;   // header rows first
    int righe_intestazione = 1;     // repeated at the top of every page
    double griglia = 0.4;           // grid line width; 0: no grid
    QColor colore_griglia = QColor(Qt::black);
    QList<LineaVerticale> linee;
    Qt::Alignment allineamento = Qt::AlignHCenter;  // of a table narrower than the frame
    double padding_orizzontale = 6;
    double padding_verticale = 3;
    double larghezza() const;
};

class DocumentoPdf {
public:
    DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, double margine_mm);
    ~DocumentoPdf();
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    // Width and height inside the margins.
    double larghezza_utile() const;
    double altezza_utile() const;

    // Paragraph text may hold line breaks; long lines wrap at blanks.
    void paragrafo(const QString& testo, const StileParagrafo& stile);
    void spazio(double punti);
    void tabella(TabellaPdf tabella);

    // Lays the document out and gives the PDF bytes; empty with the reason on failure.
    QByteArray genera(QString* errore = nullptr) const;
    // Lays out and writes atomically over `path`; false with the reason.
    bool scrivi(const QString& path, QString* errore = nullptr) const;
    // Pages of the last layout.
    int pagine() const { return m_pagine; }

private:
    struct Paragrafo {
        QString testo;
        StileParagrafo stile;
    };
    struct Spazio {
        double punti;
    };
    using Elemento = std::variant<Paragrafo, Spazio, TabellaPdf>;

    QPageLayout m_layout;
    std::vector<Elemento> m_elementi;
    mutable int m_pagine = 0;
};

}  // namespace zok::pdf
