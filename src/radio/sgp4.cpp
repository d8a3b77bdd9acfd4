// SGP4/SDP4 after the published model (Hoots and Roehrich, with the 2006
// revision by Vallado, Crawford, Hujsak and Kelso): WGS72, improved mode.
#include "radio/sgp4.h"

#include <cmath>
#include <numbers>

namespace zok::sgp4 {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DUEPI = 2.0 * PI;
constexpr double DEG2RAD = PI / 180.0;
constexpr double X2O3 = 2.0 / 3.0;

// WGS72
constexpr double MU = 398600.8;
constexpr double RE = 6378.135;
constexpr double radice(double x) {
    double y = x > 1.0 ? x : 1.0;
    for (int i = 0; i < 200; ++i) {
        const double z = 0.5 * (y + x / y);
        if (z == y) break;
        y = z;
    }
    return y;
}
constexpr double XKE = 60.0 / radice(RE * RE * RE / MU);
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3OJ2 = J3 / J2;

// Lunar-solar terms shared by the initialisation.
struct TerminiDs {
    double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, emsq, gam, rtemsq;
    double s1, s2, s3, s4, s5, s6, s7, ss1, ss2, ss3, ss4, ss5, ss6, ss7;
    double sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
    double nm, em;
};

void dscom(double epoch, double ep, double argpp, double tc, double inclp, double nodep, double np,
           TerminiDs& d, Satrec& s) {
    constexpr double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7,
                     zsinis = 0.39785416, zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;

    d.nm = np;
    d.em = ep;
    d.snodm = std::sin(nodep);
    d.cnodm = std::cos(nodep);
    d.sinomm = std::sin(argpp);
    d.cosomm = std::cos(argpp);
    d.sinim = std::sin(inclp);
    d.cosim = std::cos(inclp);
    d.emsq = d.em * d.em;
    const double betasq = 1.0 - d.emsq;
    d.rtemsq = std::sqrt(betasq);

    s.peo = 0.0;
    s.pinco = 0.0;
    s.plo = 0.0;
    s.pgho = 0.0;
    s.pho = 0.0;
    d.day = epoch + 18261.5 + tc / 1440.0;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * d.day, DUEPI);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    d.gam = 5.8351514 + 0.0019443680 * d.day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    zx = d.gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
    double zcosh = d.cnodm, zsinh = d.snodm, cc = c1ss;
    const double xnoi = 1.0 / d.nm;

    for (int lsflg = 1; lsflg <= 2; ++lsflg) {
        const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        const double a8 = zsing * zsini;
        const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        const double a10 = zcosg * zsini;
        const double a2 = d.cosim * a7 + d.sinim * a8;
        const double a4 = d.cosim * a9 + d.sinim * a10;
        const double a5 = -d.sinim * a7 + d.cosim * a8;
        const double a6 = -d.sinim * a9 + d.cosim * a10;

        const double x1 = a1 * d.cosomm + a2 * d.sinomm;
        const double x2 = a3 * d.cosomm + a4 * d.sinomm;
        const double x3 = -a1 * d.sinomm + a2 * d.cosomm;
        const double x4 = -a3 * d.sinomm + a4 * d.cosomm;
        const double x5 = a5 * d.sinomm;
        const double x6 = a6 * d.sinomm;
        const double x7 = a5 * d.cosomm;
        const double x8 = a6 * d.cosomm;

        d.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        d.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        d.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        d.z1 = 3.0 * (a1 * a1 + a2 * a2) + d.z31 * d.emsq;
        d.z2 = 6.0 * (a1 * a3 + a2 * a4) + d.z32 * d.emsq;
        d.z3 = 3.0 * (a3 * a3 + a4 * a4) + d.z33 * d.emsq;
        d.z11 = -6.0 * a1 * a5 + d.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        d.z12 = -6.0 * (a1 * a6 + a3 * a5) + d.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        d.z13 = -6.0 * a3 * a6 + d.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        d.z21 = 6.0 * a2 * a5 + d.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        d.z22 = 6.0 * (a4 * a5 + a2 * a6) + d.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        d.z23 = 6.0 * a4 * a6 + d.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        d.z1 = d.z1 + d.z1 + betasq * d.z31;
        d.z2 = d.z2 + d.z2 + betasq * d.z32;
        d.z3 = d.z3 + d.z3 + betasq * d.z33;
        d.s3 = cc * xnoi;
        d.s2 = -0.5 * d.s3 / d.rtemsq;
        d.s4 = d.s3 * d.rtemsq;
        d.s1 = -15.0 * d.em * d.s4;
        d.s5 = x1 * x3 + x2 * x4;
        d.s6 = x2 * x3 + x1 * x4;
        d.s7 = x2 * x4 - x1 * x3;

        if (lsflg == 1) {
            d.ss1 = d.s1; d.ss2 = d.s2; d.ss3 = d.s3; d.ss4 = d.s4; d.ss5 = d.s5; d.ss6 = d.s6; d.ss7 = d.s7;
            d.sz1 = d.z1; d.sz2 = d.z2; d.sz3 = d.z3;
            d.sz11 = d.z11; d.sz12 = d.z12; d.sz13 = d.z13;
            d.sz21 = d.z21; d.sz22 = d.z22; d.sz23 = d.z23;
            d.sz31 = d.z31; d.sz32 = d.z32; d.sz33 = d.z33;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            zcosh = zcoshl * d.cnodm + zsinhl * d.snodm;
            zsinh = d.snodm * zcoshl - d.cnodm * zsinhl;
            cc = c1l;
        }
    }

    s.zmol = std::fmod(4.7199672 + 0.22997150 * d.day - d.gam, DUEPI);
    s.zmos = std::fmod(6.2565837 + 0.017201977 * d.day, DUEPI);

    // solar terms
    s.se2 = 2.0 * d.ss1 * d.ss6;
    s.se3 = 2.0 * d.ss1 * d.ss7;
    s.si2 = 2.0 * d.ss2 * d.sz12;
    s.si3 = 2.0 * d.ss2 * (d.sz13 - d.sz11);
    s.sl2 = -2.0 * d.ss3 * d.sz2;
    s.sl3 = -2.0 * d.ss3 * (d.sz3 - d.sz1);
    s.sl4 = -2.0 * d.ss3 * (-21.0 - 9.0 * d.emsq) * zes;
    s.sgh2 = 2.0 * d.ss4 * d.sz32;
    s.sgh3 = 2.0 * d.ss4 * (d.sz33 - d.sz31);
    s.sgh4 = -18.0 * d.ss4 * zes;
    s.sh2 = -2.0 * d.ss2 * d.sz22;
    s.sh3 = -2.0 * d.ss2 * (d.sz23 - d.sz21);

    // lunar terms
    s.ee2 = 2.0 * d.s1 * d.s6;
    s.e3 = 2.0 * d.s1 * d.s7;
    s.xi2 = 2.0 * d.s2 * d.z12;
    s.xi3 = 2.0 * d.s2 * (d.z13 - d.z11);
    s.xl2 = -2.0 * d.s3 * d.z2;
    s.xl3 = -2.0 * d.s3 * (d.z3 - d.z1);
    s.xl4 = -2.0 * d.s3 * (-21.0 - 9.0 * d.emsq) * zel;
    s.xgh2 = 2.0 * d.s4 * d.z32;
    s.xgh3 = 2.0 * d.s4 * (d.z33 - d.z31);
    s.xgh4 = -18.0 * d.s4 * zel;
    s.xh2 = -2.0 * d.s2 * d.z22;
    s.xh3 = -2.0 * d.s2 * (d.z23 - d.z21);
}

// Lunar-solar periodics applied to the elements at time t (minutes).
void dpper(const Satrec& s, double t, double& ep, double& inclp, double& nodep, double& argpp, double& mp) {
    constexpr double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;

    double zm = s.zmos + zns * t;
    double zf = zm + 2.0 * zes * std::sin(zm);
    double sinzf = std::sin(zf);
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = s.se2 * f2 + s.se3 * f3;
    const double sis = s.si2 * f2 + s.si3 * f3;
    const double sls = s.sl2 * f2 + s.sl3 * f3 + s.sl4 * sinzf;
    const double sghs = s.sgh2 * f2 + s.sgh3 * f3 + s.sgh4 * sinzf;
    const double shs = s.sh2 * f2 + s.sh3 * f3;

    zm = s.zmol + znl * t;
    zf = zm + 2.0 * zel * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = s.ee2 * f2 + s.e3 * f3;
    const double sil = s.xi2 * f2 + s.xi3 * f3;
    const double sll = s.xl2 * f2 + s.xl3 * f3 + s.xl4 * sinzf;
    const double sghl = s.xgh2 * f2 + s.xgh3 * f3 + s.xgh4 * sinzf;
    const double shll = s.xh2 * f2 + s.xh3 * f3;

    double pe = ses + sel;
    double pinc = sis + sil;
    double pl = sls + sll;
    double pgh = sghs + sghl;
    double ph = shs + shll;

    pe -= s.peo;
    pinc -= s.pinco;
    pl -= s.plo;
    pgh -= s.pgho;
    ph -= s.pho;
    inclp += pinc;
    ep += pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);

    if (inclp >= 0.2) {
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp += pgh;
        nodep += ph;
        mp += pl;
    } else {
        // Lyddane's modification for low inclinations
        const double sinop = std::sin(nodep);
        const double cosop = std::cos(nodep);
        double alfdp = sinip * sinop;
        double betdp = sinip * cosop;
        const double dalf = ph * cosop + pinc * cosip * sinop;
        const double dbet = -ph * sinop + pinc * cosip * cosop;
        alfdp += dalf;
        betdp += dbet;
        nodep = std::fmod(nodep, DUEPI);
        double xls = mp + argpp + cosip * nodep;
        const double dls = pl + pgh - pinc * nodep * sinip;
        xls += dls;
        const double xnoh = nodep;
        nodep = std::atan2(alfdp, betdp);
        if (std::fabs(xnoh - nodep) > PI) {
            if (nodep < xnoh)
                nodep += DUEPI;
            else
                nodep -= DUEPI;
        }
        mp += pl;
        argpp = xls - mp - cosip * nodep;
    }
}

void dsinit(const TerminiDs& d, double tc, double xpidot, double& em, double& argpm, double& inclm, double& mm,
            double& nm, double& nodem, double& xli, double& xni, Satrec& s) {
    constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7, root22 = 1.7891679e-6,
                     root44 = 7.3636953e-9, root54 = 2.1765803e-9, rptim = 4.37526908801129966e-3,
                     root32 = 3.7393792e-7, root52 = 1.1428639e-7, znl = 1.5835218e-4, zns = 1.19459e-5;
    const double cosim = d.cosim, sinim = d.sinim;
    double emsq = d.emsq;
    const double t = 0.0;

    s.irez = 0;
    if (nm < 0.0052359877 && nm > 0.0034906585) s.irez = 1;
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) s.irez = 2;

    // solar terms
    const double ses = d.ss1 * zns * d.ss5;
    const double sis = d.ss2 * zns * (d.sz11 + d.sz13);
    const double sls = -zns * d.ss3 * (d.sz1 + d.sz3 - 14.0 - 6.0 * emsq);
    const double sghs = d.ss4 * zns * (d.sz31 + d.sz33 - 6.0);
    double shs = -zns * d.ss2 * (d.sz21 + d.sz23);
    if (inclm < 5.2359877e-2 || inclm > PI - 5.2359877e-2) shs = 0.0;
    if (sinim != 0.0) shs = shs / sinim;
    const double sgs = sghs - cosim * shs;

    // lunar terms
    s.dedt = ses + d.s1 * znl * d.s5;
    s.didt = sis + d.s2 * znl * (d.z11 + d.z13);
    s.dmdt = sls - znl * d.s3 * (d.z1 + d.z3 - 14.0 - 6.0 * emsq);
    const double sghl = d.s4 * znl * (d.z31 + d.z33 - 6.0);
    double shll = -znl * d.s2 * (d.z21 + d.z23);
    if (inclm < 5.2359877e-2 || inclm > PI - 5.2359877e-2) shll = 0.0;
    s.domdt = sgs + sghl;
    s.dnodt = shs;
    if (sinim != 0.0) {
        s.domdt = s.domdt - cosim / sinim * shll;
        s.dnodt = s.dnodt + shll / sinim;
    }

    // resonance set-up
    double dndt = 0.0;
    const double theta = std::fmod(s.gsto + tc * rptim, DUEPI);
    em = em + s.dedt * t;
    inclm = inclm + s.didt * t;
    argpm = argpm + s.domdt * t;
    nodem = nodem + s.dnodt * t;
    mm = mm + s.dmdt * t;

    if (s.irez != 0) {
        const double aonv = std::pow(nm / XKE, X2O3);

        if (s.irez == 2) {
            // 12 hour, geopotential terms
            const double cosisq = cosim * cosim;
            const double emo = em;
            em = s.ecco;
            const double emsqo = emsq;
            emsq = s.ecco * s.ecco;
            const double eoc = em * emsq;
            const double g201 = -0.306 - (em - 0.64) * 0.440;
            double g211, g310, g322, g410, g422, g520, g521, g532, g533;
            if (em <= 0.65) {
                g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
                g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
                g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
                g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
                g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
                g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
            } else {
                g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
                g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
                g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
                g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
                g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
                if (em > 0.715)
                    g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
                else
                    g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
            }
            if (em < 0.7) {
                g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
                g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
                g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
            } else {
                g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
                g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
                g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
            }

            const double sini2 = sinim * sinim;
            const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
            const double f221 = 1.5 * sini2;
            const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
            const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
            const double f441 = 35.0 * sini2 * f220;
            const double f442 = 39.3750 * sini2 * sini2;
            const double f522 = 9.84375 * sinim *
                                (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                                 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
            const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                         6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
            const double f542 = 29.53125 * sinim *
                                (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
            const double f543 = 29.53125 * sinim *
                                (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
            const double xno2 = nm * nm;
            const double ainv2 = aonv * aonv;
            double temp1 = 3.0 * xno2 * ainv2;
            double temp = temp1 * root22;
            s.d2201 = temp * f220 * g201;
            s.d2211 = temp * f221 * g211;
            temp1 = temp1 * aonv;
            temp = temp1 * root32;
            s.d3210 = temp * f321 * g310;
            s.d3222 = temp * f322 * g322;
            temp1 = temp1 * aonv;
            temp = 2.0 * temp1 * root44;
            s.d4410 = temp * f441 * g410;
            s.d4422 = temp * f442 * g422;
            temp1 = temp1 * aonv;
            temp = temp1 * root52;
            s.d5220 = temp * f522 * g520;
            s.d5232 = temp * f523 * g532;
            temp = 2.0 * temp1 * root54;
            s.d5421 = temp * f542 * g521;
            s.d5433 = temp * f543 * g533;
            s.xlamo = std::fmod(s.mo + s.nodeo + s.nodeo - theta - theta, DUEPI);
            s.xfact = s.mdot + s.dmdt + 2.0 * (s.nodedot + s.dnodt - rptim) - s.no_unkozai;
            em = emo;
            emsq = emsqo;
        }

        if (s.irez == 1) {
            // 24 hour, synchronous terms
            const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
            const double g310 = 1.0 + 2.0 * emsq;
            const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
            const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
            const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
            double f330 = 1.0 + cosim;
            f330 = 1.875 * f330 * f330 * f330;
            s.del1 = 3.0 * nm * nm * aonv * aonv;
            s.del2 = 2.0 * s.del1 * f220 * g200 * q22;
            s.del3 = 3.0 * s.del1 * f330 * g300 * q33 * aonv;
            s.del1 = s.del1 * f311 * g310 * q31 * aonv;
            s.xlamo = std::fmod(s.mo + s.nodeo + s.argpo - theta, DUEPI);
            s.xfact = s.mdot + xpidot - rptim + s.dmdt + s.domdt + s.dnodt - s.no_unkozai;
        }

        xli = s.xlamo;
        xni = s.no_unkozai;
        nm = s.no_unkozai + dndt;
    }
}

// Secular deep-space effects and the resonance integration up to t.
void dspace(const Satrec& s, double t, double tc, double& em, double& argpm, double& inclm, double& mm,
            double& nodem, double& dndt, double& nm) {
    constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087, g22 = 5.7686396,
                     g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898,
                     rptim = 4.37526908801129966e-3, stepp = 720.0, stepn = -720.0, step2 = 259200.0;

    dndt = 0.0;
    const double theta = std::fmod(s.gsto + tc * rptim, DUEPI);
    em = em + s.dedt * t;
    inclm = inclm + s.didt * t;
    argpm = argpm + s.domdt * t;
    nodem = nodem + s.dnodt * t;
    mm = mm + s.dmdt * t;

    if (s.irez == 0) return;

    // the integration always starts at the epoch
    double atime = 0.0;
    double xni = s.no_unkozai;
    double xli = s.xlamo;
    const double delt = t > 0.0 ? stepp : stepn;
    double ft = 0.0, xndt = 0.0, xldot = 0.0, xnddt = 0.0;

    for (;;) {
        if (s.irez != 2) {
            // near-synchronous resonance terms
            xndt = s.del1 * std::sin(xli - fasx2) + s.del2 * std::sin(2.0 * (xli - fasx4)) +
                   s.del3 * std::sin(3.0 * (xli - fasx6));
            xldot = xni + s.xfact;
            xnddt = s.del1 * std::cos(xli - fasx2) + 2.0 * s.del2 * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * s.del3 * std::cos(3.0 * (xli - fasx6));
            xnddt = xnddt * xldot;
        } else {
            // near-half-day resonance terms
            const double xomi = s.argpo + s.argpdot * atime;
            const double x2omi = xomi + xomi;
            const double x2li = xli + xli;
            xndt = s.d2201 * std::sin(x2omi + xli - g22) + s.d2211 * std::sin(xli - g22) +
                   s.d3210 * std::sin(xomi + xli - g32) + s.d3222 * std::sin(-xomi + xli - g32) +
                   s.d4410 * std::sin(x2omi + x2li - g44) + s.d4422 * std::sin(x2li - g44) +
                   s.d5220 * std::sin(xomi + xli - g52) + s.d5232 * std::sin(-xomi + xli - g52) +
                   s.d5421 * std::sin(xomi + x2li - g54) + s.d5433 * std::sin(-xomi + x2li - g54);
            xldot = xni + s.xfact;
            xnddt = s.d2201 * std::cos(x2omi + xli - g22) + s.d2211 * std::cos(xli - g22) +
                    s.d3210 * std::cos(xomi + xli - g32) + s.d3222 * std::cos(-xomi + xli - g32) +
                    s.d5220 * std::cos(xomi + xli - g52) + s.d5232 * std::cos(-xomi + xli - g52) +
                    2.0 * (s.d4410 * std::cos(x2omi + x2li - g44) + s.d4422 * std::cos(x2li - g44) +
                           s.d5421 * std::cos(xomi + x2li - g54) + s.d5433 * std::cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }

        if (std::fabs(t - atime) >= stepp) {
            xli = xli + xldot * delt + xndt * step2;
            xni = xni + xndt * delt + xnddt * step2;
            atime = atime + delt;
        } else {
            ft = t - atime;
            break;
        }
    }

    nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    if (s.irez != 1)
        mm = xl - 2.0 * nodem + 2.0 * theta;
    else
        mm = xl - nodem - argpm + theta;
    dndt = nm - s.no_unkozai;
    nm = s.no_unkozai + dndt;
}

// Fixed-column fields of an element line.
QString colonne(const QString& riga, int da, int a) {  // 1-based, inclusive
    return riga.mid(da - 1, a - da + 1);
}

bool leggi_numero(const QString& testo, double& valore) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    valore = t.toDouble(&ok);
    return ok && std::isfinite(valore);
}

// "12345-3" style field: an implied leading decimal point and a power of ten.
bool leggi_esponenziale(const QString& campo, double& valore) {
    QString t = campo;
    if (t.size() < 2) return false;
    QString mantissa = t.left(t.size() - 2).trimmed();
    const QString esp = t.right(2).trimmed();
    QChar segno = QLatin1Char('+');
    if (mantissa.startsWith(QLatin1Char('-')) || mantissa.startsWith(QLatin1Char('+'))) {
        segno = mantissa.at(0);
        mantissa = mantissa.mid(1).trimmed();
    }
    if (mantissa.isEmpty()) mantissa = QStringLiteral("0");
    for (QChar c : mantissa)
        if (!c.isDigit()) return false;
    double m = 0;
    if (!leggi_numero(QStringLiteral("0.") + mantissa, m)) return false;
    bool ok = false;
    const int e = esp.toInt(&ok);
    if (!ok) return false;
    valore = (segno == QLatin1Char('-') ? -m : m) * std::pow(10.0, e);
    return std::isfinite(valore);
}

void days2mdhms(int anno, double giorni, int& mese, int& giorno, int& ora, int& minuto, double& sec) {
    int lmonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (anno % 4 == 0) lmonth[1] = 29;
    const int dayofyr = int(std::floor(giorni));
    int i = 1, inttemp = 0;
    while (dayofyr > inttemp + lmonth[i - 1] && i < 12) {
        inttemp += lmonth[i - 1];
        ++i;
    }
    mese = i;
    giorno = dayofyr - inttemp;
    double temp = (giorni - dayofyr) * 24.0;
    ora = int(std::floor(temp));
    temp = (temp - ora) * 60.0;
    minuto = int(std::floor(temp));
    sec = (temp - minuto) * 60.0;
}

}  // namespace

double gstime(double jdut1) {
    const double tut1 = (jdut1 - 2451545.0) / 36525.0;
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                  (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // seconds
    temp = std::fmod(temp * DEG2RAD / 240.0, DUEPI);
    if (temp < 0.0) temp += DUEPI;
    return temp;
}

void jday(int anno, int mese, int giorno, int ora, int minuto, double sec, double& jd, double& jd_frazione) {
    jd = 367.0 * anno - std::floor((7 * (anno + std::floor((mese + 9) / 12.0))) * 0.25) +
         std::floor(275 * mese / 9.0) + giorno + 1721013.5;
    jd_frazione = (sec + minuto * 60.0 + ora * 3600.0) / 86400.0;
    if (std::fabs(jd_frazione) > 1.0) {
        const double dtt = std::floor(jd_frazione);
        jd += dtt;
        jd_frazione -= dtt;
    }
}

bool sgp4init(double epoch, Satrec& s) {
    constexpr double temp4 = 1.5e-12;

    s.isimp = 0;
    s.method = 'n';
    s.irez = 0;
    s.error = 0;

    const double ss = 78.0 / RE + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / RE;
    const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;

    // initl: recover the original mean motion and the basic quantities
    const double eccsq = s.ecco * s.ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(s.inclo);
    const double cosio2 = cosio * cosio;
    const double ak = std::pow(XKE / s.no_kozai, X2O3);
    const double d1 = 0.75 * J2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    s.no_unkozai = s.no_kozai / (1.0 + del);
    const double ao = std::pow(XKE / s.no_unkozai, X2O3);
    const double sinio = std::sin(s.inclo);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    s.con41 = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    const double rp = ao * (1.0 - s.ecco);
    s.gsto = gstime(epoch + 2433281.5);

    if (omeosq >= 0.0 || s.no_unkozai >= 0.0) {
        s.isimp = 0;
        if (rp < 220.0 / RE + 1.0) s.isimp = 1;
        double sfour = ss;
        double qzms24 = qzms2t;
        const double perige = (rp - 1.0) * RE;

        // for perigees below 156 km, s and qoms2t are altered
        if (perige < 156.0) {
            sfour = perige - 78.0;
            if (perige < 98.0) sfour = 20.0;
            const double q = (120.0 - sfour) / RE;
            qzms24 = q * q * q * q;
            sfour = sfour / RE + 1.0;
        }
        const double pinvsq = 1.0 / posq;

        const double tsi = 1.0 / (ao - sfour);
        s.eta = ao * s.ecco * tsi;
        const double etasq = s.eta * s.eta;
        const double eeta = s.ecco * s.eta;
        const double psisq = std::fabs(1.0 - etasq);
        const double coef = qzms24 * std::pow(tsi, 4.0);
        const double coef1 = coef / std::pow(psisq, 3.5);
        const double cc2 = coef1 * s.no_unkozai *
                           (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                            0.375 * J2 * tsi / psisq * s.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
        s.cc1 = s.bstar * cc2;
        double cc3 = 0.0;
        if (s.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * J3OJ2 * s.no_unkozai * sinio / s.ecco;
        s.x1mth2 = 1.0 - cosio2;
        s.cc4 = 2.0 * s.no_unkozai * coef1 * ao * omeosq *
                (s.eta * (2.0 + 0.5 * etasq) + s.ecco * (0.5 + 2.0 * etasq) -
                 J2 * tsi / (ao * psisq) *
                     (-3.0 * s.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                      0.75 * s.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * s.argpo)));
        s.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
        const double cosio4 = cosio2 * cosio2;
        const double temp1 = 1.5 * J2 * pinvsq * s.no_unkozai;
        const double temp2 = 0.5 * temp1 * J2 * pinvsq;
        const double temp3 = -0.46875 * J4 * pinvsq * pinvsq * s.no_unkozai;
        s.mdot = s.no_unkozai + 0.5 * temp1 * rteosq * s.con41 +
                 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
        s.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                    temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
        const double xhdot1 = -temp1 * cosio;
        s.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
        const double xpidot = s.argpdot + s.nodedot;
        s.omgcof = s.bstar * cc3 * std::cos(s.argpo);
        s.xmcof = 0.0;
        if (s.ecco > 1.0e-4) s.xmcof = -X2O3 * coef * s.bstar / eeta;
        s.nodecf = 3.5 * omeosq * xhdot1 * s.cc1;
        s.t2cof = 1.5 * s.cc1;
        if (std::fabs(cosio + 1.0) > 1.5e-12)
            s.xlcof = -0.25 * J3OJ2 * sinio * (3.0 + 5.0 * cosio) / (1.0 + cosio);
        else
            s.xlcof = -0.25 * J3OJ2 * sinio * (3.0 + 5.0 * cosio) / temp4;
        s.aycof = -0.5 * J3OJ2 * sinio;
        const double delmotemp = 1.0 + s.eta * std::cos(s.mo);
        s.delmo = delmotemp * delmotemp * delmotemp;
        s.sinmao = std::sin(s.mo);
        s.x7thm1 = 7.0 * cosio2 - 1.0;

        // deep space initialisation
        if (DUEPI / s.no_unkozai >= 225.0) {
            s.method = 'd';
            s.isimp = 1;
            const double tc = 0.0;
            double inclm = s.inclo;
            TerminiDs d{};
            dscom(epoch, s.ecco, s.argpo, tc, s.inclo, s.nodeo, s.no_unkozai, d, s);
            double em = d.em, nm = d.nm;
            double argpm = 0.0, nodem = 0.0, mm = 0.0, xli = 0.0, xni = 0.0;
            dsinit(d, tc, xpidot, em, argpm, inclm, mm, nm, nodem, xli, xni, s);
        }

        // near-earth drag terms for perigees above 220 km
        if (s.isimp != 1) {
            const double cc1sq = s.cc1 * s.cc1;
            s.d2 = 4.0 * ao * tsi * cc1sq;
            const double temp = s.d2 * tsi * s.cc1 / 3.0;
            s.d3 = (17.0 * ao + sfour) * temp;
            s.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * s.cc1;
            s.t3cof = s.d2 + 2.0 * cc1sq;
            s.t4cof = 0.25 * (3.0 * s.d3 + s.cc1 * (12.0 * s.d2 + 10.0 * cc1sq));
            s.t5cof = 0.2 * (3.0 * s.d4 + 12.0 * s.cc1 * s.d3 + 6.0 * s.d2 * s.d2 +
                             15.0 * cc1sq * (2.0 * s.d2 + cc1sq));
        }
    }

    double r[3], v[3];
    s.error = propaga(s, 0.0, r, v);
    return s.error == 0;
}

int propaga(const Satrec& s, double tsince, double r[3], double v[3]) {
    constexpr double temp4 = 1.5e-12;
    const double vkmpersec = RE * XKE / 60.0;

    r[0] = r[1] = r[2] = 0.0;
    v[0] = v[1] = v[2] = 0.0;
    const double t = tsince;

    // secular gravity and atmospheric drag
    const double xmdf = s.mo + s.mdot * t;
    const double argpdf = s.argpo + s.argpdot * t;
    const double nodedf = s.nodeo + s.nodedot * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + s.nodecf * t2;
    double tempa = 1.0 - s.cc1 * t;
    double tempe = s.bstar * s.cc4 * t;
    double templ = s.t2cof * t2;

    if (s.isimp != 1) {
        const double delomg = s.omgcof * t;
        const double delmtemp = 1.0 + s.eta * std::cos(xmdf);
        const double delm = s.xmcof * (delmtemp * delmtemp * delmtemp - s.delmo);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - s.d2 * t2 - s.d3 * t3 - s.d4 * t4;
        tempe = tempe + s.bstar * s.cc5 * (std::sin(mm) - s.sinmao);
        templ = templ + s.t3cof * t3 + t4 * (s.t4cof + t * s.t5cof);
    }

    double nm = s.no_unkozai;
    double em = s.ecco;
    double inclm = s.inclo;
    if (s.method == 'd') {
        const double tc = t;
        double dndt = 0.0;
        dspace(s, t, tc, em, argpm, inclm, mm, nodem, dndt, nm);
    }

    if (nm <= 0.0) return ERR_MOTO_MEDIO;
    const double am = std::pow(XKE / nm, X2O3) * tempa * tempa;
    nm = XKE / std::pow(am, 1.5);
    em = em - tempe;

    if (em >= 1.0 || em < -0.001) return ERR_ECCENTRICITA_MEDIA;
    if (em < 1.0e-6) em = 1.0e-6;
    mm = mm + s.no_unkozai * templ;
    double xlm = mm + argpm + nodem;

    nodem = std::fmod(nodem, DUEPI);
    argpm = std::fmod(argpm, DUEPI);
    xlm = std::fmod(xlm, DUEPI);
    mm = std::fmod(xlm - argpm - nodem, DUEPI);

    // lunar-solar periodics
    const double sinim = std::sin(inclm);
    const double cosim = std::cos(inclm);
    double ep = em;
    double xincp = inclm;
    double argpp = argpm;
    double nodep = nodem;
    double mp = mm;
    double sinip = sinim;
    double cosip = cosim;
    double aycof = s.aycof, xlcof = s.xlcof, con41 = s.con41, x1mth2 = s.x1mth2, x7thm1 = s.x7thm1;
    if (s.method == 'd') {
        dpper(s, t, ep, xincp, nodep, argpp, mp);
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + PI;
            argpp = argpp - PI;
        }
        if (ep < 0.0 || ep > 1.0) return ERR_ECCENTRICITA_PERTURBATA;

        // long period periodics
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        aycof = -0.5 * J3OJ2 * sinip;
        if (std::fabs(cosip + 1.0) > 1.5e-12)
            xlcof = -0.25 * J3OJ2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
        else
            xlcof = -0.25 * J3OJ2 * sinip * (3.0 + 5.0 * cosip) / temp4;
    }
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation
    const double u = std::fmod(xl - nodep, DUEPI);
    double eo1 = u;
    double tem5 = 9999.9;
    int ktr = 1;
    double sineo1 = 0.0, coseo1 = 0.0;
    while (std::fabs(tem5) >= 1.0e-12 && ktr <= 10) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
        ++ktr;
    }

    // short period preliminary quantities
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0) return ERR_SEMILATO_RETTO;

    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * J2 * temp;
    const double temp2 = temp1 * temp;

    // update for short period periodics
    if (s.method == 'd') {
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / XKE;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / XKE;

    // orientation vectors
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    // position and velocity
    const double mr = mrt * RE;
    r[0] = mr * ux;
    r[1] = mr * uy;
    r[2] = mr * uz;
    v[0] = (mvt * ux + rvdot * vx) * vkmpersec;
    v[1] = (mvt * uy + rvdot * vy) * vkmpersec;
    v[2] = (mvt * uz + rvdot * vz) * vkmpersec;

    if (mrt < 1.0) return ERR_DECADUTO;
    return ERR_NESSUNO;
}

bool da_tle(const QString& riga1_in, const QString& riga2_in, Satrec& s, QString* errore) {
    auto fallisci = [&](const QString& motivo) {
        if (errore) *errore = motivo;
        return false;
    };
    // Trailing blanks and line ends do not count; the fixed columns do.
    QString riga1 = riga1_in;
    QString riga2 = riga2_in;
    while (!riga1.isEmpty() && riga1.back().isSpace()) riga1.chop(1);
    while (!riga2.isEmpty() && riga2.back().isSpace()) riga2.chop(1);
    if (riga1.size() < 64 || !riga1.startsWith(QLatin1String("1 ")))
        return fallisci(QStringLiteral("la riga 1 non è nel formato TLE"));
    if (riga2.size() < 63 || !riga2.startsWith(QLatin1String("2 ")))
        return fallisci(QStringLiteral("la riga 2 non è nel formato TLE"));

    s = Satrec{};
    s.satnum = colonne(riga1, 3, 7).trimmed();
    if (s.satnum.isEmpty()) return fallisci(QStringLiteral("numero del satellite mancante"));
    if (colonne(riga2, 3, 7).trimmed() != s.satnum)
        return fallisci(QStringLiteral("le due righe non sono dello stesso satellite"));

    bool ok = false;
    const int anno2 = colonne(riga1, 19, 20).trimmed().toInt(&ok);
    if (!ok || anno2 < 0) return fallisci(QStringLiteral("anno dell'epoca non valido"));
    double giorni = 0;
    if (!leggi_numero(colonne(riga1, 21, 32), giorni) || giorni < 0 || giorni >= 367)
        return fallisci(QStringLiteral("giorno dell'epoca non valido"));
    double ndot = 0, nddot = 0, bstar = 0;
    if (!leggi_numero(colonne(riga1, 34, 43), ndot)) return fallisci(QStringLiteral("derivata del moto medio non valida"));
    if (!leggi_esponenziale(colonne(riga1, 45, 52), nddot))
        return fallisci(QStringLiteral("derivata seconda del moto medio non valida"));
    if (!leggi_esponenziale(colonne(riga1, 54, 61), bstar)) return fallisci(QStringLiteral("termine BSTAR non valido"));

    double incl = 0, nodo = 0, argp = 0, m = 0, moto = 0, ecc = 0;
    if (!leggi_numero(colonne(riga2, 9, 16), incl)) return fallisci(QStringLiteral("inclinazione non valida"));
    if (!leggi_numero(colonne(riga2, 18, 25), nodo)) return fallisci(QStringLiteral("nodo ascendente non valido"));
    QString campo_ecc = colonne(riga2, 27, 33);
    campo_ecc.replace(QLatin1Char(' '), QLatin1Char('0'));
    for (QChar c : campo_ecc)
        if (!c.isDigit()) return fallisci(QStringLiteral("eccentricità non valida"));
    if (!leggi_numero(QStringLiteral("0.") + campo_ecc, ecc)) return fallisci(QStringLiteral("eccentricità non valida"));
    if (!leggi_numero(colonne(riga2, 35, 42), argp)) return fallisci(QStringLiteral("argomento del perigeo non valido"));
    if (!leggi_numero(colonne(riga2, 44, 51), m)) return fallisci(QStringLiteral("anomalia media non valida"));
    if (!leggi_numero(colonne(riga2, 53, 63), moto)) return fallisci(QStringLiteral("moto medio non valido"));
    if (moto <= 0) return fallisci(QStringLiteral("moto medio non valido"));

    const double xpdotp = 1440.0 / (2.0 * PI);  // rev/day per rad/min
    s.epochyr = anno2;
    s.epochdays = giorni;
    s.no_kozai = moto / xpdotp;
    s.ndot = ndot / (xpdotp * 1440.0);
    s.nddot = nddot / (xpdotp * 1440.0 * 1440.0);
    s.bstar = bstar;
    s.inclo = incl * DEG2RAD;
    s.nodeo = nodo * DEG2RAD;
    s.argpo = argp * DEG2RAD;
    s.mo = m * DEG2RAD;
    s.ecco = ecc;

    const int anno = anno2 < 57 ? anno2 + 2000 : anno2 + 1900;
    int mese, giorno, ora, minuto;
    double sec;
    days2mdhms(anno, giorni, mese, giorno, ora, minuto, sec);
    jday(anno, mese, giorno, ora, minuto, sec, s.jdsatepoch, s.jdsatepochF);

    if (!sgp4init(s.jdsatepoch + s.jdsatepochF - 2433281.5, s))
        return fallisci(QStringLiteral("elementi non propagabili (codice %1)").arg(s.error));
    return true;
}

}  // namespace zok::sgp4
