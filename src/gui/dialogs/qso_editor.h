#pragma once
// The QSO editor: pages through the list it was opened on, field group by
// field group, finds by call or date, fills fields from the callsign
// lookups, writes the record in place and deletes it. Not modal; several can
// be open at once, each on its own copy of the list (the records are shared).

#include "net/lookup.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zok {

class BrannocApp;

class QsoEditorDialog : public QDialog {
    Q_OBJECT
public:
    QsoEditorDialog(BrannocApp* app, const QsoList& lista, int posizione);

    int posizione() const { return m_pos; }
    const QsoList& lista() const { return m_lista; }
    QsoPtr record() const;
    QLineEdit* entry(const QString& campo) const;
    QLineEdit* entry_cerca() const { return m_cerca; }
    QLabel* etichetta_posizione() const { return m_lbl_pos; }

    void carica(int i);
    // Every entry into its field (an empty one too), the mark, a refresh.
    void scrivi();
    void precedente();
    void successivo();
    void trova();
    // Fills the entries from HamQTH or QRZ; the request runs on a worker.
    void lookup(ServizioLookup servizio);
    bool lookup_in_corso() const { return m_lookup.attivo(); }
    void elimina();
    void salva();

protected:
    void done(int r) override;

private:
    QPointer<BrannocApp> m_app;
    Lavoro m_lookup;
    QsoList m_lista;
    int m_pos = 0;
    QList<std::pair<QString, QLineEdit*>> m_entries;
    QLineEdit* m_cerca = nullptr;
    QLabel* m_lbl_pos = nullptr;
};

}  // namespace zok
