#pragma once
// The radio settings window: the rig source, SDR Console's port, OmniRig's
// automatic start and paths, a test of the OmniRig set-up, a monitor of
// OmniRig's raw split value, a start button, and Save into the active
// operator profile. Also the split monitor it opens. Test, start and the
// monitor's readings run on the OmniRig source's worker; the window shows
// their answers when they come.

#include "platform/pianificatore.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zok {

class BrannocApp;
class OmniRigControl;
class ServizioRig;

class RadioSettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit RadioSettingsDialog(BrannocApp& app);

    QRadioButton* rb_omnirig = nullptr;
    QRadioButton* rb_sdr = nullptr;
    QLineEdit* e_porta = nullptr;
    QCheckBox* cb_avvio = nullptr;
    QLineEdit* e_exe = nullptr;
    QLineEdit* e_rigs = nullptr;
    QPushButton* btn_sfoglia_exe = nullptr;
    QPushButton* btn_sfoglia_rigs = nullptr;
    QLabel* lbl_stato = nullptr;
    QPushButton* btn_test = nullptr;
    QPushButton* btn_monitor = nullptr;
    QPushButton* btn_avvia = nullptr;
    QPushButton* btn_salva = nullptr;
    QPushButton* btn_annulla = nullptr;

    void _test();
    void _avvia_ora();
    void _salva();
    void _monitor_split();

private:
    void _applica_percorsi();
    void _stato(const QString& testo, const QString& colore);
    void _occupato(bool si);  // the busy cursor while the worker answers
    // Says that OmniRig is not available on this system, when it is not.
    bool _omnirig_assente();
    QString _backend() const;
    BrannocApp& m_app;
    bool m_test_in_corso = false;
    bool m_avvio_in_corso = false;
};

// A small always-on-top window showing OmniRig's raw split value and both
// VFOs every 500 ms.
class SplitMonitorWindow : public QWidget {
    Q_OBJECT
public:
    SplitMonitorWindow(QWidget* parent, std::shared_ptr<OmniRigControl> rig);
    ~SplitMonitorWindow() override;
    void _aggiorna();
    QLabel* lbl_valore = nullptr;
    AfterHandle _job = 0;
    bool _attivo = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::shared_ptr<OmniRigControl> m_rig;
    QPointer<ServizioRig> m_servizio;
};

// The four lines of the split monitor (or "Errore: " and a reason).
QString testo_monitor_split(const std::optional<qint64>& split, const std::optional<qint64>& a,
                            const std::optional<qint64>& b);
// "Consolas", else the first fixed-pitch family installed.
QString famiglia_monospazio();

}  // namespace zok
