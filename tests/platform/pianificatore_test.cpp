// Deferred actions: the manual scheduler that tests drive, and the timer one
// the program runs on, cancellation and owners that go first included.
#include "platform/pianificatore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zok;

TEST(PianificatoreManuale, OrdineScadenzeEAnnullamento) {
    PianificatoreManuale p;
    QObject owner;
    QStringList fatto;
    const AfterHandle a = after(&owner, 300, [&] { fatto << "a300"; });
    after(&owner, 100, [&] { fatto << "b100"; });
    after(&owner, 100, [&] { fatto << "c100"; });
    const AfterHandle d = after(&owner, 200, [&] { fatto << "d200"; });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, d);
    after_cancel(d);
    after_cancel(0);  // nothing pending: no effect
    p.avanza(99);
    EXPECT_TRUE(fatto.isEmpty());
    p.avanza(1);
    EXPECT_EQ(fatto, (QStringList{"b100", "c100"}));
    EXPECT_EQ(p.in_attesa(), 1);
    EXPECT_EQ(p.scadenza(a), 300);
    p.avanza(1000);
    EXPECT_EQ(fatto, (QStringList{"b100", "c100", "a300"}));
    EXPECT_EQ(p.in_attesa(), 0);
    EXPECT_EQ(p.scadenza(a), -1);
}

TEST(PianificatoreManuale, AzioniCheRipianificanoNelloStessoIntervallo) {
    PianificatoreManuale p;
    QObject owner;
    int giri = 0;
    std::function<void()> poll = [&] {
        ++giri;
        after(&owner, 1000, poll);
    };
    after(&owner, 1000, poll);
    p.avanza(3500);
    EXPECT_EQ(giri, 3);
    EXPECT_EQ(p.adesso(), 3500);
    p.avanza(500);
    EXPECT_EQ(giri, 4);
}

TEST(PianificatoreManuale, OwnerDistruttoEEccezioniContenute) {
    PianificatoreManuale p;
    bool eseguita = false, dopo = false;
    {
        QObject owner;
        after(&owner, 10, [&] { eseguita = true; });
    }
    QObject vivo;
    after(&vivo, 5, [] { throw std::runtime_error("x"); });
    after(&vivo, 20, [&] { dopo = true; });
    EXPECT_EQ(p.in_attesa(), 2);
    p.avanza(50);
    EXPECT_FALSE(eseguita);
    EXPECT_TRUE(dopo);
}

namespace {
bool attendi(const std::function<bool()>& cond, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}
}  // namespace

TEST(PianificatoreTimer, EseguitaSulThreadDellOwnerAncheDaUnWorker) {
    QObject owner;
    int n = 0;
    QThread* dove = nullptr;
    after(&owner, 0, [&] { ++n; });
    std::thread([&] { after(&owner, 0, [&] { ++n; dove = QThread::currentThread(); }); }).join();
    ASSERT_TRUE(attendi([&] { return n == 2; }));
    EXPECT_EQ(dove, owner.thread());
}

TEST(PianificatoreTimer, AnnullataNonParteEOwnerDistruttoNonParte) {
    bool annullata = false, orfana = false, testimone = false;
    QObject owner;
    const AfterHandle h = after(&owner, 20, [&] { annullata = true; });
    after_cancel(h);
    {
        auto o = std::make_unique<QObject>();
        after(o.get(), 20, [&] { orfana = true; });
    }
    after(&owner, 60, [&] { testimone = true; });
    ASSERT_TRUE(attendi([&] { return testimone; }));
    EXPECT_FALSE(annullata);
    EXPECT_FALSE(orfana);
}
