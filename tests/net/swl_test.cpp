// SWL reports: the listener-call rule, the SWL log file and its repeats.

#include "net/swl.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;

namespace {

QsoPtr q(std::initializer_list<std::pair<QString, QString>> campi) { return nuovo_qso(campi); }

QsoPtr swl(const char* call, const char* data = "20240101", const char* banda = "20M", const char* modo = "SSB") {
    return q({{"call", call}, {"qso_date", data}, {"time_on", "1200"}, {"band", banda}, {"mode", modo}});
}

}  // namespace

TEST(Swl, ChiamateDaAscoltatore) {
    struct Caso {
        const char* call;
        bool swl;
    } casi[] = {
        {"I1ABC/SWL", true}, {"i1-12345-swl", true}, {"ONL-1234-SWL", true}, {"BRS12345SWL", true},
        {"DE-1234-AB", true}, {"I-123-A", true},      {"ABC-123456-ABCD", true}, {"1234567", true},
        {"123ABC", true},     {" 999 ", true},        {"I1ABC", false},         {"W1AW", false},
        {"12AB", false},      {"", false},            {"ABCD-123-AB", false},   {"DE-12-AB", false},
        {"DE-1234-ABCDE", false},
    };
    for (const Caso& c : casi) EXPECT_EQ(_is_swl_call(QString::fromUtf8(c.call)), c.swl) << c.call;
}

TEST(Swl, ValoreDiUnCampo) {
    const QString pezzo = QStringLiteral("<call:9>I1ABC/SWL extra <Qso_Date:8> 20240101 <MODE:3>SSB");
    EXPECT_EQ(_valore_campo_swl(pezzo, "CALL"), "I1ABC/SWL");
    EXPECT_EQ(_valore_campo_swl(pezzo, "QSO_DATE"), "20240101");
    EXPECT_EQ(_valore_campo_swl(pezzo, "MODE"), "SSB");
    EXPECT_EQ(_valore_campo_swl(pezzo, "BAND"), "");
    EXPECT_EQ(_valore_campo_swl(QStringLiteral("<CALL:x>K1A <CALL:3>K2B"), "CALL"), "K2B");
}

TEST(Swl, ChiamateNoteDalFile) {
    const QString testo = QStringLiteral(
        "<ADIF_VER:5>3.1.4 <EOH>\n"
        "<CALL:5>I1XYZ <APP_EQSL_SWL:1>Y <EOR>\n"
        "<CALL:9>I2ABC/SWL <EOR>\n"
        "<CALL:5>K1MAN <eor>\n"
        "<call:12>DE-1234-ABCD <app_eqsl_swl:1>n <EoR>\n");
    EXPECT_EQ(chiamate_swl_da_testo(testo), (QSet<QString>{"I1XYZ", "I2ABC/SWL", "DE-1234-ABCD"}));
    CartellaTemp t;
    EXPECT_TRUE(leggi_chiamate_swl(t.path("manca.adi")).isEmpty());
    EXPECT_EQ(leggi_chiamate_swl(t.scrivi("swl_log.adi", testo.toUtf8() + "\xff\xfe")).size(), 3);
}

TEST(Swl, RapportoSwl) {
    const QSet<QString> note{"I1XYZ"};
    EXPECT_TRUE(e_rapporto_swl(*q({{"call", "W1AW"}, {"app_eqsl_swl", " y "}}), {}));
    EXPECT_TRUE(e_rapporto_swl(*q({{"call", "i1xyz"}}), note));
    EXPECT_TRUE(e_rapporto_swl(*q({{"call", "IT-1234-A"}}), {}));
    EXPECT_FALSE(e_rapporto_swl(*q({{"call", "W1AW"}}), note));
}

TEST(Swl, RigheDellaRevisione) {
    // Same call, date, band and first four characters of the mode, another time: one row.
    auto a = swl("I1ABC/SWL", "20240101", "20m", "PSK31");
    auto b = swl("i1abc/swl", "20240101", "20M", "PSK32");
    b->set(u"time_on", "1300");
    auto c = swl("", "20240101");
    auto d = swl("I1ABC/SWL", "20240102");
    const QsoList r = righe_revisione({a, b, c, d});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], a);
    EXPECT_EQ(r[1], d);
}

TEST(Swl, ChiaviDelLog) {
    const QsoList log{swl("W1AW", "20240101", "20m", "SSB"), q({{"call", "K1A"}, {"qso_date", "20240101"}, {"mode", "CW"}})};
    const QSet<QString> complete = chiavi_log_swl(log, true);
    EXPECT_EQ(complete.size(), 1);
    EXPECT_TRUE(complete.contains(chiave_qso_swl(*swl("I1ABC/SWL", "20240101", "20M", "ssb"))));
    EXPECT_EQ(chiavi_log_swl(log, false).size(), 2);
}

TEST(Swl, RigaDelFile) {
    auto r = q({{"call", " I1ABC/SWL "}, {"name", "Élodie"}, {"comment", "  "}, {"band", "20m"}});
    EXPECT_EQ(riga_swl(*r), QStringLiteral("<CALL:9>I1ABC/SWL <NAME:6>Élodie <BAND:3>20m <EOR>\n"));
    EXPECT_EQ(percorso_swl_predefinito("/log/mio.adi", "/home/op"), "/log/swl_log.adi");
    EXPECT_EQ(percorso_swl_predefinito("", "/home/op"), "/home/op/swl_log.adi");
}

TEST(Swl, SalvaDueVolteEIntestazioneUnaVolta) {
    CartellaTemp t;
    const QString path = t.path("swl_log.adi");
    const QsoList lotto{swl("I1ABC/SWL"), swl("I2-123-A"), swl("I1ABC/SWL", "20240101", "20M", "SSB"), swl("")};
    EsitoSalvaSwl e = salva_swl_log(path, lotto);
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    EXPECT_EQ(e.scritti, 2);
    const QByteArray prima = CartellaTemp::leggi(path);
    EXPECT_TRUE(prima.startsWith(HEADER_SWL.toUtf8()));
    EXPECT_EQ(prima.count("<ADIF_VER"), 1);
    EXPECT_EQ(prima.count("<EOR>"), 2);

    e = salva_swl_log(path, lotto);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.scritti, 0);
    EXPECT_EQ(CartellaTemp::leggi(path), prima);

    e = salva_swl_log(path, {swl("I3-999-B"), swl("I1ABC/SWL", "20240101", "20M", "SSTV")});
    EXPECT_EQ(e.scritti, 2);
    const QByteArray dopo = CartellaTemp::leggi(path);
    EXPECT_TRUE(dopo.startsWith(prima));
    EXPECT_EQ(dopo.count("<ADIF_VER"), 1);
    EXPECT_EQ(dopo.count("<EOR>"), 4);
}

TEST(Swl, FileVuotoPrendeLIntestazione) {
    CartellaTemp t;
    const QString path = t.scrivi("swl_log.adi", "");
    EXPECT_EQ(salva_swl_log(path, {swl("I1ABC/SWL")}).scritti, 1);
    EXPECT_TRUE(CartellaTemp::leggi(path).startsWith(HEADER_SWL.toUtf8()));
    // An existing file written by hand: no header added, its records are known.
    const QString altro = t.scrivi("altro.adi", "<call:9>I1ABC/SWL <qso_date:8>20240101 <band:3>20m <mode:3>ssb <eor>\n");
    EXPECT_EQ(salva_swl_log(altro, {swl("I1ABC/SWL"), swl("I5-555-X")}).scritti, 1);
    EXPECT_FALSE(CartellaTemp::leggi(altro).contains("<ADIF_VER"));
    // A last line without its line break: the new record starts a line of its own.
    const QString tronco = t.scrivi("tronco.adi", "<call:5>K1ABC <eor>");
    EXPECT_EQ(salva_swl_log(tronco, {swl("I5-555-X")}).scritti, 1);
    EXPECT_TRUE(CartellaTemp::leggi(tronco).startsWith("<call:5>K1ABC <eor>\n<CALL:8>I5-555-X "));
}

TEST(Swl, ScritturaFallitaTieneIlFile) {
    CartellaTemp t;
    const QString blocco = t.scrivi("file_normale", "x");
    const EsitoSalvaSwl e = salva_swl_log(blocco + "/swl_log.adi", {swl("I1ABC/SWL")});
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.scritti, 0);
    EXPECT_FALSE(e.errore.isEmpty());
    EXPECT_EQ(CartellaTemp::leggi(blocco), "x");

    // The path names a folder: it cannot be read, nothing is written.
    QDir().mkpath(t.path("cartella.adi"));
    EXPECT_FALSE(salva_swl_log(t.path("cartella.adi"), {swl("I1ABC/SWL")}).ok);
}

TEST(Swl, AltriInteri) {
    const QByteArray b = testo_non_swl({swl("W1AW"), swl("W1AW")});
    EXPECT_TRUE(b.startsWith(HEADER_SWL.toUtf8()));
    EXPECT_EQ(b.count("<EOR>"), 2);  // no repeats test here
}
