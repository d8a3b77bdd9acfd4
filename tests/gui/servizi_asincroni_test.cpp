// The windows never wait for a service on the UI thread: a request made there
// is reported, and one made in a job is not.
#include "net/http_get.h"
#include "utils/lavori.h"

#include "attendi.h"
#include "http_server.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::attendi;
using zok::test::ServerHttpLoopback;

TEST(ServiziAsincroni, UnaRichiestaSulThreadUiESegnalata) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return ServerHttpLoopback::Risposta{}; });
    QStringList segnalate;
    const auto prima = imposta_sentinella_thread_ui([&](const QString& host) { segnalate << host; });
    const QUrl url(srv.base() + QStringLiteral("/x"));
    EXPECT_TRUE(ClientHttpQt().get(url, {}, 5000).ok);  // it still works, but it is reported
    bool finito = false;
    in_sottofondo(
        nullptr, [url](const ContestoLavoro&) { return ClientHttpQt().get(url, {}, 5000).ok; },
        [](bool ok) { EXPECT_TRUE(ok); }, [&] { finito = true; });
    EXPECT_TRUE(attendi([&] { return finito; }));
    imposta_sentinella_thread_ui(prima);
    EXPECT_EQ(segnalate, QStringList{QStringLiteral("127.0.0.1")});
}
