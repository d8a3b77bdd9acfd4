// The worker runner: the job on a thread of its own, the result on the UI
// thread, a receiver that may go, the cancel flag, posts in order, failures,
// and the close of the program.
#include "utils/lavori.h"

#include "support/attendi.h"
#include "support/messaggi_qt.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace zok;
using zok::test::attendi;

namespace {

// Holds a job until the test lets it go.
struct Cancello {
    std::atomic<bool> aperto{false};
    std::atomic<bool> entrato{false};
    // Waits inside the job; false when the job was cancelled first.
    bool attendi_dentro(const ContestoLavoro& c) {
        entrato = true;
        for (int i = 0; i < 2000 && !aperto; ++i) {
            if (c.annullato()) return false;
            QThread::msleep(2);
        }
        return true;
    }
};

}  // namespace

TEST(Lavori, IlLavoroGiraAParteEIlRisultatoArrivaSulThreadUi) {
    QThread* thread_lavoro = nullptr;
    QThread* thread_consegna = nullptr;
    int valore = 0;
    bool finito = false;
    QObject destinatario;
    const Lavoro l = in_sottofondo(
        &destinatario,
        [&](const ContestoLavoro&) {
            thread_lavoro = QThread::currentThread();
            return 42;
        },
        [&](int v) {
            thread_consegna = QThread::currentThread();
            valore = v;
        },
        [&] { finito = true; });
    EXPECT_TRUE(l.attivo());
    ASSERT_TRUE(attendi([&] { return finito; }));
    EXPECT_EQ(valore, 42);
    EXPECT_NE(thread_lavoro, QCoreApplication::instance()->thread());
    EXPECT_EQ(thread_consegna, QCoreApplication::instance()->thread());
    EXPECT_FALSE(l.attivo());
    EXPECT_TRUE(attendi_lavori(2000));
    EXPECT_EQ(lavori_in_corso(), 0);
}

TEST(Lavori, UnDestinatarioDistruttoAnnullaEIlRisultatoNonArriva) {
    // Both ways a result can be lost: the receiver goes, or the caller cancels.
    for (const bool distruggi : {true, false}) {
        Cancello c;
        std::atomic<bool> visto_annullo{false}, visto_dal_thread{false};
        bool consegnato = false, finito = false;
        auto destinatario = std::make_unique<QObject>();
        const Lavoro l = in_sottofondo(
            destinatario.get(),
            [&](const ContestoLavoro& ctx) {
                c.attendi_dentro(ctx);
                visto_annullo = ctx.annullato();
                visto_dal_thread = lavoro_annullato();
                return QStringLiteral("tardi");
            },
            [&](QString) { consegnato = true; }, [&] { finito = true; });
        ASSERT_TRUE(attendi([&] { return c.entrato.load(); }));
        if (distruggi) destinatario.reset();
        else l.annulla();
        EXPECT_TRUE(l.annullato());
        ASSERT_TRUE(attendi([&] { return finito; }));
        EXPECT_TRUE(visto_annullo);
        EXPECT_TRUE(visto_dal_thread);  // what the HTTP client and the process runner read
        EXPECT_FALSE(consegnato);
        EXPECT_FALSE(l.attivo());
    }
    EXPECT_FALSE(lavoro_annullato());  // outside a job
}

TEST(Lavori, IPassiArrivanoInOrdinePrimaDelRisultatoESoloAUnDestinatarioVivo) {
    QStringList visti;
    bool finito = false;
    QObject destinatario;
    in_sottofondo(
        &destinatario,
        [&](const ContestoLavoro& ctx) {
            for (int i = 1; i <= 5; ++i) ctx.al_thread_ui([&visti, i] { visti << QString::number(i); });
            return QStringLiteral("fine");
        },
        [&](QString s) { visti << s; }, [&] { finito = true; });
    ASSERT_TRUE(attendi([&] { return finito; }));
    EXPECT_EQ(visti, (QStringList{"1", "2", "3", "4", "5", "fine"}));

    // Posts made after the receiver went are dropped.
    Cancello c;
    bool passo = false;
    finito = false;
    auto via = std::make_unique<QObject>();
    in_sottofondo(
        via.get(),
        [&](const ContestoLavoro& ctx) {
            c.attendi_dentro(ctx);
            ctx.al_thread_ui([&passo] { passo = true; });
        },
        [] {}, [&] { finito = true; });
    ASSERT_TRUE(attendi([&] { return c.entrato.load(); }));
    via.reset();
    c.aperto = true;
    ASSERT_TRUE(attendi([&] { return finito; }));
    EXPECT_FALSE(passo);
}

TEST(Lavori, UnLavoroCheFallisceNonConsegnaELoDiceNelleDiagnostiche) {
    test::MessaggiQt messaggi;
    bool consegnato = false, finito = false;
    in_sottofondo(
        nullptr, [](const ContestoLavoro&) -> int { throw std::runtime_error("disco sparito"); },
        [&](int) { consegnato = true; }, [&] { finito = true; });
    ASSERT_TRUE(attendi([&] { return finito; }));
    EXPECT_FALSE(consegnato);
    EXPECT_TRUE(messaggi.visti.join(u'\n').contains(QStringLiteral("disco sparito")));
}

TEST(Lavori, UnaConsegnaPuoAvviareIlLavoroSeguente) {
    // The per-QSO loops of the uploads chain one job after the other.
    QList<int> ordine;
    bool finito = false;
    QObject destinatario;
    std::function<void(int)> passo = [&](int i) {
        in_sottofondo(
            &destinatario, [i](const ContestoLavoro&) { return i; },
            [&](int v) {
                ordine << v;
                if (v < 4) passo(v + 1);
                else finito = true;
            });
    };
    passo(1);
    ASSERT_TRUE(attendi([&] { return finito; }));
    EXPECT_EQ(ordine, (QList<int>{1, 2, 3, 4}));
}

TEST(Lavori, LaChiusuraAnnullaTuttiELiAspetta) {
    Cancello a, b;
    bool consegnato = false;
    QObject destinatario;
    for (Cancello* c : {&a, &b})
        in_sottofondo(
            &destinatario, [c](const ContestoLavoro& ctx) { return c->attendi_dentro(ctx); },
            [&](bool) { consegnato = true; });
    ASSERT_TRUE(attendi([&] { return a.entrato && b.entrato; }));
    EXPECT_EQ(lavori_in_corso(), 2);
    EXPECT_TRUE(chiudi_lavori(5000));
    EXPECT_EQ(lavori_in_corso(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(consegnato);
}
