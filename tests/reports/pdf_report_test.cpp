#include "reports/pdf_report.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

QsoPtr qso(const QString& data, const QString& paese = {}, const QString& cont = {}) {
    auto q = std::make_shared<QsoRecord>();
    q->set(u"call", QStringLiteral("K1ABC"));
    q->set(u"qso_date", data);
    if (!paese.isEmpty()) q->set(u"country", paese);
    if (!cont.isEmpty()) q->set(u"cont", cont);
    return q;
}

QList<ColonnaScelta> colonne(const QList<int>& w) {
    QList<ColonnaScelta> out;
    for (int x : w) out << ColonnaScelta{QStringLiteral("CALL"), QStringLiteral("Callsign"), x};
    return out;
}

double somma(const QList<double>& l) {
    double s = 0;
    for (double x : l) s += x;
    return s;
}

}  // namespace

TEST(ReportPdf, LeColonneDiDefaultSiAllarganoAlFormato) {
    ReportSettings rs;
    QList<int> w;
    for (const ColonnaScelta& c : rs.colonne_scelte()) w << c.width;
    double s = 0;
    for (int x : w) s += x;
    ASSERT_EQ(s, 725);
    const QList<double> l = larghezze_tabella(w, 792);
    EXPECT_NEAR(somma(l), 792, 1e-9);
    EXPECT_NEAR(l[0], w[0] * 792.0 / 725.0, 1e-9);
    EXPECT_NEAR(somma(larghezze_tabella(w, 756)), 756, 1e-9);
}

TEST(ReportPdf, LarghezzeTraWe105PercentoRestanoComeSono) {
    const QList<double> l = larghezze_tabella({400, 400}, 792);
    EXPECT_EQ(l, (QList<double>{400, 400}));
    // Widths that add up to 0 share W equally.
    EXPECT_EQ(larghezze_tabella({0, 0, 0, 0}, 792), (QList<double>{198, 198, 198, 198}));
    EXPECT_TRUE(larghezze_tabella({}, 792).isEmpty());
}

TEST(ReportPdf, ControlloDellaLarghezza) {
    struct Caso {
        int somma;
        const char* formato;
        bool rifiutato;
        const char* w;
    };
    const Caso casi[] = {
        {875, "A4", true, "792"},        {875, "US Letter", true, "756"}, {800, "A4", false, ""},
        {831, "A4", false, ""},          {832, "A4", true, "792"},        {793, "US Letter", false, ""},
        {794, "US Letter", true, "756"},
    };
    for (const Caso& c : casi) {
        const auto m = avviso_larghezza(colonne({c.somma}), QString::fromLatin1(c.formato));
        EXPECT_EQ(m.has_value(), c.rifiutato) << c.somma << " " << c.formato;
        if (!m) continue;
        EXPECT_TRUE(m->startsWith(QStringLiteral("Le colonne selezionate occupano %1 pt ma lo spazio disponibile è %2 pt "
                                                 "(formato %3, orizzontale).\n\nIl PDF risulterà con testo tagliato o "
                                                 "illeggibile.\n\nSuggerimento:")
                                      .arg(c.somma)
                                      .arg(QString::fromLatin1(c.w), QString::fromLatin1(c.formato))))
            << m->toStdString();
        EXPECT_TRUE(m->endsWith(QStringLiteral("e riprova.\nSi consigliano al massimo 8-9 colonne.")));
    }
    // All 13 columns.
    ReportSettings rs;
    for (auto& [tag, v] : rs.checkboxes) v->imposta(true);
    int s = 0;
    for (const ColonnaScelta& c : rs.colonne_scelte()) s += c.width;
    EXPECT_EQ(s, 875);
}

TEST(ReportPdf, SceltaDellAnno) {
    struct Caso {
        int n, anni;
        bool chiedi, multi;
        QSize dim;
    };
    const Caso casi[] = {
        {9000, 2, true, true, {460, 300}},   {12000, 1, true, false, {460, 220}}, {10000, 1, false, false, {}},
        {10001, 1, true, false, {460, 220}}, {12000, 3, true, true, {460, 300}},  {5, 0, false, false, {}},
    };
    for (const Caso& c : casi) {
        const DecisioneAnno d = decisione_anno(c.n, c.anni);
        EXPECT_EQ(d.chiedi(), c.chiedi) << c.n << "/" << c.anni;
        EXPECT_EQ(d.multi_anno, c.multi);
        if (c.chiedi) EXPECT_EQ(d.dimensione(), c.dim);
    }
}

TEST(ReportPdf, AnniDelLogDalPiuRecente) {
    const QsoList l{qso("20230105"), qso("20240101"), qso("2023010"), qso("ABCD0101"), qso(""), qso("20221231"),
                    qso(" 20210101 ")};
    EXPECT_EQ(anni_report(l), (QStringList{"2024", "2023", "2022", "2021"}));
    EXPECT_EQ(qsos_dell_anno(l, "2023").size(), 2);
    EXPECT_TRUE(qsos_dell_anno(l, "1999").isEmpty());
}

TEST(ReportPdf, MigliaiaNomiStimaEBarra) {
    const std::pair<qint64, const char*> m[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12000, "12,000"},
                                                {1234567, "1,234,567"}};
    for (const auto& [n, t] : m) EXPECT_EQ(con_migliaia(n), QString::fromLatin1(t));
    EXPECT_EQ(nome_pdf_suggerito("base", "2024"), "base_2024_registro.pdf");
    EXPECT_EQ(nome_pdf_suggerito("ADIF_ZOK_20260101", ""), "ADIF_ZOK_20260101_registro.pdf");
    EXPECT_EQ(stima_pagine(100), 4);
    EXPECT_EQ(stima_pagine(0), 3);
    EXPECT_EQ(stima_pagine(45), 3);
    EXPECT_EQ(stima_pagine(4500), 102);
}

TEST(ReportPdf, LaBarraAvanzaFinoInFondo) {
    // The layout takes about a third of the worker's run and the painting
    // more than half: the bar moves through both, and only the completion of
    // the file waits at 98 %.
    struct Caso {
        StatoLavoroPdf s;
        int stima;
        double barra;
        const char* testo;
    };
    auto st = [](int passi, int fatti, int impaginate, int totali, int dipinte, bool chiusura) {
        StatoLavoroPdf s;
        s.passi = passi, s.passi_fatti = fatti, s.impaginate = impaginate, s.totali = totali, s.dipinte = dipinte;
        s.chiusura = chiusura;
        return s;
    };
    const Caso casi[] = {
        {st(0, 0, 0, 0, 0, false), 4, 0.80, "Salvataggio PDF... (pag. 0…)"},
        {st(1000, 500, 12, 0, 0, false), 4, 0.835, "Salvataggio PDF... (pag. 12…)"},
        {st(1000, 1000, 40, 0, 0, false), 4, 0.87, "Salvataggio PDF... (pag. 40…)"},
        {st(1000, 1000, 40, 40, 0, false), 4, 0.87, "Salvataggio PDF... (pag. 0/40)"},
        {st(1000, 1000, 40, 40, 10, false), 4, 0.8975, "Salvataggio PDF... (pag. 10/40)"},
        {st(1000, 1000, 40, 40, 40, false), 4, 0.98, "Salvataggio PDF... (pag. 40/40)"},
        {st(1000, 1000, 40, 40, 40, true), 4, 0.98, "Salvataggio PDF... (pag. 40/40)"},
        // Without the layout's own count, the pages against the estimate.
        {st(0, 0, 2, 0, 0, false), 4, 0.835, "Salvataggio PDF... (pag. 2…)"},
        {st(0, 0, 50, 0, 0, false), 4, 0.87, "Salvataggio PDF... (pag. 50…)"},
    };
    double prima = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_NEAR(valore_progresso(c.s, c.stima), c.barra, 1e-9);
        EXPECT_EQ(testo_progresso(c.s), QString::fromUtf8(c.testo));
        if (c.s.passi > 0) {
            EXPECT_GE(valore_progresso(c.s, c.stima), prima);
            prima = valore_progresso(c.s, c.stima);
        }
    }
}

TEST(ReportPdf, FetteDellaTortaEAltri) {
    auto mappa = [](int n) {
        MappaOrdinata<int> m;
        for (int i = 0; i < n; ++i) m.imposta(QStringLiteral("M%1").arg(i), 10 + i);
        return m;
    };
    const MappaColori col = colori_pdf_default();
    struct Caso {
        int modi;
        qsizetype fette;
        bool altri;
    };
    for (const Caso& c : {Caso{8, 6, true}, Caso{5, 5, false}, Caso{6, 6, true}, Caso{0, 0, false}}) {
        const GraficoTorta g = crea_grafico_torta(mappa(c.modi), 200, 10, 260, 75, col);
        EXPECT_EQ(g.torta.valori.size(), c.fette) << c.modi;
        EXPECT_EQ(g.legenda.size(), size_t(2 * c.fette));
        if (c.modi == 6) EXPECT_EQ(g.torta.valori.last(), 10);  // the smallest becomes "Altri"
    }
    // Largest first, stable on ties; two slices called "Altri" when it is itself among the largest.
    MappaOrdinata<int> cont{{"EU", 5}, {"Altri", 40}, {"NA", 5}, {"SA", 3}, {"AS", 2}, {"AF", 1}, {"OC", 1}};
    const GraficoTorta g = crea_grafico_torta(cont, 57, 10, 260, 75, col);
    ASSERT_EQ(g.torta.valori, (QList<double>{40, 5, 5, 3, 2, 2}));
    QStringList legende;
    for (const auto& f : g.legenda)
        if (const auto* t = std::get_if<pdf::TestoDisegno>(&f)) legende << t->testo;
    EXPECT_EQ(legende, (QStringList{"Altri (70.2%)", "EU (8.8%)", "NA (8.8%)", "SA (5.3%)", "AS (3.5%)", "Altri (3.5%)"}));
    EXPECT_EQ(g.torta.etichette.first(), "70%");
    EXPECT_EQ(g.torta.colori[0], QColor(colore_o_default(col, "primario", col)));
    EXPECT_EQ(g.torta.colori[2], QColor("#4299E1"));
    // The legend begins beside the pie and runs down 14 pt a line.
    const auto* sw = std::get_if<pdf::RettangoloDisegno>(&g.legenda[2]);
    ASSERT_NE(sw, nullptr);
    EXPECT_DOUBLE_EQ(sw->x, 10 + 150 + 35);
    EXPECT_DOUBLE_EQ(sw->y, 260 + 150 - 10 - 14);
}

TEST(ReportPdf, BarreDelleConferme) {
    EXPECT_EQ(larghezza_barra_conferme(0, 100), 1);
    EXPECT_EQ(larghezza_barra_conferme(0, 0), 1);
    EXPECT_EQ(larghezza_barra_conferme(100, 100), 250);
    EXPECT_EQ(larghezza_barra_conferme(1, 3), 83);
}

TEST(ReportPdf, RiepilogoDxccPerContinente) {
    QsoList l{qso("20240101", "Italy", "EU"), qso("20240101", "Terra Ignota"), qso("20240101", "Argentina", "SA"),
              qso("20240101", "Austria", "EU")};
    for (int i = 0; i < 30; ++i) l << qso("20240101", QStringLiteral("Paese %1").arg(i, 2, 10, QChar('0')), "AS");
    l[0]->set(u"lotw_qsl_rcvd", "Y");
    l << qso("20240101", "Italy", "EU");
    l << qso("20240102", "Trinidad & Tobago", "SA");
    const LogStatistics st = calcola_statistiche(l);
    const auto g = gruppi_dxcc(st);
    QStringList cont;
    for (const auto& [c, p] : g) cont << c;
    EXPECT_EQ(cont.first(), "EU");
    EXPECT_EQ(cont.last(), "Altri");
    EXPECT_EQ(g.front().second, (QStringList{"AUSTRIA", "ITALY"}));
    const std::vector<pdf::Elemento> el = genera_pagina_dxcc(st, colori_pdf_default());
    int tabelle = 0;
    bool v_verde = false, escape = false;
    for (const pdf::Elemento& e : el) {
        const auto* t = std::get_if<pdf::TabellaPdf>(&e);
        if (!t) continue;
        ++tabelle;
        EXPECT_EQ(t->larghezze, (QList<double>{200, 40, 40, 120, 120, 40, 40}));
        for (const auto& r : t->righe) {
            if (r[0].testo == "ITALY") v_verde = r[5].testo == "<font color='green'><b>V</b></font>" &&
                                                 r[6].testo == "<font color='gray'>-</font>";
            if (r[0].testo == "TRINIDAD &amp; TOBAGO") escape = true;
        }
        if (t->righe.size() == 31) EXPECT_EQ(t->righe_intestazione, 1);
    }
    EXPECT_EQ(tabelle, int(g.size()));
    EXPECT_TRUE(v_verde);
    EXPECT_TRUE(escape);
}
