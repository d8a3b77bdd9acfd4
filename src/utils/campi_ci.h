#pragma once
// Fields read and written by name in any case: a record that holds `COUNTRY`
// is read and written under `COUNTRY`; a field it lacks is added under the
// lower-case name.

#include "utils/qso_record.h"

#include <QString>
#include <vector>

namespace zok {

// One lower-case field name, matched against field ids in any case. The
// answer for each id is kept, so a pass over a large log compares each
// distinct name once.
class CampoCi {
public:
    explicit CampoCi(const QString& minuscolo);
    // Index of the record's first field of this name in any case, or -1.
    int indice(const QsoRecord& q);
    QString leggi(const QsoRecord& q);
    QStringView vista(const QsoRecord& q);
    bool presente(const QsoRecord& q) { return indice(q) >= 0; }
    // Writes under the record's existing name, else under the lower-case one.
    void scrivi(QsoRecord& q, QStringView valore);
    const QString& nome() const { return m_nome; }

private:
    bool corrisponde(CampoId id);
    QString m_nome;
    CampoId m_id;
    std::vector<signed char> m_cache;  // 0 unknown, 1 same name, -1 other
};

}  // namespace zok
