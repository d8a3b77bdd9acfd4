#include "gui/dialogs/backup_folder_dialog.h"

#include "config.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;
using zok::test::PrompterFinto;

namespace {

struct Finestra {
    CartellaTemp tmp;
    PrompterFinto pr;
    QString cloud(const QString& rel) {
        const QString p = tmp.path(rel);
        QDir().mkpath(p);
        return p;
    }
    QString predefinita() const { return tmp.shell.cartella_programma() + QStringLiteral("/Backup"); }
};

}  // namespace

TEST(FinestraBackup, SenzaCloudNessunaRigaNePulsanti) {
    Finestra f;
    BackupFolderDialog dlg(nullptr, {});
    EXPECT_EQ(dlg.windowTitle(), "Cartella backup (DB e copie)");
    EXPECT_EQ(dlg.lbl_cloud, nullptr);
    EXPECT_TRUE(dlg.btn_cloud.isEmpty());
    EXPECT_EQ(dlg.lbl_attuale->text(), QStringLiteral("Cartella attuale:\n") + f.predefinita());
    EXPECT_TRUE(QFileInfo(f.predefinita()).isDir());
}

TEST(FinestraBackup, PulsanteCloudImpostaLaCartellaDentroIlCloud) {
    Finestra f;
    const QString od = f.cloud(QStringLiteral("OneDrive"));
    const QString db = f.cloud(QStringLiteral("Dropbox"));
    BackupFolderDialog dlg(nullptr, {{QStringLiteral("Dropbox"), db}, {QStringLiteral("OneDrive"), od}});
    ASSERT_NE(dlg.lbl_cloud, nullptr);
    ASSERT_EQ(dlg.btn_cloud.size(), 2);
    EXPECT_EQ(dlg.btn_cloud[1]->text(), "☁ OneDrive");
    dlg.btn_cloud[1]->click();
    const QString atteso = od + QStringLiteral("/ADIF_ZOK_Backup");
    EXPECT_TRUE(QFileInfo(atteso).isDir());
    EXPECT_EQ(cartella_backup(), atteso);
    EXPECT_EQ(dlg.lbl_attuale->text(), QStringLiteral("Cartella attuale:\n") + atteso);
    ASSERT_EQ(f.pr.conta(QStringLiteral("info")), 1);
    EXPECT_EQ(f.pr.domande.last().titolo, "Cartella backup (DB e copie)");
    EXPECT_EQ(f.pr.domande.last().testo, QStringLiteral("Cartella backup impostata:\n") + atteso);
}

TEST(FinestraBackup, SfogliaPartendoDallaCartellaAttuale) {
    Finestra f;
    BackupFolderDialog dlg(nullptr, {});
    dlg.btn_sfoglia->click();  // cancelled: nothing changes
    ASSERT_EQ(f.pr.conta(QStringLiteral("cartella")), 1);
    EXPECT_EQ(f.pr.domande.last().testo, f.predefinita());
    EXPECT_EQ(f.pr.conta(QStringLiteral("info")), 0);
    EXPECT_FALSE(QFileInfo::exists(f.tmp.shell.cartella_programma() + QStringLiteral("/impostazioni.json")));

    const QString scelta = f.tmp.path(QStringLiteral("scelta"));
    f.pr.file.enqueue(scelta);
    dlg.btn_sfoglia->click();
    EXPECT_EQ(cartella_backup(), scelta);
    EXPECT_EQ(dlg.lbl_attuale->text(), QStringLiteral("Cartella attuale:\n") + scelta);
    EXPECT_EQ(f.pr.conta(QStringLiteral("info")), 1);
}

TEST(FinestraBackup, ScritturaFallitaNonConfermata) {
    Finestra f;
    BackupFolderDialog dlg(nullptr, {});
    // Neither the program folder nor the fallback can hold the settings file.
    const QString file = f.tmp.scrivi(QStringLiteral("un_file"), "x");
    f.tmp.shell.m_programma = file + QStringLiteral("/prog");
    f.tmp.scrivi(QStringLiteral("appdata/ADIF_ZOK"), "a file, not a folder");
    dlg.imposta(f.tmp.path(QStringLiteral("nuova")));
    EXPECT_EQ(f.pr.conta(QStringLiteral("info")), 0);
    ASSERT_EQ(f.pr.conta(QStringLiteral("errore")), 1);
    EXPECT_TRUE(f.pr.domande.last().testo.startsWith(QStringLiteral("Impossibile salvare la cartella backup:\n")));
    EXPECT_FALSE(QFileInfo::exists(f.tmp.path(QStringLiteral("nuova"))));
    EXPECT_FALSE(dlg.lbl_attuale->text().contains(QStringLiteral("nuova")));
}

TEST(FinestraBackup, Immagine) {
    Finestra f;
    BackupFolderDialog dlg(nullptr, {{QStringLiteral("Dropbox"), f.cloud(QStringLiteral("Dropbox"))},
                                     {QStringLiteral("Google Drive"), f.cloud(QStringLiteral("GD"))},
                                     {QStringLiteral("OneDrive"), f.cloud(QStringLiteral("OD"))}});
    dlg.show();
    const QString png = qEnvironmentVariable("ZOK_PNG_DIR");
    if (!png.isEmpty()) dlg.grab().save(png + QStringLiteral("/backup_folder_dialog.png"));
    EXPECT_EQ(dlg.size(), QSize(560, 360));
    EXPECT_EQ(dlg.btn_sfoglia->height(), 36);
    EXPECT_EQ(dlg.btn_chiudi->width(), 100);
    EXPECT_EQ(dlg.btn_cloud[0]->width(), 140);

    // The neutral browse button follows a dark palette.
    const QPalette chiaro = QApplication::palette();
    QPalette scuro = chiaro;
    scuro.setColor(QPalette::Window, QColor(QStringLiteral("#1A202C")));
    scuro.setColor(QPalette::WindowText, QColor(QStringLiteral("#E2E8F0")));
    QApplication::setPalette(scuro);
    BackupFolderDialog buio(nullptr, {});
    EXPECT_TRUE(buio.btn_sfoglia->styleSheet().contains(QStringLiteral("#253043")));
    EXPECT_TRUE(dlg.btn_sfoglia->styleSheet().contains(QStringLiteral("#D4DCE6")));
    buio.show();
    if (!png.isEmpty()) buio.grab().save(png + QStringLiteral("/backup_folder_dialog_dark.png"));
    QApplication::setPalette(chiaro);
}
