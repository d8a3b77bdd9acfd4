#pragma once
// The eQSL review window: the unmatched or unconfirmed eQSL records, the SWL
// reports among them marked (the operator may change each mark), the SWL
// reports appended to swl_log.adi, the others saved as ADIF, and the SWL log
// file uploaded to eQSL on a worker.

#include "net/swl.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zok {

class BrannocApp;

class EqslUnconfirmedDialog : public QDialog {
    Q_OBJECT
public:
    EqslUnconfirmedDialog(BrannocApp* parent, const QsoList& qsos_unconf, const QString& eq_user,
                          const QString& eq_pass, const QString& stazione);
    ~EqslUnconfirmedDialog() override;

    QsoList _swl_selezionati() const;
    QsoList _altri_selezionati() const;
    void _salva_swl();
    void _salva_non_swl();
    void _upload_swl_log_eqsl();
    void _scegli_percorso();
    void _inverti(QTreeWidgetItem* riga);
    void _fine_upload(const EsitoUploadSwl& esito);

    BrannocApp* app_ref;
    QsoList righe;                         // one per table row, in order
    QHash<QTreeWidgetItem*, bool> _vars_swl;
    QHash<QTreeWidgetItem*, QsoPtr> _iid_idx;
    QString eq_user;
    QString eq_pass;
    QString stazione;
    QString base_eqsl;  // the eQSL address; empty: the setting, else the real site

    QTreeWidget* tabella = nullptr;
    QLineEdit* entry_path = nullptr;
    QLabel* lbl_conteggi = nullptr;
    QPushButton* btn_salva_swl = nullptr;
    QPushButton* btn_upload = nullptr;
    QPushButton* btn_altri = nullptr;
    QPushButton* btn_chiudi = nullptr;
    QPointer<QDialog> progresso;  // the upload's progress window while it runs

    // The SWL upload is under way.
    bool in_corso() const { return m_lavoro.attivo(); }

private:
    Lavoro m_lavoro;
};

}  // namespace zok
