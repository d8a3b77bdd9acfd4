#pragma once
// Logs of real shape for the benchmarks, the same log for the same seed.
//
// For n QSOs: about 0.6·n distinct calls, a few stations worked hundreds of
// times (skeds, the local club) and most worked once, the rest repeated with
// the skew of a real log (a station already worked is likelier to be worked
// again); calls built from the prefix table's prefixes, 250 entities on six
// continents, with portable and maritime forms (/P, /M, /MM, /QRP, EA8/DL1ABC);
// twenty years of dates in order (to the end of August 2026), in operating sessions that grow busier over
// the years; bands and modes in the shares of a modern log (FT8 the largest,
// none before 2017, FT4 from 2019); grids, names and QTHs with non-ASCII text;
// LoTW confirmations on about a third, paper and eQSL fewer; satellite QSOs,
// contest sessions with their exchanges, US states and counties, Japanese
// prefectures, islands; 15 to 25 fields a record.
//
//     const QsoList log = zok::bench::log_realistico(100'000);
//
// A benchmark that includes this header says so in its context lines, beside
// the machine load that Google Benchmark prints.

#include "awards/was_status.h"
#include "config_dxcc.h"
#include "utils/dxcc.h"
#include "utils/dxcc_countries.h"
#include "utils/qso_record.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(ZOK_BENCH)
#include <benchmark/benchmark.h>
#endif

namespace zok::bench {

inline constexpr std::uint64_t SEME_LOG = 20260901;

namespace realistico {

// splitmix64: small, fast and the same on every platform (the standard
// library's distributions are not).
class Caso {
public:
    explicit Caso(std::uint64_t seme) : m_s(seme) {}
    std::uint64_t prossimo() {
        std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unif() { return double(prossimo() >> 11) * 0x1.0p-53; }
    int intero(int n) { return int(unif() * n); }  // 0 .. n-1
    int tra(int a, int b) { return a + intero(b - a + 1); }
    bool prob(double p) { return unif() < p; }
    // Geometric, at least 1, mean about `media`.
    int geometrico(double media) {
        const double u = std::max(unif(), 1e-12);
        return 1 + int(std::log(u) / std::log(1.0 - 1.0 / media));
    }
    template <class T, std::size_t N>
    const T& uno(const std::array<T, N>& a) { return a[std::size_t(intero(int(N)))]; }
    template <std::size_t N>
    int pesato(const std::array<double, N>& pesi) {
        double tot = 0;
        for (double p : pesi) tot += p;
        double x = unif() * tot;
        for (std::size_t i = 0; i < N; ++i) {
            if (x < pesi[i]) return int(i);
            x -= pesi[i];
        }
        return int(N) - 1;
    }

private:
    std::uint64_t m_s;
};

// An ASCII value assembled without allocating, handed to the record as a view.
class Testo {
public:
    Testo& operator<<(char c) { if (m_n < CAP) m_b[m_n++] = char16_t(static_cast<unsigned char>(c)); return *this; }
    Testo& operator<<(const char* s) { while (*s) *this << *s++; return *this; }
    Testo& operator<<(QLatin1StringView s) { for (char c : s) *this << c; return *this; }
    Testo& cifre(long long v, int larghezza = 1) {
        char t[24];
        int k = 0;
        const bool neg = v < 0;
        unsigned long long u = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
        do { t[k++] = char('0' + u % 10); u /= 10; } while (u);
        while (k < larghezza) t[k++] = '0';
        if (neg) *this << '-';
        while (k) *this << t[--k];
        return *this;
    }
    void svuota() { m_n = 0; }
    QStringView vista() const { return QStringView(m_b, m_n); }

private:
    static constexpr int CAP = 96;
    char16_t m_b[CAP];
    int m_n = 0;
};

struct Banda {
    const char* nome;
    double cw, ft8, ft4, ssb_da, ssb_a, rtty, fm;  // MHz
    bool vhf;
};
inline constexpr std::array<Banda, 13> BANDE = {{
    {"160m", 1.810, 1.840, 1.840, 1.843, 1.990, 1.838, 0, false},
    {"80m", 3.505, 3.573, 3.575, 3.600, 3.795, 3.585, 0, false},
    {"60m", 5.352, 5.357, 5.357, 5.360, 5.365, 5.355, 0, false},
    {"40m", 7.005, 7.074, 7.0475, 7.060, 7.195, 7.040, 0, false},
    {"30m", 10.102, 10.136, 10.140, 10.130, 10.130, 10.142, 0, false},
    {"20m", 14.005, 14.074, 14.080, 14.150, 14.345, 14.085, 0, false},
    {"17m", 18.070, 18.100, 18.104, 18.120, 18.165, 18.105, 0, false},
    {"15m", 21.005, 21.074, 21.140, 21.200, 21.445, 21.085, 0, false},
    {"12m", 24.892, 24.915, 24.919, 24.940, 24.985, 24.920, 0, false},
    {"10m", 28.005, 28.074, 28.180, 28.300, 28.950, 28.085, 29.600, false},
    {"6m", 50.080, 50.313, 50.318, 50.130, 50.300, 50.300, 51.510, true},
    {"2m", 144.050, 144.174, 144.170, 144.200, 144.390, 144.140, 145.500, true},
    {"70cm", 432.050, 432.174, 432.170, 432.200, 432.350, 432.100, 433.500, true},
}};
// Shares of the QSOs by band (the order of BANDE).
inline constexpr std::array<double, 13> PESI_BANDE = {2.0, 7.5, 1.0, 18.0, 5.0, 27.0, 7.0, 10.0, 3.0, 9.0, 4.5, 3.5, 1.0};

enum Modo { FT8, FT4, SSB, CW, RTTY, PSK31, JT65, FM, JS8, AM, N_MODI };
// By era: before FT8 (2006-2017), with FT8 (mid-2017 on); FT4 from 2019.
inline constexpr std::array<double, N_MODI> PESI_MODI_PRIMA = {0, 0, 40, 30, 8, 10, 6, 4, 0, 2};
inline constexpr std::array<double, N_MODI> PESI_MODI_DOPO = {58, 8, 16, 11, 2, 1, 0.5, 2, 1, 0.5};

struct Satellite {
    const char* nome;
    int banda_su, banda_giu;  // indexes into BANDE, or -1 for 13cm / 3cm
    const char* sat_mode;
    double f_su, f_giu;
};
inline constexpr std::array<Satellite, 9> SATELLITI = {{
    {"SO-50", 11, 12, "V/U", 145.850, 436.795},
    {"AO-91", 12, 11, "U/V", 435.250, 145.960},
    {"RS-44", 11, 12, "V/U", 145.965, 435.640},
    {"QO-100", -1, -1, "S/X", 2400.250, 10489.750},
    {"IO-117", 12, 12, "U/U", 435.310, 435.310},
    {"AO-7", 11, 9, "V/A", 145.900, 29.450},
    {"FO-29", 11, 12, "V/U", 145.960, 435.860},
    {"ISS", 11, 11, "V/V", 145.825, 145.825},
    {"PO-101", 12, 11, "U/V", 437.500, 145.900},
}};

inline constexpr std::array<const char*, 8> CONTEST = {"CQ-WW-CW", "CQ-WW-SSB", "CQ-WPX-CW", "CQ-WPX-SSB",
                                                        "IARU-HF", "ARRL-DX-CW", "CQ-WW-RTTY", "EU-HF"};

// Names and places by continent, many with letters outside ASCII.
inline constexpr std::array<const char*, 24> NOMI_EU = {
    "Jürgen", "Søren", "François", "Łukasz", "José", "Ján", "Zoë", "Ümit", "Björn", "Mário", "Gianfranco", "Hélène",
    "Jiří", "Paweł", "Ángel", "Dieter", "Giuseppe", "Mats", "Pierre", "Nuno", "Tõnu", "Gábor", "Юрий", "Дмитрий"};
inline constexpr std::array<const char*, 12> NOMI_NA = {"Bob", "Mike", "Dave", "Jim", "Tom", "Bill", "John", "Steve",
                                                        "René", "Jean-Guy", "Chuck", "Randy"};
inline constexpr std::array<const char*, 10> NOMI_SA = {"João", "Sebastián", "Martín", "Gonçalo", "Andrés", "Raúl",
                                                        "Patrício", "Héctor", "Luis", "Marcelo"};
inline constexpr std::array<const char*, 10> NOMI_AS = {"Taro", "山田", "Hiroshi", "鈴木", "Kim", "Wei", "Ahmet",
                                                        "Ravi", "Олег", "Yusuf"};
inline constexpr std::array<const char*, 8> NOMI_AF = {"Moussa", "Thabo", "Kwame", "Amir", "Jean-Pierre", "Sékou",
                                                       "Piet", "Youssef"};
inline constexpr std::array<const char*, 8> NOMI_OC = {"Bruce", "Shane", "Aroha", "Graeme", "Mele", "Kiri", "Ian",
                                                       "Wayne"};
inline constexpr std::array<const char*, 24> QTH_EU = {
    "München", "Kraków", "Göteborg", "Zürich", "Besançon", "Córdoba", "Москва", "Reykjavík", "Gdańsk", "Brno",
    "Málaga", "Köln", "Torino", "Nîmes", "Århus", "Liège", "Tampere", "Cluj-Napoca", "Porto", "Graz", "Łódź",
    "Sankt-Peterburg", "Dubrovnik", "Forlì"};
inline constexpr std::array<const char*, 10> QTH_NA = {"Denver CO", "Austin TX", "Montréal QC", "Boise ID",
                                                       "Portland OR", "Québec", "Tucson AZ", "Albany NY",
                                                       "Mérida", "Anchorage AK"};
inline constexpr std::array<const char*, 8> QTH_SA = {"São Paulo", "Bogotá", "Asunción", "Córdoba", "Valparaíso",
                                                      "Maringá", "Cuzco", "Montevideo"};
inline constexpr std::array<const char*, 8> QTH_AS = {"東京", "大阪", "Seoul", "İstanbul", "Almaty", "Новосибирск",
                                                      "Bangalore", "Taipei"};
inline constexpr std::array<const char*, 6> QTH_AF = {"Dakar", "Cape Town", "Nairobi", "Abidjan", "Tunis", "Lomé"};
inline constexpr std::array<const char*, 6> QTH_OC = {"Auckland", "Perth", "Nouméa", "Hobart", "Suva", "Cairns"};

inline constexpr std::array<const char*, 24> CONTEE = {
    "WASHINGTON", "JEFFERSON", "FRANKLIN", "JACKSON", "LINCOLN", "MADISON", "MONROE", "CLAY", "MARION", "UNION",
    "WAYNE", "GREENE", "MONTGOMERY", "WARREN", "CARROLL", "ADAMS", "ST. CLAIR", "LAKE", "PIKE", "KNOX", "ORANGE",
    "MARSHALL", "HAMILTON", "DOUGLAS"};
inline constexpr std::array<const char*, 8> COMMENTI = {"tnx QSO 73", "nice sig", "first QSO", "QSB", "pota",
                                                        "big pileup", "grazie e 73", "gracias 73"};
inline constexpr std::array<const char*, 5> POTENZE = {"100", "5", "50", "400", "10"};

// Entities weighted as they come on the air (the United States, Japan and
// the big European countries first); every other entity of the table gets a
// share falling slowly along the table.
struct PesoEntita {
    int dxcc;
    double peso;
};
inline constexpr std::array<PesoEntita, 30> PESI_FORTI = {{
    {291, 18}, {339, 6}, {230, 6}, {248, 5.5}, {281, 4}, {54, 4}, {223, 3}, {227, 3}, {269, 2.5}, {1, 2},
    {288, 1.6}, {108, 1.5}, {263, 1.5}, {503, 1.2}, {209, 1.2}, {15, 1.2}, {150, 1.0}, {100, 1.0}, {284, 1.0},
    {206, 0.9}, {287, 0.9}, {266, 0.8}, {221, 0.8}, {224, 0.8}, {272, 0.8}, {318, 0.8}, {137, 0.7}, {50, 0.7},
    {497, 0.6}, {110, 0.4}}};

struct Entita {
    int dxcc = 0;
    std::vector<int> prefissi;  // rows of DXCC_PREFIX_TABLE
    double peso = 0;
    bool isola = false;
};

// The station behind a call: what stays the same from one QSO to the next.
struct Stazione {
    QString call;
    int entita = 0;
    int nome = -1, qth = -1;  // -1: never given
    char grid[7] = {};
    int cqz = 0, ituz = 0;
    int stato = -1, contea = -1, prefettura = 0, iota = 0;
};

inline double lat_lon_da(Caso& r, const QLatin1StringView& cont, double& lon) {
    struct Box { const char* c; double la0, la1, lo0, lo1; };
    static constexpr Box box[] = {{"EU", 36, 68, -10, 40},  {"NA", 25, 60, -125, -65}, {"SA", -40, 5, -75, -35},
                                  {"AS", 10, 60, 60, 145},  {"AF", -34, 35, -17, 50},  {"OC", -40, -10, 115, 178}};
    for (const Box& b : box)
        if (cont == QLatin1StringView(b.c)) {
            lon = b.lo0 + r.unif() * (b.lo1 - b.lo0);
            return b.la0 + r.unif() * (b.la1 - b.la0);
        }
    lon = -180 + r.unif() * 360;
    return -80 + r.unif() * 160;
}

inline void locatore(double lat, double lon, bool sei, char* out) {
    const double x = lon + 180, y = lat + 90;
    out[0] = char('A' + int(x / 20));
    out[1] = char('A' + int(y / 10));
    out[2] = char('0' + int(std::fmod(x, 20) / 2));
    out[3] = char('0' + int(std::fmod(y, 10)));
    out[4] = sei ? char('a' + int(std::fmod(x, 2) * 12)) : 0;
    out[5] = sei ? char('a' + int(std::fmod(y, 1) * 24)) : 0;
    out[6] = 0;
}

inline int zona_cq(Caso& r, QLatin1StringView cont) {
    if (cont == QLatin1StringView("NA")) return r.tra(3, 5);
    if (cont == QLatin1StringView("SA")) return r.tra(9, 13);
    if (cont == QLatin1StringView("AS")) return r.tra(17, 25);
    if (cont == QLatin1StringView("AF")) return r.tra(33, 38);
    if (cont == QLatin1StringView("OC")) return r.tra(28, 32);
    return r.tra(14, 16);
}

inline int zona_itu(Caso& r, QLatin1StringView cont) {
    if (cont == QLatin1StringView("NA")) return r.tra(6, 8);
    if (cont == QLatin1StringView("SA")) return r.tra(12, 16);
    if (cont == QLatin1StringView("AS")) return r.tra(30, 45);
    if (cont == QLatin1StringView("AF")) return r.tra(46, 57);
    if (cont == QLatin1StringView("OC")) return r.tra(55, 60);
    return r.tra(27, 29);
}

inline int numero(QLatin1StringView s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

class Generatore {
public:
    explicit Generatore(std::uint64_t seme) : r(seme) {
        // The entities of the prefix table, each with its prefixes.
        std::unordered_map<int, int> per_dxcc;
        for (int i = 0; i < int(DXCC_PREFIX_TABLE.size()); ++i) {
            const int dx = numero(DXCC_PREFIX_TABLE[std::size_t(i)].match.dxcc);
            auto [it, nuovo] = per_dxcc.try_emplace(dx, int(entita.size()));
            if (nuovo) {
                Entita e;
                e.dxcc = dx;
                const QLatin1StringView nome = DXCC_PREFIX_TABLE[std::size_t(i)].match.entita;
                e.isola = nome.contains(QLatin1StringView("Is.")) || nome.contains(QLatin1StringView(" I.")) ||
                          nome.contains(QLatin1StringView("Island"));
                entita.push_back(e);
            }
            entita[std::size_t(it->second)].prefissi.push_back(i);
        }
        double coda = 0.35;
        for (Entita& e : entita) {
            e.peso = coda;
            coda *= 0.985;
            for (const PesoEntita& p : PESI_FORTI)
                if (p.dxcc == e.dxcc) e.peso = p.peso;
        }
        for (const Entita& e : entita) peso_tot += e.peso;
        for (const EntitaDxcc& e : DXCC_ENTITIES) zone_dxcc.try_emplace(numero(e.numero), &e);
        id_call = campi::id(u"call");
    }

    QsoList genera(int n) {
        QsoList out;
        out.reserve(n);
        const std::array<int, 6> amici = {nuova_stazione(), nuova_stazione(), nuova_stazione(),
                                          nuova_stazione(), nuova_stazione(), nuova_stazione()};
        static constexpr std::array<double, 6> quote_amici = {0.004, 0.003, 0.002, 0.0015, 0.001, 0.001};
        std::vector<int> storia;  // the station of every QSO so far, for the skewed repeats
        storia.reserve(std::size_t(n));
        int restanti = 0, stx = 0;
        for (int i = 0; i < n; ++i) {
            if (restanti == 0) {
                restanti = apri_sessione(double(i) / double(n));
                stx = 0;
            }
            --restanti;
            // Whose QSO: a friend, a new station, or one worked before.
            int st = -1;
            double x = r.unif();
            for (std::size_t k = 0; k < amici.size() && st < 0; ++k) {
                if (x < quote_amici[k]) st = amici[k];
                x -= quote_amici[k];
            }
            if (st < 0) {
                if (storia.empty() || r.prob(P_NUOVA)) st = nuova_stazione();
                else st = storia[std::size_t(r.intero(int(storia.size())))];
                storia.push_back(st);
            }
            out.append(qso(st, ++stx));
            t += intervallo();
            if (r.prob(sessione.contest >= 0 ? 0.08 : 0.04)) cambia_banda();
        }
        return out;
    }

    // A new station share; the distinct calls come out near 0.6 of the QSOs.
    static constexpr double P_NUOVA = 0.575;

private:
    struct Corrente {
        int banda = 5, modo = SSB, contest = -1, satellite = -1;
        bool secondi = true;
    };

    static constexpr double GIORNO = 86400;
    static constexpr double ANNO = 365.24 * GIORNO;
    static constexpr double SPAN = 20 * ANNO;  // 1 September 2006 to 31 August 2026

    // A new operating session after `fatto` of the log; its number of QSOs.
    // Activity grows over the years: the share of the log done by time t is
    // (t / SPAN)^2, so the session starts at SPAN * sqrt(fatto).
    int apri_sessione(double fatto) {
        const double base = SPAN * std::sqrt(fatto) - GIORNO;
        t = std::max(t + 600, qint64(std::max(0.0, base) + r.unif() * GIORNO));
        sessione = Corrente{};
        sessione.secondi = t > qint64(4.3 * ANNO) || r.prob(0.2);  // programs logged HHMM until 2011
        const bool ft8_esiste = t > qint64(10.85 * ANNO);  // from July 2017
        const bool ft4_esiste = t > qint64(12.8 * ANNO);   // from June 2019
        const double u = r.unif();
        if (u < 0.02) {
            sessione.contest = r.intero(int(CONTEST.size()));
            const std::string_view c = CONTEST[std::size_t(sessione.contest)];
            sessione.modo = c.ends_with("CW") ? CW : c.ends_with("RTTY") ? RTTY : c == "IARU-HF" || c == "EU-HF"
                                                                                      ? (r.prob(0.5) ? CW : SSB)
                                                                                      : SSB;
            cambia_banda();
            return r.tra(40, 300);
        }
        if (u < 0.05) {
            sessione.satellite = r.intero(int(SATELLITI.size()));
            const Satellite& sat = SATELLITI[std::size_t(sessione.satellite)];
            const std::string_view nome = sat.nome;
            sessione.modo = nome == "QO-100" ? (ft8_esiste && r.prob(0.4) ? FT8 : SSB)
                            : nome == "RS-44" || nome == "AO-7" || nome == "FO-29" ? (r.prob(0.3) ? CW : SSB)
                                                                                 : FM;
            return r.tra(2, 8);
        }
        for (;;) {
            sessione.modo = r.pesato(ft8_esiste ? PESI_MODI_DOPO : PESI_MODI_PRIMA);
            if (sessione.modo == FT4 && !ft4_esiste) continue;
            break;
        }
        cambia_banda();
        return r.geometrico(sessione.modo == FT8 || sessione.modo == FT4 ? 30 : 14);
    }

    void cambia_banda() {
        if (sessione.satellite >= 0) return;
        if (sessione.contest >= 0) {
            static constexpr std::array<double, 13> hf = {1, 8, 0, 14, 0, 20, 0, 16, 0, 12, 0, 0, 0};
            sessione.banda = r.pesato(hf);
            return;
        }
        for (int prova = 0; prova < 20; ++prova) {
            sessione.banda = r.pesato(PESI_BANDE);
            const bool vhf = BANDE[std::size_t(sessione.banda)].vhf;
            if (sessione.modo == FM && !vhf && sessione.banda != 9) continue;  // FM: 10m and up
            if (sessione.banda == 2 && sessione.modo != FT8 && sessione.modo != CW && sessione.modo != SSB) continue;
            break;
        }
    }

    qint64 intervallo() {
        if (sessione.contest >= 0) return r.tra(15, 120);
        if (sessione.modo == FT8 || sessione.modo == FT4) return r.tra(60, 300);
        return r.tra(90, 900);
    }

    int nuova_stazione() {
        Stazione s;
        double x = r.unif() * peso_tot;
        int e = 0;
        for (; e + 1 < int(entita.size()) && x >= entita[std::size_t(e)].peso; ++e) x -= entita[std::size_t(e)].peso;
        const Entita& en = entita[std::size_t(e)];
        for (;;) {
            const int riga = en.prefissi[std::size_t(r.intero(int(en.prefissi.size())))];
            const QLatin1StringView p = DXCC_PREFIX_TABLE[std::size_t(riga)].prefisso;
            std::string c(p.data(), std::size_t(p.size()));
            const bool cifra_finale = c.back() >= '0' && c.back() <= '9';
            if (c.size() == 1 && cifra_finale) c += char('A' + r.intero(26));  // "2" gives 2E0...
            if (c.size() == 1 && en.dxcc == 291 && r.prob(0.4)) c += char('A' + r.intero(26));  // KA1.., WB2..
            if (!cifra_finale || c.size() == 2) c += char('0' + r.intero(10));
            const int lettere = r.prob(0.12) ? 1 : r.prob(0.45) ? 2 : 3;
            for (int k = 0; k < lettere; ++k) c += char('A' + r.intero(26));
            if (!chiamate.insert(c).second) continue;
            s.call = QString::fromLatin1(c.data(), qsizetype(c.size()));
            break;
        }
        // The entity the program itself gives the call (a longer prefix of
        // another entity may catch it: "EA" + "6" is the Balearic Islands).
        const auto m = dxcc_da_nominativo(QStringView(s.call));
        const int dx = m ? numero(m->dxcc) : en.dxcc;
        s.entita = e;
        for (int k = 0; k < int(entita.size()); ++k)
            if (entita[std::size_t(k)].dxcc == dx) { s.entita = k; break; }
        const QLatin1StringView cont = m ? m->continente : QLatin1StringView("EU");
        const int c = indice_continente(cont);
        s.nome = r.prob(0.8) ? r.intero(int(conta_nomi(c))) : -1;
        s.qth = r.prob(0.7) ? r.intero(int(conta_qth(c))) : -1;
        double lon = 0;
        const double lat = lat_lon_da(r, cont, lon);
        locatore(lat, lon, r.prob(0.6), s.grid);
        const auto z = zone_dxcc.find(dx);
        const bool zone_fisse = z != zone_dxcc.end() && !z->second->cq.isEmpty() && !z->second->itu.isEmpty();
        s.cqz = zone_fisse ? numero(z->second->cq) : zona_cq(r, cont);
        s.ituz = zone_fisse ? numero(z->second->itu) : zona_itu(r, cont);
        if (dx == 291) {
            s.stato = r.intero(50);
            s.contea = r.prob(0.7) ? r.intero(int(CONTEE.size())) : -1;
        } else if (dx == 6) {
            s.stato = 1;  // AK
        } else if (dx == 110) {
            s.stato = 10;  // HI
        } else if (dx == 339) {
            s.prefettura = r.prob(0.85) ? r.tra(1, 47) : 0;
        }
        if (entita[std::size_t(s.entita)].isola ? r.prob(0.8) : r.prob(0.02)) s.iota = 1 + (dx * 37 + r.intero(3)) % 400;
        stazioni.push_back(std::move(s));
        return int(stazioni.size()) - 1;
    }

    static int indice_continente(QLatin1StringView c) {
        static constexpr std::array<const char*, 6> nomi = {"EU", "NA", "SA", "AS", "AF", "OC"};
        for (int i = 0; i < 6; ++i)
            if (c == QLatin1StringView(nomi[std::size_t(i)])) return i;
        return 0;
    }
    static std::size_t conta_nomi(int c) {
        const std::size_t n[] = {NOMI_EU.size(), NOMI_NA.size(), NOMI_SA.size(), NOMI_AS.size(), NOMI_AF.size(), NOMI_OC.size()};
        return n[c];
    }
    static std::size_t conta_qth(int c) {
        const std::size_t n[] = {QTH_EU.size(), QTH_NA.size(), QTH_SA.size(), QTH_AS.size(), QTH_AF.size(), QTH_OC.size()};
        return n[c];
    }
    // `i` was drawn for the station's own continent, which a portable call
    // may change: it is taken within this continent's list.
    static const char* nome_di(int c, int i) {
        i %= int(conta_nomi(c));
        switch (c) {
        case 1: return NOMI_NA[std::size_t(i)];
        case 2: return NOMI_SA[std::size_t(i)];
        case 3: return NOMI_AS[std::size_t(i)];
        case 4: return NOMI_AF[std::size_t(i)];
        case 5: return NOMI_OC[std::size_t(i)];
        default: return NOMI_EU[std::size_t(i)];
        }
    }
    static const char* qth_di(int c, int i) {
        i %= int(conta_qth(c));
        switch (c) {
        case 1: return QTH_NA[std::size_t(i)];
        case 2: return QTH_SA[std::size_t(i)];
        case 3: return QTH_AS[std::size_t(i)];
        case 4: return QTH_AF[std::size_t(i)];
        case 5: return QTH_OC[std::size_t(i)];
        default: return QTH_EU[std::size_t(i)];
        }
    }

    // The call as logged this time: now and then portable, mobile, maritime,
    // QRP, or from another entity's prefix.
    QString call_del_qso(const Stazione& s) {
        const double u = r.unif();
        if (u < 0.030) return s.call + QLatin1StringView("/P");
        if (u < 0.035) return s.call + QLatin1StringView("/M");
        if (u < 0.038) return s.call + QLatin1StringView("/MM");
        if (u < 0.041) return s.call + QLatin1StringView("/QRP");
        if (u < 0.056) {
            const Entita& altra = entita[std::size_t(r.intero(int(entita.size())))];
            const QLatin1StringView p = DXCC_PREFIX_TABLE[std::size_t(altra.prefissi.front())].prefisso;
            QString c = QString(p);
            if (!c.back().isDigit()) c += QChar(u'0' + r.intero(10));
            return c + u'/' + s.call;
        }
        return s.call;
    }

    // Field ids by name, asked once per name.
    CampoId id_di(const char* nome) {
        auto [it, nuovo] = ids.try_emplace(nome, 0);
        if (nuovo) it->second = campi::id(QString::fromLatin1(nome));
        return it->second;
    }
    void aggiungi(QsoRecord& q, const char* nome, QStringView v) { q.aggiungi(id_di(nome), v); }
    void aggiungi(QsoRecord& q, const char* nome, const char* v) { aggiungi(q, nome, QString::fromUtf8(v)); }
    void aggiungi(QsoRecord& q, const char* nome, Testo& v) { aggiungi(q, nome, v.vista()); v.svuota(); }

    QsoPtr qso(int indice_stazione, int seriale) {
        const Stazione& s = stazioni[std::size_t(indice_stazione)];
        QsoPtr p = nuovo_qso();
        QsoRecord& q = *p;
        q.riserva(25, 320);
        Testo v;
        const QString call = call_del_qso(s);
        q.aggiungi(id_call, call);

        const QDateTime quando = QDateTime(QDate(2006, 9, 1), QTime(0, 0), QTimeZone::utc()).addSecs(t);
        const QDate d = quando.date();
        const QTime h = quando.time();
        v.cifre(d.year(), 4).cifre(d.month(), 2).cifre(d.day(), 2);
        aggiungi(q, "qso_date", v);
        const bool secondi = sessione.secondi;
        v.cifre(h.hour(), 2).cifre(h.minute(), 2);
        if (secondi) v.cifre(h.second(), 2);
        aggiungi(q, "time_on", v);

        // Band, frequency and mode.
        const int modo = sessione.modo;
        const Satellite* sat = sessione.satellite >= 0 ? &SATELLITI[std::size_t(sessione.satellite)] : nullptr;
        double f = 0;
        const char* banda = nullptr;
        if (sat) {
            banda = sat->banda_su >= 0 ? BANDE[std::size_t(sat->banda_su)].nome : "13cm";
            f = sat->f_su + (modo == FM ? 0 : r.unif() * 0.02);
        } else {
            const Banda& b = BANDE[std::size_t(sessione.banda)];
            banda = b.nome;
            switch (modo) {
            case FT8: case JS8: f = b.ft8 + 0.0002 + r.unif() * 0.0028; break;
            case FT4: f = b.ft4 + 0.0002 + r.unif() * 0.0028; break;
            case CW: f = b.cw + r.unif() * 0.045; break;
            case RTTY: case PSK31: case JT65: f = b.rtty + r.unif() * 0.010; break;
            case FM: f = b.fm > 0 ? b.fm + 0.025 * r.intero(8) : b.ssb_a; break;
            default: f = b.ssb_da + r.unif() * (b.ssb_a - b.ssb_da); break;
            }
        }
        aggiungi(q, "band", banda);
        v.cifre((long long)f).operator<<('.').cifre((long long)std::llround((f - std::floor(f)) * 1e6), 6);
        aggiungi(q, "freq", v);
        static constexpr std::array<const char*, N_MODI> nomi_modo = {"FT8", "MFSK", "SSB", "CW", "RTTY", "PSK",
                                                                      "JT65", "FM", "MFSK", "AM"};
        aggiungi(q, "mode", nomi_modo[std::size_t(modo)]);

        // Reports.
        if (modo == FT8 || modo == FT4 || modo == JT65 || modo == JS8) {
            v.cifre(r.tra(-24, 10));
            aggiungi(q, "rst_sent", v);
            v.cifre(r.tra(-24, 10));
            aggiungi(q, "rst_rcvd", v);
        } else {
            const bool tre = modo == CW || modo == RTTY || modo == PSK31;
            v << char('0' + r.tra(4, 5)) << char('0' + r.tra(5, 9));
            if (tre) v << '9';
            aggiungi(q, "rst_sent", v);
            v << char('0' + r.tra(3, 5)) << char('0' + r.tra(3, 9));
            if (tre) v << '9';
            aggiungi(q, "rst_rcvd", v);
        }
        aggiungi(q, "station_callsign", "IK2ZOK");
        aggiungi(q, "my_gridsquare", "JN45NL");

        // The entity this call stands for today (a prefixed call is abroad).
        const auto m = dxcc_da_nominativo(QStringView(call));
        const QLatin1StringView cont = m ? m->continente : QLatin1StringView("EU");
        if (m) {
            aggiungi(q, "country", QString(m->entita));
            v.cifre(numero(m->dxcc));
            aggiungi(q, "dxcc", v);
        }
        aggiungi(q, "cont", QString(cont));
        v.cifre(s.cqz);
        aggiungi(q, "cqz", v);
        v.cifre(s.ituz);
        aggiungi(q, "ituz", v);

        // Everything else, the most telling first, until 25 fields.
        auto c_e_posto = [&](int campi = 1) { return q.size() + campi <= 25; };
        const int mc = indice_continente(cont);
        if (modo == FT4 || modo == JS8 || modo == PSK31 || (modo == SSB && r.prob(0.4))) {
            const char* sub = modo == FT4 ? "FT4" : modo == JS8 ? "JS8" : modo == PSK31 ? "PSK31" : f < 10 ? "LSB" : "USB";
            aggiungi(q, "submode", sub);
        }
        if (sat) {
            aggiungi(q, "prop_mode", "SAT");
            aggiungi(q, "sat_name", sat->nome);
            aggiungi(q, "sat_mode", sat->sat_mode);
            aggiungi(q, "band_rx", sat->banda_giu >= 0 ? BANDE[std::size_t(sat->banda_giu)].nome : "3cm");
            const double fr = sat->f_giu;
            v.cifre((long long)fr).operator<<('.').cifre((long long)std::llround((fr - std::floor(fr)) * 1e6), 6);
            aggiungi(q, "freq_rx", v);
        }
        if (sessione.contest >= 0) {
            aggiungi(q, "contest_id", CONTEST[std::size_t(sessione.contest)]);
            v.cifre(seriale, 3);
            aggiungi(q, "stx", v);
            const std::string_view c = CONTEST[std::size_t(sessione.contest)];
            if (c.starts_with("CQ-WW")) {
                v.cifre(s.cqz);
                aggiungi(q, "srx_string", v);
            } else if (c == "IARU-HF") {
                v.cifre(s.ituz);
                aggiungi(q, "srx_string", v);
            } else {
                v.cifre(r.tra(1, 1800), 3);
                aggiungi(q, "srx", v);
            }
        }
        const QDate oggi(2026, 9, 1);
        const qint64 eta = d.daysTo(oggi);
        if (c_e_posto(2) && r.prob(eta > 400 ? 0.37 : 0.2)) {
            aggiungi(q, "lotw_qsl_rcvd", r.prob(0.03) ? "V" : "Y");
            const QDate rd = d.addDays(std::min<qint64>(r.geometrico(40), eta));
            v.cifre(rd.year(), 4).cifre(rd.month(), 2).cifre(rd.day(), 2);
            aggiungi(q, "lotw_qslrdate", v);
        }
        if (c_e_posto(2) && r.prob(0.09)) {
            aggiungi(q, "qsl_rcvd", "Y");
            const QDate rd = d.addDays(std::min<qint64>(r.geometrico(200), eta));
            v.cifre(rd.year(), 4).cifre(rd.month(), 2).cifre(rd.day(), 2);
            aggiungi(q, "qslrdate", v);
        }
        if (c_e_posto(2) && r.prob(0.17)) {
            aggiungi(q, "eqsl_qsl_rcvd", "Y");
            const QDate rd = d.addDays(std::min<qint64>(r.geometrico(20), eta));
            v.cifre(rd.year(), 4).cifre(rd.month(), 2).cifre(rd.day(), 2);
            aggiungi(q, "eqsl_qslrdate", v);
        }
        if (s.stato >= 0 && c_e_posto()) {
            aggiungi(q, "state", US_STATES[s.stato]);
            if (s.contea >= 0 && c_e_posto()) {
                const QString contea = US_STATES[s.stato] + u',' + QLatin1StringView(CONTEE[std::size_t(s.contea)]);
                aggiungi(q, "cnty", contea);
            }
        }
        if (s.prefettura > 0 && c_e_posto()) {
            v.cifre(s.prefettura, 2);
            aggiungi(q, "state", v);
        }
        if (s.iota > 0 && c_e_posto()) {
            v << QLatin1StringView(cont) << '-';
            v.cifre(s.iota, 3);
            aggiungi(q, "iota", v);
        }
        if (c_e_posto() && (modo == FT8 || modo == FT4 || r.prob(0.75))) {
            v << s.grid;
            aggiungi(q, "gridsquare", v);
        }
        if (c_e_posto() && s.nome >= 0 && r.prob(0.9)) aggiungi(q, "name", nome_di(mc, s.nome));
        if (c_e_posto() && s.qth >= 0 && r.prob(0.85)) aggiungi(q, "qth", qth_di(mc, s.qth));
        if (c_e_posto() && r.prob(0.75)) aggiungi(q, "lotw_qsl_sent", "Y");
        if (c_e_posto() && r.prob(0.2)) aggiungi(q, "qsl_sent", r.prob(0.7) ? "Y" : "N");
        if (c_e_posto() && r.prob(0.6)) {
            const QTime fine = h.addSecs(r.tra(30, 600));
            v.cifre(fine.hour(), 2).cifre(fine.minute(), 2);
            if (secondi) v.cifre(fine.second(), 2);
            aggiungi(q, "time_off", v);
        }
        if (c_e_posto() && r.prob(0.4)) aggiungi(q, "tx_pwr", r.uno(POTENZE));
        if (c_e_posto() && r.prob(0.15)) aggiungi(q, "comment", r.uno(COMMENTI));
        return p;
    }

    Caso r;
    std::vector<Entita> entita;
    double peso_tot = 0;
    std::unordered_map<int, const EntitaDxcc*> zone_dxcc;
    std::vector<Stazione> stazioni;
    std::unordered_set<std::string> chiamate;
    Corrente sessione;
    qint64 t = 0;  // seconds since 2006-09-01 00:00 UTC
    CampoId id_call = 0;
    std::unordered_map<const char*, CampoId> ids;  // keyed by the literal's address
};

#if defined(ZOK_BENCH)
inline const bool contesto_registrato = [] {
    benchmark::AddCustomContext(
        "log", "realistico (bench/log_realistico.h, seme " + std::to_string(SEME_LOG) +
                   "): ~0.6 nominativi per QSO, ripetizioni sbilanciate, 250 entità su 6 continenti, 20 anni, "
                   "FT8 il modo più usato, LoTW ~1/3, 15-25 campi");
    return true;
}();
#endif

}  // namespace realistico

// A log of real shape of `n` QSOs, in date order; the same for the same seed.
inline QsoList log_realistico(int n, std::uint64_t seme = SEME_LOG) {
    return realistico::Generatore(seme).genera(n);
}

// The call worked most often in a log (what the call-assistance benchmarks type).
inline QString nominativo_piu_lavorato(const QsoList& log) {
    std::unordered_map<std::u16string, int> conta;
    QString migliore;
    int max = 0;
    for (const QsoPtr& q : log) {
        const QStringView c = q->vista(campi::CALL);
        const int n = ++conta[std::u16string(c.utf16(), std::size_t(c.size()))];
        if (n > max) {
            max = n;
            migliore = c.toString();
        }
    }
    return migliore;
}

// Notes a log of its own that a benchmark runs on, for its context lines
// (before the benchmarks run: from a static initialiser or main()).
inline void descrivi_log(const std::string& chiave, const std::string& descrizione) {
#if defined(ZOK_BENCH)
    benchmark::AddCustomContext(chiave, descrizione);
#else
    (void)chiave;
    (void)descrizione;
#endif
}

}  // namespace zok::bench
