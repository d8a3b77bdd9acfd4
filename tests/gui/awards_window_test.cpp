#include "gui/awards/awards_window.h"

#include "config.h"
#include "ambiente_finestra.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

QsoPtr qso(const char* state, const char* band, const char* mode, std::initializer_list<std::pair<QString, QString>> altri = {}) {
    QsoPtr q = nuovo_qso({{"call", "W1AW"}, {"dxcc", "291"}, {"state", state}, {"band", band}, {"mode", mode},
                          {"qso_date", "20240101"}, {"time_on", "1200"}, {"cont", "NA"}, {"cqz", "5"}});
    for (const auto& [k, v] : altri) q->set(k, v);
    return q;
}

QsoList log_usa() {
    return {
        qso("CA", "20m", "SSB", {{"lotw_qsl_rcvd", "Y"}, {"station_callsign", "IK1AAA"}}),
        qso("NY", "40m", "CW", {{"eqsl_qsl_rcvd", "Y"}, {"station_callsign", "IK1BBB"}}),
        qso("TX", "2m", "FM", {{"prop_mode", "SAT"}, {"sat_name", "SO-50"}, {"qsl_rcvd", "Y"}, {"operator", "ik1bbb"}}),
    };
}

QString testo(AwardsWindow& w, const char* nome) { return w.findChild<QLabel*>(nome)->text(); }
QPushButton* bottone(AwardsWindow& w, const QString& nome) { return w.findChild<QPushButton*>(nome); }

struct Ambiente {
    Ambiente() { imposta_lingua("IT"); }
    ~Ambiente() { imposta_lingua("IT"); }
    CartellaTemp tmp;
    PrompterFinto prompt;
};

}  // namespace

TEST(AwardsWindow, NoUsQsoGivesFiftyEmptyRows) {
    Ambiente a;
    const QsoList log = {nuovo_qso({{"call", "DL1AA"}, {"dxcc", "230"}, {"band", "20m"}, {"mode", "CW"}})};
    AwardsWindow w(nullptr, &log);
    EXPECT_EQ(w.windowTitle(), "Award · WAS · DXCC · WAC · WAZ · VUCC · WPX · IOTA");
    EXPECT_EQ(w.minimumSize(), QSize(760, 560));
    // 980 wide unless the control row needs more with this platform's fonts.
    EXPECT_EQ(w.size(), QSize(qMax(980, w.minimumSizeHint().width()), 780));
    EXPECT_EQ(w.vista().righe.size(), 50);
    EXPECT_TRUE(w.vista().colonne.isEmpty());
    for (const auto& r : w.vista().righe) EXPECT_EQ(r.all.stato, AwardStatus::none);
    EXPECT_EQ(testo(w, "contatore"), "0/50");
    QStringList chip;
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->objectName().startsWith("chip_")) chip << b->objectName();
    EXPECT_EQ(chip, QStringList{"chip_TOT"});
    EXPECT_EQ(w.op_call(), "");
}

TEST(AwardsWindow, CaptionsTotalsAndSwitch) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    EXPECT_EQ(testo(w, "contatore"), "1/50");
    EXPECT_EQ(testo(w, "didascalia"), AWARD_INFO["WAS"].nome + " — " + AWARD_INFO["WAS"].sottotitolo + " · vista Mixed");
    EXPECT_EQ(testo(w, "totali"),
              "Lavorate: 2  ·  Confermate: 1/50  ·  Log: 2 terrestri + 1 sat (3 tot)  ·  righe: 50");
    // The switch turns the eQSL-only cell into a worked one; counts stay.
    const qsizetype ny = w._model("WAS").indice_riga("NY");
    EXPECT_EQ(w.vista().righe[ny].all.stato, AwardStatus::eqsl);
    w.findChild<QCheckBox*>("sw_regola_uff")->setChecked(true);
    EXPECT_TRUE(w.strict());
    EXPECT_EQ(w.vista().righe[ny].all.stato, AwardStatus::work);
    EXPECT_EQ(testo(w, "contatore"), "1/50");
    bottone(w, "tab_sat")->click();
    EXPECT_TRUE(testo(w, "didascalia").endsWith(" · WAS Satellite"));
    EXPECT_EQ(testo(w, "contatore"), "1/50");
    EXPECT_TRUE(w.strict());  // kept across tabs and awards
    w._select_award("WAS250");
    EXPECT_EQ(w.group(), "mixed");
    bottone(w, "tab_sat")->click();
    EXPECT_TRUE(testo(w, "didascalia").endsWith(" · vista Satellite"));
    EXPECT_TRUE(w.findChild<QCheckBox*>("sw_regola_uff")->isChecked());
}

TEST(AwardsWindow, VuccSatelliteTabHasNoColumns) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    w._select_award("VUCC");
    w._on_tab("Satellite");
    EXPECT_EQ(w.group(), "sat");
    auto* sel = w.findChild<QComboBox*>("selettore_banda");
    if (w._model("VUCC").sat_names.isEmpty()) {
        EXPECT_TRUE(w.vista().colonne.isEmpty());
        EXPECT_EQ(sel->count(), 1);
    }
    EXPECT_EQ(sel->itemText(0), T("opt_tutte"));
}

TEST(AwardsWindow, SelectorOnlySlicesTheExports) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    auto* sel = w.findChild<QComboBox*>("selettore_banda");
    EXPECT_EQ(sel->count(), 3);  // Tutte, 20m, 40m
    const auto prima = w.vista().colonne;
    sel->setCurrentText("20m");
    EXPECT_EQ(w.vista().colonne, prima);
    EXPECT_EQ(w._band_sel(), QString("20m"));
    const QString path = a.tmp.path("uscita.html");
    a.prompt.file.enqueue(path);
    bottone(w, "btn_html")->click();
    ASSERT_TRUE(a.prompt.ultima("info"));
    EXPECT_EQ(a.prompt.ultima("info")->testo, T("msg_html_ok", {{"f", path}}));
    const QString pagina = QString::fromUtf8(CartellaTemp::leggi(path));
    EXPECT_TRUE(pagina.contains("20m"));
    EXPECT_FALSE(pagina.contains(">40m<"));
    bottone(w, "tab_cw")->click();
    EXPECT_EQ(sel->currentIndex(), 0);
    EXPECT_FALSE(w._band_sel());
    // Cancelled: nothing.
    const int info = a.prompt.conta("info");
    bottone(w, "btn_pdf")->click();
    EXPECT_EQ(a.prompt.conta("info"), info);
    EXPECT_EQ(a.prompt.conta("errore"), 0);
}

TEST(AwardsWindow, ChipsToggleTheFilterAndOnlyDim) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    bottone(w, "chip_20m")->click();
    EXPECT_EQ(w.col_filter(), QString("20m"));
    EXPECT_EQ(testo(w, "contatore"), "1/50");
    bottone(w, "chip_20m")->click();
    EXPECT_FALSE(w.col_filter());
    bottone(w, "chip_40m")->click();
    bottone(w, "chip_TOT")->click();
    EXPECT_FALSE(w.col_filter());
    bottone(w, "chip_40m")->click();
    bottone(w, "tab_cw")->click();
    EXPECT_FALSE(w.col_filter());
    bottone(w, "chip_40m")->click();
    w._select_award("WAS");
    EXPECT_FALSE(w.col_filter());
    EXPECT_EQ(bottone(w, "chip_20m")->text(), "20m\n1/50");
}

TEST(AwardsWindow, TooltipHitTable) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    const int ca = int(w._model("WAS").indice_riga("CA"));
    const int y = ca * AwardsWindow::ROW_H + 5;
    // Bands in their order: 40m, then 20m.
    const int x40 = AwardsWindow::ST_W + 5, x20 = AwardsWindow::ST_W + AwardsWindow::COL_W + 5;
    const int xall = AwardsWindow::ST_W + 2 * AwardsWindow::COL_W + 5;
    struct Caso { QPoint p; QString atteso; };
    const Caso casi[] = {
        {{100, y}, ""},                                        // row labels
        {{x40, y}, ""},                                        // a cell without QSOs
        {{x20, 50 * AwardsWindow::ROW_H + 3}, ""},             // below the last row
        {{xall + AwardsWindow::ANY_W, y}, ""},                 // right of ALL
        {{x20, y}, "CA · California · 20m\nQSO: 1    LoTW: si   Cart: —   eQSL: —"},
        {{xall, y}, "CA · California · tutte le bande\nQSO: 1    LoTW: si   Cart: —   eQSL: —"},
    };
    for (const auto& c : casi) EXPECT_EQ(w.testo_tip(c.p), c.atteso) << c.p.x() << "," << c.p.y();
    bottone(w, "tab_sat")->click();
    const int tx = int(w._model("WAS").indice_riga("TX"));
    EXPECT_EQ(w.testo_tip({AwardsWindow::ST_W + AwardsWindow::COL_W + 5, tx * AwardsWindow::ROW_H + 1}),
              "TX · Texas · qualsiasi sat\nQSO: 1    LoTW: —   Cart: si   eQSL: —");
}

TEST(AwardsWindow, MapExportAndItsQuestions) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log);
    w._select_award("DXCC");
    bottone(w, "btn_mappa")->click();
    ASSERT_TRUE(a.prompt.ultima("info"));
    EXPECT_EQ(a.prompt.ultima("info")->titolo, T("hdr_mappa"));
    EXPECT_TRUE(a.prompt.ultima("info")->testo.contains("WAS, WAS250, WAZ, WAJA, WAC"));
    EXPECT_TRUE(a.prompt.ultima("info")->testo.contains("«DXCC»"));
    EXPECT_EQ(a.prompt.conta("salva_file"), 0);

    w._select_award("WAS");
    const QString path = a.tmp.path("la mia #mappa.svg");
    a.prompt.file.enqueue(path);
    a.prompt.si_no.enqueue(true);
    bottone(w, "btn_mappa")->click();
    ASSERT_TRUE(a.prompt.ultima("salva_file"));
    const QString svg = QString::fromUtf8(CartellaTemp::leggi(path));
    EXPECT_TRUE(svg.startsWith("<svg"));
    EXPECT_TRUE(svg.contains("IK1BBB — Worked All States"));
    EXPECT_TRUE(svg.contains(T("map_sub", {{"w", 2}, {"v", 1}, {"t", 50}, {"s", "Mixed"}})));
    EXPECT_TRUE(svg.contains("<title>California — LoTW (1 QSO)</title>"));
    ASSERT_EQ(a.tmp.shell.aperti.size(), 1);
    EXPECT_EQ(QUrl(a.tmp.shell.aperti[0]).toLocalFile(), path);
    EXPECT_EQ(a.prompt.ultima("si_no")->testo, "SVG salvato:\n" + path + "\n\nAprirlo nel browser per stamparlo?");
    // A failed write: the error box, no question.
    const QString file = a.tmp.scrivi("file", "x");
    a.prompt.file.enqueue(file + "/sotto.svg");
    const int domande = a.prompt.conta("si_no");
    bottone(w, "btn_mappa")->click();
    ASSERT_TRUE(a.prompt.ultima("errore"));
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, T("hdr_mappa"));
    EXPECT_EQ(a.prompt.conta("si_no"), domande);
}

TEST(AwardsWindow, TheExportedWajaMapCarriesTheCredit) {
    for (const char* lingua : {"IT", "EN"}) {
        SCOPED_TRACE(lingua);
        Ambiente a;
        imposta_lingua(lingua);
        QsoList log = {nuovo_qso({{"call", "JA1AAA"}, {"dxcc", "339"}, {"state", "13"}, {"band", "20m"},
                                  {"mode", "CW"}, {"qso_date", "20240101"}, {"lotw_qsl_rcvd", "Y"}})};
        AwardsWindow w(nullptr, &log);
        w._select_award("WAJA");
        const QString path = a.tmp.path("waja.svg");
        a.prompt.file.enqueue(path);
        a.prompt.si_no.enqueue(false);
        bottone(w, "btn_mappa")->click();
        const QString svg = QString::fromUtf8(CartellaTemp::leggi(path));
        ASSERT_TRUE(svg.startsWith("<svg"));
        EXPECT_TRUE(svg.contains(T("map_credito_waja"))) << svg.right(600).toStdString();
        EXPECT_TRUE(svg.contains("@svg-maps/japan 2.0.0"));
        EXPECT_TRUE(svg.contains("CC BY 4.0"));
    }
}

TEST(AwardsWindow, DetectCallTiesGoToTheFirstMet) {
    const QsoList log = {
        nuovo_qso({{"call", "A"}, {"operator", " ik2zzz "}}),
        nuovo_qso({{"call", "B"}, {"station_callsign", "IK1AAA"}, {"operator", "IK9X"}}),
        nuovo_qso({{"call", "C"}, {"my_call", "IK1AAA"}}),
        nuovo_qso({{"call", "D"}, {"station_callsign", "IK2ZZZ"}}),
    };
    EXPECT_EQ(AwardsWindow::_detect_call(log), "IK2ZZZ");
    EXPECT_EQ(AwardsWindow::_detect_call({}), "");
}

TEST(AwardsWindow, DiplomaThumbnailAndSave) {
    Ambiente a;
    const QsoList log = log_usa();
    AwardsWindow w(nullptr, &log, {}, "iz0abc");
    auto* mini = w.findChild<QLabel*>("miniatura_diploma");
    ASSERT_FALSE(mini->pixmap().isNull());
    EXPECT_EQ(mini->pixmap().size(), QSize(270, 186));
    const QString path = a.tmp.path("d.png");
    a.prompt.file.enqueue(path);
    w._salva_diploma();
    EXPECT_EQ(a.prompt.ultima("salva_file")->testo, "|diploma_WAS.png");
    EXPECT_EQ(QImage(path).size(), QSize(1440, 992));
    EXPECT_EQ(a.prompt.ultima("info")->testo, "Diploma campione salvato:\n" + path);
    const QString file = a.tmp.scrivi("file", "x");
    a.prompt.file.enqueue(file + "/d.png");
    w._salva_diploma();
    ASSERT_TRUE(a.prompt.ultima("errore"));
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, T("hdr_diploma"));
    EXPECT_TRUE(a.prompt.ultima("errore")->testo.startsWith("Errore salvataggio diploma:\n"));
}

TEST(AwardsWindow, LongDxccLabelsAreCutAndTheWindowDraws) {
    Ambiente a;
    QsoList log = log_usa();
    const char* bande[] = {"160m", "80m", "40m", "20m", "15m", "10m", "6m"};
    for (int i = 0; i < 60; ++i)
        log << nuovo_qso({{"call", QString("DL%1AA").arg(i)}, {"dxcc", QString::number(200 + i)},
                          {"country", i == 0 ? "Republic of the Very Long Name Island" : QString("Country %1").arg(i)},
                          {"band", bande[i % 7]}, {"mode", i % 2 ? "CW" : "SSB"}, {"qso_date", "20230101"},
                          {i % 3 ? "lotw_qsl_rcvd" : "eqsl_qsl_rcvd", "Y"}});
    AwardsWindow w(nullptr, &log);
    w._select_award("DXCC");
    w.show();
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    EXPECT_EQ(img.size(), w.size());
    if (!qEnvironmentVariableIsEmpty("ZOK_PNG_DIR")) img.save(qEnvironmentVariable("ZOK_PNG_DIR") + "/awards_dxcc.png");
    QString lungo;
    for (const auto& r : w.vista().righe)
        if (r.label.startsWith("Republic")) lungo = r.label;
    ASSERT_FALSE(lungo.isEmpty());
    EXPECT_EQ(AwardsWindow::_taglia_etichetta(lungo), lungo.left(23) + "…");
    EXPECT_EQ(AwardsWindow::_taglia_etichetta("Abcdefghijklmnopqrstuvwx"), "Abcdefghijklmnopqrstuvwx");  // 24: kept
}

TEST(AwardsWindow, TheLauncherOpensANewWindowOnTheLoadedLog) {
    AmbienteFinestra amb;
    amb.app.qsos_caricati = log_usa();
    amb.app._apri_awards();
    auto* w1 = qobject_cast<AwardsWindow*>(amb.app._awards_win.data());
    ASSERT_TRUE(w1);
    EXPECT_EQ(w1->parentWidget(), &amb.app);
    EXPECT_TRUE(w1->isWindow());
    EXPECT_EQ(w1->op_call(), "IK1BBB");
    amb.app._apri_awards();
    auto* w2 = qobject_cast<AwardsWindow*>(amb.app._awards_win.data());
    EXPECT_NE(w1, w2);
    EXPECT_EQ(w2->vista().righe.size(), 50);
}

TEST(AwardsWindow, ControlRowFitsUncutInBothLanguages) {
    for (const char* lingua : {"IT", "EN"}) {
        SCOPED_TRACE(lingua);
        Ambiente a;
        imposta_lingua(lingua);
        const QsoList log = log_usa();
        AwardsWindow w(nullptr, &log);
        w.show();
        QApplication::processEvents();
        auto* sw = w.findChild<QCheckBox*>("sw_regola_uff");
        ASSERT_TRUE(sw);
        EXPECT_GE(sw->width(), sw->sizeHint().width()) << sw->text().toStdString();
        for (const char* nome : {"btn_mappa", "btn_html", "btn_pdf"}) {
            QPushButton* b = bottone(w, nome);
            ASSERT_TRUE(b);
            EXPECT_LE(b->mapTo(&w, QPoint(b->width(), 0)).x(), w.width()) << nome;
        }
    }
}
