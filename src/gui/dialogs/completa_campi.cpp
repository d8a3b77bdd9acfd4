#include "gui/dialogs/completa_campi.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

CompletaCampiDialog::CompletaCampiDialog(QWidget* parent, const QList<CampoAssente>& assenti, int n_omogenea,
                                         int n_sat, const QString& avviso_critico)
    : QDialog(parent) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(T("completa_titolo"));
    setWindowModality(Qt::ApplicationModal);
    resize(560, 560);
    setMinimumSize(480, 380);
    setSizeGripEnabled(true);
    const bool scuro = theme_manager().scuro();
    auto* v = new QVBoxLayout(this);

    QString testa = T("completa_fase1_ok", {{"n", n_omogenea}});
    if (n_sat != 0) testa += T("completa_sat", {{"n", n_sat}});
    auto* lbl = new QLabel(testa);
    lbl->setObjectName("cf_testa");
    lbl->setWordWrap(true);
    lbl->setMaximumWidth(500);
    lbl->setStyleSheet(QStringLiteral("font-weight:bold;font-size:11pt;color:%1;").arg(theme::OK_TEXT.per(scuro)));
    v->addWidget(lbl);
    if (!avviso_critico.isEmpty()) {
        auto* av = new QLabel(avviso_critico.endsWith(u'\n') ? avviso_critico.chopped(1) : avviso_critico);
        av->setObjectName("cf_avviso");
        av->setWordWrap(true);
        av->setMaximumWidth(500);
        av->setStyleSheet(QStringLiteral("font-weight:bold;font-size:10pt;color:%1;").arg(theme::WARNING_H.per(scuro)));
        v->addWidget(av);
    }
    auto* spiega = new QLabel(T("completa_spiega", {{"n", int(assenti.size())}}));
    spiega->setWordWrap(true);
    spiega->setStyleSheet(QStringLiteral("font-size:10pt;color:grey;"));
    v->addWidget(spiega);

    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* dentro = new QWidget;
    auto* righe = new QVBoxLayout(dentro);
    for (const CampoAssente& a : assenti) {
        auto* h = new QHBoxLayout;
        auto* c = new QCheckBox;
        c->setChecked(a.spuntato);
        auto* nome = new QLabel(a.nome);
        nome->setFixedWidth(190);
        nome->setStyleSheet(QStringLiteral("font-weight:bold;font-size:10pt;"));
        auto* e = new QLineEdit(a.predefinito);
        e->setFixedWidth(190);
        e->setPlaceholderText(a.descrizione);
        h->addWidget(c);
        h->addWidget(nome);
        h->addWidget(e);
        h->addStretch(1);
        righe->addLayout(h);
        spunte << c;
        valori << e;
        m_nomi << a.nome;
    }
    righe->addStretch(1);
    area->setWidget(dentro);
    v->addWidget(area, 1);

    auto* basso = new QHBoxLayout;
    btn_applica = new QPushButton(T("completa_btn_applica"));
    btn_chiudi = new QPushButton(T("completa_btn_chiudi"));
    btn_applica->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;border:none;border-radius:4px;}")
            .arg(theme::SUCCESS_H.per(scuro)));
    btn_chiudi->setStyleSheet(
        QStringLiteral("QPushButton{background:#718096;color:white;border:none;border-radius:4px;}"));
    for (QPushButton* b : {btn_applica, btn_chiudi}) {
        b->setFixedHeight(36);
        basso->addWidget(b, 1);
    }
    v->addLayout(basso);
    connect(btn_applica, &QPushButton::clicked, this, [this] { applica(); });
    connect(btn_chiudi, &QPushButton::clicked, this, [this] { chiudi(); });
}

void CompletaCampiDialog::applica() {
    QList<std::pair<QString, QString>> scelti;
    for (int i = 0; i < m_nomi.size(); ++i)
        if (spunte[i]->isChecked()) scelti.append({m_nomi[i], valori[i]->text()});
    auto fatto = on_applica;
    hide();
    if (fatto) fatto(scelti);
    close();
}

void CompletaCampiDialog::chiudi() {
    auto fatto = on_chiudi;
    hide();
    if (fatto) fatto();
    close();
}

}  // namespace zok
