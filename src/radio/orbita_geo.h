#pragma once
// What the satellite engine needs of the propagator: satellites built from
// element lines, instants, a WGS84 observer, topocentric look angles, the
// geodetic sub-point and the finder of rise, culmination and set.
// Time scales: UTC is taken as UT1 (no leap-second table, no polar motion);
// GMST is IAU-82, the orbit WGS72, the observer and sub-point WGS84.

#include "radio/sgp4.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace zok {

struct SatelliteOrbita {
    QString nome;
    sgp4::Satrec rec;
};
using SatellitePtr = std::shared_ptr<const SatelliteOrbita>;

// A satellite from its name and two element lines; null, with the reason in
// `errore`, when the lines cannot be used.
SatellitePtr crea_satellite(const QString& nome, const QString& l1, const QString& l2, QString* errore = nullptr);

// An instant as a Julian date split into a whole part (ending in .5) and the
// fraction of the day, which keeps microseconds over the whole range.
struct Istante {
    double jd = 0;
    double fr = 0;
    static Istante da_msecs(qint64 ms_unix);
    static Istante da_datetime(const QDateTime& dt);
    static Istante adesso();  // the program's clock
    QDateTime in_datetime() const;  // UTC, to the millisecond
    Istante piu_secondi(double s) const;
    double secondi_da(const Istante& altro) const;  // this minus altro
    double minuti_da_epoca(const sgp4::Satrec& s) const;
};

// An observer on the WGS84 ellipsoid.
struct Osservatore {
    double lat_rad = 0, lon_rad = 0, alt_km = 0;
    double sinlat = 0, coslat = 1, sinlon = 0, coslon = 1;
    double ecef[3] = {0, 0, 0};  // km
    static Osservatore da_gradi(double lat, double lon, double elev_m);
};

struct Vista {
    double el;       // degrees, negative below the horizon
    double az;       // degrees clockwise from true north, 0..360
    double dist_km;
};

struct Geodetico {
    double lat;  // degrees
    double lon;  // degrees, -180..180
    double alt_km;
};

// Earth-fixed position (km) at an instant; false when the propagation fails.
bool posizione_ecef(const SatelliteOrbita& s, const Istante& t, double ecef[3]);
std::optional<Vista> vista(const SatelliteOrbita& s, const Osservatore& o, const Istante& t);
std::optional<Geodetico> geodetico(const SatelliteOrbita& s, const Istante& t);
Geodetico ecef_in_geodetico(const double ecef[3]);

enum TipoEvento : int { EVENTO_ALBA = 0, EVENTO_CULMINE = 1, EVENTO_TRAMONTO = 2 };
struct Evento {
    Istante t;
    int tipo;
};

// Rise above `soglia_gradi`, culmination and set between t0 and t1, in time
// order, each to about 0.1 s. No value when the satellite cannot be propagated
// over the window.
std::optional<std::vector<Evento>> trova_eventi(const SatelliteOrbita& s, const Osservatore& o, const Istante& t0,
                                                const Istante& t1, double soglia_gradi);

}  // namespace zok
