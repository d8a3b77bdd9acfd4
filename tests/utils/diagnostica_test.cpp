#include "utils/diagnostica.h"

#include "support/messaggi_qt.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zok;

namespace {

void fallisce(const char* contesto, const std::string& cosa) {
    try {
        throw std::runtime_error(cosa);
    } catch (...) {
        nota_eccezione(zok_rig(), contesto);
    }
}

}  // namespace

TEST(Diagnostica, UnEccezioneTaciutaLasciaUnaRigaSenzaSegreti) {
    test::MessaggiQt m;
    fallisce("reading the rig", "porta /dev/ttyUSB0 muta");
    try {
        throw 42;
    } catch (...) {
        nota_eccezione(zok_net(), "upload");
    }
    fallisce("login", "GET https://h.example/xml.php?u=IK1ABC&p=segreto: password=segreto api_key=ABCD");
    ASSERT_EQ(m.visti.size(), 3);
    EXPECT_EQ(m.visti[0], QStringLiteral("reading the rig failed: porta /dev/ttyUSB0 muta"));
    EXPECT_EQ(m.visti[1], QStringLiteral("upload failed: unknown exception"));
    EXPECT_FALSE(m.visti[2].contains(QStringLiteral("segreto"))) << m.visti[2].toStdString();
    EXPECT_FALSE(m.visti[2].contains(QStringLiteral("ABCD"))) << m.visti[2].toStdString();
    EXPECT_TRUE(m.visti[2].contains(QStringLiteral("https://h.example/xml.php?…")));
}

// A periodic loop that fails every second says so once, not sixty times a minute.
TEST(Diagnostica, UnGuastoRipetutoSiDiceUnaVoltaAlMinuto) {
    test::MessaggiQt m;
    for (int i = 0; i < 50; ++i) fallisce("rig bar poll", "time-out");
    fallisce("rig bar poll", "altro guasto");
    EXPECT_EQ(m.visti.size(), 2);
}

// A JSON parser's message quotes what it stopped at: in a profiles file that
// may be a password, in either form.
TEST(Diagnostica, UnTestoJsonNonMostraCredenziali) {
    const QString a = testo_diagnostica(QStringLiteral(
        "[json.exception.parse_error.101] parse error at line 3, column 20: syntax error while parsing object - "
        "invalid string: control character must be escaped; last read: '\"segreto"));
    EXPECT_FALSE(a.contains(QStringLiteral("segreto"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("line 3, column 20"))) << a.toStdString();
    const QString b = testo_diagnostica(QStringLiteral("{\"qrz_password\": \"segreto\", \"eqsl_api_key\":\"ABCD\"}"));
    EXPECT_FALSE(b.contains(QStringLiteral("segreto"))) << b.toStdString();
    EXPECT_FALSE(b.contains(QStringLiteral("ABCD"))) << b.toStdString();
}

// A loop whose failures differ each time (a line number, a datagram) says a
// few and then how many more, not one line per failure.
TEST(Diagnostica, GuastiDiversiNelloStessoContestoSonoPochiAlMinuto) {
    test::MessaggiQt m;
    for (int i = 0; i < 40; ++i) nota_guasto(zok_live(), "datagram handling", QStringLiteral("bad field %1").arg(i));
    EXPECT_EQ(m.visti.size(), 10);
    // Another context is not held back by this one.
    nota_guasto(zok_live(), "cluster connection", QStringLiteral("connection refused"));
    ASSERT_EQ(m.visti.size(), 11);
    EXPECT_EQ(m.visti.last(), QStringLiteral("cluster connection failed: connection refused"));
}
