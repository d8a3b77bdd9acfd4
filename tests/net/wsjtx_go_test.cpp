// Cross-check of the codec against an independent implementation of the
// logger's side of the protocol (Debian's Go library for WSJT-X): every
// complete fixture datagram is parsed by it and by our decoders and compared
// field by field, and its Reply to a Decode must equal ours byte for byte.
#include "net/wsjtx.h"
#include "wsjtx_datagrammi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::wsjtx;
using zok::test::CampiDecode;
using zok::test::CampiLogged;

namespace {

const char* const GO = "/usr/bin/go";
const char* const LIBRERIA = "/usr/share/gocode/src/github.com/k0swe/wsjtx-go";

class PariGo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(GO)) GTEST_SKIP() << "golang-go is not installed (scripts/install-deps.sh)";
        if (!QFileInfo::exists(LIBRERIA))
            GTEST_SKIP() << "golang-github-k0swe-wsjtx-go-dev is not installed (scripts/install-deps.sh)";
        const QString cartella = QCoreApplication::applicationDirPath() + QStringLiteral("/wsjtx_go_peer");
        QDir().mkpath(cartella);
        m_eseguibile = cartella + QStringLiteral("/wsjtx_go_peer");
        QProcess build;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GO111MODULE", "off");
        env.insert("GOPATH", "/usr/share/gocode");
        env.insert("GOCACHE", cartella + QStringLiteral("/gocache"));
        build.setProcessEnvironment(env);
        build.start(GO, {"build", "-o", m_eseguibile, QStringLiteral(ZOK_TEST_DATA "/../peers/wsjtx_go/main.go")});
        ASSERT_TRUE(build.waitForFinished(120000)) << "go build did not end";
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().constData();

        m_pari.start(m_eseguibile, {"0"});
        ASSERT_TRUE(m_pari.waitForStarted(5000));
        const QByteArray riga = leggi_riga();
        ASSERT_TRUE(riga.startsWith("READY ")) << riga.constData();
        m_porta = quint16(riga.mid(6).trimmed().toUInt());
        ASSERT_TRUE(m_mittente.bind(QHostAddress::LocalHost, 0));
    }

    void TearDown() override {
        if (m_pari.state() != QProcess::NotRunning) {
            m_pari.closeWriteChannel();
            if (!m_pari.waitForFinished(3000)) {
                m_pari.kill();
                m_pari.waitForFinished(3000);
            }
        }
    }

    QByteArray leggi_riga() {
        QElapsedTimer t;
        t.start();
        while (!m_pari.canReadLine() && t.elapsed() < 5000) m_pari.waitForReadyRead(100);
        return m_pari.readLine().trimmed();
    }

    // Sends one datagram and answers what the peer made of it.
    QJsonObject invia(const QByteArray& d, const char* tipo_atteso) {
        EXPECT_LT(d.size(), 1024);
        m_mittente.writeDatagram(d, QHostAddress::LocalHost, m_porta);
        const QByteArray riga = leggi_riga();
        const QJsonObject o = QJsonDocument::fromJson(riga).object();
        EXPECT_EQ(o.value("kind").toString(), QString::fromLatin1(tipo_atteso)) << riga.constData();
        return o.value("msg").toObject();
    }

    QByteArray ricevi_reply() {
        if (!m_mittente.hasPendingDatagrams()) m_mittente.waitForReadyRead(5000);
        return m_mittente.receiveDatagram().data();
    }

    QString m_eseguibile;
    QProcess m_pari;
    QUdpSocket m_mittente;
    quint16 m_porta = 0;
};

// "2024-01-01T12:34:56Z" → ("20240101", "123456").
std::pair<QString, QString> data_ora_go(const QString& s) {
    const QDateTime t = QDateTime::fromString(s, Qt::ISODate).toUTC();
    return {t.date().toString("yyyyMMdd"), t.time().toString("HHmmss")};
}

}  // namespace

TEST_F(PariGo, StatusLettoComeDallaLibreria) {
    struct Caso {
        quint64 hz;
        const char* modo;
    } casi[] = {{14074000, "FT8"}, {7047500, "FT4"}, {1296000000, "Q65"}, {0, ""}};
    for (const Caso& c : casi) {
        const QByteArray d = zok::test::status_completo("WSJT-X", c.hz, c.modo).bytes();
        const QJsonObject go = invia(d, "status");
        const EsitoMonitor e = decodifica_monitor(d);
        ASSERT_TRUE(e.messaggio);
        const Status& s = std::get<Status>(e.messaggio->corpo);
        EXPECT_EQ(s.dial_hz, quint64(go.value("dialFrequency").toDouble()));
        EXPECT_EQ(s.modo, go.value("mode").toString());
        EXPECT_EQ(*e.id, go.value("id").toString());
    }
}

TEST_F(PariGo, DecodeEReplyUgualiAllaLibreria) {
    CampiDecode a;
    CampiDecode b;
    b.id = QStringLiteral("WSJT-X - rig2");
    b.ms = 0;
    b.snr = 12;
    b.dt = -1.3;
    b.df = 2999;
    b.modo = QStringLiteral("+");
    b.messaggio = QString::fromUtf8("<PJ4/K1ABC> IU0ZZZ R-07 ñ");
    CampiDecode c;
    c.ms = 86399000;
    c.snr = -30;
    c.dt = 0.0;
    c.messaggio = QStringLiteral("IK1ABC IU0ZZZ RR73");
    for (const CampiDecode& k : {a, b, c}) {
        const QByteArray d = zok::test::decode_completo(k).bytes();
        const QJsonObject go = invia(d, "decode");
        const EsitoMonitor e = decodifica_monitor(d);
        ASSERT_TRUE(e.messaggio);
        const Decode* dec = std::get_if<Decode>(&e.messaggio->corpo);
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec->ms, quint32(go.value("time").toDouble()));
        EXPECT_EQ(dec->snr, go.value("snr").toInt());
        EXPECT_DOUBLE_EQ(dec->dt, go.value("deltaTime").toDouble());
        EXPECT_EQ(dec->df, quint32(go.value("deltaFrequency").toDouble()));
        EXPECT_EQ(dec->modo, go.value("mode").toString());
        EXPECT_EQ(dec->messaggio, go.value("message").toString());
        // The library answers the sender with its Reply for that decode.
        const QByteArray reply_go = ricevi_reply();
        EXPECT_EQ(codifica_reply(k.id, dec->ms, dec->snr, dec->dt, dec->df, dec->modo, dec->messaggio).toHex().toStdString(),
                  reply_go.toHex().toStdString());
    }
}

TEST_F(PariGo, QsoLoggedLettoComeDallaLibreria) {
    CampiLogged a;
    CampiLogged b;
    b.jd_on = 2451604;  // 2000-02-29
    b.ms_on = 86399999;
    b.jd_off = 2451605;
    b.ms_off = 0;
    b.call = QStringLiteral("pj4/k1abc");
    b.hz = 1296000000;
    b.nome = QString::fromUtf8("José");
    b.stx.clear();
    b.srx.clear();
    CampiLogged c;
    c.jd_on = 2460310;  // 2023-12-31
    c.hz = 18030000;
    c.commento = QString::fromUtf8("日本語 73");
    for (const CampiLogged& k : {a, b, c}) {
        const QByteArray d = zok::test::logged_completo(k).bytes();
        const QJsonObject go = invia(d, "logged");
        const QsoPtr l = decodifica_listener(d);
        const EsitoMonitor e = decodifica_monitor(d);
        ASSERT_TRUE(l);
        ASSERT_TRUE(e.messaggio);
        const QsoPtr m = record_monitor(std::get<QsoLogged>(e.messaggio->corpo), {});
        const auto [data_on, ora_on] = data_ora_go(go.value("dateTimeOn").toString());
        const auto [data_off, ora_off] = data_ora_go(go.value("dateTimeOff").toString());
        const quint64 hz = quint64(go.value("txFrequency").toDouble());
        for (const QsoPtr& r : {l, m}) {
            EXPECT_EQ(r->get(u"call"), go.value("dxCall").toString().toUpper());
            EXPECT_EQ(r->get(u"gridsquare"), go.value("dxGrid").toString().toUpper());
            EXPECT_EQ(r->get(u"freq"), mhz_da_hz(hz));
            EXPECT_EQ(r->get(u"mode"), go.value("mode").toString().toUpper());
            EXPECT_EQ(r->get(u"rst_sent"), go.value("reportSent").toString());
            EXPECT_EQ(r->get(u"rst_rcvd"), go.value("reportReceived").toString());
            EXPECT_EQ(r->get(u"tx_pwr"), go.value("txPower").toString());
            EXPECT_EQ(r->get(u"comment"), go.value("comments").toString());
            EXPECT_EQ(r->get(u"name"), go.value("name").toString());
            EXPECT_EQ(r->get(u"qso_date"), data_on);
            EXPECT_EQ(r->get(u"time_on"), ora_on);
        }
        EXPECT_EQ(l->get(u"qso_date_off"), data_off);
        EXPECT_EQ(l->get(u"time_off"), ora_off);
        EXPECT_EQ(m->get(u"stx"), go.value("exchangeSent").toString());
        EXPECT_EQ(m->get(u"srx"), go.value("exchangeReceived").toString());
        EXPECT_EQ(m->contiene(u"stx"), !go.value("exchangeSent").toString().isEmpty());
    }
}
