#pragma once
// A virtual serial-port pair made by socat, as the station has one between
// SDR Console and the logbook: two pty links in a folder, `radio` for the
// rig's side and `app` for the program's. The test starts it and it ends
// with the object; presente() says whether socat is installed.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

namespace zok::test {

class CoppiaSocat {
public:
    explicit CoppiaSocat(const QString& cartella)
        : radio(cartella + QStringLiteral("/radio")), app(cartella + QStringLiteral("/app")) {}
    ~CoppiaSocat() { ferma(); }
    CoppiaSocat(const CoppiaSocat&) = delete;
    CoppiaSocat& operator=(const CoppiaSocat&) = delete;
    static bool presente() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }
    bool avvia() {
        m_p.setStandardOutputFile(QProcess::nullDevice());
        m_p.setStandardErrorFile(QProcess::nullDevice());
        m_p.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + radio,
                                            QStringLiteral("pty,raw,echo=0,link=") + app});
        if (!m_p.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(radio) || !QFileInfo::exists(app)) {
            if (t.elapsed() > 5000) return false;
            QThread::msleep(10);
        }
        return true;
    }
    void ferma() {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.terminate();
        if (!m_p.waitForFinished(3000)) {
            m_p.kill();
            m_p.waitForFinished(3000);
        }
        QFile::remove(radio);
        QFile::remove(app);
    }
    const QString radio, app;

private:
    QProcess m_p;
};

}  // namespace zok::test
