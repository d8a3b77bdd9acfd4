// The duplicate finder's logic: minutes, grouping, rows, deletion and undo.
#include "utils/duplicati.h"

#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;
using zok::test::chiamate;

namespace {

QsoPtr q(const char* call, const char* data, const char* ora, const char* banda = "20m", const char* modo = "SSB") {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

QList<QStringList> gruppi_calls(const QList<GruppoDuplicati>& g) {
    QList<QStringList> out;
    for (const GruppoDuplicati& x : g) out << chiamate(x.qsos);
    return out;
}

}  // namespace

TEST(MinutiAssoluti, Tabella) {
    const qint64 giorno = 19723;  // 2024-01-01
    struct Caso {
        const char* data;
        const char* ora;
        std::optional<qint64> atteso;
    };
    const Caso casi[] = {
        {"20240101", "930", giorno * 1440 + 9 * 60 + 30},
        {"20240101", "12", giorno * 1440 + 12},
        {"20240101", "2500", (giorno + 1) * 1440 + 60},
        {"20240101", "123456", giorno * 1440 + 12 * 60 + 34},  // seconds ignored
        {" 20240101 ", " 0001 ", giorno * 1440 + 1},
        {"20240101", "", giorno * 1440},
        {"19700101", "0000", 0},
        {"20240230", "1200", std::nullopt},  // not a date
        {"2024011", "1200", std::nullopt},
        {"2024-1-1", "1200", std::nullopt},
        {"20240101", "12:3", std::nullopt},
        {"20240101", "ab00", std::nullopt},
        {"20240229", "0000", (giorno + 59) * 1440},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.data) + " " + c.ora);
        EXPECT_EQ(_minuti_assoluti(*q("A", c.data, c.ora)), c.atteso);
    }
}

TEST(MinutiAssoluti, Tolleranza) {
    EXPECT_EQ(tolleranza_minuti(" 5 "), 5);
    EXPECT_EQ(tolleranza_minuti("-2"), -2);
    EXPECT_EQ(tolleranza_minuti("1.5"), 1);
    EXPECT_EQ(tolleranza_minuti(""), 1);
    EXPECT_EQ(tolleranza_minuti("x"), 1);
}

TEST(CercaDuplicati, CateneSottoLaTolleranza) {
    const QsoList log{q("A", "20240101", "1000"), q("B", "20240101", "1000"), q("A", "20240101", "1002"),
                      q("A", "20240101", "1001"), q("A", "20240101", "1004"), q("A", "20240101", "1005"),
                      q("A", "2024010", "1000")};
    CriteriDuplicati c;
    // 10:00, 10:01, 10:02 one chain (sorted by start), 10:04-10:05 another.
    EXPECT_EQ(gruppi_calls(cerca_duplicati(log, c)), (QList<QStringList>{{"A", "A", "A"}, {"A", "A"}}));
    const auto g = cerca_duplicati(log, c);
    EXPECT_EQ(g[0].qsos, (QsoList{log[0], log[3], log[2]}));
    EXPECT_EQ(g[0].chiave, (QStringList{"A", "20M", "SSB"}));
    c.minuti = 0;
    EXPECT_TRUE(cerca_duplicati(log, c).isEmpty());
    c.minuti = 2;
    EXPECT_EQ(cerca_duplicati(log, c).size(), 1);
    EXPECT_EQ(cerca_duplicati(log, c)[0].qsos.size(), 5);  // the bad date is never listed
    c.minuti = -1;
    log[1]->set(u"call", QStringLiteral("A"));
    EXPECT_TRUE(cerca_duplicati(log, c).isEmpty());
    c.minuti = 0;
    EXPECT_EQ(gruppi_calls(cerca_duplicati(log, c)), (QList<QStringList>{{"A", "A"}}));
}

TEST(CercaDuplicati, UgualiInizi_OrdineDelLog_EChiaviPerSecchio) {
    // Buckets in the order of their first QSO; equal starts keep log order.
    const QsoList log{q("B", "20240101", "1000"), q("a ", "20240101", "1000", "20M", "ssb"),
                      q("A", "20240101", "1000"), q("B", "20240101", "1001"), q("A", "20240101", "1000", "40m")};
    const auto g = cerca_duplicati(log, {});
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].qsos, (QsoList{log[0], log[3]}));
    EXPECT_EQ(g[1].qsos, (QsoList{log[1], log[2]}));
}

TEST(CercaDuplicati, SenzaTolleranza) {
    const QsoList log{q("A", "20240101", "0100"), q("A", "20240101", "2300"), q("A", "20240102", "0100"),
                      q("B", "20240101", "0100"), q("A", "", "0100"), q("A", "", "")};
    CriteriDuplicati c;
    c.tolleranza = false;
    // With Date: same day whatever the time; the empty dates are one key too.
    EXPECT_EQ(cerca_duplicati(log, c).size(), 2);
    EXPECT_EQ(cerca_duplicati(log, c)[0].qsos, (QsoList{log[0], log[1]}));
    EXPECT_EQ(cerca_duplicati(log, c)[1].qsos, (QsoList{log[4], log[5]}));
    c.data = false;
    EXPECT_EQ(gruppi_calls(cerca_duplicati(log, c)), (QList<QStringList>{{"A", "A", "A", "A", "A"}}));
    c.call = c.banda = c.modo = false;
    EXPECT_EQ(cerca_duplicati(log, c).size(), 1);
    EXPECT_EQ(cerca_duplicati(log, c)[0].qsos, log);
    EXPECT_TRUE(cerca_duplicati(QsoList{log[0]}, c).isEmpty());
}

TEST(CercaDuplicati, DataNonContaConLaTolleranza) {
    const QsoList log{q("A", "20240101", "2359"), q("A", "20240102", "0000")};
    CriteriDuplicati c;
    c.data = false;
    EXPECT_EQ(cerca_duplicati(log, c).size(), 1);  // the start includes the date
    c.data = true;
    EXPECT_EQ(cerca_duplicati(log, c).size(), 1);
}

TEST(RigheDuplicati, IdECelle) {
    EXPECT_EQ(id_riga_dup(2, 0), QStringLiteral("g2_0"));
    auto r = nuovo_qso({{"call", "ik0aaa"}, {"qso_date", "20240315"}, {"time_on", "093012"}, {"band", "20m"},
                        {"mode", "ssb"}, {"rst_sent", "59"}, {"rst_rcvd", "57"}, {"country", "Italy"}});
    EXPECT_EQ(celle_dup(*r, 0), (QStringList{"#1", "15/03/2024", "09:30", "IK0AAA", "20M", "SSB", "59", "57", "ITALY"}));
    auto s = nuovo_qso({{"qso_date", "2024031"}, {"time_on", "930"}});
    EXPECT_EQ(celle_dup(*s, 4), (QStringList{"#5", "2024031", "930", "", "", "", "", "", ""}));
}

TEST(TogliRimetti, PerIdentitaEConAggiuntiNelFrattempo) {
    QsoList log;
    for (const char* c : {"A", "B", "C", "D", "E"}) log << q(c, "20240101", "1000");
    // A copy with equal fields is not the same record.
    const QsoPtr copia_b = std::make_shared<QsoRecord>(*log[1]);
    const QsoList prima = log;
    RecordTolti t = togli_record(log, {prima[0].get(), prima[1].get(), prima[3].get(), copia_b.get()});
    EXPECT_EQ(chiamate(log), (QStringList{"C", "E"}));
    // Meanwhile another window appends two and sorts one to the front.
    log << q("F", "20240101", "1100");
    log.prepend(q("Z", "20231231", "1100"));
    rimetti_record(log, t);
    EXPECT_EQ(chiamate(log), (QStringList{"A", "B", "Z", "C", "D", "E", "F"}));
    for (const QsoPtr& p : prima) EXPECT_TRUE(log.contains(p));
    // Putting back twice doubles nothing.
    rimetti_record(log, t);
    EXPECT_EQ(log.size(), 7);
}

TEST(TogliRimetti, PredecessoreSparito) {
    QsoList log;
    for (const char* c : {"A", "B", "C", "D"}) log << q(c, "20240101", "1000");
    const QsoList prima = log;
    RecordTolti t = togli_record(log, {prima[2].get()});
    log.removeOne(prima[1]);  // its predecessor leaves through another window
    rimetti_record(log, t);
    EXPECT_EQ(chiamate(log), (QStringList{"A", "D", "C"}));  // at its former index, clamped
    EXPECT_EQ(log.size(), 3);
}

TEST(TogliRimetti, DueEliminazioniEDueUndo) {
    QsoList log;
    for (const char* c : {"A", "B", "C", "D", "E"}) log << q(c, "20240101", "1000");
    const QsoList prima = log;
    RecordTolti t1 = togli_record(log, {prima[1].get(), prima[2].get()});
    RecordTolti t2 = togli_record(log, {prima[0].get(), prima[4].get()});
    EXPECT_EQ(chiamate(log), (QStringList{"D"}));
    rimetti_record(log, t2);
    rimetti_record(log, t1);
    EXPECT_EQ(log, prima);
}

TEST(TogliRimetti, UnAltroLogApertoNelFrattempo) {
    QsoList log;
    for (const char* c : {"A", "B", "C"}) log << q(c, "20240101", "1000");
    const QsoList prima = log;
    RecordTolti t = togli_record(log, {prima[1].get()});
    EXPECT_TRUE(stessa_lista(t, log));
    QsoList altro{q("X", "20240101", "1000")};
    EXPECT_FALSE(stessa_lista(t, altro));
    RecordTolti in_testa = togli_record(log, {prima[0].get()});
    EXPECT_TRUE(stessa_lista(in_testa, altro));  // nothing to tell by
}
