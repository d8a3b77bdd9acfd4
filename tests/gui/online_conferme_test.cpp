// The LoTW and eQSL download windows against a loopback server playing each
// service: every step's message and status, the merge into the log and its
// modified mark, the unmatched save, the two eQSL modes and the last date.
#include "config.h"
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "gui/dialogs/online_conferme_revisione.h"
#include "platform/clock.h"
#include "utils/adif.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Servita = ServerHttpLoopback::Risposta;

namespace {

QByteArray fixture_lotw() {
    QFile f(QStringLiteral(ZOK_TEST_DATA "/lotw_report.adi"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

Servita testo(const QByteArray& corpo, int stato = 200, const QByteArray& motivo = "OK") {
    return Servita{stato, motivo, {}, corpo};
}

QsoPtr qso(const char* call, const char* data, const char* banda, const char* modo) {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", "1200"}, {"band", banda}, {"mode", modo}});
}

// A profile "Prova" with an eQSL login, active in the main window.
void profilo_attivo(BrannocApp& app, const test::CartellaTemp& tmp, nlohmann::ordered_json extra = {}) {
    app.profili_path = tmp.path("profili.json");
    Profili p = Profili::object();
    p["Prova"] = {{"callsign", "IK1ABC"}, {"eqsl_username", "IK1ABC"}, {"eqsl_password", "segreta"}};
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) p["Prova"][it.key()] = it.value();
    ASSERT_TRUE(salva_profili(app.profili_path, p));
    app.profilo_attivo = QStringLiteral("Prova");
}

}  // namespace

// --- LoTW ------------------------------------------------------------------------

TEST(LotwDownloadDialog, LogVuotoNonScarica) {
    test::AmbienteFinestra amb;
    ServerHttpLoopback srv([](const Richiesta&) { return testo(fixture_lotw()); });
    LotwDownloadDialog d(&amb.app, "IK1ABC", "pw", "IK1ABC");
    d.downloader.base = srv.base();
    d._scarica();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(srv.numero_richieste(), 0);
    ASSERT_EQ(amb.prompt.conta("avviso"), 1);
    EXPECT_EQ(amb.prompt.ultima("avviso")->testo, T("dl_nessun_log"));
}

TEST(LotwDownloadDialog, UnisceSegnaModificatoEOffreINonAbbinati) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    auto w1aw = qso("W1AW", "20231231", "20m", "FT8");
    auto altro = qso("K1ZZ", "20231230", "40m", "CW");
    app.qsos_caricati = {w1aw, altro};
    app._log_modificato = false;
    ServerHttpLoopback srv([](const Richiesta&) { return testo(fixture_lotw()); });
    auto* d = new LotwDownloadDialog(&app, "IK1ABC", "pw", "IK1ABC");
    d->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<LotwDownloadDialog> guardia(d);
    d->downloader.base = srv.base();
    d->show();
    d->entry_dal->setText("01/02/2024");
    d->entry_call->setText(" ik1abc ");
    test::salva_png(d, "lotw_download.png");
    amb.prompt.si_no.enqueue(true);
    const QString uscita = amb.tmp.path("lotw_non_confermati.adif");
    amb.prompt.file.enqueue(uscita);
    d->_scarica();
    ASSERT_TRUE(test::attendi_fine(d));

    ASSERT_EQ(srv.numero_richieste(), 1);
    EXPECT_TRUE(srv.richieste()[0].query.contains("qso_qslsince=2024-02-01"));
    EXPECT_TRUE(srv.richieste()[0].query.contains("qso_owncall=IK1ABC"));
    EXPECT_EQ(w1aw->get(u"lotw_qsl_rcvd"), "Y");
    EXPECT_EQ(w1aw->get(u"lotw_qslrdate"), "20240101");
    EXPECT_FALSE(altro->contiene(u"lotw_qsl_rcvd"));
    EXPECT_TRUE(app._log_modificato);  // the confirmations are not lost at close
    EXPECT_EQ(app._undo_stack.size(), 0);
    EXPECT_TRUE(guardia.isNull() || !guardia->isVisible());  // closed, and maybe gone already

    const test::Domanda* q = amb.prompt.ultima("si_no");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->titolo, T("dl_merge_titolo"));
    EXPECT_EQ(q->testo, T("dl_merge_riepilogo", {{"ok", 1}, {"no", 1}}));
    EXPECT_EQ(amb.prompt.ultima("salva_file")->titolo, T("dl_salva_nonmatch"));
    EXPECT_EQ(amb.prompt.ultima("info")->testo,
              T("dl_nonmatch_salvati", {{"n", 1}, {"path", "lotw_non_confermati.adif"}}));
    const QsoList salvati = leggi_adif_puro(uscita);
    ASSERT_EQ(salvati.size(), 1);
    EXPECT_EQ(salvati[0]->get(u"call"), "JA1RL");

    // Saved and read again, the marks are in the file.
    const QString log = amb.tmp.path("log.adi");
    app._scrivi_adif(log, app.qsos_caricati);
    EXPECT_EQ(leggi_adif_puro(log)[0]->get(u"lotw_qsl_rcvd"), "Y");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guardia);
}

TEST(LotwDownloadDialog, SalvataggioAnnullatoOFallito) {
    for (const bool fallisce : {false, true}) {
        test::AmbienteFinestra amb;
        amb.app.qsos_caricati = {qso("W1AW", "20231231", "20M", "FT8")};
        ServerHttpLoopback srv([](const Richiesta&) { return testo(fixture_lotw()); });
        LotwDownloadDialog d(&amb.app, "IK1ABC", "pw", "");
        d.downloader.base = srv.base();
        amb.prompt.si_no.enqueue(true);
        const QString blocco = amb.tmp.scrivi("un_file", "x");
        amb.prompt.file.enqueue(fallisce ? blocco + "/lotw_non_confermati.adif" : QString());
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        EXPECT_EQ(amb.prompt.conta("salva_file"), 1);
        EXPECT_EQ(amb.prompt.conta("info"), 0);
        EXPECT_EQ(amb.prompt.conta("errore"), fallisce ? 1 : 0);
        EXPECT_EQ(test::CartellaTemp::leggi(blocco), "x");
    }
}

TEST(LotwDownloadDialog, ErroreEVuotoLascianoApertaLaFinestra) {
    struct Caso {
        Servita risposta;
        const char* tipo;
        QString stato;
    } casi[] = {
        {testo("boom", 503, "Service Unavailable"), "errore", T("st_errore")},
        {testo("<html>Incorrect username or password</html>"), "errore", T("st_errore")},
        {testo("ARRL Logbook of the World Status Report\n<eoh>\n"), "avviso", QStringLiteral("⚠ 0 QSO")},
    };
    for (const Caso& c : casi) {
        test::AmbienteFinestra amb;
        amb.app.qsos_caricati = {qso("W1AW", "20231231", "20M", "FT8")};
        amb.app._log_modificato = false;
        ServerHttpLoopback srv([&](const Richiesta&) { return c.risposta; });
        LotwDownloadDialog d(&amb.app, "IK1ABC", "pw", "IK1ABC");
        d.downloader.base = srv.base();
        d.show();
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        test::salva_png(&d, "lotw_download_errore.png");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.btn_scarica->isEnabled());
        EXPECT_EQ(d.barra->maximum(), 1);  // stopped
        EXPECT_EQ(d.lbl_stato->text(), c.stato);
        ASSERT_EQ(amb.prompt.conta(c.tipo), 1) << c.tipo;
        EXPECT_FALSE(amb.prompt.ultima(c.tipo)->testo.contains("pw"));
        if (QString(c.tipo) == "avviso") EXPECT_EQ(amb.prompt.ultima("avviso")->testo, T("lwd_vuoto"));
        else EXPECT_TRUE(amb.prompt.ultima("errore")->testo.startsWith(T("lwd_err", {{"msg", ""}})));
        EXPECT_FALSE(amb.app._log_modificato);
    }
}

TEST(LotwDownloadDialog, TuttiAbbinati) {
    test::AmbienteFinestra amb;
    amb.app.qsos_caricati = {qso("W1AW", "20231231", "20M", "FT8"), qso("JA1RL", "20231231", "40M", "CW")};
    ServerHttpLoopback srv([](const Richiesta&) { return testo(fixture_lotw()); });
    LotwDownloadDialog d(&amb.app, "IK1ABC", "pw", "IK1ABC");
    d.downloader.base = srv.base();
    d._scarica();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(amb.prompt.conta("si_no"), 0);
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("dl_merge_tutti_ok", {{"ok", 2}}));
    EXPECT_EQ(d.lbl_stato->text(), QStringLiteral("✓ 2 QSO scaricati"));
}

// --- eQSL ------------------------------------------------------------------------

namespace {

// The eQSL site: the inbox page with a relative link, then the file.
struct SitoEqsl {
    QByteArray pagina = "<html><body>Your ADIF log file has been built. "
                        "<a href=\"downloadedfiles/ik1abc.adi\">.ADI file</a></body></html>";
    QByteArray adif;
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.percorso.endsWith("DownloadInBox.cfm")) return testo(pagina);
        if (r.percorso.endsWith(".adi")) return testo(adif);
        return testo("not found", 404, "Not Found");
    }};
};

QByteArray riga_eqsl(const char* call, const char* data, const char* ora, const char* banda, const char* modo,
                     const char* extra = "") {
    auto campo = [](const char* n, const char* v) {
        return "<" + QByteArray(n) + ":" + QByteArray::number(qstrlen(v)) + ">" + QByteArray(v) + " ";
    };
    return campo("CALL", call) + campo("QSO_DATE", data) + campo("TIME_ON", ora) + campo("BAND", banda) +
           campo("MODE", modo) + QByteArray(extra) + "<EOR>\n";
}

}  // namespace

TEST(EqslDownloadDialog, UltimaDataSalvataEMostrataAllaProssimaApertura) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo_attivo(app, amb.tmp);
    OrologioFisso ora(QDateTime(QDate(2024, 3, 15), QTime(10, 0), Qt::UTC));
    imposta_orologio(&ora);
    app.qsos_caricati = {qso("K1A", "20240101", "20M", "SSB")};
    SitoEqsl sito;
    sito.adif = "<EOH>\n" + riga_eqsl("K1A", "20240101", "1200", "20M", "SSB", "<QSLRDATE:8>20240110 ");
    {
        EqslDownloadDialog d(&app, "IK1ABC", "segreta", "");
        EXPECT_EQ(d._lbl_ultima_data->text(), QStringLiteral("Nessuno scaricamento precedente registrato"));
        EXPECT_TRUE(d.entry_dal->text().isEmpty());
        d.downloader.base = sito.srv.base();
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        EXPECT_FALSE(sito.srv.richieste()[0].query.contains("RcvdSince"));
    }
    imposta_orologio(nullptr);
    EXPECT_EQ(testo_profilo(app._carica_profili()["Prova"], "eqsl_last_download"), "20240315");
    EXPECT_EQ(app.qsos_caricati[0]->get(u"eqsl_qsl_rcvd"), "Y");
    EXPECT_EQ(app.qsos_caricati[0]->get(u"eqsl_qslrdate"), "20240110");
    EXPECT_TRUE(app._log_modificato);
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("dl_merge_tutti_ok", {{"ok", 1}}));

    EqslDownloadDialog d2(&app, "IK1ABC", "segreta", "");
    d2.show();
    test::salva_png(&d2, "eqsl_download.png");
    EXPECT_EQ(d2.entry_dal->text(), "20240315");
    EXPECT_EQ(d2._lbl_ultima_data->text(), QStringLiteral("Ultimo scaricamento: 20240315"));
    // A typed date in another form is stored again in ADIF form.
    d2.downloader.base = sito.srv.base();
    d2.entry_dal->setText("01/02/2024");
    d2._scarica();
    ASSERT_TRUE(test::attendi_fine(&d2));
    EXPECT_TRUE(sito.srv.richieste()[2].query.contains("RcvdSince=20240201"));
    EXPECT_EQ(testo_profilo(app._carica_profili()["Prova"], "eqsl_last_download"), "20240201");
}

TEST(EqslDownloadDialog, MergeCinqueNonAbbinatiConUnaRipetizione) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo_attivo(app, amb.tmp);
    app.qsos_caricati = {qso("K1A", "20240101", "20M", "SSB")};
    SitoEqsl sito;
    sito.adif = "<EOH>\n" + riga_eqsl("K1A", "20240101", "1200", "20M", "SSB") +
                riga_eqsl("I1ABC/SWL", "20240101", "1200", "20M", "SSB") +
                riga_eqsl("I1ABC/SWL", "20240101", "1200", "20M", "SSB") +
                riga_eqsl("W9XYZ", "20240105", "0800", "40M", "CW") + riga_eqsl("DL1AA", "20240106", "0900", "15M", "FT8") +
                riga_eqsl("W9XYZ", "20240105", "0801", "40M", "CW");
    auto* d = new EqslDownloadDialog(&app, "IK1ABC", "segreta", "");
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->downloader.base = sito.srv.base();
    d->show();
    d->_scarica();
    ASSERT_TRUE(test::attendi_fine(d));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("dl_merge_riepilogo", {{"ok", 1}, {"no", 4}}));
    EXPECT_EQ(amb.prompt.conta("si_no"), 0);  // only an OK button
    auto* rev = app.findChild<EqslUnconfirmedDialog*>();
    ASSERT_TRUE(rev);
    EXPECT_TRUE(rev->isVisible());
    EXPECT_EQ(rev->tabella->topLevelItemCount(), 3);  // the review also folds the two W9XYZ times
    EXPECT_EQ(rev->eq_user, "IK1ABC");
    EXPECT_EQ(rev->stazione, "IK1ABC");
    rev->close();
}

TEST(EqslDownloadDialog, SoloNonConfermatiSenzaLog) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo_attivo(app, amb.tmp);
    SitoEqsl sito;
    sito.adif = "<EOH>\n" + riga_eqsl("K1A", "20240101", "1200", "20M", "SSB", "<QSL_RCVD:1>Y ") +
                riga_eqsl("I1ABC/SWL", "20240101", "1200", "20M", "SSB") +
                riga_eqsl("i1abc/swl", "20240101", "1200", "20m", "ssb");
    {
        EqslDownloadDialog d(&app, "IK1ABC", "segreta", "");
        d.downloader.base = sito.srv.base();
        d.radio_unconf->setChecked(true);
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
    }
    EXPECT_EQ(amb.prompt.conta("avviso"), 0);
    auto* rev = app.findChild<EqslUnconfirmedDialog*>();
    ASSERT_TRUE(rev);
    EXPECT_EQ(rev->tabella->topLevelItemCount(), 1);
    delete rev;

    // Everything confirmed: nothing to review.
    sito.adif = "<EOH>\n" + riga_eqsl("K1A", "20240101", "1200", "20M", "SSB", "<QSL_RCVD:1>Y ");
    EqslDownloadDialog d(&app, "IK1ABC", "segreta", "");
    d.downloader.base = sito.srv.base();
    d.radio_unconf->setChecked(true);
    d._scarica();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(amb.prompt.ultima("info")->titolo, QStringLiteral("Nessun unconfirmed"));
    EXPECT_EQ(amb.prompt.ultima("info")->testo, QStringLiteral("Tutti i 1 QSO risultano già confermati."));
    EXPECT_FALSE(app.findChild<EqslUnconfirmedDialog*>());
}

TEST(EqslDownloadDialog, RifiutiEVuoti) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo_attivo(app, amb.tmp);
    {
        // Merge mode refuses without a log, before any request.
        SitoEqsl sito;
        EqslDownloadDialog d(&app, "IK1ABC", "segreta", "");
        d.downloader.base = sito.srv.base();
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        EXPECT_EQ(sito.srv.numero_richieste(), 0);
        EXPECT_EQ(amb.prompt.ultima("avviso")->testo, T("dl_nessun_log"));
    }
    app.qsos_caricati = {qso("K1A", "20240101", "20M", "SSB")};
    const QByteArray inbox = SitoEqsl().pagina;
    struct Caso {
        QByteArray pagina;
        QByteArray adif;
        const char* tipo;
        QString stato;
    } casi[] = {
        {"<html>No QSO found for this period</html>", "", "avviso", QStringLiteral("⚠ 0 QSO")},
        {"<html>Please login. Error: Bad UserName or password. Try again</html>", "", "errore",
         QStringLiteral("✗ Errore")},
        {inbox, "<html><body>Session expired</body></html>", "errore", QStringLiteral("✗ Errore")},
        {"<html>Server busy</html>", "", "errore", QStringLiteral("✗ Errore")},
    };
    for (const Caso& c : casi) {
        SitoEqsl sito;
        sito.pagina = c.pagina;
        sito.adif = c.adif;
        EqslDownloadDialog d(&app, "IK1ABC", "segreta", "");
        d.downloader.base = sito.srv.base();
        d.show();
        const int prima = amb.prompt.conta(c.tipo);
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.lbl_stato->text(), c.stato);
        ASSERT_EQ(amb.prompt.conta(c.tipo), prima + 1);
        EXPECT_FALSE(amb.prompt.ultima(c.tipo)->testo.contains("segreta"));
        if (QString(c.tipo) == "avviso") EXPECT_EQ(amb.prompt.ultima("avviso")->testo, T("eqd_vuoto"));
    }
    EXPECT_TRUE(testo_profilo(app._carica_profili()["Prova"], "eqsl_last_download").isEmpty());
}

TEST(ConfermeLanciatori, IComandiApronoLeFinestreVere) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo_attivo(app, amb.tmp, {{"lotw_username", "ik1abc"}, {"lotw_password", "pw"}, {"eqsl_qth_nickname", "Casa"}});
    app.apri_lotw_download();
    auto* l = app.findChild<LotwDownloadDialog*>();
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(l->downloader.username, "ik1abc");
    EXPECT_EQ(l->entry_call->text(), "IK1ABC");
    app.apri_eqsl_download();
    auto* e = app.findChild<EqslDownloadDialog*>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->downloader.qth_nickname, "Casa");
    app.apri_lotw_allinea();
    auto* a = app.findChild<AllineaLotwDialog*>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->profilo_nome, std::optional<QString>(QStringLiteral("Prova")));
    EXPECT_EQ(a->entry_call->text(), "IK1ABC");
    EXPECT_TRUE(amb.prompt.domande.isEmpty());
    delete l;
    delete e;
    delete a;
}
