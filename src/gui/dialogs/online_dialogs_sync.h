#pragma once
// The Full sync chooser: which service windows to open, one after another.

#include <QDialog>
#include <QList>

class QCheckBox;

namespace zok {

class BrannocApp;

class SyncCompletoDialog : public QDialog {
    Q_OBJECT
public:
    // `spunte`: one tick per Full sync action, in their order.
    SyncCompletoDialog(BrannocApp* app, const QList<bool>& spunte);

    QList<QCheckBox*> caselle;  // in action order
    // Stores the ticks and, with at least one, closes and schedules the
    // ticked launchers: the first 100 ms later, then one every 500 ms.
    void _avvia();

private:
    BrannocApp* m_app;
};

}  // namespace zok
