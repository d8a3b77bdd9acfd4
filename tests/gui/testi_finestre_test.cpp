// Windows at their opening size in both languages: no text cut without
// "…" (the award window on every award and tab, the radio settings after a
// test of a working OmniRig, the QSL label window, the PDF options, the merge
// window, the old editor).
#include "ambiente_finestra.h"
#include "config.h"
#include "gui/awards/awards_window.h"
#include "gui/dialogs/merge.h"
#include "gui/dialogs/pdf_dialogs.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/dialogs/radio_settings.h"
#include "gui/editor_vecchio.h"
#include "gui/theme_manager.h"
#include "radio/omnirig.h"
#include "support/attendi_rig.h"
#include "support/fake_rig.h"
#include "support/testi_tagliati.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

// Shows the window at its own size and lets it lay out.
void mostra(QWidget* w) {
    w->show();
    QApplication::processEvents();
    QApplication::processEvents();
}

// A log of real shape with long texts where windows show them: many
// entities with long names, every band, satellites (one without a name),
// US states, zones, Japanese prefectures, confirmations, sent QSLs.
QsoList log_lungo() {
    static const char* bande[] = {"160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m", "2m", "70cm"};
    static const char* sat[] = {"IO-117", "QO-100", "RS-44", "AO-91", "SO-50", "ISS", "TEVEL-1", ""};
    static const char* stati[] = {"CA", "NY", "TX", "FL", "WA", "ME"};
    QsoList l;
    for (int i = 0; i < 700; ++i) {
        QsoPtr q = nuovo_qso({{"call", QStringLiteral("VK%1ABC/P").arg(i)},
                              {"qso_date", QStringLiteral("20%1%2%3").arg(15 + i % 10).arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'))},
                              {"time_on", "123456"},
                              {"mode", i % 3 ? "FT8" : (i % 2 ? "CW" : "SSB")},
                              {"dxcc", QString::number(1 + i % 340)},
                              {"country", i % 7 ? QStringLiteral("Democratic Republic of the Congo %1").arg(i) : QStringLiteral("United States of America")},
                              {"cont", i % 2 ? "EU" : "NA"},
                              {"cqz", QString::number(1 + i % 40)},
                              {"state", i % 7 ? QStringLiteral("%1").arg(1 + i % 47, 2, 10, QChar('0')) : QString::fromLatin1(stati[i % 6])},
                              {"gridsquare", "JN45AB"},
                              {"iota", QStringLiteral("EU-%1").arg(i % 200, 3, 10, QChar('0'))},
                              {"station_callsign", "IK1ABC"}});
        if (i % 9 == 0) {
            q->set(u"prop_mode", QStringLiteral("SAT"));
            q->set(u"band", QStringLiteral("70cm"));
            if (const char* s = sat[i % 8]; *s) q->set(u"sat_name", QString::fromLatin1(s));
        } else {
            q->set(u"band", QString::fromLatin1(bande[i % 13]));
        }
        if (i % 2) q->set(u"lotw_qsl_rcvd", QStringLiteral("Y"));
        if (i % 5 == 0) q->set(u"qsl_rcvd", QStringLiteral("Y"));
        if (i % 3 == 0) q->set(u"qsl_sent", QStringLiteral("Y"));
        l << q;
    }
    return l;
}

// The rig platform of a working OmniRig with a long diagnosis.
struct OmniRigCheFunziona {
    PiattaformaFinta f;
    OmniRigCheFunziona() {
        f.processi.imposta_attivo(true);
        f.ambiente[QStringLiteral("APPDATA")] = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
        f.file.file("C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe");
        f.file.file("C:\\Program Files (x86)\\Afreet\\OmniRig\\Rigs\\IC-7600.ini",
                    "[pmCW_U]\n[pmCW_L]\n[pmSSB_U]\n[pmSSB_L]\n[pmDIG_U]\n[pmDIG_L]\n[pmAM]\n[pmFM]\n");
        f.file.file("C:\\Users\\op\\AppData\\Roaming\\Afreet\\OmniRig\\OmniRig.ini", "[Rig1]\nRig1=IC-7600.ini\n");
        RigComFinto& r = f.rig1();
        r.proprieta = {{"RigType", "IC-7600"}, {"DeviceName", ""}, {"StatusStr", "Rig is online"},
                       {"Split", QVariant::fromValue<qint64>(0x8000)}, {"Freq", QVariant::fromValue<qint64>(14074000)},
                       {"FreqA", QVariant::fromValue<qint64>(14074000)}, {"FreqB", QVariant::fromValue<qint64>(14074500)}};
        r.metodi = {QStringLiteral("SetSplitMode"), QStringLiteral("SetSimplexMode"), QStringLiteral("SetSplit")};
    }
};

// The headings of the grids of the label window and the old editor.
QFont arial_9_grassetto() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

class InEntrambeLeLingue : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(InEntrambeLeLingue, FinestraAwardSuOgniAwardEScheda) {
    Lingua l(GetParam());
    const QsoList log = log_lungo();
    AwardsWindow w(nullptr, &log);
    mostra(&w);
    for (const QString& a : AWARDS)
        for (const char* gruppo : {"mixed", "sat"}) {
            SCOPED_TRACE(a.toStdString() + " " + gruppo);
            w._select_award(a);
            if (QString::fromLatin1(gruppo) == u"sat") w._on_tab(GROUP_LABEL.value(QStringLiteral("sat")));
            QApplication::processEvents();
            const auto tagli = testi_tagliati(&w);
            EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
            // The column names the header paints: whole, or cut with their
            // tooltip, and at least 3 pixels clear of the column's edges so
            // that neighbours never read as one word.
            for (const QString& c : w.vista().colonne) {
                const QString visto = AwardsWindow::nome_colonna_visibile(c);
                EXPECT_TRUE(visto == c || visto.endsWith(u'…')) << c.toStdString();
                EXPECT_LE(QFontMetrics(AwardsWindow::font_colonna(c)).horizontalAdvance(visto), AwardsWindow::COL_W - 6)
                    << c.toStdString();
            }
        }
    // Six-letter satellite names stay whole.
    for (const char* n : {"IO-117", "QO-100", "TEVEL1"})
        EXPECT_EQ(AwardsWindow::nome_colonna_visibile(QString::fromLatin1(n)), QString::fromLatin1(n));
    // A satellite without a name: its chip and its column header are cut,
    // and say the whole name in their tooltips (as plain text).
    w._select_award(QStringLiteral("DXCC"));
    w._on_tab(GROUP_LABEL.value(QStringLiteral("sat")));
    QApplication::processEvents();
    auto* chip = w.findChild<QPushButton*>(QStringLiteral("chip_(sconosciuto)"));
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->text().startsWith(u"(sconosc"));
    EXPECT_TRUE(chip->text().section(u'\n', 0, 0).endsWith(u'…'));
    EXPECT_TRUE(chip->toolTip().contains(QStringLiteral("(sconosciuto)")));
    const int c = int(w.vista().colonne.indexOf(QStringLiteral("(sconosciuto)")));
    ASSERT_GE(c, 0);
    EXPECT_EQ(w.testo_tip_intestazione(QPoint(AwardsWindow::ST_W + c * AwardsWindow::COL_W + 5, 5)),
              QStringLiteral("(sconosciuto)"));
    EXPECT_TRUE(w.testo_tip_intestazione(QPoint(AwardsWindow::ST_W + 5, 40)).isEmpty());  // below the header
    // The strip's scroll bar, when shown, leaves the chips whole.
    w._select_award(QStringLiteral("DXCC"));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto* striscia = w.findChild<QScrollArea*>(QStringLiteral("striscia_chip"));
    ASSERT_TRUE(striscia);
    ASSERT_TRUE(striscia->horizontalScrollBar()->isVisible());
    for (QWidget* chip : striscia->widget()->findChildren<QPushButton*>())
        EXPECT_LE(chip->mapTo(striscia->viewport(), QPoint(0, chip->height())).y(), striscia->viewport()->height())
            << chip->objectName().toStdString();
}

TEST_P(InEntrambeLeLingue, ImpostazioniRadioDopoLaVerifica) {
    Lingua l(GetParam());
    OmniRigCheFunziona omnirig;  // outlives the window: the rig's worker uses it to the end
    AmbienteFinestra amb;
    amb.app._omnirig_reale = std::make_shared<OmniRigControl>(1, omnirig.f.piattaforma());
    amb.app.apri_impostazioni_radio();
    auto* s = amb.app.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    mostra(s);
    s->btn_test->click();
    ASSERT_TRUE(test::attendi_rig(amb.app));  // the test runs on OmniRig's worker
    QApplication::processEvents();
    ASSERT_GE(s->lbl_stato->text().count(u'\n'), 20) << s->lbl_stato->text().toStdString();
    const auto tagli = testi_tagliati(s);
    EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
    EXPECT_GE(s->lbl_stato->height(), s->lbl_stato->heightForWidth(s->lbl_stato->width()));
    s->close();
}

TEST_P(InEntrambeLeLingue, FinestreDiStampaFusioneEditor) {
    Lingua l(GetParam());
    AmbienteFinestra amb;
    amb.app.qsos_caricati = log_lungo();
    amb.app.qsos_filtrati = amb.app.qsos_caricati;
    amb.app.filepath = amb.tmp.path() + QStringLiteral("/un log dal nome piuttosto lungo per la prova.adi");
    amb.app.entry_owner->setText(QStringLiteral("IK1ABC"));
    {
        SCOPED_TRACE("label window");
        amb.app.apri_qsl_card();
        auto* d = qobject_cast<QSLMasterDialog*>(amb.app._qsl_master_dlg.data());
        ASSERT_TRUE(d);
        mostra(d);
        d->_sel_tutti();
        QApplication::processEvents();
        const auto tagli = testi_tagliati(d);
        EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
        const auto testate = intestazioni_tagliate(d->tree->horizontalHeader(), arial_9_grassetto(), 5);
        EXPECT_TRUE(testate.isEmpty()) << descrivi(testate);
        d->_modifiche_pendenti = false;
        d->_chiudi();
    }
    {
        SCOPED_TRACE("PDF options");
        GeneraPdfDialog d(&amb.app, amb.app);
        mostra(&d);
        const auto tagli = testi_tagliati(&d);
        EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
    }
    {
        SCOPED_TRACE("merge window");
        UnisciDialog d(&amb.app);
        mostra(&d);
        const auto tagli = testi_tagliati(&d);
        EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
    }
    {
        SCOPED_TRACE("old editor");
        EditorVecchioWindow e(&amb.app, &amb.app);
        mostra(&e);
        const auto tagli = testi_tagliati(&e);
        EXPECT_TRUE(tagli.isEmpty()) << descrivi(tagli);
        // Its headings, bold Arial 9 with 3 pixels of padding a side and a border.
        const auto testate = intestazioni_tagliate(e.tree->horizontalHeader(), arial_9_grassetto(), 7);
        EXPECT_TRUE(testate.isEmpty()) << descrivi(testate);
    }
}

INSTANTIATE_TEST_SUITE_P(Lingue, InEntrambeLeLingue, ::testing::Values("IT", "EN"));

TEST(TestiTagliati, IlControlloVedeUnTestoTagliato) {
    // The checker itself: a label narrower than its text, a button too, a
    // wrapped label too low, an eliding label never.
    QWidget w;
    w.resize(400, 200);
    auto* corta = new QLabel(QStringLiteral("Un testo decisamente troppo lungo per la sua etichetta"), &w);
    corta->setGeometry(0, 0, 60, 20);
    auto* bottone = new QPushButton(QStringLiteral("Un bottone dal testo lungo"), &w);
    bottone->setGeometry(0, 30, 50, 30);
    auto* a_capo = new QLabel(QStringLiteral("una riga\ndue righe\ntre righe\nquattro righe"), &w);
    a_capo->setWordWrap(true);
    a_capo->setGeometry(0, 70, 200, 20);
    auto* elisa = new EtichettaElisa(&w, 40);
    elisa->setText(QStringLiteral("Un testo lungo che si accorcia da sé"));
    elisa->setGeometry(0, 100, 60, 20);
    auto* intera = new QLabel(QStringLiteral("Intera"), &w);
    intera->setGeometry(0, 130, 200, 30);
    auto* fuori = new QLabel(QStringLiteral("Oltre il bordo"), &w);
    fuori->setGeometry(350, 170, 200, 30);
    mostra(&w);
    const auto tagli = testi_tagliati(&w);
    QStringList testi;
    for (const TestoTagliato& t : tagli) testi << t.testo;
    EXPECT_TRUE(testi.contains(corta->text()));
    EXPECT_TRUE(testi.contains(bottone->text()));
    EXPECT_TRUE(testi.contains(a_capo->text()));
    EXPECT_TRUE(testi.contains(fuori->text()));
    EXPECT_FALSE(testi.contains(elisa->text()));
    EXPECT_FALSE(testi.contains(intera->text()));
}

TEST(ImpostazioniRadio, FuoriDaWindowsVerificaEAvvioDiconoCheOmniRigNonCE) {
    // No path can make OmniRig run off Windows: Test and Start now say so in
    // one text, in both languages, instead of a search that cannot succeed.
    struct Caso {
        const char* lingua;
        bool avvia;
    } casi[] = {{"IT", false}, {"IT", true}, {"EN", false}, {"EN", true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.lingua << (c.avvia ? " start" : " test"));
        Lingua l(c.lingua);
        AmbienteFinestra amb;
        PiattaformaFinta f;
        f.windows = false;
        f.processi.imposta_attivo(true);
        f.file.file("C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe");
        amb.app._omnirig_reale = std::make_shared<OmniRigControl>(1, f.piattaforma());
        amb.app.apri_impostazioni_radio();
        auto* s = amb.app.findChild<RadioSettingsDialog*>();
        ASSERT_TRUE(s);
        s->e_exe->setText(QStringLiteral("C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe"));
        (c.avvia ? s->btn_avvia : s->btn_test)->click();
        EXPECT_EQ(s->lbl_stato->text(), T("radio_omnirig_assente"));
        EXPECT_FALSE(s->lbl_stato->text().contains(QStringLiteral("NON TROVATO")));
        EXPECT_TRUE(f.processi.avviati_().isEmpty());
        s->close();
    }
    EXPECT_NE(T("radio_omnirig_assente"), QStringLiteral("radio_omnirig_assente"));
}
