#pragma once
// Multicast tests run inside a network namespace of their own: the test
// program runs itself again there (unshare -rn), with loopback up and the
// multicast range routed through it, and only the named test selected.
//
//   if (!test::dentro_rete_isolata()) {
//       const auto r = test::esegui_in_rete_isolata("Suite.Nome");
//       if (r.saltato) GTEST_SKIP() << r.uscita;
//       EXPECT_TRUE(r.passato) << r.uscita;
//       return;
//   }
//   ... the test itself ...

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <string>

namespace zok::test {

inline bool dentro_rete_isolata() { return qEnvironmentVariableIsSet("ZOK_DENTRO_NETNS"); }

struct EsitoReteIsolata {
    bool saltato = false;  // no namespace could be made here (the reason is in uscita)
    bool passato = false;
    std::string uscita;
};

inline EsitoReteIsolata esegui_in_rete_isolata(const QString& test, int massimo_ms = 60000) {
    EsitoReteIsolata r;
    const QString unshare = QStringLiteral("/usr/bin/unshare");
    if (!QFileInfo::exists(unshare)) {
        r.saltato = true;
        r.uscita = "unshare (util-linux) is not installed";
        return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOK_DENTRO_NETNS", "1");
    env.insert("PATH", env.value("PATH") + ":/usr/sbin:/sbin");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(unshare, {"-rn", "sh", "-c",
                      "ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo && "
                      "exec \"$0\" --gtest_filter=\"$1\"",
                      QCoreApplication::applicationFilePath(), test});
    if (!p.waitForFinished(massimo_ms)) p.kill();
    const QByteArray out = p.readAll();
    r.uscita = out.toStdString();
    if (p.exitCode() != 0 && !out.contains("[  FAILED  ]") &&
        (out.contains("unshare") || out.contains("Operation not permitted") || out.contains("RTNETLINK"))) {
        r.saltato = true;
        r.uscita = "cannot make a network namespace here: " + r.uscita;
        return r;
    }
    r.passato = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && out.contains("[  PASSED  ] 1 test");
    return r;
}

}  // namespace zok::test
