#pragma once
// The export queue's window: one row per queued QSO in queue order, each
// with its ✕, the export menu and the button that empties the queue.

#include <QDialog>

class QVBoxLayout;
class QPushButton;

namespace zok {

class BrannocApp;

class CodaExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CodaExportDialog(BrannocApp* app);

    // The text of a queued QSO's row.
    static QString testo_riga(const class QsoRecord& q);
    // The ✕ of row i: the record leaves the queue; the window closes when
    // the queue is empty.
    void rimuovi(int i);
    void svuota();
    QPushButton* bottone_esporta() const { return m_esporta; }

private:
    void ridisegna();
    BrannocApp* m_app;
    QVBoxLayout* m_righe = nullptr;
    QPushButton* m_esporta = nullptr;
};

}  // namespace zok
