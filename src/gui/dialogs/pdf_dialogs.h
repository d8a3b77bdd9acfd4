#pragma once
// The windows of the PDF log report: the options dialog, the year chooser
// and the progress window.

#include "reports/report_settings.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zok {

// The options dialog: column ticks, the DXCC page, the page format and the
// two settings buttons. Generate emits `genera` and closes it.
class GeneraPdfDialog : public QDialog {
    Q_OBJECT
public:
    GeneraPdfDialog(QWidget* parent, ReportSettings& rs);
    QHash<QString, QCheckBox*> tick;  // by column tag, in table order
    QCheckBox* cb_dxcc = nullptr;
    QComboBox* cmb_formato = nullptr;
    QPushButton* btn_colori = nullptr;
    QPushButton* btn_opzioni = nullptr;
    QPushButton* btn_genera = nullptr;
    QPushButton* btn_annulla = nullptr;
Q_SIGNALS:
    void genera();
    void apri_colori();
    void apri_opzioni();
};

// The year chooser: print everything, or the year shown in the menu.
class SceltaAnnoPdfDialog : public QDialog {
    Q_OBJECT
public:
    SceltaAnnoPdfDialog(QWidget* parent, const QsoList& qsos, const QStringList& anni);
    // No value: no choice; an empty text: everything; else the year.
    std::optional<QString> scelta;
    QLabel* lbl_titolo = nullptr;
    QPushButton* btn_tutto = nullptr;
    QComboBox* cmb_anno = nullptr;  // only with several years
    QLabel* lbl_conteggio = nullptr;
    QPushButton* btn_anno = nullptr;
    QPushButton* btn_annulla = nullptr;
};

// The progress window: its close box and Escape do nothing until `chiudi`.
class ProgressoPdfDialog : public QDialog {
    Q_OBJECT
public:
    ProgressoPdfDialog(QWidget* parent, const QString& titolo);
    void imposta(double valore, const QString& testo);
    void chiudi();
    QLabel* lbl_passo = nullptr;
    QProgressBar* barra = nullptr;
    QLabel* lbl_percento = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool m_chiudibile = false;
};

}  // namespace zok
