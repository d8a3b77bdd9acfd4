#include "pdf/flusso.h"
#include "support/disco_pieno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace zok;

namespace {

QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool poppler_presente() { return QFileInfo::exists("/usr/bin/pdftotext") && QFileInfo::exists("/usr/bin/pdfinfo"); }

pdf::TabellaPdf tabella(int righe) {
    pdf::TabellaPdf t;
    t.larghezze = {pdf::mm(20), pdf::mm(60)};
    t.righe << QList<pdf::CellaPdf>{{"Codice", {}}, {"Descrizione", {}}};
    for (int i = 1; i <= righe; ++i)
        t.righe << QList<pdf::CellaPdf>{{QStringLiteral("R%1").arg(i, 3, 10, QChar('0')), {}}, {QStringLiteral("riga %1").arg(i), {}}};
    return t;
}

}  // namespace

TEST(FlussoPdf, TabellaSuPiuPagineConLaTestataRipetuta) {
    if (!poppler_presente()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Portrait, 20);
    EXPECT_NEAR(doc.larghezza_utile(), 595.0 - 2 * pdf::mm(20), 1.5);
    pdf::StileParagrafo titolo;
    titolo.testo.punti = 14;
    doc.paragrafo("Titolo del documento", titolo);
    doc.spazio(10);
    doc.tabella(tabella(150));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("prova.pdf");
    QString errore;
    ASSERT_TRUE(doc.scrivi(path, &errore)) << errore.toStdString();
    const int pagine = doc.pagine();
    EXPECT_GE(pagine, 3);
    const QString info = esegui("/usr/bin/pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pagine)))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 842 pts")));
    QStringList visti;
    for (int p = 1; p <= pagine; ++p) {
        const QString t = esegui("/usr/bin/pdftotext", {"-f", QString::number(p), "-l", QString::number(p), "-raw", path, "-"});
        EXPECT_TRUE(t.contains("Codice Descrizione")) << "page " << p;
        for (const QString& riga : t.split('\n'))
            if (riga.startsWith('R')) visti << riga.section(' ', 0, 0);
    }
    // Every row once, in order, none lost at a page break.
    ASSERT_EQ(visti.size(), 150);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(visti[i], QStringLiteral("R%1").arg(i + 1, 3, 10, QChar('0')));
}

TEST(FlussoPdf, ParagrafoLungoVaACapo) {
    if (!poppler_presente()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Portrait, 20);
    QStringList parole;
    for (int i = 0; i < 120; ++i) parole << QStringLiteral("parola%1").arg(i);
    doc.paragrafo(parole.join(' '), pdf::StileParagrafo{});
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("par.pdf");
    ASSERT_TRUE(doc.scrivi(path));
    const QString t = esegui("/usr/bin/pdftotext", {"-raw", path, "-"});
    EXPECT_GE(t.count('\n'), 5);
    EXPECT_TRUE(t.contains("parola0 "));
    EXPECT_TRUE(t.contains("parola119"));
}

TEST(FlussoPdf, UnaScritturaFallitaLasciaIlVecchioFile) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("blocco");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Landscape, 12);
    doc.tabella(tabella(3));
    QString errore;
    EXPECT_FALSE(doc.scrivi(file + "/sotto.pdf", &errore));
    EXPECT_FALSE(errore.isEmpty());
    // A write that fails over an existing file (a full disk) leaves it byte for
    // byte, and nothing else in its folder.
    {
        test::DiscoPieno pieno;
        errore.clear();
        EXPECT_FALSE(doc.scrivi(file, &errore));
        EXPECT_FALSE(errore.isEmpty());
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x"));
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"blocco"}));
    // Over an existing file, a good write replaces it whole.
    ASSERT_TRUE(doc.scrivi(file, &errore)) << errore.toStdString();
    QFile g(file);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().startsWith("%PDF-"));
}

TEST(FlussoPdf, LAvanzamentoSegueImpaginazionePitturaEChiusura) {
    // A document of a title, a spacer and a long table, written on a thread
    // while this one reads the progress: every count reaches its end, and the
    // phases only move forward.
    pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Portrait, 20);
    doc.paragrafo("Titolo", {});
    doc.spazio(10);
    doc.tabella(tabella(1500));
    pdf::AvanzamentoPdf av;
    doc.imposta_avanzamento(&av);
    struct Lettura {
        int fatti, totali, dipinte;
        bool chiusura;
    };
    std::vector<Lettura> letture;
    std::atomic<bool> fatto{false};
    QByteArray pdf;
    std::thread t([&] {
        pdf = doc.genera();
        fatto = true;
    });
    while (!fatto) {
        // Read in the reverse of the order they are written.
        Lettura l{};
        l.chiusura = av.chiusura.load();
        l.dipinte = av.dipinte.load();
        l.totali = av.totali.load();
        l.fatti = av.passi_fatti.load();
        letture.push_back(l);
    }
    t.join();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(av.passi.load(), 1500 + 2);  // the table's rows, the title and the spacer
    EXPECT_EQ(av.passi_fatti.load(), av.passi.load());
    EXPECT_EQ(av.impaginate.load(), doc.pagine());
    EXPECT_EQ(av.totali.load(), doc.pagine());
    EXPECT_EQ(av.dipinte.load(), doc.pagine());
    EXPECT_TRUE(av.chiusura.load());
    EXPECT_GT(doc.pagine(), 20);
    for (size_t i = 1; i < letture.size(); ++i) {
        const Lettura &a = letture[i - 1], &b = letture[i];
        EXPECT_LE(a.fatti, b.fatti);
        EXPECT_LE(a.dipinte, b.dipinte);
        EXPECT_TRUE(!a.chiusura || b.chiusura);
        // No page is painted before the layout is over.
        if (b.dipinte > 0) EXPECT_EQ(b.totali, doc.pagine());
    }
}
