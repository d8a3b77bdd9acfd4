#pragma once
// The satellite dashboard without its window: the state the window shows, the
// texts of its selector, status line, pass table, live box and pointing box,
// the followed-satellite choice, the manual element set, the element load run
// on a worker, and the split of a footprint at the 180th meridian. The window
// renders what this gives and holds no rule of its own.

#include "radio/orbita.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <functional>
#include <optional>
#include <utility>

namespace zok {

class ClientHttp;

// --- constants ---

inline constexpr int INTERVALLO_LIVE_MS = 5000;  // live refresh
inline constexpr int RITARDO_PRIMO_CARICAMENTO_MS = 200;
inline constexpr int PUNTI_FOOTPRINT = 120;

namespace colori_cruscotto {
inline constexpr const char* BG = "#0d1522";
inline constexpr const char* COAST = "#3a5a80";
inline constexpr const char* GRID = "#1e2f4d";
inline constexpr const char* OSS = "#9edc3a";
inline constexpr const char* FOOT = "#9edc3a";
inline constexpr const char* SATCOL = "#ff6b6b";
inline constexpr const char* TXT = "#e9eef7";
inline constexpr const char* MUT = "#8fa2c0";
inline constexpr const char* VERDE = "#5fd08f";
inline constexpr const char* AMBRA = "#e0a44a";
}  // namespace colori_cruscotto

// The element cache folder (.adif_zok_tle in the home folder).
QString cache_dir_cruscotto();

// The trace file adif_zok_sat_log.txt in the home folder: appends the message
// and a line feed; failures are ignored.
inline constexpr const char* FILE_TRACCIA_CRUSCOTTO = "adif_zok_sat_log.txt";
void traccia_cruscotto(const QString& messaggio);

// Whole numbers, one decimal: printf's rounding of the binary value.
QString fmt0(double v);
QString fmt1(double v);

// Sorted by Unicode code point.
void ordina_per_code_point(QStringList& nomi);

// --- locator and observer ---

// The first non-blank of the profile's locator keys, else the locator found
// in the station details text; upper case; empty when neither has one.
QString locatore_operatore(const nlohmann::ordered_json* profilo, const QString& dettagli);
// (latitude, longitude) of the entry's locator, or no value.
std::optional<std::pair<double, double>> coord_da_locatore(const QString& testo);

// --- pass table, live box, pointing box ---

struct RigaPassaggio {
    QString inizio;   // dd/mm HH:MM, local time
    QString durata;   // "12 min"
    QString el_max;   // "47°"
    QString antenna;  // "SW→NE"
    QString tag;      // "top", "buono" or empty
};
RigaPassaggio riga_passaggio(const Passaggio& p);
QString tag_elevazione(double el_max);

// The four lines of the live box.
QStringList righe_live(const QDateTime& ora_utc, const SottoPunto& sp, const PosizioneAttuale& pos, double raggio_km);

struct Puntamento {
    enum class Stato { Visibile, PrePunta, Nessuno };
    Stato stato = Stato::Nessuno;
    QString principale;
    QString sotto;
    QString colore;  // of both lines
    QString bordo;
    QString sfondo;
};
// The pointing box: above the horizon, else the next rise, else nothing in view.
Puntamento puntamento(const PosizioneAttuale& pos, const QList<Passaggio>& passaggi, const QDateTime& ora_utc);
Puntamento puntamento_iniziale();

// A footprint circle of (latitude, longitude) points as map pieces (x is the
// longitude): a new piece begins wherever the longitude jumps by more than 180.
struct PezziFootprint {
    QList<QList<double>> xs;
    QList<QList<double>> ys;
};
PezziFootprint spezza(const QList<QPair<double, double>>& cerchio);

// --- followed satellites ---

// The choice dialog's names: the loaded ones by code point, else SAT_PREFERITI.
QStringList nomi_scelta(const MappaSatelliti& sats);
// "Preferiti": exactly the listed names that are default names.
QSet<QString> spunta_preferiti(const QStringList& nomi);
// satelliti_scelti.txt: the names sorted, joined by line feeds, no final one.
QByteArray testo_satelliti_scelti(const QSet<QString>& scelti);
bool salva_satelliti_scelti(const QString& cache_dir, const QSet<QString>& scelti);

// --- manual element set ---

inline constexpr const char* TLE_MANUALE_ESEMPIO = "ISS (ZARYA)\n1 25544U ...\n2 25544 ...";

struct EsitoTleManuale {
    bool ok = false;
    QString messaggio;
    QString colore;
    QString nome;
};

// --- the element load (worker) ---

struct EsitoCaricamentoTle {
    MappaSatelliti sats;
    QString messaggio;
    QString errore;  // the worker itself failed (for example the folder could not be made)
};
// Blocking: download when due, load the downloaded and manual sets, add the
// cache's age to the message. Never throws.
EsitoCaricamentoTle carica_tle_cruscotto(const QString& cache_dir, bool forza,
                                         const std::optional<SorgentiTle>& sorgenti = std::nullopt,
                                         ClientHttp* client = nullptr, double timeout_s = 15);

// One load at a time: a request made while one runs is remembered, and one
// more load follows the running one, forced when any remembered one was.
class CodaCaricamenti {
public:
    // True: start a load now (with `forza`). False: remembered for later.
    bool richiedi(bool forza);
    // The running load ended: the next one to start (its force flag), or none.
    std::optional<bool> concluso();
    bool in_corso() const { return m_in_corso; }

private:
    bool m_in_corso = false;
    bool m_atteso = false;
    bool m_atteso_forza = false;
};

// --- Log QSO ---

struct EsitoLoggaQso {
    enum class Tipo { NessunSatellite, NonDisponibile, Chiamato, Errore };
    Tipo tipo;
    QString titolo;  // of the box to show (empty when none)
    QString testo;
};
// Hands `nome` to `logga` after `rilascia` released the grab; `logga` empty
// means the context offers no logging. An exception of `logga` becomes the
// error box.
EsitoLoggaQso logga_qso_satellite(const QString& nome, const std::function<void(const QString&)>& logga,
                                  const std::function<void()>& rilascia);

// --- the dashboard's state ---

struct TickLive {
    QString nome;
    SottoPunto sp;
    double raggio_km = 0;
    PezziFootprint pezzi;
    std::optional<QStringList> live;  // when the look angles exist
    std::optional<Puntamento> punt;
    QString didascalia;
};

// The first texts of the live box and the map caption.
inline constexpr const char* LIVE_INIZIALE = "Posizione live: \u2014";
inline constexpr const char* DIDASCALIA_INIZIALE = "Seleziona un satellite per vederne la posizione";

// What the live box, the pointing box and the caption show after a tick of
// the current satellite: what the tick computed, else their first state (a
// satellite that cannot be propagated now, no observer, nothing loaded), so
// that they never go on describing a satellite that is no longer current.
struct Riquadri {
    std::optional<TickLive> tick;  // the map's moving elements, when the satellite has a position
    QString live;
    Puntamento punt;
    QString didascalia;
};
Riquadri riquadri(const std::optional<TickLive>& t);

class ModelloCruscotto {
public:
    explicit ModelloCruscotto(QString cache_dir);

    // Window state.
    MappaSatelliti sats;
    QList<Passaggio> passaggi;
    QSet<QString> selezionati;
    std::optional<QString> sat_corrente;
    QStringList valori_menu{QStringLiteral("\u2014")};
    QString var_sat = QStringLiteral("\u2014");
    QString var_loc;
    QString var_ore = QStringLiteral("24");
    QString var_elev = QStringLiteral("10");
    QString stato;
    bool ricerca_tutti = false;  // the last search covered every loaded satellite

    const QString& cache_dir() const { return m_cache_dir; }
    QString nome_attivo() const;  // the current satellite, else the shown one

    void aggiorna_menu();
    // Makes `nome` current and recomputes; true when passes were computed.
    bool cambia_sat(const QString& nome);
    // False (status set to the locator message) without an observer.
    bool calcola(const QString& msg = QString());
    QList<RigaPassaggio> righe() const;

    // The finished load: installs the map, refreshes the selector and computes.
    // False when nothing was computed (worker failure or no observer).
    bool installa(const EsitoCaricamentoTle& esito);
    QString stato_caricamento(bool forza) const;

    // The live tick at `ora_utc`; no value when there is nothing to draw.
    std::optional<TickLive> tick(const QDateTime& ora_utc) const;

    // The choice dialog's OK: the followed set becomes `spuntati`, written to
    // the file (a failure ignored), then the selector and the passes refresh.
    bool applica_scelta(const QSet<QString>& spuntati);

    // The manual dialog's Save. On success the name is followed, shown and
    // current; the caller then starts a normal load.
    EsitoTleManuale salva_manuale(const QString& testo);

private:
    QString m_cache_dir;
};

}  // namespace zok
