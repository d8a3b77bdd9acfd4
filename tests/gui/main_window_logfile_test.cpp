// The log file's life cycle in the main window: File > Open, the recent
// files, the merge result, save, export and the post-open flag.
#include "config.h"
#include "gui/dialogs/merge.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/main_window.h"
#include <QDir>
#include "theme.h"
#include "utils/db.h"
#include "platform/shell.h"
#include "utils/adif.h"
#include "utils/file_log.h"
#include "utils/log_profili.h"
#include "utils/scrittura_atomica.h"

#include "fake_prompter.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <gtest/gtest.h>

#include "qso_util.h"
#include "disco_pieno.h"

using namespace zok;
using zok::test::DiscoPieno;

namespace {

struct Ambiente {
    test::CartellaTemp tmp;
    test::PrompterFinto prompter;
    std::unique_ptr<BrannocApp> w = std::make_unique<BrannocApp>(OpzioniAvvio{false});

    QString log(const QString& nome, const QByteArray& dati) { return tmp.scrivi(nome, dati); }
    // An official log under a Logger profile, made the active profile.
    QString logger(const QByteArray& contenuto = "<EOH><call:3>K1A<EOR>") {
        const QString uff = tmp.scrivi("ufficiale.adi", contenuto);
        QFile f(percorso_profili());
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral(R"({"L": {"tipo": "logger", "log_path": " %1 "}})").arg(uff).toUtf8());
        f.close();
        w->profilo_attivo = QStringLiteral("L");
        return uff;
    }
};

const QByteArray DUE_QSO = "<ADIF_VER:5>3.1.4<EOH>\n"
                           "<call:4>W1AW<qso_date:8>20240102<time_on:4>1200<EOR>\n"
                           "<call:5>IK1AB<qso_date:8>20240101<time_on:4>0800<EOR>\n";


}  // namespace

TEST(ApriLog, ApreOrdinaEAggiornaStatoEStorico) {
    Ambiente a;
    const QString p = a.log("mio.adi", DUE_QSO);
    a.w->_log_modificato = false;
    a.prompter.file.enqueue(p);
    a.w->sfoglia_file();
    ASSERT_EQ(a.prompter.domande[0].tipo, "apri_file");
    EXPECT_EQ(a.prompter.domande[0].titolo, "Seleziona il file Log ADIF");
    EXPECT_EQ(test::chiamate(a.w->qsos_caricati), QStringList({"IK1AB", "W1AW"}));
    EXPECT_EQ(a.w->qsos_filtrati.size(), 2);
    EXPECT_EQ(a.w->filepath, p);
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: mio.adi (2 QSO)");
    EXPECT_TRUE(a.w->lbl_status->styleSheet().contains("#2F6BA6"));  // PRIMARY
    EXPECT_EQ(a.w->lbl_filtri->text(), "Nessun filtro attivo");
    EXPECT_EQ(carica_storico(a.w->storico_path), QStringList({p}));
    // The status keeps the log's name across a language switch.
    a.w->_set_lingua("EN");
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: mio.adi (2 QSO)");
    EXPECT_EQ(a.w->lbl_filtri->text(), "No active filter");
    a.w->_set_lingua("IT");
}

TEST(ApriLog, Windows1252EUtf8) {
    Ambiente a;
    const QString cp = a.log("cp.adi", "<EOH><call:3>K1A<name:4>J\xF6rg<qth:4>S\xE3o <EOR>");
    const QString u8 = a.log("u8.adi", QString("<EOH><call:3>K1A<name:4>Jörg<qth:4>São <EOR>").toUtf8());
    for (const QString& p : {cp, u8}) {
        a.w->_carica_adif_da_path(p);
        ASSERT_EQ(a.w->qsos_caricati.size(), 1) << p.toStdString();
        EXPECT_EQ(a.w->qsos_caricati[0]->get(u"name"), "Jörg");
        EXPECT_EQ(a.w->qsos_caricati[0]->get(u"qth"), "São ");
    }
    EXPECT_EQ(a.prompter.conta("errore"), 0);
}

TEST(ApriLog, CampoRipetutoRifiutatoMaApribileDaiRecenti) {
    Ambiente a;
    const QString buono = a.log("buono.adi", DUE_QSO);
    a.w->_carica_adif_da_path(buono);
    a.w->_log_modificato = true;  // an edit after opening
    const QString doppio = a.log("doppio.adi", "<EOH><call:4>K1AB<call:4>K1AB<qso_date:8>20240101<EOR>");
    a.w->_carica_adif_da_path(doppio);
    ASSERT_EQ(a.prompter.conta("errore"), 1);
    const auto* e = a.prompter.ultima("errore");
    EXPECT_EQ(e->titolo, "Errore");
    EXPECT_TRUE(e->testo.startsWith("Errore nel caricamento del file:\n")) << e->testo.toStdString();
    EXPECT_GT(e->testo.size(), QString("Errore nel caricamento del file:\n").size());
    // The previous log, its path, its view and its mark stay.
    EXPECT_EQ(a.w->qsos_caricati.size(), 2);
    EXPECT_EQ(a.w->filepath, buono);
    EXPECT_TRUE(a.w->_log_modificato);
    EXPECT_EQ(carica_storico(a.w->storico_path), QStringList({buono}));

    // Listed in the recent files, it opens through the tolerant reader.
    salva_storico(a.w->storico_path, {doppio, buono});
    a.w->_log_modificato = false;
    a.w->_apri_da_storico(doppio);
    ASSERT_EQ(a.w->qsos_caricati.size(), 1);
    EXPECT_EQ(a.w->qsos_caricati[0]->get(u"call"), "K1AB");
    EXPECT_EQ(a.w->filepath, doppio);
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: doppio.adi (1 QSO)");
}

TEST(ApriLog, ConModificheNonSalvateChiedePrima) {
    Ambiente a;
    const QString p1 = a.log("uno.adi", DUE_QSO);
    const QString p2 = a.log("due.adi", "<EOH><call:3>K9Z<EOR>");
    a.w->_carica_adif_da_path(p1);
    a.w->_log_modificato = true;

    a.prompter.file.enqueue(p2);
    a.prompter.si_no_annulla.enqueue(Risposta::Annulla);
    a.w->sfoglia_file();
    EXPECT_EQ(a.prompter.ultima("si_no_annulla")->titolo, "Modifiche non salvate");
    EXPECT_EQ(a.w->filepath, p1);
    EXPECT_TRUE(a.w->_log_modificato);

    // From the recent files as well.
    a.prompter.si_no_annulla.enqueue(Risposta::Annulla);
    a.w->_apri_da_storico(p2);
    EXPECT_EQ(a.w->filepath, p1);

    // And for a merge result.
    a.prompter.si_no_annulla.enqueue(Risposta::Annulla);
    a.w->_prendi_log_unito({nuovo_qso({{"call", "X"}})}, "");
    EXPECT_EQ(a.w->qsos_caricati.size(), 2);

    a.prompter.file.enqueue(p2);
    a.prompter.si_no_annulla.enqueue(Risposta::No);
    a.w->sfoglia_file();
    EXPECT_EQ(a.w->filepath, p2);
    EXPECT_FALSE(a.w->_log_modificato);
    EXPECT_EQ(a.prompter.conta("si_no_annulla"), 4);
}

TEST(ApriLog, SiSalvaPrimaDiAprire) {
    Ambiente a;
    const QString p1 = a.log("uno.adi", DUE_QSO);
    const QString p2 = a.log("due.adi", "<EOH><call:3>K9Z<EOR>");
    a.w->_carica_adif_da_path(p1);
    a.w->qsos_caricati[0]->set(u"call", "EDIT1");
    a.w->_log_modificato = true;
    a.prompter.file.enqueue(p2);
    a.prompter.si_no_annulla.enqueue(Risposta::Si);
    const QString salvato = a.tmp.path("salvato.adif");
    a.prompter.file.enqueue(salvato);
    a.w->sfoglia_file();
    EXPECT_EQ(a.w->filepath, p2);
    EXPECT_TRUE(test::chiamate(leggi_log_rigoroso(salvato)).contains("EDIT1"));
}

TEST(Storico, UndicesimoFileFaCadereIlPiuVecchio) {
    Ambiente a;
    QStringList aperti;
    for (int i = 0; i < 11; ++i) {
        aperti << a.log(QString("f%1.adi").arg(i), "<EOH><call:3>K1A<EOR>");
        a.w->_carica_adif_da_path(aperti.last());
    }
    QStringList s = carica_storico(a.w->storico_path);
    ASSERT_EQ(s.size(), 10);
    EXPECT_EQ(s.first(), aperti[10]);
    EXPECT_FALSE(s.contains(aperti[0]));
    a.w->_carica_adif_da_path(aperti[4]);
    s = carica_storico(a.w->storico_path);
    EXPECT_EQ(s.size(), 10);
    EXPECT_EQ(s.first(), aperti[4]);
}

TEST(Storico, FinestraElencaSoloIFileEsistenti) {
    Ambiente a;
    a.w->apri_storico();
    ASSERT_EQ(a.prompter.conta("info"), 1);
    EXPECT_EQ(a.prompter.ultima("info")->titolo, "File recenti");
    EXPECT_EQ(a.prompter.ultima("info")->testo, "Nessun file recente trovato.");

    const QString c = a.log("c.adi", "<EOH><call:3>K1A<EOR>");
    const QString d = a.log("d.adi", "<EOH><call:3>K1A<EOR>");
    salva_storico(a.w->storico_path, {a.tmp.path("cancellato.adi"), c});
    // Run the modal window and click the first "Apri" in it.
    QTimer::singleShot(0, [] {
        QWidget* m = QApplication::activeModalWidget();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->windowTitle(), "File aperti di recente");
        EXPECT_EQ(m->size(), QSize(520, 360));
        const auto apri = m->findChildren<QPushButton*>("apri_storico");
        ASSERT_EQ(apri.size(), 1);  // the deleted file is not listed
        EXPECT_EQ(apri[0]->text(), "Apri");
        apri[0]->click();
    });
    a.w->apri_storico();
    EXPECT_EQ(a.w->filepath, c);
    // The next addition writes the pruned history.
    a.w->_carica_adif_da_path(d);
    EXPECT_EQ(carica_storico(a.w->storico_path), QStringList({d, c}));
    std::unique_ptr<QDialog> dlg(a.w->_crea_finestra_storico({c}));
    dlg->findChild<QPushButton*>("apri_storico")->click();
    EXPECT_EQ(dlg->property("path_scelto").toString(), c);
}

TEST(Unione, LogUnitoSenzaNome) {
    Ambiente a;
    a.w->_prendi_log_unito({nuovo_qso({{"call", "A"}}), nuovo_qso({{"call", "B"}})}, "");
    EXPECT_EQ(a.w->filepath, "log_unito.adif");
    EXPECT_EQ(a.w->lbl_status->text(), "Log unito: log_unito (2 QSO)");
    EXPECT_EQ(a.w->qsos_filtrati.size(), 2);
    EXPECT_FALSE(a.w->_log_modificato);
    EXPECT_FALSE(QFileInfo::exists(a.w->storico_path));
}

TEST(Unione, IlLogUnitoNonHaCartellaFinoAlPrimoSalvataggio) {
    Ambiente a;
    QDir().mkpath(a.tmp.path("logs"));
    QDir().mkpath(a.tmp.path("altro"));
    const QString f1 = a.tmp.scrivi("logs/casa.adi", "<EOH><call:4>K1AA<qso_date:8>20240101<time_on:4>1000<EOR>\n");
    const QString f2 = a.tmp.scrivi("altro/gara.adi", "<EOH><call:4>K2BB<qso_date:8>20240102<time_on:4>1100<EOR>\n");
    const QString lavoro = QDir::currentPath();
    QDir::setCurrent(a.tmp.path("altro"));  // the program's working folder
    a.prompter.files.enqueue({f1, f2});
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<UnisciDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->aggiungi_file();
        d->entry_nome->setText(QStringLiteral("MERGED_20240103"));
        d->btn_carica->click();
    });
    a.w->apri_unisci();
    ASSERT_EQ(a.w->qsos_caricati.size(), 2);
    EXPECT_EQ(a.w->filepath, "MERGED_20240103.adif");  // a name for titles, no folder
    EXPECT_EQ(cartella_del_log(a.w->filepath), QString());

    // Before the first save nothing writes beside it: the QSL update's "Yes"
    // has no file to update, its copy goes to the home folder's ADIF_Output.
    a.w->apri_qsl_card();
    auto* qsl = qobject_cast<QSLMasterDialog*>(a.w->_qsl_master_dlg.data());
    ASSERT_TRUE(qsl);
    qsl->_sel_tutti();
    a.prompter.si_no_annulla.enqueue(Risposta::Si);
    qsl->_aggiorna_sent();
    EXPECT_TRUE(a.prompter.ultima("errore")->testo.contains("il log non ha un file su disco"));
    a.prompter.si_no_annulla.enqueue(Risposta::No);
    a.prompter.scelte.enqueue(0);  // the dedicated ADIF_Output folder
    qsl->_aggiorna_sent();
    EXPECT_TRUE(QFileInfo::exists(a.tmp.shell.cartella_home() + "/ADIF_Output/MERGED_20240103_QSL.adif"));
    delete qsl;
    QDir::setCurrent(lavoro);
    EXPECT_TRUE(QDir(a.tmp.path("altro")).entryList({"MERGED*", "ADIF_Output"}, QDir::AllEntries).isEmpty());
    EXPECT_EQ(QDir(a.tmp.path("altro")).entryList(QDir::Files), QStringList{"gara.adi"});

    // The first save asks where, in the first merged file's folder, and the
    // log is that file from then on.
    const QString dove = a.tmp.path("logs/unito.adif");
    a.prompter.file.enqueue(dove);
    a.w->salva_adif();
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo, a.tmp.path("logs") + "|MERGED_20240103_QSL.adif");
    EXPECT_EQ(a.w->filepath, dove);
    EXPECT_FALSE(a.w->_log_modificato);
    EXPECT_EQ(leggi_adif_puro(dove).size(), 2);
    EXPECT_TRUE(carica_storico(a.w->storico_path).contains(dove));
    // The next save proposes its own folder and name.
    a.prompter.file.enqueue(QString());
    a.w->salva_adif();
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo, a.tmp.path("logs") + "|unito_QSL.adif");
    // A log opened afterwards has nothing of the merged log's proposal.
    a.w->_imposta_log_aperto({nuovo_qso({{"call", "Z"}})}, a.tmp.path("altro/gara.adi"));
    EXPECT_TRUE(a.w->_area.stato().cartella_proposta.isEmpty());
}

TEST(Salva, LogVuotoAvvisa) {
    Ambiente a;
    a.w->salva_adif();
    ASSERT_EQ(a.prompter.conta("avviso"), 1);
    EXPECT_EQ(a.prompter.ultima("avviso")->titolo, "Attenzione");
    EXPECT_EQ(a.prompter.ultima("avviso")->testo, "Nessun file ADIF caricato.");
}

TEST(Salva, LoggerSenzaFiltroScriveIlLogUfficiale) {
    Ambiente a;
    const QString uff = a.logger();
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->_log_modificato = true;
    a.prompter.si_no.enqueue(true);
    a.w->salva_adif();
    const auto* d = a.prompter.ultima("si_no");
    EXPECT_EQ(d->titolo, "Salva log ufficiale");
    EXPECT_EQ(d->testo, "Aggiornare il log ufficiale del profilo?\n\n" + uff);
    EXPECT_EQ(test::chiamate(leggi_log_rigoroso(uff)), QStringList({"IK1AB", "W1AW"}));
    EXPECT_EQ(a.w->filepath, uff);
    EXPECT_FALSE(a.w->_log_modificato);
    EXPECT_EQ(a.prompter.ultima("info")->testo, "File ADIF salvato:\nufficiale.adi");
}

TEST(Salva, LoggerNoApreIlDialogoNellaCartellaUfficiale) {
    Ambiente a;
    const QString uff = a.logger();
    const QString mio = a.log("mio.adi", DUE_QSO);
    a.w->_carica_adif_da_path(mio);
    a.prompter.si_no.enqueue(false);
    a.w->salva_adif();  // cancelled at the dialog
    const auto* d = a.prompter.ultima("salva_file");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titolo, "Salva ADIF aggiornato");
    EXPECT_EQ(d->testo, QFileInfo(uff).absolutePath() + "|mio_QSL.adif");
    EXPECT_EQ(a.w->filepath, mio);
}

TEST(Salva, FiltratoChiedeENonTogliLoStatoModificato) {
    Ambiente a;
    const QString uff = a.logger("<EOH><call:3>K1A<EOR><call:3>K2B<EOR>");
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->qsos_filtrati = {a.w->qsos_caricati[0]};
    a.w->_log_modificato = true;
    a.prompter.si_no.enqueue(true);  // save only the filtered QSOs
    const QString dest = a.tmp.path("filtrato.adif");
    a.prompter.file.enqueue(dest);
    a.w->salva_adif();
    ASSERT_EQ(a.prompter.conta("si_no"), 1);  // no official-log question
    const auto* f = a.prompter.ultima("si_no");
    EXPECT_EQ(f->titolo, "Filtro attivo");
    EXPECT_TRUE(f->testo.startsWith("È attivo un filtro: verranno salvati solo 1 QSO su 2 totali.\n\n"
                                    "Vuoi procedere e salvare solo i QSO filtrati?\n\n(Per salvare"));
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo, QFileInfo(uff).absolutePath() + "|mio_filtrato.adif");
    EXPECT_EQ(leggi_log_rigoroso(dest).size(), 1);
    EXPECT_TRUE(a.w->_log_modificato);  // the other QSOs are still unsaved
    EXPECT_EQ(leggi_log_rigoroso(uff).size(), 2);
}

TEST(Salva, FiltratoSulLogUfficialeRifiutato) {
    Ambiente a;
    const QString uff = a.logger("<EOH><call:3>K1A<EOR><call:3>K2B<EOR>");
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->qsos_filtrati = {a.w->qsos_caricati[0]};
    a.w->_log_modificato = true;
    a.prompter.si_no.enqueue(true);
    a.prompter.file.enqueue(QFileInfo(uff).absolutePath() + "/./ufficiale.adi");  // the same file, spelt otherwise
    a.w->salva_adif();
    EXPECT_EQ(leggi_log_rigoroso(uff).size(), 2);  // untouched
    ASSERT_NE(a.prompter.ultima("avviso"), nullptr);
    EXPECT_TRUE(a.prompter.ultima("avviso")->testo.startsWith("Il file scelto è il log ufficiale"));
    EXPECT_TRUE(a.w->_log_modificato);
}

TEST(Salva, FiltroRifiutatoNonScriveNulla) {
    Ambiente a;
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->qsos_filtrati = {a.w->qsos_caricati[0]};
    a.w->salva_adif();
    EXPECT_EQ(a.prompter.conta("salva_file"), 0);
}

TEST(Salva, LogCostruitoAManoPropostaConLaData) {
    Ambiente a;
    a.w->qsos_caricati = {nuovo_qso({{"call", "K1A"}})};
    a.w->salva_adif();
    // No log file, no official log: the dialog opens in the home folder,
    // never in the program's own.
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo,
              shell().cartella_home() + "|ADIF_ZOK_" + QDate::currentDate().toString("yyyyMMdd") + ".adif");
}

TEST(Salva, FallitoTieneIlSegnoEIlVecchioFile) {
    Ambiente a;
    const QString uff = a.logger("<EOH><call:3>OLD<EOR>");
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->_log_modificato = true;
    // The official log's folder turns into a regular file: the write fails.
    const QString bloccante = a.tmp.scrivi("blocco", "x");
    a.prompter.si_no.enqueue(false);
    a.prompter.file.enqueue(bloccante + "/nuovo.adif");
    a.w->salva_adif();
    EXPECT_TRUE(a.w->_log_modificato);
    ASSERT_EQ(a.prompter.conta("errore"), 1);
    EXPECT_EQ(a.prompter.ultima("errore")->titolo, "Errore");
    EXPECT_TRUE(a.prompter.ultima("errore")->testo.startsWith("Errore salvataggio:\n"));

    // A failed write of the official log itself keeps the old file whole.
    QFile::remove(uff);
    QDir().mkpath(uff);  // a folder where the file was: cannot be replaced
    a.prompter.si_no.enqueue(true);
    a.w->salva_adif();
    EXPECT_TRUE(a.w->_log_modificato);
    EXPECT_EQ(a.prompter.conta("errore"), 2);
    EXPECT_NE(a.w->filepath, uff);
}

TEST(Salva, DiscoPienoNonDaSuccessoETieneIlLogUfficiale) {
    Ambiente a;
    const QString uff = a.logger("<EOH><call:3>OLD<EOR>");
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    a.w->_log_modificato = true;
    DiscoPieno pieno;
    a.prompter.si_no.enqueue(true);
    a.w->salva_adif();
    EXPECT_TRUE(a.w->_log_modificato);
    EXPECT_EQ(a.prompter.conta("info"), 0);
    ASSERT_EQ(a.prompter.conta("errore"), 1);
    EXPECT_TRUE(a.prompter.ultima("errore")->testo.contains("spazio su disco esaurito"))
        << a.prompter.ultima("errore")->testo.toStdString();
    EXPECT_EQ(test::CartellaTemp::leggi(uff), "<EOH><call:3>OLD<EOR>");
    EXPECT_NE(a.w->lbl_status->text(), T("db_mirror_corso"));  // no safety copy of a failed save
}

TEST(Esporta, VersoIlLogUfficialeRifiutato) {
    Ambiente a;
    const QString uff = a.logger("<EOH><call:3>OLD<EOR>");
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    // The same file written another way.
    a.prompter.file.enqueue(QFileInfo(uff).absolutePath() + "/./sub/../ufficiale.adi");
    QDir().mkpath(a.tmp.path("sub"));
    a.w->esporta_adif();
    ASSERT_EQ(a.prompter.conta("avviso"), 1);
    EXPECT_EQ(a.prompter.ultima("avviso")->titolo, "Esporta ADIF");
    EXPECT_EQ(a.prompter.ultima("avviso")->testo,
              "Questo è il log ufficiale del profilo.\nUsa 'Salva' per aggiornarlo; l'Esporta serve per una copia su un altro file.");
    EXPECT_EQ(test::chiamate(leggi_log_rigoroso(uff)), QStringList({"OLD"}));
}

TEST(Esporta, CopiaConFiltroENomeDelProfilo) {
    Ambiente a;
    a.logger();
    const QString mio = a.log("mio.adi", DUE_QSO);
    a.w->_carica_adif_da_path(mio);
    a.w->_log_modificato = true;
    a.w->qsos_filtrati = {a.w->qsos_caricati[1]};
    const QString dest = a.tmp.path("copia.adif");
    a.prompter.file.enqueue(dest);
    a.w->esporta_adif();
    // The dialog opens in the folder of the log that is open.
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo,
              QFileInfo(mio).absolutePath() + "|L_export_" + QDate::currentDate().toString("yyyyMMdd") + ".adif");
    EXPECT_EQ(test::chiamate(leggi_log_rigoroso(dest)), QStringList({"W1AW"}));
    EXPECT_EQ(a.prompter.ultima("info")->testo, "Esportati 1 QSO (di 2 totali, filtro attivo) in:\ncopia.adif");
    EXPECT_TRUE(a.w->_log_modificato);
    EXPECT_EQ(a.w->filepath, mio);
}

TEST(Esporta, LogVuoto) {
    Ambiente a;
    a.w->esporta_adif();
    EXPECT_EQ(a.prompter.ultima("avviso")->testo, "Nessun QSO da esportare.");
}

TEST(UltimoLog, MemorizzatoNelProfiloAttivo) {
    Ambiente a;
    a.logger();
    const QString mio = a.log("mio.adi", DUE_QSO);
    a.w->_carica_adif_da_path(mio);
    const Profili p = carica_profili(percorso_profili());
    EXPECT_EQ(testo_profilo(p["L"], "ultimo_log_path"), mio);
    EXPECT_EQ(testo_profilo(p["L"], "tipo"), "logger");
}

TEST(FlagApertura, LettoAllaCostruzioneESalvato) {
    test::CartellaTemp tmp;
    test::PrompterFinto prompter;
    {
        BrannocApp w(OpzioniAvvio{false});
        EXPECT_FALSE(w.var_controllo_post_apertura);
        w.var_controllo_post_apertura = true;
        w._salva_impostazioni_apertura();
        EXPECT_EQ(test::CartellaTemp::leggi(w.impostazioni_apertura_path), R"({"controllo_post_apertura":true})");
    }
    BrannocApp w(OpzioniAvvio{false});
    EXPECT_TRUE(w.var_controllo_post_apertura);
}

// Without an official log the save dialog opens where the open log lives,
// not in the program's folder.
TEST(Salva, SenzaLogUfficialeApreNellaCartellaDelLog) {
    Ambiente a;
    QDir().mkpath(a.tmp.path("stazione"));
    const QString p = a.log("stazione/log.adi", DUE_QSO);
    a.w->_carica_adif_da_path(p);
    a.w->salva_adif();
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo, QFileInfo(p).absolutePath() + "|log_QSL.adif");
    // A merged log has a bare name and no folder: the home folder.
    a.w->_prendi_log_unito(a.w->qsos_caricati, QStringLiteral("unione"));
    a.w->salva_adif();
    EXPECT_EQ(a.prompter.ultima("salva_file")->testo, shell().cartella_home() + "|unione_QSL.adif");
}

// A status line that states the log's count keeps stating the log's count.
TEST(StatoLog, ConteggioSegueImportERipristino) {
    Ambiente a;
    a.w->_carica_adif_da_path(a.log("mio.adi", DUE_QSO));
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: mio.adi (2 QSO)");
    a.w->_esegui_import_adif({nuovo_qso({{"call", "K9X"}, {"qso_date", "20240301"}, {"time_on", "1000"}})}, true, false);
    EXPECT_EQ(a.w->qsos_caricati.size(), 3);
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: mio.adi (3 QSO)");

    const QString db = a.tmp.path("copia.sqlite");
    QsoList cinque;
    for (int i = 0; i < 5; ++i)
        cinque << nuovo_qso({{"call", QStringLiteral("R%1").arg(i)}, {"qso_date", "20240101"},
                             {"time_on", QStringLiteral("10%1").arg(i, 2, 10, QChar(u'0'))}});
    ASSERT_TRUE(mirror_db(db, cinque));
    a.prompter.si_no.enqueue(true);
    ASSERT_TRUE(a.w->_ripristina_file(db, a.w.get()).has_value());
    EXPECT_EQ(a.w->lbl_status->text(), "Caricato: mio.adi (5 QSO)");

    // The merged log's line follows too.
    a.prompter.si_no_annulla.enqueue(Risposta::No);
    a.w->_prendi_log_unito({cinque[0]}, QStringLiteral("unione"));
    EXPECT_EQ(a.w->lbl_status->text(), "Log unito: unione (1 QSO)");
    a.w->_esegui_import_adif({nuovo_qso({{"call", "K9Y"}})}, true, false);
    EXPECT_EQ(a.w->lbl_status->text(), "Log unito: unione (2 QSO)");

    // A line that says something else is left alone.
    a.w->_scrivi_lbl_status(QStringLiteral("✓ altro"), theme::PRIMARY);
    a.w->_esegui_import_adif({nuovo_qso({{"call", "K9Z"}})}, true, false);
    EXPECT_EQ(a.w->lbl_status->text(), "✓ altro");
}
