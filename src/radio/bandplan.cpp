#include "radio/bandplan.h"

#include <cmath>

namespace zok {

using namespace std::string_view_literals;

constexpr std::array<SegmentoBandplan, 55> SEGMENTI = {{
    // 160 m
    {1810, 1838, "CW"sv}, {1838, 1840, "RTTY"sv}, {1840, 1843, "FT8"sv}, {1843, 2000, "LSB"sv},
    // 80 m
    {3500, 3570, "CW"sv}, {3570, 3580, "FT8"sv}, {3580, 3600, "RTTY"sv}, {3600, 3800, "LSB"sv},
    // 60 m
    {5351, 5354, "CW"sv}, {5354, 5366, "USB"sv},
    // 40 m
    {7000, 7040, "CW"sv}, {7040, 7050, "RTTY"sv}, {7050, 7200, "LSB"sv}, {7074, 7078, "FT8"sv},
    // 30 m
    {10100, 10130, "CW"sv}, {10130, 10150, "RTTY"sv}, {10136, 10140, "FT8"sv},
    // 20 m
    {14000, 14070, "CW"sv}, {14070, 14099, "RTTY"sv}, {14074, 14078, "FT8"sv}, {14099, 14101, "CW"sv},
    {14101, 14350, "USB"sv},
    // 17 m
    {18068, 18095, "CW"sv}, {18095, 18109, "RTTY"sv}, {18100, 18104, "FT8"sv}, {18109, 18168, "USB"sv},
    // 15 m
    {21000, 21070, "CW"sv}, {21070, 21110, "RTTY"sv}, {21074, 21078, "FT8"sv}, {21110, 21450, "USB"sv},
    // 12 m
    {24890, 24915, "CW"sv}, {24915, 24929, "RTTY"sv}, {24915, 24919, "FT8"sv}, {24929, 24990, "USB"sv},
    // 10 m
    {28000, 28070, "CW"sv}, {28070, 28190, "RTTY"sv}, {28074, 28078, "FT8"sv}, {28190, 28300, "USB"sv},
    {28300, 29000, "USB"sv}, {29000, 29700, "FM"sv},
    // 6 m
    {50000, 50100, "CW"sv}, {50100, 50300, "USB"sv}, {50313, 50320, "FT8"sv}, {50300, 50400, "USB"sv},
    {50400, 52000, "FM"sv},
    // 2 m
    {144000, 144150, "CW"sv}, {144150, 144400, "USB"sv}, {144174, 144180, "FT8"sv}, {144400, 145000, "USB"sv},
    {145000, 146000, "FM"sv},
    // 70 cm
    {432000, 432100, "CW"sv}, {432100, 432400, "USB"sv}, {432174, 432180, "FT8"sv}, {432400, 433000, "USB"sv},
    {433000, 435000, "FM"sv},
}};

constexpr std::array<BandaAdif, 26> BANDE = {{
    {"2190m"sv, 0.1357, 0.1378, "0.1365"sv},
    {"630m"sv, 0.472, 0.479, "0.475"sv},
    {"560m"sv, 0.5, 0.504, "0.501"sv},
    {"160m"sv, 1.8, 2.0, "1.900"sv},
    {"80m"sv, 3.5, 4.0, "3.700"sv},
    {"60m"sv, 5.33, 5.41, "5.357"sv},
    {"40m"sv, 7.0, 7.3, "7.100"sv},
    {"30m"sv, 10.1, 10.15, "10.130"sv},
    {"20m"sv, 14.0, 14.35, "14.225"sv},
    {"17m"sv, 18.068, 18.168, "18.118"sv},
    {"15m"sv, 21.0, 21.45, "21.300"sv},
    {"12m"sv, 24.89, 24.99, "24.940"sv},
    {"10m"sv, 28.0, 29.7, "28.500"sv},
    {"6m"sv, 50.0, 54.0, "51.000"sv},
    {"4m"sv, 70.0, 70.5, "70.200"sv},
    {"2m"sv, 144.0, 148.0, "144.300"sv},
    {"1.25m"sv, 219.0, 225.0, "222.100"sv},
    {"70cm"sv, 420.0, 450.0, "432.200"sv},
    {"33cm"sv, 902.0, 928.0, "902.100"sv},
    {"23cm"sv, 1240.0, 1300.0, "1296.200"sv},
    {"13cm"sv, 2300.0, 2450.0, "2320.200"sv},
    {"9cm"sv, 3300.0, 3500.0, "3400.100"sv},
    {"6cm"sv, 5650.0, 5925.0, "5760.100"sv},
    {"3cm"sv, 10000.0, 10500.0, "10368.100"sv},
    {"1.25cm"sv, 24000.0, 24250.0, "24048.100"sv},
    {"6mm"sv, 47000.0, 47200.0, "47088.100"sv},
}};

namespace {

QString testo(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

const BandaAdif* banda_per_nome(const QString& banda) {
    const QString b = banda.toLower().trimmed();
    for (const auto& r : BANDE)
        if (b == QLatin1String(r.nome.data(), static_cast<qsizetype>(r.nome.size()))) return &r;
    return nullptr;
}

}  // namespace

std::optional<QString> modo_da_bandplan(double freq_hz) {
    const double khz = freq_hz / 1000.0;
    const SegmentoBandplan* altro = nullptr;
    for (const auto& s : SEGMENTI) {
        if (!(s.inizio_khz <= khz && khz < s.fine_khz)) continue;
        if (s.modo == "FT8"sv) return testo(s.modo);
        if (!altro) altro = &s;
    }
    if (altro) return testo(altro->modo);
    return std::nullopt;
}

QString _banda_da_freq(double freq_mhz) {
    if (std::isnan(freq_mhz)) return {};
    for (const auto& r : BANDE)
        if (r.min_mhz <= freq_mhz && freq_mhz <= r.max_mhz) return testo(r.nome);
    return {};
}

QString _banda_da_freq(const QString& freq_mhz) {
    bool ok = false;
    const double f = freq_mhz.trimmed().toDouble(&ok);  // C locale: "." only
    if (!ok) return {};
    return _banda_da_freq(f);
}

QString _freq_da_banda(const QString& banda) {
    const BandaAdif* r = banda_per_nome(banda);
    return r ? testo(r->freq) : QString();
}

bool _banda_non_valida(const QString& banda) {
    const QString b = banda.toLower().trimmed();
    if (b.isEmpty() || b == QLatin1String("infm")) return true;
    return banda_per_nome(b) == nullptr;
}

}  // namespace zok
