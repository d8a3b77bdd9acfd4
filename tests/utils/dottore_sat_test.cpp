#include "utils/dottore_sat.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {
QsoPtr rec(std::initializer_list<std::pair<QString, QString>> c) { return nuovo_qso(c); }

struct Atteso {
    const char* campo;
    const char* attuale;
    std::optional<QString> proposto;
    bool sicuro;
};
}  // namespace

TEST(DottoreSat, RulesTable) {
    struct Caso {
        const char* nome;
        QsoPtr qso;
        std::vector<Atteso> problemi;
    };
    const std::vector<Caso> casi = {
        {"QO100 named, band compared upper-cased", rec({{"sat_name", "QO100"}, {"prop_mode", "SAT"}, {"band", "13cm"}}),
         {{"sat_name", "QO100", QString("QO-100"), true}}},
        {"downlink", rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "10489.5"}, {"band", "3cm"}}),
         {{"band", "3CM", std::nullopt, false}}},
        {"uplink, no band", rec({{"sat_name", "QO-100"}, {"prop_mode", "sat"}, {"freq", "2400.2"}}),
         {{"band", "(vuoto)", QString("13CM"), true}}},
        {"Es'hail-2 without prop_mode", rec({{"sat_name", "Es'hail-2"}, {"freq", "2400.0"}, {"band", "2m"}}),
         {{"prop_mode", "(vuoto)", QString("SAT"), true},
          {"sat_name", "Es'hail-2", QString("QO-100"), true},
          {"band", "2M", QString("13CM"), true}}},
        {"decimal comma reads as 0", rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "2400,1"}, {"band", "2M"}}),
         {{"band", "2M", QString("13CM"), false}}},
        {"SAT without name", rec({{"prop_mode", " sat "}}), {{"sat_name", "(vuoto)", std::nullopt, false}}},
        {"other satellite wrong prop_mode", rec({{"sat_name", "RS-44"}, {"prop_mode", "ES"}}),
         {{"prop_mode", "ES", QString("SAT"), true}}},
        {"clean QO-100", rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"band", "13CM"}, {"freq", "2400.3"}}), {}},
        {"edges of the uplink", rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "2410.0"}}),
         {{"band", "(vuoto)", QString("13CM"), true}}},
        {"edges of the downlink", rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "10500"}, {"band", "x"}}),
         {{"band", "X", std::nullopt, false}}},
        {"upper-case names are not read", rec({{"SAT_NAME", "QO100"}, {"PROP_MODE", "x"}}), {}},
    };
    for (const Caso& c : casi) {
        const QList<ProblemaSat> p = _analizza_qso_sat(*c.qso);
        ASSERT_EQ(size_t(p.size()), c.problemi.size()) << c.nome;
        for (size_t i = 0; i < c.problemi.size(); ++i) {
            EXPECT_EQ(p[i].campo, c.problemi[i].campo) << c.nome;
            EXPECT_EQ(p[i].valore_attuale, c.problemi[i].attuale) << c.nome;
            EXPECT_EQ(p[i].valore_proposto, c.problemi[i].proposto) << c.nome;
            EXPECT_EQ(p[i].sicuro, c.problemi[i].sicuro) << c.nome;
        }
    }
}

TEST(DottoreSat, Texts) {
    const auto p = _analizza_qso_sat(*rec({{"sat_name", "Es'hail-2"}, {"freq", "2400.2"}}));
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].testo, QStringLiteral("PROP_MODE manca o errato (attuale: '(vuoto)'). LoTW richiede PROP_MODE=SAT "
                                         "quando è presente SAT_NAME."));
    EXPECT_EQ(p[1].testo, QStringLiteral("Nome satellite 'Es'hail-2' non corrisponde alla grafia esatta richiesta da "
                                         "LoTW per QO-100 ('QO-100')."));
    EXPECT_EQ(p[2].testo, QStringLiteral("Banda '(vuota)' non coerente con la frequenza TX (2400.2 MHz, banda 13cm). "
                                         "LoTW richiede BAND=13CM per QO-100."));
    EXPECT_EQ(testo_proposta_sat(p[2]), p[2].testo + QStringLiteral("  →  BAND: '(vuoto)' ⟹ '13CM'"));
    const auto d = _analizza_qso_sat(*rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "10489.675"}, {"band", "3cm"}}));
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].testo, QStringLiteral("Frequenza 10489.675 MHz e banda '3CM' sembrano riferirsi al downlink (RX, 3cm). "
                                         "LoTW vuole la frequenza/banda TX (13cm, ~2400 MHz). Correggi manualmente FREQ "
                                         "e BAND nel pannello di modifica."));
    const auto c = _analizza_qso_sat(*rec({{"sat_name", "QO-100"}, {"prop_mode", "SAT"}}));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].testo, QStringLiteral("Banda '(vuota)' non standard per QO-100. LoTW richiede BAND=13CM (uplink). "
                                         "Verifica che sia corretto prima di applicare."));
    const auto v = _analizza_qso_sat(*rec({{"prop_mode", "SAT"}}));
    EXPECT_EQ(v[0].testo, QStringLiteral("PROP_MODE=SAT ma SAT_NAME è vuoto. LoTW rifiuterà questo QSO: compila il "
                                         "campo Satellite nel pannello di modifica."));
    EXPECT_EQ(testo_freq_sat(2400), "2400.0");
    EXPECT_EQ(testo_freq_sat(0), "0.0");
    EXPECT_EQ(testo_freq_sat(10489.675), "10489.675");
}

TEST(DottoreSat, ScanCardsAndApply) {
    QsoList log{rec({{"call", "a1"}, {"band", "20m"}}),
                rec({{"call", "ik2abc"}, {"qso_date", "20240315"}, {"sat_name", "qo100"}, {"prop_mode", "SAT"},
                     {"band", "13CM"}}),
                rec({{"call", "b2"}, {"sat_name", "RS-44"}, {"prop_mode", "SAT"}}),
                rec({{"call", "c3"}, {"qso_date", "2024"}, {"prop_mode", "SAT"}})};
    const EsitoScanSat e = scansiona_sat(log);
    EXPECT_EQ(e.n_satellite, 3);
    ASSERT_EQ(e.schede.size(), 2);
    EXPECT_EQ(e.schede[0].indice, 1);
    EXPECT_FALSE(e.schede[0].irrisolta());
    EXPECT_TRUE(e.schede[1].irrisolta());
    EXPECT_EQ(titolo_scheda_sat(e.schede[0]), QStringLiteral("QSO #2 — IK2ABC  15/03/2024  —  SAT: qo100"));
    EXPECT_EQ(titolo_scheda_sat(e.schede[1]), QStringLiteral("QSO #4 — C3  2024  —  SAT: —"));

    // the record itself is written, wherever it now stands in the log
    const QsoPtr bersaglio = e.schede[0].qso;
    log.prepend(rec({{"call", "new"}}));
    std::reverse(log.begin(), log.end());
    EXPECT_EQ(applica_correzioni_sat({{bersaglio, "SAT_NAME", "QO-100"}, {e.schede[1].qso, "sat_name", " X "}}), 2);
    EXPECT_EQ(bersaglio->get(u"sat_name"), "QO-100");
    EXPECT_EQ(bersaglio->size(), 5);
    EXPECT_EQ(e.schede[1].qso->get(u"sat_name"), " X ");
}
