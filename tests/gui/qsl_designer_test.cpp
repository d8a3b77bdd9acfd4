// The QSL card designer: the add rules, the pointer gestures, the properties
// box, the template file and the PDF command's checks and file name.
#include "gui/dialogs/qsl_designer.h"

#include "ambiente_finestra.h"
#include "config.h"
#include "qsl/qsl_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zok;

namespace {

QsoList due_qso() {
    auto a = std::make_shared<QsoRecord>(QsoRecord{{"call", "ik0aaa"}, {"qso_date", "20240101"}, {"name", "Ada"}});
    auto b = std::make_shared<QsoRecord>(QsoRecord{{"call", "k1abc"}, {"qso_date", "20240102"}});
    return {a, b};
}

struct Designer {
    test::AmbienteFinestra amb;
    std::unique_ptr<QSLCardDesignerDialog> d;
    explicit Designer(const QString& stazione = "IZ1ZZZ") {
        d = std::make_unique<QSLCardDesignerDialog>(&amb.app, due_qso(), stazione, amb.app.colori_pdf);
    }
    // Canvas point of an element's text (inside its bounds).
    QPointF punto(int i) const { return d->canvas->rettangoli()[i].center(); }
};

}  // namespace

TEST(QslDesigner, FinestraEBottoni) {
    Designer t;
    EXPECT_EQ(t.d->windowTitle(), "QSL Card Designer — 140×90mm");
    EXPECT_EQ(t.d->canvas->size(), QSize(560, 360));
    ASSERT_EQ(t.d->btn_campi.size(), 13);
    EXPECT_EQ(t.d->btn_campi[0]->text(), "+ Callsign DX");
    EXPECT_EQ(t.d->btn_campi[12]->text(), "+ Testo fisso…");
    EXPECT_EQ(t.d->rb_tutti->text(), "Tutti i QSO (2)");
    EXPECT_TRUE(t.d->rb_1per->isChecked());
    EXPECT_TRUE(t.amb.prompt.domande.isEmpty());  // no template: silent
}

TEST(QslDesigner, AggiuntaDeiCampi) {
    Designer t;
    t.d->btn_campi[0]->click();  // Callsign DX
    ASSERT_EQ(t.d->_elementi.size(), 1);
    EXPECT_EQ(t.d->_elementi[0].font_size, 14);
    EXPECT_TRUE(t.d->_elementi[0].bold);
    EXPECT_EQ(t.d->_sel_idx, 0);
    t.d->btn_campi[0]->click();
    ASSERT_EQ(t.amb.prompt.domande.size(), 1);
    EXPECT_EQ(t.amb.prompt.domande[0].titolo, "Info");
    EXPECT_EQ(t.amb.prompt.domande[0].testo, "Il campo 'Callsign DX' è già sulla card.");
    EXPECT_EQ(t.d->_elementi.size(), 1);
    t.d->btn_campi[12]->click();
    t.d->btn_campi[12]->click();
    t.d->btn_campi[9]->click();  // name
    ASSERT_EQ(t.d->_elementi.size(), 4);
    EXPECT_EQ(t.d->_elementi[1].campo, "__static__");
    EXPECT_EQ(t.d->_elementi[2].campo, "__static__");
    EXPECT_DOUBLE_EQ(t.d->_elementi[3].y_mm, 34.0);
    EXPECT_EQ(t.d->_elementi[3].font_size, 10);
    EXPECT_FALSE(t.d->_elementi[3].bold);
    EXPECT_EQ(t.d->_sel_idx, 3);
}

TEST(QslDesigner, SelezioneETrascinamentoConIlMouse) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_aggiungi_campo("band", "Banda");
    t.d->show();
    // A click on empty card ends the selection.
    QTest::mouseClick(t.d->canvas, Qt::LeftButton, {}, QPoint(500, 300));
    EXPECT_FALSE(t.d->_sel_idx);
    EXPECT_EQ(t.d->entry_dimensione, nullptr);
    const QPointF p = t.punto(0).toPoint();
    QTest::mousePress(t.d->canvas, Qt::LeftButton, {}, p.toPoint());
    EXPECT_EQ(t.d->_sel_idx, 0);
    ASSERT_NE(t.d->entry_dimensione, nullptr);
    // Dragged by 20 px right and 8 px down: 5 mm and 2 mm.
    t.d->_trascina(p + QPointF(20, 8));
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].x_mm, 15.0);
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].y_mm, 12.0);
    // Beyond the edge it stays on the edge.
    t.d->_trascina(p + QPointF(5000, 5000));
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].x_mm, 140.0);
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].y_mm, 90.0);
    t.d->_trascina(p + QPointF(-9000, -9000));
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].x_mm, 0.0);
    EXPECT_DOUBLE_EQ(t.d->_elementi[0].y_mm, 0.0);
    EXPECT_DOUBLE_EQ(t.d->_elementi[1].x_mm, 10.0);  // the other one did not move
}

TEST(QslDesigner, IlTestoStaSullaLineaDiBaseDellAncora) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    const QRectF r = t.d->canvas->rettangoli()[0];
    // The anchor (40, 40) is on the baseline: the text rises above it.
    EXPECT_LT(r.top(), 40.0);
    EXPECT_GT(r.bottom(), 40.0);
    EXPECT_DOUBLE_EQ(r.left(), 40.0);
    // Pressing just above the anchor picks it; 10 px below the descent does not.
    t.d->_premi(QPointF(45, 37));
    EXPECT_EQ(t.d->_sel_idx, 0);
    t.d->_premi(QPointF(45, r.bottom() + 10));
    EXPECT_FALSE(t.d->_sel_idx);
}

TEST(QslDesigner, DoppioClicSulTestoFisso) {
    Designer t;
    t.d->_aggiungi_campo("__static__", "Testo fisso…");
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->show();
    t.amb.prompt.file.enqueue("73 de IZ1ZZZ");
    QTest::mouseDClick(t.d->canvas, Qt::LeftButton, {}, t.punto(0).toPoint());
    ASSERT_EQ(t.amb.prompt.conta("testo"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("testo")->titolo, "Testo fisso");
    EXPECT_EQ(t.amb.prompt.ultima("testo")->testo, "Inserisci il testo:");
    EXPECT_EQ(t.d->_elementi[0].testo_statico, "73 de IZ1ZZZ");
    EXPECT_EQ(t.d->entry_testo->text(), "73 de IZ1ZZZ");
    // Cancel changes nothing; an empty answer is stored.
    t.d->_doppio_click(t.punto(0));
    EXPECT_EQ(t.d->_elementi[0].testo_statico, "73 de IZ1ZZZ");
    t.amb.prompt.file.enqueue("");
    t.d->_doppio_click(t.punto(0));
    EXPECT_EQ(t.d->_elementi[0].testo_statico, "");
    // On a field element nothing is asked.
    t.d->_doppio_click(t.punto(1));
    EXPECT_EQ(t.amb.prompt.conta("testo"), 3);
}

TEST(QslDesigner, ScatolaProprieta) {
    Designer t;
    t.d->_aggiungi_campo("__static__", "Testo fisso…");
    ASSERT_NE(t.d->entry_testo, nullptr);
    t.d->entry_testo->selectAll();
    QTest::keyClicks(t.d->entry_testo, "QSL");
    EXPECT_EQ(t.d->_elementi[0].testo_statico, "QSL");
    struct Caso {
        const char* digitato;
        int atteso;
    };
    // Each key stores what reads as a whole number so far: "12.5" keeps 12.
    for (const Caso& c : {Caso{"100", 48}, Caso{"3", 6}, Caso{"12.5", 12}, Caso{"20", 20}, Caso{"x", 20}}) {
        t.d->entry_dimensione->clear();
        QTest::keyClicks(t.d->entry_dimensione, c.digitato);
        EXPECT_EQ(t.d->_elementi[0].font_size, c.atteso) << c.digitato;
    }
    t.d->chk_grassetto->setChecked(true);
    t.d->chk_corsivo->setChecked(true);
    EXPECT_TRUE(t.d->_elementi[0].bold);
    EXPECT_TRUE(t.d->_elementi[0].italic);
    t.amb.prompt.file.enqueue("#FF8800");
    t.d->btn_colore->click();
    EXPECT_EQ(t.amb.prompt.ultima("colore")->testo, "#000000");
    EXPECT_EQ(t.d->_elementi[0].color, "#FF8800");
    t.d->btn_colore->click();  // cancelled: unchanged
    EXPECT_EQ(t.d->_elementi[0].color, "#FF8800");
    t.d->btn_allinea[2]->click();
    EXPECT_EQ(t.d->_elementi[0].align, "right");
    t.d->btn_allinea[1]->click();
    EXPECT_EQ(t.d->_elementi[0].align, "center");
    // A field element has no text entry.
    t.d->_aggiungi_campo("call", "Callsign DX");
    EXPECT_EQ(t.d->entry_testo, nullptr);
    EXPECT_EQ(t.d->entry_dimensione->text(), "14");
}

TEST(QslDesigner, EliminaEAzzera) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_aggiungi_campo("band", "Banda");
    t.d->_elimina_sel();
    ASSERT_EQ(t.d->_elementi.size(), 1);
    EXPECT_FALSE(t.d->_sel_idx);
    t.d->_elimina_sel();  // nothing selected: nothing happens
    EXPECT_EQ(t.d->_elementi.size(), 1);
    t.d->_azzera();  // No
    EXPECT_EQ(t.d->_elementi.size(), 1);
    EXPECT_EQ(t.amb.prompt.ultima("si_no")->titolo, "Azzera");
    t.amb.prompt.si_no.enqueue(true);
    t.d->_azzera();
    EXPECT_TRUE(t.d->_elementi.isEmpty());
}

TEST(QslDesigner, SfondoIlleggibileESfondoBuono) {
    Designer t;
    const QString rotto = t.amb.tmp.scrivi("rotto.png", "not a png");
    t.amb.prompt.file.enqueue(rotto);
    t.d->_carica_sfondo();
    ASSERT_EQ(t.amb.prompt.conta("avviso"), 1);
    EXPECT_TRUE(t.amb.prompt.ultima("avviso")->testo.startsWith("Impossibile caricare l'immagine:\n"));
    EXPECT_EQ(t.d->bg_image_path, rotto);  // the path stays set
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString buono = t.amb.tmp.path("sfondo.png");
    ASSERT_TRUE(img.save(buono));
    t.amb.prompt.file.enqueue(buono);
    t.d->_carica_sfondo();
    EXPECT_EQ(t.d->lbl_sfondo->text(), "sfondo.png");
    EXPECT_EQ(t.d->canvas->grab().toImage().pixelColor(280, 180), QColor(Qt::red));
    t.d->_rimuovi_sfondo();
    EXPECT_FALSE(t.d->bg_image_path);
    EXPECT_EQ(t.d->lbl_sfondo->text(), T("qcd_no_img"));
}

TEST(QslDesigner, TemplateSalvatoERicaricato) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_aggiungi_campo("__static__", "Testo fisso…");
    t.d->_elementi[1].testo_statico = "Grazie è ✓";
    t.d->_salva_template();
    ASSERT_EQ(t.amb.prompt.ultima("info")->titolo, "Salvato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "Template salvato in:\n" + qsl::template_path());
    // A new designer loads it silently, with nothing selected.
    const int domande = int(t.amb.prompt.domande.size());
    QSLCardDesignerDialog d2(&t.amb.app, due_qso(), "IZ1ZZZ", t.amb.app.colori_pdf);
    EXPECT_EQ(int(t.amb.prompt.domande.size()), domande);
    ASSERT_EQ(d2._elementi.size(), 2);
    EXPECT_EQ(d2._elementi[1].testo_statico, "Grazie è ✓");
    EXPECT_FALSE(d2._sel_idx);
    // Loading on request while an element is selected ends the selection.
    d2._aggiungi_campo("band", "Banda");
    EXPECT_EQ(d2._sel_idx, 2);
    d2._carica_template(false);
    EXPECT_FALSE(d2._sel_idx);
    EXPECT_EQ(d2._elementi.size(), 2);
    EXPECT_EQ(d2.entry_dimensione, nullptr);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Caricato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "Template caricato.");
}

TEST(QslDesigner, TemplateRottoOMancante) {
    Designer t;
    t.d->_carica_template(false);  // no file: no word
    EXPECT_TRUE(t.amb.prompt.domande.isEmpty());
    QFile f(qsl::template_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ rotto");
    f.close();
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_carica_template(false);
    ASSERT_EQ(t.amb.prompt.conta("errore"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));
    EXPECT_EQ(t.d->_elementi.size(), 1);  // what was there stays
    // At opening the broken file is passed over in silence.
    t.amb.prompt.domande.clear();
    QSLCardDesignerDialog d2(&t.amb.app, due_qso(), "IZ1ZZZ", t.amb.app.colori_pdf);
    EXPECT_TRUE(d2._elementi.isEmpty());
    EXPECT_TRUE(t.amb.prompt.domande.isEmpty());
}

TEST(QslDesigner, UnTemplateLettoInParteLoDiceERiscriveCiòCheNonLegge) {
    Designer t;
    const QByteArray testo = R"({"bg_image_path": null, "versione": 3,
        "elementi": [{"campo": "call", "x_mm": 10, "y_mm": 10}, {"campo": "qrcode", "x_mm": "giù"}]})";
    t.amb.tmp.scrivi("home/.adif_zok_qslcard_template.json", testo);
    // At opening too: the card shows what reads, and the operator is told the rest.
    QSLCardDesignerDialog d(&t.amb.app, due_qso(), "IZ1ZZZ", t.amb.app.colori_pdf);
    ASSERT_EQ(d._elementi.size(), 1);
    ASSERT_EQ(t.amb.prompt.conta("avviso"), 1);
    EXPECT_TRUE(t.amb.prompt.ultima("avviso")->testo.startsWith(T("qcd_tpl_in_parte", {{"n", 1}})));
    EXPECT_TRUE(t.amb.prompt.ultima("avviso")->testo.contains("elemento 2"));
    d._aggiungi_campo("band", "Banda");
    d._salva_template();
    const auto j = nlohmann::ordered_json::parse(test::CartellaTemp::leggi(qsl::template_path()).toStdString());
    ASSERT_EQ(j["elementi"].size(), 3u);
    EXPECT_EQ(j["elementi"][0]["campo"], "call");
    EXPECT_EQ(j["elementi"][1]["campo"], "band");
    EXPECT_EQ(j["elementi"][2], nlohmann::ordered_json::parse(R"({"campo": "qrcode", "x_mm": "giù"})"));
    EXPECT_EQ(j["versione"], 3);
    EXPECT_EQ(t.amb.prompt.ultima("info")->titolo, "Salvato");
}

TEST(QslDesigner, SalvareSopraUnTemplateIlleggibileLoConserva) {
    Designer t;  // opened on no template
    const QString path = qsl::template_path();
    t.amb.tmp.scrivi("home/.adif_zok_qslcard_template.json", "{ rotto");
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_salva_template();
    const QStringList copie =
        QDir(QFileInfo(path).absolutePath()).entryList({"*.corrupt-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(copie.size(), 1);
    EXPECT_EQ(test::CartellaTemp::leggi(QFileInfo(path).absolutePath() + "/" + copie[0]), "{ rotto");
    ASSERT_EQ(t.amb.prompt.conta("avviso"), 1);
    EXPECT_EQ(qsl::template_da_json(test::CartellaTemp::leggi(path)).dati.elementi.size(), 1);
    t.d->_salva_template();  // its own file now: nothing more to keep, no more words
    EXPECT_EQ(t.amb.prompt.conta("avviso"), 1);
}

TEST(QslDesigner, SalvataggioTemplateFallito) {
    // A home folder below a regular file cannot be written.
    struct ShellSenzaHome : test::ShellFinta {
        using ShellFinta::ShellFinta;
        QString cartella_home() const override { return m_base + "/un_file/home"; }
    };
    Designer t;
    t.amb.tmp.scrivi("un_file", "x");
    ShellSenzaHome sh(t.amb.tmp.path());
    imposta_shell(&sh);
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_salva_template();
    imposta_shell(&t.amb.tmp.shell);
    ASSERT_EQ(t.amb.prompt.conta("errore"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));
    EXPECT_FALSE(t.amb.prompt.ultima("errore")->testo.isEmpty());
}

TEST(QslDesigner, ControlliDelComandoPdf) {
    Designer t("IK0AAA/P");
    t.d->_genera_pdf();
    EXPECT_EQ(t.amb.prompt.ultima("avviso")->testo, "Aggiungi almeno un campo alla card prima di generare il PDF.");
    QSLCardDesignerDialog vuoto(&t.amb.app, {}, "IK0AAA", t.amb.app.colori_pdf);
    vuoto._aggiungi_campo("call", "Callsign DX");
    vuoto._genera_pdf();
    EXPECT_EQ(t.amb.prompt.ultima("avviso")->testo, "Nessun QSO da stampare.");
    EXPECT_EQ(t.amb.prompt.conta("salva_file"), 0);
    // The default name holds no slash; no file chosen ends the command.
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_genera_pdf();
    ASSERT_EQ(t.amb.prompt.conta("salva_file"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("salva_file")->titolo, T("qcd_salva_pdf"));
    EXPECT_TRUE(t.amb.prompt.ultima("salva_file")->testo.endsWith("|IK0AAA_P_QSL_cards.pdf"));
    EXPECT_EQ(t.amb.prompt.conta("info"), 0);
}

TEST(QslDesigner, PdfScrittoEAperto) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    const QString path = t.amb.tmp.path("cards.pdf");
    t.amb.prompt.file.enqueue(path);
    t.d->_genera_pdf();
    ASSERT_EQ(t.amb.prompt.ultima("info")->titolo, "PDF generato");
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "PDF salvato con 2 cards.\n" + path);
    EXPECT_TRUE(test::CartellaTemp::leggi(path).startsWith("%PDF"));
    EXPECT_EQ(t.amb.tmp.shell.aperti, QStringList{path});
    // Only the first QSO: one card.
    t.d->rb_primo->setChecked(true);
    t.amb.prompt.file.enqueue(path);
    t.d->_genera_pdf();
    EXPECT_EQ(t.amb.prompt.ultima("info")->testo, "PDF salvato con 1 card.\n" + path);
    // A destination that cannot be written.
    t.amb.tmp.scrivi("file", "x");
    t.amb.prompt.file.enqueue(t.amb.tmp.path("file/sotto.pdf"));
    t.d->_genera_pdf();
    ASSERT_EQ(t.amb.prompt.conta("errore"), 1);
    EXPECT_EQ(t.amb.prompt.ultima("errore")->titolo, "Errore PDF");
}

TEST(QslDesigner, LanciatoreSenzaLogEConLog) {
    test::AmbienteFinestra amb;
    amb.app.apri_qsl_card_designer();
    ASSERT_EQ(amb.prompt.domande.size(), 1);
    EXPECT_EQ(amb.prompt.domande[0].titolo, "Attenzione");
    EXPECT_EQ(amb.prompt.domande[0].testo, T("warn_carica_prima"));
    amb.app.qsos_caricati = due_qso();
    amb.app._vista_segue_log();
    amb.app.entry_owner->setText(" iz1zzz/p ");
    QString stazione;
    qsizetype n = -1;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QSLCardDesignerDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        stazione = d->stazione;
        n = d->qsos.size();
        d->reject();
    });
    amb.app.apri_qsl_card_designer();
    EXPECT_EQ(stazione, "IZ1ZZZ/P");
    EXPECT_EQ(n, 2);
}

TEST(QslDesigner, Aspetto) {
    Designer t;
    t.d->_aggiungi_campo("call", "Callsign DX");
    t.d->_aggiungi_campo("qso_date", "Data QSO");
    t.d->_elementi[1].align = "right";
    t.d->_elementi[1].x_mm = 130;
    t.d->_aggiungi_campo("__static__", "Testo fisso…");
    t.d->show();
    QTest::qWait(50);
    test::salva_png(t.d.get(), "qsl_designer.png");
    // Each element is drawn inside its bounds, the right-aligned one ending at its anchor.
    const QList<QRectF> r = t.d->canvas->rettangoli();
    ASSERT_EQ(r.size(), 3);
    EXPECT_NEAR(r[1].right(), 130 * qsl::SCALE, 1.0);
    const QImage img = t.d->canvas->grab().toImage();
    const QRgb carta = img.pixel(img.width() - 2, img.height() - 2);
    for (int i = 0; i < r.size(); ++i) {
        int inchiostro = 0;
        const QRect q = r[i].toAlignedRect().intersected(img.rect());
        for (int y = q.top(); y <= q.bottom(); ++y)
            for (int x = q.left(); x <= q.right(); ++x) inchiostro += img.pixel(x, y) != carta;
        EXPECT_GT(inchiostro, 10) << i;
    }
    // And the cards it prints, four to a sheet.
    const QByteArray dir = qgetenv("ZOK_PNG_DIR");
    if (dir.isEmpty()) return;
    t.amb.prompt.file.enqueue(QString::fromUtf8(dir) + "/qsl_cards.pdf");
    t.d->rb_4per->setChecked(true);
    t.d->_genera_pdf();
}
