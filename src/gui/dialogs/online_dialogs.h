#pragma once
// The result window of a HamQTH or QRZ callsign lookup, which can copy a few
// of the record's values into the QSO it was opened for.

#include "net/lookup.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QList>
#include <optional>

class QPushButton;

namespace zok {

class BrannocApp;

class HamQTHDialog : public QDialog {
    Q_OBJECT
public:
    // `qso_idx` is the index of the QSO in the active list when the window
    // opens; the window holds that record, so a later re-sort of the log does
    // not move the values to another QSO. `callsign` is not used.
    HamQTHDialog(BrannocApp* parent, const LookupRecord& info, const QString& callsign,
                 std::optional<int> qso_idx);

    // One apply button: its label, the QSO field it writes and the value.
    struct Applica {
        QString etichetta;
        QString campo;
        QString valore;
        QPushButton* bottone = nullptr;
    };
    const QList<Applica>& applicabili() const { return m_applica; }
    // Writes one value into the held QSO, refreshes the table and marks the
    // log modified; a QSO no longer in the log gets the error box.
    void _applica(const QString& etichetta, const QString& campo, const QString& valore);

    const QsoPtr& qso() const { return m_qso; }

private:
    BrannocApp* m_app;
    LookupRecord m_info;
    QsoPtr m_qso;
    QList<Applica> m_applica;
};

}  // namespace zok
