#include "ambiente_finestra.h"
#include "config.h"
#include "gui/dialogs/charts.h"

#include <QImage>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

QsoList con_date(const QStringList& date) {
    QsoList l;
    for (const QString& d : date) {
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", "IK1ABC");
        q->set(u"qso_date", d);
        l << q;
    }
    return l;
}

QStringList chiavi(const BarreCanvas* c) {
    QStringList out;
    for (const auto& d : c->dati()) out << d.first + "=" + QString::number(d.second);
    return out;
}

}  // namespace

TEST(GraficiGeometria, LarghezzeEIntervalli) {
    struct Caso {
        int n, b, g;
        bool ruotate;
    };
    // b = max(8, min(60, 685 // n - 4)); g = (685 - b·n) // (n + 1), rounding down.
    const Caso casi[] = {{1, 60, 312, false}, {2, 60, 188, false}, {12, 53, 3, false}, {13, 48, 4, true},
                         {30, 18, 4, true},   {52, 9, 4, true},    {53, 8, 4, true},    {85, 8, 0, true},
                         {86, 8, -1, true},   {100, 8, -2, true}};
    for (const Caso& c : casi) {
        const GeometriaBarre g = geometria_barre(QList<int>(c.n, 5));
        EXPECT_EQ(g.b, c.b) << c.n;
        EXPECT_EQ(g.g, c.g) << c.n;
        EXPECT_EQ(g.etichette_ruotate, c.ruotate) << c.n;
        ASSERT_EQ(g.barre.size(), c.n);
        EXPECT_EQ(g.barre[1 % c.n].x(), 55 + c.g + (1 % c.n) * (c.b + c.g));
    }
    const GeometriaBarre g = geometria_barre({10, 5, 0, 3});
    EXPECT_EQ(g.massimo, 10);
    EXPECT_EQ(g.barre[0], QRect(g.barre[0].x(), 20, g.b, 260));
    EXPECT_EQ(g.barre[1].height(), 130);
    EXPECT_EQ(g.barre[2].height(), 0);
    EXPECT_EQ(g.barre[3].height(), 78);
    EXPECT_EQ(g.barre[3].bottom() + 1, 280);
    EXPECT_EQ(g.griglia_y, (QList<int>{280, 228, 176, 124, 72, 20}));
    EXPECT_EQ(g.griglia_valori, (QList<int>{0, 2, 4, 6, 8, 10}));
    // All zero: no height, a grid of zeros.
    const GeometriaBarre z = geometria_barre(QList<int>(12, 0));
    EXPECT_EQ(z.griglia_valori, QList<int>(6, 0));
    for (const QRect& r : z.barre) EXPECT_EQ(r.height(), 0);
}

TEST(Grafici, TreSchedeSuLogDiversi) {
    AmbienteFinestra a;
    struct Caso {
        const char* nome;
        QStringList date;
        QStringList anni, mesi_non_zero, anno_mese;
    };
    const Caso casi[] = {
        {"un anno", {"20240315", "20240320", "20241101"}, {"2024=3"}, {"3=2", "11=1"}, {"2024-03=2", "2024-11=1"}},
        {"due anni", {"20230105", "20240105", "20240601"}, {"2023=1", "2024=2"}, {"1=2", "6=1"},
         {"2023-01=1", "2024-01=1", "2024-06=1"}},
        {"mese non valido", {"2024XX01", " 20240201 ", "202401", ""}, {"2024=2"}, {"2=1"}, {"2024-00=1", "2024-02=1"}},
        {"nessuna data", {"2024", "", "2024-01-01"}, {}, {}, {}},
    };
    for (const Caso& c : casi) {
        GraficiDialog d(&a.app, con_date(c.date), a.app.colori_pdf);
        ASSERT_EQ(d.tabs->count(), 3);
        EXPECT_EQ(d.tabs->tabText(0), T("graf_tab_anno"));
        EXPECT_EQ(d.windowTitle(), T("graf_titolo"));
        ASSERT_EQ(d.grafici.size(), 3);
        EXPECT_EQ(chiavi(d.grafici[0]), c.anni) << c.nome;
        EXPECT_EQ(d.grafici[1]->dati().size(), 12) << c.nome;
        QStringList mesi;
        for (const auto& m : d.grafici[1]->dati())
            if (m.second) mesi << m.first + "=" + QString::number(m.second);
        EXPECT_EQ(mesi, c.mesi_non_zero) << c.nome;
        EXPECT_EQ(chiavi(d.grafici[2]), c.anno_mese) << c.nome;
        EXPECT_EQ(d.grafici[1]->etichetta(0), T_lista("nomi_mesi_it")[0]);
        EXPECT_EQ(d.grafici[0]->colore(), QColor(a.app.colori_pdf.valore("primario")));
        EXPECT_EQ(d.grafici[2]->colore(), QColor("#48BB78"));
        // Paints without failing; an empty chart is the plain background with its text.
        for (BarreCanvas* g : d.grafici) {
            g->resize(760, 340);
            salva_png(g, (QString("grafico_") + c.nome + QString::number(d.grafici.indexOf(g)) + ".png").toUtf8().constData());
            const QImage img = g->grab().toImage();
            EXPECT_EQ(img.pixelColor(2, 2), QColor("#F7FAFC"));
        }
        salva_png(&d, (QString("grafici_") + c.nome + ".png").toUtf8().constData());
    }
}

TEST(Grafici, LanciatoreApreLaFinestraSullaListaAttiva) {
    AmbienteFinestra a;
    a.app.qsos_caricati = con_date({"20240101", "20230101"});
    a.app.qsos_filtrati = a.app.qsos_caricati;
    a.app.apri_grafici();
    const auto w = a.app.findChildren<GraficiDialog*>();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0]->isVisible());
    EXPECT_EQ(w[0]->grafici[0]->dati().size(), 2);
    w[0]->close();
}

TEST(Grafici, TrentaMesiConEtichetteRuotate) {
    AmbienteFinestra a;
    QStringList date;
    for (int i = 0; i < 30; ++i) date << QString("%1%2%3").arg(2022 + i / 12).arg(1 + i % 12, 2, 10, QChar('0')).arg("15");
    GraficiDialog d(&a.app, con_date(date), a.app.colori_pdf);
    ASSERT_EQ(d.grafici[2]->dati().size(), 30);
    EXPECT_EQ(d.grafici[2]->etichetta(0), "2022-01");
    QList<int> conti;
    for (const auto& x : d.grafici[2]->dati()) conti << x.second;
    EXPECT_TRUE(geometria_barre(conti).etichette_ruotate);
    d.grafici[2]->resize(760, 340);
    salva_png(d.grafici[2], "grafico_trenta_mesi.png");
}
