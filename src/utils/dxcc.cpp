#include "utils/dxcc.h"

#include <QChar>
#include <QString>

namespace zok {

namespace {

constexpr int MAX_PREFISSO = 4;

// The first characters (at most four) of the call before its first "/",
// upper-cased. Characters that no prefix can hold become '\xff', so they
// never match.
struct Testa {
    char c[MAX_PREFISSO];
    int n = 0;
};

inline bool spazio_ascii(unsigned u) { return u == ' ' || (u >= '\t' && u <= '\r'); }

inline char carattere_prefisso(unsigned u) {
    if (u >= 'a' && u <= 'z') return char(u - 'a' + 'A');
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return char(u);
    return '\xff';
}

// Takes the head of an already trimmed and upper-cased call (or a pure-ASCII
// call after trimming: the upper-casing is done here).
template <typename Ch>
Testa testa_di(const Ch* s, qsizetype inizio, qsizetype fine) {
    Testa t;
    for (qsizetype i = inizio; i < fine && t.n < MAX_PREFISSO; ++i) {
        const unsigned u = unsigned(s[i]);
        if (u == '/') break;
        t.c[t.n++] = u < 0x80 ? carattere_prefisso(u) : '\xff';
    }
    return t;
}

// Pure ASCII: trimmed and upper-cased here, without a copy. False when the
// call holds any other character, whose trimming and case rules are Unicode's.
template <typename Ch>
bool testa_ascii(const Ch* s, qsizetype n, Testa& out) {
    for (qsizetype i = 0; i < n; ++i)
        if (unsigned(s[i]) >= 0x80) return false;
    qsizetype a = 0, b = n;
    while (a < b && spazio_ascii(unsigned(s[a]))) ++a;
    while (b > a && spazio_ascii(unsigned(s[b - 1]))) --b;
    out = testa_di(s, a, b);
    return true;
}

Testa testa_unicode(QStringView call) {
    const QString t = call.trimmed().toString().toUpper();
    return testa_di(reinterpret_cast<const char16_t*>(t.utf16()), 0, t.size());
}

std::optional<DxccMatch> cerca(const Testa& t) noexcept {
    for (const int lunghezza : _DXCC_PREFIX_LENGTHS) {
        if (t.n < lunghezza) continue;
        if (const DxccMatch* m = cerca_prefisso_dxcc(std::string_view(t.c, std::size_t(lunghezza)))) return *m;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DxccMatch> dxcc_da_nominativo(QStringView call) noexcept {
    if (call.isEmpty()) return std::nullopt;
    try {
        Testa t;
        if (!testa_ascii(call.utf16(), call.size(), t)) t = testa_unicode(call);
        return cerca(t);
    } catch (...) {
        // Only the Unicode path allocates; out of memory gives no match.
        return std::nullopt;
    }
}

std::optional<DxccMatch> dxcc_da_nominativo(std::string_view call_utf8) noexcept {
    if (call_utf8.empty()) return std::nullopt;
    try {
        Testa t;
        if (!testa_ascii(call_utf8.data(), qsizetype(call_utf8.size()), t))
            t = testa_unicode(QString::fromUtf8(call_utf8.data(), qsizetype(call_utf8.size())));
        return cerca(t);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<DxccMatch> dxcc_da_nominativo(const char* call_utf8) noexcept {
    if (!call_utf8) return std::nullopt;
    return dxcc_da_nominativo(std::string_view(call_utf8));
}

}  // namespace zok
