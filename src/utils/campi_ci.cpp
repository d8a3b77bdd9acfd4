#include "utils/campi_ci.h"

namespace zok {

CampoCi::CampoCi(const QString& minuscolo) : m_nome(minuscolo.toLower()), m_id(campi::id(m_nome)) {}

bool CampoCi::corrisponde(CampoId id) {
    if (id == m_id) return true;
    if (id >= m_cache.size()) m_cache.resize(size_t(id) + 64, 0);
    signed char& c = m_cache[id];
    if (c == 0) c = campi::nome(id).toLower() == m_nome ? 1 : -1;
    return c > 0;
}

int CampoCi::indice(const QsoRecord& q) {
    for (int i = 0; i < q.size(); ++i)
        if (corrisponde(q.id_at(i))) return i;
    return -1;
}

QStringView CampoCi::vista(const QsoRecord& q) {
    const int i = indice(q);
    return i < 0 ? QStringView() : q.valore_at(i);
}

QString CampoCi::leggi(const QsoRecord& q) { return vista(q).toString(); }

void CampoCi::scrivi(QsoRecord& q, QStringView valore) {
    const int i = indice(q);
    q.set(i < 0 ? m_id : q.id_at(i), valore);
}

}  // namespace zok
