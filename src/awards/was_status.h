#pragma once
// The vocabulary every award module shares: the cell that gathers the QSOs of
// one entity on one band or satellite, its five display statuses, the
// confirmation rule, the band order and mode groups, the 50 US states with the
// DXCC entities that count as USA, the award window's palette and letters, and
// the tolerant field reader through which all award code reads a QSO.
//
// Everything here is pure: no state, and nothing given is changed.

#include "utils/qso_record.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace zok {

// The tally of one entity on one column (a band or a satellite). A flag is only
// ever set together with an increase of `w`, so an empty cell has no flag.
struct AwardCell {
    int w = 0;          // QSOs gathered in the cell
    std::uint8_t l = 0; // 1: at least one confirmed through LoTW
    std::uint8_t e = 0; // 1: at least one confirmed through eQSL
    std::uint8_t p = 0; // 1: at least one confirmed by a paper card
    bool operator==(const AwardCell&) const = default;
};

// A new empty cell.
AwardCell _newcell();
// Adds one QSO with its three confirmation flags to a cell.
void aggiungi_a_cella(AwardCell& cella, bool lotw, bool eqsl, bool paper);
// The union of cells: `w` summed, flags OR-ed; the union of none is empty.
AwardCell any_cell(const QList<AwardCell>& celle);

// Display status of a cell, in rising order of standing.
enum class AwardStatus : std::uint8_t { none, work, eqsl, paper, lotw };
// "none", "work", "eqsl", "paper", "lotw".
QString status_text(AwardStatus s);
std::optional<AwardStatus> status_da_testo(QStringView testo);

// Status of a cell (no cell reads as "none"). With the official-rule switch on
// (`strict`) a cell confirmed only through eQSL shows as merely worked.
AwardStatus cell_status(const AwardCell* cella, bool strict);
inline AwardStatus cell_status(const AwardCell& cella, bool strict) { return cell_status(&cella, strict); }
// Confirmed: LoTW or paper. eQSL never confirms, whatever the switch.
bool arrl_ok(const AwardCell* cella);
inline bool arrl_ok(const AwardCell& cella) { return arrl_ok(&cella); }
// A status that counts as confirmed (lotw or paper).
inline bool stato_confermato(AwardStatus s) { return s == AwardStatus::lotw || s == AwardStatus::paper; }

// --- mode groups and bands ---

extern const std::array<const char*, 8> PHONE_MODES;  // AM DV FM LSB SSB USB C4FM PHONE
// "phone", "cw" or "digital" from a mode upper-cased but not trimmed; the
// empty mode and every unknown one are digital.
QString _mode_group(QStringView mode);
// Up to eight ASCII characters (no NUL) packed in one number, upper- or
// lower-cased; no value for a longer or non-ASCII text. Equal numbers, equal texts.
inline std::optional<std::uint64_t> chiave_ascii(QStringView t, bool maiuscolo) {
    if (t.size() > 8) return std::nullopt;
    std::uint64_t k = 0;
    for (QChar q : t) {
        char16_t c = q.unicode();
        if (c >= 0x80 || c == 0) return std::nullopt;
        if (maiuscolo && c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (!maiuscolo && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        k = (k << 8) | c;
    }
    return k;
}
// The same in another packing, eight characters at a time without a loop:
// the first character in the lowest byte, `caso` 0 keeps the case, 1
// upper-cases, 2 lower-cases. False for a longer, non-ASCII or NUL-holding text.
inline bool impacchetta_ascii(QStringView t, int caso, std::uint64_t& out) {
    const qsizetype n = t.size();
    if (n > 8) return false;
    const char16_t* p = t.utf16();
    std::uint64_t k = 0;
    unsigned tutti = 0;
    bool zero = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned u = p[i];
        tutti |= u;
        zero |= u == 0;
        k |= std::uint64_t(u & 0xFF) << (8 * i);
    }
    if (tutti >= 0x80 || zero) return false;
    if (caso != 0) {
        // 0x80 in the bytes from `da` to `a`, all eight at once (bytes below
        // 0x80: no carry crosses a byte), then 0x20 off or on there.
        constexpr std::uint64_t uno = 0x0101010101010101ull;
        const std::uint64_t da = caso == 1 ? 'a' : 'A', a = caso == 1 ? 'z' : 'Z';
        const std::uint64_t lettera = (k + (0x80 - da) * uno) & ~(k + (0x7F - a) * uno) & (0x80 * uno);
        k = caso == 1 ? k - (lettera >> 2) : k + (lettera >> 2);
    }
    out = k;
    return true;
}
// Trimmed, without a call when there are no blanks at the ends.
inline QStringView rifila(QStringView v) {
    if (v.isEmpty() || (!v.front().isSpace() && !v.back().isSpace())) return v;
    return v.trimmed();
}
// True when `t` upper-cased equals `maiuscolo` (upper-case ASCII); no copy for ASCII text.
bool uguale_maiuscolo(QStringView t, QLatin1String maiuscolo);
// The same as an index: 0 phone, 1 cw, 2 digital.
int indice_gruppo(QStringView mode);

// The view keys in the order of the window's tabs: mixed, phone, cw, digital, sat.
extern const QStringList GROUPS;
// View key to its fixed label: Mixed, Phone, CW, Digitale, Satellite.
extern const QMap<QString, QString> GROUP_LABEL;
// The 13 terrestrial columns, 160m to 70cm.
extern const QStringList BAND_ORDER;
// Index of a band (lower-cased and trimmed before comparing) in BAND_ORDER, or -1.
int indice_banda(QStringView banda);

// --- US states ---

// The 50 states by postal code with their English names, in code order (the
// row order of the WAS awards). DC and the territories are not in it.
extern const QMap<QString, QString> STATE_NAMES;
extern const QStringList US_STATES;  // the codes, AK to WY
// DXCC entities that count as USA: "6" Alaska, "110" Hawaii, "291" USA.
extern const QStringList US_DXCC;

// A record's DXCC number as the award code compares it: trimmed, and a number
// of exactly three digits without its leading zeros ("006" -> "6"), since the
// program's own enrichment writes three digits and imports write the plain
// number. Any other text is left as it is ("0291" stays "0291").
QString dxcc_normalizzato(QStringView dxcc);

// --- award window palette ---

// Fixed dark colours of the award window by key: lotw paper eqsl work none grid
// panel panel2 txt muted lcd celltxt.
extern const QMap<QString, QString> COL;
// The window's cell letter by status text: none "", work "·", eqsl "E", paper "C", lotw "L".
extern const QMap<QString, QString> LETTER;

// --- field reader ---

// A caller's field reader: a record and a field name give the value as text.
using AwardGetter = std::function<QString(const QsoRecord&, const QString&)>;

// The record's value under the name itself (even an empty one), else under its
// upper-case form, else under its lower-case form, else empty text.
QString _default_getter(const QsoRecord& q, const QString& nome);

// The fields the award code reads.
enum class CampoAward : std::uint8_t {
    call, qso_date, time_on, band, mode, prop_mode, sat_name, state, dxcc, country,
    cont, cqz, gridsquare, iota, cnty, lotw_qsl_rcvd, eqsl_qsl_rcvd, qsl_rcvd, conteggio
};

// The reader every award function takes. Made without a getter it reads as
// `_default_getter` does, without copying the text; made from a getter it asks
// that one. A view it returns is valid until the next read of the same field
// or until the record changes.
class FieldReader {
public:
    FieldReader();
    FieldReader(AwardGetter getter);  // NOLINT: a getter converts implicitly
    QStringView operator()(const QsoRecord& q, CampoAward campo) const {
        const size_t k = size_t(campo);
        if (m_preparato == &q) {
            // The lower-case name wins even when empty; the upper-case one is the fallback.
            if (const int i = m_slot[2 * k]; i >= 0) return q.valore_at(i);
            if (const int i = m_slot[2 * k + 1]; i >= 0) return q.valore_at(i);
            return QStringView();
        }
        return leggi(q, campo);
    }
    QString testo(const QsoRecord& q, CampoAward campo) const { return (*this)(q, campo).toString(); }
    // The views point into the record (no caller's getter): they last while the record is unchanged.
    bool viste_stabili() const { return !m_getter; }

    // Reads every award field of `q` in one scan, for the reads that follow,
    // until `rilascia` or the next `prepara`. Only for a pass over records
    // that stay unchanged meanwhile; without effect with a caller's getter.
    void prepara(const QsoRecord& q) const;
    void rilascia() const { m_preparato = nullptr; }

private:
    QStringView leggi(const QsoRecord& q, CampoAward campo) const;
    AwardGetter m_getter;
    mutable std::array<QString, size_t(CampoAward::conteggio)> m_copie;
    mutable const QsoRecord* m_preparato = nullptr;
    // The first place of each field in the prepared record, under its
    // lower-case name (2 * field) and its upper-case name (2 * field + 1).
    // -1 where the prepared record has no such field; the last place is
    // where the fields the awards do not read go.
    mutable std::array<std::int16_t, 64> m_slot{};
    const std::int8_t* m_per_id = nullptr;  // field id to 2 * field + (1 for an upper-case name), or the unread place
    size_t m_dim_per_id = 0;
};

}  // namespace zok
