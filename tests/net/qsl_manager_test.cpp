#include "net/qsl_manager.h"

#include "support/http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <thread>

using namespace zok;
using namespace zok::qsl_manager;
using zok::test::ServerHttpLoopback;

namespace {

// A result page shaped like the site's: a header row, links and bold around
// calls, mixed-case tags, several years, notes with tags and line breaks.
const char* const PAGINA = R"(<html><body>
<table border=1>
<tr><TD><b>Call</b></TD><TD>Manager</TD><TD>Year</TD><TD>Notes</TD></tr>
<tr><td class="c"><a href="man.php?c=VP8ABC"><B>VP8ABC</B></a></td>
    <td><a href="x">G3ABC</a></td> <td> 2019 </td><td>  old route  </td></tr>
<tr><Td ALIGN=left>vp8abc</Td><tD>m0xyz</tD><TD>2021</TD><TD><i>via</i> <a href="http://x">web</a>,
only direct<br>no bureau
</TD></tr>
<tr><td>VP8ABC/P</td><td>EA5ZZ</td><td>2022</td><td>portable</td></tr>
<tr><td>VP8ABC</td><td>M0XYZ</td><td>21</td><td>short year: not a row</td></tr>
<tr><td>VP8ABC</td><td>K1 XX</td><td>2022</td><td>blank in manager: not a row</td></tr>
<tr><td>VP8ABC</td><td>EB7AA</td><td>2023</td><td></td></tr>
</table></body></html>)";

}  // namespace

TEST(QslManager, LetturaDellaPagina) {
    const QList<RigaManager> r = leggi_pagina(QString::fromLatin1(PAGINA), " vp8abc ");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], (RigaManager{"G3ABC", "2019", "old route"}));
    EXPECT_EQ(r[1], (RigaManager{"m0xyz", "2021", "via web,\nonly directno bureau"}));
    EXPECT_EQ(r[2], (RigaManager{"EB7AA", "2023", ""}));
    // A portable call is a call of its own.
    const QList<RigaManager> p = leggi_pagina(QString::fromLatin1(PAGINA), "VP8ABC/P");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].manager, "EA5ZZ");
    EXPECT_TRUE(leggi_pagina(QString::fromLatin1(PAGINA), "VP8AB").isEmpty());
    EXPECT_TRUE(leggi_pagina("<html>No record</html>", "VP8ABC").isEmpty());
    EXPECT_TRUE(leggi_pagina("", "VP8ABC").isEmpty());
}

TEST(QslManager, CasiDelleCelle) {
    struct Caso {
        const char* html;
        int righe;
    };
    const Caso casi[] = {
        {"<td>K1A</td><td>W1AW</td><td>2020</td><td>x</td>", 1},
        {"<TD>\n  K1A\n</TD>\n<TD>W1AW</TD>\t<TD>2020</TD><TD>x</TD>", 1},
        {"<td><a href='q'><b><i>K1A</i></b></a></td><td><b>W1AW</b></td><td>2020</td><td>x</td>", 1},
        {"<td>K1A</td><td>W1AW</td><td>20201</td><td>x</td>", 0},
        {"<td>K1A</td><td>W1AW</td><td>2020</td>", 0},  // only three cells
        {"<td>K1A</td>x<td>W1AW</td><td>2020</td><td>x</td>", 0},  // text between cells
        {"<td>K1-A</td><td>W1AW</td><td>2020</td><td>x</td>", 0},
        // Two rows back to back; the scan goes on behind the fourth cell.
        {"<td>K1A</td><td>W1AW</td><td>2020</td><td>a</td><td>K1A</td><td>N1X</td><td>2021</td><td>b</td>", 2},
    };
    for (const Caso& c : casi) EXPECT_EQ(leggi_pagina(c.html, "K1A").size(), c.righe) << c.html;
}

TEST(QslManager, NotaInTestoSempliceConLeEntitaDecodificateUnaVolta) {
    struct Caso {
        const char* nota;
        const char* letta;
    };
    const Caso casi[] = {
        {"Jos&eacute; &amp; co.", "José & co."},
        {"pay &lt;b&gt;here&lt;/b&gt;", "pay <b>here</b>"},  // once: shown as the characters, not as markup
        {"&amp;lt;", "&lt;"},
        {"direct <img src=http://x.example/pay.png width=2000", "direct"},  // a tag left open
        {"<b>bureau</b> &#233;&#x41;", "bureau éA"},
        {"&unknown; stays", "&unknown; stays"},
    };
    for (const Caso& c : casi) {
        const QString pagina = QStringLiteral("<td>K1A</td><td>W1AW</td><td>2020</td><td>%1</td>").arg(QString::fromUtf8(c.nota));
        const QList<RigaManager> r = leggi_pagina(pagina, "K1A");
        ASSERT_EQ(r.size(), 1) << c.nota;
        EXPECT_EQ(r[0].nota, QString::fromUtf8(c.letta)) << c.nota;
    }
}

TEST(QslManager, QueryConLaBarraNonCodificata) {
    EXPECT_EQ(call_in_query(" ik0aaa/p "), "IK0AAA/P");
    EXPECT_EQ(call_in_query("A B+C&D=é~_.-"), "A%20B%2BC%26D%3D%C3%89~_.-");
    const QUrl u = url_richiesta("https://example.org/", "vp8abc/mm");
    EXPECT_EQ(u.toString(QUrl::FullyEncoded), "https://example.org/manager/man_result.php?call=VP8ABC/MM");
}

TEST(QslManager, RichiestaAlServer) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) {
        // ISO-8859-1 bytes: "é" is 0xE9, not UTF-8.
        QByteArray pagina = "<tr><td>IK0AAA/P</td><td>I0XYZ</td><td>2024</td><td>Caf\xE9 \xB0 bureau</td></tr>";
        return ServerHttpLoopback::Risposta{200, "OK", {{"Content-Type", "text/html; charset=ISO-8859-1"}}, pagina};
    });
    const EsitoManager e = cerca(client_http_predefinito(), srv.base(), "ik0aaa/p", user_agent_singolo("https://x.test"),
                                 TIMEOUT_SINGOLO_MS);
    ASSERT_FALSE(e.errore) << e.errore->toStdString();
    ASSERT_EQ(e.righe.size(), 1);
    EXPECT_EQ(e.righe[0].nota, QString::fromUtf8("Café ° bureau"));
    ASSERT_EQ(srv.numero_richieste(), 1);
    const auto r = srv.richieste()[0];
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(r.percorso, "/manager/man_result.php");
    EXPECT_EQ(r.query, "call=IK0AAA/P");  // the slash as it is on the wire
    EXPECT_EQ(r.intestazioni.value("user-agent"), "ADIF-ZOK/2.3 (+https://x.test)");
    EXPECT_EQ(e.url.toString(QUrl::FullyEncoded), srv.base() + "/manager/man_result.php?call=IK0AAA/P");
}

TEST(QslManager, StatoDiErroreEReteAssente) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) {
        return ServerHttpLoopback::Risposta{503, "Service Unavailable", {}, "down"};
    });
    EsitoManager e = cerca(client_http_predefinito(), srv.base(), "K1A", user_agent_batch(), TIMEOUT_BATCH_MS);
    ASSERT_TRUE(e.errore);
    EXPECT_TRUE(e.errore->contains("503")) << e.errore->toStdString();
    EXPECT_TRUE(e.righe.isEmpty());
    // Nobody listening.
    const QString morto = [] {
        ServerHttpLoopback s([](const ServerHttpLoopback::Richiesta&) { return ServerHttpLoopback::Risposta{}; });
        return s.base();
    }();
    e = cerca(client_http_predefinito(), morto, "K1A", user_agent_batch(), TIMEOUT_BATCH_MS);
    EXPECT_TRUE(e.errore);
}

TEST(QslManager, ImpostazioniDelSito) {
    Impostazioni imp = Impostazioni::object();
    EXPECT_EQ(sito(imp), QString::fromLatin1(SITO_PREDEFINITO));
    imp["qsl_manager_url"] = "http://127.0.0.1:1";
    imp["qsl_manager_contatto"] = "  ";
    EXPECT_EQ(sito(imp), "http://127.0.0.1:1");
    EXPECT_EQ(contatto(imp), QString::fromLatin1(CONTATTO_PREDEFINITO));
}

TEST(QslManager, BatchUltimaRigaErroriEOrdine) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta& r) {
        if (r.query == "call=ERR") return ServerHttpLoopback::Risposta{500, "Internal", {}, "boom"};
        if (r.query == "call=K1A")
            return ServerHttpLoopback::Risposta{200, "OK", {},
                                                "<td>K1A</td><td>W1AW</td><td>2019</td><td>a</td>"
                                                "<td>K1A</td><td>N1XX</td><td>2023</td><td>b</td>"};
        return ServerHttpLoopback::Risposta{200, "OK", {}, "<p>nothing</p>"};
    });
    std::atomic<bool> annulla{false};
    QList<int> passi;
    const RisultatiBatch r = cerca_batch(client_http_predefinito(), srv.base(), {"K1A", "ERR", "NONE"}, annulla,
                                         [&](int i, const QString&) { passi << i; }, 0);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].first, "K1A");
    ASSERT_TRUE(r[0].second);
    EXPECT_EQ(r[0].second->manager, "N1XX");  // the last listed is the most recent
    EXPECT_EQ(r[1].first, "ERR");
    EXPECT_FALSE(r[1].second);
    EXPECT_FALSE(r[2].second);
    EXPECT_EQ(passi, QList<int>({0, 1, 2}));
    for (const auto& q : srv.richieste()) EXPECT_EQ(q.intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
}

TEST(QslManager, BatchAnnullatoDuranteUnaRispostaLenta) {
    // The second call's answer waits until the test has set the cancel flag.
    QSemaphore via_libera;
    std::atomic<bool> annulla{false};
    ServerHttpLoopback srv([&](const ServerHttpLoopback::Richiesta& r) {
        if (r.query == "call=C2") {
            annulla.store(true);
            via_libera.tryAcquire(1, 5000);
        }
        return ServerHttpLoopback::Risposta{200, "OK", {}, "<td>" + r.query.mid(5) + "</td><td>M0M</td><td>2020</td><td></td>"};
    });
    QElapsedTimer t;
    t.start();
    std::thread sblocca([&] {
        while (!annulla.load()) std::this_thread::yield();
        via_libera.release();
    });
    const RisultatiBatch r =
        cerca_batch(client_http_predefinito(), srv.base(), {"C1", "C2", "C3", "C4", "C5"}, annulla, {}, 10);
    sblocca.join();
    // The request under way finishes; the next check of the flag stops the loop.
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[1].second);
    EXPECT_EQ(srv.numero_richieste(), 2);
    EXPECT_LT(t.elapsed(), 5000);
}
