// What the rig status bar shows for each reading, and how a reading fills the
// Add QSO window, through the real band plan.
#include "radio/barra_radio.h"

#include "theme.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Caso {
    const char* nome;
    bool disponibile;
    HzOpt a, b;
    const char* modo;  // nullptr: none
    std::optional<bool> split;
    const char* backend;
    // expected
    const char* freq;
    const char* colore_freq;
    const char* colore_punto;
    const char* banda;
    bool badge;
    bool mostra_b;
    const char* b_testo;
    const char* b_colore;  // "PRIMARY" for the theme token
    const char* b_didascalia;
    const char* b_colore_didascalia;
    const char* a_didascalia;
    bool rx_calc;
    bool ultimo_vuoto;     // the poll empties the reading
    bool ultimo_tenuto;    // the poll keeps the last reading
};

constexpr const char* V = "#4ADE80";
constexpr const char* G = "#64748B";
constexpr qint64 MHZ = 1'000'000;

const Caso CASI[] = {
    {"senza sorgente", false, {}, {}, nullptr, {}, "omnirig",
     "—.—————", G, G, "—", false, false, "", "", "", "", "VFO-A", false, false, true},
    {"sorgente muta", true, {}, {}, nullptr, {}, "omnirig",
     "—.—————", V, G, "—", false, false, "", "", "", "", "VFO-A", false, true, false},
    {"sorgente muta con B soltanto", true, {}, 14'074'000, "USB", true, "omnirig",
     "—.—————", V, G, "—", false, false, "", "", "", "", "VFO-A", false, true, false},
    {"A soltanto", true, 14'074'000, {}, "USB", {}, "omnirig",
     "14.07400", V, V, "20m", false, false, "", "", "", "", "VFO-A", false, false, false},
    {"split dichiarato", true, 14'074'000, 14'074'050, "USB", true, "omnirig",
     "14.07400", V, V, "20m", true, true, "14.07405", "#F472B6", "VFO-B  ·  TX", "#F472B6", "VFO-A", false, false, false},
    {"split negato vince sulla distanza", true, 14'074'000, 14'090'000, "CW", false, "omnirig",
     "14.07400", V, V, "20m", false, true, "14.09000", "#4A5568", "VFO-B", "#3A4A5F", "VFO-A", false, false, false},
    {"split indeciso, 150 Hz", true, 14'074'000, 14'074'150, "USB", {}, "omnirig",
     "14.07400", V, V, "20m", true, true, "14.07415", "#F472B6", "VFO-B  ·  TX", "#F472B6", "VFO-A", false, false, false},
    {"split indeciso, 100 Hz", true, 14'074'000, 14'074'100, "USB", {}, "omnirig",
     "14.07400", V, V, "20m", false, true, "14.07410", "#4A5568", "VFO-B", "#3A4A5F", "VFO-A", false, false, false},
    {"split indeciso, B sotto A", true, 14'074'000, 14'073'800, "USB", {}, "omnirig",
     "14.07400", V, V, "20m", true, true, "14.07380", "#F472B6", "VFO-B  ·  TX", "#F472B6", "VFO-A", false, false, false},
    {"QO-100 da SDR Console", true, 2'400'250'000, {}, "USB", false, "sdrconsole",
     "2400.25000", V, V, "13cm", false, true, "10489.75000", "PRIMARY", "RX · downlink", "PRIMARY", "TX · uplink", true, false, false},
    {"QO-100, inizio della banda", true, 2'400'000'000, 2'400'000'000, "USB", false, "sdrconsole",
     "2400.00000", V, V, "13cm", false, true, "10489.50000", "PRIMARY", "RX · downlink", "PRIMARY", "TX · uplink", true, false, false},
    {"QO-100, fine della banda", true, 2'410'000'000, {}, "USB", false, "sdrconsole",
     "2410.00000", V, V, "13cm", false, true, "10499.50000", "PRIMARY", "RX · downlink", "PRIMARY", "TX · uplink", true, false, false},
    {"appena sopra la banda, senza B", true, 2'410'000'001, {}, "USB", false, "sdrconsole",
     "2410.00000", V, V, "13cm", false, false, "", "", "", "", "VFO-A", false, false, false},
    {"appena sotto la banda, con B", true, 2'399'999'999, 2'400'000'100, "USB", false, "sdrconsole",
     "2400.00000", V, V, "13cm", false, true, "2400.00010", "#4A5568", "VFO-B", "#3A4A5F", "VFO-A", false, false, false},
    {"QO-100 da OmniRig senza B", true, 2'400'250'000, {}, "USB", false, "omnirig",
     "2400.25000", V, V, "13cm", false, false, "", "", "", "", "VFO-A", false, false, false},
    {"QO-100 da OmniRig con B", true, 2'400'250'000, 10'489'750'000, "USB", false, "omnirig",
     "2400.25000", V, V, "13cm", false, true, "10489.75000", "#4A5568", "VFO-B", "#3A4A5F", "VFO-A", false, false, false},
    {"frequenza fuori dalle bande", true, 123'456'789, {}, nullptr, {}, "omnirig",
     "123.45679", V, V, "—", false, false, "", "", "", "", "VFO-A", false, false, false},
};

}  // namespace

TEST(BarraRadio, OgniStatoDellaTabella) {
    for (bool scuro : {false, true})
        for (const Caso& c : CASI) {
            SCOPED_TRACE(std::string(c.nome) + (scuro ? " (scuro)" : " (chiaro)"));
            LetturaBarra l;
            l.disponibile = c.disponibile;
            l.a = c.a;
            l.b = c.b;
            if (c.modo) l.modo = QString::fromLatin1(c.modo);
            l.split = c.split;
            l.backend = QString::fromLatin1(c.backend);
            l.nome_cache = QStringLiteral("IC-7300");
            l.scuro = scuro;
            const StatoBarra s = stato_barra(l);
            auto tok = [scuro](const char* c) {
                return QLatin1String(c) == QLatin1String("PRIMARY") ? theme::PRIMARY.per(scuro) : QString::fromUtf8(c);
            };
            EXPECT_EQ(s.freq, QString::fromUtf8(c.freq));
            EXPECT_EQ(s.colore_freq, QString::fromLatin1(c.colore_freq));
            EXPECT_EQ(s.colore_punto, QString::fromLatin1(c.colore_punto));
            EXPECT_EQ(s.banda, QString::fromUtf8(c.banda));
            EXPECT_EQ(s.modo, c.a && c.disponibile && c.modo ? QString::fromLatin1(c.modo) : QStringLiteral("—"));
            EXPECT_EQ(s.split, c.badge);
            EXPECT_EQ(s.badge, c.badge ? QStringLiteral("SPLIT") : QString());
            EXPECT_EQ(s.badge_sfondo, c.badge ? QStringLiteral("#DD6B20") : QString());
            EXPECT_EQ(s.btn_split_sfondo, c.badge ? QStringLiteral("#DD6B20") : QStringLiteral("#2D3748"));
            EXPECT_EQ(s.btn_split_sotto, c.badge ? theme::WARNING_H.per(scuro) : QStringLiteral("#4A5568"));
            EXPECT_EQ(s.mostra_b, c.mostra_b);
            if (c.mostra_b) {
                EXPECT_EQ(s.b_testo, QString::fromUtf8(c.b_testo));
                EXPECT_EQ(s.b_colore, tok(c.b_colore));
                EXPECT_EQ(s.b_didascalia, QString::fromUtf8(c.b_didascalia));
                EXPECT_EQ(s.b_colore_didascalia, tok(c.b_colore_didascalia));
            }
            EXPECT_EQ(s.a_didascalia, QString::fromUtf8(c.a_didascalia));
            EXPECT_EQ(s.rx_calc, c.rx_calc);
            // The name: forgotten without a source, kept otherwise, in the dot colour.
            EXPECT_EQ(s.nome_cache.has_value(), c.disponibile);
            EXPECT_EQ(s.nome, c.disponibile ? QStringLiteral("IC-7300") : QStringLiteral("RADIO"));
            // The reading kept for the next click.
            if (c.ultimo_tenuto) {
                EXPECT_FALSE(s.ultimo.has_value());
            } else {
                ASSERT_TRUE(s.ultimo.has_value());
                if (c.ultimo_vuoto) {
                    EXPECT_TRUE(s.ultimo->isEmpty());
                } else {
                    EXPECT_EQ(s.ultimo->value(QStringLiteral("hz")).toLongLong(), *c.a);
                    EXPECT_EQ(s.ultimo->value(QStringLiteral("banda")).toString(),
                              QString::fromUtf8(c.banda) == u"—" ? QString() : QString::fromUtf8(c.banda));
                    EXPECT_EQ(s.ultimo->contains(QStringLiteral("hz_b")), c.b.has_value());
                    if (c.b) EXPECT_EQ(s.ultimo->value(QStringLiteral("hz_b")).toLongLong(), *c.b);
                    EXPECT_EQ(s.ultimo->value(QStringLiteral("split")).toBool(), c.badge);
                    EXPECT_EQ(s.ultimo->contains(QStringLiteral("modo")), c.modo != nullptr);
                    EXPECT_EQ(hz_di(*s.ultimo), c.a);
                }
            }
        }
}

TEST(BarraRadio, SenzaNomeInCacheRadioEUnGuastoSvuotaLaLettura) {
    LetturaBarra l;
    l.disponibile = true;
    l.a = 7'074'000;
    l.modo = QStringLiteral("USB-D");
    EXPECT_EQ(stato_barra(l).nome, QStringLiteral("RADIO"));
    EXPECT_EQ(stato_barra(l).colore_punto, QStringLiteral("#4ADE80"));
    l.guasto = true;
    const StatoBarra s = stato_barra(l);
    ASSERT_TRUE(s.ultimo);
    EXPECT_TRUE(s.ultimo->isEmpty());
    EXPECT_EQ(s.freq, QStringLiteral("—.—————"));
    EXPECT_EQ(s.colore_punto, QStringLiteral("#64748B"));
    EXPECT_EQ(s.colore_freq, QStringLiteral("#4ADE80"));
    // A frequency of 0 counts as none.
    l.guasto = false;
    l.a = 0;
    EXPECT_TRUE(stato_barra(l).ultimo->isEmpty());
}

TEST(BarraRadio, MegahertzACinqueDecimali) {
    const std::pair<qint64, const char*> casi[] = {
        {14'074'000, "14.07400"}, {7'000'000, "7.00000"},       {14'074'004, "14.07400"},
        {14'074'006, "14.07401"}, {10'489'750'000, "10489.75000"}, {136'000, "0.13600"},
    };
    for (const auto& [hz, atteso] : casi) EXPECT_EQ(mhz_5(hz), QString::fromLatin1(atteso)) << hz;
}

TEST(RiempimentoAq, MegahertzSenzaZeriFinali) {
    const std::pair<qint64, const char*> casi[] = {
        {14'074'000, "14.074"}, {7'000'000, "7"},           {14'074'123, "14.074123"}, {2'400'250'000, "2400.25"},
        {1, "0.000001"},        {10'489'750'000, "10489.75"}, {50'313'000, "50.313"},   {144'000'010, "144.00001"},
    };
    for (const auto& [hz, atteso] : casi) EXPECT_EQ(mhz_aq(hz), QString::fromLatin1(atteso)) << hz;
}

TEST(RiempimentoAq, ModoDallaRadio) {
    struct M {
        const char* radio;
        qint64 hz;
        const char* atteso;  // nullptr: not set
    };
    const M casi[] = {
        {"USB-D", 7'074'000, "FT8"},    // the band plan's FT8 segment
        {"USB-D", 14'080'000, "RTTY"},  // the band plan's mode there
        {"USB-D", 14'230'000, "FT8"},   // band plan USB
        {"USB-D", 14'030'000, "FT8"},   // band plan CW
        {"USB-D", 5'000'000, "FT8"},    // no segment
        {"USB", 14'230'000, "SSB"},     {"LSB", 7'100'000, "SSB"}, {"CW", 14'030'000, "CW"},
        {"RTTY", 14'080'000, "RTTY"},   {"AM", 7'100'000, "AM"},   {"FM", 145'500'000, "FM"},
        {"FT8", 14'074'000, "FT8"},     {"PKT", 144'800'000, "PKT"}, {"DIGU", 14'074'000, nullptr},
        {"", 14'074'000, nullptr},      {"usb", 14'230'000, nullptr},
    };
    for (const M& m : casi) {
        SCOPED_TRACE(std::string(m.radio) + " " + std::to_string(m.hz));
        const auto r = modo_aq(QString::fromLatin1(m.radio), m.hz);
        if (m.atteso) {
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, QString::fromLatin1(m.atteso));
        } else {
            EXPECT_FALSE(r);
        }
    }
}

TEST(RiempimentoAq, DallaLettura) {
    EXPECT_FALSE(riempimento_aq({}));
    EXPECT_FALSE(riempimento_aq({{QStringLiteral("hz"), 0}}));
    EXPECT_FALSE(riempimento_aq({{QStringLiteral("hz_b"), 14'074'000}}));
    const auto r = riempimento_aq({{QStringLiteral("hz"), QVariant::fromValue<qlonglong>(7'074'000)},
                                   {QStringLiteral("banda"), QStringLiteral("40m")},
                                   {QStringLiteral("modo"), QStringLiteral("USB-D")}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->freq, QStringLiteral("7.074"));
    EXPECT_EQ(r->banda, QStringLiteral("40m"));
    EXPECT_EQ(r->modo, QStringLiteral("FT8"));
    const auto s = riempimento_aq({{QStringLiteral("hz"), QVariant::fromValue<qlonglong>(123'000'000)},
                                   {QStringLiteral("banda"), QString()}});
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->banda);
    EXPECT_FALSE(s->modo);
}
