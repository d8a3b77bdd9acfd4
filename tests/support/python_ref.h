#pragma once
// Runs Debian's /usr/bin/python3 for tests that compare against a reference
// Python module. Each helper answers an empty optional when python3 or the
// module is absent, so the caller can skip with the reason.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok::test {

inline const QString PYTHON3 = QStringLiteral("/usr/bin/python3");

struct EsitoPython {
    int codice = -1;
    QByteArray out;
    QByteArray err;
};

// Runs python3 with `argomenti`, feeding `input` on standard input.
inline std::optional<EsitoPython> esegui_python(const QStringList& argomenti, const QByteArray& input = {},
                                                int timeout_ms = 120000) {
    QProcess p;
    p.start(PYTHON3, argomenti);
    if (!p.waitForStarted(10000)) return std::nullopt;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
        return std::nullopt;
    }
    EsitoPython e;
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = p.readAllStandardOutput();
    e.err = p.readAllStandardError();
    return e;
}

// True when `modulo` imports under /usr/bin/python3.
inline bool modulo_python_presente(const QString& modulo) {
    const auto e = esegui_python({QStringLiteral("-c"), QStringLiteral("import ") + modulo});
    return e && e->codice == 0;
}

}  // namespace zok::test
