// Reading the desktop's light or dark choice from its settings files.
#include "platform/aspetto.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace zok;

TEST(AspettoSistema, LettoDalleImpostazioniDelDesktop) {
    struct Caso {
        const char* file;
        const char* contenuto;
        const char* gtk_theme;
        bool scuro;
    };
    const Caso casi[] = {
        {nullptr, nullptr, "", false},
        {nullptr, nullptr, "Adwaita:dark", true},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n", "", true},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita-dark\n", "", true},
        {"gtk-4.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\n", "", false},
        {"kdeglobals", "[General]\nColorScheme=BreezeDark\n", "", true},
        {"kdeglobals", "[Colors:Window]\nBackgroundNormal=35,38,41\n", "", true},
        {"kdeglobals", "[Colors:Window]\nBackgroundNormal=239,240,241\n", "", false},
        {"gtk-3.0/settings.ini", "[Altro]\ngtk-application-prefer-dark-theme=1\n", "", false},
    };
    for (const Caso& c : casi) {
        test::CartellaTemp tmp;
        if (c.file) {
            QDir().mkpath(tmp.path("cfg/gtk-3.0"));
            QDir().mkpath(tmp.path("cfg/gtk-4.0"));
            tmp.scrivi(QStringLiteral("cfg/") + c.file, c.contenuto);
        }
        EXPECT_EQ(sistema_scuro_da(tmp.path("cfg"), QString::fromLatin1(c.gtk_theme)), c.scuro)
            << (c.contenuto ? c.contenuto : c.gtk_theme);
    }
}
