#include "gui/dialogs/wizard_dialog.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {

struct Campo {
    const char* chiave;
    const char* etichetta;
    const char* suggerimento;
};
const Campo CAMPI[] = {
    {"nome", "Nome profilo", "es. QD4TLV Home"}, {"callsign", "Callsign", "es. QD4TLV"},
    {"locator", "Locator", "es. JJ11bb"},        {"nome_op", "Nome operatore", "es. Mario"},
    {"qth", "QTH", "es. Pavia (PV)"},            {"cq_zone", "CQ Zone", "es. 15"},
    {"itu_zone", "ITU Zone", "es. 28"},
};

}  // namespace

WizardDialog::WizardDialog(QWidget* parent, const QString& prefill_call, const QString& prefill_loc)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("ADIF ZOK ") + VERSIONE + QStringLiteral(" — Benvenuto"));
    setModal(true);
    setFixedSize(420, 400);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    auto* testa = new QLabel(T("dv_benvenuto"), this);
    QFont f = testa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    testa->setFont(f);
    v->addWidget(testa);
    auto* sotto = new QLabel(T("dv_crea_primo"), this);
    colora_testo(sotto, theme::TEXT_MUTED);
    v->addWidget(sotto);
    v->addSpacing(8);

    auto* g = new QGridLayout;
    int riga = 0;
    for (const Campo& c : CAMPI) {
        auto* lbl = new QLabel(QString::fromUtf8(c.etichetta), this);
        lbl->setFixedWidth(120);
        lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(lbl, riga, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("campo_") + QLatin1String(c.chiave));
        e->setFixedWidth(200);
        e->setPlaceholderText(QString::fromUtf8(c.suggerimento));
        g->addWidget(e, riga, 1, Qt::AlignLeft);
        m_campi.insert(QLatin1String(c.chiave), e);
        ++riga;
    }
    v->addLayout(g);
    if (!prefill_call.isEmpty()) m_campi.value(QStringLiteral("callsign"))->setText(prefill_call);
    if (!prefill_loc.isEmpty()) m_campi.value(QStringLiteral("locator"))->setText(prefill_loc);
    v->addStretch(1);

    auto* bottoni = new QHBoxLayout;
    auto* crea_btn = new QPushButton(T("dv_crea_inizia"), this);
    crea_btn->setObjectName(QStringLiteral("btn_crea"));
    crea_btn->setFixedHeight(38);
    colora_bottone(crea_btn, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold;"));
    connect(crea_btn, &QPushButton::clicked, this, [this] { crea(); });
    auto* salta = new QPushButton(T("dv_salta"), this);
    salta->setObjectName(QStringLiteral("btn_salta"));
    salta->setFixedSize(80, 38);
    salta->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: #ffffff; }"));
    connect(salta, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addWidget(crea_btn, 1);
    bottoni->addWidget(salta);
    v->addLayout(bottoni);
}

void WizardDialog::crea() {
    const QString nome = m_campi.value(QStringLiteral("nome"))->text().trimmed();
    const QString call = m_campi.value(QStringLiteral("callsign"))->text().trimmed().toUpper();
    if (nome.isEmpty() || call.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Nome profilo e Callsign sono obbligatori."));
        return;
    }
    ProfileRecord r = ProfileRecord::object();
    for (const Campo& c : CAMPI) r[c.chiave] = m_campi.value(QLatin1String(c.chiave))->text().trimmed().toStdString();
    r["callsign"] = call.toStdString();
    r["default"] = true;
    m_risultato = std::move(r);
    accept();
}

}  // namespace zok
