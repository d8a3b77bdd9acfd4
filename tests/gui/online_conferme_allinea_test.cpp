// The LoTW alignment window against a loopback LoTW: the request by year, the
// preview and its stop cases, Apply with its undo through the main window's
// Ctrl+Z, and the presets stored only on Apply and only with a profile.
#include "config.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Servita = ServerHttpLoopback::Risposta;

namespace {

Servita testo(const QByteArray& corpo, int stato = 200, const QByteArray& motivo = "OK") {
    return Servita{stato, motivo, {}, corpo};
}

QByteArray campo(const char* n, const QByteArray& v) {
    return "<" + QByteArray(n) + ":" + QByteArray::number(QString::fromUtf8(v).size()) + ">" + v + "\n";
}

// A detail report: one record per call, with the location fields.
QByteArray rapporto(const QList<QByteArray>& calls, const QByteArray& stato = "MA") {
    QByteArray t = "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
                   "<APP_LoTW_LASTQSL:19>2024-03-01 10:00:00\n<eoh>\n";
    for (const QByteArray& c : calls)
        t += campo("CALL", c) + campo("BAND", "20M") + campo("MODE", "MFSK") + campo("SUBMODE", "FT4") +
             campo("QSO_DATE", "20230615") + campo("QSL_RCVD", "Y") + "<DXCC:3>291 // UNITED STATES\n" +
             campo("CQZ", "05") + campo("STATE", stato) + campo("GRIDSQUARE", "FN42aa") + "<eor>\n";
    return t;
}

QsoPtr qso(const char* call, const char* data = "20230615") {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"band", "20m"}, {"mode", "FT4"}, {"state", "ny"},
                      {"gridsquare", "FN31"}});
}

void profilo(BrannocApp& app, const test::CartellaTemp& tmp, nlohmann::ordered_json extra = {}) {
    app.profili_path = tmp.path("profili.json");
    Profili p = Profili::object();
    p["Prova"] = {{"callsign", "IK1ABC"}};
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) p["Prova"][it.key()] = it.value();
    ASSERT_TRUE(salva_profili(app.profili_path, p));
    app.profilo_attivo = QStringLiteral("Prova");
}

void ctrl_z(BrannocApp& app) {
    for (QShortcut* s : app.findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QStringLiteral("Ctrl+Z"))) {
            Q_EMIT s->activated();
            return;
        }
    ADD_FAILURE() << "no Ctrl+Z";
}

}  // namespace

TEST(AllineaLotwDialog, AnniPresetEDownloadPerAnno) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo(app, amb.tmp,
            {{"lotw_align_campi", {"state", "cqz"}}, {"lotw_align_politiche", {{"state", "fill"}}}, {"last_qsl", "2020-01-01"}});
    app.qsos_caricati = {qso("K1AB", "20230615"), qso("K2AB", "20211231"), qso("K3AB", "2023"), qso("K4AB", "x")};
    ServerHttpLoopback srv([](const Richiesta&) { return testo(rapporto({"K1AB"})); });
    AllineaLotwDialog d(&app, "IK1ABC", "pw", "", QStringLiteral("Prova"));
    d.downloader.base = srv.base();
    ASSERT_EQ(d.menu_anno->count(), 3);
    EXPECT_EQ(d.menu_anno->itemText(0), T("opt_tutte"));
    EXPECT_EQ(d.menu_anno->itemText(1), "2023");
    EXPECT_EQ(d.menu_anno->itemText(2), "2021");
    EXPECT_EQ(d.entry_call->placeholderText(), QStringLiteral("vuoto = tutti"));
    EXPECT_TRUE(d.spunte["state"]->isChecked());
    EXPECT_TRUE(d.spunte["cqz"]->isChecked());
    EXPECT_FALSE(d.spunte["dxcc"]->isChecked());
    EXPECT_EQ(d.politiche["state"]->currentText(), T("pol_fill"));
    EXPECT_EQ(d.politiche["dxcc"]->currentText(), T("pol_overwrite"));
    EXPECT_EQ(d._carica_preset().last_qsl, "2020-01-01");

    d._anteprima();  // "All": no dates, no own call

    ASSERT_TRUE(test::attendi_fine(&d));
    d.menu_anno->setCurrentIndex(1);
    d.entry_call->setText(" ik1abc ");
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    ASSERT_EQ(srv.numero_richieste(), 2);
    const QByteArray q1 = srv.richieste()[0].query, q2 = srv.richieste()[1].query;
    EXPECT_TRUE(q1.contains("qso_qsldetail=yes"));
    EXPECT_FALSE(q1.contains("qso_startdate"));
    EXPECT_FALSE(q1.contains("qso_owncall"));
    EXPECT_FALSE(q1.contains("qso_qslsince"));
    EXPECT_TRUE(q2.contains("qso_startdate=2023-01-01&qso_enddate=2023-12-31"));
    EXPECT_TRUE(q2.contains("qso_owncall=IK1ABC"));
    // state is "fill" and the log has one: only cqz changes.
    EXPECT_EQ(d.lbl_stato->text(), T("st_modifiche", {{"mod", 1}, {"m", 1}, {"rk", "cqz:1"}}));
    EXPECT_EQ(d.box_anteprima->toPlainText(), QStringLiteral("K1AB      20M  cqz        '' → '05'"));
    EXPECT_TRUE(d.btn_applica->isEnabled());
    EXPECT_TRUE(d.btn_anteprima->isEnabled());
    d.show();
    test::salva_png(&d, "allinea_lotw.png");
}

TEST(AllineaLotwDialog, ApplicaPoiCtrlZRipristinaOgniCampo) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo(app, amb.tmp);
    auto a = qso("K1AB");
    auto b = qso("K1AB");  // the same QSO logged twice
    auto c = qso("W9ZZ");
    app.qsos_caricati = {a, b, c};
    app.qsos_filtrati = {a};
    app._log_modificato = false;
    const QsoRecord a_prima = *a, c_prima = *c;
    ServerHttpLoopback srv([](const Richiesta&) { return testo(rapporto({"K1AB", "K1AB"}, "CA")); });
    AllineaLotwDialog d(&app, "IK1ABC", "pw", "IK1ABC", QStringLiteral("Prova"));
    d.downloader.base = srv.base();
    d.spunte["iota"]->setChecked(false);
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    // Per QSO: dxcc, cqz, state (gridsquare is fill); two records, two QSOs.
    EXPECT_EQ(d._diff.size(), 12);
    EXPECT_EQ(app.qsos_caricati[0]->get(u"state"), "ny");  // nothing changed yet

    amb.prompt.si_no.enqueue(false);
    d._applica();
    EXPECT_EQ(a->get(u"state"), "ny");
    EXPECT_EQ(amb.prompt.ultima("si_no")->testo, T("msg_applicare", {{"n", 12}}));
    EXPECT_TRUE(testo_profilo(app._carica_profili()["Prova"], "last_qsl").isEmpty());

    amb.prompt.si_no.enqueue(true);
    d._applica();
    EXPECT_EQ(a->get(u"state"), "CA");
    EXPECT_EQ(b->get(u"dxcc"), "291");
    EXPECT_EQ(a->get(u"gridsquare"), "FN31");
    EXPECT_TRUE(app._log_modificato);
    EXPECT_FALSE(d.btn_applica->isEnabled());
    EXPECT_TRUE(d._diff.isEmpty());
    EXPECT_EQ(d.lbl_stato->text(), T("st_applicate", {{"n", 12}}));
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("msg_all_completato", {{"n", 12}}));
    const ProfileRecord rec = app._carica_profili()["Prova"];
    EXPECT_EQ(testo_profilo(rec, "last_qsl"), "2024-03-01");
    EXPECT_EQ(rec["lotw_align_campi"].size(), 9u);
    EXPECT_EQ(rec["lotw_align_politiche"].size(), 10u);
    EXPECT_EQ(rec["lotw_align_politiche"]["gridsquare"], "fill");

    ctrl_z(app);
    ASSERT_EQ(app.qsos_caricati.size(), 3);
    EXPECT_EQ(*app.qsos_caricati[0], a_prima);
    EXPECT_EQ(*app.qsos_caricati[1], a_prima);
    EXPECT_EQ(app.qsos_caricati[2], c);  // untouched records stay the same objects
    EXPECT_EQ(*app.qsos_caricati[2], c_prima);
    EXPECT_EQ(app.qsos_filtrati.size(), 3);  // the filter is dropped
}

TEST(AllineaLotwDialog, SenzaProfiloNessunPreset) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    profilo(app, amb.tmp);
    const QByteArray prima = test::CartellaTemp::leggi(app.profili_path);
    app.qsos_caricati = {qso("K1AB")};
    ServerHttpLoopback srv([](const Richiesta&) { return testo(rapporto({"K1AB"})); });
    AllineaLotwDialog d(&app, "IK1ABC", "pw", "IK1ABC", std::nullopt);
    d.downloader.base = srv.base();
    EXPECT_EQ(d._carica_preset().campi, lotw_align::campi_default());
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    amb.prompt.si_no.enqueue(true);
    d._applica();
    EXPECT_EQ(app.qsos_caricati[0]->get(u"cqz"), "05");
    EXPECT_EQ(test::CartellaTemp::leggi(app.profili_path), prima);
}

TEST(AllineaLotwDialog, CasiCheFermanoLAnteprima) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    QByteArray risposta = rapporto({"K1AB"});
    int stato = 200;
    ServerHttpLoopback srv([&](const Richiesta&) { return testo(risposta, stato, stato == 200 ? "OK" : "Bad Gateway"); });

    {  // no log: nothing downloaded
        AllineaLotwDialog d(&app, "IK1ABC", "pw", "", std::nullopt);
        d.downloader.base = srv.base();
        d._anteprima();
        ASSERT_TRUE(test::attendi_fine(&d));
        EXPECT_EQ(srv.numero_richieste(), 0);
        EXPECT_EQ(amb.prompt.ultima("avviso")->testo, T("dl_nessun_log"));
        EXPECT_TRUE(d.btn_anteprima->isEnabled());
    }
    app.qsos_caricati = {qso("K1AB")};
    AllineaLotwDialog d(&app, "IK1ABC", "pw", "", std::nullopt);
    d.downloader.base = srv.base();
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    ASSERT_TRUE(d.btn_applica->isEnabled());
    const auto diff_prima = d._diff.size();

    // No field ticked: the download still runs, then the box.
    for (QCheckBox* c : std::as_const(d.spunte)) c->setChecked(false);
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(srv.numero_richieste(), 2);
    EXPECT_EQ(amb.prompt.ultima("info")->titolo, T("hdr_nessun_campo"));
    EXPECT_EQ(d._diff.size(), diff_prima);  // the previous change list stays
    EXPECT_TRUE(d.btn_applica->isEnabled());

    stato = 502;
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(d.lbl_stato->text(), QStringLiteral("✗ Errore"));
    EXPECT_EQ(amb.prompt.ultima("errore")->testo, T("lwd_err", {{"msg", "HTTP 502: Bad Gateway"}}));

    stato = 200;
    risposta = "<PROGRAMID:4>LoTW\n<eoh>\n";
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(d.lbl_stato->text(), T("st_zero_conf"));

    // Already aligned.
    d.spunte["cqz"]->setChecked(true);
    app.qsos_caricati[0]->set(u"cqz", "5 ");
    risposta = rapporto({"K1AB"}).replace("<CQZ:2>05", "<CQZ:1>5");
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(d.lbl_stato->text(), T("st_gia_allineato"));
    EXPECT_EQ(d.box_anteprima->toPlainText(), T("msg_gia_allineato", {{"sc", 1}, {"m", 1}}));
    EXPECT_FALSE(d.btn_applica->isEnabled());
    EXPECT_TRUE(d.btn_anteprima->isEnabled());
}

TEST(AllineaLotwDialog, AnteprimaDiQuattrocentoRighe) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    QList<QByteArray> calls;
    for (int i = 0; i < 401; ++i) {
        const QByteArray c = "K" + QByteArray::number(1000 + i);
        calls << c;
        app.qsos_caricati << qso(c.constData());
    }
    ServerHttpLoopback srv([&](const Richiesta&) { return testo(rapporto(calls)); });
    AllineaLotwDialog d(&app, "IK1ABC", "pw", "", std::nullopt);
    d.downloader.base = srv.base();
    for (QCheckBox* c : std::as_const(d.spunte)) c->setChecked(false);
    d.spunte["cqz"]->setChecked(true);
    d._anteprima();
    ASSERT_TRUE(test::attendi_fine(&d));
    const QStringList righe = d.box_anteprima->toPlainText().split(u'\n');
    ASSERT_EQ(righe.size(), 401);
    EXPECT_EQ(righe[399], QStringLiteral("K1399     20M  cqz        '' → '05'"));
    EXPECT_EQ(righe[400], T("msg_altre_mod", {{"n", 1}}).mid(1));
}
