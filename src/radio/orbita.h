#pragma once
// The satellite engine: the two-line element cache (downloaded amateur group
// and sets entered by hand), satellite maps, pass prediction, the current
// position of a satellite, its sub-point and its footprint. No window and no
// state between calls: the state is the files of the cache folder.

#include "radio/orbita_geo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zok {

class ClientHttp;

// The 18 satellites followed by default, in order.
inline const std::array<const char*, 18> SAT_PREFERITI = {
    "ISS (ZARYA)", "SO-50",   "AO-91",   "PO-101",  "RS-44",   "CAS-4A",  "CAS-4B",  "FO-29",   "JO-97",
    "MESAT-1",     "TEVEL-1", "TEVEL-2", "TEVEL-3", "TEVEL-4", "TEVEL-5", "TEVEL-6", "TEVEL-7", "TEVEL-8"};
QStringList sat_preferiti();

// Radius of the spherical Earth of the footprint computations, km.
inline constexpr double R_TERRA_KM = 6371.0;

// True when the orbit propagator can be used (checked once at start).
extern const bool PROPAGATORE_OK;

// --- satellite maps ---

// Satellite name to satellite, in the order names first appear; a later
// satellite of the same name replaces the earlier one in its place.
class MappaSatelliti {
public:
    void inserisci(SatellitePtr s);
    SatellitePtr trova(const QString& nome) const;
    bool contiene(const QString& nome) const { return m_indice.contains(nome); }
    qsizetype size() const { return m_lista.size(); }
    bool isEmpty() const { return m_lista.isEmpty(); }
    QStringList nomi() const;
    const QList<SatellitePtr>& satelliti() const { return m_lista; }
    QList<SatellitePtr>::const_iterator begin() const { return m_lista.cbegin(); }
    QList<SatellitePtr>::const_iterator end() const { return m_lista.cend(); }

private:
    QList<SatellitePtr> m_lista;
    QHash<QString, qsizetype> m_indice;
};

// The satellites of an element text in the three-line form (see carica_satelliti).
MappaSatelliti satelliti_da_testo(const QString& testo);

// --- element checks ---

// The check digit of an element line: the digits of its first 68 characters,
// each minus counting 1, modulo 10.
int cifra_controllo_tle(QStringView riga);
// A whole element line: 69 characters whose last is its check digit.
bool riga_tle_integra(QStringView riga);

// An element text read set by set: the satellites, the sets whose two lines
// are whole, those dropped (a check digit that does not add up, a line cut
// short), and whether the text ends inside a set (an answer cut short).
struct LetturaTle {
    MappaSatelliti mappa;
    int set_validi = 0;
    int scartati = 0;
    bool ultimo_troncato = false;
};
LetturaTle leggi_testo_tle(const QString& testo);

// Why a hand-entered set cannot be an orbit: a line that is not whole, two
// catalogue numbers, an inclination outside 0-180 degrees, an eccentricity
// that is no fraction below 1, a mean motion not above 0 and below 17
// revolutions a day. Empty when the set is sound.
QString difetto_set_tle(const QString& l1, const QString& l2);

// --- the element cache ---

inline constexpr const char* TLE_FILE_SCARICATO = "tle_amateur.txt";
inline constexpr const char* TLE_FILE_MANUALI = "tle_manuali.txt";
inline constexpr const char* FILE_SATELLITI_SCELTI = "satelliti_scelti.txt";
inline constexpr const char* TLE_CARTELLA = ".adif_zok_tle";  // in the home folder

// The two element sources: Celestrak's amateur group first, AMSAT's file as
// the fallback. Their hosts are settings ("tle_host", "tle_host_alt").
inline constexpr const char* TLE_HOST = "celestrak.org";
inline constexpr const char* TLE_HOST_ALT = "www.amsat.org";
inline constexpr const char* TLE_PERCORSO = "/NORAD/elements/gp.php?GROUP=amateur&FORMAT=tle";
inline constexpr const char* TLE_PERCORSO_ALT = "/tle/current/nasabare.txt";
inline constexpr const char* TLE_USER_AGENT = "ADIF-ZOK/2.4";

struct SorgentiTle {
    QString schema = QStringLiteral("https");
    QString host = QString::fromLatin1(TLE_HOST);          // may carry ":port"
    QString host_alt = QString::fromLatin1(TLE_HOST_ALT);
    QUrl url() const;      // TLE_URL
    QUrl url_alt() const;  // TLE_URL_ALT
};
// The sources with the hosts of the settings file, else the defaults.
SorgentiTle sorgenti_tle();

// The cache folder the dashboard uses: .adif_zok_tle in the home folder.
QString cartella_cache_tle();

struct EsitoScaricoTle {
    std::optional<QString> path;  // tle_amateur.txt, when usable
    bool aggiornate = false;      // a download happened in this call
    QString messaggio;
    QString errore;  // set (and the rest empty) when the cache folder could not be created
};

// Returns a usable downloaded file, downloading when it is missing, older than
// `max_age_ore` hours or `forza` is set. An answer replaces the cache only when
// it holds whole element sets, does not end inside a set and holds at least
// half the sets of the cache it would replace; otherwise the cache stays and
// the message says why. Blocking: run it on a worker.
EsitoScaricoTle scarica_tle(const QString& cache_dir, double max_age_ore = 6, bool forza = false,
                            double timeout_s = 15, const std::optional<SorgentiTle>& sorgenti = std::nullopt,
                            ClientHttp* client = nullptr);

// The satellite map of one element file; empty when it cannot be read.
MappaSatelliti carica_satelliti(const QString& tle_path);

struct EsitoSalvaTle {
    bool ok = false;
    QString messaggio;
    QString errore;  // set when the folder or tle_manuali.txt could not be read or written
};
// Validates one manual set and stores it in tle_manuali.txt, replacing a
// manual set whose name differs at most in letter case.
EsitoSalvaTle salva_tle_manuale(const QString& cache_dir, const QString& nome, const QString& l1,
                                const QString& l2);

// The downloaded file's satellites (when a path is given) merged with the
// manual sets: a manual set wins over a downloaded one of exactly its name.
MappaSatelliti carica_satelliti_e_manuali(const QString& cache_dir,
                                          const std::optional<QString>& path_celestrak = std::nullopt);

// Age of tle_amateur.txt in hours by the program's clock; no value when missing.
std::optional<double> eta_cache_ore(const QString& cache_dir);

// The satellites the dashboard follows (satelliti_scelti.txt), else SAT_PREFERITI.
QStringList leggi_satelliti_scelti(const QString& cache_dir);

// --- passes and positions ---

struct Passaggio {
    QString sat;
    QDateTime aos;
    QDateTime max;
    QDateTime los;
    double durata_min = 0;
    double el_max = 0;
    double az_aos = 0;
    double az_max = 0;
    double az_los = 0;
};

// Passes over the observer in the next `ore` hours, sorted by rise time.
QList<Passaggio> prossimi_passaggi(const MappaSatelliti& sats, double lat, double lon, double elev_m = 0.0,
                                   double ore = 24, double elev_min = 10.0,
                                   const std::optional<QSet<QString>>& solo = std::nullopt,
                                   int max_passaggi = 200);

struct PosizioneAttuale {
    double el;       // degrees, one decimal (negative below the horizon)
    double az;       // degrees, one decimal
    double dist_km;  // whole km
};
std::optional<PosizioneAttuale> posizione_attuale(const SatelliteOrbita& sat, double lat, double lon,
                                                  double elev_m = 0.0);

struct SottoPunto {
    double lat;
    double lon;
    double alt_km;
};
std::optional<SottoPunto> subpoint(const SatelliteOrbita& sat, const QDateTime& quando_dt);

double raggio_footprint_km(double alt_km);
QList<QPair<double, double>> cerchio_footprint(double lat0, double lon0, double raggio_km, int punti = 90);

// 16-point compass name of an azimuth; halves go up (11.25 gives "NNE").
QString punto_cardinale(std::optional<double> azimut);

}  // namespace zok
