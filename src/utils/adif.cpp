#include "utils/adif.h"

#include "config.h"
#include "platform/adif_strict.h"
#include "utils/errore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <array>

namespace zok {

namespace {

#ifdef Q_OS_WIN
constexpr const char* FINE_RIGA = "\r\n";
#else
constexpr const char* FINE_RIGA = "\n";
#endif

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

void aggiungi_numero(QByteArray& out, qsizetype n) {
    char buf[24];
    int k = 0;
    do {
        buf[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0) out.append(buf[--k]);
}

// Appends UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
void aggiungi_utf8(QByteArray& out, QStringView s) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
}

// Windows-1252 for 0x80..0x9F; the five undefined bytes become U+FFFD.
constexpr std::array<char16_t, 32> CP1252_80 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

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

LettoreCabrillo g_lettore_cabrillo = nullptr;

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
    QByteArray out;
    out.reserve(128 + qsos.size() * 260);
    out.append("<ADIF_VER:5>3.1.4").append(FINE_RIGA);
    out.append("<PROGRAMID:");
    aggiungi_numero(out, lunghezza_caratteri(PROGRAMID_ADIF));
    out.append('>');
    aggiungi_utf8(out, PROGRAMID_ADIF);
    out.append(FINE_RIGA);
    out.append("<PROGRAMVERSION:");
    aggiungi_numero(out, lunghezza_caratteri(VERSIONE));
    out.append('>');
    aggiungi_utf8(out, VERSIONE);
    out.append(FINE_RIGA);
    out.append("<EOH>").append(FINE_RIGA).append(FINE_RIGA);

    // Whether a field id is a header name, cached per id.
    std::vector<signed char> header_per_id;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        for (int i = 0; i < q->size(); ++i) {
            const CampoId id = q->id_at(i);
            if (id >= header_per_id.size()) header_per_id.resize(size_t(id) + 1, -1);
            if (header_per_id[id] < 0)
                header_per_id[id] = nome_header_scrittore(campi::nome(id).toLower()) ? 1 : 0;
            if (header_per_id[id]) continue;
            const QStringView v = q->valore_at(i);
            if (v.isEmpty() || solo_spazi(v)) continue;
            out.append('<');
            aggiungi_utf8(out, campi::nome_maiuscolo(id));
            out.append(':');
            aggiungi_numero(out, lunghezza_caratteri(v));
            out.append('>');
            aggiungi_utf8(out, v);
            out.append(' ');
        }
        out.append("<EOR>").append(FINE_RIGA);
    }
    return out;
}

void scrivi_adif(const QString& path, const QsoList& qsos) {
    const QByteArray dati = adif_bytes(qsos);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    if (f.write(dati) != dati.size()) {
        const QString e = f.errorString();
        f.cancelWriting();
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e));
    }
    if (!f.commit())
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
}

bool utf8_valido(const QByteArray& dati) {
    bool ok = false;
    utf8(dati, false, &ok);
    return ok;
}

QString decodifica_cp1252(const QByteArray& dati) {
    QString out;
    out.resize(dati.size());
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? CP1252_80[b - 0x80] : char16_t(b);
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

QString fix_adif(const QString& testo) {
    QString t = testo;
    const bool ha_eoh = t.contains(QLatin1String("<EOH"), Qt::CaseInsensitive);
    const bool ha_eoh_chiuso = t.contains(QLatin1String("<EOH>"), Qt::CaseInsensitive);
    const bool ha_eor = t.contains(QLatin1String("<EOR"), Qt::CaseInsensitive);
    const bool ha_eor_chiuso = t.contains(QLatin1String("<EOR>"), Qt::CaseInsensitive);
    if (ha_eoh && !ha_eoh_chiuso) {
        t.replace(QLatin1String("<EOH"), QLatin1String("<EOH>"));
        t.replace(QLatin1String("<eoh"), QLatin1String("<EOH>"));
    }
    if (ha_eor && !ha_eor_chiuso) {
        t.replace(QLatin1String("<EOR"), QLatin1String("<EOR>"));
        t.replace(QLatin1String("<eor"), QLatin1String("<EOR>"));
    }
    if (!t.contains(QLatin1String("<EOH>"), Qt::CaseInsensitive)) t.prepend(QLatin1String("<EOH>\n"));
    return t;
}

QsoList leggi_adif_sicuro(const QString& testo) {
    RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(testo);
    if (r.ok) {
        // Copies without the header names; the common case has none to drop.
        for (QsoPtr& q : r.record) {
            bool ha_header = false;
            for (int i = 0; i < q->size() && !ha_header; ++i) ha_header = nome_header_tollerante(q->nome_at(i));
            if (!ha_header) continue;
            QsoPtr pulito = nuovo_qso();
            for (int i = 0; i < q->size(); ++i)
                if (!nome_header_tollerante(q->nome_at(i))) pulito->aggiungi(q->id_at(i), q->valore_at(i));
            q = std::move(pulito);
        }
        return std::move(r.record);
    }
    return leggi_a_schema(testo, RegoleLettore{true, true, true});
}

bool is_cabrillo(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString testo = decodifica_utf8_ignora(f.read(800)).left(200).toUpper();
    return testo.contains(QLatin1String("START-OF-LOG")) || testo.contains(QLatin1String("QSO:"));
}

void imposta_lettore_cabrillo(LettoreCabrillo f) { g_lettore_cabrillo = f; }

QsoList leggi_adif(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool cabrillo = ext == u"cbr" || ext == u"log" || (ext == u"txt" && is_cabrillo(path));
    if (cabrillo) {
        if (!g_lettore_cabrillo)
            throw ErroreZok(QStringLiteral("Lettura Cabrillo non ancora disponibile: %1").arg(QFileInfo(path).fileName()));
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
    if (r.ok) {
        for (QsoPtr& q : r.record) {
            bool ha_header = false;
            for (int i = 0; i < q->size() && !ha_header; ++i) ha_header = nome_header_scrittore(q->nome_at(i));
            if (!ha_header) continue;
            QsoPtr pulito = nuovo_qso();
            for (int i = 0; i < q->size(); ++i)
                if (!nome_header_scrittore(q->nome_at(i))) pulito->aggiungi(q->id_at(i), q->valore_at(i));
            q = std::move(pulito);
        }
        return std::move(r.record);
    }
    return leggi_a_schema(testo, RegoleLettore{false, false, false});
}

}  // namespace zok
