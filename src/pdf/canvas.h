#pragma once
// The page canvas of the PDF documents. The layout records each page's
// drawing on it (`registra`) and finishes the page (`fine_pagina`), which
// keeps the page back; at the end `salva` paints every kept page, in order,
// on the writer. A canvas that decorates pages overrides the two.
//
// ElegantNumberedCanvas, the canvas of the log report, adds the footer with
// "Pagina n di N" on pages 2..N and the globe watermark on page 1.

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPdfWriter;

namespace zok::pdf {

struct AvanzamentoPdf;

// One drawing operation, in points with the origin at the top left.
using Operazione = std::function<void(QPainter&)>;

// A finished page: its number (from 1) and what was drawn on it.
struct PaginaPdf {
    int numero = 0;
    std::vector<Operazione> operazioni;
};

class CanvasPdf {
public:
    explicit CanvasPdf(QSizeF pagina);
    virtual ~CanvasPdf();
    CanvasPdf(const CanvasPdf&) = delete;
    CanvasPdf& operator=(const CanvasPdf&) = delete;

    QSizeF dimensione_pagina() const { return m_pagina; }
    // The number of the page being drawn (from 1).
    int numero_pagina() const { return m_corrente.numero; }
    // Adds an operation to the current page.
    void registra(Operazione op);

    // Keeps the current page back and starts a fresh one.
    virtual void fine_pagina();
    // Paints every kept page on the writer.
    virtual void salva();

    // Called before every finish-page (the report's page counter).
    std::function<void()> prima_di_fine_pagina;

    // Set by the document before `salva`.
    void _collega(QPdfWriter* writer, QPainter* painter, const std::atomic<bool>* stop);
    // Set by the document before the layout: finished and painted pages are counted there.
    void _imposta_avanzamento(AvanzamentoPdf* a) { m_avanzamento = a; }
    int pagine_salvate() const { return int(m_salvate.size()); }

protected:
    // Begins the writer's page for a kept page and replays its content.
    void _ripristina(const PaginaPdf& p);
    // The writer's own finish-page: the restored page is complete.
    void _mostra_pagina();
    QPainter& painter() const { return *m_painter; }
    const std::vector<PaginaPdf>& pagine() const { return m_salvate; }

private:
    void _controlla_stop() const;

    QSizeF m_pagina;
    PaginaPdf m_corrente{1, {}};
    std::vector<PaginaPdf> m_salvate;
    QPdfWriter* m_writer = nullptr;
    QPainter* m_painter = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    AvanzamentoPdf* m_avanzamento = nullptr;
    int m_emesse = 0;
};

class ElegantNumberedCanvas : public CanvasPdf {
public:
    explicit ElegantNumberedCanvas(QSizeF pagina);

    QString stazione_call;
    QString dettagli_op;
    QString colore_primario = QStringLiteral("#1A365D");

    void fine_pagina() override;
    void salva() override;

    // Draw on the page being painted (during `salva`).
    void disegna_filigrana_mappamondo();
    void disegna_decorazioni_footer(int page_count);
    // Strokes an open polyline, in page points from the bottom left.
    void _disegna_polilinea(const std::vector<QPointF>& punti);
};

// The footer's left text.
QString testo_footer(const QString& call, const QString& dettagli);

// The globe's orthographic projection centred on 0°, 0°: the point of
// (lat, lon) in page points from the bottom left, or nothing when it lies on
// the far side.
std::optional<QPointF> proietta_globo(double lat, double lon, double cx, double cy, double r);
// The visible runs of a line sampled at (lat, lon) points: a hidden sample
// ends a run; runs of fewer than two points are dropped.
std::vector<std::vector<QPointF>> polilinee_visibili(const std::vector<std::pair<double, double>>& campioni,
                                                     double cx, double cy, double r);
// The kept vertices of a continent (a little beyond the rim), projected.
std::vector<QPointF> vertici_continente(const std::vector<std::pair<double, double>>& poligono, double cx, double cy,
                                        double r);
// The five continent outlines of the watermark, by name.
const std::vector<std::pair<QString, std::vector<std::pair<double, double>>>>& continenti_globo();

}  // namespace zok::pdf
