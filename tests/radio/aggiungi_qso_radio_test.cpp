// The Add QSO window's rig card apart from its widgets: the MHz text, the
// mode the form takes, one poll and one reading of a scripted rig.
#include "radio/aggiungi_qso_radio.h"

#include "config.h"
#include "support/fake_rig_control.h"

#include <gtest/gtest.h>

using namespace zok;

TEST(AggiungiQsoRadio, TestoMhz) {
    const std::pair<qint64, const char*> casi[] = {
        {14025000, "14.025"}, {7000000, "7"}, {7074000, "7.074"}, {145999999, "145.999999"},
        {1, "0.000001"},      {0, "0"},       {10489675000LL, "10489.675"},
    };
    for (const auto& [hz, t] : casi) EXPECT_EQ(testo_mhz(hz), t) << hz;
}

TEST(AggiungiQsoRadio, ModoDallaRadioConBandplan) {
    struct Caso {
        const char* modo;
        qint64 hz;
        const char* atteso;  // nullptr: menu unchanged
    };
    const Caso casi[] = {
        {"USB-D", 7074000, "FT8"},    {"USB-D", 14080000, "RTTY"}, {"USB-D", 14200000, "FT8"},
        {"USB-D", 500000000, "FT8"},  {"DIG", 14200000, "FT8"},    {"USB", 14200000, "SSB"},
        {"LSB", 7100000, "SSB"},      {"RTTY", 14080000, "RTTY"},  {"AM", 7100000, "AM"},
        {"FM", 145500000, "FM"},      {"CW", 7010000, "CW"},       {"PKTUSB", 14100000, nullptr},
        {"", 14100000, nullptr},
    };
    for (const Caso& c : casi) {
        const auto r = modo_da_radio(QString::fromLatin1(c.modo), c.hz);
        if (c.atteso)
            EXPECT_EQ(r.value_or("<none>"), c.atteso) << c.modo << " " << c.hz;
        else
            EXPECT_FALSE(r) << c.modo;
    }
}

TEST(AggiungiQsoRadio, PollOfflineSenzaFrequenzaECambiDiBanda) {
    CoppiaRig ultima;
    const auto off = poll_radio(nullptr, ultima, true);
    EXPECT_EQ(off.cat, "○ CAT: OFFLINE • valori QSO");
    EXPECT_EQ(off.split.value_or(""), "SIMPLEX");
    EXPECT_FALSE(off.riempi);

    test::RigFinto rig;
    rig.disp = false;
    EXPECT_EQ(poll_radio(&rig, ultima, true).cat, "○ CAT: OFFLINE • valori QSO");
    rig.disp = true;
    for (HzOpt zero : {HzOpt{}, HzOpt{0}}) {
        rig.a = zero;
        EXPECT_EQ(poll_radio(&rig, ultima, true).cat, "● CAT: ONLINE • nessuna frequenza");
    }

    rig.a = 14200000;
    rig.modo = "usb";
    rig.split = false;
    auto p = poll_radio(&rig, ultima, true);
    EXPECT_EQ(p.cat, "● CAT: ONLINE  •  SIMPLEX");
    EXPECT_EQ(p.freq.value_or(""), "14.2");
    EXPECT_EQ(p.banda.value_or(""), "20M");
    EXPECT_EQ(p.modo.value_or(""), "USB");
    EXPECT_TRUE(p.riempi);
    rig.a = 14250000;  // same band and mode
    EXPECT_FALSE(poll_radio(&rig, ultima, true).riempi);
    rig.a = 7100000;  // a band change outside Live mode is tracked, not filled
    EXPECT_FALSE(poll_radio(&rig, ultima, false).riempi);
    EXPECT_FALSE(poll_radio(&rig, ultima, true).riempi);
    rig.modo = "LSB";
    EXPECT_TRUE(poll_radio(&rig, ultima, true).riempi);
    rig.a = 600000000;  // outside every band
    rig.modo.reset();
    p = poll_radio(&rig, ultima, true);
    EXPECT_FALSE(p.banda);
    EXPECT_FALSE(p.modo);
    EXPECT_FALSE(p.riempi);
}

TEST(AggiungiQsoRadio, SplitEGuardie) {
    CoppiaRig ultima;
    test::RigFinto rig;
    rig.a = 14200000;
    rig.modo = "USB";
    struct Caso {
        std::optional<bool> split;
        bool lancia;
        HzOpt b;
        const char* atteso;
    };
    const Caso casi[] = {
        {true, false, {}, "SPLIT"},          {false, false, 14205000, "SIMPLEX"},
        {std::nullopt, false, 14205000, "SIMPLEX"}, {std::nullopt, true, 14205000, "SPLIT"},
        {std::nullopt, true, 14200050, "SIMPLEX"},  {std::nullopt, true, {}, "SIMPLEX"},
        {std::nullopt, true, 14200101, "SPLIT"},
    };
    for (const Caso& c : casi) {
        rig.split = c.split;
        rig.split_lancia = c.lancia;
        rig.b = c.b;
        const auto p = poll_radio(&rig, ultima, false);
        EXPECT_EQ(p.split.value_or(""), c.atteso);
        EXPECT_EQ(p.cat, QStringLiteral("● CAT: ONLINE  •  ") + c.atteso);
    }
    rig.tutto_lancia = true;
    const auto guasto = poll_radio(&rig, ultima, true);
    EXPECT_EQ(guasto.cat, "○ CAT: non disponibile");
    EXPECT_FALSE(guasto.riempi);
}

TEST(AggiungiQsoRadio, LetturaDellaRadio) {
    EXPECT_EQ(leggi_radio(nullptr).esito, LetturaRadio::Esito::NonDisponibile);
    test::RigFinto rig;
    rig.a.reset();
    const auto nf = leggi_radio(&rig);
    EXPECT_EQ(nf.esito, LetturaRadio::Esito::NessunaFrequenza);
    EXPECT_TRUE(nf.diagnostica.isEmpty());  // only the OmniRig source has a diagnosis
    rig.a = 7074000;
    rig.modo = "USB-D";
    const auto ok = leggi_radio(&rig);
    EXPECT_EQ(ok.esito, LetturaRadio::Esito::Ok);
    EXPECT_EQ(ok.mhz, "7.074");
    EXPECT_EQ(ok.banda, "40m");
    EXPECT_EQ(ok.modo.value_or(""), "FT8");
    EXPECT_EQ(ok.cat, "CAT: OmniRig  •  7.074 MHz  •  USB-D");
    rig.modo.reset();
    EXPECT_EQ(leggi_radio(&rig).cat, "CAT: OmniRig  •  7.074 MHz");
}
