#include "utils/adif_strict.h"

#include "utils/adif.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace zok {

namespace {

// Position of `c` at or after `da`, or -1 (the SIMD search of QString; the
// QStringView overloads go through the slower generic substring search).
inline qsizetype cerca(QStringView t, qsizetype da, char16_t c) {
    if (da >= t.size()) return -1;
    const char16_t* p = QtPrivate::qustrchr(t.mid(da), c);
    const char16_t* fine = t.utf16() + t.size();
    return p == fine ? -1 : p - t.utf16();
}

inline char16_t minuscola_ascii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool tag_uguale(QStringView tag, const char* nome) {
    qsizetype i = 0;
    for (; nome[i]; ++i)
        if (i >= tag.size() || minuscola_ascii(tag[i].unicode()) != char16_t(nome[i])) return false;
    return i == tag.size();
}

// Whether `raw` in lower case equals `minuscolo`.
bool uguale_minuscolo(QStringView raw, const QString& minuscolo) {
    if (raw.size() != minuscolo.size()) {
        for (QChar c : raw)
            if (c.unicode() >= 128) return raw.toString().toLower() == minuscolo;
        return false;
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (c >= 128) return raw.toString().toLower() == minuscolo;
        if (minuscola_ascii(c) != minuscolo[i].unicode()) return false;
    }
    return true;
}

// Field names seen in this text, so that the process-wide table is asked once
// per distinct name rather than once per field.
class CacheNomi {
public:
    CampoId id(QStringView raw, int posizione) {
        if (posizione < int(m_per_pos.size())) {
            const int k = m_per_pos[size_t(posizione)];
            if (k >= 0 && uguale_minuscolo(raw, m_voci[size_t(k)].first)) return m_voci[size_t(k)].second;
        }
        int trovato = -1;
        for (size_t k = 0; k < m_voci.size(); ++k)
            if (uguale_minuscolo(raw, m_voci[k].first)) { trovato = int(k); break; }
        if (trovato < 0) {
            QString basso = raw.toString().toLower();
            const CampoId id = campi::id(basso);
            m_voci.emplace_back(std::move(basso), id);
            trovato = int(m_voci.size()) - 1;
        }
        if (posizione >= int(m_per_pos.size())) m_per_pos.resize(size_t(posizione) + 1, -1);
        m_per_pos[size_t(posizione)] = trovato;
        return m_voci[size_t(trovato)].second;
    }

private:
    std::vector<std::pair<QString, CampoId>> m_voci;
    std::vector<int> m_per_pos;
};

class LettoreInterno final : public LettoreAdifRigoroso {
public:
    RisultatoAdifRigoroso leggi(QStringView t) const override {
        RisultatoAdifRigoroso r;
        const qsizetype n = t.size();
        qsizetype pos = 0;
        bool header_chiuso = false;
        CacheNomi cache;
        QsoPtr cur = nuovo_qso();
        int campi_previsti = 16;
        qsizetype caratteri_previsti = 256;
        cur->riserva(campi_previsti, caratteri_previsti);

        auto fallisci = [&](const QString& msg, qsizetype dove) {
            r.ok = false;
            r.errore = QStringLiteral("%1 (carattere %2)").arg(msg).arg(dove);
            r.record.clear();
            return r;
        };

        while (pos < n) {
            const qsizetype lt = cerca(t, pos, u'<');
            if (lt < 0) break;
            const qsizetype gt = cerca(t, lt + 1, u'>');
            if (gt < 0) return fallisci(QStringLiteral("Tag non chiuso"), lt);
            const QStringView tag = t.mid(lt + 1, gt - lt - 1);
            if (tag_uguale(tag, "eoh")) {
                if (header_chiuso || !r.record.isEmpty())
                    return fallisci(QStringLiteral("<EOH> fuori posto"), lt);
                header_chiuso = true;
                r.header = std::move(*cur);
                cur = nuovo_qso();
                cur->riserva(campi_previsti, caratteri_previsti);
                pos = gt + 1;
                continue;
            }
            if (tag_uguale(tag, "eor")) {
                if (!cur->isEmpty()) {
                    campi_previsti = cur->size();
                    caratteri_previsti = cur->valore_at(cur->size() - 1).data() - cur->valore_at(0).data() +
                                         cur->valore_at(cur->size() - 1).size() + 8;
                    r.record.append(std::move(cur));
                    cur = nuovo_qso();
                    cur->riserva(campi_previsti, caratteri_previsti);
                }
                pos = gt + 1;
                continue;
            }
            const qsizetype due_punti = cerca(tag, 0, u':');
            if (due_punti < 0) return fallisci(QStringLiteral("Campo senza lunghezza"), lt);
            const QStringView nome = tag.left(due_punti);
            if (nome.isEmpty()) return fallisci(QStringLiteral("Campo senza nome"), lt);
            QStringView resto = tag.mid(due_punti + 1);
            const qsizetype dp2 = cerca(resto, 0, u':');
            const QStringView cifre = dp2 < 0 ? resto : resto.left(dp2);
            if (cifre.isEmpty()) return fallisci(QStringLiteral("Lunghezza mancante"), lt);
            qint64 lunghezza = 0;
            for (QChar c : cifre) {
                if (c < u'0' || c > u'9') return fallisci(QStringLiteral("Lunghezza non valida"), lt);
                lunghezza = lunghezza * 10 + (c.unicode() - u'0');
                if (lunghezza > n) return fallisci(QStringLiteral("Lunghezza oltre la fine del testo"), lt);
            }
            // The value is `lunghezza` code points after the tag.
            qsizetype fine = gt + 1;
            for (qint64 k = 0; k < lunghezza; ++k) {
                if (fine >= n) return fallisci(QStringLiteral("Lunghezza oltre la fine del testo"), lt);
                if (t[fine].isHighSurrogate() && fine + 1 < n && t[fine + 1].isLowSurrogate()) fine += 2;
                else fine += 1;
            }
            const CampoId id = cache.id(nome, cur->size());
            for (int k = 0; k < cur->size(); ++k)
                if (cur->id_at(k) == id)
                    return fallisci(QStringLiteral("Campo ripetuto nel record: %1").arg(campi::nome(id)), lt);
            cur->aggiungi(id, t.mid(gt + 1, fine - gt - 1));
            pos = fine;
        }
        if (!cur->isEmpty()) {
            if (!header_chiuso && r.record.isEmpty())
                return fallisci(QStringLiteral("Nessun <EOR> nel testo"), n);
            return fallisci(QStringLiteral("Record senza <EOR> alla fine del testo"), n);
        }
        r.ok = true;
        return r;
    }
};

// --- the same reader over bytes ---

inline QString errore_a(const QString& msg, qsizetype dove) {
    return QStringLiteral("%1 (carattere %2)").arg(msg).arg(dove);
}

// UTF-16 units of the first `n` bytes.
template <bool UTF8>
qsizetype unita16(const unsigned char* p, qsizetype n) {
    if (!UTF8) return n;
    qsizetype u = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (!(w & 0x8080808080808080ULL)) {
            u += 8;
            continue;
        }
        for (int k = 0; k < 8; ++k) u += qsizetype((p[i + k] & 0xC0) != 0x80) + qsizetype(p[i + k] >= 0xF0);
    }
    for (; i < n; ++i) u += qsizetype((p[i] & 0xC0) != 0x80) + qsizetype(p[i] >= 0xF0);
    return u;
}

// Eight bytes at a time: a word with the high bit of each byte that is
// zero in `w` (exact for the lowest such byte; the machine is little-endian).
inline quint64 byte_zero(quint64 w) { return (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL; }
inline quint64 parola(const unsigned char* p) {
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// The first `c` at or after `da` and before `n`, or n.
inline qsizetype trova(const unsigned char* p, qsizetype da, qsizetype n, unsigned char c) {
    const quint64 ripetuto = 0x0101010101010101ULL * c;
    qsizetype i = da;
    for (; i + 8 <= n; i += 8)
        if (const quint64 z = byte_zero(parola(p + i) ^ ripetuto)) return i + (std::countr_zero(z) >> 3);
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return n;
}

inline bool solo_ascii(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        if (parola(p + i) & 0x8080808080808080ULL) return false;
    for (; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

inline bool stessi_byte(const unsigned char* a, const unsigned char* b, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        if (parola(a + i) != parola(b + i)) return false;
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Bytes of the character that starts with `b` (valid UTF-8).
inline int lunghezza_sequenza(unsigned char b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

template <bool UTF8>
void decodifica(const unsigned char* s, qsizetype n, char16_t* d) {
    if (!UTF8) {
        for (qsizetype i = 0; i < n; ++i) d[i] = carattere_cp1252(s[i]);
        return;
    }
    qsizetype i = 0;
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
            *d++ = char16_t(c);
            ++i;
        } else if (c < 0xE0) {
            *d++ = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            *d++ = char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
        } else {
            const char32_t cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                                (s[i + 3] & 0x3F);
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
            i += 4;
        }
    }
}

inline bool tag_uguale_byte(const unsigned char* t, qsizetype n, const char* nome3) {
    return n == 3 && (t[0] | 0x20) == nome3[0] && (t[1] | 0x20) == nome3[1] && (t[2] | 0x20) == nome3[2];
}

// Field names by their bytes as written, so that the process-wide table is
// asked once per spelling.
template <bool UTF8>
class CacheNomiByte {
public:
    CampoId id(const unsigned char* raw, qsizetype n, int posizione) {
        if (posizione < int(m_per_pos.size())) {
            const int k = m_per_pos[size_t(posizione)];
            if (k >= 0 && uguale(m_voci[size_t(k)], raw, n)) return m_voci[size_t(k)].id;
        }
        int trovato = -1;
        for (size_t k = 0; k < m_voci.size(); ++k)
            if (uguale(m_voci[k], raw, n)) { trovato = int(k); break; }
        if (trovato < 0) {
            QString testo(n, Qt::Uninitialized);
            testo.resize(unita16<UTF8>(raw, n));
            decodifica<UTF8>(raw, n, reinterpret_cast<char16_t*>(testo.data()));
            m_voci.push_back({QByteArray(reinterpret_cast<const char*>(raw), n), campi::id(testo.toLower())});
            trovato = int(m_voci.size()) - 1;
        }
        if (posizione >= int(m_per_pos.size())) m_per_pos.resize(size_t(posizione) + 1, -1);
        m_per_pos[size_t(posizione)] = trovato;
        return m_voci[size_t(trovato)].id;
    }

private:
    struct Voce {
        QByteArray raw;
        CampoId id;
    };
    static bool uguale(const Voce& v, const unsigned char* raw, qsizetype n) {
        return v.raw.size() == n && stessi_byte(reinterpret_cast<const unsigned char*>(v.raw.constData()), raw, n);
    }
    std::vector<Voce> m_voci;
    std::vector<int> m_per_pos;
};

// LettoreInterno::leggi step by step, on bytes: a record's fields are found
// first and then decoded into a buffer of the record's exact size.
template <bool UTF8>
class LetturaByte {
public:
    // `n16`: the UTF-16 units of the whole text, `davanti` of them in front.
    LetturaByte(const unsigned char* p, qsizetype n, qsizetype davanti, qsizetype n16)
        : m_p(p), m_n(n), m_davanti(davanti), m_n16(n16) {
        m_cur.reserve(32);
    }

    enum class Esito { Fine, Errore, Eoh };
    // Reads the tags that start before `limite` from `pos` on. With
    // `eoh_vietato` an end of header stops it (the piece cannot know whether
    // the header was still open there).
    Esito scorri(qsizetype limite, bool eoh_vietato) {
        const unsigned char* p = m_p;
        const qsizetype n = m_n;
        while (pos < n) {
            const qsizetype lt = trova(p, pos, n, '<');
            if (lt >= limite) break;
            const qsizetype gt = trova(p, lt + 1, n, '>');
            if (gt == n) return fallisci(QStringLiteral("Tag non chiuso"), lt);
            const unsigned char* tag = p + lt + 1;
            const qsizetype ltag = gt - lt - 1;
            if (tag_uguale_byte(tag, ltag, "eoh")) {
                if (eoh_vietato) return Esito::Eoh;
                if (header_chiuso || !r.record.isEmpty()) return fallisci(QStringLiteral("<EOH> fuori posto"), lt);
                header_chiuso = true;
                r.header = QsoRecord();
                riempi(r.header);
                pos = gt + 1;
                continue;
            }
            if (tag_uguale_byte(tag, ltag, "eor")) {
                if (!m_cur.empty()) {
                    QsoPtr q = nuovo_qso();
                    riempi(*q);
                    r.record.append(std::move(q));
                }
                pos = gt + 1;
                continue;
            }
            const qsizetype lnome = trova(tag, 0, ltag, ':');
            if (lnome == ltag) return fallisci(QStringLiteral("Campo senza lunghezza"), lt);
            if (lnome == 0) return fallisci(QStringLiteral("Campo senza nome"), lt);
            const unsigned char* cifre = tag + lnome + 1;
            const qsizetype lresto = ltag - lnome - 1;
            const qsizetype lcifre = trova(cifre, 0, lresto, ':');
            if (lcifre == 0) return fallisci(QStringLiteral("Lunghezza mancante"), lt);
            qint64 lunghezza = 0;
            for (qsizetype k = 0; k < lcifre; ++k) {
                const unsigned char c = cifre[k];
                if (c < '0' || c > '9') return fallisci(QStringLiteral("Lunghezza non valida"), lt);
                lunghezza = lunghezza * 10 + (c - '0');
                if (lunghezza > m_n16) return fallisci(QStringLiteral("Lunghezza oltre la fine del testo"), lt);
            }
            // The value is `lunghezza` characters after the tag.
            qsizetype fine = gt + 1;
            qsizetype unita = 0;
            if (!UTF8) {
                if (lunghezza > n - fine) return fallisci(QStringLiteral("Lunghezza oltre la fine del testo"), lt);
                fine += lunghezza;
                unita = lunghezza;
            } else if (lunghezza <= n - fine && solo_ascii(p + fine, qsizetype(lunghezza))) {
                fine += lunghezza;  // the common value: one byte a character
                unita = lunghezza;
            } else {
                for (qint64 k = 0; k < lunghezza; ++k) {
                    if (fine >= n) return fallisci(QStringLiteral("Lunghezza oltre la fine del testo"), lt);
                    const int l = lunghezza_sequenza(p[fine]);
                    fine += l;
                    unita += l == 4 ? 2 : 1;
                }
            }
            const CampoId id = m_cache.id(tag, lnome, int(m_cur.size()));
            if ((id >> 6) >= m_nel_record.size()) m_nel_record.resize((id >> 6) + 1, 0);
            quint64& bit = m_nel_record[id >> 6];
            if (bit & (quint64(1) << (id & 63)))
                return fallisci(QStringLiteral("Campo ripetuto nel record: %1").arg(campi::nome(id)), lt);
            bit |= quint64(1) << (id & 63);
            m_cur.push_back({id, gt + 1, fine - gt - 1, unita});
            pos = fine;
        }
        return Esito::Fine;
    }

    // At the end of the text: a record left open is an error.
    Esito chiudi() {
        if (m_cur.empty()) {
            r.ok = true;
            return Esito::Fine;
        }
        if (!header_chiuso && r.record.isEmpty()) return fallisci_a(QStringLiteral("Nessun <EOR> nel testo"), m_n16);
        return fallisci_a(QStringLiteral("Record senza <EOR> alla fine del testo"), m_n16);
    }
    bool record_aperto() const { return !m_cur.empty(); }

    RisultatoAdifRigoroso r;
    bool header_chiuso = false;
    qsizetype pos = 0;

private:
    struct Campo {
        CampoId id;
        qsizetype da, byte, unita;
    };
    Esito fallisci(const QString& msg, qsizetype byte) { return fallisci_a(msg, m_davanti + unita16<UTF8>(m_p, byte)); }
    Esito fallisci_a(const QString& msg, qsizetype dove16) {
        r.ok = false;
        r.errore = errore_a(msg, dove16);
        r.record.clear();
        return Esito::Errore;
    }
    void riempi(QsoRecord& q) {
        qsizetype totale = 0;
        for (const Campo& c : m_cur) totale += c.unita;
        char16_t* d = q.apri_valori(int(m_cur.size()), totale);
        for (const Campo& c : m_cur) {
            decodifica<UTF8>(m_p + c.da, c.byte, d);
            d += c.unita;
            q.chiudi_campo(c.id, c.unita);
            m_nel_record[c.id >> 6] &= ~(quint64(1) << (c.id & 63));
        }
        m_cur.clear();
    }

    const unsigned char* m_p;
    qsizetype m_n, m_davanti, m_n16;
    std::vector<Campo> m_cur;
    std::vector<quint64> m_nel_record;  // bit per field id: already in the current record
    CacheNomiByte<UTF8> m_cache;
};

// Where the pieces of a large text start: just after an "<EOR>" (any case)
// found from each equal share on.
std::vector<qsizetype> inizi_pezzi(const unsigned char* p, qsizetype n, int pezzi) {
    std::vector<qsizetype> inizi{0};
    for (int k = 1; k < pezzi; ++k) {
        qsizetype i = std::max(inizi.back(), n / pezzi * k);
        for (;; ++i) {
            i = trova(p, i, n, '<');
            if (i + 5 > n) return inizi;
            if (tag_uguale_byte(p + i + 1, 3, "eor") && p[i + 4] == '>') break;
        }
        inizi.push_back(i + 5);
    }
    return inizi;
}

// The text in pieces read side by side, each from just after an end of
// record. The result stands only when every piece ended exactly where the
// next one starts, with no record open and no end of header after the first
// piece, so that reading on from there would have done the same; otherwise
// (a value running over, an error anywhere) nothing is given and the text
// is read whole.
template <bool UTF8>
std::optional<RisultatoAdifRigoroso> leggi_a_pezzi(const unsigned char* p, qsizetype n, qsizetype davanti,
                                                   qsizetype n16, bool eoh_davanti, int pezzi) {
    const std::vector<qsizetype> inizi = inizi_pezzi(p, n, pezzi);
    const size_t k = inizi.size();
    if (k < 2) return std::nullopt;
    std::vector<std::unique_ptr<LetturaByte<UTF8>>> letture;
    std::vector<char> buono(k, 0);
    for (size_t i = 0; i < k; ++i) {
        letture.push_back(std::make_unique<LetturaByte<UTF8>>(p, n, davanti, n16));
        letture[i]->pos = inizi[i];
        letture[i]->header_chiuso = i > 0 || eoh_davanti;
    }
    auto leggi = [&](size_t i) {
        LetturaByte<UTF8>& l = *letture[i];
        const qsizetype limite = i + 1 < k ? inizi[i + 1] : n;
        if (l.scorri(limite, i > 0) != LetturaByte<UTF8>::Esito::Fine) return;
        if (i + 1 < k) buono[i] = l.pos == limite && !l.record_aperto();
        else buono[i] = !l.record_aperto();
    };
    {
        std::vector<std::thread> fili;
        for (size_t i = 1; i < k; ++i) fili.emplace_back(leggi, i);
        leggi(0);
        for (std::thread& f : fili) f.join();
    }
    for (char b : buono)
        if (!b) return std::nullopt;
    RisultatoAdifRigoroso r = std::move(letture[0]->r);
    qsizetype totale = 0;
    for (const auto& l : letture) totale += l->r.record.size();
    r.record.reserve(totale);
    for (size_t i = 1; i < k; ++i) r.record.append(std::move(letture[i]->r.record));
    r.ok = true;
    return r;
}

template <bool UTF8>
RisultatoAdifRigoroso leggi_byte(const unsigned char* p, qsizetype n, bool eoh_davanti, int pezzi) {
    const qsizetype davanti = eoh_davanti ? 6 : 0;  // "<EOH>\n"
    const qsizetype n16 = davanti + unita16<UTF8>(p, n);
    if (pezzi > 1)
        if (auto r = leggi_a_pezzi<UTF8>(p, n, davanti, n16, eoh_davanti, pezzi)) return std::move(*r);
    LetturaByte<UTF8> l(p, n, davanti, n16);
    l.header_chiuso = eoh_davanti;
    if (l.scorri(n, false) == LetturaByte<UTF8>::Esito::Fine) l.chiudi();
    return std::move(l.r);
}

// Pieces for a text of `n` bytes: one per 4 MB, at most four.
int pezzi_per(qsizetype n) {
    const int fili = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<qsizetype>(n / (4 << 20), 1, std::min(4, fili)));
}

}  // namespace

const LettoreAdifRigoroso& lettore_adif_rigoroso() {
    static const LettoreInterno lettore;
    return lettore;
}

RisultatoAdifRigoroso leggi_adif_rigoroso_byte(const TestoLogByte& t) {
    const auto* p = reinterpret_cast<const unsigned char*>(t.dati.data());
    const int pezzi = t.pezzi > 0 ? t.pezzi : pezzi_per(t.dati.size());
    return t.utf8 ? leggi_byte<true>(p, t.dati.size(), t.eoh_davanti, pezzi)
                  : leggi_byte<false>(p, t.dati.size(), t.eoh_davanti, pezzi);
}

}  // namespace zok
