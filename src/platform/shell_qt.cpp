#include "platform/shell_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

namespace zok {

bool ShellQt::apri_file(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool ShellQt::apri_url(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

void ShellQt::copia_appunti(const QString& testo) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(testo);
}

QString ShellQt::leggi_appunti() const {
    if (QClipboard* c = QGuiApplication::clipboard()) return c->text();
    return {};
}

void ShellQt::suono() { QApplication::beep(); }

}  // namespace zok
