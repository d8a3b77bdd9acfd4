#include "utils/diagnostica.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <exception>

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

QMutex g_mutex;
QHash<QString, Ripetizioni> g_viste;
constexpr qint64 INTERVALLO_MS = 60 * 1000;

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
    static const QRegularExpression segreto(
        QStringLiteral("((?:pass(?:word)?|pswd|pwd|key|api_?key|token|secret)[a-z_]*\\s*[=:]\\s*)[^\\s&;,]+"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = testo;
    t.replace(query, QStringLiteral("\\1?…"));
    t.replace(segreto, QStringLiteral("\\1…"));
    return t;
}

void nota_eccezione(const QLoggingCategory& area, const char* contesto) {
    const QString cosa = testo_diagnostica(testo_eccezione());
    const QString chiave = QLatin1String(area.categoryName()) + u'|' + QString::fromUtf8(contesto) + u'|' + cosa;
    int taciute = 0;
    {
        const qint64 ora = QDateTime::currentMSecsSinceEpoch();
        QMutexLocker l(&g_mutex);
        Ripetizioni& r = g_viste[chiave];
        if (r.ultima_ms != 0 && ora - r.ultima_ms < INTERVALLO_MS) {
            ++r.taciute;
            return;
        }
        taciute = r.taciute;
        r = {ora, 0};
    }
    if (!area.isWarningEnabled()) return;
    if (taciute > 0)
        QMessageLogger(nullptr, 0, nullptr, area.categoryName()).warning().noquote()
            << contesto << "failed:" << cosa << QStringLiteral("(%1 more times in the last minute)").arg(taciute);
    else
        QMessageLogger(nullptr, 0, nullptr, area.categoryName()).warning().noquote() << contesto << "failed:" << cosa;
}

}  // namespace zok
