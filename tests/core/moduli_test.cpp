// Helpers reached under the module names other windows use: the locator
// functions through config, the output-folder prompt through formatting.
#include "config.h"
#include "formatting.h"
#include "support/fake_prompter.h"

#include <gtest/gtest.h>

using namespace zok;

TEST(Moduli, LocatorDaConfigEPromptDaFormatting) {
    EXPECT_EQ(estrai_locator_da_testo(QStringLiteral("Roma jn61fw casa")), QStringLiteral("JN61FW"));
    const auto [lat, lon] = locator_to_latlon(QStringLiteral("JN61"));
    EXPECT_NEAR(lat, 41.5, 1e-9);
    EXPECT_NEAR(lon, 13.0, 1e-9);
    // The output-folder prompt answers as its three choices and a closed box say.
    test::PrompterFinto p;
    p.scelte << 2;
    EXPECT_EQ(chiedi_cartella_output(nullptr, QStringLiteral("log.adi"), QString()), QString());  // "no folder"
    EXPECT_EQ(chiedi_cartella_output(nullptr, QStringLiteral("log.adi"), QString()), std::nullopt);  // closed
    ASSERT_EQ(p.conta("scelta"), 2);
    EXPECT_EQ(p.domande[0].titolo, T("cartella_crea"));
}
