#include "radio/bandplan.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zok;

namespace {
QString q(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TEST(Bandplan, ModoPerFrequenza) {
    const std::pair<double, const char*> casi[] = {
        {14.074e6, "FT8"},  {14.070e6, "RTTY"}, {14.2e6, "USB"},    {7.1e6, "LSB"},    {14.35e6, nullptr},
        {14.0e6, "CW"},     {14.0699e6, "CW"},  {14.078e6, "RTTY"}, {14.099e6, "CW"},  {14.101e6, "USB"},
        {7.074e6, "FT8"},   {7.078e6, "LSB"},   {7.04e6, "RTTY"},   {7.2e6, nullptr},  {6.999e6, nullptr},
        {1.81e6, "CW"},     {1.809e6, nullptr}, {1.84e6, "FT8"},    {1.9e6, "LSB"},    {2.0e6, nullptr},
        {3.57e6, "FT8"},    {3.58e6, "RTTY"},   {3.7e6, "LSB"},     {3.8e6, nullptr},
        {5.351e6, "CW"},    {5.354e6, "USB"},   {5.366e6, nullptr},
        {10.136e6, "FT8"},  {10.14e6, "RTTY"},  {10.15e6, nullptr},
        {18.1e6, "FT8"},    {18.104e6, "RTTY"}, {18.109e6, "USB"},
        {21.074e6, "FT8"},  {21.3e6, "USB"},    {21.45e6, nullptr},
        {24.915e6, "FT8"},  {24.919e6, "RTTY"}, {24.93e6, "USB"},
        {28.074e6, "FT8"},  {28.3e6, "USB"},    {29.0e6, "FM"},     {29.7e6, nullptr},
        {50.0e6, "CW"},     {50.313e6, "FT8"},  {50.31e6, "USB"},   {50.4e6, "FM"},    {52.0e6, nullptr},
        {144.174e6, "FT8"}, {144.3e6, "USB"},   {145.5e6, "FM"},    {146.0e6, nullptr},
        {432.174e6, "FT8"}, {432.2e6, "USB"},   {434.999e6, "FM"},  {435.0e6, nullptr},
        {0, nullptr},       {-14.074e6, nullptr}, {1e300, nullptr},
    };
    for (const auto& [hz, atteso] : casi) {
        const auto m = modo_da_bandplan(hz);
        if (atteso) {
            ASSERT_TRUE(m.has_value()) << hz;
            EXPECT_EQ(*m, QString::fromLatin1(atteso)) << hz;
        } else {
            EXPECT_FALSE(m.has_value()) << hz << " " << m.value_or(QString()).toStdString();
        }
    }
    EXPECT_FALSE(modo_da_bandplan(std::nan("")).has_value());
}

TEST(Bandplan, SegmentiCoerenti) {
    // Segments of modes other than FT8 never overlap; every segment lies in an
    // ADIF band.
    for (size_t i = 0; i < SEGMENTI.size(); ++i) {
        const auto& a = SEGMENTI[i];
        EXPECT_LT(a.inizio_khz, a.fine_khz);
        EXPECT_FALSE(_banda_da_freq(a.inizio_khz / 1000.0).isEmpty()) << a.inizio_khz;
        EXPECT_EQ(_banda_da_freq(a.inizio_khz / 1000.0), _banda_da_freq((a.fine_khz - 1) / 1000.0));
        if (a.modo == "FT8") continue;
        for (size_t j = i + 1; j < SEGMENTI.size(); ++j) {
            const auto& b = SEGMENTI[j];
            if (b.modo == "FT8") continue;
            EXPECT_TRUE(a.fine_khz <= b.inizio_khz || b.fine_khz <= a.inizio_khz) << i << " " << j;
        }
    }
}

TEST(Bande, BandaDaFrequenza) {
    const std::pair<const char*, const char*> testi[] = {
        {"14.074", "20m"},    {"14.35", "20m"},      {"14.36", ""},       {"7,074", ""},      {"5.357", "60m"},
        {"70.4", "4m"},       {"70.6", ""},          {"2400.175", "13cm"}, {"10489.675", "3cm"},
        {" 14.0 ", "20m"},    {"13.999", ""},        {"1.4074e1", "20m"}, {"0.1365", "2190m"},
        {"0.4755", "630m"},   {"0.502", "560m"},     {"222.1", "1.25m"},  {"24100", "1.25cm"},
        {"47100", "6mm"},     {"", ""},              {"   ", ""},          {"abc", ""},        {"14.074 MHz", ""},
        {"nan", ""},          {"inf", ""},           {"-14.074", ""},     {"0x10", ""},       {"١٤", ""},
    };
    for (const auto& [t, atteso] : testi)
        EXPECT_EQ(_banda_da_freq(QString::fromUtf8(t)), QString::fromLatin1(atteso)) << t;
    EXPECT_EQ(_banda_da_freq(14.074), QStringLiteral("20m"));
    EXPECT_EQ(_banda_da_freq(144), QStringLiteral("2m"));
    EXPECT_EQ(_banda_da_freq(145.0 + 1e-9), QStringLiteral("2m"));
    EXPECT_EQ(_banda_da_freq(std::nan("")), QString());
    EXPECT_EQ(_banda_da_freq(QString()), QString());
}

TEST(Bande, EstremiDiOgniBanda) {
    for (const auto& b : BANDE) {
        EXPECT_EQ(_banda_da_freq(b.min_mhz), q(b.nome));
        EXPECT_EQ(_banda_da_freq(b.max_mhz), q(b.nome));
        EXPECT_EQ(_banda_da_freq(QString::number(b.max_mhz, 'g', 17)), q(b.nome));
        EXPECT_NE(_banda_da_freq(std::nextafter(b.min_mhz, 0.0)), q(b.nome));
        EXPECT_NE(_banda_da_freq(std::nextafter(b.max_mhz, 1e9)), q(b.nome));
        // The default frequency lies in its own band.
        EXPECT_EQ(_banda_da_freq(q(b.freq)), q(b.nome));
        EXPECT_EQ(_freq_da_banda(q(b.nome).toUpper()), q(b.freq));
        EXPECT_FALSE(_banda_non_valida(q(b.nome)));
    }
}

TEST(Bande, FrequenzaDaBandaEBandeValide) {
    EXPECT_EQ(_freq_da_banda(QStringLiteral("20M")), QStringLiteral("14.225"));
    EXPECT_EQ(_freq_da_banda(QStringLiteral("  20m \t")), QStringLiteral("14.225"));
    EXPECT_EQ(_freq_da_banda(QStringLiteral("2190m")), QStringLiteral("0.1365"));
    EXPECT_EQ(_freq_da_banda(QStringLiteral("6mm")), QStringLiteral("47088.100"));
    EXPECT_EQ(_freq_da_banda(QStringLiteral("11m")), QString());
    EXPECT_EQ(_freq_da_banda(QString()), QString());

    EXPECT_TRUE(_banda_non_valida(QStringLiteral("INFM")));
    EXPECT_TRUE(_banda_non_valida(QStringLiteral(" infm ")));
    EXPECT_TRUE(_banda_non_valida(QString()));
    EXPECT_TRUE(_banda_non_valida(QStringLiteral("   ")));
    EXPECT_TRUE(_banda_non_valida(QStringLiteral("11m")));
    EXPECT_TRUE(_banda_non_valida(QStringLiteral("20")));
    EXPECT_FALSE(_banda_non_valida(QStringLiteral("2M")));
    EXPECT_FALSE(_banda_non_valida(QStringLiteral(" 70CM ")));
    EXPECT_FALSE(_banda_non_valida(QStringLiteral("1.25CM")));
}
