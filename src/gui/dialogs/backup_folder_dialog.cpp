#include "gui/dialogs/backup_folder_dialog.h"

#include "config.h"
#include "platform/prompts.h"

#include <QTextDocument>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {

bool tema_scuro(const QWidget* w) { return w->palette().color(QPalette::Window).lightness() < 128; }

QString stile_pulsante(const QString& sfondo, const QString& testo) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:4px;padding:4px 10px;}"
                          "QPushButton:hover{border:1px solid %2;}")
        .arg(sfondo, testo);
}

}  // namespace

BackupFolderDialog::BackupFolderDialog(QWidget* parent, const QList<CartellaCloud>& cloud) : QDialog(parent) {
    setWindowTitle(T("ttl_backup"));
    setModal(true);
    resize(560, 360);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->setSpacing(8);

    auto* titolo = new QLabel(T("ttl_backup"), this);
    QFont ft = titolo->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.25);
    titolo->setFont(ft);
    lay->addWidget(titolo);

    auto* hint = new QLabel(T("hint_backup_cloud"), this);
    hint->setWordWrap(true);
    hint->setMaximumWidth(500);
    hint->setStyleSheet(QStringLiteral("color:grey;"));
    lay->addWidget(hint);

    lbl_attuale = new QLabel(this);
    lbl_attuale->setWordWrap(true);
    lbl_attuale->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fb = lbl_attuale->font();
    fb.setBold(true);
    lbl_attuale->setFont(fb);
    lay->addWidget(lbl_attuale);

    if (!cloud.isEmpty()) {
        lbl_cloud = new QLabel(T("lbl_cloud_trovati"), this);
        lay->addWidget(lbl_cloud);
        auto* riga = new QHBoxLayout;
        for (const CartellaCloud& c : cloud) {
            auto* b = new QPushButton(QStringLiteral("☁ ") + c.etichetta, this);
            b->setFixedWidth(140);
            b->setToolTip(Qt::convertFromPlainText(QDir::toNativeSeparators(c.path)));
            connect(b, &QPushButton::clicked, this, [this, c] { imposta(destinazione_cloud(c)); });
            riga->addWidget(b);
            btn_cloud << b;
        }
        riga->addStretch();
        lay->addLayout(riga);
    }
    lay->addStretch();

    const bool scuro = tema_scuro(this);
    btn_sfoglia = new QPushButton(T("btn_sfoglia_cart"), this);
    btn_sfoglia->setFixedHeight(36);
    btn_sfoglia->setStyleSheet(scuro ? stile_pulsante(QStringLiteral("#253043"), QStringLiteral("#E2E8F0"))
                                     : stile_pulsante(QStringLiteral("#D4DCE6"), QStringLiteral("#1A202C")));
    connect(btn_sfoglia, &QPushButton::clicked, this, &BackupFolderDialog::sfoglia);
    lay->addWidget(btn_sfoglia);

    auto* fondo = new QHBoxLayout;
    fondo->addStretch();
    btn_chiudi = new QPushButton(T("btn_chiudi"), this);
    btn_chiudi->setFixedWidth(100);
    btn_chiudi->setStyleSheet(stile_pulsante(QStringLiteral("#718096"), QStringLiteral("white")));
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::accept);
    fondo->addWidget(btn_chiudi);
    lay->addLayout(fondo);

    aggiorna_attuale();
}

void BackupFolderDialog::aggiorna_attuale() {
    lbl_attuale->setText(T("lbl_backup_att", {{"p", QDir::toNativeSeparators(cartella_backup())}}));
}

void BackupFolderDialog::imposta(const QString& path) {
    QString errore;
    const bool ok = imposta_backup_dir(path, &errore, this);
    aggiorna_attuale();
    if (!ok) {
        prompter().errore(this, T("ttl_backup"),
                          T("msg_backup_non_salvata", {{"p", QDir::toNativeSeparators(path)}, {"e", errore}}));
        return;
    }
    prompter().informazione(this, T("ttl_backup"), T("msg_backup_impostata", {{"p", QDir::toNativeSeparators(path)}}));
}

void BackupFolderDialog::sfoglia() {
    const QString scelta = prompter().scegli_cartella(this, T("ttl_backup"), cartella_backup());
    if (!scelta.isEmpty()) imposta(scelta);
}

void imposta_cartella_backup(QWidget* parent) {
    BackupFolderDialog dlg(parent);
    dlg.exec();
}

}  // namespace zok
