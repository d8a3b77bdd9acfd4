#include "gui/dialogs/pdf_dialogs.h"

#include "config.h"
#include "gui/dialogs/preferences.h"
#include "reports/pdf_report.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* etichetta(const QString& t, QWidget* parent, int punti, bool grassetto, const QString& colore = {}) {
    auto* l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPointSize(punti);
    f.setBold(grassetto);
    l->setFont(f);
    if (!colore.isEmpty()) l->setStyleSheet(u"color: %1;"_s.arg(colore));
    return l;
}

}  // namespace

GeneraPdfDialog::GeneraPdfDialog(QWidget* parent, ReportSettings& rs) : QDialog(parent) {
    setWindowTitle(u"📄 "_s + T("genera_pdf"));
    setModal(true);
    setFixedWidth(540);
    resize(540, 600);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(etichetta(u"📄 "_s + T("genera_pdf"), this, 14, true));
    lay->addWidget(etichetta(T("sez_colonne"), this, 9, false, u"grey"_s));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* dentro = new QWidget(scroll);
    auto* griglia = new QGridLayout(dentro);
    int i = 0;
    for (const CampoReport& c : rs.campi_disponibili) {
        auto* cb = new QCheckBox(QString(c.nome), dentro);
        cb->setObjectName(u"pdf_col_"_s + QString(c.tag));
        collega_flag(cb, rs.flag(QString(c.tag)));
        tick.insert(QString(c.tag), cb);
        griglia->addWidget(cb, i / 2, i % 2);
        ++i;
    }
    griglia->setRowStretch(i / 2 + 1, 1);
    scroll->setWidget(dentro);
    lay->addWidget(scroll, 1);
    auto* sep = new QFrame(this);
    sep->setFixedHeight(1);
    sep->setStyleSheet(u"background: #4A5568;"_s);
    lay->addWidget(sep);
    cb_dxcc = new QCheckBox(T("dxcc_page"), this);
    collega_flag(cb_dxcc, &rs.var_dxcc_page);
    lay->addWidget(cb_dxcc);
    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(T("formato_pagina"), this));
    cmb_formato = new QComboBox(this);
    cmb_formato->addItems({u"A4"_s, u"US Letter"_s});
    collega_testo(cmb_formato, &rs.var_formato_pdf);
    riga->addWidget(cmb_formato);
    riga->addStretch();
    lay->addLayout(riga);
    auto* bottoni = new QHBoxLayout;
    btn_colori = new QPushButton(u"🎨 "_s + T("colori_pdf"), this);
    btn_opzioni = new QPushButton(u"📋 Opzioni registro PDF"_s, this);
    bottoni->addWidget(btn_colori);
    bottoni->addWidget(btn_opzioni);
    lay->addLayout(bottoni);
    btn_genera = new QPushButton(u"📄 Genera PDF"_s, this);
    btn_genera->setMinimumHeight(34);
    // Return generates; the colour and log-options buttons take it only with the focus.
    btn_genera->setDefault(true);
    lay->addWidget(btn_genera);
    btn_annulla = new QPushButton(T("cm_annulla"), this);
    lay->addWidget(btn_annulla, 0, Qt::AlignCenter);
    connect(btn_colori, &QPushButton::clicked, this, &GeneraPdfDialog::apri_colori);
    connect(btn_opzioni, &QPushButton::clicked, this, &GeneraPdfDialog::apri_opzioni);
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_genera, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT genera();
    });
}

SceltaAnnoPdfDialog::SceltaAnnoPdfDialog(QWidget* parent, const QsoList& qsos, const QStringList& anni)
    : QDialog(parent) {
    const DecisioneAnno d = decisione_anno(int(qsos.size()), int(anni.size()));
    setWindowTitle(u"Opzioni PDF"_s);
    setModal(true);
    setFixedSize(d.dimensione());
    auto* lay = new QVBoxLayout(this);
    const QString n = con_migliaia(qsos.size());
    if (d.grande) {
        lbl_titolo = etichetta(u"⚠  "_s + n + u" QSO — log molto grande"_s, this, 13, true, theme::WARN_TEXT.per(theme_manager().scuro()));
        lay->addWidget(lbl_titolo);
        lay->addWidget(etichetta(T("dv_gen_minuti"), this, 9, false, u"grey"_s));
    } else {
        lbl_titolo = etichetta(u"📅  Log con QSO di %1 anni diversi"_s.arg(anni.size()), this, 13, true);
        lay->addWidget(lbl_titolo);
    }
    btn_tutto = new QPushButton(u"📄 Stampa tutto (%1 QSO)"_s.arg(n), this);
    lay->addWidget(btn_tutto);
    connect(btn_tutto, &QPushButton::clicked, this, [this] {
        scelta = QString();
        accept();
    });
    if (d.multi_anno) {
        QHash<QString, int> conti;
        for (const QsoPtr& q : qsos) {
            const QString dt = q->get(u"qso_date").trimmed();
            if (dt.size() == 8) ++conti[dt.left(4)];
        }
        auto* riga = new QHBoxLayout;
        cmb_anno = new QComboBox(this);
        cmb_anno->addItems(anni);
        lbl_conteggio = etichetta(QString(), this, 9, false, u"grey"_s);
        auto aggiorna = [this, conti] {
            lbl_conteggio->setText(u"(%1 QSO)"_s.arg(conti.value(cmb_anno->currentText())));
        };
        connect(cmb_anno, &QComboBox::currentTextChanged, this, aggiorna);
        aggiorna();
        btn_anno = new QPushButton(u"📅 Solo l'anno selezionato"_s, this);
        riga->addWidget(cmb_anno);
        riga->addWidget(lbl_conteggio);
        riga->addWidget(btn_anno);
        lay->addLayout(riga);
        connect(btn_anno, &QPushButton::clicked, this, [this] {
            scelta = cmb_anno->currentText();
            accept();
        });
    }
    btn_annulla = new QPushButton(T("cm_annulla"), this);
    lay->addWidget(btn_annulla, 0, Qt::AlignCenter);
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
}

ProgressoPdfDialog::ProgressoPdfDialog(QWidget* parent, const QString& titolo) : QDialog(parent) {
    setWindowTitle(titolo);
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(420, 130);
    auto* lay = new QVBoxLayout(this);
    lbl_passo = new QLabel(titolo, this);
    barra = new QProgressBar(this);
    barra->setRange(0, 1000);
    barra->setValue(0);
    barra->setTextVisible(false);
    lbl_percento = etichetta(u"0%"_s, this, 8, false, u"grey"_s);
    lay->addWidget(lbl_passo);
    lay->addWidget(barra);
    lay->addWidget(lbl_percento);
}

void ProgressoPdfDialog::imposta(double valore, const QString& testo) {
    valore = std::clamp(valore, 0.0, 1.0);
    barra->setValue(int(valore * 1000));
    lbl_passo->setText(testo);
    lbl_percento->setText(QString::number(int(valore * 100)) + u"%"_s);
}

void ProgressoPdfDialog::chiudi() {
    m_chiudibile = true;
    close();
}

void ProgressoPdfDialog::closeEvent(QCloseEvent* e) {
    if (m_chiudibile) QDialog::closeEvent(e);
    else e->ignore();
}

void ProgressoPdfDialog::reject() {
    if (m_chiudibile) QDialog::reject();
}

}  // namespace zok
