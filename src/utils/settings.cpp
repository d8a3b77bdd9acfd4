#include "utils/settings.h"

#include "platform/shell.h"

#include <QDir>
#include <QFile>

namespace zok {

namespace {
bool scrivibile(const QString& cartella) {
    if (cartella.isEmpty() || !QDir().mkpath(cartella)) return false;
    QFile probe(QDir(cartella).filePath(QStringLiteral(".adif_zok_probe")));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.close();
    probe.remove();
    return true;
}
}  // namespace

QString cartella_dati() {
    const QString prog = shell().cartella_programma();
    if (scrivibile(prog)) return prog;
    const QString appdata = shell().cartella_appdata();
    if (!appdata.isEmpty()) {
        const QString c = QDir(appdata).filePath(QStringLiteral("ADIF_ZOK"));
        if (scrivibile(c)) return c;
    }
    const QString home = QDir(shell().cartella_home()).filePath(QStringLiteral(".adif_zok"));
    QDir().mkpath(home);
    return home;
}

}  // namespace zok
