#include "gui/dialogs/imposta_colonna_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/modifica_qso.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

ImpostaColonnaDialog::ImpostaColonnaDialog(BrannocApp* app) : QDialog(app), m_app(app) {
    setWindowTitle(QStringLiteral("Imposta colonna"));
    setModal(true);
    resize(320, 200);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(T("dv_campo_imp"), this));
    m_campo = new QComboBox(this);
    m_campo->setObjectName(QStringLiteral("col_campo"));
    m_campo->addItems(COLONNA_CAMPI_DISPONIBILI);
    v->addWidget(m_campo);
    v->addWidget(new QLabel(T("dv_valore_tutti"), this));
    m_valore = new QLineEdit(this);
    m_valore->setObjectName(QStringLiteral("col_valore"));
    v->addWidget(m_valore);
    auto* b = new QPushButton(T("dv_applica_tutti"), this);
    b->setObjectName(QStringLiteral("col_applica"));
    b->setAutoDefault(false);
    colora_bottone(b, theme::PRIMARY, theme::PRIMARY_H, QStringLiteral("padding: 5px 12px;"));
    connect(b, &QPushButton::clicked, this, [this] { applica(); });
    v->addWidget(b);
    v->addStretch(1);
}

void ImpostaColonnaDialog::applica() {
    const QString campo = m_campo->currentText();
    const QString valore = m_valore->text().trimmed();
    const QString domanda = QStringLiteral("Impostare %1 = '%2' su tutti i %3 QSO del log?\n"
                                           "L'operazione sovrascrive eventuali valori già presenti in quel campo.")
                                .arg(campo.toUpper(), valore)
                                .arg(m_app->qsos_caricati.size());
    if (!prompter().chiedi_si_no(this, QStringLiteral("Conferma"), domanda)) return;
    imposta_colonna(m_app->qsos_caricati, campo, valore);
    m_app->_coda_export.reindicizza();
    m_app->_area.modificati(m_app->qsos_caricati);
    m_app->_aggiorna_tree();
    accept();
}

}  // namespace zok
