#pragma once
// The QSO table's model: one row per record of the active list, cells built
// on demand from the record (the model keeps no copies of texts or records,
// only the shared list and the display order of its indexes).

#include "utils/coda_export.h"
#include "utils/qso_record.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace zok {

struct ColonnaDef {
    QString id;
    QString intestazione;  // fixed, not translated
    int larghezza;
    Qt::Alignment allineamento;
};

// The 21 table columns in their default order (logical column = position here).
const QList<ColonnaDef>& COLONNE_DEF();
// The optional columns: hidden by default, shown only when the active list has data for them.
extern const QStringList COLONNE_HIDDEN_DEFAULT;
// Logical column of an id, -1 when unknown.
int colonna_da_id(const QString& id);
// The record field of an optional column (empty for the others) and its width when shown.
QString campo_colonna_opzionale(const QString& id);
int larghezza_colonna_opzionale(const QString& id);

// Cell text as a view: into the record where the text is the stored value,
// else into `app`, which the caller may reuse from cell to cell.
QStringView vista_cella(const QsoRecord& q, int colonna, int indice, bool in_coda, QString& app);
// Cell text of a column for a record at `indice` of the active list.
QString testo_cella(const QsoRecord& q, int colonna, int indice, bool in_coda);
// Row tag of a record shown at display position p.
QString tag_riga(const QsoRecord& q, int p, bool colora);

struct ColoriTag {
    QColor sfondo;
    QColor testo;  // invalid: the table's own text colour
};
ColoriTag colori_tag(const QString& tag, bool scuro);

// Colours of the table itself, light / dark.
struct ColoriTabella {
    QColor sfondo, testo, intestazione, testo_intestazione, intestazione_hover, selezione, testo_selezione;
};
ColoriTabella colori_tabella(bool scuro);

class QsoTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Ruolo { RuoloIndice = Qt::UserRole + 1, RuoloTag };

    explicit QsoTableModel(QObject* parent = nullptr);

    // Rebuilds the rows from the active list (the whole model is reset).
    // `campi_attivi`: the fields with data in the active list, when the caller
    // has them already (else the model finds them).
    // A row is marked queued when its record is queued or equals a queued one.
    void aggiorna(const QsoList& attiva, bool inverso, int limite, const CodaExport& coda, bool colora,
                  const QSet<QString>* campi_attivi = nullptr);
    // Re-marks the queue column without rebuilding the rows.
    void imposta_coda(const CodaExport& coda);
    void imposta_scuro(bool scuro);
    void imposta_colora(bool colora);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Index in the active list of a displayed row (-1 when out of range).
    int indice(int riga) const;
    QsoPtr record(int riga) const;
    // Displayed row of a record, -1 when it is not shown.
    int riga_di(const QsoRecord* q) const;
    QString testo(int riga, int colonna) const;
    // The largest number the "#" column shows (0 without rows).
    int numero_massimo() const;
    QString tag(int riga) const;
    // Whether any record of the active list has data for an optional column.
    bool ha_dati(const QString& id) const { return m_con_dati.contains(id); }
    const QsoList& lista() const { return m_lista; }
    bool in_coda(const QsoRecord* q) const { return m_coda.contiene(q); }

    // Sorts the displayed rows by a column; the list and the indexes are untouched.
    void ordina(int colonna, bool discendente);

private:
    QsoList m_lista;
    std::vector<int> m_righe;  // display row -> index in m_lista
    CodaExport m_coda;  // shares the queue's lists
    QSet<QString> m_con_dati;
    bool m_colora = true;
    bool m_scuro = false;
};

}  // namespace zok
