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
