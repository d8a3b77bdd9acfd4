// The restore window.
#include "gui/dialogs/restore_dialog.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "utils/db.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zok {

RestoreDialog::RestoreDialog(QWidget* parent, const QString& cartella, Ripristina ripristina)
    : QDialog(parent), m_cartella(cartella), m_ripristina(std::move(ripristina)) {
    setWindowTitle(T("ttl_ripristina"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(640, 460);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    auto* titolo = new QLabel(T("ttl_ripristina"), this);
    QFont ft = titolo->font();
    ft.setPointSize(15);
    ft.setBold(true);
    titolo->setFont(ft);
    v->addWidget(titolo);

    auto grigia = [this](const QString& testo) {
        auto* l = new QLabel(testo, this);
        QFont f = l->font();
        f.setPointSize(11);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: gray;"));
        l->setWordWrap(true);
        l->setMaximumWidth(580);
        return l;
    };
    v->addWidget(grigia(T("hint_ripristina")));

    const QList<VoceBackup> voci = elenca_backup(cartella);
    tabella = new QTableWidget(int(voci.size()), 3, this);
    tabella->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("QSO"), QStringLiteral("Data")});
    tabella->verticalHeader()->hide();
    tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tabella->setColumnWidth(0, 320);
    tabella->setColumnWidth(1, 70);
    tabella->setColumnWidth(2, 150);
    tabella->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tabella->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < int(voci.size()); ++i) {
        const VoceBackup& b = voci[i];
        percorsi << b.path;
        const QString data = b.mtime ? QDateTime::fromSecsSinceEpoch(b.mtime).toLocalTime().toString(
                                           QStringLiteral("dd/MM/yyyy HH:mm"))
                                     : QStringLiteral("?");
        const QString celle[] = {b.nome, b.righe ? QString::number(*b.righe) : QStringLiteral("?"), data};
        for (int c = 0; c < 3; ++c) {
            auto* it = new QTableWidgetItem(celle[c]);
            it->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
            tabella->setItem(i, c, it);
        }
    }
    // Ten rows high at most; it gives way when the window is shorter.
    tabella->verticalHeader()->setDefaultSectionSize(24);
    const int bordo = tabella->horizontalHeader()->sizeHint().height() + 2 * tabella->frameWidth();
    tabella->setMinimumHeight(bordo + 3 * 24);
    tabella->setMaximumHeight(bordo + 10 * 24);
    connect(tabella, &QTableWidget::cellDoubleClicked, this, [this](int riga, int) {
        if (riga >= 0 && riga < percorsi.size()) _ripristina(percorsi[riga]);
    });
    v->addWidget(tabella, 1);

    if (voci.isEmpty()) {
        lbl_vuoto = grigia(T("msg_no_backup", {{"p", cartella}}));
        v->addWidget(lbl_vuoto);
    }

    auto* h = new QHBoxLayout();
    btn_ripristina = new QPushButton(T("btn_ripristina"), this);
    btn_ripristina->setFixedHeight(36);
    btn_ripristina->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1f7a4d; color: white; font-weight: bold; font-size: 12pt; border: none;"
        " border-radius: 4px; } QPushButton:hover { background: #18613c; }"));
    btn_sfoglia = new QPushButton(T("btn_sfoglia_cart"), this);
    btn_sfoglia->setFixedWidth(150);
    btn_sfoglia->setFixedHeight(36);
    // The neutral colour of the toolbar buttons.
    theme_manager().registra(btn_sfoglia, [](bool scuro) {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; }")
            .arg(scuro ? QStringLiteral("#253043") : QStringLiteral("#D4DCE6"), theme::TEXT.per(scuro));
    });
    btn_chiudi = new QPushButton(T("btn_chiudi"), this);
    btn_chiudi->setFixedWidth(90);
    btn_chiudi->setFixedHeight(36);
    btn_chiudi->setStyleSheet(
        QStringLiteral("QPushButton { background: #718096; color: white; border: none; border-radius: 4px; }"));
    connect(btn_ripristina, &QPushButton::clicked, this, [this] { _ripristina_selezionato(); });
    connect(btn_sfoglia, &QPushButton::clicked, this, [this] { _sfoglia(); });
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    h->addWidget(btn_ripristina, 1);
    h->addWidget(btn_sfoglia);
    h->addWidget(btn_chiudi);
    v->addLayout(h);
}

void RestoreDialog::_ripristina_selezionato() {
    const auto sel = tabella->selectionModel()->selectedRows();
    if (sel.isEmpty()) return;
    const int riga = sel.first().row();
    if (riga >= 0 && riga < percorsi.size()) _ripristina(percorsi[riga]);
}

void RestoreDialog::_sfoglia() {
    const QString p = prompter().apri_file(this, T("ttl_ripristina"), m_cartella,
                                           {{QStringLiteral("Database"), QStringLiteral("*.sqlite *.bak*")},
                                            {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}});
    if (!p.isEmpty()) _ripristina(p);
}

void RestoreDialog::_ripristina(const QString& path) {
    if (!m_ripristina) return;
    const std::optional<QString> ok = m_ripristina(path, this);
    if (!ok) return;
    QWidget* sopra = parentWidget();
    accept();
    prompter().informazione(sopra, T("successo"), *ok);
}

}  // namespace zok
