// The request texts the online clients build: the one-record ADIF form, the
// upload ADIF text, form and multipart bodies, the Cloudlog JSON body.
#include "net/uploaders.h"

#include <gtest/gtest.h>


using namespace zok;

namespace {

QsoRecord rec(std::initializer_list<std::pair<QString, QString>> campi) { return QsoRecord(campi); }

}  // namespace

TEST(FormaUnRecord, EsempioEFrequenza) {
    EXPECT_EQ(CloudlogUploader::_qso_to_adif_string(
                  rec({{"call", "TEST"}, {"band", "20m"}, {"freq", "14.2000"}, {"name", "R&R"}})),
              QStringLiteral("<CALL:4>TEST<BAND:3>20m<FREQ:4>14.2<NAME:5>RandR<eor>"));
    EXPECT_EQ(CloudlogUploader::_qso_to_adif_string(
                  rec({{"freq", "14.0740000"}, {"call", "IK1ABC"}, {"app_cloudlog_qso_id", "77"}})),
              QStringLiteral("<FREQ:6>14.074<CALL:6>IK1ABC<eor>"));
    struct Caso {
        const char* freq;
        const char* atteso;  // nullptr: the field is left out
    };
    for (const Caso& c : {Caso{"7", "7"}, Caso{"0.1375", "0.1375"}, Caso{"14,074", nullptr}, Caso{"abc", nullptr},
                          Caso{" 10.1 ", "10.1"}}) {
        const QString out = CloudlogUploader::_qso_to_adif_string(rec({{"freq", c.freq}}));
        if (c.atteso)
            EXPECT_EQ(out, QStringLiteral("<FREQ:%1>%2<eor>").arg(strlen(c.atteso)).arg(c.atteso)) << c.freq;
        else
            EXPECT_EQ(out, QStringLiteral("<eor>")) << c.freq;
    }
}

TEST(FormaUnRecord, PuliziaDeiValori) {
    struct Caso {
        const char* nome;
        QString valore;
        QString atteso;
    };
    const Caso casi[] = {
        {"qth", QStringLiteral("Café"), QStringLiteral("Caf")},
        {"comment", QStringLiteral("say \"hi\" `x' ok"), QStringLiteral("say hi x ok")},
        {"call", QStringLiteral("I<K>1"), QStringLiteral("IK1")},
        {"notes", QStringLiteral("a\r\nb\tc"), QStringLiteral("a  b c")},
        {"band", QStringLiteral("A&B"), QStringLiteral("AandB")},
        {"mode", QStringLiteral("  SSB  "), QStringLiteral("SSB")},
        // Outside the free-text fields quotes and non-ASCII stay.
        {"rig", QStringLiteral("Café \"X\""), QStringLiteral("Café \"X\"")},
        // No second trim: a trailing line break becomes a blank only after the trim.
        {"name", QStringLiteral("Bob\n<"), QStringLiteral("Bob ")},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(CloudlogUploader::_sanifica_val(c.nome, c.valore), c.atteso) << c.nome;
    // Lengths count what is left, in characters.
    EXPECT_EQ(CloudlogUploader::_qso_to_adif_string(rec({{"call", "<I>K1"}, {"rig", "Tré"}, {"qth", "  "}})),
              QStringLiteral("<CALL:3>IK1<RIG:3>Tré<eor>"));
    EXPECT_EQ(CloudlogUploader::_qso_to_adif_string(QsoRecord{}), QStringLiteral("<eor>"));
    EXPECT_EQ(CloudlogUploader::_qso_to_adif_string(
                  rec({{"adif_ver", "3"}, {"programid", "X"}, {"programversion", "1"}, {"created_timestamp", "2"}})),
              QStringLiteral("<eor>"));
}

TEST(TestoUpload, IntestazioneERighe) {
    const QString testa = QStringLiteral("<ADIF_VER:5>3.1.4\n<PROGRAMID:17>ADIF_ZOK_2.3_BETA\n<EOH>\n");
    EXPECT_EQ(testo_upload_adif({nuovo_qso({{"call", "TEST"}, {"band", "20m"}, {"comment", ""}})}),
              testa + QStringLiteral("<CALL:4>TEST <BAND:3>20m <EOR>"));
    EXPECT_EQ(testo_upload_adif({}), testa);
    const QString due = testo_upload_adif({nuovo_qso({{"call", "A1A"}, {"qth", "   "}, {"name", " Bo "}}),
                                           nuovo_qso({{"programid", "X"}, {"created_timestamp", "1"}}),
                                           nuovo_qso({{"name", "日本"}, {"notes", "😀"}})});
    EXPECT_EQ(due, testa + QStringLiteral("<CALL:3>A1A <NAME:4> Bo  <EOR>\n<EOR>\n<NAME:2>日本 <NOTES:1>😀 <EOR>"));
    EXPECT_FALSE(due.endsWith(QLatin1Char('\n')));
}

TEST(CorpiForm, CodificaAMano) {
    EXPECT_EQ(uploaders::codifica_form(QStringLiteral("a b+c@d&e=f/é~_.-")),
              QByteArray("a+b%2Bc%40d%26e%3Df%2F%C3%A9~_.-"));
    EXPECT_EQ(uploaders::corpo_form({{"email", "me@x.org"}, {"password", "p w+"}, {"api", ""}}),
              QByteArray("email=me%40x.org&password=p+w%2B&api="));
    const QUrl u = uploaders::url_con_query_form(QStringLiteral("https://h.example/x.adi"),
                                                 {{"login", "a b"}, {"password", "+&%"}});
    EXPECT_EQ(u.toEncoded(), QByteArray("https://h.example/x.adi?login=a+b&password=%2B%26%25"));
}

TEST(CorpiMultipart, FormaERifiuti) {
    QString errore;
    const auto corpo = uploaders::corpo_multipart("----B", {{"email", "a@b"}, {"api", ""}}, "file",
                                                  QStringLiteral("adif_zok_export.adi"), "<EOH>\né", &errore);
    ASSERT_TRUE(corpo.has_value());
    EXPECT_EQ(*corpo, QByteArray("------B\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na@b\r\n"
                                 "------B\r\nContent-Disposition: form-data; name=\"api\"\r\n\r\n\r\n"
                                 "------B\r\nContent-Disposition: form-data; name=\"file\"; "
                                 "filename=\"adif_zok_export.adi\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                                 "<EOH>\n\xC3\xA9\r\n------B--\r\n"));
    for (const QString& cattivo : {QStringLiteral("x\r\nContent-Type: evil"), QStringLiteral("x\ny"),
                                   QStringLiteral("pre----Bpost")}) {
        errore.clear();
        EXPECT_FALSE(uploaders::corpo_multipart("----B", {{"password", cattivo}}, "file", "f.adi", "", &errore));
        EXPECT_TRUE(errore.contains(QStringLiteral("password"))) << errore.toStdString();
        EXPECT_FALSE(errore.contains(cattivo));
    }
}

TEST(CloudlogCorpo, JsonInOrdineConEscape) {
    CloudlogUploader c(QStringLiteral("https://log.example/cl///"), QStringLiteral(" K3Y "), QStringLiteral(" 2 "));
    EXPECT_EQ(c._endpoint(), QStringLiteral("https://log.example/cl/index.php/api/qso"));
    EXPECT_EQ(c.corpo_upload(rec({{"call", "IK1ABC"}, {"rig", "Tré"}})),
              QByteArray("{\"key\":\"K3Y\",\"station_profile_id\":\"2\",\"type\":\"adif\","
                         "\"string\":\"<CALL:6>IK1ABC<RIG:3>Tr\\u00e9<eor>\"}"));
}
