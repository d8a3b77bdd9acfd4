#include "utils/diagnostica.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <exception>
#include <utility>

namespace zok {

Q_LOGGING_CATEGORY(zok_log, "zok.log", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_rig, "zok.rig", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_net, "zok.net", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_live, "zok.live", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_sat, "zok.sat", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_pdf, "zok.pdf", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_awards, "zok.awards", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_gui, "zok.gui", QtInfoMsg)
Q_LOGGING_CATEGORY(zok_lavori, "zok.lavori", QtInfoMsg)

namespace {

struct Ripetizioni {
    qint64 ultima_ms = 0;
    int taciute = 0;
};

// Lines of one context in the current minute: a loop whose failures differ
// each time (a line number, a datagram) still says only a few.
struct Finestra {
    qint64 inizio_ms = 0;
    int righe = 0;
    int taciute = 0;
};

QMutex g_mutex;
QHash<QString, Ripetizioni> g_viste;
QHash<QString, Finestra> g_finestre;
constexpr qint64 INTERVALLO_MS = 60 * 1000;
constexpr int RIGHE_PER_CONTESTO = 10;
constexpr qsizetype MAX_VISTE = 2000;

QString testo_eccezione() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

}  // namespace

QString testo_diagnostica(const QString& testo) {
    static const QRegularExpression query(QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://[^\\s?#]*)[?#][^\\s]*"));
    // Also the JSON form ("qrz_password": "…") of a settings or profiles file.
    static const QRegularExpression segreto(
        QStringLiteral("((?:pass(?:word)?|pswd|pwd|key|api_?key|token|secret)[a-z_]*\"?\\s*[=:]\\s*\"?)[^\\s&;,\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    // A JSON parser quotes the text it stopped at, which may be a credential.
    static const QRegularExpression letto(QStringLiteral("(last read: ).*$"));
    QString t = testo;
    t.replace(query, QStringLiteral("\\1?…"));
    t.replace(segreto, QStringLiteral("\\1…"));
    t.replace(letto, QStringLiteral("\\1…"));
    return t;
}

void dimentica_guasti_visti() {
    QMutexLocker l(&g_mutex);
    g_viste.clear();
    g_finestre.clear();
}

void nota_eccezione(const QLoggingCategory& area, const char* contesto) {
    nota_guasto(area, contesto, testo_eccezione());
}

void nota_guasto(const QLoggingCategory& area, const char* contesto, const QString& testo) {
    const QString cosa = testo_diagnostica(testo);
    const QString chiave = QLatin1String(area.categoryName()) + u'|' + QString::fromUtf8(contesto) + u'|' + cosa;
    int taciute = 0;
    {
        const qint64 ora = QDateTime::currentMSecsSinceEpoch();
        QMutexLocker l(&g_mutex);
        const auto vista = g_viste.find(chiave);
        if (vista != g_viste.end() && ora - vista->ultima_ms < INTERVALLO_MS) {
            ++vista->taciute;
            return;
        }
        Finestra& f = g_finestre[QLatin1String(area.categoryName()) + u'|' + QString::fromUtf8(contesto)];
        if (ora - f.inizio_ms >= INTERVALLO_MS) {
            f.inizio_ms = ora;
            f.righe = 0;
        }
        if (f.righe >= RIGHE_PER_CONTESTO) {
            ++f.taciute;
            return;
        }
        ++f.righe;
        taciute = (vista != g_viste.end() ? vista->taciute : 0) + std::exchange(f.taciute, 0);
        if (g_viste.size() >= MAX_VISTE)
            g_viste.removeIf([ora](QHash<QString, Ripetizioni>::iterator v) { return ora - v->ultima_ms >= INTERVALLO_MS; });
        g_viste.insert(chiave, {ora, 0});
    }
    if (!area.isWarningEnabled()) return;
    if (taciute > 0)
        QMessageLogger(nullptr, 0, nullptr, area.categoryName()).warning().noquote()
            << contesto << "failed:" << cosa << QStringLiteral("(%1 more times in the last minute)").arg(taciute);
    else
        QMessageLogger(nullptr, 0, nullptr, area.categoryName()).warning().noquote() << contesto << "failed:" << cosa;
}

}  // namespace zok
