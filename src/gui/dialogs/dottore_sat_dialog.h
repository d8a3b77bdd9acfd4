#pragma once
// The satellite QSO checker: one card per QSO with problems (one list model
// and view), the proposals to tick, entries for what only the operator can
// fix, Apply, and the export of the QSOs that remain unresolved.

#include "gui/dialogs/dottore_sat_vista.h"
#include "utils/dottore_sat.h"

#include <QDialog>
#include <functional>

class QListView;
class QPushButton;

namespace zok {

class BrannocApp;

class DottoreSatDialog : public QDialog {
    Q_OBJECT
public:
    DottoreSatDialog(BrannocApp& app, EsitoScanSat esito);

    // The cards, when there are problems.
    ModelloDottoreSat* modello = nullptr;
    QListView* lista = nullptr;
    QPushButton* btn_applica = nullptr;
    QPushButton* btn_esporta = nullptr;
    QPushButton* btn_annulla = nullptr;

    void applica();
    void esporta();
    // The unresolved QSOs in the order of their index at the scan.
    QsoList irrisolti() const;

private:
    BrannocApp& m_app;
    EsitoScanSat m_esito;
};

}  // namespace zok
