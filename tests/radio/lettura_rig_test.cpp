// A rig reading that fails says which step failed and why, on standard error,
// once a minute however often the rig bar polls.
#include "radio/lettura_rig.h"

#include "fake_rig_control.h"
#include "messaggi_qt.h"

#include <gtest/gtest.h>

using namespace zok;

TEST(LetturaRigDiagnostica, UnPassoFallitoLasciaUnAvvisoAlMinuto) {
    struct Caso {
        const char* nome;
        bool tutto, split;
        const char* riga;
    };
    const Caso casi[] = {
        {"frequency", true, false, "reading the frequency failed: rig"},
        {"split", false, true, "reading the split failed: split"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        test::MessaggiQt m;
        test::RigFinto rig;
        rig.a = 14'074'000;
        rig.tutto_lancia = c.tutto;
        rig.split_lancia = c.split;
        for (int i = 0; i < 30; ++i) {
            const LetturaRig l = leggi_rig(rig, false);
            EXPECT_EQ(l.guasto_freq, c.tutto);
            EXPECT_EQ(l.guasto_split, c.split);
        }
        EXPECT_EQ(m.visti, QStringList({QString::fromLatin1(c.riga)}));
        EXPECT_EQ(m.categorie, QStringList({QStringLiteral("zok.rig")}));
    }
}

TEST(LetturaRigDiagnostica, UnaLetturaRiuscitaNonDiceNulla) {
    test::MessaggiQt m;
    test::RigFinto rig;
    rig.a = 7'074'000;
    rig.split = false;
    const LetturaRig l = leggi_rig(rig, true);
    EXPECT_EQ(l.a_valida(), 7'074'000);
    EXPECT_TRUE(m.visti.isEmpty()) << m.visti.join(u'\n').toStdString();
}
