// Contest logging as the Add QSO window hosts it: the head and bar on a host
// widget of the test, the session file in the backup folder, a second writer
// standing in for the decode monitor, the side panel and the session buttons.
#include "ambiente_finestra.h"
#include "config.h"
#include "gui/contest/cabrillo_dialog.h"
#include "gui/contest/contest_aq.h"
#include "support/qso_util.h"
#include "utils/adif.h"
#include "utils/settings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Banco : test::AmbienteFinestra {
    QWidget finestra;
    QWidget* head = new QWidget(&finestra);
    QWidget* bar = new QWidget(&finestra);
    QLabel* titolo = new QLabel(&finestra);
    QLabel* slot = new QLabel(&finestra);
    QLabel* riepilogo = new QLabel(QStringLiteral("riepilogo"), &finestra);
    QListWidget* lista = new QListWidget(&finestra);
    QsoList righe;
    QString call, banda = QStringLiteral("20m"), modo = QStringLiteral("CW");
    int pulizie = 0;
    std::unique_ptr<ContestAq> c;

    explicit Banco(ProfileRecord profilo = ProfileRecord::object()) {
        app.entry_owner->setText(QStringLiteral("qa1aa/p"));
        auto* v = new QVBoxLayout(&finestra);
        for (QWidget* w : {head, bar, static_cast<QWidget*>(titolo), static_cast<QWidget*>(slot),
                           static_cast<QWidget*>(riepilogo), static_cast<QWidget*>(lista)})
            v->addWidget(w);
        apri(profilo);
    }
    void apri(const ProfileRecord& profilo) {
        c = std::make_unique<ContestAq>(app, &finestra);
        c->pannello = {titolo, slot, riepilogo, lista, &righe};
        c->call_corrente = [this] { return call; };
        c->banda_corrente = [this] { return banda; };
        c->modo_corrente = [this] { return modo; };
        c->pulisci_form = [this] { ++pulizie; };
        c->leggi_profilo(&profilo);
        delete head->layout();
        delete bar->layout();
        qDeleteAll(head->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        qDeleteAll(bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        c->costruisci(head, bar);
    }
    // One contest QSO as the window's insertion hands it over.
    QsoPtr logga(const char* chi, const char* rx = "", const char* b = "20m") {
        auto q = nuovo_qso({{"call", chi}, {"qso_date", "20240115"},
                            {"time_on", QStringLiteral("12%1").arg(c->sessione().size(), 2, 10, QChar(u'0'))},
                            {"band", b}, {"mode", "CW"}, {"rst_sent", "599"}, {"rst_rcvd", "599"}});
        c->e_rx->setText(QString::fromUtf8(rx));
        c->registra_qso(q);
        return q;
    }
    QString file(const char* nome = "CQ-WW-CW") {
        return *percorso_contest(app._cartella_backup(), QString::fromUtf8(nome), app.entry_owner->text());
    }
    QStringList nel_file(const char* nome = "CQ-WW-CW") {
        return test::chiamate(leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(file(nome)))));
    }
    QStringList lista_testi() const {
        QStringList out;
        for (int i = 0; i < lista->count(); ++i) out << lista->item(i)->text();
        return out;
    }
};

ProfileRecord profilo(const char* id, const char* seriale, const char* scambio, const char* fisso) {
    ProfileRecord p = ProfileRecord::object();
    p["contest_id"] = id;
    p["contest_serial"] = seriale;
    p["contest_scambio"] = scambio;
    p["contest_fisso"] = fisso;
    return p;
}

}  // namespace

TEST(ContestAq, ChiaviLetteEScritte) {
    imposta_lingua("EN");
    {
        Banco b(profilo("CQ-WW-SSB", "57", "Seriale", "  "));
        EXPECT_EQ(b.c->cb_nome->currentText(), "CQ-WW-SSB");
        EXPECT_EQ(b.c->cb_nome->count(), 18);
        EXPECT_EQ(b.c->om_scambio->currentText(), "Serial");
        EXPECT_EQ(b.c->e_tx->text(), "057");
        EXPECT_EQ(b.c->e_fisso->text(), "");
        b.c->om_scambio->setCurrentIndex(2);
        b.c->e_fisso->setText(" 15 ");
        ProfileRecord p = ProfileRecord::object();
        b.c->scrivi_profilo(p);
        EXPECT_EQ(p.dump(), R"({"contest_id":"CQ-WW-SSB","contest_serial":57,"contest_scambio":"Serial+Loc","contest_fisso":"15"})");
    }
    imposta_lingua("IT");
    Banco b(profilo("CQ-WW-SSB", "abc", "Locatore", "15"));
    EXPECT_EQ(b.c->cb_nome->currentText(), "");
    EXPECT_EQ(b.c->om_scambio->currentText(), "Seriale");
    EXPECT_EQ(b.c->e_tx->text(), "001");
    EXPECT_EQ(b.c->e_fisso->text(), "");
    ProfileRecord numero = ProfileRecord::object();
    numero["contest_serial"] = 12;
    b.apri(numero);
    EXPECT_EQ(b.c->e_tx->text(), "012");
}

TEST(ContestAq, OgniTipoDiScambioEIlPannello) {
    Banco b(profilo("CQ-WW-CW", "1", "Seriale", ""));
    b.logga("QE7BB", "015");
    b.logga("QE7CC", " 016 ");
    b.c->e_tx->setText("57");
    b.logga("QE7DD");
    EXPECT_EQ(b.c->e_tx->text(), "058");
    EXPECT_TRUE(b.c->e_rx->text().isEmpty());
    EXPECT_EQ(b.nel_file(), QStringList({"QE7BB", "QE7CC", "QE7DD"}));
    QStringList stx;
    for (const QsoPtr& q : leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(b.file()))))
        stx << q->get(u"stx") + u'/' + q->get(u"srx") + u'/' + q->get(u"contest_id");
    EXPECT_EQ(stx, QStringList({"001/015/CQ-WW-CW", "002/016/CQ-WW-CW", "057//CQ-WW-CW"}));
    EXPECT_TRUE(b.file().endsWith("contest_CQ-WW-CW_QA1AA_P.adi"));

    // The panel after the QSO: title, empty slot, one line each.
    EXPECT_EQ(b.titolo->text(), "Log contest: 3");
    EXPECT_TRUE(b.riepilogo->text().isEmpty());
    EXPECT_TRUE(b.slot->text().isEmpty());
    EXPECT_EQ(b.lista_testi(), QStringList({"  1 QE7BB     599 001   599 015", "  2 QE7CC     599 002   599 016",
                                            "  3 QE7DD     599 057   599"}));
    EXPECT_EQ(b.righe.size(), 3);
    b.c->_contest_panel("qe7bb");
    EXPECT_EQ(b.slot->text(), "⛔  GIA' LAVORATO: 20M CW");
    EXPECT_TRUE(b.slot->styleSheet().contains("#C53030"));
    b.banda = "40m";
    b.c->_contest_panel("qe7bb");
    EXPECT_EQ(b.slot->text(), "★ Slot nuovo: 40M CW");

    // A fixed exchange: the serial stays.
    b.c->e_fisso->setText("15");
    b.logga("QE7EE");
    EXPECT_EQ(b.c->e_tx->text(), "058");
    EXPECT_EQ(b.c->sessione().last()->get(u"stx"), "15");
    // Locator: no stx, the serial stays.
    b.c->e_fisso->clear();
    b.c->om_scambio->setCurrentIndex(1);
    const QsoPtr loc = b.logga("QE7FF", "JN45");
    EXPECT_FALSE(loc->contiene(u"stx"));
    EXPECT_EQ(loc->get(u"srx"), "JN45");
    EXPECT_EQ(b.c->e_tx->text(), "058");
    // Serial+Loc counts.
    b.c->om_scambio->setCurrentIndex(2);
    b.logga("QE7GG", "JN55");
    EXPECT_EQ(b.c->sessione().last()->get(u"stx"), "058");
    EXPECT_EQ(b.c->e_tx->text(), "059");

    b.c->_ct_reset();
    EXPECT_EQ(b.c->e_tx->text(), "001");
    b.c->btn_meno->click();
    EXPECT_EQ(b.c->e_tx->text(), "001");
    b.c->e_tx->setText("10");
    b.c->btn_meno->click();
    EXPECT_EQ(b.c->e_tx->text(), "009");
    test::salva_png(&b.finestra, "contest_aq.png");
}

TEST(ContestAq, SecondoScrittoreENomeDigitato) {
    Banco b(profilo("CQ-WW-CW", "1", "Seriale", ""));
    b.logga("QE7BB");
    // The decode monitor appends to the same file meanwhile.
    ASSERT_TRUE(aggiungi_a_file_contest(b.file(), nuovo_qso({{"call", "QE7FT"}, {"qso_date", "20240115"},
                                                             {"time_on", "1230"}, {"contest_id", "CQ-WW-CW"}}))
                    .ok);
    b.logga("QE7CC");
    EXPECT_EQ(b.nel_file(), QStringList({"QE7BB", "QE7FT", "QE7CC"}));
    EXPECT_EQ(test::chiamate(b.righe), QStringList({"QE7BB", "QE7CC", "QE7FT"}));  // by date and time

    // Another name typed, the Log pressed without leaving the field: that
    // file's earlier QSOs and the new one only.
    ASSERT_TRUE(aggiungi_a_file_contest(b.file("ARI-DX"), nuovo_qso({{"call", "I1OLD"}})).ok);
    b.c->cb_nome->setEditText("ARI-DX");
    b.logga("QE7DD");
    EXPECT_EQ(b.nel_file("ARI-DX"), QStringList({"I1OLD", "QE7DD"}));
    EXPECT_EQ(b.nel_file(), QStringList({"QE7BB", "QE7FT", "QE7CC"}));
    EXPECT_EQ(b.c->sessione().last()->get(u"contest_id"), "ARI-DX");

    // Reopening the window with the same name continues the session.
    b.apri(profilo("CQ-WW-CW", "3", "Seriale", ""));
    EXPECT_EQ(test::chiamate(b.c->sessione()), QStringList({"QE7BB", "QE7FT", "QE7CC"}));
}

TEST(ContestAq, FileIlleggibileECartellaNonScrivibile) {
    Banco b;
    // An unreadable session file: kept beside itself, the operator told.
    const QString path = *percorso_contest(b.app._cartella_backup(), "ARI", "qa1aa/p");
    b.tmp.scrivi(path.mid(b.tmp.path().size() + 1), "<EOH><CALL:9>X <EOR>");
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    b.c->cb_nome->setEditText("ARI");
    b.c->_contest_carica();
    ASSERT_EQ(b.prompt.conta("avviso"), 1);
    const QString copia = path + ".corrupt-";
    EXPECT_TRUE(b.prompt.ultima("avviso")->testo.contains(copia));
    EXPECT_TRUE(b.c->sessione().isEmpty());

    // A backup folder below a regular file: the QSO waits, a warning once, the bar says so.
    const QString blocco = b.tmp.scrivi("blocco", "x");
    ASSERT_TRUE(imposta_backup_dir(blocco + "/bk", nullptr, nullptr));
    b.logga("QE7BB");
    EXPECT_EQ(b.prompt.conta("avviso"), 2);
    EXPECT_TRUE(b.prompt.ultima("avviso")->testo.startsWith("Impossibile scrivere il file del contest:"));
    EXPECT_TRUE(b.c->lbl_stato->isVisibleTo(b.bar));
    EXPECT_EQ(b.c->lbl_stato->text(), "⚠ 1 QSO non scritti");
    b.logga("QE7CC");
    EXPECT_EQ(b.prompt.conta("avviso"), 2);
    EXPECT_EQ(b.c->lbl_stato->text(), "⚠ 2 QSO non scritti");
    EXPECT_EQ(test::chiamate(b.c->sessione()), QStringList({"QE7BB", "QE7CC"}));
    // A reload keeps them.
    b.c->_contest_carica();
    EXPECT_EQ(b.c->sessione().size(), 2);

    // Once the folder can be written, the next QSO writes all three.
    ASSERT_TRUE(QFile::remove(blocco));
    ASSERT_TRUE(QDir().mkpath(blocco + "/bk"));
    b.logga("QE7DD");
    EXPECT_FALSE(b.c->lbl_stato->isVisibleTo(b.bar));
    EXPECT_EQ(b.nel_file("ARI"), QStringList({"QE7BB", "QE7CC", "QE7DD"}));
}

TEST(ContestAq, NelLogDueVolte) {
    Banco b(profilo("CQ-WW-CW", "1", "Seriale", ""));
    b.c->_contest_importa();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "Nessun QSO nella sessione contest da importare.");
    b.logga("QE7BB");
    b.logga("QE7CC");
    b.app.qsos_caricati = {nuovo_qso({{"call", "K1A"}})};
    b.app.qsos_filtrati = b.app.qsos_caricati;  // a filter showing K1A
    b.app._log_modificato = false;
    b.prompt.si_no.enqueue(false);
    b.c->btn_fine->click();
    EXPECT_EQ(b.prompt.ultima("si_no")->testo, "Importare 2 QSO del contest nel log principale?");
    EXPECT_EQ(b.app.qsos_caricati.size(), 1);
    for (int volta = 0; volta < 2; ++volta) {
        b.prompt.si_no.enqueue(true);
        b.c->btn_fine->click();
        EXPECT_EQ(b.prompt.ultima("info")->titolo, "Fine contest");
        EXPECT_EQ(b.prompt.ultima("info")->testo,
                  volta == 0 ? "Importati 2 QSO nel log (i doppioni sono stati saltati)."
                             : "Importati 0 QSO nel log (i doppioni sono stati saltati).");
        EXPECT_EQ(test::chiamate(b.app.qsos_caricati), QStringList({"K1A", "QE7BB", "QE7CC"}));
        EXPECT_EQ(b.app.qsos_filtrati.size(), 3);
    }
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_EQ(b.app.qsos_caricati[1], b.c->sessione()[0]);
    EXPECT_EQ(b.nel_file(), QStringList({"QE7BB", "QE7CC"}));  // the file stays
}

TEST(ContestAq, SalvaEAzzera) {
    Banco b(profilo("CQ-WW-CW", "1", "Seriale", ""));
    b.c->_contest_salva_reset();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "Nessun QSO nella sessione contest da importare.");
    b.logga("QE7BB");
    b.logga("QE7CC");
    // Cancel at the chooser: nothing changes.
    b.c->btn_sr->click();
    EXPECT_EQ(b.prompt.ultima("salva_file")->titolo, "Salva contest");
    EXPECT_TRUE(b.prompt.ultima("salva_file")->testo.endsWith("|contest_CQ-WW-CW_QA1AA_P.adi"));
    // A failed write: the error, the session and its file kept.
    const QString blocco = b.tmp.scrivi("blocco", "x");
    b.prompt.file.enqueue(blocco + "/x.adi");
    b.c->btn_sr->click();
    EXPECT_EQ(b.prompt.ultima("errore")->titolo, "Salva contest");
    EXPECT_EQ(b.c->sessione().size(), 2);
    // Saved, not reset.
    const QString salvato = b.tmp.path("salvato.adi");
    b.prompt.file.enqueue(salvato);
    b.prompt.si_no.enqueue(false);
    b.c->btn_sr->click();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "ADIF del contest salvato.");
    EXPECT_EQ(b.c->sessione().size(), 2);
    EXPECT_TRUE(QFile::exists(b.file()));
    // Saved and reset.
    b.prompt.file.enqueue(salvato);
    b.prompt.si_no.enqueue(true);
    b.c->btn_sr->click();
    EXPECT_EQ(b.prompt.ultima("si_no")->testo, "ADIF salvato. Azzerare la sessione contest per iniziarne uno nuovo?");
    EXPECT_EQ(b.prompt.ultima("info")->testo, "ADIF salvato e sessione azzerata.");
    EXPECT_EQ(test::chiamate(leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(salvato)))),
              QStringList({"QE7BB", "QE7CC"}));
    EXPECT_FALSE(QFile::exists(b.file()));
    EXPECT_TRUE(b.c->sessione().isEmpty());
    EXPECT_EQ(b.c->e_tx->text(), "001");
    EXPECT_EQ(b.pulizie, 1);
    EXPECT_EQ(b.titolo->text(), "Log contest: 0");

    // Saved over the session file itself: the reset keeps the file.
    b.logga("QE7DD");
    b.prompt.file.enqueue(b.file());
    b.prompt.si_no.enqueue(true);
    b.c->btn_sr->click();
    EXPECT_EQ(b.nel_file(), QStringList({"QE7DD"}));
}

TEST(ContestAq, CabrilloDellaSessione) {
    Banco b(profilo("CQ-WW-CW", "1", "Seriale", ""));
    b.c->btn_cbr->click();
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Seleziona prima un file ADIF!");
    b.logga("QE7BB", "015");
    b.c->btn_cbr->click();
    auto* d = b.app.findChild<CabrilloExportDialog*>();
    ASSERT_TRUE(d);
    const QString out = b.tmp.path("s.cbr");
    b.prompt.file.enqueue(out);
    d->pulsante_genera()->click();
    const QsoList letti = _leggi_cabrillo(out);
    ASSERT_EQ(test::chiamate(letti), QStringList({"QE7BB"}));
    EXPECT_EQ(letti[0]->get(u"stx_string"), "599 001");
    EXPECT_EQ(letti[0]->get(u"srx_string"), "599 015");
}
