#pragma once
// Multicast tests run inside a network namespace of their own: the test
// program runs itself again there (unshare -rn), with loopback up and the
// multicast range routed through it, and only that test selected.
//
//   TEST(Suite, Nome) {
//       ZOK_IN_RETE_ISOLATA();
//       ... the test itself, inside the namespace ...
//   }

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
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

// The test running now, by the name --gtest_filter takes.
inline QString test_corrente() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    return t ? QString::fromLatin1(t->test_suite_name()) + u'.' + QString::fromLatin1(t->name()) : QString();
}

}  // namespace zok::test

// At the start of a test body: outside a namespace, runs this very test in
// one (or skips with the reason where none can be made) and returns.
#define ZOK_IN_RETE_ISOLATA()                                                              \
    if (!::zok::test::dentro_rete_isolata()) {                                             \
        const auto zok_esito = ::zok::test::esegui_in_rete_isolata(::zok::test::test_corrente()); \
        if (zok_esito.saltato) GTEST_SKIP() << zok_esito.uscita;                           \
        EXPECT_TRUE(zok_esito.passato) << zok_esito.uscita;                                \
        return;                                                                            \
    }
