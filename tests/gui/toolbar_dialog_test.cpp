// The toolbar customisation window over a fixture profiles file: the four
// keys written and read back, Cancel, a failed write, no profile, and an
// active profile that is missing from the file.
#include "config.h"
#include "gui/dialogs/toolbar_dialog.h"
#include "gui/main_window.h"
#include "utils/log_profili.h"
#include "utils/scrittura_atomica.h"

#include "ambiente_finestra.h"
#include "disco_pieno.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::DiscoPieno;

namespace {

std::vector<std::string> lista(const Profili& p, const char* profilo, const char* chiave) {
    return p[profilo][chiave].get<std::vector<std::string>>();
}

// The ids of the strip's buttons, in the order they sit in.
QStringList bottoni(BrannocApp& w) {
    QList<std::pair<int, QString>> pos;
    for (auto it = w._toolbar_buttons.cbegin(); it != w._toolbar_buttons.cend(); ++it) {
        const int i = w._toolbar_strip->layout()->indexOf(it.value());
        pos.append({i, it.key()});
    }
    std::sort(pos.begin(), pos.end());
    QStringList out;
    for (const auto& [i, id] : pos) out << id;
    return out;
}

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    void profili() {
        Profili p = Profili::object();
        p["Casa"] = {{"callsign", "IK1ABC"}, {"toolbar2_disattivati", {"storico"}}};
        p["Altro"] = {{"callsign", "K1X"}};
        ASSERT_TRUE(salva_profili(w.profili_path, p));
        w.profilo_attivo = QStringLiteral("Casa");
        w._ricostruisci_toolbar1();
    }
};

const QStringList RIGA1 = {"apri_adif",    "importa_adif", "unisci",     "importa_cbr", "salva_adif",
                           "esporta_adif", "aggiungi_qso", "filtri_qso", "duplicati",   "deduci_country"};
const QStringList RIGA2 = {"genera_pdf", "esporta_csv",  "esporta_html", "esporta_excel", "qsl_card",
                           "grafici",    "qsl_designer", "storico",      "dx_cluster"};

}  // namespace

TEST(PersonalizzaToolbar, FinestraEAndataERitornoDelleQuattroChiavi) {
    Banco b;
    b.profili();
    BrannocApp& w = b.w;
    std::unique_ptr<ToolbarDialog> d(w._crea_personalizza_toolbar());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("🎛 Personalizza toolbar"));
    EXPECT_EQ(d->width(), 420);
    EXPECT_EQ(d->minimumWidth(), d->maximumWidth());
    ASSERT_EQ(d->schede()->count(), 2);
    EXPECT_EQ(d->schede()->tabText(0), QStringLiteral("Riga 1 — File"));
    EXPECT_EQ(d->schede()->tabText(1), QStringLiteral("Riga 2 — Esporta/QSL"));
    EXPECT_EQ(d->ordine(1), RIGA1);
    EXPECT_EQ(d->ordine(2), RIGA2);
    EXPECT_EQ(d->casella(1, "unisci")->text(), QStringLiteral("🔗 Unisci"));
    EXPECT_FALSE(d->casella(2, "storico")->isChecked());  // hidden in the profile
    EXPECT_TRUE(d->casella(2, "grafici")->isChecked());

    d->sposta(1, 4, -1);  // salva_adif above importa_cbr
    d->sposta(1, 0, -1);  // nothing above the top
    d->sposta(1, 9, +1);  // nothing below the bottom
    d->casella(1, "unisci")->setChecked(false);
    d->casella(2, "storico")->setChecked(true);
    d->casella(2, "dx_cluster")->setChecked(false);
    d->findChild<QPushButton*>("btn_applica")->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(b.amb.prompt.domande.size(), 0);

    const Profili letto = carica_profili(w.profili_path);
    EXPECT_EQ(letto["Casa"]["callsign"], "IK1ABC");
    EXPECT_FALSE(letto["Altro"].contains("toolbar1_ordine"));
    std::vector<std::string> atteso1;
    for (const QString& id : RIGA1) atteso1.push_back(id.toStdString());
    std::swap(atteso1[3], atteso1[4]);
    EXPECT_EQ(lista(letto, "Casa", "toolbar1_ordine"), atteso1);
    EXPECT_EQ(lista(letto, "Casa", "toolbar1_disattivati"), std::vector<std::string>{"unisci"});
    EXPECT_EQ(lista(letto, "Casa", "toolbar2_ordine").size(), 9u);
    EXPECT_EQ(lista(letto, "Casa", "toolbar2_disattivati"), std::vector<std::string>{"dx_cluster"});

    // The strip shows the shown ids in the chosen order.
    QStringList attesi = {"apri_adif", "importa_adif", "salva_adif", "importa_cbr", "esporta_adif",
                          "aggiungi_qso", "filtri_qso", "duplicati", "deduci_country"};
    attesi << RIGA2.mid(0, 8);
    EXPECT_EQ(bottoni(w), attesi);
    // A full rebuild reads the same from the profile, and the window reopens on it.
    w._ricostruisci_toolbar1();
    EXPECT_EQ(bottoni(w), attesi);
    std::unique_ptr<ToolbarDialog> d2(w._crea_personalizza_toolbar());
    EXPECT_EQ(d2->ordine(1)[3], QStringLiteral("salva_adif"));
    EXPECT_FALSE(d2->casella(1, "unisci")->isChecked());
}

TEST(PersonalizzaToolbar, AnnullaNonCambiaNulla) {
    Banco b;
    b.profili();
    BrannocApp& w = b.w;
    const QByteArray prima = test::CartellaTemp::leggi(w.profili_path);
    const QStringList strip = bottoni(w);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ToolbarDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->casella(1, "apri_adif")->setChecked(false);
        d->sposta(2, 0, +1);
        d->findChild<QPushButton*>("btn_annulla")->click();
    });
    w.apri_personalizza_toolbar();
    EXPECT_EQ(test::CartellaTemp::leggi(w.profili_path), prima);
    EXPECT_EQ(bottoni(w), strip);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
}

TEST(PersonalizzaToolbar, ScritturaFallitaLasciaAppertaENonApplica) {
    Banco b;
    b.profili();
    BrannocApp& w = b.w;
    const QByteArray prima = test::CartellaTemp::leggi(w.profili_path);
    const QStringList strip = bottoni(w);
    std::unique_ptr<ToolbarDialog> d(w._crea_personalizza_toolbar());
    d->show();
    d->casella(1, "apri_adif")->setChecked(false);
    {
        DiscoPieno guasto;
        d->applica();
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    const auto* e = b.amb.prompt.ultima("errore");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->titolo, QStringLiteral("Errore"));
    EXPECT_TRUE(e->testo.contains(QStringLiteral("spazio su disco esaurito"))) << e->testo.toStdString();
    EXPECT_EQ(b.amb.prompt.conta("errore"), 1);
    EXPECT_EQ(test::CartellaTemp::leggi(w.profili_path), prima);
    EXPECT_EQ(bottoni(w), strip);
    // The operator tries again once the disk has room.
    d->applica();
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(bottoni(w).contains(QStringLiteral("apri_adif")));
}

TEST(PersonalizzaToolbar, SenzaProfiloOProfiloAssenteValePerLaSessione) {
    for (const bool con_file : {false, true}) {
        SCOPED_TRACE(con_file ? "profilo assente dal file" : "nessun profilo");
        Banco b;
        BrannocApp& w = b.w;
        QByteArray prima;
        if (con_file) {
            b.profili();
            w.profilo_attivo = QStringLiteral("Sparito");
            prima = test::CartellaTemp::leggi(w.profili_path);
        }
        std::unique_ptr<ToolbarDialog> d(w._crea_personalizza_toolbar());
        d->casella(2, "genera_pdf")->setChecked(false);
        d->sposta(2, 1, -1);  // esporta_csv first
        d->applica();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        const test::Domanda& q = b.amb.prompt.domande[0];
        EXPECT_EQ(q.tipo, QStringLiteral("info"));
        EXPECT_EQ(q.titolo, QStringLiteral("Nessun profilo attivo"));
        EXPECT_EQ(q.testo, QStringLiteral("La disposizione verrà applicata solo a questa sessione\n"
                                          "(crea/seleziona un profilo per renderla permanente)."));
        if (con_file) EXPECT_EQ(test::CartellaTemp::leggi(w.profili_path), prima);
        else EXPECT_FALSE(QFile::exists(w.profili_path));
        const QStringList strip = bottoni(w);
        EXPECT_FALSE(strip.contains(QStringLiteral("genera_pdf")));
        EXPECT_EQ(strip.indexOf(QStringLiteral("esporta_csv")), 10);  // first of row 2
        // A language switch keeps the arrangement; the next full rebuild drops it.
        w._set_lingua(QStringLiteral("EN"));
        EXPECT_EQ(bottoni(w), strip);
        w._set_lingua(QStringLiteral("IT"));
        w._ricostruisci_toolbar1();
        EXPECT_TRUE(bottoni(w).contains(QStringLiteral("genera_pdf")));
    }
}

TEST(PersonalizzaToolbar, TestiCortiItalianiInEntrambeLeLingue) {
    Banco b;
    imposta_lingua(QStringLiteral("EN"));
    std::unique_ptr<ToolbarDialog> d(b.w._crea_personalizza_toolbar());
    EXPECT_EQ(d->casella(1, "importa_cbr")->text(), QStringLiteral("🏁 Da CBR"));
    EXPECT_EQ(d->casella(2, "storico")->text(), QStringLiteral("🕐 Recenti"));
    EXPECT_EQ(d->findChild<QPushButton*>("btn_annulla")->text(), QStringLiteral("Cancel"));
    imposta_lingua(QStringLiteral("IT"));
}
