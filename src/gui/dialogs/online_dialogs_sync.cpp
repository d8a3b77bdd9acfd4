#include "gui/dialogs/online_dialogs_sync.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "gui/theme_manager.h"
#include "platform/pianificatore.h"
#include "platform/prompts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {

QFrame* scheda(QWidget* genitore, const QString& titolo, QVBoxLayout*& dentro) {
    auto* f = new QFrame(genitore);
    f->setObjectName(QStringLiteral("scheda_sync"));
    theme_manager().registra(f, [](bool scuro) {
        return QStringLiteral("QFrame#scheda_sync { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(theme::CARD.per(scuro), theme::LINE.per(scuro));
    });
    dentro = new QVBoxLayout(f);
    dentro->setContentsMargins(14, 10, 14, 10);
    dentro->setSpacing(6);
    auto* t = new QLabel(titolo, f);
    t->setStyleSheet(QStringLiteral("font-weight: bold;"));
    dentro->addWidget(t);
    return f;
}

}  // namespace

SyncCompletoDialog::SyncCompletoDialog(BrannocApp* app, const QList<bool>& spunte)
    : QDialog(app), m_app(app) {
    setObjectName(QStringLiteral("SyncCompletoDialog"));
    setWindowTitle(T("sync_titolo"));
    setModal(true);
    resize(440, 460);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 16);
    v->setSpacing(10);
    auto* titolo = new QLabel(T("sync_titolo"), this);
    titolo->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    v->addWidget(titolo);
    auto* hint = new QLabel(T("sync_hint"), this);
    hint->setWordWrap(true);
    hint->setMaximumWidth(390);
    colora_testo(hint, theme::TEXT_MUTED);
    v->addWidget(hint);

    QVBoxLayout* su = nullptr;
    QVBoxLayout* giu = nullptr;
    v->addWidget(scheda(this, T("sync_grp_up"), su));
    v->addWidget(scheda(this, T("sync_grp_dl"), giu));
    for (int i = 0; i < 6; ++i) {
        const AzioneSync& a = AZIONI_SYNC[i];
        auto* c = new QCheckBox(T(a.etichetta), this);
        c->setObjectName(QStringLiteral("sync_") + QLatin1String(a.chiave));
        c->setChecked(spunte.value(i, true));
        (a.upload ? su : giu)->addWidget(c);
        caselle << c;
    }
    v->addStretch(1);

    auto* riga = new QHBoxLayout;
    auto* avvia = new QPushButton(T("sync_avvia"), this);
    avvia->setObjectName(QStringLiteral("sync_avvia"));
    colora_bottone(avvia, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold; padding: 6px 18px;"));
    connect(avvia, &QPushButton::clicked, this, &SyncCompletoDialog::_avvia);
    auto* chiudi = new QPushButton(T("btn_chiudi"), this);
    chiudi->setObjectName(QStringLiteral("sync_chiudi"));
    colora_bottone(chiudi, theme::SECONDARY, theme::SECONDARY_H, QStringLiteral("padding: 6px 18px;"));
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    riga->addWidget(avvia, 1);
    riga->addWidget(chiudi);
    v->addLayout(riga);
}

void SyncCompletoDialog::_avvia() {
    nlohmann::ordered_json flags = nlohmann::ordered_json::object();
    QList<void (BrannocApp::*)()> da_aprire;
    for (int i = 0; i < 6; ++i) {
        const bool si = caselle[i]->isChecked();
        flags[AZIONI_SYNC[i].chiave] = si;
        if (si) da_aprire << AZIONI_SYNC[i].lancia;
    }
    _salva_sync_flags(*m_app, flags);
    if (da_aprire.isEmpty()) {
        prompter().informazione(this, T("sync_titolo"), T("sync_nessuno"));
        return;
    }
    accept();
    // On the main window's timers: each launcher runs as from the menu, with
    // its own checks, whether or not the window before it is still open.
    BrannocApp* app = m_app;
    for (int i = 0; i < da_aprire.size(); ++i) {
        const auto lancia = da_aprire[i];
        after(app, 100 + 500 * i, [app, lancia] { (app->*lancia)(); });
    }
}

}  // namespace zok
