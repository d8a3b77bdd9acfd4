#include "ambiente_finestra.h"
#include "config.h"
#include "gui/dialogs/pdf_dialogs.h"
#include "platform/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

struct AmbientePdf : AmbienteFinestra {
    OrologioFisso orologio{QDateTime(QDate(2024, 7, 9), QTime(10, 0), Qt::UTC)};
    AmbientePdf() { imposta_orologio(&orologio); }
    ~AmbientePdf() { imposta_orologio(nullptr); }
};

QsoList log_anni(int n, QStringList anni = {"2024"}) {
    QsoList l;
    for (int i = 0; i < n; ++i) {
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", QStringLiteral("IK%1AB").arg(i));
        q->set(u"qso_date", anni[i % anni.size()] + QStringLiteral("0315"));
        q->set(u"band", "20M");
        q->set(u"mode", "SSB");
        q->set(u"country", "Italy");
        l << q;
    }
    return l;
}

bool attendi(const std::function<bool()>& cond, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

template <class D, class F>
void sul_dialogo(F azione) {
    QTimer::singleShot(0, [azione] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        azione(d);
    });
}

}  // namespace

TEST(ReportPdfFinestra, SenzaLogAvvisa) {
    AmbientePdf a;
    a.app.processa_e_salva();
    ASSERT_EQ(a.prompt.conta("avviso"), 1);
    EXPECT_EQ(a.prompt.domande[0].titolo, "Attenzione");
    EXPECT_EQ(a.prompt.domande[0].testo, T("warn_nessun_file"));
    EXPECT_TRUE(a.app.findChildren<GeneraPdfDialog*>().isEmpty());
}

TEST(ReportPdfFinestra, DialogoOpzioniEGenerazioneCompleta) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(30);
    a.app.qsos_filtrati = a.app.qsos_caricati;
    a.app.filepath = a.tmp.path("base.adi");
    a.app.entry_owner->setText(" ik1abc ");
    a.app.processa_e_salva();
    auto dialoghi = a.app.findChildren<GeneraPdfDialog*>();
    ASSERT_EQ(dialoghi.size(), 1);
    GeneraPdfDialog* d = dialoghi[0];
    salva_png(d, "pdf_opzioni.png");
    EXPECT_EQ(d->width(), 540);
    EXPECT_EQ(d->tick.size(), 13);
    EXPECT_EQ(a.app._checkbox_widgets.size(), 13);
    EXPECT_EQ(a.app._checkbox_widgets.value("CALL"), d->tick.value("CALL"));
    bool registrato = false;
    for (const auto& r : a.app._widget_refs) registrato = registrato || (r.chiave == "dxcc_page" && r.widget == d->cb_dxcc);
    EXPECT_TRUE(registrato);
    // The ticks follow the shared flags both ways.
    d->cb_dxcc->setChecked(false);
    EXPECT_FALSE(a.app.var_dxcc_page.valore());
    d->cmb_formato->setCurrentText("US Letter");
    EXPECT_EQ(a.app.var_formato_pdf.valore(), "US Letter");
    const QString path = a.tmp.path("uscita.pdf");
    a.prompt.file << path;
    a.prompt.si_no << true;
    d->btn_genera->click();
    ASSERT_TRUE(attendi([&] { return a.prompt.conta("si_no") == 1; }));
    EXPECT_TRUE(a.app._checkbox_widgets.isEmpty());
    const Domanda* sv = nullptr;
    for (const Domanda& q : a.prompt.domande) if (q.tipo == "salva_file") sv = &q;
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->titolo, T("dv_salva_pdf"));
    EXPECT_EQ(sv->testo, "|base_registro.pdf");
    EXPECT_EQ(a.prompt.ultima("si_no")->titolo, "Successo");
    EXPECT_EQ(a.prompt.ultima("si_no")->testo, "PDF generato!\n\nVuoi aprirlo?");
    EXPECT_EQ(a.tmp.shell.aperti, QStringList{path});
    EXPECT_TRUE(CartellaTemp::leggi(path).startsWith("%PDF-"));
    // The progress window closes by itself shortly after.
    EXPECT_TRUE(attendi([&] { return a.app.findChildren<ProgressoPdfDialog*>().isEmpty(); }, 5000));
}

TEST(ReportPdfFinestra, LeOpzioniChiuseOLasciateAperteAllaChiusura) {
    // Cancelled: the main window forgets the dialog's ticks.
    {
        AmbientePdf a;
        a.app.qsos_caricati = log_anni(3);
        a.app.processa_e_salva();
        auto* d = a.app.findChild<GeneraPdfDialog*>();
        ASSERT_TRUE(d);
        EXPECT_EQ(a.app._checkbox_widgets.size(), 13);
        d->reject();
        EXPECT_TRUE(a.app._checkbox_widgets.isEmpty());
    }
    // Still open when the main window goes: taken down with it, touching
    // nothing of the window already gone (a sanitized build sees any read).
    auto a = std::make_unique<AmbientePdf>();
    a->app.qsos_caricati = log_anni(3);
    a->app.processa_e_salva();
    ASSERT_TRUE(a->app.findChild<GeneraPdfDialog*>());
    a.reset();
}

TEST(ReportPdfFinestra, InvioGenera) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(3);
    a.app.qsos_filtrati = a.app.qsos_caricati;
    a.app.processa_e_salva();
    auto dialoghi = a.app.findChildren<GeneraPdfDialog*>();
    ASSERT_EQ(dialoghi.size(), 1);
    GeneraPdfDialog* d = dialoghi[0];
    EXPECT_TRUE(d->btn_genera->isDefault());
    QSignalSpy genera(d, &GeneraPdfDialog::genera), colori(d, &GeneraPdfDialog::apri_colori);
    // Return from a column tick: the run goes on, the colour dialog stays shut.
    d->tick.value("CALL")->setFocus();
    QTest::keyClick(d->tick.value("CALL"), Qt::Key_Return);
    EXPECT_EQ(genera.count(), 1);
    EXPECT_EQ(colori.count(), 0);
    QApplication::processEvents();  // the queued run stops at the save dialog (no file)
    EXPECT_EQ(a.prompt.conta("salva_file"), 1);
}

TEST(ReportPdfFinestra, ColonneAssentiOTroppoLarghe) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(3);
    a.app._pdf_lista = a.app.qsos_caricati;
    for (const QString& t : tag_report()) a.app.flag(t)->imposta(false);
    a.app._esegui_genera_pdf();
    ASSERT_EQ(a.prompt.conta("avviso"), 1);
    EXPECT_EQ(a.prompt.domande[0].testo, T("warn_nessun_campo"));
    for (const QString& t : tag_report()) a.app.flag(t)->imposta(true);
    a.app._esegui_genera_pdf();
    ASSERT_EQ(a.prompt.conta("avviso"), 2);
    EXPECT_EQ(a.prompt.domande[1].titolo, "Troppi campi selezionati");
    EXPECT_TRUE(a.prompt.domande[1].testo.contains("occupano 875 pt ma lo spazio disponibile è 792 pt (formato A4"));
    EXPECT_EQ(a.prompt.conta("salva_file"), 0);
}

TEST(ReportPdfFinestra, SceltaDellAnnoSuPiuAnni) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(21, {"2023", "2024", "2024"});
    a.app._pdf_lista = a.app.qsos_caricati;
    a.app.filepath = a.tmp.path("base.adi");
    bool visto = false;
    sul_dialogo<SceltaAnnoPdfDialog>([&](SceltaAnnoPdfDialog* d) {
        visto = true;
        EXPECT_EQ(d->size(), QSize(460, 300));
        salva_png(d, "pdf_anno_multi.png");
        EXPECT_EQ(d->lbl_titolo->text(), "📅  Log con QSO di 2 anni diversi");
        EXPECT_EQ(d->btn_tutto->text(), "📄 Stampa tutto (21 QSO)");
        ASSERT_NE(d->cmb_anno, nullptr);
        EXPECT_EQ(d->cmb_anno->currentText(), "2024");
        EXPECT_EQ(d->lbl_conteggio->text(), "(14 QSO)");
        d->cmb_anno->setCurrentText("2023");
        EXPECT_EQ(d->lbl_conteggio->text(), "(7 QSO)");
        d->cmb_anno->setCurrentText("2024");
        d->btn_anno->click();
    });
    a.app._esegui_genera_pdf();  // no file chosen: the run ends at the save dialog
    EXPECT_TRUE(visto);
    ASSERT_EQ(a.prompt.conta("salva_file"), 1);
    EXPECT_EQ(a.prompt.ultima("salva_file")->titolo, T("dv_salva_pdf") + " — 2024");
    EXPECT_EQ(a.prompt.ultima("salva_file")->testo, "|base_2024_registro.pdf");
    EXPECT_TRUE(a.app.findChildren<ProgressoPdfDialog*>().isEmpty());
}

TEST(ReportPdfFinestra, LogGrandeChiedeSoloOltreDiecimila) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(10001);
    a.app._pdf_lista = a.app.qsos_caricati;
    bool visto = false;
    sul_dialogo<SceltaAnnoPdfDialog>([&](SceltaAnnoPdfDialog* d) {
        visto = true;
        EXPECT_EQ(d->size(), QSize(460, 220));
        salva_png(d, "pdf_anno_grande.png");
        EXPECT_EQ(d->lbl_titolo->text(), "⚠  10,001 QSO — log molto grande");
        EXPECT_EQ(d->cmb_anno, nullptr);
        d->btn_annulla->click();
    });
    a.app._esegui_genera_pdf();
    EXPECT_TRUE(visto);
    EXPECT_EQ(a.prompt.conta("salva_file"), 0);
    // Exactly 10,000 in one year: no chooser; the name without a file.
    a.app._pdf_lista = a.app.qsos_caricati.mid(0, 10000);
    a.app._esegui_genera_pdf();
    ASSERT_EQ(a.prompt.conta("salva_file"), 1);
    EXPECT_EQ(a.prompt.ultima("salva_file")->testo, "|ADIF_ZOK_20240709_registro.pdf");
}

TEST(ReportPdfFinestra, DestinazioneImpossibileDaErroreESenzaFile) {
    AmbientePdf a;
    a.app.qsos_caricati = log_anni(5);
    a.app._pdf_lista = a.app.qsos_caricati;
    const QString blocco = a.tmp.scrivi("blocco", "x");
    a.prompt.file << blocco + "/r.pdf";
    a.app._esegui_genera_pdf();
    ASSERT_TRUE(attendi([&] { return a.prompt.conta("errore") == 1; }));
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, "Errore");
    EXPECT_TRUE(a.prompt.ultima("errore")->testo.startsWith("Errore durante la generazione del PDF:\n"));
    EXPECT_EQ(a.prompt.conta("si_no"), 0);
    EXPECT_FALSE(QFileInfo::exists(blocco + "/r.pdf"));
    EXPECT_TRUE(a.app.findChildren<ProgressoPdfDialog*>().isEmpty());
}

TEST(ReportPdfFinestra, ChiudereDuranteLaGenerazioneNonLasciaFile) {
    CartellaTemp cartella;
    const QString path = cartella.path("grande.pdf");
    {
        auto a = std::make_unique<AmbientePdf>();
        a->app.qsos_caricati = log_anni(6000);
        a->app._pdf_lista = a->app.qsos_caricati;
        a->prompt.file << path;
        a->app._esegui_genera_pdf();
        ASSERT_TRUE(a->app._lavoro_pdf);
        ASSERT_EQ(a->app.findChildren<ProgressoPdfDialog*>().size(), 1);
        salva_png(a->app.findChildren<ProgressoPdfDialog*>()[0], "pdf_progresso.png");
        a.reset();  // the program closes with the worker under way
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(cartella.path()).entryList({"*.pdf*", ".*pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}
