#pragma once
// The QSL card design: the placeable fields, the elements placed on the
// 140 × 90 mm card, their printed values, the template file, and the geometry
// the designer's canvas needs (hit test, clamped drag). No widget here.

#include "utils/qso_record.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zok::qsl {

inline constexpr double CARD_W = 140.0;  // mm
inline constexpr double CARD_H = 90.0;   // mm
inline constexpr int SCALE = 4;          // canvas pixels per mm
inline constexpr const char* CAMPO_STATICO = "__static__";

// One placeable field: its key and the name shown on the add buttons and the canvas.
struct CampoCard {
    QString chiave;
    QString nome;
};
// In the order of the add buttons.
const QList<CampoCard>& CAMPI();
// The shown name of a field key (the key itself when unknown).
QString nome_campo(const QString& chiave);

// One placed item. Keys a loaded element carries beyond these are kept in
// `extra`, in their order, and saved again after the known ones.
struct CardElement {
    QString campo;
    double x_mm = 10.0;
    double y_mm = 10.0;
    std::optional<int> font_size = 10;  // none when a loaded element has no size
    bool bold = false;
    bool italic = false;
    QString color = QStringLiteral("#000000");
    QString align = QStringLiteral("left");  // "left", "center", "right"
    QString testo_statico = QStringLiteral("Testo fisso");
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();

    bool statico() const { return campo == QLatin1String(CAMPO_STATICO); }
};

// The element `_aggiungi_campo` makes for `campo` when `gia_presenti`
// elements are on the card.
CardElement nuovo_elemento(const QString& campo, int gia_presenti);
// True when a field other than the fixed text is already on the card.
bool campo_gia_sulla_card(const QList<CardElement>& elementi, const QString& campo);

// The printed value of a field for one QSO; `stazione` is the own call.
QString valore_campo(const QString& campo, const QsoRecord& qso, const QString& stazione);
// The text an element prints for a QSO: its fixed text or its field's value.
QString testo_per_qso(const CardElement& e, const QsoRecord& qso, const QString& stazione);

// A size typed in the properties box: a whole number limited to 6..48, or
// no value for any other text.
std::optional<int> dimensione_da_testo(const QString& testo);

// The element moved by a pointer movement in canvas pixels, each coordinate
// kept on the card.
void sposta_elemento(CardElement& e, double dx_px, double dy_px);

// The canvas rectangle of a text of this width and font ascent/descent
// (pixels) whose baseline starts, is centred or ends at `ancora`.
QRectF rettangolo_testo(QPointF ancora, const QString& align, double larghezza, double ascesa, double discesa);
// Where the text's baseline starts for that alignment.
double x_inizio_testo(double x_ancora, const QString& align, double larghezza);

// The hit test: the items overlapping the 8 × 8-pixel square centred on `p`,
// from the topmost down. `rettangoli` are the elements' text bounds in drawing
// order; the selected element also owns its selection frame 2 pixels outside.
std::optional<int> elemento_sotto(const QList<QRectF>& rettangoli, std::optional<int> selezionato, QPointF p);
// The selection frame around a text's bounds.
QRectF cornice_selezione(const QRectF& testo);

// --- the template file ---
struct CardTemplate {
    std::optional<QString> bg_image_path;
    QList<CardElement> elementi;
    // What a loaded file held that this version cannot read, written back as
    // read: elements (after the others) and keys beyond the two above.
    QList<nlohmann::ordered_json> elementi_non_letti;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
};

// The file's text: UTF-8, indent 2, non-ASCII kept.
QByteArray template_in_json(const CardTemplate& t);
// Reading a template: what was read, the elements left unread (each with its
// reason; they stay in `dati.elementi_non_letti`), and the failure when one
// stopped the reading (what was read before it is kept).
struct LetturaTemplate {
    CardTemplate dati;
    bool json_valido = false;  // the text was a JSON object (else nothing was read)
    QStringList non_letti;     // why each unread element could not be read
    std::optional<QString> errore;
};
LetturaTemplate template_da_json(const QByteArray& testo);

// Writes the template over `path`. A file in place that cannot be read back
// whole (not JSON, or stopped by a failure) is first kept beside itself and
// the operator told once, over `parent`.
struct EsitoSalvaTemplate {
    bool ok = false;
    QString errore;
    QString copia;  // where the file in place was kept, if it was
};
EsitoSalvaTemplate salva_template(const QString& path, const CardTemplate& t, QObject* parent = nullptr);

// ".adif_zok_qslcard_template.json" in the home folder.
QString template_path();

// `nome` with every character a file name cannot hold replaced by "_".
QString nome_file_sicuro(const QString& nome);

}  // namespace zok::qsl
