#include "utils/adif.h"
#include "utils/cabrillo.h"

#include "config.h"
#include "utils/adif_strict.h"
#include "utils/errore.h"
#include "utils/scrittura_atomica.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>

namespace zok {

namespace {

// Ids of the header names, for records whose names are already lower case.
struct IdHeader {
    CampoId adif_ver = campi::id(u"adif_ver");
    CampoId programid = campi::id(u"programid");
    CampoId programversion = campi::id(u"programversion");
    CampoId created_timestamp = campi::id(u"created_timestamp");
    CampoId appdef = campi::id(u"appdef");
    CampoId userdef = campi::id(u"userdef");
    bool scrittore(CampoId i) const {
        return i == adif_ver || i == programid || i == programversion || i == created_timestamp;
    }
    bool tollerante(CampoId i) const { return scrittore(i) || i == appdef || i == userdef; }
};

const IdHeader& id_header() {
    static const IdHeader h;
    return h;
}

bool nome_header_scrittore(QStringView nome_minuscolo) {
    return nome_minuscolo == u"adif_ver" || nome_minuscolo == u"programid" ||
           nome_minuscolo == u"programversion" || nome_minuscolo == u"created_timestamp";
}

bool nome_header_tollerante(QStringView nome_minuscolo) {
    return nome_header_scrittore(nome_minuscolo) || nome_minuscolo == u"appdef" ||
           nome_minuscolo == u"userdef";
}

bool solo_spazi(QStringView v) {
    for (QChar c : v)
        if (!c.isSpace()) return false;
    return true;
}

// An output buffer written through a raw pointer; QByteArray::append(char)
// costs a call and a capacity check per byte.
class Uscita {
public:
    explicit Uscita(qsizetype stima) { m_dati.resize(std::max<qsizetype>(stima, 256)); m_p = m_dati.data(); }
    void spazio(qsizetype n) {
        const qsizetype usati = m_p - m_dati.data();
        if (usati + n <= m_dati.size()) return;
        m_dati.resize(std::max(m_dati.size() * 2, usati + n));
        m_p = m_dati.data() + usati;
    }
    void byte(char c) { spazio(1); *m_p++ = c; }
    void testo(const char* s) { testo(s, qsizetype(std::strlen(s))); }
    void testo(const char* s, qsizetype n) { spazio(n); std::memcpy(m_p, s, size_t(n)); m_p += n; }
    void testo(const QByteArray& b) { testo(b.constData(), b.size()); }
    void numero(qsizetype n) {
        char buf[24];
        int k = 0;
        do {
            buf[k++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        spazio(k);
        while (k > 0) *m_p++ = buf[--k];
    }
    // UTF-16 as UTF-8; unpaired surrogates become U+FFFD.
    void utf8(QStringView s) {
        const qsizetype n = s.size();
        spazio(n * 3);
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = s[i].unicode();
            if (c < 0x80) {
                *m_p++ = char(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
                ++i;
            } else if (QChar::isSurrogate(c)) {
                c = 0xFFFD;
            }
            if (c < 0x800) {
                *m_p++ = char(0xC0 | (c >> 6));
                *m_p++ = char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *m_p++ = char(0xE0 | (c >> 12));
                *m_p++ = char(0x80 | ((c >> 6) & 0x3F));
                *m_p++ = char(0x80 | (c & 0x3F));
            } else {
                *m_p++ = char(0xF0 | (c >> 18));
                *m_p++ = char(0x80 | ((c >> 12) & 0x3F));
                *m_p++ = char(0x80 | ((c >> 6) & 0x3F));
                *m_p++ = char(0x80 | (c & 0x3F));
            }
        }
    }
    QByteArray fine() {
        m_dati.truncate(m_p - m_dati.data());
        return std::move(m_dati);
    }

private:
    QByteArray m_dati;
    char* m_p;
};

// Decodes UTF-8. With `ignora` invalid bytes are dropped; without it the
// first invalid byte stops decoding and `valido` turns false.
QString utf8(const QByteArray& dati, bool ignora, bool* valido) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati.constData());
    const qsizetype n = dati.size();
    QString out;
    out.resize(n);  // UTF-16 never needs more units than UTF-8 has bytes
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype o = 0;
    qsizetype i = 0;
    if (valido) *valido = true;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL) break;
            for (int k = 0; k < 8; ++k) d[o + k] = p[i + k];
            o += 8;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            d[o++] = b;
            ++i;
            continue;
        }
        int len = 0;
        char32_t c = 0;
        char32_t minimo = 0;
        if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; minimo = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; minimo = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; minimo = 0x10000; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cb = p[i + k];
            if ((cb & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        if (ok && (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            if (!ignora) {
                if (valido) *valido = false;
                return {};
            }
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            d[o++] = QChar::highSurrogate(c);
            d[o++] = QChar::lowSurrogate(c);
        } else {
            d[o++] = char16_t(c);
        }
        i += len;
    }
    out.truncate(o);
    return out;
}

// One tolerant pattern reader serves both fallbacks; they differ in which
// header names they drop, which occurrence of a field wins and what a length
// of 0 means.
struct RegoleLettore {
    bool header_sei_nomi;
    bool vince_ultimo;
    bool lunghezza_zero_vuota;
};

QStringView taglia_caratteri(QStringView s, qint64 n) {
    qsizetype i = 0;
    for (qint64 k = 0; k < n && i < s.size(); ++k) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) i += 2;
        else i += 1;
    }
    return s.left(i);
}

void correggi_lotw(QsoRecord& q) {
    bool ha_app_lotw = false;
    for (int i = 0; i < q.size(); ++i)
        if (q.nome_at(i).startsWith(QLatin1String("app_lotw"))) { ha_app_lotw = true; break; }
    if (ha_app_lotw) {
        if (q.get(u"lotw_qsl_rcvd").isEmpty() && q.get(u"qsl_rcvd").toUpper() == u"Y")
            q.set(u"lotw_qsl_rcvd", QStringLiteral("Y"));
        const QString qslrdate = q.get(u"qslrdate");
        if (q.get(u"lotw_qslrdate").isEmpty() && !qslrdate.trimmed().isEmpty())
            q.set(u"lotw_qslrdate", qslrdate.trimmed());
    }
    if (q.get(u"lotw_qsl_rcvd").toUpper() == u"V") q.set(u"lotw_qsl_rcvd", QStringLiteral("Y"));
}

QsoList leggi_a_schema(const QString& testo, const RegoleLettore& regole) {
    static const QRegularExpression re_eoh(QStringLiteral("<eoh>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_eor(QStringLiteral("<eor>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_campo(
        QStringLiteral("<([^:>]+)(?::([0-9]+)(?::[^>]*)?)?>([^<]*)"));

    QStringView corpo(testo);
    const auto m = re_eoh.match(testo);
    if (m.hasMatch()) corpo = corpo.mid(m.capturedEnd());

    QsoList out;
    const auto pezzi = corpo.split(re_eor);
    for (QStringView pezzo : pezzi) {
        pezzo = pezzo.trimmed();
        if (pezzo.isEmpty()) continue;
        QsoPtr q = nuovo_qso();
        auto it = re_campo.globalMatch(pezzo);
        while (it.hasNext()) {
            const auto c = it.next();
            const QString nome = c.captured(1).toLower();
            if (regole.header_sei_nomi ? nome_header_tollerante(nome) : nome_header_scrittore(nome)) continue;
            QStringView valore = c.capturedView(3);
            if (c.capturedLength(2) > 0) {
                bool ok = false;
                const qint64 l = c.capturedView(2).toLongLong(&ok);
                if (!ok) { /* longer than any text: keep the whole raw value */ }
                else if (l == 0) valore = regole.lunghezza_zero_vuota ? QStringView() : valore;
                else valore = taglia_caratteri(valore, l);
            }
            valore = valore.trimmed();
            if (valore.isEmpty()) continue;
            if (!regole.vince_ultimo && q->contiene(nome)) continue;
            q->set(nome, valore.toString());
        }
        if (q->vista(campi::CALL).isEmpty()) continue;
        correggi_lotw(*q);
        out.append(std::move(q));
    }
    return out;
}

// Strict-reader records without the header names (the strict reader gives
// lower-case names); the common case has none to drop.
QsoList senza_header(QsoList lista, bool sei_nomi) {
    const IdHeader& h = id_header();
    auto e_header = [&](CampoId id) { return sei_nomi ? h.tollerante(id) : h.scrittore(id); };
    for (QsoPtr& q : lista) {
        bool ha_header = false;
        for (int i = 0; i < q->size() && !ha_header; ++i) ha_header = e_header(q->id_at(i));
        if (!ha_header) continue;
        QsoPtr pulito = nuovo_qso();
        for (int i = 0; i < q->size(); ++i)
            if (!e_header(q->id_at(i))) pulito->aggiungi(q->id_at(i), q->valore_at(i));
        q = std::move(pulito);
    }
    return lista;
}

LettoreCabrillo g_lettore_cabrillo = &_leggi_cabrillo;

QByteArray leggi_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    return dati;
}

}  // namespace

QByteArray adif_bytes(const QsoList& qsos) {
    Uscita out(256 + qsos.size() * 260);
    out.testo("<ADIF_VER:5>3.1.4");
    out.testo(FINE_RIGA);
    out.testo("<PROGRAMID:");
    out.numero(lunghezza_caratteri(PROGRAMID_ADIF));
    out.byte('>');
    out.utf8(PROGRAMID_ADIF);
    out.testo(FINE_RIGA);
    out.testo("<PROGRAMVERSION:");
    out.numero(lunghezza_caratteri(VERSIONE));
    out.byte('>');
    out.utf8(VERSIONE);
    out.testo(FINE_RIGA);
    out.testo("<EOH>");
    out.testo(FINE_RIGA);
    out.testo(FINE_RIGA);

    // Per field id: the tag's opening "<NAME:" in UTF-8, or empty for a header
    // name, which is never written as a QSO field.
    std::vector<QByteArray> apertura;
    std::vector<signed char> noto;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        for (int i = 0; i < q->size(); ++i) {
            const CampoId id = q->id_at(i);
            if (id >= noto.size()) {
                noto.resize(size_t(id) + 1, 0);
                apertura.resize(size_t(id) + 1);
            }
            if (!noto[id]) {
                noto[id] = 1;
                if (!nome_header_scrittore(campi::nome(id).toLower()))
                    apertura[id] = "<" + campi::nome_maiuscolo(id).toUtf8() + ":";
            }
            if (apertura[id].isEmpty()) continue;
            const QStringView v = q->valore_at(i);
            if (v.isEmpty() || solo_spazi(v)) continue;
            out.testo(apertura[id]);
            out.numero(lunghezza_caratteri(v));
            out.byte('>');
            out.utf8(v);
            out.byte(' ');
        }
        out.testo("<EOR>");
        out.testo(FINE_RIGA);
    }
    return out.fine();
}

void scrivi_adif(const QString& path, const QsoList& qsos) {
    QString errore;
    if (!scrivi_file_atomico(path, adif_bytes(qsos), &errore)) throw ErroreZok(errore);
}

bool utf8_valido(const QByteArray& dati) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati.constData());
    const qsizetype n = dati.size();
    qsizetype i = 0;
    while (i < n) {
        while (i + 8 <= n) {  // runs of ASCII, eight bytes at a time
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The same rule as the decoder: shortest form, no surrogates, at most U+10FFFF.
        int len = 0;
        char32_t c = 0, minimo = 0;
        if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; minimo = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; minimo = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; minimo = 0x10000; }
        if (len == 0 || i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cb = p[i + k];
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

QString decodifica_cp1252(const QByteArray& dati) {
    QString out;
    out.resize(dati.size());
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        d[i] = carattere_cp1252(b);
    }
    return out;
}

QString decodifica_log(const QByteArray& dati) {
    bool ok = false;
    QString s = utf8(dati, false, &ok);
    if (ok) return s;
    return decodifica_cp1252(dati);
}

QString decodifica_utf8_ignora(const QByteArray& dati) { return utf8(dati, true, nullptr); }

namespace {
// Which end marks a text holds: "<EOH" / "<EOR" with or without ">", in any
// case. The marks are ASCII, so a log's bytes answer as their text does.
struct Marchi {
    bool eoh = false, eoh_chiuso = false, eor = false, eor_chiuso = false;
};
inline qsizetype cerca_lt(const char16_t* t, qsizetype da, qsizetype n) {
    return QStringView(t, n).indexOf(u'<', da);
}
inline qsizetype cerca_lt(const unsigned char* t, qsizetype da, qsizetype n) {
    if (da >= n) return -1;
    const void* q = std::memchr(t + da, '<', size_t(n - da));
    return q ? static_cast<const unsigned char*>(q) - t : -1;
}
template <class C>
Marchi trova_marchi(const C* t, qsizetype n) {
    Marchi m;
    for (qsizetype i = cerca_lt(t, 0, n); i >= 0 && i + 3 < n; i = cerca_lt(t, i + 1, n)) {
        const char16_t a = t[i + 1] | 0x20, b = t[i + 2] | 0x20, c = t[i + 3] | 0x20;
        if (a != u'e') continue;
        const bool chiuso = i + 4 < n && t[i + 4] == u'>';
        if (b == u'o' && c == u'h') {
            m.eoh = true;
            m.eoh_chiuso |= chiuso;
        } else if (b == u'o' && c == u'r') {
            m.eor = true;
            m.eor_chiuso |= chiuso;
        }
        if (m.eoh_chiuso && m.eor_chiuso) break;
    }
    return m;
}
Marchi trova_marchi(const QString& t) { return trova_marchi(reinterpret_cast<const char16_t*>(t.utf16()), t.size()); }
}  // namespace

QString fix_adif(const QString& testo) {
    QString t = testo;
    const Marchi m = trova_marchi(t);
    if (m.eoh && !m.eoh_chiuso) {
        t.replace(QLatin1String("<EOH"), QLatin1String("<EOH>"));
        t.replace(QLatin1String("<eoh"), QLatin1String("<EOH>"));
    }
    if (m.eor && !m.eor_chiuso) {
        t.replace(QLatin1String("<EOR"), QLatin1String("<EOR>"));
        t.replace(QLatin1String("<eor"), QLatin1String("<EOR>"));
    }
    if (!(m.eoh_chiuso || (m.eoh && !m.eoh_chiuso && trova_marchi(t).eoh_chiuso))) t.prepend(QLatin1String("<EOH>\n"));
    return t;
}

QsoList leggi_adif_sicuro(const QString& testo) {
    RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(testo);
    if (r.ok) return senza_header(std::move(r.record), true);
    return leggi_a_schema(testo, RegoleLettore{true, true, true});
}

RisultatoAdifRigoroso leggi_log_rigoroso_byte(const QByteArray& dati) {
    const Marchi m = trova_marchi(reinterpret_cast<const unsigned char*>(dati.constData()), dati.size());
    // Marks to close: the repaired text is made (a rare file).
    if ((m.eoh && !m.eoh_chiuso) || (m.eor && !m.eor_chiuso))
        return lettore_adif_rigoroso().leggi(fix_adif(decodifica_log(dati)));
    return leggi_adif_rigoroso_byte({dati, utf8_valido(dati), !m.eoh_chiuso});
}

QsoList leggi_log_sicuro_byte(const QByteArray& dati) {
    RisultatoAdifRigoroso r = leggi_log_rigoroso_byte(dati);
    if (r.ok) return senza_header(std::move(r.record), true);
    return leggi_a_schema(fix_adif(decodifica_log(dati)), RegoleLettore{true, true, true});
}

bool is_cabrillo(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString testo = decodifica_utf8_ignora(f.read(800)).left(200).toUpper();
    return testo.contains(QLatin1String("START-OF-LOG")) || testo.contains(QLatin1String("QSO:"));
}

void imposta_lettore_cabrillo(LettoreCabrillo f) { g_lettore_cabrillo = f ? f : &_leggi_cabrillo; }

QsoList leggi_adif(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool cabrillo = ext == u"cbr" || ext == u"log" || (ext == u"txt" && is_cabrillo(path));
    if (cabrillo) {
        return g_lettore_cabrillo(path);
    }
    return leggi_adif_puro(path);
}

QsoList leggi_adif_puro(const QString& path) {
    QString testo = decodifica_utf8_ignora(leggi_file(path));
    testo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    testo.replace(u'\r', u'\n');
    if (!testo.contains(QLatin1String("<EOH>"), Qt::CaseInsensitive)) testo.prepend(QLatin1String("<EOH>\n"));
    RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(testo);
    if (r.ok) return senza_header(std::move(r.record), false);
    return leggi_a_schema(testo, RegoleLettore{false, false, false});
}

}  // namespace zok
