#include "gui/traduzioni_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace zok {

namespace {
std::unique_ptr<QTranslator>& traduttore() {
    static std::unique_ptr<QTranslator> t;
    return t;
}
}  // namespace

QString cartella_traduzioni_qt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool installa_traduzioni_qt(const QString& lingua) {
    if (!QCoreApplication::instance()) return false;
    std::unique_ptr<QTranslator>& attuale = traduttore();
    if (attuale) {
        QCoreApplication::removeTranslator(attuale.get());
        attuale.reset();
    }
    const QString codice = lingua.trimmed().toLower();
    if (codice.isEmpty() || codice == u"en") return false;
    auto nuovo = std::make_unique<QTranslator>();
    // "qt" is the catalogue that pulls in qtbase and the other modules' texts.
    if (!nuovo->load(QLocale(codice), QStringLiteral("qt"), QStringLiteral("_"), cartella_traduzioni_qt()))
        return false;
    if (!QCoreApplication::installTranslator(nuovo.get())) return false;
    attuale = std::move(nuovo);
    return true;
}

}  // namespace zok
