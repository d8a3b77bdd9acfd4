#pragma once
// The logic of the Add QSO window, apart from its widgets: the tables of the
// form, the geometry at open, the previous-QSO panel, the zones of a country,
// the satellite check and the record an insertion makes.
// The rig card's poll and reading are in radio/aggiungi_qso_radio.h.

#include "radio/sat_db.h"
#include "utils/nominativo.h"
#include "utils/qso_record.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zok {

// --- the form's tables (in their own namespace: the band plan has a BANDE of its own) ---
namespace aq {
extern const QStringList BANDE;  // the band menu, 23 ADIF bands
extern const QStringList MODI;   // the mode menu, 18 modes
struct RigaRst {
    QStringList modi;
    QString rst;
};
extern const QList<RigaRst> RST_DEFAULT;
}  // namespace aq
// The default report of a mode (compared in upper case); "59" outside the table.
QString rst_default(const QString& modo);

// The values of the last inserted QSO, shared by every Add QSO window.
struct UltimiAq {
    QString banda = QStringLiteral("20m");
    QString freq;
    QString modo = QStringLiteral("SSB");
    QString sat;
};

// The window mode of a stored `addqso_modo`: "manuale", "contest" or "live".
QString modo_aq_da_profilo(const QString& valore);

// The geometry text for a new window from the stored `aq_geom` (empty: none)
// on a screen of this size.
QString aq_geometria_iniziale(const QString& aq_geom, QSize schermo);
// A window's geometry as it is stored: "WxH+X+Y".
QString testo_geometria(int w, int h, int x, int y);
struct GeometriaAq {
    int w = 0, h = 0;
    std::optional<int> x, y;
};
// Reads a geometry text this module wrote; no value when it cannot.
std::optional<GeometriaAq> leggi_geometria(const QString& testo);

// --- call assistance ---

// The side panel for a callsign, given the station's QSOs (any order) and
// the band and mode menus' values.
struct PannelloPrecedenti {
    enum class Stato { Corto, Nuovo, Trovati };
    enum class Slot { Vuoto, Doppio, Nuovo };
    Stato stato = Stato::Corto;
    QString titolo;
    QString colore_titolo;
    Slot slot = Slot::Vuoto;
    QString testo_slot;
    QString riepilogo;
    QStringList righe;  // at most 15, newest first
    QsoList rows;       // the records of `righe`, same order
    int trovati = 0;
};
PannelloPrecedenti pannello_precedenti(const QString& call, const QsoList& della_stazione, const QString& banda,
                                       const QString& modo);
// One line of the list for a QSO, its confirmation marks included.
QString riga_precedente(const QsoRecord& q);
QString marchi_conferma(const QsoRecord& q);  // "[LoTW][eQSL][QSL]", each when confirmed

// (CQ zone, ITU zone) of a country name: exact name, then without regard to
// case; when the name finds no entity and `dxcc` (a DXCC number, leading
// zeros allowed) is given, the entity of that number.
std::pair<QString, QString> _zone_da_paese(const QString& country, const QString& dxcc = {});

// The country fill of the form: the country, CQ zone and ITU zone entries,
// and what the fill itself last wrote into each (empty: nothing of its own).
struct CampiPaese {
    QString country, cqz, ituz;
};
struct RiempimentoPaese {
    CampiPaese campi;    // the entries' new texts
    CampiPaese scritti;  // what the fill now holds in them as its own
};
// With the entity found for the call (its name and zones), the country is
// replaced and each zone entry that is empty or still holds the fill's own
// text takes the entity's zone; without one (an unknown prefix, an emptied
// call) the entries still holding the fill's own text are emptied. Whatever
// the operator typed, or a lookup delivered, stays.
RiempimentoPaese riempi_paese(const CampiPaese& ora, const CampiPaese& scritti,
                              const std::optional<CampiPaese>& trovato);

// What the satellite check does to the form.
struct EsitoSatellite {
    enum class Tipo { Vuoto, Tabella, Noto, Sconosciuto };
    Tipo tipo = Tipo::Vuoto;
    std::optional<QString> nuovo_testo;  // canonical name for the entry, when it differs
    QString stato;                        // the status line
    std::optional<QString> banda;         // the band menu takes it
    std::optional<QString> freq;          // the frequency entry takes it
    std::optional<SatelliteInfo> rx;      // the downlink leg, shown; none: emptied and hidden
};
EsitoSatellite verifica_satellite(const QString& testo, const QString& sat_ultimo);

// --- insertion ---
struct ModuloQso {
    QString call, data, ora, banda, freq, modo, sat, banda_rx, freq_rx, sat_mode, locator, country, rst_tx, rst_rx,
        nome, qth, cqz, ituz, state;
    QString mio_call;   // the main window's own call
    QString dettagli;   // the main window's station details
    bool contest = false;
    QString contest_id, stx, srx;
};
QsoPtr costruisci_qso(const ModuloQso& m);
// Appends a hand-entered QSO at the end of the log (no sorting) and of the
// filtered view when a filter holds it or it is not empty; sets the mark.
void inserisci_nel_log(QsoList& log, QsoList& filtrati, bool filtro_attivo, bool& modificato, const QsoPtr& qso);

}  // namespace zok
