#pragma once
// The page-flow layout of the program's PDF documents (the log report, the
// award exports, the QSL prints): a document is a list of flowing elements —
// paragraphs, spacers, page breaks, tables and vector drawings — laid out top
// to bottom on pages of one size and margins, a new page starting where the
// next element no longer fits. Tables break between rows and repeat their
// header rows at the top of every page; every cell has its own style.
//
// The layout runs first and records each page's drawing on a page canvas
// (canvas.h); the canvas then paints the pages, so decorations drawn over a
// page may know the page count. The writer works at 72 dpi: one unit is one
// point. A QGuiApplication must exist (fonts). The layout touches no window
// and may run on a worker thread. The file is written through the program's
// atomic writer, so a failed or stopped run leaves no file.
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
#include <atomic>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace zok::pdf {

class CanvasPdf;

constexpr double PT_PER_MM = 72.0 / 25.4;
inline double mm(double v) { return v * PT_PER_MM; }

struct StileTesto {
    QString font = QStringLiteral("Helvetica");
    double punti = 10;
    bool grassetto = false;
    QColor colore = QColor(Qt::black);
    double interlinea = 1.2;  // line height as a multiple of the size
};

// A text style with its line height given in points.
StileTesto stile_testo(const QString& font, double punti, double leading, QColor colore = QColor(Qt::black));

struct StileParagrafo {
    StileTesto testo;
    Qt::Alignment allineamento = Qt::AlignLeft;
    double spazio_prima = 0;  // dropped at the top of a page
    double spazio_dopo = 0;
    // Text in the small markup: <b>, <font color=...>, <br/>, &amp; &lt; &gt;.
    bool markup = false;
};

struct StileCella {
    StileTesto testo = StileTesto{QStringLiteral("Helvetica"), 7};
    QColor sfondo;  // invalid: no fill
    Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter;
};

struct CellaPdf {
    QString testo;
    StileCella stile;
    // Markup text, wrapped to the column's width; plain text stays on one line.
    bool markup = false;
};

// A rule on the right edge of a column, over the whole table height.
struct LineaVerticale {
    int dopo_colonna = 0;
    double spessore = 1;
    QColor colore = QColor(Qt::black);
};

// A rule below a row (-1: above the first row), across the table.
struct LineaOrizzontale {
    int dopo_riga = 0;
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
    QList<LineaOrizzontale> linee_righe;
    Qt::Alignment allineamento = Qt::AlignHCenter;  // in the frame
    double padding_orizzontale = 6;
    double padding_verticale = 3;  // above and below every cell
    double larghezza() const;

    // Style commands over a range of cells; negative indices count from the
    // end (-1 the last), as the ranges of a table style usually do.
    void sfondo(int c0, int r0, int c1, int r1, const QColor& colore);
    void colore_testo(int c0, int r0, int c1, int r1, const QColor& colore);
    void font(int c0, int r0, int c1, int r1, const QString& nome, double punti, double leading, bool grassetto);
    void allinea(int c0, int r0, int c1, int r1, Qt::Alignment a);
};

// Vector drawings: coordinates in points from the drawing's bottom-left corner.
struct TestoDisegno {
    double x = 0, y = 0;  // the baseline's anchor point
    QString testo;
    StileTesto stile;
    Qt::Alignment ancora = Qt::AlignLeft;  // AlignLeft, AlignHCenter or AlignRight
};
struct RettangoloDisegno {
    double x = 0, y = 0, larghezza = 0, altezza = 0;
    QColor riempimento;  // invalid: no fill
    QColor bordo;        // invalid: no outline
    double spessore = 1;
};
struct LineaDisegno {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor colore = QColor(Qt::black);
    double spessore = 1;
};
// A pie in the square box with its lower-left corner at (x, y), slices
// clockwise from twelve o'clock, each labelled just outside the rim at its
// middle angle with a short pointer line.
struct TortaDisegno {
    double x = 0, y = 0, lato = 100;
    QList<double> valori;
    QList<QColor> colori;
    QStringList etichette;
    QColor bordo = QColor(Qt::white);
    double spessore = 0.5;
    StileTesto stile_etichette = StileTesto{QStringLiteral("Helvetica"), 9, true};
};
using FormaDisegno = std::variant<TestoDisegno, RettangoloDisegno, LineaDisegno, TortaDisegno>;

struct Disegno {
    double larghezza = 0, altezza = 0;
    std::vector<FormaDisegno> forme;
    Qt::Alignment allineamento = Qt::AlignHCenter;  // in the frame
};

// Where each pie label goes: the middle angle of each slice in degrees,
// counter-clockwise from the positive x axis, for slices drawn clockwise from 90°.
QList<double> angoli_medi_torta(const QList<double>& valori);

struct Paragrafo {
    QString testo;
    StileParagrafo stile;
};
struct Spazio {
    double punti;
};
struct InterruzionePagina {};
using Elemento = std::variant<Paragrafo, Spazio, InterruzionePagina, TabellaPdf, Disegno>;

// Margins in points.
struct Margini {
    double sinistra = 0, destra = 0, alto = 0, basso = 0;
};

// Makes the canvas of one document, for a page of the given size in points.
using FabbricaCanvas = std::function<std::unique_ptr<CanvasPdf>(QSizeF pagina)>;

// How far a run has got, written by the thread that writes the document and
// read by another (a progress bar): table rows and other elements placed and
// pages laid out, then the page count of the layout, pages painted (each is
// compressed as the next begins), and finally the completion of the file.
struct AvanzamentoPdf {
    std::atomic<int> passi{0};        // what the layout has to place: table rows and other elements
    std::atomic<int> passi_fatti{0};
    std::atomic<int> impaginate{0};
    std::atomic<int> totali{0};  // 0 while the layout runs
    std::atomic<int> dipinte{0};
    std::atomic<bool> chiusura{false};  // every page painted: the file is being completed and written
};

class DocumentoPdf {
public:
    DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, double margine_mm);
    DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, const Margini& margini);
    ~DocumentoPdf();
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    // The page size in points, and the width and height inside the margins.
    QSizeF pagina() const;
    double larghezza_utile() const;
    double altezza_utile() const;

    // Paragraph text may hold line breaks; long lines wrap at blanks.
    void paragrafo(const QString& testo, const StileParagrafo& stile);
    void spazio(double punti);
    void interruzione_pagina();
    void tabella(TabellaPdf tabella);
    void disegno(Disegno d);
    void aggiungi(Elemento e);
    void aggiungi(std::vector<Elemento> elementi);

    // The canvas that pages are laid out on (default: a plain canvas).
    void imposta_canvas(FabbricaCanvas fabbrica);
    // When set, the layout and the painting stop soon after it turns true and
    // the run fails with "interrotto".
    void imposta_interruzione(const std::atomic<bool>* stop);
    // When set, the run reports its progress there (not owned).
    void imposta_avanzamento(AvanzamentoPdf* avanzamento) { m_avanzamento = avanzamento; }

    // Lays the document out and gives the PDF bytes; empty with the reason on failure.
    QByteArray genera(QString* errore = nullptr) const;
    // Lays out and writes atomically over `path`; false with the reason.
    bool scrivi(const QString& path, QString* errore = nullptr) const;
    // Pages of the last layout.
    int pagine() const { return m_pagine; }

private:
    QPageLayout m_layout;
    Margini m_margini;
    std::vector<Elemento> m_elementi;
    FabbricaCanvas m_fabbrica;
    const std::atomic<bool>* m_stop = nullptr;
    AvanzamentoPdf* m_avanzamento = nullptr;
    mutable int m_pagine = 0;
};

}  // namespace zok::pdf
