#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <atomic>

namespace zok {

QString Shell::cartella_home() const { return QDir::homePath(); }

QString Shell::cartella_appdata() const {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QDir(cartella_home()).filePath(QStringLiteral(".config"));
#endif
}

QString Shell::cartella_programma() const {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString Shell::variabile(const QString& nome) const { return qEnvironmentVariable(nome.toLocal8Bit().constData()); }

// Without a desktop (the core alone) nothing can be opened or copied.
bool Shell::apri_file(const QString&) { return false; }
bool Shell::apri_url(const QString&) { return false; }
void Shell::copia_appunti(const QString&) {}
QString Shell::leggi_appunti() const { return {}; }
void Shell::suono() {}

namespace {
Shell g_base;
std::atomic<Shell*> g_shell{nullptr};
}  // namespace

Shell& shell() {
    Shell* s = g_shell.load();
    return s ? *s : g_base;
}

void imposta_shell(Shell* s) { g_shell.store(s); }

}  // namespace zok
