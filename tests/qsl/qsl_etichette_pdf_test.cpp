#include "qsl/qsl_etichette_pdf.h"

#include "poppler.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;
using Qt::StringLiterals::operator""_s;

namespace {

constexpr double MM = 72.0 / 25.4;

const ParolaPdf* trova(const QList<ParolaPdf>& ws, const QString& t) {
    for (const auto& w : ws)
        if (w.testo == t) return &w;
    return nullptr;
}

QList<QsoList> etichette_numerate(int n) {
    QList<QsoList> out;
    for (int k = 0; k < n; ++k) out << QsoList{nuovo_qso({{"call", QString("K%1Q").arg(k)}, {"qso_date", "20240105"}})};
    return out;
}

OpzioniEtichette spoglie(const LabelFormat& f) {
    OpzioniEtichette o;
    o.formato = f;
    o.stazione = u"IK1ABC"_s;
    o.lotw_eqsl = o.country = o.bordo = false;
    return o;
}

struct CasoPdf {
    int formato;  // index among the built-ins, -1 for the custom format with gaps
    int offset;
};

}  // namespace

class PostiNelPdf : public ::testing::TestWithParam<CasoPdf> {};

// Every label's DX call lies 2 mm right of its label's left edge and 14 mm
// below its top (both times the label's scale, on a label drawn smaller), on
// the page the placement says, across page breaks.
TEST_P(PostiNelPdf, OgniEtichettaAlSuoPosto) {
    ZOK_RICHIEDI_POPPLER();
    const CasoPdf c = GetParam();
    const LabelFormat f = c.formato < 0 ? LabelFormat{40, 20, 4, 5, 10, 8, 5, 3, u"A4"_s}
                                        : formati_predefiniti().valore_at(c.formato);
    const int n = f.per_foglio() + 3;
    QTemporaryDir dir;
    const QString path = dir.filePath("e.pdf");
    QString err;
    ASSERT_TRUE(_genera_pdf(path, etichette_numerate(n), spoglie(f), c.offset, &err)) << err.toStdString();
    const int pagine = fogli_necessari(f, n, c.offset);
    ASSERT_EQ(pagine_pdf(path), pagine);
    const QSizeF pag = pagina_pdf(path);
    EXPECT_NEAR(pag.width(), f.pagina_mm().width() * MM, 0.5);
    EXPECT_NEAR(pag.height(), f.pagina_mm().height() * MM, 0.5);

    const PianoEtichetta pl = piano_etichetta(f, 1);
    const double x_call = 2 * pl.scala, y_call = pl.call * pl.scala;
    std::optional<double> scarto_y;  // word top minus baseline: the same on every label
    for (int p = 1; p <= pagine; ++p) {
        const auto ws = parole_pdf(path, p);
        for (int k = 0; k < n; ++k) {
            const PostoEtichetta posto = posto_etichetta(f, k, c.offset);
            if (posto.pagina != p - 1) continue;
            SCOPED_TRACE(k);
            const QRectF r = posto.mm;
            const ParolaPdf* w = trova(ws, QString("K%1Q").arg(k));
            if (r.x() + x_call > f.pagina_mm().width() || r.y() + y_call > f.pagina_mm().height()) {
                EXPECT_FALSE(w);  // off the page
                continue;
            }
            ASSERT_TRUE(w);
            EXPECT_NEAR(w->x0, (r.x() + x_call) * MM, 0.05);
            const double s = w->y0 - (r.y() + y_call) * MM;
            if (!scarto_y) scarto_y = s;
            EXPECT_NEAR(s, *scarto_y, 0.05);
        }
    }
    ASSERT_TRUE(scarto_y);
    EXPECT_LT(*scarto_y, -6 * pl.scala);  // the word's top is above its baseline
    EXPECT_GT(*scarto_y, -11 * pl.scala);
}

INSTANTIATE_TEST_SUITE_P(Formati, PostiNelPdf,
                         ::testing::Values(CasoPdf{0, 0}, CasoPdf{1, 0}, CasoPdf{1, 4}, CasoPdf{2, 0}, CasoPdf{3, 20},
                                           CasoPdf{4, 1}, CasoPdf{5, 0}, CasoPdf{5, 29}, CasoPdf{-1, 0},
                                           CasoPdf{-1, 3}));

TEST(EtichettePdf, ContenutoLettoDalPdf) {
    ZOK_RICHIEDI_POPPLER();
    // 70 x 36 mm at 0, 11: the three columns fit on the page.
    const LabelFormat f = formato_effettivo(formati_predefiniti().valore_at(1), "11", "0", "0");
    OpzioniEtichette o;
    o.formato = f;
    o.stazione = u"IK1ABC"_s;
    o.messaggio = u"  73 de IK1ABC  "_s;
    const QList<QsoList> et = {
        {nuovo_qso({{"call", "i1xyz"}, {"country", "Italy"}, {"gridsquare", "jn45ab"}, {"qso_date", "20240105"},
                    {"time_on", "123456"}, {"band", "2m"}, {"mode", "FM"}, {"rst_sent", "59"}, {"rst_rcvd", "57"},
                    {"lotw_qsl_rcvd", "Y"}})},
        {nuovo_qso({{"call", "W1AW"}, {"country", "United States"}, {"state", "ca"}, {"qso_date", "20240106"},
                    {"band", "20m"}, {"mode", "CW"}}),
         nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240107"}, {"band", "40m"}, {"mode", "SSB"}}),
         nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240108"}, {"band", "10m"}, {"mode", "FT8"}})},
        {nuovo_qso({{"call", "3Y0J"}, {"qsl_via", "la7gia"}, {"country", "Bouvet"}, {"eqsl_qsl_rcvd", "Y"}})},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("c.pdf");
    QString err;
    ASSERT_TRUE(_genera_pdf(path, et, o, 0, &err)) << err.toStdString();
    const auto ws = parole_pdf(path, 1);
    QStringList testi;
    for (const auto& w : ws) testi << w.testo;
    const QString tutto = testi.join(' ');
    EXPECT_EQ(testi.count("IK1ABC"), 3 + 3);  // own call and message on each label
    for (const char* atteso : {"CONFERMA", "CONFIRMING", "I1XYZ", "(bureau)", "LOC:", "JN45AB", "05/01/2024", "12:34UTC",
                               "2M", "FM", "RST:59/57", "LoTW✓", "eQSL-", "W1AW", "USA", "(CA)", "CW",
                               "RST:599/599", "3Y0J", "LA7GIA", "eQSL✓", "LoTW-"})
        EXPECT_TRUE(testi.contains(QString::fromUtf8(atteso))) << atteso << " in " << tutto.toStdString();
    EXPECT_FALSE(testi.contains("ITALY"));      // a route is drawn: no country
    EXPECT_FALSE(testi.contains("BOUVET"));
    EXPECT_EQ(testi.count("(bureau)"), 1);

    // Positions inside the first label (left 0 mm, top 11 mm).
    const double x0 = 0, top = 11 * MM, right = 70 * MM, bottom = 47 * MM;
    const ParolaPdf* call = trova(ws, "I1XYZ");
    const ParolaPdf* via = trova(ws, "via");
    ASSERT_TRUE(call && via);
    EXPECT_NEAR(via->x0, call->x1 + 2 * MM, 0.1);  // 2 mm right of the call's end
    const ParolaPdf* lotw = trova(ws, "LoTW✓");
    ASSERT_TRUE(lotw);
    EXPECT_NEAR(lotw->x0, x0 + 2 * MM, 0.05);
    EXPECT_LT(lotw->y1, bottom);
    EXPECT_GT(lotw->y1, bottom - 2 * MM);
    const ParolaPdf* eqsl = nullptr;
    for (const auto& w : ws)
        if (w.testo == "eQSL-" && w.y0 < bottom && w.x1 < right) eqsl = &w;
    ASSERT_TRUE(eqsl);
    EXPECT_NEAR(eqsl->x0, x0 + 9 * MM, 0.05);
    // The message ends 2 mm short of the right edge.
    const ParolaPdf* fine_msg = nullptr;
    for (const auto& w : ws)
        if (w.testo == "IK1ABC" && w.y0 > top + 20 * MM && w.y1 < bottom && w.x1 < right + 1) fine_msg = &w;
    ASSERT_TRUE(fine_msg);
    EXPECT_NEAR(fine_msg->x1, right - 2 * MM, 0.05);
    const ParolaPdf* banda = trova(ws, "2M");
    ASSERT_TRUE(banda);
    EXPECT_NEAR(banda->x0, x0 + 24 * MM, 0.05);
    const ParolaPdf* ora = trova(ws, "12:34UTC");
    ASSERT_TRUE(ora);
    EXPECT_LT(ora->x1, banda->x0 - 2);

    // The second label (column 2): the country with its state 3 mm right of the call.
    const ParolaPdf* w1 = trova(ws, "W1AW");
    const ParolaPdf* usa = trova(ws, "USA");
    ASSERT_TRUE(w1 && usa);
    EXPECT_NEAR(w1->x0, 72 * MM, 0.05);
    EXPECT_NEAR(usa->x0, w1->x1 + 3 * MM, 0.1);
    // Three QSO lines of h = 4 mm, baselines at 19 + (i + 0.6) h mm.
    QList<double> righe;
    for (const char* d : {"06/01/2024", "07/01/2024", "08/01/2024"}) {
        const ParolaPdf* p = trova(ws, d);
        ASSERT_TRUE(p) << d;
        righe << p->y1;
    }
    EXPECT_NEAR(righe[1] - righe[0], 4 * MM, 0.05);
    EXPECT_NEAR(righe[2] - righe[1], 4 * MM, 0.05);
}

TEST(EtichettePdf, BordoERigheDaiPixel) {
    ZOK_RICHIEDI_POPPLER();
    const LabelFormat f = formati_predefiniti().valore_at(1);
    QTemporaryDir dir;
    const QList<QsoList> et = {{nuovo_qso({{"call", "K1A"}}), nuovo_qso({{"call", "K1A"}})}};
    auto immagine = [&](bool bordo) {
        OpzioniEtichette o = spoglie(f);
        o.bordo = bordo;
        const QString path = dir.filePath(bordo ? "b1.pdf" : "b0.pdf");
        EXPECT_TRUE(_genera_pdf(path, et, o, 0, nullptr));
        const QString png = dir.filePath(bordo ? "b1" : "b0");
        QProcess::execute("/usr/bin/pdftoppm", {"-png", "-r", "144", "-singlefile", path, png});
        return QImage(png + ".png");
    };
    const double s = 144.0 / 25.4;  // pixels per mm
    auto scuri_sulla_riga = [&](const QImage& img, double y_mm, double x0_mm, double x1_mm, int soglia = 245) {
        int n = 0;
        for (int x = int(x0_mm * s); x < int(x1_mm * s); ++x)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(img.pixel(x, int(y_mm * s) + dy)) < soglia) {
                    ++n;
                    break;
                }
        return n;
    };
    const QImage con = immagine(true), senza = immagine(false);
    ASSERT_FALSE(con.isNull());
    ASSERT_FALSE(senza.isNull());
    // The top edge at 11 mm, dashed: some of it drawn, not all.
    const int tratti = scuri_sulla_riga(con, 11, 10, 60);
    EXPECT_GT(tratti, 50 * s * 0.3);
    EXPECT_LT(tratti, 50 * s * 0.7);
    EXPECT_EQ(scuri_sulla_riga(senza, 11, 10, 60), 0);
    // The rule between the two QSO lines: 19 + 6 mm below the top, solid, from 2 mm to 2 mm short.
    EXPECT_GT(scuri_sulla_riga(senza, 11 + 25, 5 + 30, 5 + 60, 252), 30 * s * 0.9);
}

TEST(EtichettePdf, ErroriSenzaFile) {
    QTemporaryDir dir;
    QString err;
    OpzioniEtichette o = spoglie(formati_predefiniti().valore_at(0));
    o.primario = u""_s;
    EXPECT_FALSE(_genera_pdf(dir.filePath("a.pdf"), etichette_numerate(1), o, 0, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")));
    o = spoglie(LabelFormat{0, 10, 1, 1, 0, 0, 0, 0, u"A4"_s});
    err.clear();
    EXPECT_FALSE(_genera_pdf(dir.filePath("a.pdf"), etichette_numerate(1), o, 0, &err));
    EXPECT_FALSE(err.isEmpty());
    // A folder that cannot exist: the writer's reason.
    QFile blocco(dir.filePath("file"));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    err.clear();
    EXPECT_FALSE(_genera_pdf(dir.filePath("file/a.pdf"), etichette_numerate(1),
                             spoglie(formati_predefiniti().valore_at(0)), 0, &err));
    EXPECT_FALSE(err.isEmpty());
}

// Three QSOs of one station with long fields on every format: read back,
// no two text boxes overlap, every box lies inside its own label, and every
// QSO has its line (on the station's next label where a label holds fewer).
class EtichetteCheEntrano : public ::testing::TestWithParam<int> {};

TEST_P(EtichetteCheEntrano, NessunTestoSiSovrapponeOEsce) {
    ZOK_RICHIEDI_POPPLER();
    // The program's windows resolve the system's Nimbus Sans before any label
    // is printed, and the PDF then gives its faces their full ascent (1.07 em,
    // not 0.73): the boxes read back are the tallest an operator's PDF holds.
    (void)QFontMetricsF(QFont(QStringLiteral("Nimbus Sans"))).ascent();
    const int i = GetParam();
    const LabelFormat f = i >= 0 ? formati_predefiniti().valore_at(i)
                                 : (i == -1 ? LabelFormat{40, 20, 4, 12, 10, 8, 5, 3, u"A4"_s}
                                            : LabelFormat{38, 50, 5, 5, 2, 5, 3, 3, u"A4"_s});
    SCOPED_TRACE(i >= 0 ? formati_predefiniti().chiave_at(i).toStdString() : "custom");
    struct Stazione {
        const char* call;
        std::initializer_list<std::pair<QString, QString>> campi;
    };
    const Stazione stazioni[] = {
        // A long call and country, a satellite band with submode, a long message below.
        {"VK9/IK1ABC/P", {{"country", "REPUBLIC OF THE MARSHALL ISLANDS"}, {"gridsquare", "RJ49AA"}, {"band", "13cm"},
                          {"sat_name", "QO-100"}, {"mode", "MFSK"}, {"submode", "FT4"}, {"rst_sent", "-10"},
                          {"rst_rcvd", "-12"}, {"lotw_qsl_rcvd", "Y"}}},
        // A route instead of the country.
        {"3Y0J", {{"qsl_via", "LA7GIAXYZ"}, {"country", "BOUVET"}, {"band", "20m"}, {"mode", "CW"}, {"eqsl_qsl_rcvd", "Y"}}},
        // The bureau route.
        {"I1XYZ", {{"country", "ITALY"}, {"gridsquare", "JN45AB"}, {"band", "2m"}, {"mode", "FM"}}},
    };
    const int per = qso_per_etichetta(f);
    for (const Stazione& st : stazioni) {
        SCOPED_TRACE(st.call);
        QsoList qsos;
        for (int k = 0; k < 3; ++k) {
            QsoPtr q = nuovo_qso({{"call", st.call}, {"qso_date", QString("2024010%1").arg(5 + k)}, {"time_on", "123456"}});
            for (const auto& [c, v] : st.campi) q->set(c, v);
            qsos << q;
        }
        const QList<QsoList> et = _raggruppa_per_call(qsos, per);
        EXPECT_EQ(et.size(), (3 + per - 1) / per);
        // Margins that keep every place of these few labels on the page.
        OpzioniEtichette o;
        o.formato = formato_effettivo(f, "0", "0", "0");
        o.stazione = u"IK1ABC/QRP"_s;
        o.messaggio = u"73 de IK1ABC — tnx for the nice QSO and see you on the bands"_s;
        QTemporaryDir dir;
        const QString path = dir.filePath("e.pdf");
        QString err;
        ASSERT_TRUE(_genera_pdf(path, et, o, 0, &err)) << err.toStdString();
        const auto ws = parole_pdf(path, 1);
        ASSERT_FALSE(ws.isEmpty());
        QList<QRectF> etichette;
        for (int k = 0; k < et.size(); ++k) {
            const QRectF r = posto_etichetta(o.formato, k, 0).mm;
            etichette << QRectF(r.x() * MM, r.y() * MM, r.width() * MM, r.height() * MM);
        }
        QStringList date;
        for (const ParolaPdf& w : ws) {
            const QRectF b(QPointF(w.x0, w.y0), QPointF(w.x1, w.y1));
            int dentro = -1;
            for (int k = 0; k < etichette.size(); ++k)
                if (etichette[k].contains(b.center())) dentro = k;
            ASSERT_GE(dentro, 0) << w.testo.toStdString();
            EXPECT_TRUE(etichette[dentro].adjusted(-0.01, -0.01, 0.01, 0.01).contains(b))
                << w.testo.toStdString() << " " << w.x0 << "," << w.y0 << " " << w.x1 << "," << w.y1;
            if (w.testo.startsWith("0") && w.testo.contains("/2024")) date << w.testo;
        }
        for (qsizetype a = 0; a < ws.size(); ++a)
            for (qsizetype b = a + 1; b < ws.size(); ++b) {
                const QRectF ra(QPointF(ws[a].x0, ws[a].y0), QPointF(ws[a].x1, ws[a].y1));
                const QRectF rb(QPointF(ws[b].x0, ws[b].y0), QPointF(ws[b].x1, ws[b].y1));
                const QRectF x = ra.intersected(rb);
                EXPECT_TRUE(x.isEmpty() || x.width() < 0.01 || x.height() < 0.01)
                    << ws[a].testo.toStdString() << " / " << ws[b].testo.toStdString() << " overlap by "
                    << x.width() << " x " << x.height();
            }
        date.sort();
        EXPECT_EQ(date, (QStringList{"05/01/2024", "06/01/2024", "07/01/2024"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Formati, EtichetteCheEntrano, ::testing::Values(0, 1, 2, 3, 4, 5, -1, -2));

TEST(EtichettePdf, QuanteRigheQsoTieneUnFormato) {
    // The standard layout holds three QSO lines from about 32 mm of height;
    // lower labels hold fewer, and one too low for a line is drawn smaller.
    const struct {
        int formato;
        int righe;
        bool ridotta;
    } casi[] = {{0, 2, false}, {1, 3, false}, {2, 3, false}, {3, 3, false}, {4, 3, false}, {5, 1, false}};
    for (const auto& c : casi) {
        const LabelFormat f = formati_predefiniti().valore_at(c.formato);
        SCOPED_TRACE(formati_predefiniti().chiave_at(c.formato).toStdString());
        EXPECT_EQ(qso_per_etichetta(f), c.righe);
        const PianoEtichetta p = piano_etichetta(f, c.righe);
        EXPECT_TRUE(p.entra);
        EXPECT_EQ(p.scala < 1, c.ridotta);
        EXPECT_EQ(p.righe.size(), c.righe);
        EXPECT_EQ(p.regole.size(), c.righe - 1);
    }
    // Where it fits, the standard places: 70 x 36 mm, three lines 4 mm apart.
    const PianoEtichetta p = piano_etichetta(formati_predefiniti().valore_at(1), 3);
    EXPECT_DOUBLE_EQ(p.call, 14);
    EXPECT_DOUBLE_EQ(p.loc, 18);
    EXPECT_DOUBLE_EQ(p.righe[0], 19 + 0.6 * 4);
    EXPECT_DOUBLE_EQ(p.righe[2], 19 + 2.6 * 4);
    EXPECT_DOUBLE_EQ(p.fondo, 34.5);
    EXPECT_DOUBLE_EQ(p.regole[0], 23);
    // 20 mm high: one line, the whole label drawn smaller; more lines than fit are drawn smaller still.
    const LabelFormat basso{40, 20, 4, 12, 10, 8, 5, 3, u"A4"_s};
    EXPECT_EQ(qso_per_etichetta(basso), 1);
    const PianoEtichetta b1 = piano_etichetta(basso, 1), b3 = piano_etichetta(basso, 3);
    EXPECT_LT(b1.scala, 1);
    EXPECT_LT(b3.scala, b1.scala);
    EXPECT_NEAR(b1.altezza * b1.scala, 20, 1e-6);
    EXPECT_NEAR(b1.larghezza * b1.scala, 40, 1e-6);
}
