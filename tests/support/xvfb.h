#pragma once
// For the tests that run a real X11 program: an Xvfb server on a free display,
// and an environment variable set for the life of an object.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtGlobal>

namespace zok::test {

// An Xvfb server on a free display, for the life of the object; `display`
// stays empty when it does not start. `schermo` is its screen, WxHxD.
struct Xvfb {
    QProcess p;
    QString display;
    explicit Xvfb(const QString& schermo = QStringLiteral("800x600x24")) {
        p.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), schermo, QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
        if (!p.waitForStarted(5000)) return;
        QByteArray out;
        while (!out.contains('\n') && p.waitForReadyRead(5000)) out += p.readAllStandardOutput();
        if (!out.trimmed().isEmpty()) display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~Xvfb() {
        p.terminate();
        if (!p.waitForFinished(3000)) p.kill();
        p.waitForFinished(1000);
    }
};

// Sets an environment variable for the life of the object, then puts back
// what was there (or unsets it).
struct VariabileAmbiente {
    QByteArray nome, prima;
    bool c_era;
    VariabileAmbiente(const char* n, const QString& v)
        : nome(n), prima(qgetenv(n)), c_era(qEnvironmentVariableIsSet(n)) {
        qputenv(n, v.toLocal8Bit());
    }
    ~VariabileAmbiente() {
        if (c_era) qputenv(nome.constData(), prima);
        else qunsetenv(nome.constData());
    }
};

}  // namespace zok::test
