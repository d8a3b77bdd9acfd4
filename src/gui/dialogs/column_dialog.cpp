#include "gui/dialogs/column_dialog.h"

#include "config.h"
#include "gui/qso_table_model.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

ColonneDialog::ColonneDialog(QWidget* parent, const QStringList& ordine, const QSet<QString>& nascoste, Salva salva)
    : QDialog(parent), m_ordine(ordine), m_salva(std::move(salva)) {
    setWindowTitle(QStringLiteral("📋 Personalizza colonne griglia"));
    setModal(true);
    resize(400, 520);
    setMinimumWidth(400);
    setMaximumWidth(400);
    for (const QString& id : m_ordine) m_visibile[id] = !nascoste.contains(id);

    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(QStringLiteral("📋 Colonne della griglia principale"), this);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    v->addWidget(titolo);
    v->addWidget(new QLabel(T("dv_spunta_mostra"), this));

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    m_lista = new QWidget(scorri);
    m_righe = new QVBoxLayout(m_lista);
    m_righe->setContentsMargins(4, 4, 4, 4);
    m_righe->setSpacing(2);
    scorri->setWidget(m_lista);
    v->addWidget(scorri, 1);

    auto* bottoni = new QHBoxLayout;
    auto* applica_btn = new QPushButton(QStringLiteral("✔ Applica"), this);
    applica_btn->setObjectName(QStringLiteral("btn_applica"));
    colora_bottone(applica_btn, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("padding: 5px 14px;"));
    connect(applica_btn, &QPushButton::clicked, this, [this] { applica(); });
    auto* annulla = new QPushButton(T("cm_annulla"), this);
    annulla->setObjectName(QStringLiteral("btn_annulla"));
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addStretch(1);
    bottoni->addWidget(applica_btn);
    bottoni->addWidget(annulla);
    v->addLayout(bottoni);
    ridisegna();
}

void ColonneDialog::ridisegna() {
    while (QLayoutItem* it = m_righe->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete it;
    }
    m_caselle.clear();
    for (int i = 0; i < m_ordine.size(); ++i) {
        const QString id = m_ordine[i];
        const int c = colonna_da_id(id);
        auto* riga = new QWidget(m_lista);
        auto* h = new QHBoxLayout(riga);
        h->setContentsMargins(0, 0, 0, 0);
        auto* cb = new QCheckBox(c >= 0 ? COLONNE_DEF()[c].intestazione : id, riga);
        cb->setObjectName(QStringLiteral("cb_") + id);
        cb->setChecked(m_visibile.value(id, true));
        if (id == u"n") {
            cb->setChecked(true);
            cb->setEnabled(false);
        }
        connect(cb, &QCheckBox::toggled, this, [this, id](bool on) { m_visibile[id] = on; });
        m_caselle.insert(id, cb);
        auto* su = new QPushButton(QStringLiteral("↑"), riga);
        su->setFixedWidth(28);
        connect(su, &QPushButton::clicked, this, [this, i] { sposta(i, -1); });
        auto* giu = new QPushButton(QStringLiteral("↓"), riga);
        giu->setFixedWidth(28);
        connect(giu, &QPushButton::clicked, this, [this, i] { sposta(i, +1); });
        h->addWidget(cb, 1);
        h->addWidget(su);
        h->addWidget(giu);
        m_righe->addWidget(riga);
    }
    m_righe->addStretch(1);
}

void ColonneDialog::sposta(int i, int passo) {
    const int j = i + passo;
    if (i < 0 || j < 0 || i >= m_ordine.size() || j >= m_ordine.size()) return;
    m_ordine.swapItemsAt(i, j);
    ridisegna();
}

QStringList ColonneDialog::nascoste() const {
    QStringList out;
    for (const QString& id : m_ordine)
        if (id != u"n" && !m_visibile.value(id, true)) out << id;
    return out;
}

void ColonneDialog::applica() {
    if (!m_salva || m_salva(m_ordine, nascoste())) accept();
}

}  // namespace zok
