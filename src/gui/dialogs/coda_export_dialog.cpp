#include "gui/dialogs/coda_export_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

CodaExportDialog::CodaExportDialog(BrannocApp* app) : QDialog(app), m_app(app) {
    setWindowTitle(QStringLiteral("📋 Coda export"));
    setModal(true);
    resize(600, 480);
    auto* v = new QVBoxLayout(this);
    auto* titolo =
        new QLabel(QStringLiteral("📋 Coda export — %1 QSO").arg(app->_coda_export.size()), this);
    titolo->setObjectName(QStringLiteral("coda_titolo"));
    QFont f = titolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    titolo->setFont(f);
    v->addWidget(titolo);
    auto* nota = new QLabel(T("dv_coda_resta"), this);
    colora_testo(nota, theme::LINK);
    v->addWidget(nota);

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    auto* lista = new QWidget(scorri);
    m_righe = new QVBoxLayout(lista);
    m_righe->setContentsMargins(4, 4, 4, 4);
    m_righe->setSpacing(2);
    scorri->setWidget(lista);
    v->addWidget(scorri, 1);

    auto* bottoni = new QHBoxLayout;
    m_esporta = new QPushButton(QStringLiteral("📤 Esporta selezione ▾"), this);
    m_esporta->setObjectName(QStringLiteral("coda_esporta"));
    colora_bottone(m_esporta, theme::PRIMARY, theme::PRIMARY, QStringLiteral("padding: 5px 12px;"));
    connect(m_esporta, &QPushButton::clicked, this, [this] { m_app->_menu_esporta_selezione_sotto(m_esporta); });
    auto* vuota = new QPushButton(QStringLiteral("🗑 Svuota coda"), this);
    vuota->setObjectName(QStringLiteral("coda_svuota"));
    colora_bottone(vuota, theme::WARNING_H, theme::WARNING_H, QStringLiteral("padding: 5px 12px;"));
    connect(vuota, &QPushButton::clicked, this, [this] { svuota(); });
    auto* chiudi = new QPushButton(T("cm_chiudi"), this);
    chiudi->setObjectName(QStringLiteral("coda_chiudi"));
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addWidget(m_esporta);
    bottoni->addWidget(vuota);
    bottoni->addStretch(1);
    bottoni->addWidget(chiudi);
    v->addLayout(bottoni);
    ridisegna();
    // An export from the menu empties the queue when it ends.
    connect(app, &BrannocApp::tree_aggiornato, this, [this] {
        if (m_app->_coda_export.isEmpty()) accept();
        else ridisegna();
    });
}

QString CodaExportDialog::testo_riga(const QsoRecord& q) {
    const QString d = q.get(campi::QSO_DATE);
    const QString data = d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4) : d;
    QString t = q.get(campi::CALL).toUpper() + QStringLiteral("  —  ") + data + u' ' + q.get(campi::TIME_ON).left(4) +
                QStringLiteral("  —  ") + q.get(campi::BAND).toUpper() + u'/' + q.get(campi::MODE).toUpper();
    const QString sat = q.get(u"sat_name");
    if (!sat.isEmpty()) t += QStringLiteral("  —  🛰 ") + sat;
    return t;
}

void CodaExportDialog::ridisegna() {
    while (QLayoutItem* it = m_righe->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();  // its ✕ may be the button being clicked
        }
        delete it;
    }
    const QsoList& coda = m_app->_coda_export.lista();
    for (int i = 0; i < coda.size(); ++i) {
        auto* riga = new QWidget;
        riga->setObjectName(QStringLiteral("coda_riga"));
        auto* h = new QHBoxLayout(riga);
        h->setContentsMargins(4, 1, 4, 1);
        auto* testo = new QLabel(testo_riga(*coda[i]), riga);
        testo->setTextFormat(Qt::PlainText);  // the QSO's own fields
        testo->setFont(QFont(QStringLiteral("Consolas"), 10));
        h->addWidget(testo, 1);
        auto* x = new QPushButton(QStringLiteral("✕"), riga);
        x->setObjectName(QStringLiteral("coda_x"));
        x->setFixedWidth(28);
        connect(x, &QPushButton::clicked, this, [this, i] { rimuovi(i); });
        h->addWidget(x);
        m_righe->addWidget(riga);
    }
    m_righe->addStretch(1);
}

void CodaExportDialog::rimuovi(int i) {
    const QsoList& coda = m_app->_coda_export.lista();
    if (i < 0 || i >= coda.size()) return;
    const QsoPtr q = coda[i];
    m_app->_rimuovi_da_coda(q);
    if (m_app->_coda_export.isEmpty()) {
        accept();
        return;
    }
    ridisegna();
}

void CodaExportDialog::svuota() {
    m_app->_deseleziona_qso();
    accept();
}

}  // namespace zok
