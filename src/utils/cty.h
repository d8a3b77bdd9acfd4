#pragma once
// Reader of the amateur-radio country file cty.dat: the entity of a callsign
// and the ISO 3166-1 code of that entity (for its flag). Without a readable
// file a small built-in prefix table answers for the most frequent countries.
//
// Loading and lookups run on the UI thread.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zok {

// An entity as the country file writes it. Entities of the built-in table
// carry empty zones.
struct EntitaCty {
    QString nome;        // "Italy", "European Russia"
    QString continente;  // "EU"
    QString cq;          // CQ zone, "15"
    QString itu;         // ITU zone, "28"
    bool operator==(const EntitaCty&) const = default;
};

namespace cty {

struct VoceIso {
    std::u16string_view nome;
    std::u16string_view iso;  // empty for the few entities without a flag
};
struct VoceMini {
    std::u16string_view prefisso;
    std::u16string_view nome;
    std::u16string_view continente;
};
extern const std::array<VoceIso, 355> _ISO2;
extern const std::array<VoceMini, 62> _MINI;

// Open-addressing map from upper-case key to an entity index. Lookups take a
// view and never allocate; prefix lookups share one pass of hashing.
class TabellaChiavi {
public:
    void inserisci(std::u16string_view chiave, int32_t valore);  // a later key overwrites
    int32_t trova(std::u16string_view chiave) const;             // -1 when missing
    // The longest prefix of `testo` that is a key: its value, or -1.
    int32_t trova_prefisso_piu_lungo(std::u16string_view testo) const;
    size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    void clear();

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t valore = -1;
        uint32_t off = 0;  // key text in m_arena
        uint32_t len = 0;
    };
    static uint32_t passo(uint32_t h, char16_t c) { return (h ^ c) * 16777619u; }
    static uint32_t mescola(uint32_t h) { return (h ^ (h >> 15)) * 0x2c1b3c6dU; }
    static constexpr uint32_t BASE = 2166136261u;
    int32_t cerca(std::u16string_view chiave, uint32_t h) const;
    void cresci();

    std::vector<char16_t> m_arena;
    std::vector<Slot> m_slot;
    // One bit per hash, 8 to 16 bits per key: most misses stop here, in a
    // stretch small enough to stay in cache, before touching the slots.
    std::vector<uint64_t> m_filtro;
    bool nel_filtro(uint32_t h) const {
        const uint32_t b = (h * 0x9E3779B1u) >> 7;
        return (m_filtro[(b >> 6) & (m_filtro.size() - 1)] >> (b & 63)) & 1u;
    }
    void segna_filtro(uint32_t h) {
        const uint32_t b = (h * 0x9E3779B1u) >> 7;
        m_filtro[(b >> 6) & (m_filtro.size() - 1)] |= uint64_t{1} << (b & 63);
    }
    size_t m_n = 0;
    size_t m_max_len = 0;
};

class LettoreCty {
public:
    LettoreCty();

    // Loads the first candidate that exists and gives at least one prefix;
    // false (and nothing loaded) when none does. Empty entries are skipped.
    bool carica(const QStringList& percorsi);
    // Parses the text of a country file; true when it gave at least one prefix.
    bool carica_testo(const QString& testo);

    bool caricato() const { return m_caricato; }
    size_t numero_prefissi() const { return m_prefissi.size(); }
    size_t numero_esatti() const { return m_esatti.size(); }

    std::optional<EntitaCty> country(QStringView call) const;
    QString iso2(QStringView call) const;

private:
    struct Dati {
        TabellaChiavi prefissi;
        TabellaChiavi esatti;
        std::vector<EntitaCty> entita;
        std::vector<QString> iso;  // ISO code of each entity, same index
    };
    static bool analizza(const QString& testo, Dati& d);
    // Index of the entity of a normalised (trimmed, upper-case) call and
    // whether it comes from the built-in table; -1 for none.
    int32_t cerca(std::u16string_view call, bool& da_mini) const;
    int32_t cerca_con_barre(std::u16string_view call, bool& da_mini) const;
    int32_t risolvi(std::u16string_view parte, bool& da_mini, bool esatti_gia_visti = false) const;

    TabellaChiavi m_prefissi;
    TabellaChiavi m_esatti;
    std::vector<EntitaCty> m_entita;
    std::vector<QString> m_iso;
    bool m_caricato = false;
};

// The program-wide reader (starts with nothing loaded).
LettoreCty& lettore();
bool carica(const QStringList& percorsi);
std::optional<EntitaCty> country(const QString& call);
QString iso2(const QString& call);

// The ISO code of an entity name, empty text when the name has none.
QString iso2_da_nome(const QString& nome);

// Where cty.dat is looked for, in order: beside the program, the program's
// installed data folder, the working folder, then the system's copy.
QStringList percorsi_cty();

// The flag image of an ISO code: the "flags" folder beside the program, else
// the system's 16x11 country flags. Empty text when there is none.
QString percorso_bandiera(const QString& iso);

}  // namespace cty
}  // namespace zok
