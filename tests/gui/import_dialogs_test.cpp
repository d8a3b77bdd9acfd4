// The smart ADIF import through the main window: preview, selection list,
// add and replace, undo; the Log4OM and HRD commands.
#include "gui/dialogs/import_dialogs.h"
#include "config.h"
#include "gui/main_window.h"
#include "gui/ambiente_finestra.h"
#include "utils/adif.h"
#include "utils/db.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QApplication>
#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;

namespace {

const QString FIXTURE = QStringLiteral(ZOK_TEST_DATA "/import_blocchi.adi");

QsoList genera(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("G%1X").arg(i)}, {"qso_date", "20240101"},
                        {"time_on", QStringLiteral("%1").arg(i % 1440 / 60 * 100 + i % 60, 4, 10, QLatin1Char('0'))},
                        {"band", "20m"}, {"mode", "FT8"}});
    return l;
}

struct Ambiente : test::AmbienteFinestra {
    ImportAdifDialog* apri(const QString& path) {
        prompt.file.enqueue(path);
        app.importa_adif_intelligente();
        return app.findChild<ImportAdifDialog*>();
    }
};


using test::salva_png;

}  // namespace

TEST(ImportAdif, AnteprimaEAggiuntaAlLog) {
    Ambiente a;
    a.app.qsos_caricati = {nuovo_qso({{"call", "IK1AAA"}, {"qso_date", "20240301"}, {"time_on", "120100"},
                                      {"band", "20m"}, {"mode", "SSB"}})};
    const QsoList prima = a.app.qsos_caricati;
    ImportAdifDialog* d = a.apri(FIXTURE);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), T("imp_smart_titolo"));
    ASSERT_NE(d->tabella, nullptr);
    EXPECT_EQ(d->tabella->rowCount(), 9);
    EXPECT_EQ(d->tabella->item(1, 1)->text(), u"IK1AAA");
    EXPECT_EQ(d->tabella->item(1, 2)->text(), u"01/03/2024");
    EXPECT_EQ(d->lbl_selezionati->text(), u"9 / 9 selezionati");
    ASSERT_NE(d->rb_aggiungi, nullptr);
    EXPECT_TRUE(d->rb_aggiungi->isChecked());
    EXPECT_EQ(d->rb_aggiungi->text(), u"Aggiungi al log corrente (1 QSO)");
    EXPECT_TRUE(d->chk_dup->isChecked());
    d->resize(620, 680);
    salva_png(d, "import_preview.png");

    // A click flips a row; the log stays untouched until Import.
    d->_toggle(3);
    EXPECT_EQ(d->tabella->item(3, 0)->text(), u"☐");
    EXPECT_EQ(d->lbl_selezionati->text(), u"8 / 9 selezionati");
    EXPECT_EQ(a.app.qsos_caricati, prima);

    d->btn_importa->click();
    // Both IK1AAA of the file share the slot of the log's IK1AAA; the
    // left-out DL1X is not imported.
    EXPECT_EQ(a.app.qsos_caricati.size(), 1 + 6);
    EXPECT_EQ(a.app.qsos_caricati.count(prima[0]), 1);
    EXPECT_TRUE(a.app._log_modificato);
    EXPECT_EQ(a.app.qsos_filtrati, a.app.qsos_caricati);
    EXPECT_TRUE(a.app._undo_stack.isEmpty());  // adding removes nothing
    const auto* info = a.prompt.ultima("info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->titolo, T("imp_completato"));
    EXPECT_EQ(info->testo, QStringLiteral("Importati 6 QSO.\n2 duplicati saltati.\n\nTotale nel log: 7 QSO.\n"
                                          "Ricordati di salvare in ADIF."));
    // Sorted by date and time: the 2023 QSO first.
    EXPECT_EQ(a.app.qsos_caricati.first()->get(u"qso_date"), QString());
    EXPECT_FALSE(d->isVisible());
}

TEST(ImportAdif, SostituisciConUndoERevisioneCampi) {
    Ambiente a;
    a.app.qsos_caricati = genera(3);
    const QsoList prima = a.app.qsos_caricati;
    int riviste = -1;
    a.app._conferma_campi_fn = [&](const QsoList& q) {
        riviste = int(q.size());
        return 2;
    };
    ImportAdifDialog* d = a.apri(FIXTURE);
    ASSERT_NE(d, nullptr);
    d->rb_sostituisci->setChecked(true);
    d->btn_importa->click();
    EXPECT_EQ(a.app.qsos_caricati.size(), 8);  // repeats inside the file still skipped
    EXPECT_EQ(riviste, 8);
    ASSERT_EQ(a.app._undo_stack.size(), 1);
    EXPECT_EQ(a.app._undo_stack.last(), prima);
    EXPECT_TRUE(a.prompt.ultima("info")->testo.contains(QStringLiteral("Country/DXCC dedotti dal nominativo per 2 QSO")));
    // The undo snapshot gives the old log back.
    a.app.qsos_caricati = a.app._undo_stack.takeLast();
    EXPECT_EQ(test::chiamate(a.app.qsos_caricati), test::chiamate(prima));
}

TEST(ImportAdif, SenzaDuplicatiELogVuoto) {
    Ambiente a;
    ImportAdifDialog* d = a.apri(FIXTURE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rb_aggiungi, nullptr);
    EXPECT_TRUE(d->rb_sostituisci->isChecked());
    d->chk_dup->setChecked(false);
    d->btn_importa->click();
    EXPECT_EQ(a.app.qsos_caricati.size(), 9);
    EXPECT_TRUE(a.app._undo_stack.isEmpty());
}

TEST(ImportAdif, SelezioneVuotaAvvisaEResta) {
    Ambiente a;
    ImportAdifDialog* d = a.apri(FIXTURE);
    ASSERT_NE(d, nullptr);
    d->show();
    d->btn_nessuno->click();
    EXPECT_EQ(d->lbl_selezionati->text(), u"0 / 9 selezionati");
    d->btn_importa->click();
    EXPECT_EQ(a.prompt.ultima("avviso")->testo, T("msg_nessun_sel"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(a.app.qsos_caricati.isEmpty());
    d->btn_tutti->click();
    EXPECT_EQ(d->lbl_selezionati->text(), u"9 / 9 selezionati");
    d->btn_annulla->click();
    EXPECT_TRUE(a.app.qsos_caricati.isEmpty());
    EXPECT_FALSE(a.app._log_modificato);
}

TEST(ImportAdif, TremilaConListaTremilaeunoSenza) {
    Ambiente a;
    const QString p3000 = a.tmp.path("3000.adi");
    const QString p3001 = a.tmp.path("3001.adi");
    scrivi_adif(p3000, genera(3000));
    scrivi_adif(p3001, genera(3001));
    ImportAdifDialog* d = a.apri(p3000);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->tabella, nullptr);
    EXPECT_EQ(d->tabella->rowCount(), 3000);
    EXPECT_EQ(d->lbl_troppi, nullptr);
    d->close();
    delete d;

    d = a.apri(p3001);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tabella, nullptr);
    ASSERT_NE(d->lbl_troppi, nullptr);
    EXPECT_EQ(d->lbl_troppi->text(), T("msg_troppi_qso", {{"n", 3001}}));
    d->resize(620, 680);
    salva_png(d, "import_troppi.png");
    d->btn_importa->click();
    EXPECT_EQ(a.app.qsos_caricati.size(), 3001);
}

TEST(ImportAdif, FileIllegibileOVuoto) {
    Ambiente a;
    a.app.qsos_caricati = genera(2);
    a.prompt.file.enqueue(a.tmp.path("manca.adi"));
    a.app.importa_adif_intelligente();
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, T("imp_errore_lettura"));
    a.prompt.file.enqueue(a.tmp.scrivi("vuoto.adi", "<EOH>\n"));
    a.app.importa_adif_intelligente();
    EXPECT_EQ(a.prompt.ultima("avviso")->titolo, T("imp_no_qso"));
    EXPECT_EQ(a.app.findChild<ImportAdifDialog*>(), nullptr);
    EXPECT_EQ(a.app.qsos_caricati.size(), 2);
    // Cancelled chooser: nothing happens.
    a.app.importa_adif_intelligente();
    EXPECT_EQ(a.app.findChild<ImportAdifDialog*>(), nullptr);
}

// --- Log4OM and HRD ----------------------------------------------------------

namespace {

QString db_hrd(const test::CartellaTemp& tmp) {
    const QString p = tmp.path("hrd.sqlite");
    Connessione c = Connessione::scrittura(p);
    c.esegui("CREATE TABLE TABLE_HRD_CONTACTS_V01 (COL_CALL, COL_QSO_DATE, COL_TIME_ON, COL_BAND, COL_MODE);"
             "INSERT INTO TABLE_HRD_CONTACTS_V01 VALUES ('ZZ1Z','2023-05-02 00:00:00','0900','20M','CW');"
             "INSERT INTO TABLE_HRD_CONTACTS_V01 VALUES ('AA1A','2023-05-01','12:34:56','40m','SSB');");
    return p;
}

}  // namespace

TEST(ImportDatabase, AggiungiSostituisciAnnulla) {
    Ambiente a;
    const QString p = db_hrd(a.tmp);
    // Empty log: no question.
    a.prompt.file.enqueue(p);
    a.app.importa_hrd();
    EXPECT_EQ(a.prompt.conta("si_no_annulla"), 0);
    EXPECT_EQ(test::chiamate(a.app.qsos_caricati), QStringList({"AA1A", "ZZ1Z"}));
    EXPECT_TRUE(a.app._log_modificato);
    EXPECT_EQ(a.prompt.ultima("info")->testo, T("imp_hrd_ok", {{"n", 2}, {"tot", 2}}));

    // Cancel leaves the log untouched.
    a.app._log_modificato = false;
    const QsoList prima = a.app.qsos_caricati;
    a.prompt.file.enqueue(p);
    a.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    a.app.importa_hrd();
    EXPECT_EQ(a.app.qsos_caricati, prima);
    EXPECT_FALSE(a.app._log_modificato);
    EXPECT_EQ(a.prompt.ultima("si_no_annulla")->titolo, T("imp_hrd_titolo"));

    // Yes adds.
    a.prompt.file.enqueue(p);
    a.prompt.si_no_annulla.enqueue(Risposta::Si);
    a.app.importa_hrd();
    EXPECT_EQ(a.app.qsos_caricati.size(), 4);
    EXPECT_TRUE(a.app._undo_stack.isEmpty());

    // No replaces, with an undo step.
    const QsoList quattro = a.app.qsos_caricati;
    a.prompt.file.enqueue(p);
    a.prompt.si_no_annulla.enqueue(Risposta::No);
    a.app.importa_hrd();
    EXPECT_EQ(a.app.qsos_caricati.size(), 2);
    ASSERT_EQ(a.app._undo_stack.size(), 1);
    EXPECT_EQ(a.app._undo_stack.last(), quattro);
}

TEST(ImportDatabase, FileNonDatabaseErroreChiaroLogIntatto) {
    Ambiente a;
    a.app.qsos_caricati = genera(3);
    const QsoList prima = a.app.qsos_caricati;
    const QString p = a.tmp.scrivi("log.sqlite", QByteArray(2048, 'z'));
    for (bool hrd : {false, true}) {
        a.prompt.file.enqueue(p);
        hrd ? a.app.importa_hrd() : a.app.importa_log4om();
        const auto* e = a.prompt.ultima("errore");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->titolo, T("imp_db_errore"));
        EXPECT_EQ(e->testo, T(hrd ? "imp_hrd_db_err" : "imp_l4o_db_err"));
    }
    EXPECT_EQ(a.app.qsos_caricati, prima);
    EXPECT_FALSE(a.app._log_modificato);
}

TEST(ImportDatabase, Log4omSenzaTabellaElencaAlPiuQuindici) {
    Ambiente a;
    const QString p = a.tmp.path("l4o.sqlite");
    {
        Connessione c = Connessione::scrittura(p);
        for (int i = 0; i < 20; ++i) c.esegui(QStringLiteral("CREATE TABLE t%1 (x)").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData());
    }
    a.prompt.file.enqueue(p);
    a.app.importa_log4om();
    const auto* e = a.prompt.ultima("errore");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->titolo, T("imp_l4o_no_tab"));
    EXPECT_TRUE(e->testo.contains(QStringLiteral("  t14: 0 righe, 1 colonne [no call]")));
    EXPECT_FALSE(e->testo.contains(QStringLiteral("t15")));

    // A table with a call column but no usable row.
    const QString q = a.tmp.path("l4o_vuoto.sqlite");
    {
        Connessione c = Connessione::scrittura(q);
        c.esegui("CREATE TABLE Log (Callsign, Band); INSERT INTO Log VALUES ('', '20m');");
    }
    a.prompt.file.enqueue(q);
    a.app.importa_log4om();
    EXPECT_EQ(a.prompt.ultima("avviso")->testo,
              T("imp_l4o_no_qso_msg", {{"tab", "Log"}, {"n", 1}, {"cols", "Callsign, Band"}}));
    EXPECT_TRUE(a.app.qsos_caricati.isEmpty());
}
