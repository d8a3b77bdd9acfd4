// Edits of the log in memory: field accessors, the editor's find, the panel's
// row operations, deletion, the bulk set and Normalise's clean-up.
#include "utils/modifica_qso.h"

#include "support/qso_util.h"

#include <gtest/gtest.h>

using namespace zok;
using test::chiamate;

namespace {

QsoList log_di(std::initializer_list<const char*> calls) {
    QsoList l;
    for (const char* c : calls) l << nuovo_qso({{"call", c}, {"qso_date", "20240501"}});
    return l;
}

}  // namespace

TEST(CampiQso, LetturaEScritturaRispettanoLeMaiuscole) {
    QsoRecord q;
    q.set(u"CALL", QStringLiteral("IK1ABC"));
    q.set(u"band", QStringLiteral("20m"));
    EXPECT_EQ(get_campo_qso(q, "call"), "IK1ABC");
    EXPECT_EQ(get_campo_qso(q, "CALL"), "IK1ABC");
    EXPECT_EQ(get_campo_qso(q, "BAND"), "20m");
    EXPECT_EQ(get_campo_qso(q, "mode"), "");
    set_campo_qso(q, "call", "IK1ABD");
    EXPECT_EQ(q.nomi(), (QStringList{"CALL", "band"}));  // no second key
    EXPECT_EQ(q.get(u"CALL"), "IK1ABD");
    set_campo_qso(q, "Mode", "FT8");
    EXPECT_EQ(q.nomi(), (QStringList{"CALL", "band", "Mode"}));
}

TEST(CampiQso, GruppiDellEditor) {
    int n = 0;
    for (const GruppoEditor& g : ED_CAMPI()) n += int(g.campi.size());
    EXPECT_EQ(ED_CAMPI().size(), 4);
    EXPECT_EQ(n, 27);
    EXPECT_EQ(EP_ALL_FIELDS().size(), 30);
    EXPECT_EQ(COLONNA_CAMPI_DISPONIBILI.size(), 36);
    EXPECT_EQ(COLONNA_CAMPI_DISPONIBILI.first(), "call");
}

TEST(TrovaEditor, CallODataDallInizio) {
    QsoList l;
    l << nuovo_qso({{"call", "IK1ABC"}, {"qso_date", "20240412"}}) << nuovo_qso({{"call", "DL1XYZ"}, {"qso_date", "20240503"}})
      << nuovo_qso({{"call", "K1JN"}, {"qso_date", "20240520"}}) << nuovo_qso({{"call", "EA2ABC"}, {"qso_date", "20240601"}});
    struct Caso {
        const char* testo;
        int atteso;
    } casi[] = {{"2024-05", 1}, {"202405", 1}, {"abc", 0}, {" K1j ", 2}, {"2024-06-01", 3}, {"zz", -1}, {"  ", -1}};
    for (const Caso& c : casi) EXPECT_EQ(trova_qso_editor(l, c.testo), c.atteso) << c.testo;
}

TEST(Pannello, CampiMostrati) {
    auto q = nuovo_qso({{"call", "IK1ABC"}, {"comment", "ciao"}, {"antenna", " "}});
    QStringList nomi;
    for (const CampoPannello& c : campi_pannello(*q, {QStringLiteral("gridsquare")}))
        nomi << QString::fromLatin1(c.campo);
    // Always the eight, the log's own fields, and the record's non-empty ones, in panel order.
    EXPECT_EQ(nomi, (QStringList{"call", "qso_date", "time_on", "band", "mode", "rst_sent", "rst_rcvd", "gridsquare",
                                 "sat_name", "comment"}));
}

TEST(Pannello, ApplicaVociVuote) {
    auto q = nuovo_qso({{"call", "IK1ABC"}, {"gridsquare", "JN45"}});
    EXPECT_TRUE(applica_campi_pannello(*q, {{"gridsquare", "  "}, {"iota", ""}, {"call", " IK1ABC "}}));
    EXPECT_TRUE(q->contiene(u"gridsquare"));
    EXPECT_EQ(q->get(u"gridsquare"), "");
    EXPECT_FALSE(q->contiene(u"iota"));
    EXPECT_FALSE(applica_campi_pannello(*q, {{"gridsquare", ""}, {"call", "IK1ABC"}}));
    EXPECT_TRUE(applica_campi_pannello(*q, {{"NAME", " Mario "}}));
    EXPECT_EQ(q->get(u"name"), "Mario");
}

TEST(Pannello, SuEGiuSenzaFiltroSeguonoIlRecord) {
    QsoList log = log_di({"A", "B", "C", "D"}), vista = log;
    const QsoPtr c = log[2];
    EXPECT_TRUE(sposta_record(log, vista, false, c, -1));
    EXPECT_TRUE(sposta_record(log, vista, false, c, -1));
    EXPECT_EQ(chiamate(log), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(vista, log);
    EXPECT_FALSE(sposta_record(log, vista, false, c, -1));  // first already
    EXPECT_FALSE(sposta_record(log, vista, false, nuovo_qso(), 1));
}

TEST(Pannello, SuConFiltroSpostaAncheLaVista) {
    QsoList log = log_di({"A", "B", "C", "D"});
    QsoList vista{log[1], log[3]};
    const QsoPtr d = log[3];
    EXPECT_TRUE(sposta_record(log, vista, true, d, -1));
    EXPECT_EQ(chiamate(log), (QStringList{"A", "B", "D", "C"}));
    EXPECT_EQ(chiamate(vista), (QStringList{"D", "B"}));
    EXPECT_TRUE(sposta_record(log, vista, true, d, -1));  // first of the view: only the log moves
    EXPECT_EQ(chiamate(log), (QStringList{"A", "D", "B", "C"}));
    EXPECT_EQ(chiamate(vista), (QStringList{"D", "B"}));
}

TEST(Pannello, DuplicaDopoIlRecord) {
    QsoList log = log_di({"A", "B", "C"});
    QsoList vista{log[0], log[1]};
    const QsoPtr copia = duplica_record(log, vista, true, log[1]);
    ASSERT_TRUE(copia);
    EXPECT_NE(copia.get(), log[1].get());
    EXPECT_EQ(*copia, *log[1]);
    EXPECT_EQ(log.indexOf(copia), 2);
    EXPECT_EQ(vista.indexOf(copia), 2);
    copia->set(u"call", QStringLiteral("X"));
    EXPECT_EQ(log[1]->get(u"call"), "B");  // a deep copy
    QsoList senza_filtro = log_di({"A"}), v2;
    duplica_record(senza_filtro, v2, false, senza_filtro[0]);
    EXPECT_EQ(v2, senza_filtro);
    EXPECT_FALSE(duplica_record(senza_filtro, v2, false, nuovo_qso()));
}

TEST(Eliminazione, PerIdentitaNelLogENellaVista) {
    QsoList log = log_di({"A", "B", "C", "B"});
    QsoList vista{log[1], log[2]};
    const QsoPtr gemello = nuovo_qso({{"call", "C"}, {"qso_date", "20240501"}});  // equal, not the same
    EXPECT_EQ(elimina_record(log, vista, true, {log[1], gemello}), 1);
    EXPECT_EQ(chiamate(log), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(chiamate(vista), (QStringList{"C"}));
    QsoList v2;
    EXPECT_EQ(elimina_record(log, v2, false, {log[0]}), 1);
    EXPECT_EQ(v2, log);
}

TEST(ImpostaColonna, TuttoIlLog) {
    QsoList log = log_di({"A", "B"});
    log[0]->set(u"tx_pwr", QStringLiteral("5"));
    imposta_colonna(log, "tx_pwr", "100");
    EXPECT_EQ(log[0]->get(u"tx_pwr"), "100");
    EXPECT_EQ(log[1]->get(u"tx_pwr"), "100");
    imposta_colonna(log, "tx_pwr", "");
    EXPECT_TRUE(log[1]->contiene(u"tx_pwr"));
    EXPECT_EQ(log[1]->get(u"tx_pwr"), "");
}

TEST(Normalizza, DateEOre) {
    struct Caso {
        const char* dato;
        const char* data;
        const char* ora;
    } casi[] = {
        {"2024/05/12", "20240512", nullptr}, {"2024-05-12", "20240512", nullptr},
        {"12/05/2024", "20240512", nullptr}, {"1-5-2024", "20240501", nullptr},
        {"20240512", "20240512", nullptr},   {"24/05/12", "24/05/12", nullptr},  // two-digit year: left as it is
        {"2024/5/12", "2024/5/12", nullptr}, {"32/05/2024", "32052024", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Caso& c : casi)
        if (c.dato) EXPECT_EQ(normalizza_data(c.dato), c.data) << c.dato;
    struct Ora {
        const char* dato;
        const char* atteso;
    } ore[] = {{"12:34:56", "1234"}, {"12:34", "1234"}, {"123456", "1234"}, {"1234", "1234"}, {"9:5", "9:5"}, {"", ""}};
    for (const Ora& o : ore) EXPECT_EQ(normalizza_ora(o.dato), o.atteso) << o.dato;
}

TEST(Normalizza, PuliziaDelLogContaICambi) {
    QsoList log;
    log << nuovo_qso({{"call", " ik1abc "}, {"band", "20m"}, {"mode", "ssb"}, {"qso_date", "2024/05/12"},
                      {"time_on", "12:34:56"}, {"gridsquare", "jn45"}})
        << nuovo_qso({{"call", "DL1XYZ"}, {"qso_date", "20240512"}, {"time_on", "1234"}});
    EXPECT_EQ(pulisci_campi_normalizza(log), 6);
    EXPECT_EQ(log[0]->get(u"call"), "IK1ABC");
    EXPECT_EQ(log[0]->get(u"band"), "20M");
    EXPECT_EQ(log[0]->get(u"qso_date"), "20240512");
    EXPECT_EQ(log[0]->get(u"time_on"), "1234");
    EXPECT_EQ(log[0]->get(u"gridsquare"), "JN45");
    EXPECT_FALSE(log[1]->contiene(u"country"));  // absent fields stay absent
    EXPECT_EQ(pulisci_campi_normalizza(log), 0);
}
