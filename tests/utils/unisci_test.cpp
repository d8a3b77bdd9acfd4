// The merge: seconds, duplicate steps, callsign choices, summary lines and
// the merged file.
#include "utils/unisci.h"

#include "temp_dir.h"
#include "utils/adif.h"

#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;
using zok::test::chiamate;

namespace {

QsoPtr q(const char* call, const char* data, const char* ora, const char* banda = "20m", const char* modo = "FT8") {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

FileUnione file(const char* nome, QsoList qsos) {
    FileUnione f;
    f.nome = QString::fromLatin1(nome);
    f.qsos = std::move(qsos);
    f.callsign = callsign_dei_record(f.qsos);
    return f;
}

// The question as the window asks it: no choice, no answer.
struct Domanda {
    std::optional<QString> risposta;
    int chiesto = 0;
    QStringList scelte;
    bool chiusa = false;  // the operator closes the question
    DomandaCallsign fn() {
        return [this](const QList<const FileUnione*>& letti) -> RispostaCallsign {
            ++chiesto;
            QStringList calls;
            for (const FileUnione* f : letti) calls << f->callsign;
            scelte = scelte_callsign(calls);
            if (scelte.isEmpty()) return {};
            if (chiusa) return {std::nullopt, true};
            return {risposta ? risposta : scelte[0], false};
        };
    }
};

}  // namespace

TEST(UtcSec, Tabella) {
    const qint64 g = 19723LL * 86400;  // 2024-01-01
    struct Caso {
        const char* data;
        const char* ora;
        std::optional<qint64> atteso;
    };
    const Caso casi[] = {
        {"20240101", "1234", g + 12 * 3600 + 34 * 60},
        {"20240101", "123456", g + 12 * 3600 + 34 * 60 + 56},
        {"20240101", "12345678", g + 12 * 3600 + 34 * 60 + 56},  // cut to six
        {"20240101", "93", std::nullopt},                         // 930000: hour 93
        {"20240101", "9", std::nullopt},
        {"20240101", "", g},
        {" 20240101 ", " 0000 ", g},
        {"20240101", "2400", std::nullopt},
        {"20240101", "12:34", std::nullopt},
        {"20240101", "235960", std::nullopt},
        {"2024011", "1200", std::nullopt},
        {"20241301", "1200", std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.data) + " / " + c.ora);
        EXPECT_EQ(_utc_sec(*q("A", c.data, c.ora)), c.atteso);
    }
    EXPECT_EQ(tolleranza_secondi(" 30 "), 30);
    EXPECT_EQ(tolleranza_secondi("1m"), 60);
}

TEST(Unione, FinestraTemporale60e61Secondi) {
    OpzioniUnione o;
    o.esatti = false;
    const QList<FileUnione> f{file("a.adi", {q("K1AA", "20240101", "120000"), q("k1aa ", "20240101", "120100", "20M", "ft8")}),
                              file("b.adi", {q("K1AA", "20240101", "120101"), q("K1AA", "20240101", "120301", "40m")})};
    Domanda d;
    const EsitoUnione e = unisci_file(f, o, d.fn());
    // 12:01:00 is 60 s after 12:00:00 (dropped); 12:01:01 is 61 s after the
    // kept one (kept), though only 1 s after the dropped one; 40m is another key.
    EXPECT_EQ(e.qsos, (QsoList{f[0].qsos[0], f[1].qsos[0], f[1].qsos[1]}));
    EXPECT_EQ(e.righe, (QStringList{"ATTENZIONE callsign difformi: ? | ?", "QSO totali: 4", "Dupe ±60s rimossi: 1",
                                    "RISULTATO: 3 QSO finali (rimossi: 1)"}));
    EXPECT_EQ(d.chiesto, 1);
    EXPECT_TRUE(d.scelte.isEmpty());  // two "?" files: no question, no change
    for (const QsoPtr& x : e.qsos) EXPECT_FALSE(x->contiene(u"station_callsign"));
    // With both steps the exact one takes the pair within one minute (12:01:00
    // and 12:01:01), the time window the pair a minute apart.
    o.esatti = true;
    const EsitoUnione e2 = unisci_file(f, o, d.fn());
    EXPECT_EQ(e2.righe[2], QStringLiteral("Dupe esatti rimossi: 1"));
    EXPECT_EQ(e2.righe[3], QStringLiteral("Dupe ±60s rimossi: 1"));
    EXPECT_EQ(e2.righe[4], QStringLiteral("RISULTATO: 2 QSO finali (rimossi: 2)"));
}

TEST(Unione, IDupeEsattiGuardanoAncheLOra) {
    const struct {
        const char* nome;
        QsoPtr a, b;
        bool uno;  // the exact step keeps one of the two
    } casi[] = {
        {"one station twice a day", q("QE7BB", "20240101", "1000"), q("QE7BB", "20240101", "1500"), false},
        {"a satellite pair", q("W1AW", "20240101", "0930", "2m", "FM"), q("W1AW", "20240101", "1712", "2m", "FM"), false},
        {"the same minute, seconds apart", q("K1AA", "20240101", "120005"), q("K1AA", "20240101", "120059"), true},
        {"time as four and six digits", q("K1AA", "20240101", "1200"), q("k1aa", "20240101", "120000", "20M", "ft8"), true},
        {"another band", q("K1AA", "20240101", "1200"), q("K1AA", "20240101", "1200", "40m"), false},
    };
    OpzioniUnione o;
    o.finestra = false;
    o.ordina = false;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Domanda d;
        const EsitoUnione e = unisci_file({file("a.adi", {c.a}), file("b.adi", {c.b})}, o, d.fn());
        EXPECT_EQ(e.qsos, c.uno ? QsoList{c.a} : (QsoList{c.a, c.b}));
        EXPECT_EQ(chiave_esatta(*c.a) == chiave_esatta(*c.b), c.uno);
    }
}

TEST(Unione, LaDomandaChiusaAnnullaSenzaToccareIRecord) {
    QsoPtr a = q("W", "20240101", "0900"), b = q("Y", "20240101", "1100");
    a->set(u"station_callsign", QStringLiteral("QA1AA/P"));
    b->set(u"station_callsign", QStringLiteral("QA1AA"));
    Domanda d;
    d.chiusa = true;
    const EsitoUnione e = unisci_file({file("a.adi", {a}), file("b.adi", {b})}, {}, d.fn());
    EXPECT_EQ(d.chiesto, 1);
    EXPECT_TRUE(e.annullata);
    EXPECT_TRUE(e.qsos.isEmpty());
    EXPECT_EQ(e.righe, (QStringList{"ATTENZIONE callsign difformi: QA1AA/P | QA1AA",
                                    "Unione annullata: nessun STATION_CALLSIGN scelto."}));
    EXPECT_EQ(a->get(u"station_callsign"), QStringLiteral("QA1AA/P"));
    EXPECT_EQ(b->get(u"station_callsign"), QStringLiteral("QA1AA"));
}

TEST(Unione, MezzanotteDateVuoteETolleranzaNonNumerica) {
    OpzioniUnione o;
    o.esatti = false;
    o.tolleranza = QStringLiteral("abc");
    const QList<FileUnione> f{file("a.adi", {q("K1AA", "20240101", "235950"), q("K1AA", "20240102", "000020"),
                                             q("K1AA", "", "1200"), q("K1AA", "", "1200")})};
    Domanda d;
    EXPECT_EQ(unisci_file(f, o, d.fn()).qsos.size(), 4);  // other day; no start: always kept
    o.esatti = true;
    o.finestra = false;
    const EsitoUnione e = unisci_file(f, o, d.fn());
    EXPECT_EQ(e.qsos.size(), 3);  // the exact key drops the second empty date
    // Sorted as stored text: the empty dates first.
    EXPECT_EQ(e.qsos[0], f[0].qsos[2]);
}

TEST(Unione, OrdinamentoComeTestoGrezzo) {
    OpzioniUnione o;
    o.esatti = o.finestra = false;
    const QList<FileUnione> f{file("a", {q("C", "20240101", "1200"), q("A", "20240101", "115959"), q("B", "20231231", "2359")}),
                              file("b", {q("D", "20240101", "1200")})};
    Domanda d;
    EXPECT_EQ(chiamate(unisci_file(f, o, d.fn()).qsos), (QStringList{"B", "A", "C", "D"}));
    o.ordina = false;
    EXPECT_EQ(chiamate(unisci_file(f, o, d.fn()).qsos), (QStringList{"C", "A", "B", "D"}));
}

TEST(Unione, SceltaDelCallsign) {
    EXPECT_EQ(scelte_callsign({"IK1AAA", "?", "", "IK1BBB", "IK1AAA"}), (QStringList{"IK1AAA", "IK1BBB"}));
    QsoPtr con = q("X", "20240101", "1000");
    con->set(u"station_callsign", QStringLiteral(" ik1abc "));
    QList<FileUnione> f{file("a.adi", {q("W", "20240101", "0900"), con}), file("b.adi", {q("Y", "20240101", "1100")})};
    EXPECT_EQ(f[0].callsign, QStringLiteral("IK1ABC"));
    EXPECT_EQ(f[1].callsign, QStringLiteral("?"));
    Domanda d;
    const EsitoUnione e = unisci_file(f, {}, d.fn());
    EXPECT_EQ(d.scelte, QStringList{"IK1ABC"});
    EXPECT_EQ(e.righe.mid(0, 2), (QStringList{"ATTENZIONE callsign difformi: IK1ABC | ?", "  Callsign scelto: IK1ABC"}));
    for (const QsoPtr& x : e.qsos) EXPECT_EQ(x->get(u"station_callsign"), QStringLiteral("IK1ABC"));

    // Equal callsigns: no question; a failed file is left out of the detail.
    QsoPtr altro = q("Z", "20240101", "1000");
    altro->set(u"station_callsign", QStringLiteral("IK1ABC"));
    FileUnione rotto;
    rotto.nome = QStringLiteral("rotto.adi");
    rotto.errore = QStringLiteral("illeggibile");
    QList<FileUnione> g{file("a.adi", {con}), rotto, file("c.adi", {altro})};
    Domanda d2;
    const EsitoUnione e2 = unisci_file(g, {}, d2.fn());
    EXPECT_EQ(d2.chiesto, 0);
    EXPECT_EQ(e2.righe[0], QStringLiteral("STATION_CALLSIGN uniforme: IK1ABC"));
    EXPECT_EQ(unisci_file({rotto}, {}, d2.fn()).righe[0], QStringLiteral("STATION_CALLSIGN uniforme: ?"));
}

TEST(Unione, LetturaDeiFileRigheOkEErrore) {
    test::CartellaTemp tmp;
    const QString a = tmp.scrivi("a.adi", "<EOH>\n<CALL:4>K1AA <QSO_DATE:8>20240101 <TIME_ON:4>1200 "
                                          "<STATION_CALLSIGN:6>ik1abc <EOR>\n");
    const QString c = tmp.scrivi("gara.txt", "START-OF-LOG: 3.0\nCALLSIGN: IK1ABC\n"
                                             "QSO: 14025 CW 2024-01-15 0900 IK1ABC 599 001 K2BB 599 015\n"
                                             "END-OF-LOG:\n");
    const QString manca = tmp.path("manca.adi");
    const QString binario = tmp.scrivi("bad.bin", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<x>", 20));
    const QString testo = tmp.scrivi("note.txt", "appunti della giornata, niente log\n");
    const QString vuoto = tmp.scrivi("vuoto.adi", "<ADIF_VER:5>3.1.4 <EOH>\n");
    QStringList righe;
    const QList<FileUnione> f = leggi_file_unione({a, c, manca, binario, testo, vuoto}, &righe);
    ASSERT_EQ(f.size(), 6);
    // Files that are no log are unreadable; a log with no QSO yet is read.
    EXPECT_EQ(righe[3], QStringLiteral("ERRORE bad.bin: bad.bin: non è un file ADIF o Cabrillo"));
    EXPECT_EQ(righe[4], QStringLiteral("ERRORE note.txt: note.txt: non è un file ADIF o Cabrillo"));
    EXPECT_TRUE(f[3].errore && f[4].errore);
    EXPECT_EQ(righe[5], QStringLiteral("OK vuoto.adi: 0 QSO  STATION=?"));
    EXPECT_EQ(righe[0], QStringLiteral("OK a.adi: 1 QSO  STATION=IK1ABC"));
    EXPECT_EQ(righe[1], QStringLiteral("OK gara.txt: 1 QSO  STATION=IK1ABC"));  // a .txt Cabrillo
    EXPECT_EQ(f[1].qsos[0]->get(u"call"), QStringLiteral("K2BB"));
    ASSERT_TRUE(f[2].errore);
    EXPECT_TRUE(f[2].qsos.isEmpty());
    EXPECT_EQ(righe[2], QStringLiteral("ERRORE manca.adi: ") + *f[2].errore);
}

TEST(Unione, FileUnitoByteEsatti) {
    QsoPtr a = nuovo_qso({{"call", "K1AA"}, {"programid", "X"}, {"qso_date", "20240101"}, {"comment", "  "},
                          {"name", " Città "}, {"ADIF_VER", "3"}, {"rst_sent", ""}});
    QsoPtr b = nuovo_qso({{"call", "Ω1"}});
#ifdef Q_OS_WIN
    const QByteArray fr = "\r\n";
#else
    const QByteArray fr = "\n";
#endif
    const QByteArray atteso = "<ADIF_VER:5>3.1.4" + fr + "<PROGRAMID:17>ADIF_ZOK_2.3_BETA" + fr + "<EOH>" + fr + fr +
                              "<CALL:4>K1AA <QSO_DATE:8>20240101 <NAME:7> Citt\xc3\xa0  <EOR>" + fr +
                              "<CALL:2>\xce\xa9" "1 <EOR>" + fr;
    EXPECT_EQ(adif_unito_bytes({a, b}), atteso);
    EXPECT_EQ(adif_unito_bytes({}), "<ADIF_VER:5>3.1.4" + fr + "<PROGRAMID:17>ADIF_ZOK_2.3_BETA" + fr + "<EOH>" + fr + fr);
}
