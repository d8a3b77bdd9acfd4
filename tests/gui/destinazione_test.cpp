// Every command that writes a file the operator chooses, pointed at the open
// log and at the active profile's official log: refused with the same words,
// both logs unchanged byte for byte.
#include "gui/add_qso_window.h"
#include "gui/awards/awards_window.h"
#include "gui/contest/cabrillo_dialog.h"
#include "gui/contest/contest_aq.h"
#include "gui/dialogs/merge.h"
#include "gui/dialogs/pdf_dialogs.h"
#include "gui/dialogs/qsl_designer.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/editor_vecchio.h"
#include "gui/main_window.h"

#include "ambiente_finestra.h"
#include "config.h"
#include "support/attendi.h"
#include "support/qso_util.h"
#include "utils/destinazione.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zok;

namespace {

const QByteArray LOG_APERTO = "<ADIF_VER:5>3.1.4 <EOH>\n<CALL:4>K1AA <QSO_DATE:8>20240101 <EOR>\n";
const QByteArray LOG_UFFICIALE = "<ADIF_VER:5>3.1.4 <EOH>\n<CALL:4>K2BB <QSO_DATE:8>20240102 <EOR>\n";

struct Banco : test::AmbienteFinestra {
    QString aperto = tmp.scrivi("mylog.adi", LOG_APERTO);
    QString ufficiale = tmp.scrivi("ufficiale.adi", LOG_UFFICIALE);
    Banco() {
        ProfileRecord casa = ProfileRecord::object();
        casa["tipo"] = "Logger";
        casa["log_path"] = ufficiale.toStdString();
        Profili p = Profili::object();
        p["Casa"] = casa;
        EXPECT_TRUE(usa_profili(p, QStringLiteral("Casa")));
        app.entry_owner->setText(QStringLiteral("QA1AA"));
        app.qsos_caricati = {nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240105"}, {"time_on", "1200"},
                                        {"band", "20m"}, {"mode", "SSB"}, {"dxcc", "291"}, {"state", "CT"},
                                        {"cont", "NA"}, {"cqz", "5"}}),
                             nuovo_qso({{"call", "DL1ABC"}, {"qso_date", "20240106"}, {"time_on", "1300"},
                                        {"band", "40m"}, {"mode", "CW"}})};
        app._vista_segue_log();
        app.filepath = aperto;
        app._aggiorna_tree();
    }
    bool intatti() const {
        return test::CartellaTemp::leggi(aperto) == LOG_APERTO && test::CartellaTemp::leggi(ufficiale) == LOG_UFFICIALE;
    }
};

// The commands, each given the target the operator picks in its save chooser.
struct Comando {
    const char* nome;
    std::function<void(Banco&, const QString&)> esegui;
};

const Comando COMANDI[] = {
    {"CSV", [](Banco& b, const QString& p) { b.prompt.file.enqueue(p); b.app.esporta_csv(); }},
    {"Excel", [](Banco& b, const QString& p) { b.prompt.file.enqueue(p); b.app.esporta_excel(); }},
    {"HTML", [](Banco& b, const QString& p) { b.prompt.file.enqueue(p); b.app.esporta_html(); }},
    {"PDF report",
     [](Banco& b, const QString& p) {
         b.app.processa_e_salva();
         auto* d = b.app.findChild<GeneraPdfDialog*>();
         ASSERT_TRUE(d);
         b.prompt.file.enqueue(p);
         d->btn_genera->click();
         test::attendi([&] { return b.prompt.conta(QStringLiteral("salva_file")) > 0; });
         QApplication::processEvents();
     }},
    {"profiles package", [](Banco& b, const QString& p) {
         b.prompt.si_no_annulla.enqueue(Risposta::No);
         b.prompt.file.enqueue(p);
         b.app._esporta_profili(&b.app);
     }},
    {"award HTML", [](Banco& b, const QString& p) {
         AwardsWindow w(nullptr, &b.app.qsos_caricati);
         b.prompt.file.enqueue(p);
         w._export_html();
     }},
    {"award PDF", [](Banco& b, const QString& p) {
         AwardsWindow w(nullptr, &b.app.qsos_caricati);
         b.prompt.file.enqueue(p);
         w._export_pdf();
     }},
    {"award map", [](Banco& b, const QString& p) {
         AwardsWindow w(nullptr, &b.app.qsos_caricati);
         b.prompt.file.enqueue(p);
         w._export_map();
     }},
    {"sample diploma", [](Banco& b, const QString& p) {
         AwardsWindow w(nullptr, &b.app.qsos_caricati);
         b.prompt.file.enqueue(p);
         w._salva_diploma();
     }},
    {"QSL cards", [](Banco& b, const QString& p) {
         QSLCardDesignerDialog d(&b.app, b.app.qsos_caricati, QStringLiteral("QA1AA"), b.app.colori_pdf);
         d._aggiungi_campo(QStringLiteral("call"), QStringLiteral("Callsign DX"));
         b.prompt.file.enqueue(p);
         d._genera_pdf();
     }},
    {"QSL labels", [](Banco& b, const QString& p) {
         b.app.apri_qsl_card();
         auto* d = qobject_cast<QSLMasterDialog*>(b.app._qsl_master_dlg.data());
         ASSERT_TRUE(d);
         d->_sel_tutti();
         b.prompt.si_no.enqueue(true);   // print although the default format runs off A4
         b.prompt.scelte.enqueue(2);  // the program's own save chooser
         b.prompt.file.enqueue(p);
         d->_genera();
         EXPECT_FALSE(b.app.qsos_caricati[0]->contiene(u"qsl_sent"));  // nothing marked sent
         delete d;
     }},
    {"old editor's export", [](Banco& b, const QString& p) {
         b.app.apri_preview();
         EditorVecchioWindow* ed = nullptr;
         for (QWidget* w : QApplication::topLevelWidgets())
             if (auto* e = qobject_cast<EditorVecchioWindow*>(w)) ed = e;
         ASSERT_TRUE(ed);
         ed->tree->selectionModel()->select(ed->tree->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
         b.prompt.file.enqueue(p);
         ed->esporta_selezionati();
         delete ed;
     }},
    {"Cabrillo", [](Banco& b, const QString& p) {
         b.app.esporta_cabrillo_standalone();
         auto* d = b.app.findChild<CabrilloExportDialog*>();
         ASSERT_TRUE(d);
         b.prompt.file.enqueue(p);
         d->pulsante_genera()->click();
         delete d;
     }},
    {"merge saved as ADIF", [](Banco& b, const QString& p) {
         UnisciDialog d(nullptr);
         b.prompt.files.enqueue({b.tmp.scrivi("a.adi", LOG_APERTO), b.tmp.scrivi("b.adi", LOG_APERTO)});
         d.aggiungi_file();
         b.prompt.file.enqueue(p);
         d.unisci(true);
     }},
    {"contest saved as ADIF", [](Banco& b, const QString& p) {
         Profili pr = b.app._carica_profili();
         pr["Casa"]["addqso_modo"] = "contest";
         pr["Casa"]["contest_id"] = "CQ-WW-CW";
         salva_profili(b.app.profili_path, pr);
         b.app.apri_aggiungi_qso();
         QPointer<AddQsoWindow> w = b.app._aggiungi_qso_dlg.data();
         ASSERT_TRUE(w && w->_contest);
         w->_aq_call->setText(QStringLiteral("QE7BB"));
         w->inserisci();
         ASSERT_EQ(w->_contest->sessione().size(), 1);
         b.prompt.file.enqueue(p);
         w->_contest->btn_sr->click();
         EXPECT_EQ(w->_contest->sessione().size(), 1);  // the session is kept
         delete w.data();
     }},
};

}  // namespace

TEST(Destinazione, OgniComandoRifiutaIlLogApertoEQuelloUfficiale) {
    for (const Comando& c : COMANDI) {
        for (const bool sul_ufficiale : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (sul_ufficiale ? " onto the official log" : " onto the open log"));
            Banco b;
            const QString bersaglio = sul_ufficiale ? b.ufficiale : b.aperto;
            c.esegui(b, bersaglio);
            const test::Domanda* a = b.prompt.ultima(QStringLiteral("avviso"));
            ASSERT_TRUE(a);
            EXPECT_EQ(a->titolo, T("attenzione"));
            EXPECT_EQ(a->testo, T(sul_ufficiale ? "dest_log_ufficiale" : "dest_log_aperto"));
            EXPECT_EQ(b.prompt.conta(QStringLiteral("errore")), 0);
            EXPECT_TRUE(b.intatti());
        }
    }
}

TEST(Destinazione, UnAltroFileEUnNomeDelLogRiconosciuti) {
    test::CartellaTemp tmp;
    const QString log = tmp.scrivi("log.adi", "x");
    QDir().mkpath(tmp.path("sotto"));
    QFile::link(log, tmp.path("collegamento.adi"));
    ::link(log.toLocal8Bit().constData(), tmp.path("stesso.adi").toLocal8Bit().constData());
    const LogProtetti l{log, tmp.path("ufficiale.adi")};  // the official log not written yet
    const struct {
        QString path;
        Bersaglio atteso;
    } casi[] = {
        {log, Bersaglio::LogAperto},
        {tmp.path("sotto/../log.adi"), Bersaglio::LogAperto},
        {tmp.path("collegamento.adi"), Bersaglio::LogAperto},
        {tmp.path("stesso.adi"), Bersaglio::LogAperto},
        {tmp.path("ufficiale.adi"), Bersaglio::LogUfficiale},
#ifndef Q_OS_WIN
        {tmp.path("Log.adi"), Bersaglio::Libero},  // another file on a case-sensitive disk
#endif
        {tmp.path("log.adi.pdf"), Bersaglio::Libero},
        {tmp.path("sotto/log.adi"), Bersaglio::Libero},
    };
    for (const auto& c : casi) EXPECT_EQ(bersaglio_di(c.path, l), c.atteso) << c.path.toStdString();
    // Nothing open: nothing to protect.
    EXPECT_EQ(bersaglio_di(log, LogProtetti{}), Bersaglio::Libero);
    EXPECT_EQ(testo_rifiuto(Bersaglio::Libero), QString());
}

TEST(Destinazione, LEsportaADIFTieneLaSuaParolaPerIlLogUfficiale) {
    Banco b;
    b.prompt.file.enqueue(b.aperto);
    b.app.esporta_adif();
    EXPECT_EQ(b.prompt.ultima(QStringLiteral("avviso"))->testo, T("dest_log_aperto"));
    b.prompt.file.enqueue(b.ufficiale);
    b.app.esporta_adif();
    EXPECT_EQ(b.prompt.ultima(QStringLiteral("avviso"))->testo, T("msg_exp_e_loguff"));
    EXPECT_TRUE(b.intatti());
    // Another file is written.
    b.prompt.file.enqueue(b.tmp.path("copia.adif"));
    b.app.esporta_adif();
    EXPECT_TRUE(QFile::exists(b.tmp.path("copia.adif")));
}
