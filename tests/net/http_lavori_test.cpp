// The HTTP client inside a job of the worker runner: a cancelled job stops
// waiting for a stalled server at once, and one cancelled before its request
// sends nothing.
#include "net/http_get.h"
#include "utils/lavori.h"

#include "attendi.h"
#include "http_server.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::attendi;
using zok::test::ServerHttpLoopback;

namespace {

ServerHttpLoopback::Gestore fermo() {
    return [](const ServerHttpLoopback::Richiesta&) {
        ServerHttpLoopback::Risposta r;
        r.blocca = true;
        return r;
    };
}

}  // namespace

TEST(HttpNeiLavori, UnLavoroAnnullatoSmetteDiAttendereUnServerFermo) {
    ServerHttpLoopback srv(fermo());
    auto esito = std::make_shared<RispostaHttp>();
    bool consegnato = false, finito = false;
    const Lavoro l = in_sottofondo(
        nullptr,
        [esito, url = QUrl(srv.base() + QStringLiteral("/lento"))](const ContestoLavoro&) {
            ClientHttpQt client;
            *esito = client.get(url, {}, 60000);
            return true;
        },
        [&](bool) { consegnato = true; }, [&] { finito = true; });
    ASSERT_TRUE(attendi([&] { return srv.numero_richieste() == 1; }));
    l.annulla();
    // Long before the minute of its time-out.
    ASSERT_TRUE(attendi([&] { return finito; }, 5000));
    EXPECT_FALSE(consegnato);
    EXPECT_FALSE(esito->ok);
    EXPECT_EQ(esito->tipo, TipoErroreHttp::Annullato);
}

TEST(HttpNeiLavori, UnLavoroGiaAnnullatoNonInviaNulla) {
    ServerHttpLoopback srv(fermo());
    std::atomic<bool> parti{false};
    auto esito = std::make_shared<RispostaHttp>();
    bool finito = false;
    const Lavoro l = in_sottofondo(
        nullptr,
        [&parti, esito, url = QUrl(srv.base() + QStringLiteral("/mai"))](const ContestoLavoro&) {
            while (!parti) QThread::msleep(2);
            *esito = ClientHttpQt().get(url, {}, 60000);
        },
        [] {}, [&] { finito = true; });
    l.annulla();
    parti = true;
    ASSERT_TRUE(attendi([&] { return finito; }, 5000));
    EXPECT_EQ(esito->tipo, TipoErroreHttp::Annullato);
    QThread::msleep(50);
    EXPECT_EQ(srv.numero_richieste(), 0);
}

TEST(HttpNeiLavori, SenzaFinestreIlThreadPrincipaleNonESegnalato) {
    // The core programs (and the net tests) have no UI thread to protect.
    int segnalate = 0;
    const auto prima = imposta_sentinella_thread_ui([&](const QString&) { ++segnalate; });
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return ServerHttpLoopback::Risposta{}; });
    const RispostaHttp r = ClientHttpQt().get(QUrl(srv.base() + QStringLiteral("/ok")), {}, 5000);
    imposta_sentinella_thread_ui(prima);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(segnalate, 0);
}
