#pragma once
// Phase 2 of normalisation: the standard fields that no QSO of the log has,
// each with a tick and a value to write into every QSO. A window of its own
// that grabs input but does not block its caller.

#include "utils/normalizza.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zok {

class CompletaCampiDialog : public QDialog {
    Q_OBJECT
public:
    CompletaCampiDialog(QWidget* parent, const QList<CampoAssente>& assenti, int n_omogenea, int n_sat,
                        const QString& avviso_critico);
    // Run by the two buttons; the frame's close button runs neither.
    std::function<void(const QList<std::pair<QString, QString>>& scelti)> on_applica;
    std::function<void()> on_chiudi;

    QList<QCheckBox*> spunte;
    QList<QLineEdit*> valori;
    QPushButton* btn_applica = nullptr;
    QPushButton* btn_chiudi = nullptr;

    void applica();
    void chiudi();

private:
    QStringList m_nomi;
};

}  // namespace zok
