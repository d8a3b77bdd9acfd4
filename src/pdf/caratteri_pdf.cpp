#include "pdf/caratteri_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <vector>

namespace zok::pdf {

namespace {

// Font files of a face, first found wins: a "fonts" folder beside the
// program, then the system's copy.
QStringList file_faccia(Faccia f) {
    static const char* nimbus[] = {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf", "NimbusSans-Italic.otf",
                                   "NimbusSans-BoldItalic.otf"};
    const QString nome = QString::fromLatin1(nimbus[int(f)]);
    QStringList out;
    if (QCoreApplication::instance())
        out << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/") + nome;
#ifdef Q_OS_WIN
    static const char* arial[] = {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"};
    const QString win = QDir::fromNativeSeparators(qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows")));
    out << win + QStringLiteral("/Fonts/") + QString::fromLatin1(arial[int(f)]);
#else
    out << QStringLiteral("/usr/share/fonts/opentype/urw-base35/") + nome;
#endif
    return out;
}

QStringList file_simboli() {
    QStringList out;
    if (QCoreApplication::instance())
        out << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/DejaVuSans.ttf");
#ifdef Q_OS_WIN
    out << QDir::fromNativeSeparators(qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"))) +
               QStringLiteral("/Fonts/seguisym.ttf");
#else
    out << QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
#endif
    return out;
}

QString prima_famiglia(const QStringList& file) {
    for (const QString& f : file) {
        const QString fam = famiglia_file_font(f);
        if (!fam.isEmpty()) return fam;
    }
    return {};
}

// The main faces never fall back on their own (the symbol font does that,
// measured); the symbol font may, for what neither holds.
QFont prepara(QFont f, double punti, bool fusione) {
    f.setPointSizeF(punti);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(fusione ? QFont::PreferOutline : QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    return f;
}

constexpr double UNITA_PER_PUNTO = RISOLUZIONE_PDF / 72.0;

// Metrics on a surface of the PDF's resolution, in its units.
const QFontMetricsF& metriche(const QFont& font) {
    thread_local QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    thread_local QImage superficie = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = int(RISOLUZIONE_PDF / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    const QString k = font.key();
    auto it = cache.find(k);
    if (it == cache.end()) it = cache.insert(k, std::make_shared<QFontMetricsF>(font, &superficie));
    return **it;
}

struct Pezzo {
    QString testo;
    bool simbolo = false;
};

std::vector<Pezzo> pezzi(const QFont& font, const QString& testo) {
    std::vector<Pezzo> out;
    const QFontMetricsF& fm = metriche(font);
    const auto cp = testo.toUcs4();
    for (char32_t c : cp) {
        const bool simbolo = c > 0x7E && !fm.inFontUcs4(c);
        if (out.empty() || out.back().simbolo != simbolo) out.push_back({{}, simbolo});
        out.back().testo += QString::fromUcs4(&c, 1);
    }
    return out;
}

}  // namespace

Faccia faccia_da_nome(const QString& nome_pdf) {
    const QString n = nome_pdf.trimmed();
    if (n == QLatin1String("Helvetica-Bold")) return Faccia::Grassetto;
    if (n == QLatin1String("Helvetica-Oblique")) return Faccia::Corsivo;
    if (n == QLatin1String("Helvetica-BoldOblique")) return Faccia::GrassettoCorsivo;
    return Faccia::Normale;
}

QString famiglia_file_font(const QString& path) {
    static QMutex m;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&m);
    auto it = cache.constFind(path);
    if (it != cache.constEnd()) return *it;
    QString fam;
    if (QFileInfo::exists(path)) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) {
            const QStringList f = QFontDatabase::applicationFontFamilies(id);
            if (!f.isEmpty()) fam = f.front();
        }
    }
    cache.insert(path, fam);
    return fam;
}

QFont font_helvetica(Faccia faccia, double punti) {
    // Load every face, so the family resolves bold and italic to its own files.
    static const QString fam = [] {
        QString primo;
        for (Faccia f : {Faccia::Normale, Faccia::Grassetto, Faccia::Corsivo, Faccia::GrassettoCorsivo}) {
            const QString x = prima_famiglia(file_faccia(f));
            if (primo.isEmpty()) primo = x;
        }
        return primo;
    }();
    QFont f(fam.isEmpty() ? QStringLiteral("Helvetica") : fam);
    if (fam.isEmpty()) f.setStyleHint(QFont::SansSerif);
    f.setBold(faccia == Faccia::Grassetto || faccia == Faccia::GrassettoCorsivo);
    f.setItalic(faccia == Faccia::Corsivo || faccia == Faccia::GrassettoCorsivo);
    return prepara(f, punti, false);
}

QFont font_simboli(double punti) {
    static const QString fam = prima_famiglia(file_simboli());
    QFont f(fam.isEmpty() ? QStringLiteral("DejaVu Sans") : fam);
    return prepara(f, punti, true);
}

bool inizia_pdf_in_punti(QPdfWriter& writer, QPainter& p) {
    writer.setResolution(RISOLUZIONE_PDF);
    if (!p.begin(&writer)) return false;
    p.scale(UNITA_PER_PUNTO, UNITA_PER_PUNTO);
    return true;
}

double larghezza_testo(const QFont& font, const QString& testo) {
    double w = 0;
    for (const Pezzo& p : pezzi(font, testo))
        w += metriche(p.simbolo ? font_simboli(font.pointSizeF()) : font).horizontalAdvance(p.testo);
    return w / UNITA_PER_PUNTO;
}

double ascesa_testo(const QFont& font) { return metriche(font).ascent() / UNITA_PER_PUNTO; }
double discesa_testo(const QFont& font) { return metriche(font).descent() / UNITA_PER_PUNTO; }

void disegna_testo(QPainter& p, QPointF base, const QString& testo, const QFont& font) {
    // The font's size is the device's; the painter's scale only moves the text.
    const QPointF d = p.transform().map(base);
    const double sx = p.transform().m11();
    p.save();
    p.resetTransform();
    double x = d.x();
    for (const Pezzo& pz : pezzi(font, testo)) {
        const QFont f = pz.simbolo ? font_simboli(font.pointSizeF()) : font;
        p.setFont(f);
        p.drawText(QPointF(x, d.y()), pz.testo);
        x += metriche(f).horizontalAdvance(pz.testo) / UNITA_PER_PUNTO * sx;
    }
    p.restore();
}

void disegna_testo_a_destra(QPainter& p, QPointF base, const QString& testo, const QFont& font) {
    disegna_testo(p, QPointF(base.x() - larghezza_testo(font, testo), base.y()), testo, font);
}

}  // namespace zok::pdf
