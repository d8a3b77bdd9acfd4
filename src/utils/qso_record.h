#pragma once
// One QSO: an ordered list of (field name, value) pairs with lookup by name.
//
// Field names are interned in one process-wide table so that a million records
// share their name strings; all values of a record live in one text buffer.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zok {

using CampoId = std::uint32_t;

// Process-wide table of field names. Thread-safe.
namespace campi {
CampoId id(QStringView nome);              // interns the name
bool trova(QStringView nome, CampoId& id);  // looks it up without interning
const QString& nome(CampoId id);
const QString& nome_maiuscolo(CampoId id);  // the name in upper case, for the writer
// Field ids of the names every part of the program reads.
extern const CampoId CALL, QSO_DATE, TIME_ON, BAND, MODE, FREQ;
}  // namespace campi

class QsoRecord {
public:
    QsoRecord() = default;
    QsoRecord(std::initializer_list<std::pair<QString, QString>> campi);

    // Value of a field, empty text when missing.
    QString get(QStringView nome) const;
    QString get(CampoId id) const;
    QStringView vista(CampoId id) const;  // valid until the record changes
    QStringView vista(QStringView nome) const;
    bool contiene(QStringView nome) const;

    // Sets a field: replaces the value in place, or appends the field at the end.
    void set(QStringView nome, const QString& valore);
    void set(CampoId id, QStringView valore);
    // Appends without looking for an existing field (readers that know the
    // name is new in this record).
    void aggiungi(CampoId id, QStringView valore);
    // Readers that decode bytes straight into an empty record: the room for
    // all its values (`unita` UTF-16 units), which the caller writes, then
    // each field in order with its length.
    char16_t* apri_valori(int campi, qsizetype unita);
    void chiudi_campo(CampoId id, qsizetype unita) {
        const std::uint32_t da = m_slot.empty() ? 0 : m_slot.back().off + m_slot.back().len;
        m_slot.push_back(Slot{da, std::uint32_t(unita), id});
    }
    bool rimuovi(QStringView nome);

    int size() const { return int(m_slot.size()); }
    bool isEmpty() const { return m_slot.empty(); }
    CampoId id_at(int i) const { return m_slot[size_t(i)].id; }
    const QString& nome_at(int i) const { return campi::nome(m_slot[size_t(i)].id); }
    QStringView valore_at(int i) const {
        const Slot& s = m_slot[size_t(i)];
        return QStringView(m_buf).mid(s.off, s.len);
    }
    QStringList nomi() const;
    std::vector<std::pair<QString, QString>> coppie() const;

    void riserva(int campi, qsizetype caratteri);
    bool operator==(const QsoRecord& o) const;

private:
    struct Slot {
        std::uint32_t off;
        std::uint32_t len;
        CampoId id;
    };
    int indice(CampoId id) const;
    void compatta_se_serve();

    std::vector<Slot> m_slot;
    QString m_buf;
    qsizetype m_scarto = 0;  // characters of replaced values still in the buffer
};

using QsoPtr = std::shared_ptr<QsoRecord>;
using QsoList = QList<QsoPtr>;

inline QsoPtr nuovo_qso() { return std::make_shared<QsoRecord>(); }
inline QsoPtr nuovo_qso(std::initializer_list<std::pair<QString, QString>> campi) {
    return std::make_shared<QsoRecord>(campi);
}

// Number of Unicode code points in a text (ADIF lengths count characters).
qsizetype lunghezza_caratteri(QStringView s);

}  // namespace zok
