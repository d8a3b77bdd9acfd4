// The entity of a QSO for each award: the ten key functions and the WPX prefix.

#include "awards/awards.h"

#include <array>

namespace zok {

namespace {

bool cifra_ascii(QChar c) { return c >= u'0' && c <= u'9'; }
bool lettera_ascii(QChar c) { return c >= u'A' && c <= u'Z'; }

bool tutte_cifre(QStringView t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!cifra_ascii(c)) return false;
    return true;
}

// A short text of ASCII characters only, where comparing upper-case ASCII is enough.
bool solo_ascii_breve(QStringView t) {
    if (t.size() > 8) return false;
    for (QChar c : t)
        if (c.unicode() >= 0x80) return false;
    return true;
}

QString maiuscolo_pulito(const FieldReader& get, const QsoRecord& q, CampoAward c) {
    return rifila(get(q, c)).toString().toUpper();
}

// The first `n` code points of a text, or no value when it has fewer.
std::optional<QString> primi_code_point(const QString& t, int n) {
    qsizetype i = 0;
    int presi = 0;
    while (i < t.size() && presi < n) {
        i += (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2 : 1;
        ++presi;
    }
    if (presi < n) return std::nullopt;
    return t.left(i);
}

// A DXCC number compared as the award code reads it (dxcc_normalizzato), without a copy.
bool dxcc_uguale(QStringView dxcc, QStringView numero) {
    QStringView t = rifila(dxcc);
    if (t.size() == 3 && tutte_cifre(t))
        while (t.size() > 1 && t.front() == u'0') t = t.mid(1);
    return t == numero;
}

bool dxcc_usa(QStringView dxcc) {
    return dxcc_uguale(dxcc, u"291") || dxcc_uguale(dxcc, u"6") || dxcc_uguale(dxcc, u"110");
}

}  // namespace

QString titolo(const QString& testo) {
    QString out;
    out.reserve(testo.size());
    bool dopo_lettera = false;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        char32_t u = testo[i].unicode();
        const bool coppia = testo[i].isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate();
        if (coppia) u = QChar::surrogateToUcs4(testo[i], testo[i + 1]);
        if (QChar::isLetter(u)) {
            u = dopo_lettera ? QChar::toLower(u) : QChar::toUpper(u);
            dopo_lettera = true;
        } else {
            dopo_lettera = false;
        }
        if (QChar::requiresSurrogates(u)) {
            out += QChar(QChar::highSurrogate(u));
            out += QChar(QChar::lowSurrogate(u));
        } else {
            out += QChar(char16_t(u));
        }
        if (coppia) ++i;
    }
    return out;
}

bool minore_per_code_point(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        // Surrogates (D800-DFFF) stand for code points above every BMP unit.
        auto rango = [](char16_t u) -> char32_t {
            if (u >= 0xD800 && u <= 0xDFFF) return char32_t(u) + 0x2000;
            if (u >= 0xE000) return char32_t(u) - 0x800;
            return u;
        };
        return rango(x) < rango(y);
    }
    return a.size() < b.size();
}

QString _plain_prefix(const QString& call_in) {
    const QString call = call_in.trimmed().toUpper();
    qsizetype ultima_cifra = -1;
    bool alfanumerico = !call.isEmpty();
    for (qsizetype i = 0; i < call.size(); ++i) {
        const QChar c = call[i];
        if (cifra_ascii(c))
            ultima_cifra = i;
        else if (!lettera_ascii(c))
            alfanumerico = false;
    }
    if (alfanumerico && ultima_cifra >= 0) return call.left(ultima_cifra + 1);
    if (!call.isEmpty() && !cifra_ascii(call.back())) return call + u'0';
    return call;
}

QString _wpx_prefix(const QString& call_in) {
    const QString call = call_in.trimmed().toUpper();
    if (call.isEmpty()) return {};
    if (!call.contains(u'/')) return _plain_prefix(call);
    QStringList pezzi = call.split(u'/', Qt::SkipEmptyParts);
    if (pezzi.isEmpty()) return {};
    QStringList tenuti;
    for (const QString& p : pezzi)
        if (!_WPX_IGNORE.contains(p)) tenuti << p;
    if (tenuti.isEmpty()) tenuti = pezzi;
    if (tenuti.size() == 1) return _plain_prefix(tenuti.front());
    QString principale = tenuti.front(), altro = tenuti.front();
    for (const QString& p : tenuti) {
        if (p.size() > principale.size()) principale = p;
        if (p.size() < altro.size()) altro = p;
    }
    if (tutte_cifre(altro)) {
        QString base = _plain_prefix(principale);
        while (!base.isEmpty() && cifra_ascii(base.back())) base.chop(1);
        return base + altro;
    }
    if (altro.size() == 1) return _plain_prefix(principale);
    if (!cifra_ascii(altro.back())) return altro + u'0';
    return altro;
}

namespace {

// An upper-cased short ASCII text written into the key's own room; false
// when the text is longer or not ASCII (the caller then takes the general way).
bool maiuscolo_in(QStringView t, ChiaveVista& v, qsizetype max = 32) {
    if (t.size() > max || t.size() > qsizetype(std::size(v.breve))) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        char16_t c = t[i].unicode();
        if (c >= 0x80) return false;
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        v.breve[i] = c;
    }
    v.id = QStringView(v.breve, t.size());
    return true;
}

// The state code of a record as the table holds it (and its name), or nullptr.
const QString* codice_stato(QStringView grezzo, const QString** nome) {
    // Two letters A-Z to their place in the table.
    struct Tabella {
        std::array<std::pair<const QString*, const QString*>, 26 * 26> per_lettere{};
        Tabella() {
            for (auto it = STATE_NAMES.constBegin(); it != STATE_NAMES.constEnd(); ++it)
                per_lettere[size_t((it.key()[0].unicode() - u'A') * 26 + (it.key()[1].unicode() - u'A'))] = {&it.key(),
                                                                                                             &it.value()};
        }
    };
    static const Tabella tabella;
    ChiaveVista v;
    const QStringView t = rifila(grezzo);
    if (t.size() <= 2 && maiuscolo_in(t, v)) {
        if (v.id.size() != 2 || !lettera_ascii(v.id[0]) || !lettera_ascii(v.id[1])) return nullptr;
        const auto& [codice, n] = tabella.per_lettere[size_t((v.id[0].unicode() - u'A') * 26 + (v.id[1].unicode() - u'A'))];
        *nome = n;
        return codice;
    }
    // Not two ASCII characters: upper-cased by Unicode's rules, then looked up.
    const auto it = STATE_NAMES.constFind(t.toString().toUpper());
    if (it == STATE_NAMES.constEnd()) return nullptr;
    *nome = &it.value();
    return &it.key();
}

bool kv_was(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    if (!dxcc_usa(get(q, CampoAward::dxcc))) return false;
    const QString* nome = nullptr;
    const QString* codice = codice_stato(get(q, CampoAward::state), &nome);
    if (!codice) return false;
    v.id = *codice;
    v.label = *nome;
    return true;
}

bool kv_was250(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    if (!rifila(get(q, CampoAward::qso_date)).startsWith(u"2026")) return false;
    return kv_was(q, get, v);
}

bool kv_dxcc(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    // The number as dxcc_normalizzato gives it: trimmed, three digits without
    // their leading zeros; always a piece of the record's text.
    QStringView t = rifila(get(q, CampoAward::dxcc));
    if (t.isEmpty()) return false;
    if (t.size() == 3 && tutte_cifre(t))
        for (int k = 0; k < 2 && t.front() == u'0'; ++k) t = t.mid(1);
    if (t == u"0") return false;
    v.id = t;
    const QStringView paese = rifila(get(q, CampoAward::country));
    if (!paese.isEmpty()) v.label = paese;
    else v.label_propria(QStringLiteral("DXCC ") + t.toString());
    return true;
}

bool kv_wac(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    const QStringView c = get(q, CampoAward::cont);
    std::optional<AwardKey> k;
    if (solo_ascii_breve(c)) {
        const QStringView t = rifila(c);
        if (t.isEmpty() || t.size() > 2) return false;
        for (auto it = CONT_NAMES.constBegin(); it != CONT_NAMES.constEnd(); ++it) {
            const QString& chiave = it.key();
            bool uguale = chiave.size() == t.size();
            for (qsizetype i = 0; uguale && i < t.size(); ++i) {
                char16_t u = t[i].unicode();
                if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
                uguale = u == chiave[i].unicode();
            }
            if (uguale) {
                v.id = chiave;
                v.label = it.value();
                return true;
            }
        }
        return false;
    }
    const auto it = CONT_NAMES.constFind(c.trimmed().toString().toUpper());
    if (it == CONT_NAMES.constEnd()) return false;
    v.id = it.key();
    v.label = it.value();
    return true;
}

bool kv_waz(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    // A decimal number: optional sign, digits, optionally a point and digits.
    const QStringView t = rifila(get(q, CampoAward::cqz));
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negativo = t[i++] == u'-';
    const qsizetype inizio = i;
    long long intero = 0;
    while (i < t.size() && cifra_ascii(t[i])) {
        if (intero < 1000) intero = intero * 10 + (t[i].unicode() - u'0');
        ++i;
    }
    if (i == inizio) return false;
    if (i < t.size()) {
        if (t[i] != u'.') return false;
        const qsizetype decimali = ++i;
        while (i < t.size() && cifra_ascii(t[i])) ++i;
        if (i == decimali || i != t.size()) return false;
    }
    // The integer part cut toward zero: -0.5 is 0.
    if (negativo || intero < 1 || intero > 40) return false;
    // The forty keys over static text, so that copies share it without reference counting.
    static const std::vector<AwardKey> zone = [] {
        static char16_t testo[40][8];
        std::vector<AwardKey> z;
        for (int i = 1; i <= 40; ++i) {
            const QString l = QStringLiteral("Zona %1").arg(i);
            std::copy(l.utf16(), l.utf16() + l.size(), testo[i - 1]);
            const auto n = l.size();
            z.push_back(AwardKey{QString::fromRawData(reinterpret_cast<const QChar*>(testo[i - 1]) + 5, n - 5),
                                 QString::fromRawData(reinterpret_cast<const QChar*>(testo[i - 1]), n)});
        }
        return z;
    }();
    const AwardKey& z = zone[size_t(intero - 1)];
    v.id = z.id;
    v.label = z.label;
    return true;
}

bool kv_vucc(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    const QStringView t = rifila(get(q, CampoAward::gridsquare));
    if (t.size() < 4) return false;
    if (maiuscolo_in(t.left(4), v)) {
        v.label = v.id;
        return true;
    }
    const std::optional<QString> g = primi_code_point(t.toString().toUpper(), 4);
    if (!g) return false;
    v.id_proprio(*g);
    v.label = v.id;
    return true;
}

bool kv_wpx(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    // The plain prefix of an ASCII call without a slash, read in place.
    const QStringView c = rifila(get(q, CampoAward::call));
    bool semplice = !c.isEmpty() && c.size() < qsizetype(std::size(v.breve));
    qsizetype ultima_cifra = -1;
    bool alfanumerico = true;
    for (qsizetype i = 0; semplice && i < c.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80 || u == u'/') semplice = false;
        else if (u >= u'0' && u <= u'9') ultima_cifra = i;
        else if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) alfanumerico = false;
    }
    if (semplice) {
        if (alfanumerico && ultima_cifra >= 0) {
            maiuscolo_in(c.left(ultima_cifra + 1), v);
        } else {
            maiuscolo_in(c, v);
            if (!cifra_ascii(c.back())) {
                v.breve[c.size()] = u'0';
                v.id = QStringView(v.breve, c.size() + 1);
            }
        }
        v.label = v.id;
        return true;
    }
    const QString p = _wpx_prefix(get.testo(q, CampoAward::call));
    if (p.isEmpty()) return false;
    v.id_proprio(p);
    v.label = v.id;
    return true;
}

bool kv_iota(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    const QStringView grezzo = rifila(get(q, CampoAward::iota));
    if (grezzo.size() < 3) return false;
    QString generale;
    QStringView t;
    if (maiuscolo_in(grezzo, v, 8)) t = v.id;
    else t = generale = grezzo.toString().toUpper();
    if (t.size() < 3 || !lettera_ascii(t[0]) || !lettera_ascii(t[1])) return false;
    qsizetype i = 2;
    if (t[i] == u'-' || t[i].isSpace()) ++i;
    const QStringView numero = t.mid(i);
    if (numero.size() < 1 || numero.size() > 3 || !tutte_cifre(numero)) return false;
    // Two letters, a hyphen, the number in three digits.
    char16_t id[6] = {t[0].unicode(), t[1].unicode(), u'-', u'0', u'0', u'0'};
    for (qsizetype k = 0; k < numero.size(); ++k) id[6 - numero.size() + k] = numero[k].unicode();
    std::copy(std::begin(id), std::end(id), v.breve);
    v.id = QStringView(v.breve, 6);
    v.label = v.id;
    return true;
}

std::optional<AwardKey> chiave_contea(QStringView grezzo) {
    QString t = rifila(grezzo).toString().toUpper();
    t.replace(u'/', u',').replace(u';', u',');
    QStringList parti;
    for (const QString& p : t.split(u','))
        if (const QString s = p.trimmed(); !s.isEmpty()) parti << s;
    if (parti.size() < 2 || !STATE_NAMES.contains(parti.front())) return std::nullopt;
    const QString stato = parti.takeFirst();
    const QString id = stato + u',' + titolo(parti.join(u' '));
    return AwardKey{id, id};
}

bool kv_cnty(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    const QStringView grezzo = get(q, CampoAward::cnty);
    if (rifila(grezzo).size() < 3) return false;
    // A log names the same counties again and again: each text is worked out
    // once. The views stay valid until the next call: the table is emptied
    // only before an insertion.
    thread_local QHash<QString, std::optional<AwardKey>> visti;
    const QString chiave = grezzo.toString();
    auto it = visti.constFind(chiave);
    if (it == visti.constEnd()) {
        if (visti.size() >= 8192) visti.clear();
        it = visti.insert(chiave, chiave_contea(grezzo));
    }
    if (!*it) return false;
    v.id = (*it)->id;
    v.label = (*it)->label;
    return true;
}

bool kv_waja(const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
    if (!dxcc_uguale(get(q, CampoAward::dxcc), u"339")) return false;
    QString t = maiuscolo_pulito(get, q, CampoAward::state);
    t.remove(QStringLiteral("JP-"));
    if (t.isEmpty()) return false;
    bool cifre = true;
    for (QChar c : t) cifre = cifre && c.digitValue() >= 0;
    if (cifre) {
        // The number with at least two digits, however many zeros lead it.
        QString n;
        for (QChar c : t) n += QChar(u'0' + c.digitValue());
        while (n.size() > 1 && n.front() == u'0') n.remove(0, 1);
        if (n.size() < 2) n.prepend(u'0');
        const auto it = JP_PREF.constFind(n);
        if (it != JP_PREF.constEnd()) {
            v.id = it.key();
            v.label = it.value();
        } else {
            v.id_proprio(n);
            v.label_propria(QStringLiteral("Pref ") + n);
        }
        return true;
    }
    QString s = titolo(t);
    for (const char* fine : {"-Ken", "-Fu", "-To", "-Do"}) s.remove(QLatin1String(fine));
    v.id_proprio(s.trimmed());
    v.label = v.id;
    return true;
}

std::optional<AwardKey> come_chiave(KeyFnVista f, const QsoRecord& q, const FieldReader& get) {
    ChiaveVista v;
    if (!f(q, get, v)) return std::nullopt;
    return v.chiave();
}

}  // namespace

std::optional<AwardKey> _kf_was(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_was, q, get); }
std::optional<AwardKey> _kf_was250(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_was250, q, get); }
std::optional<AwardKey> _kf_dxcc(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_dxcc, q, get); }
std::optional<AwardKey> _kf_wac(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_wac, q, get); }
std::optional<AwardKey> _kf_waz(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_waz, q, get); }
std::optional<AwardKey> _kf_vucc(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_vucc, q, get); }
std::optional<AwardKey> _kf_wpx(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_wpx, q, get); }
std::optional<AwardKey> _kf_iota(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_iota, q, get); }
std::optional<AwardKey> _kf_cnty(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_cnty, q, get); }
std::optional<AwardKey> _kf_waja(const QsoRecord& q, const FieldReader& get) { return come_chiave(kv_waja, q, get); }

namespace {

bool filtro_usa(const QsoRecord& q, const FieldReader& get) { return dxcc_usa(get(q, CampoAward::dxcc)); }
bool filtro_2026(const QsoRecord& q, const FieldReader& get) {
    return rifila(get(q, CampoAward::qso_date)).startsWith(u"2026") && dxcc_usa(get(q, CampoAward::dxcc));
}
bool filtro_giappone(const QsoRecord& q, const FieldReader& get) {
    return dxcc_uguale(get(q, CampoAward::dxcc), u"339");
}
bool filtro_contea(const QsoRecord& q, const FieldReader& get) { return rifila(get(q, CampoAward::cnty)).size() >= 3; }
bool filtro_isola(const QsoRecord& q, const FieldReader& get) { return rifila(get(q, CampoAward::iota)).size() >= 3; }
bool filtro_vhf(const QsoRecord& q, const FieldReader& get) {
    static const std::array<bool, 13> vhf = [] {
        std::array<bool, 13> a{};
        for (int b = 0; b < 13; ++b) a[size_t(b)] = VUCC_BANDS.contains(BAND_ORDER[b]);
        return a;
    }();
    const int b = indice_banda(get(q, CampoAward::band));
    return b >= 0 && vhf[size_t(b)];
}

}  // namespace

ChiaveAward chiave_vista_award(const QString& kind) {
    static const QMap<QString, ChiaveAward> per_award = {
        {"WAS", {kv_was, filtro_usa}},   {"WAS250", {kv_was250, filtro_2026}}, {"DXCC", {kv_dxcc, nullptr}},
        {"WAC", {kv_wac, nullptr}},      {"WAZ", {kv_waz, nullptr}},          {"VUCC", {kv_vucc, filtro_vhf}},
        {"WPX", {kv_wpx, nullptr}},      {"IOTA", {kv_iota, filtro_isola}},   {"USACA", {kv_cnty, filtro_contea}},
        {"WAJA", {kv_waja, filtro_giappone}}};
    return per_award.value(kind);
}

const QMap<QString, KeyFn> _KEYFN = {
    {"WAS", _kf_was},   {"WAS250", _kf_was250}, {"DXCC", _kf_dxcc}, {"WAC", _kf_wac},   {"WAZ", _kf_waz},
    {"VUCC", _kf_vucc}, {"WPX", _kf_wpx},       {"IOTA", _kf_iota}, {"USACA", _kf_cnty}, {"WAJA", _kf_waja}};

}  // namespace zok
