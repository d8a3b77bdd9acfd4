#include "awards/was_status.h"

#include <algorithm>
#include <vector>

namespace zok {

AwardCell _newcell() { return AwardCell{}; }

void aggiungi_a_cella(AwardCell& cella, bool lotw, bool eqsl, bool paper) {
    ++cella.w;
    cella.l |= std::uint8_t(lotw);
    cella.e |= std::uint8_t(eqsl);
    cella.p |= std::uint8_t(paper);
}

AwardCell any_cell(const QList<AwardCell>& celle) {
    AwardCell u;
    for (const AwardCell& c : celle) {
        u.w += c.w;
        u.l |= c.l;
        u.e |= c.e;
        u.p |= c.p;
    }
    return u;
}

QString status_text(AwardStatus s) {
    switch (s) {
    case AwardStatus::none: return QStringLiteral("none");
    case AwardStatus::work: return QStringLiteral("work");
    case AwardStatus::eqsl: return QStringLiteral("eqsl");
    case AwardStatus::paper: return QStringLiteral("paper");
    case AwardStatus::lotw: return QStringLiteral("lotw");
    }
    return QStringLiteral("none");
}

std::optional<AwardStatus> status_da_testo(QStringView t) {
    for (AwardStatus s : {AwardStatus::none, AwardStatus::work, AwardStatus::eqsl, AwardStatus::paper, AwardStatus::lotw})
        if (t == status_text(s)) return s;
    return std::nullopt;
}

AwardStatus cell_status(const AwardCell* c, bool strict) {
    if (!c || c->w == 0) return AwardStatus::none;
    if (c->l) return AwardStatus::lotw;
    if (c->p) return AwardStatus::paper;
    if (!strict && c->e) return AwardStatus::eqsl;
    return AwardStatus::work;
}

bool arrl_ok(const AwardCell* c) { return c && (c->l || c->p); }

const std::array<const char*, 8> PHONE_MODES = {"AM", "DV", "FM", "LSB", "SSB", "USB", "C4FM", "PHONE"};

namespace {

bool solo_ascii(QStringView t) {
    for (QChar c : t)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

bool uguale_maiuscolo(QStringView t, QLatin1String maiuscolo) {
    if (solo_ascii(t)) {
        if (t.size() != maiuscolo.size()) return false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            char16_t c = t[i].unicode();
            if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
            if (c != char16_t(maiuscolo[i].unicode())) return false;
        }
        return true;
    }
    return t.toString().toUpper() == maiuscolo;
}


int indice_gruppo(QStringView mode) {
    // Upper-cased, not trimmed: " SSB" is digital.
    static const std::array<std::uint64_t, 8> fonia = [] {
        std::array<std::uint64_t, 8> a{};
        for (size_t i = 0; i < PHONE_MODES.size(); ++i) a[i] = *chiave_ascii(QString::fromLatin1(PHONE_MODES[i]), true);
        return a;
    }();
    static const std::uint64_t cw = *chiave_ascii(u"CW", true);
    if (const std::optional<std::uint64_t> c = chiave_ascii(mode, true)) {
        for (std::uint64_t f : fonia)
            if (*c == f) return 0;
        return *c == cw ? 1 : 2;
    }
    if (mode.size() <= 8) {
        // Not ASCII: compared after Unicode upper-casing.
        for (const char* p : PHONE_MODES)
            if (uguale_maiuscolo(mode, QLatin1String(p))) return 0;
        if (uguale_maiuscolo(mode, QLatin1String("CW"))) return 1;
    }
    return 2;
}

QString _mode_group(QStringView mode) {
    static const QString nomi[] = {QStringLiteral("phone"), QStringLiteral("cw"), QStringLiteral("digital")};
    return nomi[indice_gruppo(mode)];
}

const QStringList GROUPS = {"mixed", "phone", "cw", "digital", "sat"};
const QMap<QString, QString> GROUP_LABEL = {
    {"mixed", "Mixed"}, {"phone", "Phone"}, {"cw", "CW"}, {"digital", "Digitale"}, {"sat", "Satellite"}};
// Literals: copies of these texts share static data, with no reference counting.
const QStringList BAND_ORDER = {QStringLiteral("160m"), QStringLiteral("80m"), QStringLiteral("60m"),
                                QStringLiteral("40m"),  QStringLiteral("30m"), QStringLiteral("20m"),
                                QStringLiteral("17m"),  QStringLiteral("15m"), QStringLiteral("12m"),
                                QStringLiteral("10m"),  QStringLiteral("6m"),  QStringLiteral("2m"),
                                QStringLiteral("70cm")};

namespace {
// The bands of BAND_ORDER by their packed lower-case text, on a collision-free
// hash found once: one multiplication and one comparison a lookup.
struct TabellaBande {
    static constexpr int BIT = 5;  // 32 places
    std::array<std::uint64_t, 1 << BIT> chiave{};
    std::array<std::int8_t, 1 << BIT> indice{};
    std::uint64_t moltiplicatore = 0;
    TabellaBande() {
        std::array<std::uint64_t, 13> k{};
        for (size_t i = 0; i < k.size(); ++i) impacchetta_ascii(BAND_ORDER[qsizetype(i)], 2, k[i]);
        for (std::uint64_t m = 0x9e3779b97f4a7c15ull;; m += 0x632be59bd9b4e019ull) {
            std::array<bool, 1 << BIT> preso{};
            bool ok = true;
            for (std::uint64_t x : k) {
                const size_t p = size_t((x * m) >> (64 - BIT));
                ok = ok && !preso[p];
                preso[p] = true;
            }
            if (!ok) continue;
            moltiplicatore = m;
            indice.fill(-1);
            for (size_t i = 0; i < k.size(); ++i) {
                const size_t p = size_t((k[i] * m) >> (64 - BIT));
                chiave[p] = k[i];
                indice[p] = std::int8_t(i);
            }
            return;
        }
    }
    int cerca(std::uint64_t k) const {
        const size_t p = size_t((k * moltiplicatore) >> (64 - BIT));
        return chiave[p] == k ? indice[p] : -1;
    }
};
const TabellaBande& tabella_bande() {
    static const TabellaBande t;
    return t;
}
}  // namespace

int indice_banda(QStringView banda) {
    const QStringView b = rifila(banda);
    if (b.isEmpty() || b.size() > 4) return -1;  // no band of the list is longer
    std::uint64_t c;
    if (impacchetta_ascii(b, 2, c)) return tabella_bande().cerca(c);
    // Not ASCII: lower-casing may still turn it into a band of the list.
    return int(BAND_ORDER.indexOf(b.toString().toLower()));
}

const QMap<QString, QString> STATE_NAMES = {
    {"AK", "Alaska"},        {"AL", "Alabama"},        {"AR", "Arkansas"},      {"AZ", "Arizona"},
    {"CA", "California"},    {"CO", "Colorado"},       {"CT", "Connecticut"},   {"DE", "Delaware"},
    {"FL", "Florida"},       {"GA", "Georgia"},        {"HI", "Hawaii"},        {"IA", "Iowa"},
    {"ID", "Idaho"},         {"IL", "Illinois"},       {"IN", "Indiana"},       {"KS", "Kansas"},
    {"KY", "Kentucky"},      {"LA", "Louisiana"},      {"MA", "Massachusetts"}, {"MD", "Maryland"},
    {"ME", "Maine"},         {"MI", "Michigan"},       {"MN", "Minnesota"},     {"MO", "Missouri"},
    {"MS", "Mississippi"},   {"MT", "Montana"},        {"NC", "North Carolina"}, {"ND", "North Dakota"},
    {"NE", "Nebraska"},      {"NH", "New Hampshire"},  {"NJ", "New Jersey"},    {"NM", "New Mexico"},
    {"NV", "Nevada"},        {"NY", "New York"},       {"OH", "Ohio"},          {"OK", "Oklahoma"},
    {"OR", "Oregon"},        {"PA", "Pennsylvania"},   {"RI", "Rhode Island"},  {"SC", "South Carolina"},
    {"SD", "South Dakota"},  {"TN", "Tennessee"},      {"TX", "Texas"},         {"UT", "Utah"},
    {"VA", "Virginia"},      {"VT", "Vermont"},        {"WA", "Washington"},    {"WI", "Wisconsin"},
    {"WV", "West Virginia"}, {"WY", "Wyoming"}};
const QStringList US_STATES = STATE_NAMES.keys();  // QMap keeps them in code order
const QStringList US_DXCC = {"6", "110", "291"};

QString dxcc_normalizzato(QStringView dxcc) {
    const QStringView t = dxcc.trimmed();
    if (t.size() == 3) {
        bool cifre = true;
        for (QChar c : t) cifre = cifre && c >= u'0' && c <= u'9';
        if (cifre) {
            qsizetype i = 0;
            while (i < 2 && t[i] == u'0') ++i;
            return t.mid(i).toString();
        }
    }
    return t.toString();
}

const QMap<QString, QString> COL = {
    {"lotw", "#178a4e"},  {"paper", "#0f8f86"},  {"eqsl", "#2f6fed"}, {"work", "#e39321"},
    {"none", "#2a2f37"},  {"grid", "#3a414b"},   {"panel", "#171b21"}, {"panel2", "#1f242c"},
    {"txt", "#e6ebf0"},   {"muted", "#8a97a5"},  {"lcd", "#ffc861"},  {"celltxt", "#ffffff"}};
const QMap<QString, QString> LETTER = {
    {"none", ""}, {"work", QString(QChar(0x00B7))}, {"eqsl", "E"}, {"paper", "C"}, {"lotw", "L"}};

QString _default_getter(const QsoRecord& q, const QString& nome) {
    if (q.contiene(nome)) return q.get(nome);
    const QString su = nome.toUpper();
    if (q.contiene(su)) return q.get(su);
    return q.get(nome.toLower());
}

namespace {

// Places of the prepared fields: 2 * field (lower-case name), 2 * field + 1
// (upper-case name); every other field id lands in a place nobody reads.
constexpr int POSTO_SCARTO = 63;
static_assert(2 * int(CampoAward::conteggio) <= POSTO_SCARTO);

struct NomiCampo {
    // Field id to its place.
    std::vector<std::int8_t> per_id;
    std::array<CampoId, size_t(CampoAward::conteggio)> basso{};
    std::array<CampoId, size_t(CampoAward::conteggio)> alto{};
    std::array<QString, size_t(CampoAward::conteggio)> nome;
    NomiCampo() {
        static const char* nomi[] = {"call",       "qso_date", "time_on", "band",          "mode",
                                     "prop_mode",  "sat_name", "state",   "dxcc",          "country",
                                     "cont",       "cqz",      "gridsquare", "iota",       "cnty",
                                     "lotw_qsl_rcvd", "eqsl_qsl_rcvd", "qsl_rcvd"};
        static_assert(std::size(nomi) == size_t(CampoAward::conteggio));
        for (size_t i = 0; i < std::size(nomi); ++i) {
            nome[i] = QString::fromLatin1(nomi[i]);
            basso[i] = campi::id(nome[i]);
            alto[i] = campi::id(nome[i].toUpper());
        }
        CampoId max = 0;
        for (size_t i = 0; i < std::size(nomi); ++i) max = std::max({max, basso[i], alto[i]});
        per_id.assign(size_t(max) + 1, POSTO_SCARTO);
        for (size_t i = 0; i < std::size(nomi); ++i) {
            per_id[basso[i]] = std::int8_t(2 * i);
            per_id[alto[i]] = std::int8_t(2 * i + 1);
        }
    }
};

const NomiCampo& nomi_campo() {
    static const NomiCampo n;
    return n;
}

}  // namespace

FieldReader::FieldReader() : m_per_id(nomi_campo().per_id.data()), m_dim_per_id(nomi_campo().per_id.size()) {}

FieldReader::FieldReader(AwardGetter getter) : FieldReader() { m_getter = std::move(getter); }

void FieldReader::prepara(const QsoRecord& q) const {
    if (m_getter) return;
    const std::int8_t* const per_id = m_per_id;
    const size_t dim = m_dim_per_id;
    std::int16_t* const slot = m_slot.data();
    std::fill_n(slot, 2 * size_t(CampoAward::conteggio), std::int16_t(-1));
    // Backwards, so that the first place of a name is the one kept; without
    // branches, the fields the awards do not read go to the unread place.
    for (int i = std::min(q.size(), 0x7fff) - 1; i >= 0; --i) {
        const CampoId id = q.id_at(i);
        slot[id < dim ? per_id[id] : POSTO_SCARTO] = std::int16_t(i);
    }
    m_preparato = &q;
}

QStringView FieldReader::leggi(const QsoRecord& q, CampoAward campo) const {
    const size_t k = size_t(campo);
    const NomiCampo& n = nomi_campo();
    if (m_getter) {
        m_copie[k] = m_getter(q, n.nome[k]);
        return m_copie[k];
    }
    // The lower-case name wins even when empty; the upper-case one is the fallback.
    int alto = -1;
    for (int i = 0; i < q.size(); ++i) {
        const CampoId id = q.id_at(i);
        if (id == n.basso[k]) return q.valore_at(i);
        if (id == n.alto[k] && alto < 0) alto = i;
    }
    return alto >= 0 ? q.valore_at(alto) : QStringView();
}

}  // namespace zok
