#include "gui/contest/cabrillo_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "gui/theme_manager.h"
#include "theme.h"
#include "utils/errore.h"
#include "utils/destinazione.h"
#include "utils/file_log.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

CabrilloExportDialog::CabrilloExportDialog(QWidget* parent, QsoList qsos, const QString& mio_call,
                                           const QString& log_path, bool forma_editor)
    : QDialog(parent), m_qsos(std::move(qsos)), m_log_path(log_path), m_editor(forma_editor) {
    setWindowTitle(m_editor ? QStringLiteral("Esporta Cabrillo") : QStringLiteral("Esporta Cabrillo Contest"));
    setObjectName(QStringLiteral("esporta_cabrillo"));
    if (m_editor)
        setFixedSize(460, 420);
    else
        setFixedSize(480, 460);
    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(T("dv_esporta_cbr"), this);
    QFont f = titolo->font();
    f.setPointSize(m_editor ? 12 : 13);
    f.setBold(true);
    titolo->setFont(f);
    v->addWidget(titolo);

    auto* area = new QScrollArea(this);
    area->setFixedHeight(m_editor ? 260 : 300);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* corpo = new QWidget(area);
    auto* form = new QFormLayout(corpo);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString call = mio_call.trimmed().toUpper();
    const IntestazioneCabrillo base;
    add_field(form, QStringLiteral("Callsign:"), QStringLiteral("CALLSIGN"), call);
    m_contest = new QComboBox(corpo);
    m_contest->addItems(contest_list());
    m_contest->setCurrentText(CONTEST_PREDEFINITO);
    m_contest->setFixedWidth(m_editor ? 240 : 260);
    auto* lbl_contest = new QLabel(T("cm_contest"), corpo);
    lbl_contest->setFixedWidth(m_editor ? 130 : 140);
    lbl_contest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(lbl_contest, m_contest);
    add_field(form, QStringLiteral("Category-Op:"), QStringLiteral("CATEGORY-OPERATOR"), base.categoria_operatore);
    add_field(form, QStringLiteral("Category-Band:"), QStringLiteral("CATEGORY-BAND"), base.categoria_banda);
    add_field(form, QStringLiteral("Category-Mode:"), QStringLiteral("CATEGORY-MODE"), base.categoria_modo);
    add_field(form, QStringLiteral("Category-Power:"), QStringLiteral("CATEGORY-POWER"), base.categoria_potenza);
    add_field(form, QStringLiteral("Operators:"), QStringLiteral("OPERATORS"), call);
    add_field(form, QStringLiteral("Club:"), QStringLiteral("CLUB"), QString(), QStringLiteral("Nome club (opz.)"));
    add_field(form, QStringLiteral("Location:"), QStringLiteral("LOCATION"), QString(), QStringLiteral("es. ITA / EU"));
    add_field(form, QStringLiteral("Claimed-Score:"), QStringLiteral("CLAIMED-SCORE"), base.punteggio);
    area->setWidget(corpo);
    v->addWidget(area);

    if (m_editor) {
        QFont fc = corpo->font();
        fc.setPointSize(10);
        corpo->setFont(fc);
        m_genera = new QPushButton(T("dv_genera_cbr"), this);
        m_genera->setFixedHeight(34);
        colora_bottone(m_genera, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold;"));
        connect(m_genera, &QPushButton::clicked, this, [this] { genera_cbr(); });
        auto* annulla = new QPushButton(T("cm_annulla"), this);
        annulla->setObjectName(QStringLiteral("cbr_annulla"));
        annulla->setFixedHeight(34);
        annulla->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: white; border: none; "
                                              "border-radius: 6px; }"));
        connect(annulla, &QPushButton::clicked, this, [this] {
            reject();
            if (parentWidget()) {
                parentWidget()->raise();
                parentWidget()->activateWindow();
            }
        });
        auto* riga = new QHBoxLayout;
        riga->addWidget(m_genera, 1);
        riga->addWidget(annulla, 1);
        v->addLayout(riga);
        v->addStretch();
        return;
    }
    m_genera = new QPushButton(QStringLiteral("📄 Genera Cabrillo"), this);
    m_genera->setFixedHeight(38);
    m_genera->setStyleSheet(QStringLiteral("QPushButton { background: #4A5568; color: white; border: none; "
                                           "border-radius: 6px; font-weight: bold; }"
                                           "QPushButton:hover { background: #2D3748; }"));
    connect(m_genera, &QPushButton::clicked, this, [this] { genera_cbr(); });
    v->addWidget(m_genera);
    v->addStretch();
}

QLineEdit* CabrilloExportDialog::add_field(QFormLayout* form, const QString& etichetta, const QString& tag,
                                           const QString& iniziale, const QString& segnaposto) {
    QWidget* corpo = form->parentWidget();
    auto* lbl = new QLabel(etichetta, corpo);
    lbl->setFixedWidth(m_editor ? 130 : 140);
    lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(iniziale, corpo);
    e->setFixedWidth(m_editor ? 240 : 260);
    e->setPlaceholderText(segnaposto);
    e->setObjectName(QStringLiteral("cbr_") + tag);
    form->addRow(lbl, e);
    m_campi.insert(tag, e);
    return e;
}

IntestazioneCabrillo CabrilloExportDialog::intestazione() const {
    IntestazioneCabrillo h;
    auto t = [this](const char* tag) { return m_campi.value(QString::fromLatin1(tag))->text(); };
    h.callsign = t("CALLSIGN").trimmed().toUpper();
    h.contest = m_contest->currentText();
    h.categoria_operatore = t("CATEGORY-OPERATOR");
    h.categoria_banda = t("CATEGORY-BAND");
    h.categoria_modo = t("CATEGORY-MODE");
    h.categoria_potenza = t("CATEGORY-POWER");
    h.operatori = t("OPERATORS");
    h.club = t("CLUB");
    h.location = t("LOCATION");
    h.punteggio = t("CLAIMED-SCORE");
    return h;
}

bool CabrilloExportDialog::genera_cbr() {
    const IntestazioneCabrillo h = intestazione();
    if (h.callsign.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Inserire il callsign."));
        return false;
    }
    const QString base = m_log_path.isEmpty() ? QStringLiteral("contest") : QFileInfo(m_log_path).completeBaseName();
    const QString cartella = cartella_del_log(m_log_path);
    const QString path = prompter().salva_file(this, T("dv_salva_cbr"), cartella,
                                               base + u'_' + h.contest + QStringLiteral(".cbr"),
                                               {{QStringLiteral("Cabrillo"), QStringLiteral("*.cbr *.log")},
                                                {QStringLiteral("All"), QStringLiteral("*.*")}},
                                               QStringLiteral(".cbr"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return false;
    try {
        zok::genera_cbr(path, m_qsos, h);
    } catch (const std::exception& e) {
        prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare:\n") + testo_errore(e));
        return false;
    }
    m_scritto = path;
    accept();
    if (m_editor) {
        if (QWidget* p = parentWidget()) {
            p->raise();
            p->activateWindow();
        }
        prompter().informazione(parentWidget(), QStringLiteral("Esportato"),
                                QStringLiteral("%1 QSO in Cabrillo:\n%2").arg(m_qsos.size()).arg(QFileInfo(path).fileName()));
        return true;
    }
    prompter().informazione(parentWidget(), QStringLiteral("Esportato"),
                            QStringLiteral("%1 QSO esportati in Cabrillo:\n%2")
                                .arg(m_qsos.size())
                                .arg(QFileInfo(path).fileName()));
    shell().apri_file(path);  // a failure to open it is of no consequence
    return true;
}

CabrilloExportDialog* esporta_cabrillo(BrannocApp& app, std::optional<QsoList> qsos) {
    const bool vuoto = qsos ? qsos->isEmpty() : (app.qsos_caricati.isEmpty() || app._qsos_attivi().isEmpty());
    if (vuoto) {
        prompter().avviso(&app, QStringLiteral("Attenzione"), T("warn_nessun_file"));
        return nullptr;
    }
    QsoList lista = qsos ? *qsos : app._qsos_attivi();
    const QString call = app.entry_owner ? app.entry_owner->text() : QString();
    auto* dlg = new CabrilloExportDialog(&app, std::move(lista), call, app.filepath);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    dlg->open();
    return dlg;
}

}  // namespace zok
