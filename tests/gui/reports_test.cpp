#include "ambiente_finestra.h"
#include "config.h"
#include "gui/dialogs/preferences.h"
#include "platform/clock.h"
#include "reports/csv_export.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

QsoList campione() {
    return {nuovo_qso({{"call", "ik1abc"}, {"qso_date", "20240315"}, {"band", "20m"}, {"mode", "SSB"},
                       {"country", "Italy"}}),
            nuovo_qso({{"call", "w1aw"}, {"qso_date", "20240316"}, {"band", "40m"}, {"mode", "CW"},
                       {"country", "United States"}, {"state", "ct"}})};
}

struct AmbienteReport : AmbienteFinestra {
    OrologioFisso orologio{QDateTime(QDate(2024, 7, 9), QTime(10, 0), Qt::UTC)};
    AmbienteReport() { imposta_orologio(&orologio); }
    ~AmbienteReport() { imposta_orologio(nullptr); }
};

// Runs `azione` on the modal dialog that the next call opens.
template <class D, class F>
void sul_dialogo(F azione) {
    QTimer::singleShot(0, [azione] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        azione(d);
    });
}

}  // namespace

TEST(Esportazioni, AvvisiPrimaDelDialogo) {
    AmbienteReport a;
    a.app.esporta_csv();
    a.app.esporta_excel();
    a.app.esporta_html();
    ASSERT_EQ(a.prompt.conta("avviso"), 3);
    EXPECT_EQ(a.prompt.domande[0].testo, T("warn_carica_prima"));
    EXPECT_EQ(a.prompt.domande[1].testo, T("warn_carica_prima"));
    EXPECT_EQ(a.prompt.domande[2].testo, T("warn_nessun_file"));
    EXPECT_EQ(a.prompt.domande[2].titolo, T("attenzione"));
    a.app.qsos_caricati = campione();
    for (const QString& t : tag_report()) a.app.flag(t)->imposta(false);
    a.app.esporta_csv();
    a.app.esporta_excel();
    EXPECT_EQ(a.prompt.ultima("avviso")->testo, "Seleziona almeno un campo.");
    EXPECT_EQ(a.prompt.conta("avviso"), 5);
    EXPECT_EQ(a.prompt.conta("salva_file"), 0);
}

TEST(Esportazioni, NomiSuggeritiConESenzaFile) {
    AmbienteReport a;
    a.app.qsos_caricati = campione();
    a.app.esporta_csv();
    a.app.esporta_excel();
    a.app.esporta_html();
    ASSERT_EQ(a.prompt.conta("salva_file"), 3);
    EXPECT_EQ(a.prompt.domande[0].testo, "|ADIF_ZOK_20240709_log.csv");
    EXPECT_EQ(a.prompt.domande[0].titolo, T("dv_salva_csv"));
    EXPECT_EQ(a.prompt.domande[1].testo, "|ADIF_ZOK_20240709_log.xlsx");
    EXPECT_EQ(a.prompt.domande[1].titolo, T("dv_salva_excel"));
    EXPECT_EQ(a.prompt.domande[2].testo, "|log.html");
    EXPECT_EQ(a.prompt.domande[2].titolo, T("dv_esporta_html"));
    a.app.filepath = a.tmp.path("mio.log.adi");
    a.app.esporta_csv();
    a.app.esporta_html();
    EXPECT_EQ(a.prompt.domande[3].testo, "|mio.log_log.csv");
    EXPECT_EQ(a.prompt.domande[4].testo, "|mio.log_log.html");
    // Cancelled dialogs write nothing and say nothing more.
    EXPECT_EQ(a.prompt.domande.size(), 5);
}

TEST(Esportazioni, CsvDellaListaAttiva) {
    AmbienteReport a;
    a.app.qsos_caricati = campione();
    a.app.qsos_filtrati = {a.app.qsos_caricati[1]};
    const QString path = a.tmp.path("out.csv");
    a.prompt.file.enqueue(path);
    a.app.esporta_csv();
    EXPECT_EQ(CartellaTemp::leggi(path), csv_log(a.app.qsos_filtrati, a.app.colonne_scelte()));
    EXPECT_EQ(a.prompt.ultima("info")->testo, "CSV esportato:\nout.csv\n(1 righe)");
    EXPECT_EQ(a.prompt.ultima("info")->titolo, "Successo");
}

TEST(Esportazioni, ExcelScrittoEFallimentoRiportato) {
    AmbienteReport a;
    a.app.qsos_caricati = campione();
    const QString path = a.tmp.path("out.xlsx");
    a.prompt.file.enqueue(path);
    a.app.esporta_excel();
    EXPECT_TRUE(CartellaTemp::leggi(path).startsWith("PK"));
    EXPECT_EQ(a.prompt.ultima("info")->testo, "Excel esportato!\nout.xlsx\n3 fogli: Log QSO, Statistiche, DXCC Lavorati");
    const QString blocco = a.tmp.scrivi("blocco", "x");
    a.prompt.file.enqueue(blocco + "/sotto/out.xlsx");
    a.app.esporta_excel();
    ASSERT_EQ(a.prompt.conta("errore"), 1);
    EXPECT_TRUE(a.prompt.ultima("errore")->testo.startsWith("Errore durante l'esportazione Excel:\n"));
    EXPECT_GT(a.prompt.ultima("errore")->testo.size(), QString("Errore durante l'esportazione Excel:\n").size());
}

TEST(Esportazioni, HtmlScrittoEAperto) {
    AmbienteReport a;
    a.app.qsos_caricati = campione();
    a.app.colori_html.imposta("primario", "#ABCDEF");
    a.app.entry_owner->setText(" iu1zzz ");
    const QString path = a.tmp.path("p.html");
    a.prompt.file.enqueue(path);
    a.app.esporta_html();
    const QString p = QString::fromUtf8(CartellaTemp::leggi(path));
    EXPECT_TRUE(p.contains("<title>Log IU1ZZZ - ADIF ZOK 2.6</title>"));
    EXPECT_TRUE(p.contains("--c1: #ABCDEF;"));
    EXPECT_TRUE(p.contains("USA (CT)"));
    EXPECT_EQ(a.prompt.ultima("info")->testo, "HTML esportato:\np.html\n2 QSO");
    EXPECT_EQ(a.tmp.shell.aperti, QStringList{path});
    a.app.entry_owner->clear();
    a.prompt.file.enqueue(path);
    a.app.esporta_html();
    EXPECT_TRUE(QString::fromUtf8(CartellaTemp::leggi(path)).contains("<title>Log LOG - ADIF ZOK 2.6</title>"));
}

TEST(Esportazioni, NonSostituisceIlLogAperto) {
    AmbienteReport a;
    a.app.qsos_caricati = campione();
    a.app.filepath = a.tmp.scrivi("log.adi", "<EOH>\n<CALL:3>K1A<EOR>\n");
    for (int i = 0; i < 3; ++i) a.prompt.file.enqueue(a.app.filepath);
    a.app.esporta_csv();
    a.app.esporta_excel();
    a.app.esporta_html();
    EXPECT_EQ(CartellaTemp::leggi(a.app.filepath), "<EOH>\n<CALL:3>K1A<EOR>\n");
    EXPECT_EQ(a.prompt.conta("avviso"), 3);
    EXPECT_EQ(a.prompt.conta("info"), 0);
}

TEST(DialoghiColori, SceltaSalvataggioERipristino) {
    PrompterFinto prompt;
    MappaColori correnti = colori_pdf_default();
    correnti.imposta("primario", "#111111");
    ColoriDialog d(nullptr, correnti);
    EXPECT_EQ(d.size(), QSize(380, 320));
    prompt.file.enqueue("#abcdef");
    d.campione("secondario")->click();
    EXPECT_EQ(prompt.ultima("colore")->titolo, "Scegli colore");
    EXPECT_EQ(prompt.ultima("colore")->testo, "#2B6CB0");
    EXPECT_TRUE(d.campione("secondario")->styleSheet().contains("#abcdef"));
    d.campione("riga_pari")->click();  // cancelled chooser: no change
    EXPECT_EQ(d.colori().valore("riga_pari"), "#F7FAFC");
    d.btn_salva->click();
    ASSERT_TRUE(d.risultato);
    EXPECT_EQ(d.risultato->valore("primario"), "#111111");
    EXPECT_EQ(d.risultato->valore("secondario"), "#abcdef");
    salva_png(&d, "colori_pdf.png");

    ColoriDialog r(nullptr, correnti);
    r.btn_ripristina->click();
    EXPECT_TRUE(r.isVisible() || !r.risultato);
    EXPECT_EQ(r.colori(), colori_pdf_default());
    r.reject();
    EXPECT_FALSE(r.risultato);
}

TEST(DialoghiColori, HtmlConRuoloMancante) {
    PrompterFinto prompt;
    ColoriHtmlDialog d(nullptr, MappaColori{{"primario", "#010203"}});
    EXPECT_EQ(d.size(), QSize(400, 280));
    EXPECT_EQ(d.colori().valore("bg_chiaro"), ColoriHtmlDialog::DEFAULT.valore("bg_chiaro"));
    d.campione("bg_scuro")->click();
    EXPECT_EQ(prompt.ultima("colore")->titolo, "");
    EXPECT_EQ(prompt.ultima("colore")->testo, "#0D1117");
    salva_png(&d, "colori_html.png");
}

TEST(DialoghiColori, LanciatoriPrendonoLaRispostaSoloAlSalva) {
    AmbienteReport a;
    a.prompt.file.enqueue("#123456");
    sul_dialogo<ColoriDialog>([](ColoriDialog* d) {
        d->campione("primario")->click();
        d->reject();
    });
    a.app.apri_colori();
    EXPECT_EQ(a.app.colori_pdf, colori_pdf_default());
    a.prompt.file.enqueue("#123456");
    sul_dialogo<ColoriDialog>([](ColoriDialog* d) {
        d->campione("primario")->click();
        d->btn_salva->click();
    });
    a.app.apri_colori();
    EXPECT_EQ(a.app.colori_pdf.valore("primario"), "#123456");
    sul_dialogo<ColoriHtmlDialog>([](ColoriHtmlDialog* d) {
        d->btn_ripristina->click();
        d->btn_salva->click();
    });
    a.app.colori_html.imposta("bg_scuro", "#000000");
    a.app.apri_colori_html();
    EXPECT_EQ(a.app.colori_html, colori_html_default());
}

TEST(OpzioniRegistro, OrdineLarghezzeERipristino) {
    ReportSettings rs;
    rs.ordine_campi_pdf = {"CALL", "BOGUS", "QSO_DATE"};
    rs.width_pdf.imposta("CALL", 99);
    OpzioniRegistroPDFDialog d(nullptr, rs.campi_disponibili, rs.ordine_campi_pdf, rs.checkboxes, rs.width_pdf,
                               "Titolo", 9);
    EXPECT_EQ(d.width(), 560);
    QStringList atteso = {"CALL", "QSO_DATE"};
    for (const QString& t : tag_report())
        if (!atteso.contains(t)) atteso << t;
    EXPECT_EQ(d.ordine(), atteso);
    EXPECT_EQ(d.entry_larghezza("CALL")->text(), "99");
    EXPECT_EQ(d.entry_larghezza("NAME")->text(), "85");
    EXPECT_EQ(d.entry_font->text(), "9");
    // A typed width survives moving rows.
    d.entry_larghezza("QSO_DATE")->setText("70");
    d._su("QSO_DATE");
    d._giu("NAME");
    d._su(d.ordine().first());  // the first row stays
    d._giu(d.ordine().last());
    EXPECT_EQ(d.ordine().mid(0, 2), (QStringList{"QSO_DATE", "CALL"}));
    EXPECT_EQ(d.entry_larghezza("QSO_DATE")->text(), "70");
    d.entry_larghezza("CALL")->setText("80.7");
    d.entry_larghezza("BAND")->setText(" 80.7");
    d.entry_larghezza("MODE")->setText(" 60 ");
    d.entry_larghezza("FREQ")->setText("0");
    d.entry_larghezza("NAME")->setText("abc");
    d.entry_font->setText(" 22 ");
    d.entry_titolo->setText("  Log 2024 ");
    salva_png(&d, "opzioni_registro.png");
    d.btn_salva->click();
    ASSERT_TRUE(d.risultato);
    EXPECT_EQ(d.risultato->ordine, d.ordine());
    EXPECT_EQ(d.risultato->width.valore("CALL"), 80);
    EXPECT_FALSE(d.risultato->width.contiene("BAND"));
    EXPECT_FALSE(d.risultato->width.contiene("NAME"));
    EXPECT_EQ(d.risultato->width.valore("MODE"), 60);
    EXPECT_EQ(d.risultato->width.valore("FREQ", -1), 0);
    EXPECT_EQ(d.risultato->width.valore("QSO_DATE"), 70);
    EXPECT_EQ(d.risultato->font_size, 14);
    EXPECT_EQ(d.risultato->titolo, "Log 2024");

    OpzioniRegistroPDFDialog r(nullptr, rs.campi_disponibili, rs.ordine_campi_pdf, rs.checkboxes, rs.width_pdf,
                               "Titolo", 9);
    r._ripristina();
    r.btn_salva->click();
    ASSERT_TRUE(r.risultato);
    EXPECT_EQ(r.risultato->ordine, tag_report());
    EXPECT_EQ(r.risultato->width.size(), 13);
    for (const CampoReport& c : CAMPI_REPORT) EXPECT_EQ(r.risultato->width.valore(QString(c.tag)), c.width_base);
    EXPECT_EQ(r.risultato->titolo, "");
    EXPECT_EQ(r.risultato->font_size, 7);
}

TEST(OpzioniRegistro, FlagCondivisiAncheDopoAnnulla) {
    AmbienteReport a;
    a.app.ordine_campi_pdf = {"CALL"};
    sul_dialogo<OpzioniRegistroPDFDialog>([](OpzioniRegistroPDFDialog* d) {
        d->tick("CALL")->setChecked(false);
        d->tick("NAME")->setChecked(true);
        d->btn_annulla->click();
    });
    a.app.apri_opzioni_registro_pdf();
    EXPECT_FALSE(a.app.incluso("CALL"));
    EXPECT_TRUE(a.app.incluso("NAME"));
    EXPECT_EQ(a.app.ordine_campi_pdf, QStringList{"CALL"});
    // Saving appends the tags the order lacked.
    sul_dialogo<OpzioniRegistroPDFDialog>([](OpzioniRegistroPDFDialog* d) { d->btn_salva->click(); });
    a.app.apri_opzioni_registro_pdf();
    EXPECT_EQ(a.app.ordine_campi_pdf.size(), 13);
    EXPECT_EQ(a.app.ordine_campi_pdf.first(), "CALL");
    EXPECT_EQ(a.app.width_pdf.size(), 13);
    EXPECT_EQ(a.app.font_size_pdf, 7);
}

TEST(SceltaColonneEFormato, AgisconoSubitoESiVedonoOvunque) {
    AmbienteReport a;
    ColonnePdfDialog uno(&a.app, a.app), due(&a.app, a.app);
    EXPECT_FALSE(uno.tick["FREQ"]->isChecked());
    uno.tick["FREQ"]->setChecked(true);
    EXPECT_TRUE(a.app.incluso("FREQ"));
    EXPECT_TRUE(due.tick["FREQ"]->isChecked());
    a.app.flag("CALL")->imposta(false);
    EXPECT_FALSE(uno.tick["CALL"]->isChecked());
    salva_png(&uno, "colonne_pdf.png");
    sul_dialogo<ColonnePdfDialog>([](ColonnePdfDialog* d) {
        d->tick["NAME"]->setChecked(true);
        d->btn_chiudi->click();
    });
    a.app._apri_dialog_colonne();
    EXPECT_TRUE(a.app.incluso("NAME"));

    sul_dialogo<FormatoPdfDialog>([](FormatoPdfDialog* d) {
        EXPECT_EQ(d->scelta->currentText(), "A4");
        d->scelta->setCurrentText("US Letter");
        d->btn_ok->click();
    });
    a.app._apri_dialog_formato();
    EXPECT_EQ(a.app.var_formato_pdf.valore(), "US Letter");
    FormatoPdfDialog f(&a.app, a.app.var_formato_pdf);
    EXPECT_EQ(f.scelta->currentText(), "US Letter");
    a.app.var_formato_pdf.imposta("A4");
    EXPECT_EQ(f.scelta->currentText(), "A4");
    salva_png(&f, "formato_pdf.png");
}
