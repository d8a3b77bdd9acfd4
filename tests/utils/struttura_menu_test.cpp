// The menu table: every command and check item names something, and the
// submenus close where they open.
#include "config.h"
#include "utils/struttura_menu.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zok;

TEST(StrutturaMenu, SottomenuChiusiEChiaviNelTesto) {
    aggiungi_testi_menu();
    bool aperto = false;
    int menu = 0;
    for (const VoceMenu& v : struttura_menu()) {
        switch (v.tipo) {
        case TipoVoce::Menu:
            EXPECT_FALSE(aperto);
            ++menu;
            break;
        case TipoVoce::Sottomenu:
            EXPECT_FALSE(aperto);
            aperto = true;
            break;
        case TipoVoce::FineSottomenu:
            EXPECT_TRUE(aperto);
            aperto = false;
            break;
        case TipoVoce::Comando:
        case TipoVoce::Spunta:
            ASSERT_NE(v.comando, nullptr);
            break;
        case TipoVoce::Separatore:
            break;
        }
        if (v.chiave) EXPECT_TRUE(ha_testo(v.chiave)) << v.chiave;
    }
    EXPECT_FALSE(aperto);
    EXPECT_EQ(menu, 8);
}

TEST(StrutturaMenu, TastiLegatiUnaVolta) {
    QSet<QString> visti;
    for (const TastoApplicazione& t : tasti_applicazione()) {
        EXPECT_FALSE(visti.contains(QString::fromLatin1(t.tasto))) << t.tasto;
        visti.insert(QString::fromLatin1(t.tasto));
    }
    EXPECT_EQ(visti, (QSet<QString>{"Ctrl+O", "Ctrl+S", "Ctrl+N", "Ctrl+P", "F1"}));
}
