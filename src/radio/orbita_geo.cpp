#include "radio/orbita_geo.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zok {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double RAD = 180.0 / PI;
constexpr double MS_GIORNO = 86400000.0;
constexpr double JD_UNIX = 2440587.5;

// WGS84
constexpr double WGS84_A = 6378.137;
constexpr double WGS84_F = 1.0 / 298.257223563;
constexpr double WGS84_E2 = WGS84_F * (2.0 - WGS84_F);

// WGS72 radius and gravity, for the extent of an orbit
constexpr double WGS72_RE = 6378.135;
constexpr double WGS72_MU = 398600.8;
constexpr double OMEGA_TERRA = 7.292115146706979e-5;  // rad/s

void teme_in_ecef(const double r[3], double gmst, double out[3]) {
    const double c = std::cos(gmst), s = std::sin(gmst);
    out[0] = c * r[0] + s * r[1];
    out[1] = -s * r[0] + c * r[1];
    out[2] = r[2];
}

Vista vista_da_ecef(const Osservatore& o, const double sat[3]) {
    const double dx = sat[0] - o.ecef[0], dy = sat[1] - o.ecef[1], dz = sat[2] - o.ecef[2];
    const double e = -o.sinlon * dx + o.coslon * dy;
    const double n = -o.sinlat * o.coslon * dx - o.sinlat * o.sinlon * dy + o.coslat * dz;
    const double u = o.coslat * o.coslon * dx + o.coslat * o.sinlon * dy + o.sinlat * dz;
    Vista v;
    v.dist_km = std::sqrt(dx * dx + dy * dy + dz * dz);
    v.el = std::atan2(u, std::hypot(e, n)) * RAD;
    double az = std::atan2(e, n) * RAD;
    if (az < 0.0) az += 360.0;
    if (az >= 360.0) az -= 360.0;
    v.az = az;
    return v;
}

}  // namespace

SatellitePtr crea_satellite(const QString& nome, const QString& l1, const QString& l2, QString* errore) {
    auto s = std::make_shared<SatelliteOrbita>();
    s->nome = nome;
    if (!sgp4::da_tle(l1, l2, s->rec, errore)) return nullptr;
    return s;
}

// --- instants ---

Istante Istante::da_msecs(qint64 ms_unix) {
    const qint64 giorni = ms_unix >= 0 ? ms_unix / 86400000 : -((-ms_unix + 86399999) / 86400000);
    Istante t;
    t.jd = JD_UNIX + double(giorni);
    t.fr = double(ms_unix - giorni * 86400000) / MS_GIORNO;
    return t;
}

Istante Istante::da_datetime(const QDateTime& dt) { return da_msecs(dt.toMSecsSinceEpoch()); }

Istante Istante::adesso() { return da_datetime(adesso_utc()); }

QDateTime Istante::in_datetime() const {
    const double giorni = std::floor(jd - JD_UNIX + 0.5);  // jd ends in .5 for whole days since the Unix epoch
    const double resto = (jd - JD_UNIX - giorni) + fr;
    const qint64 ms = qint64(giorni) * 86400000 + qint64(std::llround(resto * MS_GIORNO));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

Istante Istante::piu_secondi(double s) const {
    Istante t = *this;
    t.fr += s / 86400.0;
    const double d = std::floor(t.fr);
    t.jd += d;
    t.fr -= d;
    return t;
}

double Istante::secondi_da(const Istante& altro) const {
    return ((jd - altro.jd) + (fr - altro.fr)) * 86400.0;
}

double Istante::minuti_da_epoca(const sgp4::Satrec& s) const {
    return (jd - s.jdsatepoch) * 1440.0 + (fr - s.jdsatepochF) * 1440.0;
}

// --- observer and frames ---

Osservatore Osservatore::da_gradi(double lat, double lon, double elev_m) {
    Osservatore o;
    o.lat_rad = lat / RAD;
    o.lon_rad = lon / RAD;
    o.alt_km = elev_m / 1000.0;
    o.sinlat = std::sin(o.lat_rad);
    o.coslat = std::cos(o.lat_rad);
    o.sinlon = std::sin(o.lon_rad);
    o.coslon = std::cos(o.lon_rad);
    const double n = WGS84_A / std::sqrt(1.0 - WGS84_E2 * o.sinlat * o.sinlat);
    o.ecef[0] = (n + o.alt_km) * o.coslat * o.coslon;
    o.ecef[1] = (n + o.alt_km) * o.coslat * o.sinlon;
    o.ecef[2] = (n * (1.0 - WGS84_E2) + o.alt_km) * o.sinlat;
    return o;
}

bool posizione_ecef(const SatelliteOrbita& s, const Istante& t, double ecef[3]) {
    double r[3], v[3];
    if (sgp4::propaga(s.rec, t.minuti_da_epoca(s.rec), r, v) != 0) return false;
    teme_in_ecef(r, sgp4::gstime(t.jd + t.fr), ecef);
    return std::isfinite(ecef[0]) && std::isfinite(ecef[1]) && std::isfinite(ecef[2]);
}

std::optional<Vista> vista(const SatelliteOrbita& s, const Osservatore& o, const Istante& t) {
    double p[3];
    if (!posizione_ecef(s, t, p)) return std::nullopt;
    return vista_da_ecef(o, p);
}

Geodetico ecef_in_geodetico(const double p[3]) {
    const double x = p[0], y = p[1], z = p[2];
    const double lon = std::atan2(y, x);
    const double r = std::hypot(x, y);
    double lat = std::atan2(z, r * (1.0 - WGS84_E2));
    for (int k = 0; k < 20; ++k) {
        const double sl = std::sin(lat);
        const double n = WGS84_A / std::sqrt(1.0 - WGS84_E2 * sl * sl);
        const double nuova = std::atan2(z + WGS84_E2 * n * sl, r);
        const bool fermo = std::fabs(nuova - lat) < 1e-14;
        lat = nuova;
        if (fermo) break;
    }
    const double sl = std::sin(lat), cl = std::cos(lat);
    const double n = WGS84_A / std::sqrt(1.0 - WGS84_E2 * sl * sl);
    const double h = r * cl + z * sl - WGS84_A * WGS84_A / n;
    return {lat * RAD, lon * RAD, h};
}

std::optional<Geodetico> geodetico(const SatelliteOrbita& s, const Istante& t) {
    double p[3];
    if (!posizione_ecef(s, t, p)) return std::nullopt;
    return ecef_in_geodetico(p);
}

// --- events ---

namespace {

struct Campione {
    double t;   // seconds from the start of the window
    double f;   // elevation minus the threshold, degrees
};

class Ricerca {
public:
    Ricerca(const SatelliteOrbita& s, const Osservatore& o, const Istante& t0, double soglia)
        : m_s(s), m_o(o), m_t0(t0), m_soglia(soglia) {
        m_r_oss = std::sqrt(o.ecef[0] * o.ecef[0] + o.ecef[1] * o.ecef[1] + o.ecef[2] * o.ecef[2]);
        // The widest cone from the Earth's centre in which the satellite can
        // stand above the threshold, with a margin for the ellipsoid.
        const double n = s.rec.no_unkozai / 60.0;  // rad/s
        const double e = std::clamp(s.rec.ecco, 0.0, 0.99);
        const double a = std::cbrt(WGS72_MU / (n * n));
        const double r_apo = a * (1.0 + e) * 1.05 + 100.0;
        const double el = std::clamp(soglia - 3.0, -89.0, 89.0) / RAD;
        const double c = std::clamp(m_r_oss * std::cos(el) / r_apo, -1.0, 1.0);
        m_psi_lim = std::acos(c) - el;
        const double w_sat = n * (1.0 + e) * (1.0 + e) / std::pow(1.0 - e * e, 1.5) * 1.25;
        m_w_max = w_sat + OMEGA_TERRA * 1.05;
        m_ha_salto = std::isfinite(m_psi_lim) && std::isfinite(m_w_max) && m_w_max > 0 && a > WGS72_RE * 0.5;
    }

    // f at t; false when the propagation fails. `psi` is the angle at the
    // Earth's centre between the observer and the satellite.
    bool valuta(double t, double& f, double* psi = nullptr) {
        double p[3];
        if (!posizione_ecef(m_s, m_t0.piu_secondi(t), p)) return false;
        f = vista_da_ecef(m_o, p).el - m_soglia;
        if (psi) {
            const double rs = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const double c = (p[0] * m_o.ecef[0] + p[1] * m_o.ecef[1] + p[2] * m_o.ecef[2]) / (rs * m_r_oss);
            *psi = std::acos(std::clamp(c, -1.0, 1.0));
        }
        return true;
    }

    // How far ahead the satellite certainly stays below the threshold.
    double salto_sicuro(double psi) const {
        constexpr double margine = 2.0 / RAD;
        if (!m_ha_salto || psi <= m_psi_lim + margine) return 0.0;
        return (psi - m_psi_lim - margine / 2) / m_w_max;
    }

    bool massimo(double a, double b, double& tm, double& fm) {
        constexpr double g = 0.6180339887498949;
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double f1, f2;
        if (!valuta(x1, f1) || !valuta(x2, f2)) return false;
        while (b - a > 0.01) {
            if (f1 < f2) {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                if (!valuta(x2, f2)) return false;
            } else {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                if (!valuta(x1, f1)) return false;
            }
        }
        tm = (a + b) / 2;
        return valuta(tm, fm);
    }

    // The crossing of zero between a (whose side is `sopra_a`) and b.
    bool radice(double a, double b, bool sopra_a, double& t) {
        while (b - a > 0.05) {
            const double m = (a + b) / 2;
            double fm;
            if (!valuta(m, fm)) return false;
            if ((fm > 0) == sopra_a)
                a = m;
            else
                b = m;
        }
        t = (a + b) / 2;
        return true;
    }

private:
    const SatelliteOrbita& m_s;
    const Osservatore& m_o;
    Istante m_t0;
    double m_soglia;
    double m_r_oss = 0, m_psi_lim = 0, m_w_max = 0;
    bool m_ha_salto = false;
};

}  // namespace

std::optional<std::vector<Evento>> trova_eventi(const SatelliteOrbita& s, const Osservatore& o, const Istante& t0,
                                                const Istante& t1, double soglia_gradi) {
    std::vector<Evento> eventi;
    const double durata = t1.secondi_da(t0);
    if (!(durata > 0) || !std::isfinite(soglia_gradi)) return eventi;
    constexpr double PASSO = 30.0;
    constexpr double SALTO_MAX = 3600.0;

    Ricerca r(s, o, t0, soglia_gradi);
    std::vector<Campione> camp;
    camp.reserve(size_t(durata / PASSO) + 2);
    for (double t = 0.0;;) {
        double f, psi;
        if (!r.valuta(t, f, &psi)) return std::nullopt;
        camp.push_back({t, f});
        if (t >= durata) break;
        const double dt = std::max(PASSO, std::min(r.salto_sicuro(psi), SALTO_MAX));
        t = std::min(t + dt, durata);
    }

    // Maxima between samples, found even when both neighbours are below the
    // threshold, so that short passes are not missed.
    std::vector<Campione> punti;
    std::vector<double> culmini;
    punti.reserve(camp.size() + 16);
    for (size_t i = 0; i < camp.size(); ++i) {
        if (i > 0 && i + 1 < camp.size() && camp[i].f > camp[i - 1].f && camp[i].f >= camp[i + 1].f) {
            const double a = std::max(camp[i - 1].t, camp[i].t - PASSO);
            const double b = std::min(camp[i + 1].t, camp[i].t + PASSO);
            double tm, fm;
            if (!r.massimo(a, b, tm, fm)) return std::nullopt;
            if (fm < camp[i].f) {
                tm = camp[i].t;
                fm = camp[i].f;
            }
            if (fm > 0) {
                culmini.push_back(tm);
                if (tm < camp[i].t) {
                    punti.push_back({tm, fm});
                    punti.push_back(camp[i]);
                } else if (tm > camp[i].t) {
                    punti.push_back(camp[i]);
                    punti.push_back({tm, fm});
                } else {
                    punti.push_back(camp[i]);
                }
                continue;
            }
        }
        punti.push_back(camp[i]);
    }

    struct EventoRel {
        double t;
        int tipo;
    };
    std::vector<EventoRel> rel;
    for (double tm : culmini) rel.push_back({tm, EVENTO_CULMINE});
    for (size_t i = 0; i + 1 < punti.size(); ++i) {
        const bool sopra_a = punti[i].f > 0, sopra_b = punti[i + 1].f > 0;
        if (sopra_a == sopra_b || punti[i + 1].t <= punti[i].t) continue;
        double t;
        if (!r.radice(punti[i].t, punti[i + 1].t, sopra_a, t)) return std::nullopt;
        rel.push_back({t, sopra_a ? EVENTO_TRAMONTO : EVENTO_ALBA});
    }
    std::stable_sort(rel.begin(), rel.end(), [](const EventoRel& a, const EventoRel& b) { return a.t < b.t; });
    eventi.reserve(rel.size());
    for (const auto& e : rel) eventi.push_back({t0.piu_secondi(e.t), e.tipo});
    return eventi;
}

}  // namespace zok
