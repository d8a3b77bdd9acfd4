// The merge window with a scripted prompter: the file list, a merge of ADIF
// and Cabrillo files with a broken one, the callsign question, load and save.
#include "gui/dialogs/merge.h"

#include "ambiente_finestra.h"
#include "qso_util.h"
#include "utils/unisci.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

const QString DATI = QStringLiteral(ZOK_TEST_DATA);

struct Banco {
    test::AmbienteFinestra amb;
    QString wsjtx = DATI + QStringLiteral("/wsjtx_log.adi");
    QString lotw = DATI + QStringLiteral("/lotw_report.adi");
    // A contest logged as Cabrillo under another call, one QSO also in the WSJT-X log.
    QString cbr = amb.tmp.scrivi("gara.cbr", "START-OF-LOG: 3.0\nCALLSIGN: IK1XYZ\n"
                                             "QSO: 14075 DG 2023-12-31 1200 IK1XYZ 599 001 OH2BH 599 015\n"
                                             "QSO: 7025 CW 2023-12-30 0900 IK1XYZ 599 002 DL1AA 599 016\n"
                                             "END-OF-LOG:\n");
    QString rotto = amb.tmp.path("manca.adi");
    UnisciDialog d{nullptr};
    void aggiungi(const QStringList& p) {
        amb.prompt.files.enqueue(p);
        d.aggiungi_file();
    }
    QStringList righe_log() const { return d.txt_log->toPlainText().split(u'\n'); }
};

// Answers the callsign question when it opens: a typed call, the radio
// button `scelta` when nothing is typed, or a close.
void rispondi_callsign(const QString& scritto, bool chiudi, QStringList* scelte = nullptr, QStringList* dettaglio = nullptr,
                       int scelta = 0) {
    QTimer::singleShot(0, [=] {
        auto* q = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(q);
        ASSERT_EQ(q->objectName(), QStringLiteral("domanda_callsign"));
        if (scelte)
            for (QRadioButton* r : q->findChildren<QRadioButton*>()) *scelte << r->text();
        if (dettaglio)
            if (auto* l = q->findChild<QListWidget*>(QStringLiteral("dettaglio")))
                for (int i = 0; i < l->count(); ++i) *dettaglio << l->item(i)->text();
        if (chiudi) {
            q->reject();
            return;
        }
        q->findChildren<QRadioButton*>().value(scelta)->setChecked(true);
        q->findChild<QLineEdit*>(QStringLiteral("entry_callsign"))->setText(scritto);
        q->findChild<QPushButton*>(QStringLiteral("conferma_btn"))->click();
    });
}

}  // namespace

TEST(FinestraUnisci, ListaDeiFile) {
    Banco b;
    EXPECT_EQ(b.d.windowTitle(), QStringLiteral("Unisci File ADIF"));
    EXPECT_TRUE(b.d.isModal());
    EXPECT_EQ(b.d.lbl_count->text(), QStringLiteral("0 file selezionati"));
    b.aggiungi({b.wsjtx, b.wsjtx});
    const QString txt = b.amb.tmp.scrivi("gara.txt", "START-OF-LOG: 3.0\nEND-OF-LOG:\n");
    b.amb.prompt.files.enqueue({txt, b.cbr, b.wsjtx});
    b.d.aggiungi_cbr();
    EXPECT_EQ(b.amb.prompt.domande.last().titolo, QStringLiteral("Seleziona file Cabrillo"));
    EXPECT_EQ(b.d.files, (QStringList{b.wsjtx, txt, b.cbr}));
    ASSERT_EQ(b.d.labels_file.size(), 3);
    EXPECT_EQ(b.d.labels_file[0]->text(), QStringLiteral("  1. [ADIF] wsjtx_log.adi"));
    EXPECT_EQ(b.d.labels_file[1]->text(), QStringLiteral("  2. [ADIF] gara.txt"));
    EXPECT_EQ(b.d.labels_file[2]->text(), QStringLiteral("  3. [CBR] gara.cbr"));
    EXPECT_EQ(b.d.lbl_count->text(), QStringLiteral("3 file selezionati"));
    EXPECT_EQ(b.d.var_dedup_esatto->text(), QStringLiteral("Dupe esatti (call + data + ora + banda + modo)"));
    b.d.show();
    EXPECT_LE(b.d.var_dedup_esatto->sizeHint().width(), b.d.var_dedup_esatto->width());  // the whole text fits
    test::salva_png(&b.d, "unisci.png");
    b.d.rimuovi_ultimo();
    b.d.rimuovi_ultimo();
    EXPECT_EQ(b.d.labels_file.size(), 1);
    b.amb.prompt.domande.clear();
    b.d.btn_carica->click();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("avviso"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, QStringLiteral("Aggiungi almeno due file ADIF."));
    b.d.rimuovi_ultimo();
    b.d.rimuovi_ultimo();  // nothing left: nothing happens
    EXPECT_TRUE(b.d.files.isEmpty());
}

TEST(FinestraUnisci, AdifCabrilloEUnFileRottoConCallsignScritto) {
    Banco b;
    b.aggiungi({b.wsjtx, b.lotw, b.rotto, b.cbr});
    QStringList scelte, dettaglio;
    rispondi_callsign(QStringLiteral(" ik1zzz "), false, &scelte, &dettaglio);
    b.d.unisci(false);
    const test::Domanda* avviso = b.amb.prompt.ultima("avviso");
    ASSERT_TRUE(avviso);
    EXPECT_EQ(avviso->titolo, QStringLiteral("Avviso"));
    EXPECT_TRUE(avviso->testo.startsWith(QStringLiteral("File non letti:\n")));
    EXPECT_EQ(scelte, (QStringList{"IK1ABC", "IK1XYZ"}));
    EXPECT_EQ(dettaglio, (QStringList{"wsjtx_log.adi: IK1ABC", "lotw_report.adi: IK1ABC", "gara.cbr: IK1XYZ"}));
    const QStringList r = b.righe_log();
    EXPECT_EQ(r[0], QStringLiteral("OK wsjtx_log.adi: 2 QSO  STATION=IK1ABC"));
    EXPECT_TRUE(r[2].startsWith(QStringLiteral("ERRORE manca.adi: ")));
    EXPECT_EQ(r[3], QStringLiteral("OK gara.cbr: 2 QSO  STATION=IK1XYZ"));
    EXPECT_EQ(r[4], QStringLiteral("ATTENZIONE callsign difformi: IK1ABC | IK1ABC | IK1XYZ"));
    EXPECT_EQ(r[5], QStringLiteral("  Callsign scelto: IK1ZZZ"));
    EXPECT_EQ(r[6], QStringLiteral("QSO totali: 6"));
    ASSERT_TRUE(b.d.risultato_qsos);
    // OH2BH logged both in WSJT-X and in the contest (DG reads as FT8): one dupe.
    EXPECT_EQ(r[7], QStringLiteral("Dupe esatti rimossi: 1"));
    EXPECT_EQ(b.d.risultato_qsos->size(), 5);
    for (const QsoPtr& q : *b.d.risultato_qsos) EXPECT_EQ(q->get(u"station_callsign"), QStringLiteral("IK1ZZZ"));
    EXPECT_EQ(chiamate(*b.d.risultato_qsos), (QStringList{"JA1RL", "DL1AA", "OH2BH", "W1AW", "K1JT"}));
    EXPECT_TRUE(b.d.risultato_nome->startsWith(QStringLiteral("MERGED_")));
    const test::Domanda* info = b.amb.prompt.ultima("info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->testo, QStringLiteral("Unione completata!\n\nFile uniti: 4\nQSO originali: 6\nDuplicati rimossi: 1\n"
                                          "QSO nel log finale: 5"));
    EXPECT_EQ(b.d.result(), int(QDialog::Accepted));
}

TEST(FinestraUnisci, ChiusuraDellaDomandaAnnullaLUnione) {
    Banco b;
    b.aggiungi({b.cbr, b.wsjtx});
    b.d.entry_nome->setText(QStringLiteral("  gara_unita "));
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "merge and save" : "merge and load");
        rispondi_callsign({}, true);
        b.d.unisci(salva);
        // No answer, nothing saved, the window open for another try.
        EXPECT_FALSE(b.d.risultato_qsos);
        EXPECT_NE(b.d.result(), int(QDialog::Accepted));
        EXPECT_EQ(b.amb.prompt.conta("salva_file"), 0);
        EXPECT_EQ(b.amb.prompt.conta("info"), 0);
        EXPECT_EQ(b.righe_log().last(), QStringLiteral("Unione annullata: nessun STATION_CALLSIGN scelto."));
    }
    // Confirmed afterwards: the merge runs, the files' own callsigns were never touched.
    rispondi_callsign({}, false, nullptr, nullptr, 1);
    b.d.unisci(false);
    ASSERT_TRUE(b.d.risultato_qsos);
    for (const QsoPtr& q : *b.d.risultato_qsos) EXPECT_EQ(q->get(u"station_callsign"), QStringLiteral("IK1ABC"));
    EXPECT_EQ(*b.d.risultato_nome, QStringLiteral("gara_unita"));
}

TEST(FinestraUnisci, ConfermaConLaSecondaScelta) {
    Banco b;
    b.aggiungi({b.wsjtx, b.cbr});
    rispondi_callsign({}, false, nullptr, nullptr, 1);
    b.d.unisci(false);
    ASSERT_TRUE(b.d.risultato_qsos);
    for (const QsoPtr& q : *b.d.risultato_qsos) EXPECT_EQ(q->get(u"station_callsign"), QStringLiteral("IK1XYZ"));
    EXPECT_TRUE(b.d.txt_log->toPlainText().contains(QStringLiteral("  Callsign scelto: IK1XYZ")));
}

TEST(FinestraUnisci, NienteLettoNessunaRispostaEFinestraAperta) {
    Banco b;
    b.aggiungi({b.rotto, b.amb.tmp.path("altro.adi")});
    b.d.unisci(false);
    EXPECT_FALSE(b.d.risultato_qsos);
    EXPECT_NE(b.d.result(), int(QDialog::Accepted));
    EXPECT_EQ(b.amb.prompt.conta("info"), 0);
    EXPECT_EQ(b.amb.prompt.conta("avviso"), 1);
    EXPECT_TRUE(b.d.txt_log->toPlainText().contains(QStringLiteral("RISULTATO: 0 QSO finali (rimossi: 0)")));
}

TEST(FinestraUnisci, SalvaAnnullatoSottoUnFileEFileScritto) {
    Banco b;
    b.aggiungi({b.wsjtx, b.lotw});
    // Cancelled: nothing written, no answer, the window stays.
    b.d.unisci(true);
    EXPECT_EQ(b.amb.prompt.ultima("salva_file")->titolo, QStringLiteral("Salva ADIF unito"));
    EXPECT_FALSE(b.d.risultato_qsos);
    // Below a regular file: an error box naming the cause.
    const QString file_normale = b.amb.tmp.scrivi("normale", "x");
    b.amb.prompt.file.enqueue(file_normale + QStringLiteral("/unito.adif"));
    b.d.unisci(true);
    const test::Domanda* err = b.amb.prompt.ultima("errore");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->titolo, QStringLiteral("Errore"));
    EXPECT_TRUE(err->testo.startsWith(QStringLiteral("Impossibile salvare:\n")));
    EXPECT_GT(err->testo.size(), QStringLiteral("Impossibile salvare:\n").size());
    // Written: the merged file's bytes; the window stays open with no answer.
    const QString dest = b.amb.tmp.path("unito.adif");
    b.amb.prompt.file.enqueue(dest);
    b.d.unisci(true);
    const QByteArray scritto = test::CartellaTemp::leggi(dest);
    EXPECT_TRUE(scritto.startsWith("<ADIF_VER:5>3.1.4\n<PROGRAMID:17>ADIF_ZOK_2.3_BETA\n<EOH>\n\n<"));
    QStringList righe;
    const EsitoUnione atteso = unisci_file(leggi_file_unione({b.wsjtx, b.lotw}, &righe), {}, {});
    EXPECT_EQ(scritto, adif_unito_bytes(atteso.qsos));
    EXPECT_EQ(b.righe_log().last(), QStringLiteral("Salvato: unito.adif"));
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("File ADIF salvato:\nunito.adif\n4 QSO"));
    EXPECT_FALSE(b.d.risultato_qsos);
    EXPECT_NE(b.d.result(), int(QDialog::Accepted));
}

TEST(FinestraUnisci, IlComandoDelMenuCaricaIlRisultato) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    const QsoPtr vecchio = nuovo_qso({{"call", "OLD"}});
    w.qsos_caricati = {vecchio};
    w._vista_segue_log();
    const QString wsjtx = DATI + QStringLiteral("/wsjtx_log.adi"), lotw = DATI + QStringLiteral("/lotw_report.adi");
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<UnisciDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->files = {wsjtx, lotw};
        d->entry_nome->setText(QStringLiteral("insieme"));
        d->unisci(false);
    });
    w.apri_unisci();
    EXPECT_EQ(w.qsos_caricati.size(), 4);
    EXPECT_EQ(w.qsos_filtrati, w.qsos_caricati);
    EXPECT_EQ(w.filepath, QStringLiteral("insieme.adif"));
    // Closed without an answer: the log stays.
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    const QsoList prima = w.qsos_caricati;
    w.apri_unisci();
    EXPECT_EQ(w.qsos_caricati, prima);
}
