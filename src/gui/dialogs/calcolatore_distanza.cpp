#include "gui/dialogs/calcolatore_distanza.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "theme.h"
#include "utils/distanza.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

BussolaWidget::BussolaWidget(QWidget* parent) : QWidget(parent) { setFixedSize(200, 200); }

void BussolaWidget::imposta(std::optional<double> gradi) {
    m_gradi = gradi;
    update();
}

void BussolaWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    disegna_bussola(p, QColor(theme_manager().scuro() ? "#1a1a2e" : "#F7FAFC"), m_gradi);
}

CalcolatoreDistanzaDialog::CalcolatoreDistanzaDialog(QWidget* parent, const QString& mio, const QString& altro)
    : QDialog(parent) {
    const bool scuro = theme_manager().scuro();
    setWindowTitle(T("dist_calc_title"));
    setModal(true);
    setFixedSize(440, 560);
    auto* v = new QVBoxLayout(this);
    auto* testa = new QLabel(QStringLiteral("📡 ") + T("dist_calc_title"));
    testa->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15pt;"));
    v->addWidget(testa, 0, Qt::AlignHCenter);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(T("dist_calc_my")), 0, 0);
    form->addWidget(new QLabel(T("dist_calc_other")), 0, 2);
    entry_mio = new QLineEdit(mio);
    entry_mio->setPlaceholderText(T("dv_ph_myloc"));
    entry_altro = new QLineEdit(altro);
    entry_altro->setPlaceholderText(T("dv_ph_jo65"));
    for (QLineEdit* e : {entry_mio, entry_altro}) e->setFixedWidth(140);
    btn_inverti = new QPushButton(T("dist_calc_swap"));
    btn_inverti->setFixedSize(80, 28);
    btn_inverti->setAutoDefault(false);
    btn_inverti->setStyleSheet(QStringLiteral("QPushButton{background:#4A5568;color:white;border:none;border-radius:4px;"
                                              "font-size:11pt;}QPushButton:hover{background:#2D3748;}"));
    form->addWidget(entry_mio, 1, 0);
    form->addWidget(btn_inverti, 1, 1);
    form->addWidget(entry_altro, 1, 2);
    v->addLayout(form);

    auto* pannello = new QFrame;
    pannello->setObjectName("dc_pannello");
    pannello->setStyleSheet(QStringLiteral("QFrame#dc_pannello{background:%1;border:1px solid %2;}")
                                .arg(scuro ? "#101010" : "#EBF4FF", scuro ? "#242424" : "#2B6CB0"));
    auto* pv = new QVBoxLayout(pannello);
    const QString didascalia = QStringLiteral("font-size:11pt;color:%1;").arg(scuro ? "#94A3B8" : "#4A5568");
    lbl_distanza = new QLabel(QStringLiteral("—"));
    lbl_distanza->setStyleSheet(QStringLiteral("font-weight:bold;font-size:28pt;color:%1;").arg(scuro ? "#90CDF4" : "#1A365D"));
    auto* cap_d = new QLabel(T("dist_calc_dist"));
    cap_d->setStyleSheet(didascalia);
    lbl_bearing = new QLabel(QStringLiteral("—"));
    lbl_bearing->setStyleSheet(QStringLiteral("font-weight:bold;font-size:22pt;color:%1;").arg(scuro ? "#63B3ED" : "#2B6CB0"));
    auto* cap_b = new QLabel(T("dist_calc_bearing"));
    cap_b->setStyleSheet(didascalia);
    for (QLabel* l : {lbl_distanza, cap_d, lbl_bearing, cap_b}) pv->addWidget(l, 0, Qt::AlignHCenter);
    v->addWidget(pannello);

    bussola = new BussolaWidget;
    v->addWidget(bussola, 0, Qt::AlignHCenter);
    lbl_errore = new QLabel;
    lbl_errore->setWordWrap(true);
    lbl_errore->setMaximumWidth(360);
    lbl_errore->setStyleSheet(QStringLiteral("font-size:11pt;color:%1;").arg(theme::DANGER.per(scuro)));
    v->addWidget(lbl_errore, 0, Qt::AlignHCenter);
    btn_calcola = new QPushButton(T("dist_calc_btn"));
    btn_calcola->setFixedHeight(38);
    btn_calcola->setAutoDefault(false);
    btn_calcola->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:14pt;"
                                              "border:none;border-radius:4px;}")
                                   .arg(theme::PRIMARY.per(scuro)));
    v->addWidget(btn_calcola);

    connect(btn_calcola, &QPushButton::clicked, this, [this] { calcola(); });
    connect(btn_inverti, &QPushButton::clicked, this, [this] { inverti(); });
    connect(entry_mio, &QLineEdit::returnPressed, this, [this] { calcola(); });
    connect(entry_altro, &QLineEdit::returnPressed, this, [this] { calcola(); });
    if (!mio.isEmpty() && !altro.isEmpty()) calcola();
}

void CalcolatoreDistanzaDialog::calcola() {
    lbl_errore->clear();
    const EsitoDistanza e = calcola_distanza(entry_mio->text(), entry_altro->text());
    if (e.stato == EsitoDistanza::UnoVuoto) {
        lbl_errore->setText(T("dist_calc_err"));
        return;
    }
    if (e.stato == EsitoDistanza::NonValido) lbl_errore->setText(T("dist_calc_err"));
    lbl_distanza->setText(e.distanza);
    lbl_bearing->setText(e.bearing);
    bussola->imposta(e.gradi);
}

void CalcolatoreDistanzaDialog::inverti() {
    const QString a = entry_mio->text().trimmed(), b = entry_altro->text().trimmed();
    entry_mio->setText(b);
    entry_altro->setText(a);
    calcola();
}

}  // namespace zok
