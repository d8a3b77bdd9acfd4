// The propagator against the published verification sets that Debian's
// python3-sgp4 ships (SGP4-VER.TLE and the reference output tcppver.out), and
// its parsing of two element lines.
#include "radio/sgp4.h"
#include "python_ref.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

QString cartella_sgp4_python() {
    const auto e = esegui_python(
        {QStringLiteral("-c"), QStringLiteral("import sgp4, os; print(os.path.dirname(sgp4.__file__))")});
    if (!e || e->codice != 0) return {};
    return QString::fromUtf8(e->out).trimmed();
}

struct SetVerifica {
    QString l1, l2;
    double inizio = 0, fine = 0, passo = 0;
};

struct RigaAttesa {
    double t;
    double r[3];
    double v[3];
};

QList<SetVerifica> leggi_set(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<SetVerifica> out;
    QString l1;
    for (QString riga : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))) {
        riga.remove(QLatin1Char('\r'));
        if (riga.startsWith(QLatin1Char('#'))) continue;
        if (riga.startsWith(QLatin1String("1 "))) {
            l1 = riga;
        } else if (riga.startsWith(QLatin1String("2 "))) {
            SetVerifica s;
            s.l1 = l1;
            s.l2 = riga.left(69);
            const QStringList t = riga.mid(69).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (t.size() == 3) {
                s.inizio = t[0].toDouble();
                s.fine = t[1].toDouble();
                s.passo = t[2].toDouble();
            }
            out << s;
        }
    }
    return out;
}

// Blocks of the reference output, in file order, keyed by satellite number.
QList<QPair<QString, QList<RigaAttesa>>> leggi_attesi(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QPair<QString, QList<RigaAttesa>>> out;
    for (const QString& riga : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList t = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (t.size() == 2 && t[1] == QLatin1String("xx")) {
            out.append({t[0], {}});
        } else if (t.size() >= 7 && !out.isEmpty()) {
            RigaAttesa a{};
            a.t = t[0].toDouble();
            for (int i = 0; i < 3; ++i) {
                a.r[i] = t[1 + i].toDouble();
                a.v[i] = t[4 + i].toDouble();
            }
            out.last().second << a;
        }
    }
    return out;
}

class Verifica : public ::testing::Test {
protected:
    void SetUp() override {
        cartella = cartella_sgp4_python();
        if (cartella.isEmpty() || !QFile::exists(cartella + QStringLiteral("/SGP4-VER.TLE")))
            GTEST_SKIP() << "python3-sgp4 is not installed (scripts/install-deps.sh installs it)";
        set = leggi_set(cartella + QStringLiteral("/SGP4-VER.TLE"));
        attesi = leggi_attesi(cartella + QStringLiteral("/tcppver.out"));
    }
    QString cartella;
    QList<SetVerifica> set;
    QList<QPair<QString, QList<RigaAttesa>>> attesi;
};

// The cases whose propagation stops on an error: satellite, which occurrence
// of it in the file, the first time that fails and the code.
struct CasoErrore {
    const char* satnum;
    int occorrenza;
    double t;
    int codice;
};
constexpr CasoErrore CASI_ERRORE[] = {
    {"22312", 0, 494.2028672, sgp4::ERR_ECCENTRICITA_MEDIA},
    {"28350", 0, 1560.0, sgp4::ERR_ECCENTRICITA_MEDIA},
    {"28872", 0, 55.0, sgp4::ERR_DECADUTO},
    {"29141", 0, 440.0, sgp4::ERR_DECADUTO},
    {"33333", 0, 25.0, sgp4::ERR_SEMILATO_RETTO},
    {"33334", 0, 0.0, sgp4::ERR_ECCENTRICITA_PERTURBATA},
    {"20413", 1, 1844345.0, sgp4::ERR_DECADUTO},
};

const CasoErrore* caso_errore(const QString& satnum, int occorrenza) {
    for (const auto& c : CASI_ERRORE)
        if (satnum == QLatin1String(c.satnum) && occorrenza == c.occorrenza) return &c;
    return nullptr;
}

}  // namespace

TEST_F(Verifica, EveryListedTimeMatchesTheReferenceOutput) {
    ASSERT_EQ(set.size(), 33);
    ASSERT_EQ(attesi.size(), 33);
    int righe = 0;
    QHash<QString, int> visti;
    for (int i = 0; i < set.size(); ++i) {
        sgp4::Satrec s;
        QString errore;
        const bool ok = sgp4::da_tle(set[i].l1, set[i].l2, s, &errore);
        const QString satnum = attesi[i].first;
        ASSERT_EQ(s.satnum.toInt(), satnum.toInt());
        const int occ = visti[satnum]++;
        const CasoErrore* ce = caso_errore(satnum, occ);
        if (!ok) {
            // only a set that fails already at its epoch may refuse to build
            ASSERT_TRUE(ce && ce->t == 0.0) << satnum.toStdString() << ": " << errore.toStdString();
            EXPECT_EQ(s.error, ce->codice);
        }
        for (const RigaAttesa& a : attesi[i].second) {
            double r[3], v[3];
            const int codice = sgp4::propaga(s, a.t, r, v);
            if (ce && a.t == ce->t) {
                EXPECT_EQ(codice, ce->codice) << satnum.toStdString() << " t=" << a.t;
                continue;
            }
            ASSERT_EQ(codice, 0) << satnum.toStdString() << " t=" << a.t;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(r[k], a.r[k], 2e-7) << satnum.toStdString() << " t=" << a.t;
                EXPECT_NEAR(v[k], a.v[k], 2e-7) << satnum.toStdString() << " t=" << a.t;
            }
            ++righe;
        }
    }
    EXPECT_GT(righe, 600);
}

TEST_F(Verifica, PropagationStopsWithTheAlgorithmsErrorCodes) {
    QHash<QString, int> visti;
    for (int i = 0; i < set.size(); ++i) {
        const QString satnum = attesi[i].first;
        const int occ = visti[satnum]++;
        const CasoErrore* ce = caso_errore(satnum, occ);
        if (!ce) continue;
        sgp4::Satrec s;
        sgp4::da_tle(set[i].l1, set[i].l2, s);
        double r[3], v[3];
        EXPECT_EQ(sgp4::propaga(s, ce->t, r, v), ce->codice) << satnum.toStdString();
        // the step before the failing time still propagates, and is the last
        // line of the reference output for that satellite
        if (ce->t != 0.0) {
            EXPECT_EQ(sgp4::propaga(s, ce->t - set[i].passo, r, v), 0) << satnum.toStdString();
            ASSERT_FALSE(attesi[i].second.isEmpty());
            EXPECT_NEAR(attesi[i].second.last().t, ce->t - set[i].passo, 1e-6) << satnum.toStdString();
        }
    }
}

TEST(Tle, EpochAndElementsReadFromTheFixedColumns) {
    sgp4::Satrec s;
    ASSERT_TRUE(sgp4::da_tle(
        QStringLiteral("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753"),
        QStringLiteral("2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"), s));
    EXPECT_EQ(s.satnum, QStringLiteral("00005"));
    EXPECT_EQ(s.jdsatepoch, 2451722.5);
    EXPECT_NEAR(s.jdsatepochF, 0.78495062, 1e-12);
    EXPECT_NEAR(s.ecco, 0.1859667, 1e-15);
    EXPECT_NEAR(s.bstar, 0.28098e-4, 1e-18);
    EXPECT_NEAR(s.inclo * 180 / std::numbers::pi, 34.2682, 1e-12);
    EXPECT_EQ(s.method, 'n');
}

TEST(Tle, LinesThatCannotBeUsedGiveAReason) {
    const QString l1 = QStringLiteral("1 25544U 98067A   24001.50000000  .00016717  00000-0  30171-3 0  9993");
    const QString l2 = QStringLiteral("2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432199");
    struct Caso {
        const char* nome;
        QString a, b;
    };
    const Caso casi[] = {
        {"empty", QString(), QString()},
        {"lines swapped", l2, l1},
        {"line 2 cut short", l1, l2.left(40)},
        {"letters in the inclination", l1, QString(l2).replace(8, 8, QStringLiteral("  ab.cde"))},
        {"letters in the eccentricity", l1, QString(l2).replace(26, 7, QStringLiteral("00x6703"))},
        {"other satellite on line 2", l1, QString(l2).replace(2, 5, QStringLiteral("12345"))},
        {"zero mean motion", l1, QString(l2).replace(52, 11, QStringLiteral(" 0.00000000"))},
        {"bad epoch", QString(l1).replace(18, 14, QStringLiteral("xx001.5000000")), l2},
    };
    for (const auto& c : casi) {
        sgp4::Satrec s;
        QString errore;
        EXPECT_FALSE(sgp4::da_tle(c.a, c.b, s, &errore)) << c.nome;
        EXPECT_FALSE(errore.isEmpty()) << c.nome;
    }
    sgp4::Satrec s;
    EXPECT_TRUE(sgp4::da_tle(l1 + QStringLiteral("\r\n"), l2 + QStringLiteral("  "), s));
}

TEST(Tle, SiderealTimeOfKnownInstants) {
    // GMST at J2000.0 is 280.46061837 degrees (IAU-82)
    EXPECT_NEAR(sgp4::gstime(2451545.0) * 180 / std::numbers::pi, 280.46061837, 1e-7);
    // a full turn in one sidereal day less than a solar day
    const double g0 = sgp4::gstime(2460000.5);
    const double g1 = sgp4::gstime(2460000.5 + 0.99726956633);
    EXPECT_NEAR(std::remainder(g1 - g0, 2 * std::numbers::pi), 0.0, 1e-7);
}
