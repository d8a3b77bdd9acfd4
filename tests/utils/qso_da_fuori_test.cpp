#include "utils/qso_da_fuori.h"

#include "utils/contest.h"
#include "support/qso_util.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

QsoPtr contatto(const char* call, const char* data, const char* ora, const char* banda, const char* modo) {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

}  // namespace

// A QSO that reaches the log from outside twice (two windows hearing one
// datagram, a row added again) enters it once.
TEST(QsoDaFuori, UnoStessoContattoNonEntraDueVolte) {
    struct Caso {
        const char* nome;
        QsoPtr nuovo;
        bool entra;
    } casi[] = {
        {"uguale", contatto("DL1ABC", "20240101", "1200", "20m", "FT8"), false},
        {"ora con i secondi", contatto("DL1ABC", "20240101", "120000", "20m", "FT8"), false},
        {"maiuscole e spazi", contatto(" dl1abc ", "20240101", "1200", "20M", "ft8"), false},
        {"altra banda", contatto("DL1ABC", "20240101", "1200", "40m", "FT8"), true},
        {"altro modo", contatto("DL1ABC", "20240101", "1200", "20m", "FT4"), true},
        {"altro minuto", contatto("DL1ABC", "20240101", "1201", "20m", "FT8"), true},
        {"secondi diversi", contatto("DL1ABC", "20240101", "120015", "20m", "FT8"), true},
        {"altro giorno", contatto("DL1ABC", "20240102", "1200", "20m", "FT8"), true},
        {"altra stazione", contatto("DL1ABD", "20240101", "1200", "20m", "FT8"), true},
    };
    for (const Caso& c : casi) {
        for (const bool ordinato : {true, false}) {
            QsoList log = {contatto("A1A", "20231231", "2300", "20m", "FT8"),
                           contatto("DL1ABC", "20240101", "1200", "20m", "FT8"),
                           contatto("B2B", "20240102", "0800", "20m", "FT8")};
            if (!ordinato) std::swap(log[0], log[2]);
            QsoList filtrati;
            bool modificato = false;
            EXPECT_EQ(qso_gia_nel_log(log, *c.nuovo), !c.entra) << c.nome;
            EXPECT_EQ(aggiungi_qso_da_fuori(log, filtrati, modificato, c.nuovo), c.entra) << c.nome;
            EXPECT_EQ(log.size(), c.entra ? 4 : 3) << c.nome;
            EXPECT_EQ(modificato, c.entra) << c.nome;
        }
    }
}

// The search around the QSO's place in a long ordered log sees every record
// of the same minute, not only the first.
TEST(QsoDaFuori, NelLogOrdinatoCercaTuttoIlMinuto) {
    QsoList log;
    for (const char* call : {"K1A", "K1B", "K1C", "K1D"}) log << contatto(call, "20240101", "1200", "20m", "FT8");
    log << contatto("K1E", "20240101", "120000", "20m", "FT8");
    EXPECT_TRUE(qso_gia_nel_log(log, *contatto("K1D", "20240101", "1200", "20m", "FT8")));
    EXPECT_TRUE(qso_gia_nel_log(log, *contatto("K1E", "20240101", "1200", "20m", "FT8")));
    EXPECT_FALSE(qso_gia_nel_log(log, *contatto("K1F", "20240101", "1200", "20m", "FT8")));
}

// In contest mode the contest file is the log: a QSO it already holds is not
// written again, and the caller is told.
TEST(QsoDaFuori, NelFileContestUnaVoltaSola) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("contest_CQWW_IK1ABC.adi"));
    EsitoContest e = aggiungi_a_file_contest_da_fuori(path, contatto("DL1ABC", "20240101", "1200", "20m", "CW"));
    EXPECT_TRUE(e.ok);
    EXPECT_FALSE(e.gia_presente);
    e = aggiungi_a_file_contest_da_fuori(path, contatto("dl1abc", "20240101", "120000", "20M", "cw"));
    EXPECT_TRUE(e.ok);
    EXPECT_TRUE(e.gia_presente);
    e = aggiungi_a_file_contest_da_fuori(path, contatto("DL1ABC", "20240101", "1200", "40m", "CW"));
    EXPECT_FALSE(e.gia_presente);
    const EsitoContest letto = carica_sessione_contest(path);
    EXPECT_EQ(letto.sessione.size(), 2);
    // The operator's own contest logging keeps a repeated QSO (a dupe is logged and scored apart).
    EXPECT_TRUE(aggiungi_a_file_contest(path, contatto("DL1ABC", "20240101", "1200", "40m", "CW")).ok);
    EXPECT_EQ(carica_sessione_contest(path).sessione.size(), 3);
}
