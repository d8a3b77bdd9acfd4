#include "pdf/canvas.h"
#include "pdf/flusso.h"
#include "reports/pdf_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zok;

namespace {

QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

#define RICHIEDI_POPPLER()                                                                                    \
    if (!QFileInfo::exists("/usr/bin/pdftotext") || !QFileInfo::exists("/usr/bin/pdftoppm"))                 \
    GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm, pdfinfo) not installed"

QString testo_pagina(const QString& path, int p) {
    return esegui("/usr/bin/pdftotext", {"-f", QString::number(p), "-l", QString::number(p), "-raw", path, "-"});
}

int pagine_pdf(const QString& path) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(esegui("/usr/bin/pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of a page with their boxes (top-down coordinates).
struct Parola {
    QString testo;
    double x0, y0, x1, y1;
};
QList<Parola> parole(const QString& path, int p) {
    const QString html =
        esegui("/usr/bin/pdftotext", {"-f", QString::number(p), "-l", QString::number(p), "-bbox", path, "-"});
    static const QRegularExpression re(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    QList<Parola> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Parola{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()};
    }
    return out;
}

// A document of `righe` table rows on the report canvas.
bool documento_numerato(const QString& path, int righe, const QString& call, const QString& det, int* pagine) {
    pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Landscape, pdf::Margini{25, 25, 25, 50});
    std::atomic<int> contatore{0};
    doc.imposta_canvas(fabbrica_canvas_report(call, det, "#1A365D", &contatore));
    pdf::TabellaPdf t;
    t.larghezze = {100, 200};
    t.righe << QList<pdf::CellaPdf>{{"Codice", {}}, {"Descrizione", {}}};
    for (int i = 0; i < righe; ++i) t.righe << QList<pdf::CellaPdf>{{QString("R%1").arg(i), {}}, {"riga", {}}};
    doc.tabella(t);
    QString err;
    const bool ok = doc.scrivi(path, &err);
    *pagine = doc.pagine();
    EXPECT_EQ(contatore.load(), doc.pagine());
    return ok;
}

QsoList log_prova(int n, int anni = 1) {
    QsoList l;
    const char* paesi[] = {"Italy", "Germany", "USA", "Japan"};
    const char* cont[] = {"EU", "EU", "NA", "AS"};
    for (int i = 0; i < n; ++i) {
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", QString("IK%1XYZ").arg(i));
        q->set(u"qso_date", QString("%1%2").arg(2024 - i % anni).arg("0315"));
        q->set(u"time_on", "1200");
        q->set(u"band", i % 2 ? "20M" : "40M");
        q->set(u"mode", i % 3 ? "SSB" : "FT8");
        q->set(u"country", paesi[i % 4]);
        q->set(u"cont", cont[i % 4]);
        l << q;
    }
    return l;
}

DatiReportPdf dati(const QsoList& l, ReportSettings& rs) {
    DatiReportPdf d;
    d.qsos = l;
    d.totale_log = int(l.size());
    d.stats = calcola_statistiche(l);
    d.colonne = rs.colonne_scelte();
    d.colori = rs.colori_pdf;
    return d;
}

bool scrivi_report(const DatiReportPdf& d, const QString& path, int* pagine = nullptr, QString* err = nullptr) {
    auto doc = documento_report(d.formato);
    costruisci_report_pdf(*doc, d);
    std::atomic<int> c{0};
    doc->imposta_canvas(fabbrica_canvas_report(d.call, d.dettagli, "#1A365D", &c));
    QString e;
    const bool ok = doc->scrivi(path, err ? err : &e);
    if (pagine) *pagine = doc->pagine();
    return ok;
}

}  // namespace

TEST(CanvasNumerato, UnaPaginaHaIlGloboENessunPiePagina) {
    RICHIEDI_POPPLER();
    QTemporaryDir dir;
    const QString path = dir.filePath("uno.pdf");
    int n = 0;
    ASSERT_TRUE(documento_numerato(path, 3, "IK1ABC", "", &n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(pagine_pdf(path), 1);
    EXPECT_FALSE(testo_pagina(path, 1).contains("Pagina"));
    EXPECT_FALSE(testo_pagina(path, 1).contains("Stazione"));
    // The globe lies at the page centre: the pixel there is tinted, not white.
    ASSERT_EQ(QProcess::execute("/usr/bin/pdftoppm", {"-png", "-r", "36", "-singlefile", path, dir.filePath("p")}), 0);
    const QImage img(dir.filePath("p.png"));
    ASSERT_FALSE(img.isNull());
    const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_LT(c.red(), 250);
    EXPECT_GT(c.blue(), c.red());
    const QColor angolo = img.pixelColor(2, 2);
    EXPECT_EQ(angolo, QColor(Qt::white));
}

TEST(CanvasNumerato, PiePaginaSulleAltrePagineConIlTotale) {
    RICHIEDI_POPPLER();
    QTemporaryDir dir;
    const QString path = dir.filePath("molte.pdf");
    int n = 0;
    ASSERT_TRUE(documento_numerato(path, 250, "IK1ABC", "Mario", &n));
    ASSERT_GE(n, 5);
    EXPECT_EQ(pagine_pdf(path), n);
    for (int p = 1; p <= n; ++p) {
        const QString t = testo_pagina(path, p);
        EXPECT_EQ(t.contains(QString("Pagina %1 di %2").arg(p).arg(n)), p > 1) << "page " << p;
        EXPECT_FALSE(t.contains("Pagina 1 di")) << "page " << p;
        if (p == 1) continue;
        EXPECT_TRUE(t.contains("Stazione: IK1ABC - Mario"));
        // The footer's baseline 20 pt above the bottom, the left text at x = 25, the right one ending at width - 25.
        const QList<Parola> w = parole(path, p);
        bool sinistra = false;
        double destra = 0;
        for (const Parola& x : w) {
            if (x.testo == "Stazione:") {
                sinistra = true;
                EXPECT_NEAR(x.x0, 25, 1.5);
                EXPECT_NEAR(x.y1, 595 - 20, 3.5);
                EXPECT_GT(x.y0, 595 - 35);
            }
            if (x.y0 > 595 - 35) destra = std::max(destra, x.x1);
        }
        EXPECT_TRUE(sinistra) << "page " << p;
        EXPECT_NEAR(destra, 842 - 25, 1.5) << "page " << p;
    }
}

TEST(CanvasNumerato, TestoASinistraDelPiePagina) {
    EXPECT_EQ(pdf::testo_footer("", ""), "Registro Log Radio");
    EXPECT_EQ(pdf::testo_footer("", "Mario"), "Mario");
    EXPECT_EQ(pdf::testo_footer("IK1ABC", ""), "Stazione: IK1ABC");
    EXPECT_EQ(pdf::testo_footer("IK1ABC", "Mario"), "Stazione: IK1ABC - Mario");
}

TEST(CanvasNumerato, GloboVerticiEPolilinee) {
    const double cx = 421, cy = 297.5, R = 190;
    QHash<QString, int> tenuti;
    for (const auto& [nome, poli] : pdf::continenti_globo()) tenuti[nome] = int(pdf::vertici_continente(poli, cx, cy, R).size());
    EXPECT_EQ(tenuti["Nord America"], 8);
    EXPECT_EQ(tenuti["Asia"], 11);
    EXPECT_EQ(tenuti["Europa"], 12);
    EXPECT_EQ(tenuti["Sud America"], 13);
    EXPECT_EQ(tenuti["Africa"], 14);
    auto meridiano = [](double lon) {
        std::vector<std::pair<double, double>> c;
        for (int lat = -90; lat <= 90; lat += 3) c.emplace_back(lat, lon);
        return c;
    };
    EXPECT_EQ(pdf::polilinee_visibili(meridiano(180), cx, cy, R).size(), 0u);
    ASSERT_EQ(pdf::polilinee_visibili(meridiano(90), cx, cy, R).size(), 1u);  // the rim
    EXPECT_NEAR(pdf::polilinee_visibili(meridiano(90), cx, cy, R)[0].front().x(), cx, 1e-6);
    // A parallel splits where it turns to the far side: one visible run from -90° to 90°.
    std::vector<std::pair<double, double>> par;
    for (int lon = -180; lon <= 180; lon += 3) par.emplace_back(30, lon);
    const auto runs = pdf::polilinee_visibili(par, cx, cy, R);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 61u);
    // A hidden sample between visible ones splits the line; a lone visible sample draws nothing.
    const auto spezzata = pdf::polilinee_visibili({{0, 0}, {0, 10}, {0, 170}, {0, 20}, {0, 30}, {0, 175}, {0, 40}}, cx, cy, R);
    EXPECT_EQ(spezzata.size(), 2u);
    const auto p = pdf::proietta_globo(0, 90, cx, cy, R);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x(), cx + R, 1e-9);
    EXPECT_FALSE(pdf::proietta_globo(10, 100, cx, cy, R).has_value());
}

TEST(ReportPdfFile, CopertinaGraficiDxccETabella) {
    RICHIEDI_POPPLER();
    ReportSettings rs;
    const QsoList tutti = log_prova(300);
    DatiReportPdf d = dati(tutti.mid(0, 120), rs);
    d.totale_log = 5000;
    d.call = "IK1ABC";
    d.dettagli = "Op <Mario> & co";
    d.file_sorgente = "log<1>&.adi";
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    int n = 0;
    ASSERT_TRUE(scrivi_report(d, path, &n));
    EXPECT_EQ(pagine_pdf(path), n);
    const QString cop = testo_pagina(path, 1);
    EXPECT_TRUE(cop.contains("Amateur Radio Station Logbook - CALLSIGN: IK1ABC (Op <Mario> & co)")) << cop.toStdString();
    EXPECT_TRUE(cop.contains("File sorgente: log<1>&.adi [Filtro: 120/5000 QSO]"));
    EXPECT_TRUE(cop.contains("IK1ABC"));
    EXPECT_TRUE(cop.contains("120"));
    EXPECT_FALSE(cop.contains("Distribuzione"));
    const QString graf = testo_pagina(path, 2);
    EXPECT_TRUE(graf.contains("Distribuzione per Continente"));
    EXPECT_TRUE(graf.contains("Stato Conferme Digitali"));
    EXPECT_TRUE(graf.contains("LoTW: 0 / 120 QSO (0.0%)"));
    const QString dx = testo_pagina(path, 3);
    EXPECT_TRUE(dx.contains("Country / DXCC"));
    EXPECT_TRUE(dx.contains("ITALY"));
    // The log: every page from the fourth repeats the header, and every QSO is there once.
    int visti = 0;
    for (int p = 4; p <= n; ++p) {
        const QString t = testo_pagina(path, p);
        EXPECT_TRUE(t.contains("Data UTC Callsign")) << "page " << p;
        visti += int(t.count(QRegularExpression("IK\\d+XYZ")));
    }
    EXPECT_EQ(visti, 120);
    EXPECT_TRUE(testo_pagina(path, 4).startsWith("LOG DI STAZIONE - IK1ABC"));
}

TEST(ReportPdfFile, SenzaPaginaDxccIlLogSegueIGrafici) {
    RICHIEDI_POPPLER();
    ReportSettings rs;
    QTemporaryDir dir;
    for (int caso = 0; caso < 2; ++caso) {
        QsoList l = log_prova(10);
        if (caso == 1)
            for (auto& q : l) q->set(u"country", "");
        DatiReportPdf d = dati(l, rs);
        d.dxcc_page = caso == 1;
        const QString path = dir.filePath(QString("s%1.pdf").arg(caso));
        int n = 0;
        ASSERT_TRUE(scrivi_report(d, path, &n));
        EXPECT_EQ(n, 3) << caso;
        EXPECT_FALSE(testo_pagina(path, 3).contains("Country / DXCC"));
        EXPECT_TRUE(testo_pagina(path, 3).contains("IK0XYZ"));
        // US Letter pages, and the footer without a call.
        EXPECT_TRUE(testo_pagina(path, 3).contains("Registro Log Radio"));
    }
}

TEST(ReportPdfFile, UsLetterEIlTitoloPersonalizzato) {
    RICHIEDI_POPPLER();
    ReportSettings rs;
    DatiReportPdf d = dati(log_prova(5), rs);
    d.formato = "US Letter";
    d.call = "IK1ABC";
    d.titolo_custom = "CONTEST & CO";
    QTemporaryDir dir;
    const QString path = dir.filePath("l.pdf");
    ASSERT_TRUE(scrivi_report(d, path));
    EXPECT_TRUE(esegui("/usr/bin/pdfinfo", {path}).contains(QRegularExpression("Page size:\\s+792 x 612 pts")));
    EXPECT_TRUE(testo_pagina(path, 1).contains("CONTEST & CO"));
    EXPECT_TRUE(testo_pagina(path, 4).contains("Stazione: IK1ABC"));
}

TEST(ReportPdfFile, DestinazioneImpossibileOInterrottaNonLasciaFile) {
    QTemporaryDir dir;
    QFile f(dir.filePath("blocco"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ReportSettings rs;
    const DatiReportPdf d = dati(log_prova(50), rs);
    QString err;
    EXPECT_FALSE(scrivi_report(d, dir.filePath("blocco/r.pdf"), nullptr, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("blocco/r.pdf")));
    // A stop asked while laying out: no file, and the reason says so.
    auto doc = documento_report("A4");
    costruisci_report_pdf(*doc, dati(log_prova(2000), rs));
    std::atomic<bool> stop{false};
    std::atomic<int> pagine{0};
    doc->imposta_interruzione(&stop);
    auto fabbrica = fabbrica_canvas_report("", "", "#1A365D", &pagine);
    doc->imposta_canvas([&](QSizeF s) {
        auto c = fabbrica(s);
        auto prima = c->prima_di_fine_pagina;
        c->prima_di_fine_pagina = [&stop, prima, &pagine] {
            prima();
            if (pagine.load() == 5) stop = true;
        };
        return c;
    });
    const QString path = dir.filePath("fermo.pdf");
    EXPECT_FALSE(doc->scrivi(path, &err));
    EXPECT_EQ(err, "interrotto");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // only "blocco"
}
