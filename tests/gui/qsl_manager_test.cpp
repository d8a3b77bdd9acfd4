// The QSL-manager lookups against a local site: the single lookup of the QSO
// table with its result window, the QSL menu's hint, and the label window's
// batch with its progress window, cancel and review.
#include "gui/dialogs/qsl_manager_dialog.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "config.h"
#include "support/http_server.h"
#include "utils/settings.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;

namespace {

using RispostaSrv = ServerHttpLoopback::Risposta;

QByteArray righe(const QByteArray& call, std::initializer_list<std::pair<QByteArray, QByteArray>> mgr_anno) {
    QByteArray out = "<table><TR><TD>Call</TD><TD>Manager</TD><TD>Year</TD><TD>Notes</TD></TR>\n";
    for (const auto& [m, a] : mgr_anno)
        out += "<tr><td><a href=\"c\"><b>" + call.toLower() + "</b></a></td><td>" + m + "</td><td>" + a +
               "</td><td>nota " + a + "<br>\xE8</td></tr>\n";
    return out + "</table>";
}

QsoPtr qso(const QString& call, const QString& via = {}) {
    auto q = std::make_shared<QsoRecord>(QsoRecord{{"call", call}, {"qso_date", "20240101"}});
    if (!via.isEmpty()) q->set(u"qsl_via", via);
    return q;
}

struct Ambiente {
    test::AmbienteFinestra amb;
    ServerHttpLoopback srv;
    explicit Ambiente(ServerHttpLoopback::Gestore g) : srv(std::move(g)) {
        Impostazioni imp = Impostazioni::object();
        imp["qsl_manager_url"] = srv.base().toStdString();
        EXPECT_TRUE(salva_impostazioni(imp));
    }
    BrannocApp& app() { return amb.app; }
    void carica(const QsoList& l) {
        amb.app.qsos_caricati = l;
        amb.app._vista_segue_log();
        amb.app._aggiorna_tree();
    }
};

// Runs `f` on the modal window that `apri` opens (the lookup runs on a
// worker, so the window is awaited).
template <class D>
void sulla_finestra(const std::function<void()>& apri, const std::function<void(D*)>& f) {
    bool vista = false;
    QTimer attesa;
    attesa.setInterval(5);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || vista) return;
        vista = true;
        attesa.stop();
        f(d);
        if (d->isVisible()) d->reject();
    });
    attesa.start();
    apri();
    test::attendi([&] { return vista; }, 10000);
    attesa.stop();
    EXPECT_TRUE(vista);
}

}  // namespace

TEST(QslManagerFinestre, RicercaSingolaEApplicaPiuRecente) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) {
        return RispostaSrv{200, "OK", {}, righe("VP8ABC", {{"G3ABC", "2019"}, {"m0xyz", "2021"}, {"G3ABC", "2022"}})};
    });
    const QsoList log = {qso("K1AA"), qso("VP8ABC")};
    t.carica(log);
    t.app()._log_modificato = false;
    sulla_finestra<QSLManagerDialog>([&] { t.app()._cerca_qsl_manager("VP8ABC", 1); }, [&](QSLManagerDialog* d) {
        EXPECT_EQ(d->windowTitle(), "QSL Manager — VP8ABC");
        EXPECT_EQ(d->piu_recente, "G3ABC");
        ASSERT_EQ(d->righe.size(), 3);
        // Newest first; notes in parentheses, read as ISO-8859-1.
        EXPECT_EQ(d->righe[0]->text(), QString::fromUtf8("  2022  —  Via: G3ABC   (nota 2022è)"));
        EXPECT_EQ(d->righe[2]->text().left(24), QString::fromUtf8("  2019  —  Via: G3ABC   "));
        // Every row of the most recent manager is bold.
        EXPECT_TRUE(d->righe[0]->styleSheet().contains("bold"));
        EXPECT_FALSE(d->righe[1]->styleSheet().contains("bold"));
        EXPECT_TRUE(d->righe[2]->styleSheet().contains("bold"));
        EXPECT_EQ(d->btn_applica_recente->text(), "✔ Applica più recente: G3ABC");
        QTest::qWait(20);
        test::salva_png(d, "qsl_manager.png");
        d->btn_web->click();
        d->btn_usa[1]->click();  // m0xyz
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(log[1]->get(u"qsl_via"), "M0XYZ");
    EXPECT_EQ(log[0]->get(u"qsl_via"), "");
    EXPECT_TRUE(t.app()._log_modificato);
    ASSERT_EQ(t.amb.prompt.conta("info"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Applicato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "QSL_VIA = M0XYZ applicato al QSO.");
    const QString url = t.srv.base() + "/manager/man_result.php?call=VP8ABC";
    EXPECT_EQ(t.amb.tmp.shell.aperti, QStringList{url});
    ASSERT_EQ(t.srv.numero_richieste(), 1);
    EXPECT_TRUE(t.srv.richieste()[0].intestazioni.value("user-agent").startsWith("ADIF-ZOK/2.3 (+"));
}

TEST(QslManagerFinestre, LaNotaDelSitoETestoSemplice) {
    // An image tag left open and markup in entities: the note shows as
    // characters and "Usa" stays in the window.
    Ambiente t([](const ServerHttpLoopback::Richiesta&) {
        return RispostaSrv{200, "OK", {},
                           "<tr><td>VP8ABC</td><td>G3ABC</td><td>2022</td><td>Jos&eacute; &amp; co. "
                           "&lt;b&gt;PAY&lt;/b&gt; <img src=\"http://x.example/p.png\" width=3000 height=3000</td></tr>"};
    });
    t.carica({qso("VP8ABC")});
    sulla_finestra<QSLManagerDialog>([&] { t.app()._cerca_qsl_manager("VP8ABC", 0); }, [&](QSLManagerDialog* d) {
        ASSERT_EQ(d->righe.size(), 1);
        EXPECT_EQ(d->righe[0]->text(), QString::fromUtf8("  2022  —  Via: G3ABC   (José & co. <b>PAY</b>)"));
        EXPECT_EQ(d->righe[0]->textFormat(), Qt::PlainText);
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text().contains(u'<')) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        QTest::qWait(20);
        QPushButton* usa = d->btn_usa[0];
        EXPECT_LE(usa->mapTo(d, QPoint(usa->width(), 0)).x(), d->width());
        test::salva_png(d, "qsl_manager_markup.png");
    });
}

TEST(QslManagerFinestre, IlQsoDellaRicercaRestaQuelloGiusto) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) {
        return RispostaSrv{200, "OK", {}, righe("VP8ABC", {{"G3ABC", "2019"}})};
    });
    const QsoList log = {qso("K1AA"), qso("VP8ABC")};
    t.carica(log);
    sulla_finestra<QSLManagerDialog>([&] { t.app()._cerca_qsl_manager("VP8ABC", 1); }, [&](QSLManagerDialog* d) {
        // The list moves while the window is open: the looked-up QSO still gets the route.
        t.app().qsos_caricati.prepend(qso("W1AW"));
        t.app()._vista_segue_log();
        d->btn_applica_recente->click();
    });
    EXPECT_EQ(log[1]->get(u"qsl_via"), "G3ABC");
    EXPECT_EQ(log[0]->get(u"qsl_via"), "");
    // Gone from the log: the error box, nothing written, the window stays.
    sulla_finestra<QSLManagerDialog>([&] { t.app()._cerca_qsl_manager("VP8ABC", 2); }, [&](QSLManagerDialog* d) {
        const QsoPtr via = t.app().qsos_caricati.takeAt(2);
        t.app()._vista_segue_log();
        via->set(u"qsl_via", "");
        t.app()._log_modificato = false;
        d->btn_applica_recente->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(via->get(u"qsl_via"), "");
        EXPECT_FALSE(t.app()._log_modificato);
    });
    ASSERT_EQ(t.amb.prompt.conta("errore"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));
}

TEST(QslManagerFinestre, NessunManagerEPaginaWeb) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) { return RispostaSrv{200, "OK", {}, "<p>Not found</p>"}; });
    t.carica({qso("IK0AAA/P")});
    sulla_finestra<QSLManagerDialog>([&] { t.app()._cerca_qsl_manager("ik0aaa/p", 0); }, [&](QSLManagerDialog* d) {
        EXPECT_TRUE(d->righe.isEmpty());
        EXPECT_EQ(d->btn_applica_recente, nullptr);
        EXPECT_EQ(d->btn_web->text(), "🌐 Apri pagina web");
        const auto testi = d->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(testi.begin(), testi.end(), [](QLabel* l) { return l->text() == T("dv_no_mgr"); }));
        d->btn_web->click();
    });
    EXPECT_EQ(t.amb.tmp.shell.aperti, QStringList{t.srv.base() + "/manager/man_result.php?call=IK0AAA/P"});
    EXPECT_EQ(t.srv.richieste()[0].query, "call=IK0AAA/P");
}

TEST(QslManagerFinestre, ErroreLookup) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) { return RispostaSrv{502, "Bad Gateway", {}, "x"}; });
    t.carica({qso("K1AA")});
    t.app()._cerca_qsl_manager("K1AA", 0);
    ASSERT_TRUE(test::attendi([&] { return !cerca_qsl_manager_in_corso(t.app()); }));
    ASSERT_EQ(t.amb.prompt.domande.size(), 1);
    EXPECT_EQ(t.amb.prompt.domande[0].tipo, "errore");
    EXPECT_EQ(t.amb.prompt.domande[0].titolo, "Errore lookup");
    EXPECT_TRUE(t.amb.prompt.domande[0].testo.startsWith("Impossibile contattare QB2NWE:\nHTTP 502"));
    // An empty call does nothing at all.
    t.app()._cerca_qsl_manager("  ", 0);
    EXPECT_EQ(t.amb.prompt.domande.size(), 1);
    EXPECT_EQ(t.srv.numero_richieste(), 1);
}

TEST(QslManagerFinestre, ComandoDelMenuQsl) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) { return RispostaSrv{200, "OK", {}, "<p></p>"}; });
    t.carica({qso("K1AA"), qso("")});
    t.app()._hint_cerca_manager();
    ASSERT_EQ(t.amb.prompt.domande.size(), 1);
    EXPECT_EQ(t.amb.prompt.domande[0].titolo, "🔍 Cerca QSL Manager");
    EXPECT_TRUE(t.amb.prompt.domande[0].testo.startsWith("Seleziona un QSO nella griglia, poi:\n\n"));
    EXPECT_EQ(t.srv.numero_richieste(), 0);
    // A selected QSO is looked up.
    for (int riga = 0; riga < 2; ++riga) {
        t.app().tree->selectionModel()->clearSelection();
        t.app().tree->selectRow(riga);
        const QString call = t.app()._qso_selezionati().value(0) ? t.app()._qso_selezionati()[0]->get(u"call") : "";
        if (call != "K1AA") continue;
        sulla_finestra<QSLManagerDialog>([&] { t.app()._hint_cerca_manager(); },
                                         [&](QSLManagerDialog* d) { EXPECT_EQ(d->call, "K1AA"); });
    }
    EXPECT_EQ(t.srv.numero_richieste(), 1);
    // A selected QSO without a call: the hint again.
    for (int riga = 0; riga < 2; ++riga) {
        t.app().tree->selectionModel()->clearSelection();
        t.app().tree->selectRow(riga);
        if (t.app()._qso_selezionati().value(0) && t.app()._qso_selezionati()[0]->get(u"call").isEmpty()) break;
    }
    t.amb.prompt.domande.clear();
    t.app()._hint_cerca_manager();
    EXPECT_EQ(t.amb.prompt.conta("info"), 1);
    EXPECT_EQ(t.srv.numero_richieste(), 1);
}

TEST(QslManagerFinestre, BatchControlliIniziali) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) { return RispostaSrv{}; });
    QWidget finestra;
    EXPECT_EQ(cerca_manager_selezionati(&finestra, &t.app(), {}, {}), nullptr);
    EXPECT_EQ(t.amb.prompt.ultima("avviso")->testo, T("qsl_sel_nessuno_sel"));
    EXPECT_EQ(cerca_manager_selezionati(&finestra, &t.app(), {qso("K1A", "W1AW"), qso("K2A", " N2X ")}, {}), nullptr);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Info");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "Tutti i QSO selezionati hanno già QSL_VIA compilato.");
    // Without a call: nothing, in silence.
    const int n = int(t.amb.prompt.domande.size());
    EXPECT_EQ(cerca_manager_selezionati(&finestra, &t.app(), {qso(" ")}, {}), nullptr);
    EXPECT_EQ(int(t.amb.prompt.domande.size()), n);
    EXPECT_EQ(t.srv.numero_richieste(), 0);
}

TEST(QslManagerFinestre, BatchRevisioneEApplica) {
    Ambiente t([](const ServerHttpLoopback::Richiesta& r) {
        if (r.query == "call=VP8ABC")
            return RispostaSrv{200, "OK", {}, righe("VP8ABC", {{"G3ABC", "2019"}, {"m0xyz", "2021"}})};
        if (r.query == "call=K1AA") return RispostaSrv{200, "OK", {}, righe("K1AA", {{"W1AW", "2020"}})};
        return RispostaSrv{404, "Not Found", {}, ""};
    });
    const QsoList tre = {qso("vp8abc"), qso("VP8ABC "), qso("VP8ABC")};
    const QsoPtr gia = qso("VP8ABC", "EA5ZZ");
    const QsoPtr k1 = qso("K1AA"), err = qso("ZZ9ZZ");
    t.carica({tre[0], tre[1], gia, tre[2], k1, err});
    t.app()._log_modificato = false;
    QWidget finestra;
    int riempita = 0;
    RicercaManagerBatch* b = cerca_manager_selezionati(&finestra, &t.app(), {tre[0], tre[1], gia, tre[2], k1, err},
                                                       [&] { ++riempita; });
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->finestra);
    EXPECT_EQ(b->finestra->windowTitle(), "Ricerca manager…");
    EXPECT_EQ(b->lbl_contatore->text(), "0 / 3");
    QSignalSpy fine(b, &RicercaManagerBatch::finito);
    ASSERT_TRUE(fine.wait(10000));
    // One request per call, in order of first appearance.
    QList<QByteArray> query;
    for (const auto& r : t.srv.richieste()) query << r.query;
    EXPECT_EQ(query, QList<QByteArray>({"call=VP8ABC", "call=K1AA", "call=ZZ9ZZ"}));
    auto* rev = qobject_cast<RevisioneManagerDialog*>(fine[0][0].value<QDialog*>());
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->windowTitle(), "QB2NWE — 2 manager trovati");
    EXPECT_EQ(rev->lbl_titolo->text(), "🔍 2 manager trovati su 3 cercati");
    EXPECT_EQ(rev->btn_applica->text(), "✔ Applica (2 call)");
    ASSERT_EQ(rev->tabella->rowCount(), 2);
    EXPECT_EQ(rev->tabella->item(0, 1)->text(), "VP8ABC");
    EXPECT_EQ(rev->tabella->item(0, 2)->text(), "m0xyz");  // the last listed
    EXPECT_EQ(rev->tabella->item(0, 3)->text(), "2021");
    EXPECT_EQ(rev->tabella->item(0, 4)->text(), "3");
    EXPECT_EQ(rev->tabella->item(1, 1)->text(), "K1AA");
    QTest::qWait(20);
    test::salva_png(rev, "qsl_manager_revisione.png");
    // Untick K1AA with a click on its tick cell, then apply.
    rev->tabella->cellClicked(1, 0);
    EXPECT_EQ(rev->tabella->item(1, 0)->text(), "☐");
    rev->tabella->cellClicked(1, 2);  // other columns do not tick
    EXPECT_EQ(rev->tabella->item(1, 0)->text(), "☐");
    rev->btn_applica->click();
    for (const QsoPtr& q : tre) EXPECT_EQ(q->get(u"qsl_via"), "M0XYZ");
    EXPECT_EQ(gia->get(u"qsl_via"), "EA5ZZ");
    EXPECT_EQ(k1->get(u"qsl_via"), "");
    EXPECT_TRUE(t.app()._log_modificato);
    EXPECT_EQ(riempita, 1);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Aggiornato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo,
              "QSL_VIA aggiornato su 3 QSO.\nSalva il file ADIF per rendere permanente.");
}

TEST(QslManagerFinestre, BatchSenzaRisultati) {
    Ambiente t([](const ServerHttpLoopback::Richiesta&) { return RispostaSrv{500, "Internal", {}, "boom"}; });
    QWidget finestra;
    RicercaManagerBatch* b = cerca_manager_selezionati(&finestra, &t.app(), {qso("K1A")}, {});
    ASSERT_NE(b, nullptr);
    QSignalSpy fine(b, &RicercaManagerBatch::finito);
    ASSERT_TRUE(fine.wait(10000));
    EXPECT_EQ(fine[0][0].value<QDialog*>(), nullptr);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Risultato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "Nessun manager trovato nel database QB2NWE per i QSO selezionati.");
}

TEST(QslManagerFinestre, BatchAnnullatoDuranteUnaRispostaLenta) {
    QSemaphore arrivata, via_libera;
    Ambiente t([&](const ServerHttpLoopback::Richiesta& r) {
        if (r.query == "call=C2") {
            arrivata.release();
            via_libera.tryAcquire(1, 10000);
        }
        return RispostaSrv{200, "OK", {}, righe(r.query.mid(5), {{"M0M", "2020"}})};
    });
    QWidget finestra;
    QList<QPair<QString, QsoList>> per_call;
    for (const char* c : {"C1", "C2", "C3", "C4", "C5"}) per_call.append({c, QsoList{qso(c)}});
    auto* b = new RicercaManagerBatch(&finestra, &t.app(), per_call, {}, 10);
    QSignalSpy fine(b, &RicercaManagerBatch::finito);
    b->avvia();
    // The second answer is under way: the progress shows the first call, and Cancel is pressed.
    while (!arrivata.tryAcquire(1, 10)) QApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(b->lbl_contatore->text(), QString("1 / 5"), 5000);
    EXPECT_EQ(b->lbl_call->text(), "C1…");
    b->btn_annulla->click();
    via_libera.release();
    ASSERT_TRUE(fine.wait(10000));
    auto* rev = qobject_cast<RevisioneManagerDialog*>(fine[0][0].value<QDialog*>());
    ASSERT_NE(rev, nullptr);
    // The request under way ends; no further call is asked.
    EXPECT_EQ(rev->lbl_titolo->text(), "🔍 2 manager trovati su 2 cercati");
    EXPECT_EQ(t.srv.numero_richieste(), 2);
    rev->close();
}

TEST(QslManagerFinestre, FinestraDiProgressoChiusaDalBordo) {
    QSemaphore via_libera;
    Ambiente t([&](const ServerHttpLoopback::Richiesta& r) {
        via_libera.tryAcquire(1, 10000);
        return RispostaSrv{200, "OK", {}, righe(r.query.mid(5), {{"M0M", "2020"}})};
    });
    QWidget finestra;
    auto* b = new RicercaManagerBatch(&finestra, &t.app(), {{"C1", QsoList{qso("C1")}}}, {}, 0);
    QSignalSpy fine(b, &RicercaManagerBatch::finito);
    b->avvia();
    b->finestra->close();  // the frame's close: the worker goes on
    QTRY_VERIFY(!b->finestra);
    via_libera.release();
    ASSERT_TRUE(fine.wait(10000));
    auto* rev = fine[0][0].value<QDialog*>();
    ASSERT_NE(rev, nullptr);
    rev->close();
}
