#include "platform/aspetto.h"

#include "platform/shell.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace zok {

namespace {

// Value of `chiave` in `[sezione]` of an ini-like file (GTK and KDE write
// plain key=value lines; QSettings would mangle KDE's comma lists).
QString valore_ini(const QString& path, const QString& sezione, const QString& chiave) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    QString corrente;
    while (!in.atEnd()) {
        const QString riga = in.readLine().trimmed();
        if (riga.startsWith(u'[') && riga.endsWith(u']')) {
            corrente = riga.mid(1, riga.size() - 2);
            continue;
        }
        if (corrente.compare(sezione, Qt::CaseInsensitive) != 0) continue;
        const qsizetype eq = riga.indexOf(u'=');
        if (eq > 0 && riga.left(eq).trimmed() == chiave) return riga.mid(eq + 1).trimmed();
    }
    return {};
}

bool nome_scuro(const QString& nome) { return nome.contains(QLatin1String("dark"), Qt::CaseInsensitive); }

}  // namespace

bool sistema_scuro_da(const QString& cfg, const QString& gtk_theme) {
    if (!gtk_theme.isEmpty()) return nome_scuro(gtk_theme);
    for (const char* v : {"gtk-4.0", "gtk-3.0"}) {
        const QString ini = QDir(cfg).filePath(QString::fromLatin1(v) + QStringLiteral("/settings.ini"));
        const QString pref = valore_ini(ini, QStringLiteral("Settings"), QStringLiteral("gtk-application-prefer-dark-theme"));
        if (pref == u"1" || pref.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        const QString tema = valore_ini(ini, QStringLiteral("Settings"), QStringLiteral("gtk-theme-name"));
        if (!tema.isEmpty()) return nome_scuro(tema);
    }
    const QString kde = QDir(cfg).filePath(QStringLiteral("kdeglobals"));
    const QString schema = valore_ini(kde, QStringLiteral("General"), QStringLiteral("ColorScheme"));
    if (!schema.isEmpty()) return nome_scuro(schema);
    const QString sfondo = valore_ini(kde, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
    const QStringList rgb = sfondo.split(u',');
    if (rgb.size() >= 3) {
        const QColor c(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
        return c.lightness() < 128;
    }
    return false;
}

bool sistema_scuro() {
#ifdef Q_OS_WIN
    QSettings reg(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
                  QSettings::NativeFormat);
    return reg.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    return sistema_scuro_da(shell().cartella_appdata(), shell().variabile(QStringLiteral("GTK_THEME")));
#endif
}

}  // namespace zok
