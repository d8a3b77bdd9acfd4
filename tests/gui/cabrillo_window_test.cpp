// The Cabrillo import command and the export dialog, with a scripted Prompter.
#include "ambiente_finestra.h"
#include "gui/contest/cabrillo_dialog.h"
#include "support/qso_util.h"
#include "utils/cabrillo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zok;

namespace {

const QByteArray DUE_QSO = "START-OF-LOG: 3.0\r\nCALLSIGN: QA1AA\r\n"
                           "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015\r\n"
                           "QSO: 7010 CW 2024-01-15 1300 QA1AA 599 002 QE7CC 599 016\r\nEND-OF-LOG:\r\n";

struct Banco : test::AmbienteFinestra {
    QString cbr = tmp.scrivi("gara.cbr", DUE_QSO);
    void log_di(QStringList calls) {
        app.qsos_caricati.clear();
        for (const QString& c : calls) app.qsos_caricati << nuovo_qso({{"call", c}});
        app.qsos_filtrati = app.qsos_caricati;
        app.filepath = tmp.path("mio.adi");
    }
};

}  // namespace

TEST(ImportaCbr, LogVuotoSenzaDomanda) {
    Banco b;
    b.prompt.file.enqueue(b.cbr);
    b.app.importa_cbr();
    ASSERT_EQ(b.prompt.domande.size(), 2);
    EXPECT_EQ(b.prompt.domande[0].tipo, "apri_file");
    EXPECT_EQ(b.prompt.domande[0].titolo, "Importa file Cabrillo");
    EXPECT_EQ(b.prompt.domande[1].tipo, "info");
    EXPECT_EQ(b.prompt.domande[1].titolo, "Importato");
    EXPECT_EQ(b.prompt.domande[1].testo, "2 QSO importati dal file Cabrillo.\nTotale log: 2 QSO\n\n"
                                         "Usa 'Salva ADIF' per salvare il log su disco.");
    EXPECT_EQ(test::chiamate(b.app.qsos_caricati), QStringList({"QE7BB", "QE7CC"}));
    EXPECT_EQ(b.app.qsos_filtrati.size(), 2);
    EXPECT_EQ(b.app.filepath, b.cbr);
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_EQ(b.app.lbl_status->text(), "gara.cbr — 2 QSO (da CBR)");
    EXPECT_TRUE(b.app.lbl_status->styleSheet().contains("#ED8936"));
    EXPECT_EQ(b.app.lbl_filtri->text(), "Nessun filtro attivo");
}

TEST(ImportaCbr, SiNoAnnullaEModificheNonSalvate) {
    struct Caso {
        const char* nome;
        QList<Risposta> risposte;  // the import's question, then the unsaved-changes one
        bool modificato;
        QStringList atteso;
        bool nuovo_path;
    } casi[] = {
        {"si aggiunge", {Risposta::Si}, true, {"K1A", "W1AW", "QE7BB", "QE7CC"}, false},
        {"annulla", {Risposta::Annulla}, true, {"K1A", "W1AW"}, false},
        {"no senza modifiche", {Risposta::No}, false, {"QE7BB", "QE7CC"}, true},
        {"no, poi non salvare", {Risposta::No, Risposta::No}, true, {"QE7BB", "QE7CC"}, true},
        {"no, poi annulla", {Risposta::No, Risposta::Annulla}, true, {"K1A", "W1AW"}, false},
    };
    for (const Caso& c : casi) {
        Banco b;
        b.log_di({"K1A", "W1AW"});
        b.app._log_modificato = c.modificato;
        b.app._undo_stack.append(b.app.qsos_caricati);
        b.app.qsos_filtrati = {b.app.qsos_caricati[0]};  // a filter is active
        b.app._filtro_attivo = true;
        for (Risposta r : c.risposte) b.prompt.si_no_annulla.enqueue(r);
        b.prompt.file.enqueue(b.cbr);
        b.app.importa_cbr();
        const test::Domanda* d = b.prompt.ultima("si_no_annulla");
        ASSERT_TRUE(d) << c.nome;
        EXPECT_EQ(b.prompt.domande[1].titolo, "Importa CBR") << c.nome;
        EXPECT_EQ(b.prompt.domande[1].testo, "Trovati 2 QSO nel file CBR.\n\nSI = aggiungi al log corrente\n"
                                             "NO = crea nuovo log (sostituisce quello corrente)\nANNULLA = annulla")
            << c.nome;
        EXPECT_EQ(b.prompt.conta("si_no_annulla"), c.modificato && c.risposte[0] == Risposta::No ? 2 : 1) << c.nome;
        EXPECT_EQ(test::chiamate(b.app.qsos_caricati), c.atteso) << c.nome;
        EXPECT_EQ(b.app.filepath == b.cbr, c.nuovo_path) << c.nome;
        const bool importato = c.atteso.size() != 2 || c.nuovo_path;
        if (importato) {
            EXPECT_EQ(b.app.qsos_filtrati.size(), b.app.qsos_caricati.size()) << c.nome;
            EXPECT_FALSE(b.app._filtro_attivo) << c.nome;
            EXPECT_TRUE(b.app._log_modificato) << c.nome;
            // Replacing the log empties the undo steps; adding keeps them.
            EXPECT_EQ(b.app._undo_stack.size(), c.nuovo_path ? 0 : 1) << c.nome;
        } else {
            EXPECT_EQ(b.app.qsos_filtrati.size(), 1) << c.nome;
            EXPECT_EQ(b.app._undo_stack.size(), 1) << c.nome;
        }
    }
}

TEST(ImportaCbr, RevisioneDeiCampi) {
    Banco b;
    QsoList rivisti;
    b.app._conferma_campi_fn = [&](const QsoList& l) {
        rivisti = l;
        return 2;
    };
    b.prompt.file.enqueue(b.cbr);
    b.app.importa_cbr();
    EXPECT_EQ(test::chiamate(rivisti), QStringList({"QE7BB", "QE7CC"}));
    EXPECT_EQ(b.prompt.ultima("info")->testo,
              "2 QSO importati dal file Cabrillo.\nTotale log: 2 QSO\n"
              "Country/DXCC/Continente dedotti per 2 QSO dal nominativo.\n"
              "Per zone CQ/ITU e locator usa poi 'Allinea log a LoTW'.\n\n"
              "Usa 'Salva ADIF' per salvare il log su disco.");
}

TEST(ImportaCbr, FileVuotoIlleggibileOAnnullato) {
    struct Caso {
        const char* nome;
        QString path;  // empty: the chooser is cancelled
        const char* tipo;
        const char* testo_inizia;
    };
    Banco b;
    b.log_di({"K1A"});
    const Caso casi[] = {
        {"annullato", QString(), "apri_file", ""},
        {"senza QSO", b.tmp.scrivi("vuoto.cbr", "START-OF-LOG: 3.0\nQSO: rotto\n"), "avviso",
         "Nessun QSO trovato nel file Cabrillo."},
        {"mancante", b.tmp.path("manca.cbr"), "errore", "Impossibile leggere il file Cabrillo:\nmanca.cbr"},
    };
    for (const Caso& c : casi) {
        b.prompt.domande.clear();
        if (!c.path.isEmpty()) b.prompt.file.enqueue(c.path);
        b.app.importa_cbr();
        EXPECT_EQ(b.prompt.domande.last().tipo, c.tipo) << c.nome;
        if (*c.testo_inizia) EXPECT_TRUE(b.prompt.domande.last().testo.startsWith(c.testo_inizia)) << c.nome;
        EXPECT_EQ(test::chiamate(b.app.qsos_caricati), QStringList({"K1A"})) << c.nome;
    }
}

TEST(EsportaCbr, NienteDaEsportare) {
    Banco b;
    b.app.esporta_cabrillo_standalone();
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Seleziona prima un file ADIF!");
    EXPECT_EQ(esporta_cabrillo(b.app, QsoList{}), nullptr);
    EXPECT_EQ(b.prompt.conta("avviso"), 2);
    EXPECT_FALSE(b.app.findChild<CabrilloExportDialog*>());
}

TEST(EsportaCbr, DialogoScriveApreERiprovaDopoUnErrore) {
    Banco b;
    b.log_di({"QE7BB", "QE7CC"});
    b.app.qsos_caricati[0]->set(u"freq", "14.025");
    b.app.entry_owner->setText(" qa1aa ");
    b.app.esporta_cabrillo_standalone();
    auto* d = b.app.findChild<CabrilloExportDialog*>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Esporta Cabrillo Contest");
    EXPECT_EQ(d->size(), QSize(480, 460));
    EXPECT_EQ(d->campo("CALLSIGN")->text(), "QA1AA");
    EXPECT_EQ(d->campo("OPERATORS")->text(), "QA1AA");
    EXPECT_EQ(d->contest()->currentText(), "CQ-WW-SSB");
    EXPECT_EQ(d->contest()->count(), 18);
    EXPECT_EQ(d->campo("CLUB")->placeholderText(), "Nome club (opz.)");
    test::salva_png(d, "esporta_cabrillo.png");

    // No callsign: a warning and no file.
    d->campo("CALLSIGN")->setText("  ");
    d->pulsante_genera()->click();
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Inserire il callsign.");
    EXPECT_EQ(b.prompt.conta("salva_file"), 0);

    // A folder that cannot exist: the error box, the dialog stays for another try.
    d->campo("CALLSIGN")->setText("qa1aa");
    d->contest()->setCurrentText("ARI-DX");
    const QString blocco = b.tmp.scrivi("blocco", "x");
    b.prompt.file.enqueue(blocco + "/sotto/x.cbr");
    d->pulsante_genera()->click();
    EXPECT_EQ(b.prompt.ultima("salva_file")->titolo, "Salva Cabrillo");
    EXPECT_TRUE(b.prompt.ultima("errore")->testo.startsWith("Impossibile salvare:\n"));
    EXPECT_TRUE(d->isVisible());

    const QString out = b.tmp.path("mio_ARI-DX.cbr");
    b.prompt.file.enqueue(out);
    QPointer<CabrilloExportDialog> guardia(d);
    d->pulsante_genera()->click();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "2 QSO esportati in Cabrillo:\nmio_ARI-DX.cbr");
    EXPECT_EQ(b.tmp.shell.aperti, QStringList({out}));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guardia);
    const QsoList letti = _leggi_cabrillo(out);
    ASSERT_EQ(test::chiamate(letti), QStringList({"QE7BB", "QE7CC"}));
    EXPECT_EQ(letti[0]->get(u"band"), "20m");
    EXPECT_TRUE(test::CartellaTemp::leggi(out).contains("CONTEST: ARI-DX"));
}

TEST(EsportaCbr, NomeProposto) {
    Banco b;
    const QsoList l = {nuovo_qso({{"call", "QE7BB"}})};
    b.app.filepath.clear();
    b.app.entry_owner->setText("QA1AA");
    auto* d = esporta_cabrillo(b.app, l);
    ASSERT_TRUE(d);
    d->pulsante_genera()->click();  // cancelled chooser
    EXPECT_EQ(b.prompt.ultima("salva_file")->testo, "|contest_CQ-WW-SSB.cbr");  // no folder, then the name
    EXPECT_TRUE(d->isVisible());
    d->close();
}
