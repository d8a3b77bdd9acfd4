#pragma once
// The live radio display: both VFOs of the source that was active when it
// opened, read once a second on the rig's worker, and a button that logs the
// reading.

#include "platform/pianificatore.h"
#include "radio/rig_control.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace zok {

class BrannocApp;
class LettoreRig;
struct LetturaRig;

class RadioDisplayWindow : public QWidget {
    Q_OBJECT
public:
    RadioDisplayWindow(BrannocApp& app, std::shared_ptr<RigControl> sorgente);
    ~RadioDisplayWindow() override;

    // One update: asks for a reading; the next comes 1000 ms after it is shown.
    void _aggiorna();

    QLabel* lbl_dot = nullptr;
    QLabel* lbl_stato = nullptr;
    QLabel* lbl_freq_a = nullptr;
    QLabel* lbl_modo_a = nullptr;
    QLabel* lbl_banda_a = nullptr;
    QLabel* lbl_freq_b = nullptr;
    QLabel* lbl_modo_b = nullptr;
    QLabel* lbl_banda_b = nullptr;
    QPushButton* btn_logga = nullptr;

    bool _attivo = true;
    AfterHandle _job = 0;
    bool _scuro = false;  // the appearance at opening
    std::shared_ptr<RigControl> sorgente() const { return m_sorgente; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void _stato(const QString& testo, const QString& colore);
    void _mostra(const LetturaRig& l);
    BrannocApp& m_app;
    std::shared_ptr<RigControl> m_sorgente;
    LettoreRig* m_lettore = nullptr;
};

}  // namespace zok
