// The safety copy after a save, and the restore window.
#include "gui/dialogs/restore_dialog.h"
#include "config.h"
#include "gui/main_window.h"
#include "gui/ambiente_finestra.h"
#include "utils/db.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace zok;

namespace {

QsoList genera(int n, const QString& pre = QStringLiteral("K")) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", pre + QString::number(i)}, {"qso_date", "20240101"},
                        {"time_on", QStringLiteral("%1").arg(i % 60, 4, 10, QLatin1Char('0'))}, {"band", "20m"},
                        {"mode", "SSB"}, {"comment", "ciao"}});
    return l;
}

bool attendi(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 20000) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

using Ambiente = test::AmbienteFinestra;

using test::salva_png;

}  // namespace

TEST(MirrorDb, CopiaNelDatabaseDelProfiloEStato) {
    Ambiente a;
    a.app.profilo_attivo = QStringLiteral("Stazione Casa");
    // The database it had under its name without the mark is taken over.
    const QString prima = QDir(a.app._cartella_backup()).filePath("StazioneCasa.sqlite");
    ASSERT_TRUE(mirror_db(prima, genera(2)));
    a.app._mirror_db_async(a.tmp.path("log.adi"), genera(3));
    EXPECT_EQ(a.app.lbl_status->text(), T("db_mirror_corso"));
    // Switching profile right after the save: the copy still goes to the
    // database of the profile that saved.
    a.app.profilo_attivo = QStringLiteral("Altro");
    ASSERT_TRUE(attendi([&] { return a.app._mirror_conclusi == 1; }));
    EXPECT_EQ(a.app.lbl_status->text(), T("db_mirror_ok"));
    const QString db = QDir(a.app._cartella_backup()).filePath(nome_file_db(QStringLiteral("Stazione Casa"), {}));
    EXPECT_NE(db, prima);
    EXPECT_EQ(info_db(db).righe, 3);
    EXPECT_EQ(info_db(db + ".bak1").righe, 3);
    EXPECT_EQ(info_db(db + ".bak2").righe, 2);
    EXPECT_FALSE(QFileInfo::exists(prima));
    EXPECT_FALSE(QFileInfo::exists(QDir(a.app._cartella_backup()).filePath("Altro.sqlite")));
}

TEST(MirrorDb, DueSalvataggiVeloziFinisconoColPiuNuovo) {
    Ambiente a;
    a.app.profilo_attivo = QStringLiteral("Casa");
    QsoList log = genera(20000, QStringLiteral("OLD"));
    a.app._mirror_db_async(a.tmp.path("log.adi"), log);
    // The log changes right after the first save: the first copy keeps its snapshot.
    log[0]->set(u"call", QStringLiteral("MODIFICATO"));
    a.app._mirror_db_async(a.tmp.path("log.adi"), genera(7, QStringLiteral("NEW")));
    ASSERT_TRUE(attendi([&] {
        return a.app._mirror_conclusi >= 1 && a.app.lbl_status->text() == T("db_mirror_ok") &&
               info_db(QDir(a.app._cartella_backup()).filePath("Casa.sqlite")).righe == 7;
    }));
    // Let any copy still waiting finish: the newer state must stay.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QCoreApplication::processEvents();
    const QsoList r = leggi_qsos(QDir(a.app._cartella_backup()).filePath("Casa.sqlite"));
    ASSERT_EQ(r.size(), 7);
    EXPECT_TRUE(r[0]->get(u"call").startsWith(QLatin1String("NEW")));
}

TEST(MirrorDb, CopiaFallitaNellaRigaDiStato) {
    Ambiente a;
    a.app.profilo_attivo = QStringLiteral("Casa");
    // The database's place is taken by a folder.
    QDir().mkpath(QDir(a.app._cartella_backup()).filePath("Casa.sqlite/x"));
    a.app._mirror_db_async(a.tmp.path("log.adi"), genera(2));
    ASSERT_TRUE(attendi([&] { return a.app._mirror_conclusi == 1; }));
    EXPECT_EQ(a.app.lbl_status->text(), T("db_mirror_ko"));
}

TEST(Ripristino, ElencoRipristinoEUndo) {
    Ambiente a;
    const QString cartella = a.app._cartella_backup();
    ASSERT_TRUE(mirror_db(QDir(cartella).filePath("Casa.sqlite"), genera(4)));
    ASSERT_TRUE(mirror_db(QDir(cartella).filePath("Casa.sqlite"), genera(5)));
    {
        QFile f(QDir(cartella).filePath("rotto.sqlite"));
        f.open(QIODevice::WriteOnly);
        f.write("non un database");
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    a.app.qsos_caricati = genera(2, QStringLiteral("ORIG"));
    const QsoList prima = a.app.qsos_caricati;

    a.app.ripristina_da_backup();
    auto* d = a.app.findChild<RestoreDialog*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    ASSERT_EQ(d->tabella->rowCount(), 4);
    EXPECT_EQ(d->tabella->item(0, 0)->text(), u"rotto.sqlite");  // newest first
    EXPECT_EQ(d->tabella->item(0, 1)->text(), u"?");
    EXPECT_EQ(d->lbl_vuoto, nullptr);
    d->resize(640, 460);
    salva_png(d, "restore.png");

    // Restore without a selection does nothing.
    d->btn_ripristina->click();
    EXPECT_TRUE(a.prompt.domande.isEmpty());

    // A file that is not a database: error, log kept.
    d->tabella->selectRow(0);
    d->btn_ripristina->click();
    ASSERT_NE(a.prompt.ultima("errore"), nullptr);
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, T("errore"));
    EXPECT_EQ(a.app.qsos_caricati, prima);
    EXPECT_FALSE(a.app._log_modificato);

    // No to the question changes nothing.
    const int riga_casa = int(d->percorsi.indexOf(QDir(cartella).absoluteFilePath("Casa.sqlite")));
    ASSERT_GE(riga_casa, 0);
    EXPECT_EQ(d->tabella->item(riga_casa, 1)->text(), u"5");
    d->tabella->selectRow(riga_casa);
    d->btn_ripristina->click();
    EXPECT_EQ(a.prompt.ultima("si_no")->testo, T("msg_conferma_ripristino", {{"n", 5}, {"f", "Casa.sqlite"}}));
    EXPECT_EQ(a.app.qsos_caricati, prima);

    // Yes: the log is replaced, with an undo step.
    a.prompt.si_no.enqueue(true);
    d->btn_ripristina->click();
    EXPECT_EQ(a.app.qsos_caricati.size(), 5);
    EXPECT_EQ(a.app.qsos_caricati[0]->nomi(),
              QStringList({"call", "qso_date", "time_on", "band", "mode", "comment"}));
    EXPECT_EQ(a.app.qsos_filtrati, a.app.qsos_caricati);
    EXPECT_TRUE(a.app._log_modificato);
    EXPECT_EQ(a.prompt.ultima("info")->testo, T("msg_ripristino_ok", {{"n", 5}, {"f", "Casa.sqlite"}}));
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(a.app._undo_stack.size(), 1);
    a.app.qsos_caricati = a.app._undo_stack.takeLast();
    EXPECT_EQ(a.app.qsos_caricati, prima);
}

TEST(Ripristino, CartellaVuotaEScegliFile) {
    Ambiente a;
    a.app.ripristina_da_backup();
    auto* d = a.app.findChild<RestoreDialog*>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tabella->rowCount(), 0);
    ASSERT_NE(d->lbl_vuoto, nullptr);
    EXPECT_EQ(d->lbl_vuoto->text(), T("msg_no_backup", {{"p", a.app._cartella_backup()}}));
    d->resize(640, 460);
    salva_png(d, "restore_vuoto.png");

    // Another folder: the chooser opens in the backup folder.
    const QString altro = a.tmp.path("altro.sqlite");
    ASSERT_TRUE(mirror_db(altro, genera(3)));
    a.prompt.file.enqueue(altro);
    a.prompt.si_no.enqueue(true);
    d->btn_sfoglia->click();
    EXPECT_EQ(a.prompt.ultima("apri_file")->testo, a.app._cartella_backup());
    EXPECT_EQ(a.app.qsos_caricati.size(), 3);
}

TEST(MirrorDb, DatabaseDanneggiatoMessoDaParteEDettoUnaVolta) {
    Ambiente a;
    a.app.profilo_attivo = QStringLiteral("Casa");
    const QString db = QDir(a.app._cartella_backup()).filePath("Casa.sqlite");
    a.tmp.scrivi(QDir(a.tmp.path()).relativeFilePath(db), "non sono un database");
    a.app._mirror_db_async(a.tmp.path("log.adi"), genera(3));
    ASSERT_TRUE(attendi([&] { return a.app._mirror_conclusi == 1; }));
    EXPECT_EQ(a.app.lbl_status->text(), T("db_mirror_ok"));
    ASSERT_EQ(a.prompt.conta("avviso"), 1);
    EXPECT_TRUE(a.prompt.ultima("avviso")->testo.contains("Casa.sqlite.corrupt-"))
        << a.prompt.ultima("avviso")->testo.toStdString();
    EXPECT_EQ(info_db(db).righe, 3);

    a.app._mirror_db_async(a.tmp.path("log.adi"), genera(4));
    ASSERT_TRUE(attendi([&] { return a.app._mirror_conclusi == 2; }));
    EXPECT_EQ(a.prompt.conta("avviso"), 1);
    EXPECT_EQ(info_db(db).righe, 4);
}
