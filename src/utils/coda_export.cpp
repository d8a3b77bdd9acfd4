#include "utils/coda_export.h"

#include <QSet>

namespace zok {

namespace {

const CampoId& campo_sat() {
    static const CampoId id = campi::id(u"sat_name");
    return id;
}

const std::array<CampoId, 6>& campi_firma() {
    static const std::array<CampoId, 6> c = {campi::CALL, campi::QSO_DATE, campi::TIME_ON,
                                             campi::BAND, campi::MODE,     campo_sat()};
    return c;
}

char32_t maiuscola(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
    return QChar::toUpper(c);
}

// Calls f on every code point of the trimmed text, in upper case.
template <typename F>
void per_ogni_maiuscola(QStringView v, F&& f) {
    v = v.trimmed();
    for (qsizetype i = 0; i < v.size(); ++i) {
        char32_t c = v[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < v.size() && v[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(v[i], v[i + 1]);
            ++i;
        }
        f(maiuscola(c));
    }
}

bool uguali_maiuscole(QStringView a, QStringView b) {
    a = a.trimmed();
    b = b.trimmed();
    if (a == b) return true;
    std::u32string ua, ub;
    per_ogni_maiuscola(a, [&](char32_t c) { ua.push_back(c); });
    per_ogni_maiuscola(b, [&](char32_t c) { ub.push_back(c); });
    return ua == ub;
}

}  // namespace

FirmaQso qso_sig(const QsoRecord& q) {
    FirmaQso f;
    const auto& c = campi_firma();
    for (size_t i = 0; i < c.size(); ++i) f[i] = q.vista(c[i]).trimmed().toString().toUpper();
    return f;
}

quint64 hash_firma(const QsoRecord& q) {
    // One multiply-xor round per folded code point, each field closed by a
    // separator; equal hashes are confirmed by the signature itself.
    quint64 h = 1469598103934665603ULL;
    for (CampoId id : campi_firma()) {
        per_ogni_maiuscola(q.vista(id), [&h](char32_t c) { h = (h ^ quint64(c)) * 1099511628211ULL; });
        h = (h ^ 0x110000ULL) * 1099511628211ULL;
    }
    return h ^ (h >> 29);
}

bool stessa_firma(const QsoRecord& a, const QsoRecord& b) {
    for (CampoId id : campi_firma())
        if (!uguali_maiuscole(a.vista(id), b.vista(id))) return false;
    return true;
}

void CodaExport::assegna(const QsoList& voci) {
    svuota();
    for (const QsoPtr& q : voci) {
        if (!q) continue;
        m_voci << q;
        indicizza(*q, 1);
    }
}

void CodaExport::indicizza(const QsoRecord& q, int verso) {
    auto tocca = [verso](auto& mappa, const auto& chiave) {
        auto it = mappa.find(chiave);
        if (it == mappa.end()) {
            if (verso > 0) mappa.insert(chiave, verso);
            return;
        }
        *it += verso;
        if (*it <= 0) mappa.erase(it);
    };
    tocca(m_per_record, &q);
    tocca(m_per_firma, hash_firma(q));
}

bool CodaExport::contiene(const QsoRecord& q) const {
    if (m_voci.isEmpty()) return false;
    if (m_per_record.contains(&q)) return true;
    if (!m_per_firma.contains(hash_firma(q))) return false;
    // A hash equal by chance is told apart by the signature itself.
    return trova(q) >= 0;
}

int CodaExport::trova(const QsoRecord& q) const {
    if (m_voci.isEmpty()) return -1;
    if (m_per_record.contains(&q))
        for (qsizetype i = 0; i < m_voci.size(); ++i)
            if (m_voci[i].get() == &q) return int(i);
    if (!m_per_firma.contains(hash_firma(q))) return -1;
    for (qsizetype i = 0; i < m_voci.size(); ++i)
        if (stessa_firma(*m_voci[i], q)) return int(i);
    return -1;
}

bool CodaExport::aggiungi(const QsoPtr& q) {
    if (!q || m_per_record.contains(q.get())) return false;
    const quint64 h = hash_firma(*q);
    if (m_per_firma.contains(h) && trova(*q) >= 0) return false;
    m_voci << q;
    m_per_record[q.get()] += 1;
    m_per_firma[h] += 1;
    return true;
}

int CodaExport::aggiungi_tutti(const QsoList& lista) {
    m_voci.reserve(m_voci.size() + lista.size());
    m_per_record.reserve(m_per_record.size() + lista.size());
    m_per_firma.reserve(m_per_firma.size() + lista.size());
    int n = 0;
    for (const QsoPtr& q : lista) n += aggiungi(q) ? 1 : 0;
    return n;
}

bool CodaExport::toggle(const QsoPtr& q) {
    if (!q) return false;
    const int pos = trova(*q);
    if (pos >= 0) {
        rimuovi_a(pos);
        return false;
    }
    m_voci << q;
    indicizza(*q, 1);
    return true;
}

bool CodaExport::rimuovi(const QsoRecord& q) {
    const int pos = trova(q);
    if (pos < 0) return false;
    rimuovi_a(pos);
    return true;
}

void CodaExport::rimuovi_a(int pos) {
    indicizza(*m_voci[pos], -1);
    m_voci.removeAt(pos);
}

void CodaExport::svuota() {
    m_voci.clear();
    m_per_record.clear();
    m_per_firma.clear();
}

void CodaExport::reindicizza() {
    QHash<quint64, int> nuovo;
    nuovo.reserve(m_voci.size());
    for (const QsoPtr& q : std::as_const(m_voci)) nuovo[hash_firma(*q)] += 1;
    m_per_firma = std::move(nuovo);
}

QsoList risolvi_nel_log(const CodaExport& coda, const QsoList& log, bool solo_nel_log) {
    QsoList out;
    if (coda.isEmpty()) return out;
    // Which entries the log holds themselves: one pass of the log against the queue.
    QSet<const QsoRecord*> in_coda, nel_log;
    in_coda.reserve(coda.size());
    for (const QsoPtr& v : coda.lista()) in_coda.insert(v.get());
    nel_log.reserve(coda.size());
    for (const QsoPtr& q : log)
        if (in_coda.contains(q.get())) nel_log.insert(q.get());
    QSet<const QsoRecord*> presi;
    presi.reserve(coda.size());
    // The log's records by signature hash, built only when an entry needs it.
    QMultiHash<quint64, qsizetype> per_firma;
    bool indicizzato = false;
    for (const QsoPtr& v : coda.lista()) {
        if (nel_log.contains(v.get())) {
            if (!presi.contains(v.get())) {
                presi.insert(v.get());
                out << v;
            }
            continue;
        }
        if (!indicizzato) {
            per_firma.reserve(log.size());
            for (qsizetype i = 0; i < log.size(); ++i) per_firma.insert(hash_firma(*log[i]), i);
            indicizzato = true;
        }
        // The lowest index of an equal record not taken yet.
        qsizetype migliore = -1;
        const quint64 h = hash_firma(*v);
        for (auto it = per_firma.constFind(h); it != per_firma.cend() && it.key() == h; ++it) {
            const QsoPtr& c = log[*it];
            if (presi.contains(c.get()) || !stessa_firma(*c, *v)) continue;
            if (migliore < 0 || *it < migliore) migliore = *it;
        }
        if (migliore >= 0) {
            presi.insert(log[migliore].get());
            out << log[migliore];
        } else if (!solo_nel_log && !presi.contains(v.get())) {
            presi.insert(v.get());
            out << v;
        }
    }
    return out;
}

}  // namespace zok
