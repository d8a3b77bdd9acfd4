#pragma once
// The backup-folder chooser: shows the current backup folder, offers the cloud
// folders found on this computer and lets the operator pick any other folder.

#include "utils/settings.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

namespace zok {

class BackupFolderDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackupFolderDialog(QWidget* parent = nullptr, const QList<CartellaCloud>& cloud = rileva_cloud());

    // Stores `path` as the backup folder and confirms it; a failed write of the
    // settings is reported and the old folder stays in effect.
    void imposta(const QString& path);
    // Asks for a folder, starting in the current one; a cancelled choice changes nothing.
    void sfoglia();
    // Re-reads the current backup folder into its line.
    void aggiorna_attuale();

    QLabel* lbl_attuale = nullptr;
    QLabel* lbl_cloud = nullptr;  // none when no cloud folder was found
    QList<QPushButton*> btn_cloud;
    QPushButton* btn_sfoglia = nullptr;
    QPushButton* btn_chiudi = nullptr;
};

// Opens the chooser over `parent` and waits until it is closed.
void imposta_cartella_backup(QWidget* parent);

}  // namespace zok
