#pragma once
// Reading our PDFs back with poppler-utils: text, word boxes (points from the
// page's top left), page count and page size.

#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zok::test {

inline bool poppler_presente() {
    return QFileInfo::exists("/usr/bin/pdftotext") && QFileInfo::exists("/usr/bin/pdfinfo") &&
           QFileInfo::exists("/usr/bin/pdffonts") && QFileInfo::exists("/usr/bin/pdftoppm");
}

#define ZOK_RICHIEDI_POPPLER() \
    if (!zok::test::poppler_presente()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdffonts) not installed"

inline QString esegui_poppler(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct ParolaPdf {
    QString testo;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The words of page p (from 1).
inline QList<ParolaPdf> parole_pdf(const QString& path, int p) {
    const QString html = esegui_poppler(
        "/usr/bin/pdftotext", {"-f", QString::number(p), "-l", QString::number(p), "-bbox", path, "-"});
    static const QRegularExpression re(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    QList<ParolaPdf> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(5);
        t.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
        out << ParolaPdf{t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()};
    }
    return out;
}

inline QString testo_pdf(const QString& path, int p) {
    return esegui_poppler("/usr/bin/pdftotext",
                          {"-f", QString::number(p), "-l", QString::number(p), "-layout", path, "-"});
}

inline int pagine_pdf(const QString& path) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(esegui_poppler("/usr/bin/pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page size in points (of the first page).
inline QSizeF pagina_pdf(const QString& path) {
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")
                       .match(esegui_poppler("/usr/bin/pdfinfo", {path}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline QString font_pdf(const QString& path) { return esegui_poppler("/usr/bin/pdffonts", {path}); }

}  // namespace zok::test
