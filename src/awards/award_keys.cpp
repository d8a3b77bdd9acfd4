// The entity of a QSO for each award: the ten key functions and the WPX prefix.

#include "awards/awards.h"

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

// dxcc_normalizzato, with the numbers 0 to 999 shared from one table.
QString numero_dxcc(QStringView dxcc) {
    static const std::vector<QString> numeri = [] {
        std::vector<QString> n;
        n.reserve(1000);
        for (int i = 0; i < 1000; ++i) n.push_back(QString::number(i));
        return n;
    }();
    QStringView t = rifila(dxcc);
    if (t.isEmpty() || t.size() > 3 || !tutte_cifre(t)) return dxcc_normalizzato(t);
    // Three digits lose their leading zeros; shorter numbers stay as written ("05" is not "5").
    if (t.size() < 3 && t.size() > 1 && t.front() == u'0') return t.toString();
    return numeri[size_t(t.toInt())];
}

// One of the keys of a small table of upper-case codes, as the table holds it.
std::optional<AwardKey> da_tabella(QStringView testo, const QMap<QString, QString>& tabella) {
    const QStringView t = rifila(testo);
    if (t.isEmpty() || t.size() > 2) return std::nullopt;
    for (auto it = tabella.constBegin(); it != tabella.constEnd(); ++it) {
        const QString& k = it.key();
        bool uguale = k.size() == t.size();
        for (qsizetype i = 0; uguale && i < t.size(); ++i) {
            char16_t c = t[i].unicode();
            if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
            uguale = c == k[i].unicode();
        }
        if (uguale) return AwardKey{k, it.value()};
    }
    return std::nullopt;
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

std::optional<AwardKey> _kf_was(const QsoRecord& q, const FieldReader& get) {
    if (!dxcc_usa(get(q, CampoAward::dxcc))) return std::nullopt;
    const QString stato = maiuscolo_pulito(get, q, CampoAward::state);
    const auto it = STATE_NAMES.constFind(stato);
    if (it == STATE_NAMES.constEnd()) return std::nullopt;
    return AwardKey{it.key(), it.value()};
}

std::optional<AwardKey> _kf_was250(const QsoRecord& q, const FieldReader& get) {
    if (!rifila(get(q, CampoAward::qso_date)).startsWith(u"2026")) return std::nullopt;
    return _kf_was(q, get);
}

std::optional<AwardKey> _kf_dxcc(const QsoRecord& q, const FieldReader& get) {
    const QStringView grezzo = get(q, CampoAward::dxcc);
    if (rifila(grezzo).isEmpty()) return std::nullopt;
    const QString d = numero_dxcc(grezzo);
    if (d.isEmpty() || d == u"0") return std::nullopt;
    const QStringView paese = rifila(get(q, CampoAward::country));
    return AwardKey{d, paese.isEmpty() ? QStringLiteral("DXCC ") + d : paese.toString()};
}

std::optional<AwardKey> _kf_wac(const QsoRecord& q, const FieldReader& get) {
    const QStringView c = get(q, CampoAward::cont);
    if (solo_ascii_breve(c)) return da_tabella(c, CONT_NAMES);
    const auto it = CONT_NAMES.constFind(c.trimmed().toString().toUpper());
    if (it == CONT_NAMES.constEnd()) return std::nullopt;
    return AwardKey{it.key(), it.value()};
}

std::optional<AwardKey> _kf_waz(const QsoRecord& q, const FieldReader& get) {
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
    if (i == inizio) return std::nullopt;
    if (i < t.size()) {
        if (t[i] != u'.') return std::nullopt;
        const qsizetype decimali = ++i;
        while (i < t.size() && cifra_ascii(t[i])) ++i;
        if (i == decimali || i != t.size()) return std::nullopt;
    }
    // The integer part cut toward zero: -0.5 is 0.
    if (negativo || intero < 1 || intero > 40) return std::nullopt;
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
    return zone[size_t(intero - 1)];
}

std::optional<AwardKey> _kf_vucc(const QsoRecord& q, const FieldReader& get) {
    if (rifila(get(q, CampoAward::gridsquare)).size() < 4) return std::nullopt;
    const std::optional<QString> g = primi_code_point(maiuscolo_pulito(get, q, CampoAward::gridsquare), 4);
    if (!g) return std::nullopt;
    return AwardKey{*g, *g};
}

// The plain prefix of an ASCII call without a slash, read from the view with one copy.
std::optional<QString> prefisso_semplice_ascii(QStringView c) {
    if (c.isEmpty()) return std::nullopt;
    qsizetype ultima_cifra = -1;
    bool alfanumerico = true;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80 || u == u'/') return std::nullopt;
        if (u >= u'0' && u <= u'9')
            ultima_cifra = i;
        else if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            alfanumerico = false;
    }
    if (alfanumerico && ultima_cifra >= 0) return c.left(ultima_cifra + 1).toString().toUpper();
    QString out = c.toString().toUpper();
    if (!cifra_ascii(out.back())) out += u'0';
    return out;
}

std::optional<AwardKey> _kf_wpx(const QsoRecord& q, const FieldReader& get) {
    if (const std::optional<QString> p = prefisso_semplice_ascii(rifila(get(q, CampoAward::call))))
        return AwardKey{*p, *p};
    const QString p = _wpx_prefix(get.testo(q, CampoAward::call));
    if (p.isEmpty()) return std::nullopt;
    return AwardKey{p, p};
}

std::optional<AwardKey> _kf_iota(const QsoRecord& q, const FieldReader& get) {
    if (rifila(get(q, CampoAward::iota)).size() < 3) return std::nullopt;
    const QString t = maiuscolo_pulito(get, q, CampoAward::iota);
    if (t.size() < 3 || !lettera_ascii(t[0]) || !lettera_ascii(t[1])) return std::nullopt;
    qsizetype i = 2;
    if (t[i] == u'-' || t[i].isSpace()) ++i;
    const QStringView numero = QStringView(t).mid(i);
    if (numero.size() < 1 || numero.size() > 3 || !tutte_cifre(numero)) return std::nullopt;
    const QString id = t.left(2) + u'-' + QStringLiteral("%1").arg(numero.toInt(), 3, 10, QChar(u'0'));
    return AwardKey{id, id};
}

namespace {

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

}  // namespace

std::optional<AwardKey> _kf_cnty(const QsoRecord& q, const FieldReader& get) {
    const QStringView grezzo = get(q, CampoAward::cnty);
    if (rifila(grezzo).size() < 3) return std::nullopt;
    // A log names the same counties again and again: each text is worked out once.
    thread_local QHash<QString, std::optional<AwardKey>> visti;
    const QString chiave = grezzo.toString();
    const auto it = visti.constFind(chiave);
    if (it != visti.constEnd()) return *it;
    if (visti.size() >= 8192) visti.clear();
    const std::optional<AwardKey> k = chiave_contea(grezzo);
    visti.insert(chiave, k);
    return k;
}

std::optional<AwardKey> _kf_waja(const QsoRecord& q, const FieldReader& get) {
    if (!dxcc_uguale(get(q, CampoAward::dxcc), u"339")) return std::nullopt;
    QString t = maiuscolo_pulito(get, q, CampoAward::state);
    t.remove(QStringLiteral("JP-"));
    if (t.isEmpty()) return std::nullopt;
    bool cifre = true;
    for (QChar c : t) cifre = cifre && c.digitValue() >= 0;
    if (cifre) {
        // The number with at least two digits, however many zeros lead it.
        QString n;
        for (QChar c : t) n += QChar(u'0' + c.digitValue());
        while (n.size() > 1 && n.front() == u'0') n.remove(0, 1);
        if (n.size() < 2) n.prepend(u'0');
        const auto it = JP_PREF.constFind(n);
        return AwardKey{n, it != JP_PREF.constEnd() ? it.value() : QStringLiteral("Pref ") + n};
    }
    QString s = titolo(t);
    for (const char* fine : {"-Ken", "-Fu", "-To", "-Do"}) s.remove(QLatin1String(fine));
    s = s.trimmed();
    return AwardKey{s, s};
}

const QMap<QString, KeyFn> _KEYFN = {
    {"WAS", _kf_was},   {"WAS250", _kf_was250}, {"DXCC", _kf_dxcc}, {"WAC", _kf_wac},   {"WAZ", _kf_waz},
    {"VUCC", _kf_vucc}, {"WPX", _kf_wpx},       {"IOTA", _kf_iota}, {"USACA", _kf_cnty}, {"WAJA", _kf_waja}};

}  // namespace zok
