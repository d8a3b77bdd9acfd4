#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/errore.h"
#include "utils/file_log.h"
#include "utils/qso_record.h"

#include "temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zok;

namespace {

const QByteArray HEADER =
    "<ADIF_VER:5>3.1.4\n<PROGRAMID:12>ADIF_ZOK_2.6\n<PROGRAMVERSION:3>2.6\n<EOH>\n\n";

QsoPtr qso(std::initializer_list<std::pair<QString, QString>> campi) { return nuovo_qso(campi); }

}  // namespace

// ---- writer ------------------------------------------------------------

TEST(AdifWriter, ListaVuotaDaSoloHeader) { EXPECT_EQ(adif_bytes({}), HEADER); }

struct CasoScrittura {
    const char* nome;
    QsoList qsos;
    QByteArray righe;  // what follows the header
};

TEST(AdifWriter, ByteEsatti) {
    const CasoScrittura casi[] = {
        {"campi in ordine, nome in maiuscolo, uno spazio dopo ogni campo",
         {qso({{"call", "IK1ABC"}, {"qso_date", "20240305"}, {"band", "20m"}})},
         "<CALL:6>IK1ABC <QSO_DATE:8>20240305 <BAND:3>20m <EOR>\n"},
        {"lunghezza in caratteri, non in byte",
         {qso({{"name", "Niccolò"}})},
         "<NAME:7>Niccol\xc3\xb2 <EOR>\n"},
        {"carattere fuori dal piano base conta uno",
         {qso({{"comment", QString::fromUtf8("ok \xF0\x9F\x93\xBB")}})},
         "<COMMENT:4>ok \xF0\x9F\x93\xBB <EOR>\n"},
        {"valore di soli spazi saltato, vuoto saltato",
         {qso({{"call", "K1A"}, {"name", "   "}, {"qth", ""}})},
         "<CALL:3>K1A <EOR>\n"},
        {"spazi iniziali e finali tenuti e contati",
         {qso({{"name", "  Bob "}})},
         "<NAME:6>  Bob  <EOR>\n"},
        {"nomi di header mai scritti come campi",
         {qso({{"programid", "X"}, {"call", "K1A"}, {"CREATED_TIMESTAMP", "20240101 000000"}, {"adif_ver", "3"}})},
         "<CALL:3>K1A <EOR>\n"},
        {"record senza campi scritti",
         {qso({{"name", " "}}), qso({{"call", "W1AW"}})},
         "<EOR>\n<CALL:4>W1AW <EOR>\n"},
    };
    for (const auto& c : casi) EXPECT_EQ(adif_bytes(c.qsos), HEADER + c.righe) << c.nome;
}

TEST(AdifWriter, ScritturaAtomicaLasciaIlVecchioFileIntegro) {
    test::CartellaTemp tmp;
    const QString path = tmp.scrivi("log.adi", "vecchio contenuto");
    // A target below a regular file cannot be written: the write must fail cleanly.
    const QString impossibile = tmp.path("log.adi") + "/sotto/log.adi";
    EXPECT_THROW(scrivi_adif(impossibile, {qso({{"call", "K1A"}})}), ErroreZok);
    EXPECT_EQ(test::CartellaTemp::leggi(path), "vecchio contenuto");

    scrivi_adif(path, {qso({{"call", "K1A"}})});
    EXPECT_EQ(test::CartellaTemp::leggi(path), HEADER + "<CALL:3>K1A <EOR>\n");
}

// ---- decoding and repair -----------------------------------------------

TEST(AdifDecodifica, Utf8AltrimentiWindows1252) {
    EXPECT_EQ(decodifica_log("Niccol\xc3\xb2"), QString::fromUtf8("Niccolò"));
    // Not valid UTF-8: Windows-1252, with the euro sign and smart quotes.
    EXPECT_EQ(decodifica_log("Caf\xe9 \x80 \x96"), QString::fromUtf8("Café € –"));
    // The five undefined bytes become U+FFFD.
    const QString s = decodifica_log("\x81\x8d\x8f\x90\x9d");
    ASSERT_EQ(s.size(), 5);
    for (QChar c : s) EXPECT_EQ(c.unicode(), 0xFFFD);
    // Overlong forms and encoded surrogates are not UTF-8.
    EXPECT_EQ(decodifica_log("\xc0\xaf"), QString::fromUtf8("À¯"));
    EXPECT_FALSE(utf8_valido("\xed\xa0\x80"));
    // A BOM stays as a character; line ends stay.
    EXPECT_EQ(decodifica_log("\xef\xbb\xbfx\r\ny"), QString(QChar(0xFEFF)) + "x\r\ny");
}

TEST(AdifDecodifica, Utf8IgnoraToglieSoloIByteNonValidi) {
    EXPECT_EQ(decodifica_utf8_ignora("a\xff" "b\xe2\x82z\xc3\xa8"), QString::fromUtf8("abzè"));
}

TEST(AdifFix, RiparaMarchiNonChiusi) {
    struct Caso {
        const char* in;
        const char* out;
    } casi[] = {
        {"<call:3>K1A <EOR\n<call:3>W1A <eor\n", "<EOH>\n<call:3>K1A <EOR>\n<call:3>W1A <EOR>\n"},
        {"x<EOH\n<call:3>K1A<EOR>", "x<EOH>\n<call:3>K1A<EOR>"},
        // One complete <EOR> anywhere: the unclosed ones stay.
        {"<EOH><call:3>K1A<EOR><call:3>W1A<EOR", "<EOH><call:3>K1A<EOR><call:3>W1A<EOR"},
        // Mixed case marks are not repaired.
        {"<EOH><call:3>K1A<Eor", "<EOH><call:3>K1A<Eor"},
        {"", "<EOH>\n"},
    };
    for (const auto& c : casi) EXPECT_EQ(fix_adif(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// ---- strict reader -----------------------------------------------------

TEST(AdifRigoroso, RecordInOrdineNomiMinuscoliLunghezzaInCaratteri) {
    const auto r = lettore_adif_rigoroso().leggi(QString::fromUtf8(
        "Header text\n<ADIF_VER:5>3.1.4<EOH>\n<CALL:4>IK1A<Name:7:S>Niccolò<EOR>\n<call:2>K1<eor>"));
    ASSERT_TRUE(r.ok) << r.errore.toStdString();
    ASSERT_EQ(r.record.size(), 2);
    EXPECT_EQ(r.record[0]->nomi(), QStringList({"call", "name"}));
    EXPECT_EQ(r.record[0]->get(u"name"), QString::fromUtf8("Niccolò"));
    EXPECT_EQ(r.record[1]->get(u"call"), "K1");
    EXPECT_EQ(r.header.get(u"adif_ver"), "3.1.4");
}

TEST(AdifRigoroso, RifiutaTestoRotto) {
    const char* rotti[] = {
        "<EOH><call:3>K1A<call:3>W1A<EOR>",  // repeated field
        "<EOH><call:3>K1A<CALL:3>W1A<EOR>",  // repeated, other case
        "<EOH><call:30>K1A<EOR>",            // length beyond the end
        "<EOH><call:3>K1A",                  // no <EOR>
        "<EOH><call>K1A<EOR>",               // no length
        "<EOH><call:x>K1A<EOR>",             // bad length
        "<EOH><:3>K1A<EOR>",                 // no name
        "<EOH><call:3",                      // unclosed tag
        "<EOH><call:3>K1A<EOR><EOH>",        // header after records
        "<EOH><call:99999999999999999999999>K<EOR>",
    };
    for (const char* t : rotti) EXPECT_FALSE(lettore_adif_rigoroso().leggi(QString::fromLatin1(t)).ok) << t;
}

// ---- tolerant reader ---------------------------------------------------

TEST(AdifSicuro, StrettoQuandoPossibileSenzaNomiDiHeader) {
    const QsoList q = leggi_adif_sicuro(QStringLiteral(
        "<EOH><call:3>K1A<appdef:1>x<lotw_qsl_rcvd:1>V<EOR><call:0><qso_date:8>20240101<EOR>"));
    ASSERT_EQ(q.size(), 2);  // the strict reader keeps a record without a call
    EXPECT_FALSE(q[0]->contiene(u"appdef"));
    EXPECT_EQ(q[0]->get(u"lotw_qsl_rcvd"), "V");  // kept by a strict parse
}

TEST(AdifSicuro, LettoreASchemaSuTestoRotto) {
    // The repeated call breaks the strict reader: the own reader keeps the last one.
    const QsoList q = leggi_adif_sicuro(QStringLiteral(
        "<EOH>\n<CALL:3>K1A <call:4>W1AW <NAME:0>x <qth:10>Roma<rst_sent:2>59 <EOR>\n"
        "<qso_date:8>20240101 <EOR>\n"
        "<call:4>IK1Z <lotw_qsl_rcvd:1>v <EOR> <call:3>Z9Z"));
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0]->get(u"call"), "W1AW");
    EXPECT_FALSE(q[0]->contiene(u"name"));       // length 0: dropped
    EXPECT_EQ(q[0]->get(u"qth"), "Roma");       // value stops at the next "<"
    EXPECT_EQ(q[0]->get(u"rst_sent"), "59");
    EXPECT_EQ(q[1]->get(u"lotw_qsl_rcvd"), "Y");  // "V" becomes "Y"
    EXPECT_EQ(q[2]->get(u"call"), "Z9Z");       // text after the last <EOR>
}

TEST(AdifSicuro, CorrezioniLotw) {
    const QsoList q = leggi_adif_sicuro(QStringLiteral(
        "<call:3>K1A<call:3>K1A<app_lotw_mode:3>FT8<qsl_rcvd:1>y<qslrdate:10> 20240102 <EOR>"
        "<call:3>K2A<qsl_rcvd:1>Y<EOR>"));
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0]->get(u"lotw_qsl_rcvd"), "Y");
    EXPECT_EQ(q[0]->get(u"lotw_qslrdate"), "20240102");
    EXPECT_FALSE(q[1]->contiene(u"lotw_qsl_rcvd"));  // no app_lotw field
}

TEST(AdifSicuro, SenzaHeaderEConTestoPrimaDelPrimoTag) {
    const QsoList q = leggi_adif_sicuro(QStringLiteral(
        "export\n<adif_ver:5>3.1.4 <programid:3>XYZ <call:3>K1A <band:3>20m <band:3>40m <EOR>"));
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0]->nomi(), QStringList({"call", "band"}));
    EXPECT_EQ(q[0]->get(u"band"), "40m");
}

TEST(AdifSicuro, BomIgnorato) {
    const QString t = fix_adif(decodifica_log("\xef\xbb\xbf<call:3>K1A<call:3>K1A<EOR>"));
    const QsoList q = leggi_adif_sicuro(t);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0]->get(u"call"), "K1A");
}

// ---- file readers ------------------------------------------------------

TEST(AdifPuro, PrimoVinceELunghezzaZeroPrendeTutto) {
    test::CartellaTemp tmp;
    const QString p = tmp.scrivi("a.adi",
        "<call:3>K1A <call:4>W1AW <name:0>Bob <comment:2>abc\xff <lotw_qsl_rcvd:1>V\r\n<EOR>\r\n");
    const QsoList q = leggi_adif_puro(p);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0]->get(u"call"), "K1A");
    EXPECT_EQ(q[0]->get(u"name"), "Bob");
    EXPECT_EQ(q[0]->get(u"comment"), "ab");
    EXPECT_EQ(q[0]->get(u"lotw_qsl_rcvd"), "Y");
}

TEST(AdifPuro, FileMancanteSollevaErrore) {
    test::CartellaTemp tmp;
    EXPECT_THROW(leggi_adif_puro(tmp.path("manca.adi")), ErroreZok);
}

TEST(AdifLeggi, CabrilloPerEstensioneOContenuto) {
    test::CartellaTemp tmp;
    const QString cbr = tmp.scrivi("c.cbr", "START-OF-LOG: 3.0\n");
    const QString txt = tmp.scrivi("c.txt", "START-OF-LOG: 3.0\nQSO: 14000 CW 2024-01-01 1200 QA1AA QE7BB\n");
    const QString adi_txt = tmp.scrivi("a.txt", "<call:3>K1A<EOR>");
    EXPECT_TRUE(is_cabrillo(txt));
    EXPECT_FALSE(is_cabrillo(adi_txt));
    EXPECT_FALSE(is_cabrillo(tmp.path("manca.txt")));
    EXPECT_TRUE(leggi_adif(cbr).isEmpty());
    ASSERT_EQ(leggi_adif(txt).size(), 1);
    EXPECT_EQ(leggi_adif(txt)[0]->get(u"call"), "QE7BB");
    EXPECT_EQ(leggi_adif(adi_txt).size(), 1);
    EXPECT_THROW(leggi_adif(tmp.path("manca.cbr")), ErroreZok);
}

// ---- round trip and bad input -------------------------------------------

TEST(Adif, AndataERitornoTieneCampiEOrdine) {
    QsoList in;
    in << qso({{"call", "IK1ABC"}, {"qso_date", "20240305"}, {"time_on", "1234"}, {"name", "Niccolò <x>"},
               {"comment", "  a\nb  "}, {"app_lotw_x", "1"}, {"gridsquare", "JN45"}})
       << qso({{"call", QString::fromUtf8("DL/\xF0\x9F\x93\xBB")}, {"band", "70cm"}});
    test::CartellaTemp tmp;
    const QString p = tmp.path("rt.adi");
    scrivi_adif(p, in);
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QsoList out = leggi_adif_sicuro(fix_adif(decodifica_log(f.readAll())));
    ASSERT_EQ(out.size(), in.size());
    for (int i = 0; i < in.size(); ++i) EXPECT_EQ(*out[i], *in[i]) << i;
}

TEST(Adif, InputRottoNonBloccaNeRompe) {
    QByteArray spazzatura;
    for (int i = 0; i < 4096; ++i) spazzatura.append(char((i * 7919 + 13) % 256));
    const QByteArray casi[] = {
        "", "<", ">", "<EOR>", "<EOH>", "<call:", "<call:5>K1",
        "<call:3>K1A<name:999999999999>x<EOR>", "<eoh><eoh><eor><eor>", "<:>", "<a:1:>x<EOR>",
        QByteArray(100000, '<'), spazzatura,
    };
    for (const QByteArray& c : casi) {
        const QsoList q = leggi_adif_sicuro(fix_adif(decodifica_log(c)));
        for (const QsoPtr& r : q) EXPECT_FALSE(r->get(u"call").isEmpty() && r->isEmpty());
    }
}

// ---- the record itself -------------------------------------------------

TEST(QsoRecord, SetGetRimuoviTengonoLOrdine) {
    QsoRecord r;
    EXPECT_EQ(r.get(u"call"), "");
    r.set(u"call", "K1A");
    r.set(u"band", "20m");
    r.set(u"call", "W1AWXYZ");  // longer: moves in the buffer, keeps its place
    r.set(u"band", "6m");       // shorter: in place
    EXPECT_EQ(r.nomi(), QStringList({"call", "band"}));
    EXPECT_EQ(r.get(u"call"), "W1AWXYZ");
    EXPECT_EQ(r.get(u"band"), "6m");
    for (int i = 0; i < 200; ++i) r.set(u"comment", QString(i % 50 + 1, QChar('a' + i % 26)));
    EXPECT_EQ(r.get(u"comment"), QString(200 % 50 == 0 ? 50 : 199 % 50 + 1, QChar('a' + 199 % 26)));
    EXPECT_TRUE(r.rimuovi(u"band"));
    EXPECT_FALSE(r.rimuovi(u"band"));
    EXPECT_EQ(r.nomi(), QStringList({"call", "comment"}));
    EXPECT_EQ(r.get(u"call"), "W1AWXYZ");
}

TEST(QsoRecord, LunghezzaInCodePoint) {
    EXPECT_EQ(lunghezza_caratteri(u"abc"), 3);
    EXPECT_EQ(lunghezza_caratteri(QString::fromUtf8("\xF0\x9F\x93\xBB")), 1);
}

// ---- files written by other loggers --------------------------------------

namespace {
QsoList apri(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return leggi_adif_sicuro(fix_adif(decodifica_log(f.readAll())));
}
}  // namespace

TEST(AdifAltriLogger, LetturaEScritturaSenzaPerdite) {
    struct Caso {
        const char* file;
        int record;
        const char* campo;
        QString valore;
    } casi[] = {
        {"lotw_report.adi", 2, "app_lotw_rxqso", "2024-01-01 09:00:00"},
        {"wsjtx_log.adi", 2, "comment", "tnx 73 GL"},
        {"windows1252.adi", 1, "comment", QString::fromUtf8("€ 50 ok")},
    };
    test::CartellaTemp tmp;
    for (const auto& c : casi) {
        const QsoList letti = apri(QStringLiteral(ZOK_TEST_DATA "/") + c.file);
        ASSERT_EQ(letti.size(), c.record) << c.file;
        EXPECT_EQ(letti[0]->get(QString::fromLatin1(c.campo)), c.valore) << c.file;
        const QString copia = tmp.path(QString::fromLatin1(c.file));
        scrivi_adif(copia, letti);
        const QsoList riletti = apri(copia);
        ASSERT_EQ(riletti.size(), letti.size()) << c.file;
        for (int i = 0; i < letti.size(); ++i) EXPECT_EQ(*riletti[i], *letti[i]) << c.file << " " << i;
    }
    const QsoList w = apri(QStringLiteral(ZOK_TEST_DATA "/windows1252.adi"));
    EXPECT_EQ(w[0]->get(u"name"), QString::fromUtf8("José"));
    EXPECT_EQ(w[0]->get(u"qth"), QString::fromUtf8("Münich"));
    const QsoList lotw = apri(QStringLiteral(ZOK_TEST_DATA "/lotw_report.adi"));
    EXPECT_EQ(lotw[0]->get(u"call"), "W1AW");
    EXPECT_FALSE(lotw[0]->contiene(u"programid"));  // header fields stay out of the records
}

TEST(AdifWriter, NomiNonAsciiCheNonTornanoDalMaiuscoloRestanoComeSono) {
    // A foreign file with names that upper case would fold together.
    const QString testo = QString::fromUtf8(
        "<EOH><call:5>IK1AB <straße:3>via <strasse:5>corso <µ:1>1 <élan:2>ok <my_field:1>x<EOR>");
    const QsoList letti = leggi_adif_sicuro(testo);
    ASSERT_EQ(letti.size(), 1);
    const QByteArray scritto = adif_bytes(letti);
    EXPECT_TRUE(scritto.contains("<CALL:5>IK1AB "));
    EXPECT_TRUE(scritto.contains("<MY_FIELD:1>x "));  // ASCII names as always
    EXPECT_TRUE(scritto.contains("<\xc3\x89LAN:2>ok "));  // élan comes back from ÉLAN
    EXPECT_TRUE(scritto.contains("<stra\xc3\x9f" "e:3>via "));
    EXPECT_TRUE(scritto.contains("<STRASSE:5>corso "));
    EXPECT_TRUE(scritto.contains("<\xc2\xb5:1>1 "));  // not Greek capital mu

    // Saved and opened again with File > Open: the same fields and values.
    test::CartellaTemp tmp;
    const QString p = tmp.path(QStringLiteral("log.adi"));
    scrivi_adif(p, letti);
    QsoList riletti;
    ASSERT_NO_THROW(riletti = leggi_log_rigoroso(p));
    ASSERT_EQ(riletti.size(), 1);
    EXPECT_EQ(riletti[0]->nomi(), letti[0]->nomi());
    for (const QString& n : letti[0]->nomi()) EXPECT_EQ(riletti[0]->get(n), letti[0]->get(n)) << n.toStdString();
}
