#pragma once
// The satellite QSO checker: one card per QSO with problems, the proposals
// to tick, entries for what only the operator can fix, Apply, and the export
// of the QSOs that remain unresolved.

#include "utils/dottore_sat.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zok {

class BrannocApp;

class DottoreSatDialog : public QDialog {
    Q_OBJECT
public:
    DottoreSatDialog(BrannocApp& app, EsitoScanSat esito);

    struct Proposta {
        QsoPtr qso;
        QString campo;
        QString valore;
        QCheckBox* spunta = nullptr;
    };
    struct Manuale {
        QsoPtr qso;
        QString campo;
        QLineEdit* entry = nullptr;
    };
    QList<Proposta> proposte;
    QList<Manuale> manuali;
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
