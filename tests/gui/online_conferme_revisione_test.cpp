// The eQSL review window: its rows, types and marks, the SWL log file saved
// without repeats, the other records, and the SWL upload against a loopback
// eQSL import judged by its answer.
#include "config.h"
#include "gui/dialogs/online_conferme_revisione.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Servita = ServerHttpLoopback::Risposta;

namespace {

QsoPtr qso(const char* call, const char* data = "20240101", const char* banda = "20M", const char* modo = "SSB",
           const char* ora = "1234") {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

struct Revisione {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    Revisione() {
        app.filepath = amb.tmp.path("log.adi");
        // The log: a QSO on 20240101 20M SSB (any call).
        app.qsos_caricati = {qso("W1AW"), nuovo_qso({{"call", "K1ND"}, {"qso_date", "20240301"}, {"mode", "CW"}})};
        // A listener known from an earlier review, and one marked by hand only.
        amb.tmp.scrivi("swl_log.adi", "<ADIF_VER:5>3.1.4 <EOH>\n"
                                      "<CALL:5>I1XYZ <QSO_DATE:8>20230101 <APP_EQSL_SWL:1>Y <EOR>\n"
                                      "<CALL:5>I9MAN <QSO_DATE:8>20230101 <EOR>\n");
    }
    std::unique_ptr<EqslUnconfirmedDialog> apri(const QsoList& l, const QString& user = "IK1ABC",
                                                const QString& pass = "pa ss+w") {
        return std::make_unique<EqslUnconfirmedDialog>(&app, l, user, pass, "IK1ABC");
    }
};

}  // namespace

TEST(EqslUnconfirmedDialog, RigheTipiEMarchi) {
    Revisione r;
    auto swl_ok = qso("I2ABC/SWL");                            // green: the log has 20240101 20M SSB
    auto swl_no = qso("DE-1234-AB", "20240105", "40M", "CW");  // orange
    auto noto = qso("i1xyz", "20240101", "20M", "SSBX");       // known from the file; "SSBX" folds to "SSBX"
    auto app_swl = nuovo_qso({{"call", "W5ABC"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "ssb"},
                              {"app_eqsl_swl", "Y"}});
    auto normale = qso("I9MAN", "20240102", "15M", "FT8", "0930");  // hand-marked only: not an SWL call
    auto ripetuto = qso("I2ABC/SWL", "20240101", "20M", "SSB", "2359");
    auto senza_call = qso("");
    auto d = r.apri({swl_ok, swl_no, noto, app_swl, normale, ripetuto, senza_call});
    ASSERT_EQ(d->tabella->topLevelItemCount(), 5);
    d->show();
    test::salva_png(d.get(), "eqsl_revisione.png");
    struct Atteso {
        const char* mark;
        const char* call;
        const char* tipo;
        const char* colore;
    } attesi[] = {
        {"☑", "I2ABC/SWL", "📻 SWL — ✓ QSO nel log", "#48bb78"},
        {"☑", "DE-1234-AB", "📻 SWL — ⚠ nessun QSO nel log", "#f6ad55"},
        {"☑", "I1XYZ", "📻 SWL — ⚠ nessun QSO nel log", "#f6ad55"},
        {"☑", "W5ABC", "📻 SWL — ✓ QSO nel log", "#48bb78"},
        {"☐", "I9MAN", "❓ QSO — data/banda non combacia", "#90cdf4"},
    };
    for (int i = 0; i < 5; ++i) {
        QTreeWidgetItem* it = d->tabella->topLevelItem(i);
        EXPECT_EQ(it->text(0), QString::fromUtf8(attesi[i].mark)) << i;
        EXPECT_EQ(it->text(1), attesi[i].call) << i;
        EXPECT_EQ(it->text(6), QString::fromUtf8(attesi[i].tipo)) << i;
        EXPECT_EQ(it->foreground(1).color().name(), attesi[i].colore) << i;
    }
    QTreeWidgetItem* ultima = d->tabella->topLevelItem(4);
    EXPECT_EQ(ultima->text(2), "02/01/2024");
    EXPECT_EQ(ultima->text(3), "09:30");
    EXPECT_EQ(d->lbl_conteggi->text(), QStringLiteral("☑ 4 SWL (arancio)  ·  ❓ 1 QSO non abbinati (blu)"));
    EXPECT_EQ(d->entry_path->text(), r.amb.tmp.path("swl_log.adi"));

    // A click on the first column turns the mark over; type and colour stay.
    Q_EMIT d->tabella->itemClicked(ultima, 0);
    EXPECT_EQ(ultima->text(0), "☑");
    EXPECT_EQ(ultima->text(6), QString::fromUtf8(attesi[4].tipo));
    Q_EMIT d->tabella->itemClicked(d->tabella->topLevelItem(0), 1);  // another column: nothing
    EXPECT_EQ(d->tabella->topLevelItem(0)->text(0), "☑");
    Q_EMIT d->tabella->itemClicked(d->tabella->topLevelItem(0), 0);
    EXPECT_EQ(d->_swl_selezionati().size(), 4);
    EXPECT_EQ(d->_altri_selezionati(), QsoList{swl_ok});
    // The counts do not follow the marks.
    EXPECT_EQ(d->lbl_conteggi->text(), QStringLiteral("☑ 4 SWL (arancio)  ·  ❓ 1 QSO non abbinati (blu)"));
}

TEST(EqslUnconfirmedDialog, SalvaSwlDueVolteEDomandaSenzaQso) {
    Revisione r;
    const QString path = r.amb.tmp.path("nuovo_swl.adi");
    auto d = r.apri({qso("I2ABC/SWL"), qso("IT-123-A", "20240105"), qso("W1AW", "20240101")});
    d->entry_path->setText("  " + path + " ");

    r.amb.prompt.si_no.enqueue(false);  // one SWL has no QSO: No stops
    d->_salva_swl();
    const test::Domanda* q = r.amb.prompt.ultima("si_no");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->titolo, QStringLiteral("Attenzione — SWL senza QSO"));
    EXPECT_EQ(q->testo, QStringLiteral("1 SWL selezionati NON hanno un QSO corrispondente nel log:\n\nIT-123-A\n\n"
                                       "Salvare comunque?"));
    EXPECT_FALSE(QFile::exists(path));

    r.amb.prompt.si_no.enqueue(true);
    d->_salva_swl();
    EXPECT_EQ(r.amb.prompt.ultima("info")->testo, QStringLiteral("2 SWL salvati in:\n") + path);
    const QByteArray prima = test::CartellaTemp::leggi(path);
    EXPECT_TRUE(prima.startsWith("<ADIF_VER:5>3.1.4 <PROGRAMID:8>ADIF_ZOK <PROGRAMVERSION:3>2.4 <EOH>\n"));
    EXPECT_EQ(prima.count("<EOR>"), 2);
    EXPECT_FALSE(prima.contains("W1AW"));

    r.amb.prompt.si_no.enqueue(true);
    d->_salva_swl();
    EXPECT_EQ(r.amb.prompt.ultima("info")->testo, QStringLiteral("0 SWL salvati in:\n") + path);
    EXPECT_EQ(test::CartellaTemp::leggi(path), prima);
}

TEST(EqslUnconfirmedDialog, ScritturaFallitaENessunSwl) {
    Revisione r;
    const QString blocco = r.amb.tmp.scrivi("file_normale", "x");
    auto d = r.apri({qso("I2ABC/SWL"), qso("W1AW")});
    d->entry_path->setText(blocco + "/swl_log.adi");
    d->_salva_swl();
    EXPECT_EQ(r.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));
    EXPECT_EQ(test::CartellaTemp::leggi(blocco), "x");

    Q_EMIT d->tabella->itemClicked(d->tabella->topLevelItem(0), 0);
    d->_salva_swl();
    EXPECT_EQ(r.amb.prompt.ultima("avviso")->testo, QStringLiteral("Nessun SWL selezionato (☑)."));
}

TEST(EqslUnconfirmedDialog, SalvaAltri) {
    Revisione r;
    auto d = r.apri({qso("I2ABC/SWL"), qso("W1AW"), qso("K1ZZ", "20240102")});
    d->_salva_non_swl();  // cancelled chooser
    EXPECT_EQ(r.amb.prompt.ultima("salva_file")->titolo, T("dv_salva_non_abb"));
    EXPECT_EQ(r.amb.prompt.conta("info"), 0);
    const QString path = r.amb.tmp.path("eqsl_non_abbinati.adi");
    r.amb.prompt.file.enqueue(path);
    d->_salva_non_swl();
    EXPECT_EQ(r.amb.prompt.ultima("info")->testo, QStringLiteral("2 QSO salvati in:\n") + path);
    const QByteArray b = test::CartellaTemp::leggi(path);
    EXPECT_EQ(b.count("<EOR>"), 2);
    EXPECT_TRUE(b.contains("<CALL:4>K1ZZ "));
    r.amb.prompt.file.enqueue(r.amb.tmp.scrivi("f", "x") + "/e.adi");
    d->_salva_non_swl();
    EXPECT_EQ(r.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));

    auto solo_swl = r.apri({qso("I2ABC/SWL")});
    solo_swl->_salva_non_swl();
    EXPECT_EQ(r.amb.prompt.ultima("info")->testo, QStringLiteral("Nessun QSO non-SWL da salvare."));
}

namespace {

struct ImportEqsl {
    QByteArray risposta = "<html><body>Result: 1 out of 1 records added<br></body></html>";
    int stato = 200;
    ServerHttpLoopback srv{[this](const Richiesta&) {
        return Servita{stato, stato == 200 ? "OK" : "Internal Server Error", {}, risposta};
    }};
};

}  // namespace

TEST(EqslUnconfirmedDialog, UploadCampiInOrdineEGiudizioDellaRisposta) {
    Revisione r;
    ImportEqsl eqsl;
    auto d = r.apri({qso("I2ABC/SWL")});
    d->base_eqsl = eqsl.srv.base();
    r.amb.prompt.si_no.enqueue(true);
    d->_upload_swl_log_eqsl();
    ASSERT_TRUE(test::attendi_fine(d.get()));
    EXPECT_EQ(r.amb.prompt.ultima("si_no")->testo,
              QStringLiteral("Caricare 'swl_log.adi' su eQSL?\n\nLe conferme SWL saranno visibili nell'inbox eQSL degli SWL."));
    ASSERT_TRUE(test::attendi([&] { return r.amb.prompt.conta("info") == 1; }, 10000));
    EXPECT_FALSE(d->progresso);
    EXPECT_EQ(r.amb.prompt.ultima("info")->titolo, QStringLiteral("Upload completato"));
    EXPECT_EQ(r.amb.prompt.ultima("info")->testo,
              QStringLiteral("📤 swl_log.adi caricato su eQSL.\n\nRisposta eQSL:\nResult: 1 out of 1 records added"));
    ASSERT_EQ(eqsl.srv.numero_richieste(), 1);
    const Richiesta q = eqsl.srv.richieste()[0];
    EXPECT_EQ(q.metodo, "POST");
    EXPECT_EQ(q.percorso, "/qslcard/ImportADIF.cfm");
    EXPECT_EQ(q.intestazioni.value("user-agent"), "ADIF-ZOK/2.4");
    EXPECT_TRUE(q.intestazioni.value("content-type").startsWith("application/x-www-form-urlencoded"));
    const QList<QByteArray> parti = q.corpo.split('&');
    ASSERT_EQ(parti.size(), 4);
    EXPECT_EQ(parti[0], "Callsign=IK1ABC");
    EXPECT_EQ(parti[1], "Password=pa+ss%2Bw");
    EXPECT_TRUE(parti[2].startsWith("ADIFData=%3CADIF_VER%3A5%3E3.1.4+%3CEOH%3E"));
    EXPECT_EQ(parti[3], "Compete=Y");

    // A refusal is an error, with eQSL's words and without the password.
    eqsl.risposta = "<html>Error: Bad password for pa ss+w. Try again</html>";
    r.amb.prompt.si_no.enqueue(true);
    d->_upload_swl_log_eqsl();
    ASSERT_TRUE(test::attendi_fine(d.get()));
    ASSERT_TRUE(test::attendi([&] { return r.amb.prompt.conta("errore") == 1; }, 10000));
    EXPECT_EQ(r.amb.prompt.ultima("errore")->titolo, QStringLiteral("Errore upload"));
    EXPECT_TRUE(r.amb.prompt.ultima("errore")->testo.contains("Error: Bad password"));
    EXPECT_FALSE(r.amb.prompt.ultima("errore")->testo.contains("pa ss+w"));

    eqsl.stato = 500;
    eqsl.risposta = "<html>boom</html>";
    r.amb.prompt.si_no.enqueue(true);
    d->_upload_swl_log_eqsl();
    ASSERT_TRUE(test::attendi_fine(d.get()));
    ASSERT_TRUE(test::attendi([&] { return r.amb.prompt.conta("errore") == 2; }, 10000));
    EXPECT_EQ(r.amb.prompt.ultima("errore")->testo, QStringLiteral("HTTP 500: boom"));
    EXPECT_EQ(r.amb.prompt.conta("info"), 1);
}

TEST(EqslUnconfirmedDialog, UploadFermatoPrimaDellaRichiesta) {
    Revisione r;
    ImportEqsl eqsl;
    auto senza = r.apri({qso("I2ABC/SWL")}, "IK1ABC", "");
    senza->base_eqsl = eqsl.srv.base();
    senza->_upload_swl_log_eqsl();
    ASSERT_TRUE(test::attendi_fine(senza.get()));
    EXPECT_EQ(r.amb.prompt.ultima("avviso")->testo,
              QStringLiteral("Credenziali eQSL non configurate nel profilo operatore."));

    auto d = r.apri({qso("I2ABC/SWL")});
    d->base_eqsl = eqsl.srv.base();
    d->entry_path->setText(r.amb.tmp.path("manca.adi"));
    d->_upload_swl_log_eqsl();
    ASSERT_TRUE(test::attendi_fine(d.get()));
    EXPECT_TRUE(r.amb.prompt.ultima("avviso")->testo.startsWith(QStringLiteral("File non trovato:\n") +
                                                                 r.amb.tmp.path("manca.adi")));
    d->entry_path->setText(r.amb.tmp.path("swl_log.adi"));
    d->_upload_swl_log_eqsl();  // the question answered No
    ASSERT_TRUE(test::attendi_fine(d.get()));
    EXPECT_EQ(eqsl.srv.numero_richieste(), 0);
}
