#pragma once
// SGP4/SDP4 orbit propagator for two-line element sets: the near-earth model
// and the deep-space model with lunar-solar terms and the 12 h and 24 h
// resonances. WGS72 constants, improved operation mode. Positions in km and
// velocities in km/s in the TEME frame.

#include <QString>

namespace zok::sgp4 {

// Error codes of a propagation (0 = none).
enum CodiceErrore : int {
    ERR_NESSUNO = 0,
    ERR_ECCENTRICITA_MEDIA = 1,     // mean eccentricity out of [-0.001, 1)
    ERR_MOTO_MEDIO = 2,             // mean motion not positive
    ERR_ECCENTRICITA_PERTURBATA = 3,// perturbed eccentricity out of [0, 1]
    ERR_SEMILATO_RETTO = 4,         // semi-latus rectum negative
    ERR_SUBORBITALE = 5,            // epoch elements sub-orbital (kept for the code list)
    ERR_DECADUTO = 6,               // the satellite has decayed
};

// The state of one satellite: the elements read from the two lines and every
// coefficient set up once by the initialisation.
struct Satrec {
    // identity and epoch
    QString satnum;
    int epochyr = 0;           // two-digit year
    double epochdays = 0;
    double jdsatepoch = 0;     // Julian date of the epoch, whole part (…​.5)
    double jdsatepochF = 0;    // and its fraction of a day
    // elements (radians, rad/min)
    double ndot = 0, nddot = 0, bstar = 0;
    double inclo = 0, nodeo = 0, ecco = 0, argpo = 0, mo = 0, no_kozai = 0;
    int error = 0;             // code of the initialisation

    // near-earth
    int isimp = 0;
    char method = 'n';
    double aycof = 0, con41 = 0, cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0, delmo = 0, eta = 0,
           argpdot = 0, omgcof = 0, sinmao = 0, t = 0, t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0,
           x1mth2 = 0, x7thm1 = 0, mdot = 0, nodedot = 0, xlcof = 0, xmcof = 0, nodecf = 0;
    // deep space
    int irez = 0;
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0,
           d5421 = 0, d5433 = 0, dedt = 0, del1 = 0, del2 = 0, del3 = 0, didt = 0, dmdt = 0, dnodt = 0,
           domdt = 0, e3 = 0, ee2 = 0, peo = 0, pgho = 0, pho = 0, pinco = 0, plo = 0, se2 = 0, se3 = 0,
           sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0, si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0,
           gsto = 0, xfact = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0, xi2 = 0, xi3 = 0, xl2 = 0,
           xl3 = 0, xl4 = 0, xlamo = 0, zmol = 0, zmos = 0;
    double no_unkozai = 0;
};

// Greenwich mean sidereal time (IAU-82) in radians, 0..2pi, of a UT1 Julian date.
double gstime(double jdut1);

// Julian date (whole part ending in .5, and fraction) of a calendar date and time.
void jday(int anno, int mese, int giorno, int ora, int minuto, double sec, double& jd, double& jd_frazione);

// Sets up `s` from its elements (already in radians and rad/min) for an epoch
// given in days since 1949 December 31 00:00 UT. False, with s.error set, when
// the elements cannot be propagated.
bool sgp4init(double epoch, Satrec& s);

// Reads two element lines (fixed columns) and initialises the satellite.
// False with a readable reason in `errore` when a line cannot be used.
bool da_tle(const QString& riga1, const QString& riga2, Satrec& s, QString* errore = nullptr);

// Position (km) and velocity (km/s) at `tsince` minutes from the epoch; the
// answer is the error code, 0 when all went well. r and v are still filled for
// the decayed case (code 6), as the algorithm does. The satellite is only read:
// the resonance integration restarts from the epoch on every call, which gives
// the same numbers as carrying it on from an earlier call.
int propaga(const Satrec& s, double tsince, double r[3], double v[3]);

}  // namespace zok::sgp4
