// Contest mode inside the Add QSO window: the head and bar in their places,
// the insertion into the session file, the side panel, the stored keys at
// close and a reopened window continuing the session.
#include "ambiente_finestra.h"
#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/contest/contest_aq.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "support/fake_rig_control.h"
#include "support/qso_util.h"
#include "utils/adif.h"
#include "utils/log_profili.h"
#include "utils/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Banco {
    PianificatoreManuale sched;
    OrologioFisso orologio{QDateTime(QDate(2024, 3, 14), QTime(12, 30, 5), Qt::UTC)};
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    std::shared_ptr<test::RigFinto> rig = std::make_shared<test::RigFinto>();

    Banco() {
        imposta_orologio(&orologio);
        imposta_lingua(QStringLiteral("IT"));
        app.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        rig->disp = false;
        app._omnirig = rig;
        app.entry_owner->setText(QStringLiteral("QA1AA"));
        ProfileRecord casa = ProfileRecord::object();
        casa["addqso_modo"] = "contest";
        casa["contest_id"] = "CQ-WW-CW";
        casa["contest_serial"] = "5";
        casa["contest_scambio"] = "Serial";
        Profili p = Profili::object();
        p["Casa"] = casa;
        salva_profili(app.profili_path, p);
        app.profilo_attivo = QStringLiteral("Casa");
    }
    ~Banco() {
        QList<QPointer<AddQsoWindow>> aperte;
        for (AddQsoWindow* w : app.findChildren<AddQsoWindow*>()) aperte << w;
        for (const auto& w : aperte) delete w.data();
        imposta_orologio(nullptr);
    }
    AddQsoWindow* apri() {
        app.apri_aggiungi_qso();
        return app._aggiungi_qso_dlg.data();
    }
    QStringList nel_file() {
        const QString p = *percorso_contest(app._cartella_backup(), "CQ-WW-CW", "QA1AA");
        return test::chiamate(leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(p))));
    }
};

}  // namespace

TEST(AddQsoContest, InserimentoNellaSessioneEChiusura) {
    Banco b;
    AddQsoWindow* w = b.apri();
    ASSERT_TRUE(w && w->_contest);
    ContestAq* c = w->_contest;
    EXPECT_EQ(w->_modo, "contest");
    EXPECT_FALSE(w->_contest_bar->isHidden());
    EXPECT_EQ(c->cb_nome->parentWidget(), w->_contest_head);
    EXPECT_EQ(c->btn_log->parentWidget(), w->_contest_bar);
    EXPECT_EQ(w->_contest_nome(), "CQ-WW-CW");
    EXPECT_EQ(c->e_tx->text(), "005");
    EXPECT_EQ(w->b4_titolo->text(), "Log contest: 0");

    w->_aq_var_banda->set("20m");
    w->_aq_var_modo->set("CW");
    w->_aq_call->setText("QE7BB");
    c->e_rx->setText("015");
    c->btn_log->click();
    EXPECT_TRUE(b.app.qsos_caricati.isEmpty());  // the log is not touched
    EXPECT_EQ(b.nel_file(), QStringList({"QE7BB"}));
    EXPECT_EQ(c->sessione()[0]->get(u"stx"), "005");
    EXPECT_EQ(c->sessione()[0]->get(u"srx"), "015");
    EXPECT_EQ(c->sessione()[0]->get(u"contest_id"), "CQ-WW-CW");
    EXPECT_EQ(c->e_tx->text(), "006");
    EXPECT_TRUE(c->e_rx->text().isEmpty());
    EXPECT_TRUE(w->_aq_call->text().isEmpty());
    EXPECT_EQ(w->b4_titolo->text(), "Log contest: 1");
    ASSERT_EQ(w->b4_lista->count(), 1);
    EXPECT_TRUE(w->b4_lista->item(0)->text().startsWith("  1 QE7BB"));

    // Typing the same station again shows the duplicate line.
    w->_aq_call->setText("QE7BB");
    w->_su_cambio_call();
    EXPECT_EQ(w->b4_slot->text(), "⛔  GIA' LAVORATO: 20M CW");

    // Close: the four keys go into the profile; a new window continues.
    imposta_lingua(QStringLiteral("EN"));
    w->close();
    const Profili p = carica_profili(b.app.profili_path);
    EXPECT_EQ(p["Casa"]["contest_id"], "CQ-WW-CW");
    EXPECT_EQ(p["Casa"]["contest_serial"], 6);
    EXPECT_EQ(p["Casa"]["contest_scambio"], "Serial");
    EXPECT_EQ(p["Casa"]["contest_fisso"], "");
    imposta_lingua(QStringLiteral("IT"));
    AddQsoWindow* w2 = b.apri();
    EXPECT_EQ(w2->_contest->e_tx->text(), "006");
    EXPECT_EQ(w2->_contest->om_scambio->currentText(), "Seriale");
    EXPECT_EQ(test::chiamate(w2->_contest->sessione()), QStringList({"QE7BB"}));
    test::salva_png(w2, "add_qso_contest_finestra.png");
}

TEST(AddQsoContest, IlDoppioneSiVedeDopoIlPassaggioDaLive) {
    Banco b;
    Profili p = carica_profili(b.app.profili_path);
    p["Casa"]["addqso_modo"] = "live";  // the default: a first contest starts from Live
    salva_profili(b.app.profili_path, p);
    AddQsoWindow* w = b.apri();
    ASSERT_EQ(w->_modo, "live");
    w->show();
    EXPECT_TRUE(w->b4_slot->isHidden());  // Live hides the empty line
    w->btn_modi[2]->click();              // Contest
    ASSERT_EQ(w->_modo, "contest");
    w->_aq_var_banda->set("20m");
    w->_aq_var_modo->set("CW");
    QTest::keyClicks(w->_aq_call, "DL1ABC");
    w->_contest->btn_log->click();
    ASSERT_EQ(w->_contest->sessione().size(), 1);
    QTest::keyClicks(w->_aq_call, "DL1ABC");
    EXPECT_EQ(w->b4_slot->text(), "⛔  GIA' LAVORATO: 20M CW");
    EXPECT_TRUE(w->b4_slot->isVisible());
    test::salva_png(w, "add_qso_contest_doppione.png");
    // Another band: the green new-slot line, shown as well; no call: no line.
    w->_aq_var_banda->set("40m");
    w->_su_cambio_call();
    EXPECT_TRUE(w->b4_slot->text().startsWith("★ Slot nuovo: 40M CW"));
    EXPECT_TRUE(w->b4_slot->isVisible());
    w->_aq_call->clear();
    w->_su_cambio_call();
    EXPECT_TRUE(w->b4_slot->isHidden());
    delete w;
}

// A backup folder that cannot be written: the window's close asks about the
// QSOs still waiting, stays open on Cancel, and saves them elsewhere when asked;
// the main window's close then has nothing left to ask.
TEST(AddQsoContest, ChiusuraConQsoNonScritti) {
    Banco b;
    const QString blocco = b.amb.tmp.scrivi("blocco", "x");
    ASSERT_TRUE(imposta_backup_dir(blocco + "/bk", nullptr, nullptr));
    AddQsoWindow* w = b.apri();
    ASSERT_TRUE(w && w->_contest);
    QPointer<AddQsoWindow> aperta(w);
    const QStringList cinque = {"QE7AA", "QE7BB", "QE7CC", "QE7DD", "QE7EE"};
    for (const QString& chi : cinque) {
        w->_aq_call->setText(chi);
        w->_contest->btn_log->click();
    }
    EXPECT_EQ(w->_contest->lbl_stato->text(), "⚠ 5 QSO non scritti");
    const QString file = QDir::toNativeSeparators(*percorso_contest(b.app._cartella_backup(), "CQ-WW-CW", "QA1AA"));

    b.amb.prompt.scelte.enqueue(3);  // Cancel
    w->close();
    ASSERT_TRUE(aperta);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(b.amb.prompt.conta("scelta"), 1);
    const QString domanda = b.amb.prompt.ultima("scelta")->testo;
    EXPECT_TRUE(domanda.contains("5 QSO del contest")) << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(file)) << domanda.toStdString();

    const QString altrove = b.amb.tmp.path("contest_salvati.adi");
    b.amb.prompt.scelte.enqueue(1);  // save them as an ADIF file
    b.amb.prompt.file.enqueue(altrove);
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(aperta.isNull() || !aperta->isVisible());
    EXPECT_EQ(test::chiamate(leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(altrove)))), cinque);
    EXPECT_TRUE(b.app._chiudi_app());
    EXPECT_EQ(b.amb.prompt.conta("scelta"), 2);
}
