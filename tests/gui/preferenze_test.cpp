// The first-run wizard, the preferences of the active profile, and the
// legacy settings file as the main window saves and loads it.
#include "config.h"
#include "gui/dialogs/preferenze_profilo_dialog.h"
#include "gui/dialogs/wizard_dialog.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/pianificatore.h"
#include "utils/log_profili.h"
#include "utils/scrittura_atomica.h"

#include "ambiente_finestra.h"
#include "banco_profili.h"
#include "support/json_python.h"
#include "disco_pieno.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::DiscoPieno;
using json = nlohmann::ordered_json;

namespace {

template <typename D>
void alla_finestra(std::function<void(D*)> azione) {
    QTimer::singleShot(0, [azione] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        azione(d);
    });
}

using Banco = test::BancoProfili;

const char* FIXTURE = R"({
  "Casa": {"nome": "Casa", "callsign": "IK1ABC", "default": false, "ultimo_log_path": "/log/casa.adi"},
  "Club": {"nome": "Club", "callsign": "IQ1XX", "default": true}
})";

}  // namespace

// ---- first-run wizard -------------------------------------------------------

TEST(WizardPrimoAvvio, CampiObbligatoriEMaiuscole) {
    Banco b;
    WizardDialog d(&b.w, "ik1abc", "JN45aa");
    EXPECT_EQ(d.windowTitle(), "ADIF ZOK 2.6 — Benvenuto");
    EXPECT_EQ(d.size(), QSize(420, 400));
    EXPECT_EQ(d.campo("callsign")->text(), "ik1abc");
    EXPECT_EQ(d.campo("locator")->text(), "JN45aa");
    d.crea();  // no name
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Nome profilo e Callsign sono obbligatori.");
    EXPECT_FALSE(d.risultato());
    d.campo("nome")->setText(" Casa ");
    d.campo("callsign")->setText("  ");
    d.crea();
    EXPECT_EQ(b.prompt.conta("avviso"), 2);
    EXPECT_FALSE(d.risultato());
    d.campo("callsign")->setText(" ik1abc ");
    d.campo("cq_zone")->setText(" 15 ");
    d.crea();
    ASSERT_TRUE(d.risultato());
    const json& r = *d.risultato();
    EXPECT_EQ(r["nome"], "Casa");
    EXPECT_EQ(r["callsign"], "IK1ABC");
    EXPECT_EQ(r["cq_zone"], "15");
    EXPECT_EQ(r["default"], true);
    EXPECT_FALSE(r.contains("tipo"));
    EXPECT_FALSE(r.contains("log_path"));
}

TEST(WizardPrimoAvvio, CreaScriveEApplicaSaltaNonScriveNulla) {
    {
        Banco b;
        alla_finestra<WizardDialog>([](WizardDialog* d) { d->findChild<QPushButton*>("btn_salta")->click(); });
        b.w._wizard_primo_avvio();
        EXPECT_FALSE(QFileInfo::exists(b.w.profili_path));
        EXPECT_FALSE(b.w.profilo_attivo.has_value());
    }
    Banco b;
    alla_finestra<WizardDialog>([](WizardDialog* d) {
        d->campo("nome")->setText("Casa");
        d->campo("callsign")->setText("ik1abc");
        d->findChild<QPushButton*>("btn_crea")->click();
    });
    b.w._wizard_primo_avvio();
    const Profili p = b.su_file();
    EXPECT_EQ(p.size(), 1u);
    EXPECT_EQ(p["Casa"]["callsign"], "IK1ABC");
    EXPECT_EQ(b.w.profilo_attivo.value_or(""), "Casa");
    EXPECT_EQ(b.w.entry_owner->text(), "IK1ABC");
    EXPECT_EQ(b.w.windowTitle(), "ADIF ZOK 2.6  ·  Casa  —  EDITOR");
}

TEST(WizardPrimoAvvio, SiApre800msDopoConIDatiDelFileLegacy) {
    Banco b;
    PianificatoreManuale pian;
    b.amb.tmp.scrivi("home/.brannoc_profilo.json", R"({"callsign": "IK1OLD", "note_op": "JN45"})");
    b.w._applica_profilo_avvio();
    pian.avanza(799);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QString call, loc;
    alla_finestra<WizardDialog>([&](WizardDialog* d) {
        call = d->campo("callsign")->text();
        loc = d->campo("locator")->text();
        d->reject();
    });
    pian.avanza(1);
    EXPECT_EQ(call, "IK1OLD");
    EXPECT_EQ(loc, "JN45");
    // With a profiles file there is no wizard.
    b.profili(FIXTURE);
    b.w._applica_profilo_avvio();
    const int prima = pian.in_attesa();
    pian.avanza(1000);
    EXPECT_LE(pian.in_attesa(), prima);
    EXPECT_EQ(b.w.profilo_attivo.value_or(""), "Club");
}

// ---- preferences -----------------------------------------------------------

TEST(Preferenze, SenzaProfiloAttivo) {
    Banco b;
    b.w.apri_preferenze();
    EXPECT_EQ(b.prompt.ultima("avviso")->testo, "Seleziona o crea un profilo operatore prima di impostare le preferenze.");
}

TEST(Preferenze, FinestraPresetESalvataggio) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    b.w.var_controllo_post_apertura = false;
    PreferenzeDialog d(b.w, "Casa", b.su_file()["Casa"]);
    EXPECT_EQ(d.windowTitle(), "⚙ Preferenze");
    EXPECT_EQ(d.lbl_ultimo_log->text(), "Ultimo log: casa.adi");
    EXPECT_FALSE(d.cb_apri_ultimo->isChecked());
    EXPECT_FALSE(d.cb_predefinito->isChecked());
    EXPECT_EQ(d.tema(), "System");
    EXPECT_EQ(d.lingua(), "IT");
    d.cb_apri_ultimo->setChecked(true);
    d.cb_controlla->setChecked(true);
    d.cb_colora->setChecked(false);
    d.rb_tema("Dark")->setChecked(true);
    d.salva();  // default not ticked: the marks stay
    const Profili p = b.su_file();
    EXPECT_EQ(p["Casa"]["pref_apri_ultimo_log"], true);
    EXPECT_EQ(p["Casa"]["pref_ricorda_tema"], true);
    EXPECT_EQ(p["Casa"]["pref_colora_righe"], false);
    EXPECT_EQ(p["Casa"]["tema"], "Dark");
    EXPECT_EQ(p["Casa"]["lingua"], "IT");
    EXPECT_EQ(p["Casa"]["default"], false);
    EXPECT_EQ(p["Club"]["default"], true);
    EXPECT_TRUE(theme_manager().scuro());
    EXPECT_FALSE(b.w.var_colora_righe);
    EXPECT_EQ(b.w.var_tema, "Dark");
    EXPECT_EQ(b.prompt.ultima("info")->titolo, "Preferenze salvate");
    // The post-open check is stored for the next start too.
    EXPECT_TRUE(b.w.var_controllo_post_apertura);
    b.w.var_controllo_post_apertura = false;
    b.w._carica_impostazioni_apertura();
    EXPECT_TRUE(b.w.var_controllo_post_apertura);

    PreferenzeDialog d2(b.w, "Casa", b.su_file()["Casa"]);
    EXPECT_EQ(d2.tema(), "Dark");
    d2.cb_predefinito->setChecked(true);
    d2.salva();
    EXPECT_EQ(b.su_file()["Casa"]["default"], true);
    EXPECT_EQ(b.su_file()["Club"]["default"], false);
}

TEST(Preferenze, SistemaRiapplicaSempre) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    b.w._set_tema("System");  // already following the system
    int cambi = 0;
    QObject::connect(&theme_manager(), &ThemeManager::aspetto_cambiato, &b.w, [&] { ++cambi; });
    PreferenzeDialog d(b.w, "Casa", b.su_file()["Casa"]);
    d.rb_tema("System")->setChecked(true);
    d.salva();
    EXPECT_EQ(cambi, 1);
    EXPECT_EQ(theme_manager().aspetto(), "System");
}

TEST(Preferenze, CambioLinguaRietichettaLaFinestra) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    auto menu = [&] {
        QStringList t;
        for (QAction* a : b.w.menuBar()->actions()) t << a->text();
        return t;
    };
    const QStringList menu_it = menu();
    PreferenzeDialog d(b.w, "Casa", b.su_file()["Casa"]);
    d.rb_lingua("EN")->setChecked(true);
    d.salva();
    EXPECT_EQ(b.w.var_lingua, "EN");
    EXPECT_EQ(LINGUA(), "EN");
    EXPECT_NE(menu(), menu_it);
    if (!b.w._nav_buttons.isEmpty()) {
        const QString chiave = b.w._nav_buttons.begin().key();
        EXPECT_TRUE(b.w._nav_buttons.begin().value()->text().contains(T(chiave.toStdString()))) << chiave.toStdString();
    }
    EXPECT_EQ(b.su_file()["Casa"]["lingua"], "EN");
}

TEST(Preferenze, ScritturaFallitaLasciaLaFinestraAperta) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    PreferenzeDialog d(b.w, "Casa", b.su_file()["Casa"]);
    d.show();
    d.rb_tema("Dark")->setChecked(true);
    d.cb_controlla->setChecked(!b.w.var_controllo_post_apertura);
    const bool controllo = b.w.var_controllo_post_apertura;
    {
        DiscoPieno guasto;
        d.salva();
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(b.prompt.ultima("errore")->titolo, "Errore");
    EXPECT_TRUE(b.prompt.ultima("errore")->testo.contains(motivo_errore_file(ENOSPC)));
    EXPECT_TRUE(theme_manager().scuro());  // already applied, stays applied
    EXPECT_EQ(b.w.var_controllo_post_apertura, controllo);
    EXPECT_FALSE(b.su_file()["Casa"].contains("tema"));
    EXPECT_EQ(b.prompt.conta("info"), 0);
}

TEST(Preferenze, ProfiloSparitoChiudeSenzaFareNulla) {
    Banco b;
    b.profili(FIXTURE);
    PreferenzeDialog d(b.w, "Sparito", json::object());
    d.rb_lingua("EN")->setChecked(true);
    d.salva();
    EXPECT_EQ(b.w.var_lingua, "IT");
    EXPECT_EQ(b.prompt.domande.size(), 0);
}

// ---- the legacy settings file ---------------------------------------------

TEST(FileLegacy, SalvaScriveLAspettoInVigore) {
    Banco b;
    b.profili(FIXTURE);
    b.w.profilo_attivo = "Casa";
    b.w.entry_owner->setText(" ik1abc ");
    PreferenzeDialog d(b.w, "Casa", b.su_file()["Casa"]);
    d.rb_tema("Dark")->setChecked(true);
    d.salva();
    b.w.salva_profilo();
    EXPECT_EQ(b.prompt.ultima("info")->testo, "Profilo salvato!");
    const auto py = test::leggi_con_python(b.w.profilo_path);
    ASSERT_TRUE(py);
    EXPECT_TRUE(py->stessa_impaginazione);
    EXPECT_EQ(py->chiavi.size(), 14);
    EXPECT_EQ(py->dati.value("tema").toString(), "Dark");
    EXPECT_EQ(py->dati.value("callsign").toString(), "ik1abc");
    EXPECT_EQ(py->dati.value("window_state").toString(), "normal");

    // A profile applying another appearance is what the next save stores.
    b.w._applica_profilo(json::parse(R"({"nome": "Casa", "callsign": "IK1ABC", "tema": "Light"})"));
    b.w.salva_profilo();
    EXPECT_EQ(test::leggi_con_python(b.w.profilo_path)->dati.value("tema").toString(), "Light");

    b.w.setWindowState(Qt::WindowMaximized);
    b.w.salva_profilo();
    EXPECT_EQ(test::leggi_con_python(b.w.profilo_path)->dati.value("window_state").toString(), "zoomed");
}

TEST(FileLegacy, SalvataggioFallito) {
    Banco b;
    DiscoPieno guasto;
    b.w.salva_profilo();
    EXPECT_TRUE(b.prompt.ultima("errore")->testo.startsWith("Impossibile salvare il profilo:\n"));
    EXPECT_FALSE(QFileInfo::exists(b.w.profilo_path));
}

TEST(FileLegacy, CaricamentoAllaPartenza) {
    struct Caso {
        const char* testo;
        bool con_profili;
        const char* call;
        const char* lingua;
        bool massimizza_avvio;
        int in_attesa;  // the 10 ms maximise
    };
    const Caso casi[] = {
        {R"({"callsign": "IK1OLD", "note_op": "JN45", "lingua": "EN", "window_state": "zoomed"})", false, "IK1OLD",
         "EN", true, 1},
        {R"({"callsign": "IK1OLD", "lingua": "EN"})", true, "", "EN", true, 1},
        {R"({"window_state": "normal"})", false, "", "IT", false, 0},
        {R"({"window_state": "iconic"})", false, "", "IT", true, 0},
        {R"({"lingua": "EN", "font_size_pdf": "x", "window_state": "zoomed"})", false, "", "IT", true, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo);
        test::CartellaTemp tmp;
        test::PrompterFinto prompt;
        PianificatoreManuale pian;
        tmp.scrivi("home/.brannoc_profilo.json", c.testo);
        if (c.con_profili) ASSERT_TRUE(salva_profili(percorso_profili(), json::parse(FIXTURE)));
        QFont font = QApplication::font();
        {
            BrannocApp w{OpzioniAvvio{false}};
            EXPECT_EQ(w.entry_owner->text(), c.call);
            EXPECT_EQ(w.var_lingua, c.lingua);
            EXPECT_EQ(w._massimizza_avvio, c.massimizza_avvio);
            EXPECT_EQ(pian.in_attesa(), c.in_attesa);
            if (w.var_lingua != u"IT") w._set_lingua("IT");
        }
        QApplication::setFont(font);
    }
}
