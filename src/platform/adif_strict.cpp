#include "platform/adif_strict.h"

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

}  // namespace

const LettoreAdifRigoroso& lettore_adif_rigoroso() {
    static const LettoreInterno lettore;
    return lettore;
}

}  // namespace zok
