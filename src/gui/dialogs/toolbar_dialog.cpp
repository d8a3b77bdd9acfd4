#include "gui/dialogs/toolbar_dialog.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zok {

ToolbarDialog::ToolbarDialog(QWidget* parent, const Gruppo& riga1, const Gruppo& riga2, Applica applica)
    : QDialog(parent), m_applica(std::move(applica)) {
    setWindowTitle(QStringLiteral("🎛 Personalizza toolbar"));
    setModal(true);
    resize(420, 520);
    // Resizable in height only.
    setMinimumWidth(420);
    setMaximumWidth(420);

    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(QStringLiteral("🎛 Personalizza toolbar"), this);
    QFont f = titolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    titolo->setFont(f);
    v->addWidget(titolo);
    auto* suggerimento = new QLabel(T("dv_spunta_pulsanti"), this);
    suggerimento->setWordWrap(true);
    v->addWidget(suggerimento);

    m_schede = new QTabWidget(this);
    const std::pair<const Gruppo*, const char*> gruppi[] = {{&riga1, "Riga 1 — File"},
                                                            {&riga2, "Riga 2 — Esporta/QSL"}};
    int n = 1;
    for (const auto& [g, nome] : gruppi) {
        Lista& l = lista(n);
        l.voci = g->voci;
        for (const auto& [id, breve] : l.voci) l.visibile[id] = !g->nascosti.contains(id);
        auto* scorri = new QScrollArea(m_schede);
        scorri->setWidgetResizable(true);
        l.contenitore = new QWidget(scorri);
        l.righe = new QVBoxLayout(l.contenitore);
        l.righe->setContentsMargins(4, 4, 4, 4);
        l.righe->setSpacing(2);
        scorri->setWidget(l.contenitore);
        m_schede->addTab(scorri, QString::fromUtf8(nome));
        ridisegna(n);
        ++n;
    }
    v->addWidget(m_schede, 1);

    auto* bottoni = new QHBoxLayout;
    auto* applica_btn = new QPushButton(QStringLiteral("✔ Applica"), this);
    applica_btn->setObjectName(QStringLiteral("btn_applica"));
    colora_bottone(applica_btn, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("padding: 5px 14px;"));
    connect(applica_btn, &QPushButton::clicked, this, [this] { this->applica(); });
    auto* annulla = new QPushButton(T("cm_annulla"), this);
    annulla->setObjectName(QStringLiteral("btn_annulla"));
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addStretch(1);
    bottoni->addWidget(applica_btn);
    bottoni->addWidget(annulla);
    v->addLayout(bottoni);
}

void ToolbarDialog::ridisegna(int riga) {
    Lista& l = lista(riga);
    while (QLayoutItem* it = l.righe->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete it;
    }
    l.caselle.clear();
    for (int i = 0; i < l.voci.size(); ++i) {
        const auto& [id, breve] = l.voci[i];
        auto* r = new QWidget(l.contenitore);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        auto* cb = new QCheckBox(breve, r);
        cb->setObjectName(QStringLiteral("cb_") + id);
        cb->setChecked(l.visibile.value(id, true));
        const QString chiave = id;
        connect(cb, &QCheckBox::toggled, this, [this, riga, chiave](bool on) { lista(riga).visibile[chiave] = on; });
        l.caselle.insert(id, cb);
        auto* su = new QPushButton(QStringLiteral("↑"), r);
        su->setFixedWidth(28);
        connect(su, &QPushButton::clicked, this, [this, riga, i] { sposta(riga, i, -1); });
        auto* giu = new QPushButton(QStringLiteral("↓"), r);
        giu->setFixedWidth(28);
        connect(giu, &QPushButton::clicked, this, [this, riga, i] { sposta(riga, i, +1); });
        h->addWidget(cb, 1);
        h->addWidget(su);
        h->addWidget(giu);
        l.righe->addWidget(r);
    }
    l.righe->addStretch(1);
}

void ToolbarDialog::sposta(int riga, int i, int passo) {
    Lista& l = lista(riga);
    const int j = i + passo;
    if (i < 0 || j < 0 || i >= l.voci.size() || j >= l.voci.size()) return;
    l.voci.swapItemsAt(i, j);
    ridisegna(riga);
}

QStringList ToolbarDialog::ordine(int riga) const {
    QStringList out;
    for (const auto& [id, breve] : lista(riga).voci) out << id;
    return out;
}

QStringList ToolbarDialog::nascosti(int riga) const {
    QStringList out;
    const Lista& l = lista(riga);
    for (const auto& [id, breve] : l.voci)
        if (!l.visibile.value(id, true)) out << id;
    return out;
}

QCheckBox* ToolbarDialog::casella(int riga, const QString& id) const { return lista(riga).caselle.value(id); }

void ToolbarDialog::applica() {
    if (!m_applica || m_applica(ordine(1), nascosti(1), ordine(2), nascosti(2))) accept();
}

}  // namespace zok
