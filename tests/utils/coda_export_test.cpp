// The export queue: membership by identity, else by signature, and how its
// entries are found again in a log.
#include "utils/coda_export.h"

#include "support/qso_util.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

QsoPtr qso(const char* call, const char* data = "20240501", const char* ora = "1200", const char* banda = "20m",
           const char* modo = "SSB", const char* sat = nullptr) {
    auto q = nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
    if (sat) q->set(u"sat_name", QString::fromUtf8(sat));
    return q;
}

}  // namespace

TEST(FirmaQso, CampiPulitiEInMaiuscolo) {
    auto q = qso(" ik1abc ", "20240501", "1200 ", "20m", "ssb", " so-50");
    const FirmaQso f = qso_sig(*q);
    EXPECT_EQ(f, (FirmaQso{"IK1ABC", "20240501", "1200", "20M", "SSB", "SO-50"}));
    EXPECT_EQ(qso_sig(QsoRecord()), (FirmaQso{"", "", "", "", "", ""}));
}

TEST(CodaExport, AppartenenzaTabella) {
    struct Caso {
        const char* nome;
        QsoPtr in_coda;
        QsoPtr cercato;  // null: the queued record itself
        bool atteso;
    };
    const QsoPtr a = qso("IK1ABC");
    const Caso casi[] = {
        {"identity", a, nullptr, true},
        {"equal, other case and blanks", qso("IK1ABC"), qso(" ik1abc", "20240501", " 1200", "20M", "ssb"), true},
        {"a reload of the same record", qso("DL1XYZ", "20240502", "0930"), qso("DL1XYZ", "20240502", "0930"), true},
        {"other time", qso("IK1ABC"), qso("IK1ABC", "20240501", "1201"), false},
        {"other satellite", qso("IK1ABC", "20240501", "1200", "2m", "FM", "SO-50"),
         qso("IK1ABC", "20240501", "1200", "2m", "FM", "AO-91"), false},
        {"satellite against none", qso("IK1ABC", "20240501", "1200", "2m", "FM", "SO-50"),
         qso("IK1ABC", "20240501", "1200", "2m", "FM"), false},
        {"empty fields both", nuovo_qso(), nuovo_qso(), true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CodaExport coda;
        ASSERT_TRUE(coda.aggiungi(c.in_coda));
        const QsoPtr cercato = c.cercato ? c.cercato : c.in_coda;
        EXPECT_EQ(coda.contiene(*cercato), c.atteso);
        EXPECT_EQ(coda.trova(*cercato), c.atteso ? 0 : -1);
    }
}

TEST(CodaExport, DueRecordUgualiAlternati) {
    const QsoPtr uno = qso("IK1ABC"), due = qso("IK1ABC");
    CodaExport coda;
    EXPECT_TRUE(coda.toggle(uno));
    EXPECT_TRUE(coda.contiene(*due));   // shows "✓" on both rows
    EXPECT_FALSE(coda.aggiungi(due));   // already queued through its twin
    EXPECT_FALSE(coda.toggle(due));     // removes the twin's entry
    EXPECT_TRUE(coda.isEmpty());
    EXPECT_FALSE(coda.contiene(*uno));
}

TEST(CodaExport, IdentitaPrimaDellaFirma) {
    const QsoPtr a = qso("IK1ABC"), b = qso("IK1ABC"), c = qso("K1JN");
    CodaExport coda{c, a};
    coda.aggiungi(c);
    EXPECT_EQ(coda.size(), 2);
    EXPECT_EQ(coda.trova(*a), 1);
    EXPECT_EQ(coda.trova(*b), 1);
    EXPECT_TRUE(coda.rimuovi(*b));  // the entry that matched it
    EXPECT_EQ(coda.lista(), QsoList{c});
    EXPECT_FALSE(coda.rimuovi(*b));
}

TEST(CodaExport, RecordModificatoDopoLaCoda) {
    const QsoPtr a = qso("IK1ABC");
    CodaExport coda{a};
    a->set(u"call", QStringLiteral("IK1ABD"));
    EXPECT_TRUE(coda.contiene(*a));  // by identity
    const QsoPtr copia = qso("IK1ABD");
    coda.reindicizza();
    EXPECT_TRUE(coda.contiene(*copia));
    EXPECT_FALSE(coda.contiene(*qso("IK1ABC")));
}

TEST(CodaExport, RisoltaNelLog) {
    const QsoPtr a = qso("IK1ABC"), b = qso("DL1XYZ"), perso = qso("K1JN");
    CodaExport coda{a, b, perso};
    // A reload rebuilt equal records; the log also holds two twins of b.
    const QsoPtr a2 = qso("IK1ABC"), b2 = qso("DL1XYZ"), b3 = qso("DL1XYZ");
    const QsoList log{b2, a2, b3};
    EXPECT_EQ(risolvi_nel_log(coda, log, true), (QsoList{a2, b2}));
    EXPECT_EQ(risolvi_nel_log(coda, log, false), (QsoList{a2, b2, perso}));
    // Entries still in the log are themselves.
    const QsoList stesso{a, b};
    EXPECT_EQ(risolvi_nel_log(coda, stesso, true), (QsoList{a, b}));
    EXPECT_TRUE(risolvi_nel_log(CodaExport(), log, false).isEmpty());
}
