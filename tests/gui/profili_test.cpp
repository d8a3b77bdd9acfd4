// Operator profiles on the main window: applying a profile, the title and
// badge, the editor, the manager over a fixture file, the official log, and
// the export and import of profiles.
#include "config.h"
#include "gui/dialogs/profili_dialog.h"
#include "gui/dialogs/profilo_dialog.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "utils/adif.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "banco_profili.h"
#include "support/json_python.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using json = nlohmann::ordered_json;

namespace {

std::vector<std::string> chiavi(const json& o) {
    std::vector<std::string> r;
    for (auto it = o.begin(); it != o.end(); ++it) r.push_back(it.key());
    return r;
}

// Runs `azione` on the next modal window of type D, once the event loop turns.
template <typename D>
void alla_finestra(std::function<void(D*)> azione) {
    QTimer::singleShot(0, [azione] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        azione(d);
    });
}

QString log_di_prova(test::CartellaTemp& tmp, const char* nome, int n) {
    QByteArray adif = "<adif_ver:5>3.1.4<eoh>\n";
    for (int i = 0; i < n; ++i)
        adif += QStringLiteral("<call:5>K%1ABC<qso_date:8>20240101<time_on:4>1200<band:3>20m<mode:3>SSB<eor>\n")
                    .arg(i % 10)
                    .toUtf8();
    return tmp.scrivi(QString::fromLatin1(nome), adif);
}

using Banco = test::BancoProfili;

}  // namespace

// ---- applying a profile ----------------------------------------------------

TEST(ApplicaProfilo, TabellaDeiCasi) {
    struct Caso {
        const char* nome;
        const char* json;  // {LOG} stands for an existing ADIF file, {MANCA} for a missing one
        bool logger;
        bool log_aperto;
        const char* lingua;
        const char* aspetto;  // the theme manager's mode afterwards
        bool stato_avviso;
    };
    const Caso casi[] = {
        {"logger", R"({"nome": "L", "callsign": "IK1ABC", "locator": "JN45", "tipo": "Logger", "log_path": "{LOG}"})",
         true, true, "IT", "Light", false},
        {"editor", R"({"nome": "E", "callsign": "K1A", "tipo": "Editor", "log_path": "{LOG}"})", false, false, "IT",
         "Light", false},
        {"lingua", R"({"nome": "E", "callsign": "K1A", "lingua": "EN"})", false, false, "EN", "Light", false},
        {"sistema", R"({"nome": "E", "callsign": "K1A", "tema": "System"})", false, false, "IT", "System", false},
        {"scuro", R"({"nome": "E", "callsign": "K1A", "tema": "Dark"})", false, false, "IT", "Dark", false},
        {"log mancante", R"({"nome": "L", "callsign": "K1A", "log_path": "{MANCA}"})", true, false, "IT", "Light", true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        PianificatoreManuale pian;
        const QString log = log_di_prova(b.amb.tmp, "uff.adi", 3);
        const QString manca = b.amb.tmp.path("sparito/uff.adi");
        b.w.qsos_caricati = {nuovo_qso({{"call", "W1AW"}})};
        const QString testo = QString::fromUtf8(c.json).replace("{LOG}", log).replace("{MANCA}", manca);
        b.w._applica_profilo(json::parse(testo.toStdString()));

        const json r = json::parse(testo.toStdString());
        EXPECT_EQ(b.w.entry_owner->text(), testo_profilo(r, "callsign"));
        EXPECT_EQ(b.w.entry_details->text(), testo_profilo(r, "locator"));
        EXPECT_EQ(b.w.profilo_attivo.value_or(""), testo_profilo(r, "nome"));
        EXPECT_EQ(b.w.btn_profili->text(), testo_profilo(r, "nome"));
        EXPECT_EQ(b.w._ordine_inverso, c.logger);
        EXPECT_EQ(b.w._limite_vista, c.logger ? 500 : 0);
        EXPECT_EQ(b.w.sw_recenti->isChecked(), c.logger);
        EXPECT_EQ(b.w.sw_solo500->isChecked(), c.logger);
        EXPECT_EQ(b.w.windowTitle().endsWith(c.logger ? "LOGGER" : "EDITOR"), true);
        EXPECT_EQ(b.w.qsos_caricati.size(), c.log_aperto ? 3 : 1);
        if (c.log_aperto) EXPECT_EQ(b.w.filepath, log);
        EXPECT_EQ(b.w.var_lingua, c.lingua);
        EXPECT_EQ(theme_manager().aspetto(), c.aspetto);
        // A switch of appearance maximises again 200 ms later.
        EXPECT_EQ(pian.in_attesa() > 0, QString(c.aspetto) != u"Light");
        if (c.stato_avviso) {
            EXPECT_EQ(b.w.lbl_status->text(), "⚠ Log ufficiale non trovato: " + manca);
            EXPECT_TRUE(b.w.lbl_status->styleSheet().contains(theme::WARN_TEXT.per(false)));
        }
    }
}

TEST(ApplicaProfilo, AvvisoLogMancanteInInglese) {
    Banco b;
    b.w._set_lingua("EN");
    b.w._applica_profilo(json::parse(R"({"nome": "L", "callsign": "K1A", "tipo": "Logger", "log_path": "/no/x.adi"})"));
    EXPECT_EQ(b.w.lbl_status->text(), "⚠ Official log not found: /no/x.adi");
}

TEST(ApplicaProfilo, UsaConModificheNonSalvateChiedePrima) {
    for (Risposta risposta : {Risposta::Annulla, Risposta::No, Risposta::Si}) {
        SCOPED_TRACE(int(risposta));
        Banco b;
        const QString corrente = log_di_prova(b.amb.tmp, "corrente.adi", 2);
        const QString nuovo = log_di_prova(b.amb.tmp, "nuovo.adi", 5);
        const QString copia = b.amb.tmp.path("salvato.adif");
        b.w._carica_adif_da_path(corrente);
        ASSERT_EQ(b.w.qsos_caricati.size(), 2);
        b.w.qsos_caricati.append(nuovo_qso({{"call", "IK1NEW"}, {"qso_date", "20240102"}, {"time_on", "1300"}}));
        b.w.qsos_filtrati = b.w.qsos_caricati;
        b.w._log_modificato = true;
        b.prompt.si_no_annulla.enqueue(risposta);
        b.prompt.file.enqueue(copia);  // where a Yes saves the current log

        b.w._applica_profilo(json::parse(QStringLiteral(R"({"nome": "L", "callsign": "K1A", "log_path": "%1"})")
                                             .arg(nuovo)
                                             .toStdString()));
        EXPECT_EQ(b.prompt.conta("si_no_annulla"), 1);
        EXPECT_EQ(b.w.profilo_attivo.value_or(""), "L");  // the profile applies whatever the answer
        if (risposta == Risposta::Annulla) {
            EXPECT_EQ(b.w.qsos_caricati.size(), 3);
            EXPECT_TRUE(b.w._log_modificato);
            EXPECT_EQ(b.w.filepath, corrente);
        } else {
            EXPECT_EQ(b.w.qsos_caricati.size(), 5);
            EXPECT_EQ(b.w.filepath, nuovo);
        }
        // The new official log is never written with the old records.
        EXPECT_EQ(leggi_adif(nuovo).size(), 5);
        if (risposta == Risposta::Si) {
            EXPECT_EQ(leggi_adif(copia).size(), 3);
        }
    }
}

// ---- title and badge -------------------------------------------------------

TEST(TitoloEBadge, NomeCallONessuno) {
    struct Caso {
        const char* record;
        const char* titolo;
        const char* badge;
        const char* sfondo;
    };
    const Caso casi[] = {
        {R"({"nome": "Casa", "callsign": "IK1ABC", "tipo": "Logger"})", "ADIF ZOK 2.6  ·  Casa  —  LOGGER", "● LOGGER",
         "#1f7a4d"},
        {R"({"callsign": "IK1ABC"})", "ADIF ZOK 2.6  ·  IK1ABC  —  EDITOR", "● EDITOR", "#4A5568"},
        {R"({})", "ADIF ZOK 2.6  ·  QD4TLV  —  EDITOR", "● EDITOR", "#4A5568"},
    };
    for (const Caso& c : casi) {
        Banco b;
        b.w._applica_profilo(json::parse(c.record));
        EXPECT_EQ(b.w.windowTitle(), QString::fromUtf8(c.titolo));
        EXPECT_EQ(b.w.lbl_modalita->text(), QString::fromUtf8(c.badge));
        EXPECT_TRUE(b.w.lbl_modalita->styleSheet().contains(c.sfondo));
    }
}

TEST(TitoloEBadge, SenzaRecordLeggeIlProfiloAttivo) {
    Banco b;
    b.profili(R"({"Casa": {"callsign": "IK1ABC", "log_path": "/x.adi"}})");
    b.w.profilo_attivo = "Casa";
    b.w._aggiorna_titolo_modalita();
    EXPECT_EQ(b.w.windowTitle(), "ADIF ZOK 2.6  ·  Casa  —  LOGGER");
    EXPECT_TRUE(b.w.lbl_modalita->styleSheet().contains("#ffffff"));
    // An unreadable file: Editor.
    b.amb.tmp.scrivi("prog/adif_zok_profili.json", "{ rotto");
    b.w._aggiorna_titolo_modalita();
    EXPECT_EQ(b.w.windowTitle(), "ADIF ZOK 2.6  ·  Casa  —  EDITOR");
    EXPECT_EQ(b.w.lbl_modalita->text(), "● EDITOR");
}

// ---- the editor ------------------------------------------------------------

TEST(EditorProfilo, CinqueCampiMascheratiERighe) {
    Banco b;
    ProfiloDialog d(&b.w, "Nuovo profilo", ProfileRecord::object());
    EXPECT_EQ(ProfiloDialog::righe().size(), 27);
    QStringList mascherati;
    for (const auto& r : ProfiloDialog::righe())
        if (d.campo(r.chiave)->echoMode() == QLineEdit::Password) mascherati << r.chiave;
    EXPECT_EQ(mascherati, (QStringList{"clublog_password", "lotw_password", "eqsl_password", "hamqth_password",
                                       "qrz_password"}));
    for (const char* k : {"cloudlog_api_key", "clublog_api_key", "qo100_api_key"})
        EXPECT_EQ(d.campo(k)->echoMode(), QLineEdit::Normal) << k;
    EXPECT_EQ(d.width(), 440);
    EXPECT_EQ(d.minimumWidth(), d.maximumWidth());
    EXPECT_EQ(d.campo("nome")->placeholderText(), "es. QD4TLV Home");
}

TEST(EditorProfilo, PresetDelTipo) {
    struct Caso {
        const char* record;
        const char* tipo;
    };
    const Caso casi[] = {
        {R"({"tipo": "Editor", "log_path": "/x.adi"})", "Editor"},
        {R"({"tipo": "logger"})", "Logger"},
        {R"({"log_path": "/x.adi"})", "Logger"},
        {R"({"log_path": "   "})", "Editor"},
        {R"({})", "Editor"},
    };
    for (const Caso& c : casi) {
        Banco b;
        ProfiloDialog d(&b.w, "Modifica profilo", json::parse(c.record));
        EXPECT_EQ(d.tipo(), c.tipo) << c.record;
    }
}

TEST(EditorProfilo, ConfermaRichiedeNomeECallEConservaLeAltreChiavi) {
    Banco b;
    const json dati = json::parse(R"({"nome": "Casa", "callsign": "ik1abc", "toolbar1_ordine": ["apri_adif"],
                                      "rig": {"porta": "COM3"}, "qrz_password": "segreto"})");
    ProfiloDialog d(&b.w, "Modifica profilo", dati);
    EXPECT_EQ(d.campo("qrz_password")->text(), "segreto");
    d.campo("nome")->setText("   ");
    d.conferma();
    EXPECT_EQ(b.prompt.conta("avviso"), 1);
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Nome profilo e Callsign sono obbligatori.");
    EXPECT_FALSE(d.risultato());
    d.campo("nome")->setText(" Casa 2 ");
    d.campo("callsign")->setText(" ");
    d.conferma();
    EXPECT_EQ(b.prompt.conta("avviso"), 2);
    d.campo("callsign")->setText(" ik1abc/p ");
    d.campo("qth")->setText("  Pavia ");
    d.bottone_tipo("Logger")->click();
    d.conferma();
    ASSERT_TRUE(d.risultato());
    const json& r = *d.risultato();
    EXPECT_EQ(r["nome"], "Casa 2");
    EXPECT_EQ(r["callsign"], "IK1ABC/P");
    EXPECT_EQ(r["qth"], "Pavia");
    EXPECT_EQ(r["tipo"], "Logger");
    EXPECT_EQ(r["toolbar1_ordine"], json::array({"apri_adif"}));
    EXPECT_EQ(r["rig"]["porta"], "COM3");
    EXPECT_EQ(r["qrz_password"], "segreto");
    for (const auto& riga : ProfiloDialog::righe()) EXPECT_TRUE(r.contains(riga.chiave)) << riga.chiave;
}

TEST(EditorProfilo, SfogliaSostituisceIlTesto) {
    Banco b;
    ProfiloDialog d(&b.w, "Nuovo profilo", ProfileRecord::object());
    b.prompt.file.enqueue("/dati/log.adi");
    d.findChild<QPushButton*>("sfoglia_log_path")->click();
    EXPECT_EQ(d.campo("log_path")->text(), "/dati/log.adi");
    EXPECT_EQ(b.prompt.ultima("apri_file")->titolo, "Seleziona il log ADIF ufficiale del profilo");
    d.findChild<QPushButton*>("sfoglia_lotw_tqsl_path")->click();  // cancelled: unchanged
    EXPECT_EQ(d.campo("lotw_tqsl_path")->text(), "");
    EXPECT_EQ(b.prompt.ultima("apri_file")->titolo, "Seleziona tqsl");
}

// ---- the manager -----------------------------------------------------------

namespace {
const char* FIXTURE = R"({
  "Casa": {"nome": "Casa", "callsign": "IK1ABC", "locator": "JN45", "qth": "Pavia", "default": true,
           "toolbar2_disattivati": ["storico"]},
  "Mobile": {"nome": "Mobile", "callsign": "IK1ABC/M", "qrz_password": "pw"},
  "Club": {"nome": "Club", "callsign": "IQ1XX"}
})";
}  // namespace

TEST(GestioneProfili, ElencoEUsaSegnaIlDefault) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    ProfiliDialog d(b.w);
    EXPECT_EQ(d.windowTitle(), "Profili");
    EXPECT_EQ(d.findChild<QLabel*>("lbl_attivo")->text(), "Profilo attivo: Casa");
    ASSERT_NE(d.riga("Casa"), nullptr);
    EXPECT_EQ(d.riga("Casa")->findChild<QLabel*>("lbl_testo")->text(), "  IK1ABC  |  Casa  |  JN45  |  Pavia");
    EXPECT_TRUE(d.riga("Casa")->property("attivo").toBool());  // framed in "#4299E1"
    EXPECT_FALSE(d.riga("Club")->property("attivo").toBool());
    d.usa("Club");
    const Profili p = b.su_file();
    EXPECT_EQ(p["Casa"]["default"], false);
    EXPECT_EQ(p["Mobile"]["default"], false);
    EXPECT_EQ(p["Club"]["default"], true);
    EXPECT_EQ(b.w.profilo_attivo.value_or(""), "Club");
    EXPECT_EQ(b.w.entry_owner->text(), "IQ1XX");
    EXPECT_TRUE(d.riga("Club")->property("attivo").toBool());
    EXPECT_FALSE(d.riga("Casa")->property("attivo").toBool());
    EXPECT_EQ(d.findChild<QLabel*>("lbl_attivo")->text(), "Profilo attivo: Club");
    EXPECT_EQ(p["Mobile"]["qrz_password"], "pw");  // credentials survive the rewrite
}

TEST(GestioneProfili, NuovoConNomeGiaPresenteLoSostituisce) {
    Banco b;
    b.profili(FIXTURE);
    ProfiliDialog d(b.w);
    alla_finestra<ProfiloDialog>([](ProfiloDialog* e) {
        EXPECT_EQ(e->windowTitle(), "Nuovo profilo");
        EXPECT_EQ(e->campo("nome")->text(), "");
        e->campo("nome")->setText("Mobile");
        e->campo("callsign")->setText("k1new");
        e->conferma();
    });
    d.nuovo();
    const Profili p = b.su_file();
    EXPECT_EQ(chiavi(p), (std::vector<std::string>{"Casa", "Mobile", "Club"}));
    EXPECT_EQ(p["Mobile"]["callsign"], "K1NEW");
    EXPECT_FALSE(p["Mobile"].contains("qrz_password") && p["Mobile"]["qrz_password"] == "pw");
    EXPECT_EQ(b.prompt.conta("si_no"), 0);  // no question asked
}

TEST(GestioneProfili, ModificaRinominaIlProfiloAttivo) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    ProfiliDialog d(b.w);
    alla_finestra<ProfiloDialog>([](ProfiloDialog* e) {
        EXPECT_EQ(e->windowTitle(), "Modifica profilo");
        EXPECT_EQ(e->campo("callsign")->text(), "IK1ABC");
        e->campo("nome")->setText("Casa nuova");
        e->conferma();
    });
    d.modifica("Casa");
    const Profili p = b.su_file();
    EXPECT_EQ(chiavi(p), (std::vector<std::string>{"Mobile", "Club", "Casa nuova"}));
    EXPECT_EQ(p["Casa nuova"]["toolbar2_disattivati"], json::array({"storico"}));  // other windows' keys kept
    EXPECT_EQ(b.w.profilo_attivo.value_or(""), "Casa nuova");
    EXPECT_EQ(b.w.btn_profili->text(), "Casa nuova");
    EXPECT_NE(d.riga("Casa nuova"), nullptr);
    EXPECT_EQ(d.riga("Casa"), nullptr);

    // Editing a profile that is not active applies nothing.
    alla_finestra<ProfiloDialog>([](ProfiloDialog* e) {
        e->campo("qth")->setText("Torino");
        e->conferma();
    });
    d.modifica("Club");
    EXPECT_EQ(b.su_file()["Club"]["qth"], "Torino");
    EXPECT_EQ(b.w.profilo_attivo.value_or(""), "Casa nuova");
}

TEST(GestioneProfili, EliminaIlProfiloAttivo) {
    Banco b;
    b.profili(FIXTURE);
    b.w._applica_profilo(json::parse(R"({"nome": "Mobile", "callsign": "IK1ABC/M"})"));
    const QString titolo = b.w.windowTitle();
    ProfiliDialog d(b.w);
    d.elimina("Mobile");  // answered No
    EXPECT_EQ(b.prompt.ultima("si_no")->testo, "Eliminare il profilo 'Mobile'?");
    EXPECT_TRUE(b.su_file().contains("Mobile"));
    b.prompt.si_no.enqueue(true);
    d.elimina("Mobile");
    EXPECT_EQ(chiavi(b.su_file()), (std::vector<std::string>{"Casa", "Club"}));
    EXPECT_FALSE(b.w.profilo_attivo.has_value());
    EXPECT_EQ(b.w.btn_profili->text(), "—");
    EXPECT_EQ(b.w.windowTitle(), titolo);  // left as it was until another profile applies
    EXPECT_EQ(d.findChild<QLabel*>("lbl_attivo")->text(), "Profilo attivo: —");
}

TEST(GestioneProfili, ClonaEMostraIlMessaggio) {
    Banco b;
    b.profili(FIXTURE);
    ProfiliDialog d(b.w);
    d.clona("Mobile");
    const Profili p = b.su_file();
    EXPECT_EQ(chiavi(p), (std::vector<std::string>{"Casa", "Mobile", "Club", "Mobile (copia)"}));
    EXPECT_EQ(p["Mobile (copia)"]["qrz_password"], "pw");
    EXPECT_EQ(b.prompt.ultima("info")->titolo, "Profilo clonato");
    EXPECT_EQ(b.prompt.ultima("info")->testo,
              "Creato 'Mobile (copia)' (log secondario).\n\nAprilo con 'Modifica' e assegnagli il suo Log ufficiale "
              "(ADIF): identità e credenziali sono già copiate dal profilo di origine.");
    EXPECT_NE(d.riga("Mobile (copia)"), nullptr);
    // A profile gone from the file is left alone.
    const int info = b.prompt.conta("info");
    b.profili(R"({"Casa": {"callsign": "IK1ABC"}})");
    d.clona("Club");
    EXPECT_EQ(chiavi(b.su_file()), (std::vector<std::string>{"Casa"}));
    EXPECT_EQ(b.prompt.conta("info"), info);
}

TEST(GestioneProfili, NessunProfilo) {
    Banco b;
    ProfiliDialog d(b.w);
    ASSERT_NE(d.findChild<QLabel*>("lbl_vuoto"), nullptr);
    EXPECT_EQ(d.findChild<QLabel*>("lbl_vuoto")->text(), "Nessun profilo. Crea il primo!");
}

// ---- official log ----------------------------------------------------------

TEST(LogUfficiale, SceltaEModificheNonSalvate) {
    Banco b;
    b.w.imposta_log_ufficiale();
    EXPECT_EQ(b.prompt.ultima("info")->testo, T("msg_no_profilo_log"));
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Sparito";
    b.w.imposta_log_ufficiale();
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Profilo attivo non trovato.");

    b.w.profilo_attivo = "Club";
    const QString corrente = log_di_prova(b.amb.tmp, "corrente.adi", 2);
    const QString scelto = log_di_prova(b.amb.tmp, "scelto.adi", 4);
    b.w._carica_adif_da_path(corrente);
    b.w._log_modificato = true;
    b.prompt.file.enqueue(scelto);
    b.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    b.w.imposta_log_ufficiale();
    EXPECT_EQ(b.prompt.ultima("apri_file")->titolo, "Log ufficiale ADIF per il profilo 'Club'");
    EXPECT_EQ(b.su_file()["Club"]["log_path"], scelto.toStdString());  // the choice stands
    EXPECT_EQ(b.su_file()["Club"]["tipo"], "Logger");
    EXPECT_EQ(b.w.filepath, corrente);  // the current log is kept
    EXPECT_TRUE(b.w._log_modificato);

    b.prompt.file.enqueue(scelto);
    b.prompt.si_no_annulla.enqueue(Risposta::No);
    b.w.imposta_log_ufficiale();
    EXPECT_EQ(b.w.filepath, scelto);
    EXPECT_EQ(b.w.qsos_caricati.size(), 4);
    // Cancelling the chooser changes nothing.
    b.w.imposta_log_ufficiale();
    EXPECT_EQ(b.su_file()["Club"]["log_path"], scelto.toStdString());
}

// ---- export and import -----------------------------------------------------

TEST(EsportaProfili, DueFormeLetteDaPython) {
    Banco b;
    b.profili(FIXTURE);
    const OrologioFisso ora(QDateTime(QDate(2026, 4, 9), QTime(8, 30), Qt::UTC));
    imposta_orologio(&ora);
    const QString locale = ora.adesso_utc().toLocalTime().toString("yyyy-MM-dd HH:mm");
    for (Risposta r : {Risposta::Si, Risposta::No}) {
        const bool con = r == Risposta::Si;
        const QString path = b.amb.tmp.path(con ? "con.json" : "senza.json");
        b.prompt.si_no_annulla.enqueue(r);
        b.prompt.file.enqueue(path);
        b.w._esporta_profili();
        const auto* domanda = b.prompt.ultima("salva_file");
        ASSERT_NE(domanda, nullptr);
        EXPECT_EQ(domanda->titolo, "Esporta profili");
        const auto py = test::leggi_con_python(path, {"profili", "Mobile"});
        ASSERT_TRUE(py);
        EXPECT_TRUE(py->stessa_impaginazione);
        EXPECT_EQ(py->chiavi, (QStringList{"_adif_zok_export", "tipo", "versione", "data", "con_credenziali", "profili"}));
        EXPECT_EQ(py->dati.value("data").toString(), locale);
        EXPECT_EQ(py->dati.value("con_credenziali").toBool(), con);
        EXPECT_EQ(py->dati.value("profili").toObject().keys().size(), 3);
        EXPECT_EQ(py->chiavi_interne.contains("qrz_password"), con);
        if (con) {
            EXPECT_EQ(py->dati["profili"]["Mobile"]["qrz_password"].toString(), "pw");  // plain
            EXPECT_FALSE(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
        }
        QString atteso = "Esportati 3 profili in:\n" + path;
        if (!con) atteso += "\n\n(senza password / API key)";
        EXPECT_EQ(b.prompt.ultima("info")->testo, atteso);
    }
    imposta_orologio(nullptr);
    // Cancel at the question writes nothing.
    b.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    const int chooser = b.prompt.conta("salva_file");
    b.w._esporta_profili();
    EXPECT_EQ(b.prompt.conta("salva_file"), chooser);
}

TEST(EsportaProfili, NessunProfilo) {
    Banco b;
    b.w._esporta_profili();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "Non c'è nessun profilo da esportare.");
    EXPECT_EQ(b.prompt.conta("si_no_annulla"), 0);
}

TEST(ImportaProfili, FormeRiconosciuteERifiutate) {
    struct Caso {
        const char* testo;
        int importati;
        const char* messaggio;  // the last box's text
    };
    const Caso casi[] = {
        {R"({"_adif_zok_export": true, "tipo": "profili", "profili": {"Nuovo": {"callsign": "K1N"}, "X": "no"}})", 1,
         "Importati 1 profili."},
        {R"({"Nuovo": {"callsign": "K1N"}, "Altro": {"callsign": "K2N"}})", 2, "Importati 2 profili."},
        {R"([{"callsign": "K1N"}])", 0, "Il file non contiene profili in un formato riconosciuto."},
        {R"({"Nuovo": {"callsign": "K1N"}, "versione": "2.6"})", 0,
         "Il file non contiene profili in un formato riconosciuto."},
        {R"({"profili": {}})", 0, "Il file non contiene profili."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo);
        Banco b;
        b.profili(FIXTURE);
        b.prompt.file.enqueue(b.amb.tmp.scrivi("imp.json", c.testo));
        EXPECT_EQ(b.w._importa_profili(), c.importati);
        EXPECT_EQ(b.prompt.domande.last().testo, QString::fromUtf8(c.messaggio));
        EXPECT_EQ(b.su_file().size(), 3u + c.importati);
    }
    Banco b;
    b.prompt.file.enqueue(b.amb.tmp.scrivi("rotto.json", R"({"A": {"qrz_password": "segreto1\q"}})"));
    EXPECT_EQ(b.w._importa_profili(), 0);
    EXPECT_TRUE(b.prompt.ultima("errore")->testo.startsWith("File non leggibile:\n"));
    EXPECT_FALSE(b.prompt.ultima("errore")->testo.contains("segreto"));  // no text of the file is shown
    EXPECT_EQ(b.w._importa_profili(), 0);  // chooser cancelled
}

// Packages nested deep or of many megabytes are refused whole, with the profiles
// file left byte for byte as it was; a package of ordinary depth is imported.
TEST(ImportaProfili, PacchettiProfondiOGrandiRifiutatiInteri) {
    auto annidato = [](int livelli) {
        return QByteArray(R"({"_adif_zok_export": true, "tipo": "profili", "profili": {"Fondo": {"callsign": "QA1AA", "x": )") +
               QByteArray(livelli, '[') + "1" + QByteArray(livelli, ']') + "}}}";
    };
    struct Caso {
        const char* nome;
        QByteArray pacchetto;
        int importati;
    } casi[] = {
        {"profondità 10", annidato(10), 1},
        {"profondità 1.000", annidato(1000), 0},
        {"profondità 100.000", annidato(100000), 0},
        {"50 MB", QByteArray(R"({"profili": {"Grande": {"nome_op": ")") + QByteArray(50 * 1024 * 1024, 'x') + "\"}}}", 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.profili(FIXTURE);
        const QByteArray prima = test::CartellaTemp::leggi(b.w.profili_path);
        b.prompt.file.enqueue(b.amb.tmp.scrivi("imp.json", c.pacchetto));
        EXPECT_EQ(b.w._importa_profili(), c.importati);
        if (c.importati) {
            EXPECT_EQ(b.su_file()["Fondo"]["callsign"], "QA1AA");
            continue;
        }
        ASSERT_EQ(b.prompt.conta("errore"), 1);
        EXPECT_TRUE(b.prompt.ultima("errore")->testo.startsWith("File non leggibile:\n"));
        EXPECT_TRUE(b.prompt.ultima("errore")->testo.endsWith("Non è stato importato nulla."));
        EXPECT_EQ(test::CartellaTemp::leggi(b.w.profili_path), prima);
    }
}

TEST(ImportaProfili, DomandaSuiDoppioni) {
    const char* pacchetto = R"({"profili": {"Mobile": {"callsign": "NEW/M", "lotw_password": "lw"},
                                            "Nuovo": {"callsign": "K1N", "qrz_password": "segreto"}}})";
    struct Caso {
        Risposta risposta;
        int importati;
        const char* call_mobile;
        size_t totale;
    };
    const Caso casi[] = {{Risposta::Si, 2, "NEW/M", 4}, {Risposta::No, 1, "IK1ABC/M", 4}, {Risposta::Annulla, 0, "IK1ABC/M", 3}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(int(c.risposta));
        Banco b;
        b.profili(FIXTURE);
        b.prompt.file.enqueue(b.amb.tmp.scrivi("imp.json", pacchetto));
        b.prompt.si_no_annulla.enqueue(c.risposta);
        EXPECT_EQ(b.w._importa_profili(), c.importati);
        EXPECT_TRUE(b.prompt.ultima("si_no_annulla")->testo.startsWith("1 profili hanno un nome già presente (Mobile)."));
        const Profili p = b.su_file();
        EXPECT_EQ(p.size(), c.totale);
        EXPECT_EQ(p["Mobile"]["callsign"], c.call_mobile);
        EXPECT_EQ(chiavi(p).front(), "Casa");
        if (c.risposta == Risposta::Si) EXPECT_EQ(chiavi(p)[1], "Mobile");  // a replaced profile keeps its place
        if (c.importati > 0) {
            EXPECT_EQ(b.prompt.ultima("info")->testo, QStringLiteral("Importati %1 profili.").arg(c.importati));
            // Imported credentials are stored protected and read back plain.
            const json disco = json::parse(test::CartellaTemp::leggi(b.w.profili_path).toStdString());
            EXPECT_NE(disco["Nuovo"]["qrz_password"], "segreto");
            EXPECT_TRUE(QString::fromStdString(disco["Nuovo"]["qrz_password"].get<std::string>()).startsWith("zokp1:"));
            EXPECT_EQ(p["Nuovo"]["qrz_password"], "segreto");
            EXPECT_EQ(p["Nuovo"]["nome"], "Nuovo");
        }
    }
    // All clashing and No: nothing imported, and the count says 0.
    Banco b;
    b.profili(FIXTURE);
    b.prompt.file.enqueue(b.amb.tmp.scrivi("imp.json", R"({"Casa": {"callsign": "X"}, "Club": {"callsign": "Y"}})"));
    b.prompt.si_no_annulla.enqueue(Risposta::No);
    EXPECT_EQ(b.w._importa_profili(), 0);
    EXPECT_EQ(b.prompt.ultima("info")->testo, "Importati 0 profili.");
    EXPECT_EQ(b.su_file()["Casa"]["callsign"], "IK1ABC");
}

TEST(ImportaProfili, CopiaDelProprioFileConCredenzialiFunzionanti) {
    Banco b;
    b.profili(FIXTURE);
    const QString copia = b.amb.tmp.scrivi("copia.json", test::CartellaTemp::leggi(b.w.profili_path));
    ASSERT_TRUE(test::CartellaTemp::leggi(copia).contains("zokp1:"));
    b.profili(R"({"Altro": {"callsign": "K9Z"}})");
    b.prompt.file.enqueue(copia);
    EXPECT_EQ(b.w._importa_profili(), 3);
    const Profili p = b.su_file();
    EXPECT_EQ(chiavi(p), (std::vector<std::string>{"Altro", "Casa", "Mobile", "Club"}));
    EXPECT_EQ(p["Mobile"]["qrz_password"], "pw");
}

TEST(ImportaProfili, DalGestoreRidisegnaLElenco) {
    Banco b;
    b.profili(FIXTURE);
    ProfiliDialog d(b.w);
    b.prompt.file.enqueue(b.amb.tmp.scrivi("imp.json", R"({"Nuovo": {"callsign": "K1N"}})"));
    d.importa();
    EXPECT_NE(d.riga("Nuovo"), nullptr);
}
