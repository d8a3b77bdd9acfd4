// Return and keypad Enter in the Add QSO window, pressed as the operator
// presses them: real input events (xdotool) on a real X server (Xvfb). An
// open band or mode list takes the key to choose its item and nothing else;
// anywhere else the key logs the QSO.
//
// The window runs in a child process of this same test program on the xcb
// platform (the other window tests run offscreen); the child writes what the
// window holds into a state file ten times a second.
#include "gui/add_qso_window.h"
#include "gui/main_window.h"

#include "ambiente_finestra.h"
#include "support/attendi.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace zok;

namespace {

const char* const VAR_STATO = "ZOK_TASTI_STATO";

// The child's last line: the points to click and what the window holds, with
// the line's number `n` and the object name of the focus widget `fuoco`.
QHash<QString, QString> leggi_stato(const QString& file) {
    QFile f(file);
    QHash<QString, QString> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QString& parola : QString::fromUtf8(f.readAll()).split(u' ', Qt::SkipEmptyParts)) {
        const int i = parola.indexOf(u'=');
        if (i > 0) out.insert(parola.left(i), parola.mid(i + 1).trimmed());
    }
    return out;
}

struct Figlio {
    test::Xvfb x{QStringLiteral("1600x1000x24")};
    test::CartellaTemp tmp;
    QString stato = tmp.path(QStringLiteral("stato.txt"));
    QProcess p;

    bool avvia() {
        if (x.display.isEmpty()) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QString::fromLatin1(VAR_STATO), stato);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AddQsoTastiReali.DISABLED_FinestraDelFiglio")});
        return p.waitForStarted(5000) && attendi([&] { return leggi_stato(stato).contains(QStringLiteral("call_x")); });
    }
    bool attendi(const std::function<bool()>& c, int ms = 15000) { return test::attendi(c, ms); }
    QHash<QString, QString> s() { return leggi_stato(stato); }
    std::string v(const char* chiave) { return s().value(QLatin1String(chiave)).toStdString(); }
    QPoint punto(const char* nome) {
        const QHash<QString, QString> v = s();
        return {v.value(QStringLiteral("%1_x").arg(QLatin1String(nome))).toInt(),
                v.value(QStringLiteral("%1_y").arg(QLatin1String(nome))).toInt()};
    }
    void xdotool(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        QProcess xd;
        xd.setProcessEnvironment(env);
        xd.start(QStringLiteral("xdotool"), args);
        xd.waitForFinished(10000);

    }
    void clic(const char* nome) {
        const QPoint q = punto(nome);
        xdotool({QStringLiteral("mousemove"), QString::number(q.x()), QString::number(q.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    // The list gets the focus from the entry beside it (Shift+Tab: a click
    // on the list itself would open and, on a loaded machine, maybe close it
    // again), then F4 opens it.
    bool apri_lista(const char* nome) {
        clic(QByteArray(nome) == "banda" ? "freq" : "sat");
        tasti({QStringLiteral("shift+Tab")});
        const QString lista = QByteArray(nome) == "banda" ? QStringLiteral("aq_banda") : QStringLiteral("aq_modo");
        if (!attendi([&] { return s().value(QStringLiteral("fuoco")) == lista; })) return false;
        tasti({QStringLiteral("F4")});
        return true;
    }
    void tasti(const QStringList& k) { xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + k); }
    void scrivi(const QString& t) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), t}); }
    // The state once the window has taken what was sent to it: three more
    // turns of the child's loop, each of which handles every pending event.
    QHash<QString, QString> fermo() {
        const int da = s().value(QStringLiteral("n")).toInt();
        attendi([&] { return s().value(QStringLiteral("n")).toInt() >= da + 3; });
        return s();
    }
    ~Figlio() {
        QFile(stato + QStringLiteral(".fine")).open(QIODevice::WriteOnly);
        if (!p.waitForFinished(10000)) p.kill();
    }
};

}  // namespace

TEST(AddQsoTastiReali, InvioInUnaListaApertaSceglieSoltanto) {
    for (const char* prog : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(prog)).isEmpty())
            GTEST_SKIP() << prog << " is not installed (Debian packages xvfb and xdotool)";
    Figlio f;
    ASSERT_TRUE(f.avvia()) << "the window did not come up under Xvfb";
    ASSERT_EQ(f.v("banda"), "20m");

    f.clic("call");
    f.scrivi(QStringLiteral("DL1ABC/P"));
    ASSERT_TRUE(f.attendi([&] { return f.s().value("call") == "DL1ABC/P"; })) << "the call reads " << f.v("call");

    struct Caso {
        const char* lista;
        const char* tasto;
        const char* sposta;
        const char* variabile;
        const char* atteso;
    } casi[] = {
        {"banda", "Return", "Up", "banda", "30m"},   // 20m, Up: 30m
        {"banda", "KP_Enter", "Up", "banda", "40m"},
        {"modo", "Return", "Down", "modo", "CW"},    // SSB, Down: CW
        {"modo", "KP_Enter", "Down", "modo", "FT8"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.lista) + " list, " + c.tasto);
        ASSERT_TRUE(f.apri_lista(c.lista)) << "the list did not get the focus: " << f.v("fuoco");
        ASSERT_TRUE(f.attendi([&] { return f.s().value("popup") == "1"; })) << "the list did not open";
        f.fermo();
        f.tasti({QString::fromLatin1(c.sposta), QString::fromLatin1(c.tasto)});
        ASSERT_TRUE(f.attendi([&] { return f.s().value("popup") == "0"; }));
        f.fermo();
        EXPECT_EQ(f.v(c.variabile), c.atteso);
        EXPECT_EQ(f.v("log"), "0") << "the key that chose the item also logged the QSO";
        EXPECT_EQ(f.v("call"), "DL1ABC/P");
    }
    // Return in the call entry, and keypad Enter in the RST entry, log.
    f.clic("call");
    f.tasti({QStringLiteral("Return")});
    ASSERT_TRUE(f.attendi([&] { return f.s().value("log") == "1"; }));
    f.fermo();
    EXPECT_EQ(f.v("ultimo"), "DL1ABC/P,40m,FT8");
    f.scrivi(QStringLiteral("SV1ABC"));
    ASSERT_TRUE(f.attendi([&] { return f.s().value("call") == "SV1ABC"; })) << "the call reads " << f.v("call");
    f.clic("rst");
    f.tasti({QStringLiteral("KP_Enter")});
    ASSERT_TRUE(f.attendi([&] { return f.s().value("log") == "2"; }));
    f.fermo();
    EXPECT_EQ(f.v("ultimo"), "SV1ABC,40m,FT8");
}

// The child: the window itself, on the X server its parent started.
TEST(AddQsoTastiReali, DISABLED_FinestraDelFiglio) {
    const QString stato = qEnvironmentVariable(VAR_STATO);
    if (stato.isEmpty()) GTEST_SKIP() << "run by AddQsoTastiReali.InvioInUnaListaApertaSceglieSoltanto";
    test::AmbienteFinestra amb;
    amb.app.entry_owner->setText(QStringLiteral("QA1AA"));
    amb.app.apri_aggiungi_qso();
    AddQsoWindow* w = amb.app._aggiungi_qso_dlg.data();
    ASSERT_TRUE(w);
    w->move(0, 0);
    w->show();
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(test::attendi([&] { return w->isActiveWindow(); }, 10000));
    const auto centro = [](QWidget* x) { return x->mapToGlobal(x->rect().center()); };
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (!QFile::exists(stato + QStringLiteral(".fine")) && t.elapsed() < 120000) {
        const QPoint c = centro(w->_aq_call), b = centro(w->_aq_freq), m = centro(w->_aq_sat), r = centro(w->e_rst_tx);
        QString ultimo;
        if (!amb.app.qsos_caricati.isEmpty()) {
            const QsoRecord& q = *amb.app.qsos_caricati.last();
            ultimo = q.get(u"call") + u',' + q.get(u"band") + u',' + q.get(u"mode");
        }
        const QString riga =
            QStringLiteral("call_x=%1 call_y=%2 freq_x=%3 freq_y=%4 sat_x=%5 sat_y=%6 rst_x=%7 rst_y=%8 "
                           "log=%9 banda=%10 modo=%11 popup=%12 call=%13 ultimo=%14 n=%15 fuoco=%16\n")
                .arg(c.x()).arg(c.y()).arg(b.x()).arg(b.y()).arg(m.x()).arg(m.y()).arg(r.x()).arg(r.y())
                .arg(amb.app.qsos_caricati.size())
                .arg(w->_aq_var_banda->get(), w->_aq_var_modo->get(),
                     QApplication::activePopupWidget() ? QStringLiteral("1") : QStringLiteral("0"),
                     w->_aq_call->text(), ultimo, QString::number(++n),
                     QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
        QFile f(stato + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(riga.toUtf8());
            f.close();
            std::rename(QFile::encodeName(stato + QStringLiteral(".tmp")).constData(), QFile::encodeName(stato).constData());
        }
        test::attendi([] { return false; }, 100);
    }
    delete w;
}
