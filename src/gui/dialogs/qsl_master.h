#pragma once
// The QSL label printing window: the QSOs of the active list with tick marks,
// date and call filters, smart filters, the label-sheet format and options,
// and the commands that print labels and record the QSL-sent marks.

#include "reports/report_settings.h"
#include "qsl/qsl_etichette.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zok {

class BrannocApp;
class FormatoCustomDialog;
class ModelloEtichetteQsl;

class QSLMasterDialog : public QDialog {
    Q_OBJECT
public:
    QSLMasterDialog(BrannocApp* parent, const QsoList& qsos, const QString& stazione, const MappaColori& colori_pdf);
    ~QSLMasterDialog() override;

    // The window's list, ticks and visible rows.
    SelezioneQsl& selezione() { return *m_sel; }
    const QsoList& qsos_tutti() const { return m_sel->tutti(); }

    QString stazione;
    MappaColori colori_pdf;
    BrannocApp* app_ref = nullptr;
    FormatiQsl FORMATI;
    QString var_formato = DEFAULT_FORMATO;
    bool _modifiche_pendenti = false;

    // Controls (reachable by tests).
    QLineEdit *entry_da = nullptr, *entry_a = nullptr, *entry_call = nullptr;
    QComboBox* combo_formato = nullptr;
    QLineEdit *entry_margin_top = nullptr, *entry_margin_left = nullptr;
    QString var_gap_v = QStringLiteral("0.0");
    QCheckBox *chk_border = nullptr, *chk_lotw = nullptr, *chk_country = nullptr, *chk_raggruppa = nullptr,
              *chk_colori = nullptr;
    QCheckBox *chk_no_lotw = nullptr, *chk_no_eqsl = nullptr, *chk_no_digi = nullptr, *chk_vhf = nullptr,
              *chk_non_sent = nullptr;
    QLabel *lbl_count = nullptr, *lbl_memoria = nullptr;
    QLineEdit *entry_msg = nullptr, *entry_offset = nullptr;
    QTableView* tree = nullptr;
    QPushButton *btn_genera = nullptr, *btn_aggiorna = nullptr, *btn_chiudi = nullptr, *btn_manager = nullptr;

    // The "🔍 Manager" button's command (the QSL-manager lookup of the ticked
    // QSOs, installed by its module); the button is disabled without one.
    static inline std::function<void(QSLMasterDialog&)> azione_manager;

    // Runs the custom-format dialog (tests replace it); answers its result.
    std::function<int(FormatoCustomDialog&)> esegui_dialogo_formato;

    // Replaces the format list and refills the menu (the launcher's custom formats).
    void imposta_formati(const FormatiQsl& lista);
    LabelFormat _formato_attivo() const;

    void _popola();
    void _applica_filtri();
    void _reset_filtri();
    void _applica_smart();
    void _sel_tutti();
    void _sel_nessuno();
    void _inverti();
    void _sel_non_sent();
    // A click (or Control-click) and a Shift-click on a grid row.
    void _toggle_click(int riga);
    void _shift_click(int riga);
    void _aggiorna_count();
    void _aggiorna_lbl_memoria();
    void _on_formato_cambiato(int indice);
    void _reset_margini();
    void _apri_formato_custom();

    void _genera();
    void _aggiorna_sent();
    void _reset_qsl_sent();
    void _chiudi();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _costruisci();
    // The close question: true when the window may close.
    bool _conferma_chiusura();
    void _riempi_menu(const QStringList& voci, const QString& scelta);
    void _aggiorna_righe();
    QString _oggi() const;

    std::unique_ptr<SelezioneQsl> m_sel;
    ModelloEtichetteQsl* m_modello = nullptr;
    QString m_formato_precedente = DEFAULT_FORMATO;
    bool m_chiusura = false;
};

}  // namespace zok

namespace zok {

// The label window on the main window's active list, with the own call and
// the custom formats of the formats file (the launcher's slot).
QSLMasterDialog* crea_qsl_master(BrannocApp& app);

}  // namespace zok
