// Certificate checks stay on: a server with a throwaway certificate is refused
// with a clear message and sees no request, unless the test trusts that very
// certificate through the client's test-only authorities; a trusted
// certificate for another host name is refused all the same.
#include "net/uploaders.h"
#include "http_server.h"
#include "messaggi_qt.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace zok;
using zok::test::MessaggiQt;
using zok::test::CertificatoProva;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString PASSWORD = QStringLiteral("p@ss w+rd&x");

std::optional<CertificatoProva> certificato(const QTemporaryDir& dir, const QString& nome = QStringLiteral("127.0.0.1")) {
    QString errore;
    auto c = CertificatoProva::crea(dir.path(), &errore, nome);
    EXPECT_TRUE(c.has_value()) << errore.toStdString();
    return c;
}

ServerHttpLoopback::Gestore report() {
    return [](const Richiesta&) { return Risposta{200, "OK", {}, "<eoh><CALL:4>K1AB<eor>"}; };
}

}  // namespace

TEST(Https, CertificatoNonAttendibileRifiutato) {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl (Debian package openssl) is not installed";
    QTemporaryDir dir;
    const auto cert = certificato(dir);
    ASSERT_TRUE(cert);
    ServerHttpLoopback srv(report(), &*cert);
    ASSERT_TRUE(srv.base().startsWith(QStringLiteral("https://")));

    // The program's client: the system's authorities only.
    MessaggiQt messaggi;
    ClientHttpQt sistema;
    LotwDownloader d(QStringLiteral("IK1ABC"), PASSWORD, srv.base(), &sistema);
    const EsitoDownload e = d.download();
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.msg.startsWith(QStringLiteral("Connessione sicura con 127.0.0.1 rifiutata: "))) << e.msg.toStdString();
    EXPECT_FALSE(e.msg.contains(PASSWORD));
    EXPECT_FALSE(e.msg.contains(QStringLiteral("lotwreport")));
    EXPECT_EQ(srv.numero_richieste(), 0);  // the login never left the client

    // The same refusal reaches a POST client with its own text.
    ClublogUploader c(QStringLiteral("a@b.c"), PASSWORD, QStringLiteral("IK1ABC"), QString(), srv.base(), &sistema);
    const UploadResult u = c.upload_qso_realtime(QsoRecord{{"call", "K1AB"}});
    EXPECT_FALSE(u.ok);
    EXPECT_TRUE(u.msg.startsWith(QStringLiteral("Connessione sicura con 127.0.0.1 rifiutata"))) << u.msg.toStdString();
    EXPECT_EQ(srv.numero_richieste(), 0);
    for (const QString& m : MessaggiQt::visti) {
        EXPECT_FALSE(m.contains(PASSWORD)) << m.toStdString();
        EXPECT_FALSE(m.contains(QString::fromLatin1(uploaders::codifica_form(PASSWORD)))) << m.toStdString();
    }
}

TEST(Https, CertificatoDellaProvaAttendibileSoloSeIndicato) {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl (Debian package openssl) is not installed";
    QTemporaryDir dir;
    const auto cert = certificato(dir);
    ASSERT_TRUE(cert);
    ServerHttpLoopback srv(report(), &*cert);
    ClientHttpQt fidato({cert->certificato});
    LotwDownloader d(QStringLiteral("IK1ABC"), PASSWORD, srv.base(), &fidato);
    const EsitoDownload e = d.download();
    EXPECT_TRUE(e.ok) << e.msg.toStdString();
    ASSERT_EQ(srv.numero_richieste(), 1);
    EXPECT_EQ(srv.richieste().first().percorso, "/lotwuser/lotwreport.adi");

    // Trusted, but issued to another host: refused all the same.
    QTemporaryDir altra;
    const auto altro = certificato(altra, QStringLiteral("lotw.example"));
    ASSERT_TRUE(altro);
    ServerHttpLoopback srv2(report(), &*altro);
    ClientHttpQt fidato2({altro->certificato});
    const EsitoDownload e2 = LotwDownloader(QStringLiteral("IK1ABC"), PASSWORD, srv2.base(), &fidato2).download();
    EXPECT_FALSE(e2.ok);
    EXPECT_TRUE(e2.msg.startsWith(QStringLiteral("Connessione sicura con 127.0.0.1 rifiutata"))) << e2.msg.toStdString();
    EXPECT_EQ(srv2.numero_richieste(), 0);
}
