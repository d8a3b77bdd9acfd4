// The event-loop latency probe the window tests use: it sees a blocked UI
// thread, and stays quiet while the loop runs freely.
#include "attendi.h"
#include "sonda_latenza.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using zok::test::SondaLatenza;

namespace {
// Runs the event loop for `ms`.
void gira(int ms) {
    QElapsedTimer t;
    t.start();
    zok::test::attendi([&] { return t.elapsed() >= ms; }, ms + 1000);
}
}  // namespace

TEST(SondaLatenza, UnCicloLiberoNonHaBuchi) {
    SondaLatenza sonda;
    gira(300);
    EXPECT_GT(sonda.battiti(), 10);
    EXPECT_LE(sonda.peggiore_ms(), zok::test::BUCO_MASSIMO_MS);
}

TEST(SondaLatenza, VedeIlThreadBloccato) {
    SondaLatenza sonda;
    gira(50);
    // A handler that holds the UI thread, as a blocking port read would.
    QTimer::singleShot(10, [] { QThread::msleep(150); });
    gira(200);
    EXPECT_GE(sonda.peggiore_ms(), 140);
    // Measured again from now, the loop is free.
    sonda.azzera();
    gira(100);
    EXPECT_LE(sonda.peggiore_ms(), zok::test::BUCO_MASSIMO_MS);
}

TEST(SondaLatenza, IlBucoAncoraApertoConta) {
    SondaLatenza sonda;
    sonda.azzera();
    QThread::msleep(80);  // no event handled at all
    EXPECT_EQ(sonda.battiti(), 0);
    EXPECT_GE(sonda.peggiore_ms(), 80);
}
