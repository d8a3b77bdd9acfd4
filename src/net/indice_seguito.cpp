#include "net/indice_seguito.h"

#include <algorithm>

namespace zok {

CopiaCampiLog::CopiaCampiLog(const QsoList& log, std::vector<CampoId> campi) : m_campi(std::move(campi)) {
    aggiungi(log, 0, log.size());
}

void CopiaCampiLog::aggiungi(const QsoList& log, qsizetype da, qsizetype a) {
    const size_t n = size_t(std::max<qsizetype>(0, a - da));
    const qsizetype serve = m_testo.size() + qsizetype(n * 12 * m_campi.size());
    if (m_testo.capacity() < serve) m_testo.reserve(std::max(serve, 2 * m_testo.capacity()));
    m_id.reserve(m_id.size() + n);
    m_fine.reserve(m_fine.size() + n * m_campi.size());
    for (qsizetype i = da; i < a; ++i) {
        const QsoRecord* q = log[i].get();
        if (!q) continue;
        m_id.push_back(q);
        for (CampoId c : m_campi) {
            m_testo.append(q->vista(c));
            m_fine.push_back(m_testo.size());
        }
    }
}

QStringView CopiaCampiLog::campo(qsizetype riga, int k) const {
    const size_t i = size_t(riga) * m_campi.size() + size_t(k);
    const qsizetype da = i == 0 ? 0 : m_fine[i - 1];
    return QStringView(m_testo).mid(da, m_fine[i] - da);
}

}  // namespace zok
