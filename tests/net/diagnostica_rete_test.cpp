// Failures of the online services leave a line to read on standard error,
// with no credential in it, and a failing loop says so once a minute.
#include "net/uploaders.h"
#include "http_server.h"
#include "messaggi_qt.h"

#include <gtest/gtest.h>

using namespace zok;
using zok::test::MessaggiQt;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString CHIAVE = QStringLiteral("CHIAVE-segreta-42");

QsoRecord un_qso() {
    QsoRecord q;
    q.set(u"call", QStringLiteral("DL1AB"));
    q.set(u"qso_date", QStringLiteral("20240301"));
    q.set(u"time_on", QStringLiteral("1200"));
    q.set(u"band", QStringLiteral("20m"));
    q.set(u"mode", QStringLiteral("SSB"));
    return q;
}

}  // namespace

TEST(DiagnosticaRete, UnUploadFallitoLasciaUnAvvisoSenzaLaChiave) {
    // A careless server that writes the whole request back, in the reason
    // phrase as well.
    ServerHttpLoopback srv([](const Richiesta& r) {
        const QByteArray eco = r.percorso + "?" + r.query + " " + r.corpo;
        return Risposta{500, "Error " + eco.left(200), {}, "<error>" + eco + "</error>"};
    });
    MessaggiQt m;
    CloudlogUploader c(srv.base(), CHIAVE, QStringLiteral("7"));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(c.upload_qso(un_qso()).ok);
    ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
    EXPECT_EQ(m.visti[0].toStdString(), "HTTP request failed: 127.0.0.1: HTTP 500");
    EXPECT_EQ(m.categorie[0], QStringLiteral("zok.net"));
    for (const QString& v : m.visti) EXPECT_FALSE(v.contains(CHIAVE)) << v.toStdString();
}

TEST(DiagnosticaRete, UnServizioIrraggiungibileDiceIlPerche) {
    Risposta fermo;
    fermo.blocca = true;
    ServerHttpLoopback srv([&](const Richiesta&) { return fermo; });
    MessaggiQt m;
    CloudlogUploader c(srv.base(), CHIAVE, QStringLiteral("7"));
    c.timeout_prova_ms = 300;
    EXPECT_FALSE(c.upload_qso(un_qso()).ok);
    ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
    EXPECT_EQ(m.visti[0].toStdString(), "HTTP request failed: 127.0.0.1: time-out dopo 0.3 s");
}
