// The WSJT-X codec: the reader's tolerance, both decoders, the Reply bytes,
// the date, time, frequency and band forms.
#include "net/wsjtx.h"
#include "wsjtx_datagrammi.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::wsjtx;
using zok::test::CampiDecode;
using zok::test::CampiLogged;
using zok::test::Datagramma;

namespace {

const Decode* come_decode(const EsitoMonitor& e) {
    return e.messaggio ? std::get_if<Decode>(&e.messaggio->corpo) : nullptr;
}
const QsoLogged* come_logged(const EsitoMonitor& e) {
    return e.messaggio ? std::get_if<QsoLogged>(&e.messaggio->corpo) : nullptr;
}

}  // namespace

TEST(WsjtxForme, DataGiulianaFliegelVanFlandern) {
    struct Caso {
        quint64 jd;
        const char* atteso;
    } casi[] = {
        {2460311, "20240101"}, {2460310, "20231231"}, {2451604, "20000229"}, {2451605, "20000301"},
        {2460370, "20240229"}, {2460371, "20240301"}, {2415079, "19000228"}, {2415080, "19000301"},
        {2440588, "19700101"}, {1721060, "00000101"}, {5373484, "99991231"},
        // outside four-digit years, and values that would wrap
        {1721059, ""},         {5373485, ""},         {0, ""},               {0x8000000000000000ull, ""},
        {0xFFFFFFFFFFFFFFFFull, ""},
    };
    for (const Caso& c : casi) EXPECT_EQ(data_da_giuliano(c.jd), QString::fromLatin1(c.atteso)) << c.jd;
}

TEST(WsjtxForme, OraTroncataAiSecondi) {
    struct Caso {
        quint32 ms;
        const char* atteso;
    } casi[] = {
        {45296789, "123456"}, {0, "000000"}, {999, "000000"}, {1000, "000001"}, {86399999, "235959"},
        {86400000, ""},       {0xFFFFFFFFu, ""},
    };
    for (const Caso& c : casi) EXPECT_EQ(ora_da_ms(c.ms), QString::fromLatin1(c.atteso)) << c.ms;
}

TEST(WsjtxForme, TestoMhz) {
    struct Caso {
        quint64 hz;
        const char* atteso;
    } casi[] = {
        {14074000, "14.074"}, {14000000, "14"}, {0, "0"},           {1, "0.000001"},
        {1296000000, "1296"}, {7074100, "7.0741"}, {10136000, "10.136"}, {0xFFFFFFFFFFFFFFFFull, "18446744073709.551615"},
    };
    for (const Caso& c : casi) EXPECT_EQ(mhz_da_hz(c.hz), QString::fromLatin1(c.atteso)) << c.hz;
}

TEST(WsjtxForme, DueTabelleDiBandaAiBordi) {
    struct Caso {
        quint64 hz;
        const char* monitor;
        const char* listener;
    } casi[] = {
        {1800000, "160m", "160m"},    {2000000, "160m", "160m"},     {1799999, "", "?"},
        {2000001, "", "?"},           {14074000, "20m", "20m"},      {14350000, "20m", "20m"},
        {14350001, "", "?"},          {18030000, "", "17m"},         {18000000, "", "17m"},
        {18060000, "17m", "17m"},     {18170000, "17m", "17m"},      {5250000, "60m", "60m"},
        {70100000, "4m", "?"},        {1296000000, "23cm", "?"},     {1240000000, "23cm", "?"},
        {1300000001, "", "?"},        {432000000, "70cm", "70cm"},   {440000000, "70cm", "70cm"},
        {144000000, "2m", "2m"},      {148000001, "", "?"},          {0, "", "?"},
        {50313000, "6m", "6m"},       {29700000, "10m", "10m"},      {24915000, "12m", "12m"},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(banda_monitor(c.hz), QString::fromLatin1(c.monitor)) << c.hz;
        EXPECT_EQ(banda_listener(c.hz), QString::fromLatin1(c.listener)) << c.hz;
    }
}

TEST(WsjtxLettore, StringheNulleTroncateEConteggiEnormi) {
    // A null string reads as empty text and takes only its count.
    {
        const QByteArray b = Datagramma().nulla().u32(7).bytes();
        Lettore r(b);
        QString s = QStringLiteral("x");
        quint32 v = 0;
        ASSERT_TRUE(r.stringa(s));
        EXPECT_TRUE(s.isEmpty());
        ASSERT_TRUE(r.u32(v));
        EXPECT_EQ(v, 7u);
    }
    // Counts past the end: the text is what is there, the position moves on by
    // the full count, the next fixed read fails, and nothing wraps.
    for (quint32 n : {5u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
        QByteArray b = Datagramma().conteggio(n).bytes();
        b.append("abc");
        Lettore r(b);
        QString s;
        ASSERT_TRUE(r.stringa(s));
        EXPECT_EQ(s, QStringLiteral("abc"));
        EXPECT_EQ(r.posizione(), quint64(4) + n);
        quint8 x;
        EXPECT_FALSE(r.u8(x));
        QString t;
        EXPECT_FALSE(r.stringa(t));
    }
    // A cut count fails.
    {
        const QByteArray b("\x00\x00\x01", 3);
        Lettore r(b);
        QString s;
        EXPECT_FALSE(r.stringa(s));
    }
    // Invalid UTF-8 becomes U+FFFD.
    {
        const QByteArray b = Datagramma().raw_str(QByteArray("A\xff" "B", 3)).bytes();
        Lettore r(b);
        QString s;
        ASSERT_TRUE(r.stringa(s));
        EXPECT_EQ(s, QStringLiteral("A\uFFFDB"));
    }
}

TEST(WsjtxMonitor, StatusDecodeELoggedLettiCampoPerCampo) {
    {
        const EsitoMonitor e = decodifica_monitor(zok::test::status_completo("WSJT-X A", 14074000, "FT8").bytes());
        ASSERT_TRUE(e.messaggio);
        EXPECT_EQ(e.id, QStringLiteral("WSJT-X A"));
        const Status* s = std::get_if<Status>(&e.messaggio->corpo);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->dial_hz, 14074000u);
        EXPECT_EQ(s->modo, QStringLiteral("FT8"));
    }
    {
        CampiDecode c;
        c.snr = -24;
        c.messaggio = QStringLiteral("IK1ABC IU0ZZZ RR73");
        const EsitoMonitor e = decodifica_monitor(zok::test::decode_completo(c).bytes());
        const Decode* d = come_decode(e);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ms, c.ms);
        EXPECT_EQ(d->snr, -24);
        EXPECT_DOUBLE_EQ(d->dt, 0.2);
        EXPECT_EQ(d->df, 1234u);
        EXPECT_EQ(d->modo, QStringLiteral("~"));
        EXPECT_EQ(d->messaggio, c.messaggio);
    }
    {
        const EsitoMonitor e = decodifica_monitor(zok::test::logged_completo(CampiLogged{}).bytes());
        const QsoLogged* q = come_logged(e);
        ASSERT_TRUE(q);
        const QsoPtr r = record_monitor(*q, QStringLiteral("40m"));
        const std::vector<std::pair<QString, QString>> atteso = {
            {"call", "IK1ABC"},      {"gridsquare", "JN45"}, {"freq", "14.074"},  {"band", "20m"},
            {"mode", "FT8"},         {"rst_sent", "-10"},    {"rst_rcvd", "-12"}, {"qso_date", "20240101"},
            {"time_on", "123456"},   {"name", "Mario"},      {"tx_pwr", "50"},    {"comment", "tnx"},
            {"stx", "001"},          {"srx", "042"},
        };
        EXPECT_EQ(r->coppie(), atteso);
    }
}

TEST(WsjtxListener, RecordConFineQsoETabellaPropria) {
    CampiLogged c;
    c.hz = 1296000000;
    c.nome.clear();
    Datagramma d;
    d.testata(5, c.id).data_ora(c.jd_off, c.ms_off).str(c.call).str(c.grid).u64(c.hz).str(c.modo).str(c.rst_s)
        .str(c.rst_r).str(c.pwr).str(c.commento).nulla().data_ora(c.jd_on, c.ms_on);
    const QsoPtr r = decodifica_listener(d.bytes());
    ASSERT_TRUE(r);
    const std::vector<std::pair<QString, QString>> atteso = {
        {"call", "IK1ABC"},       {"gridsquare", "JN45"},   {"freq", "1296"},         {"band", "?"},
        {"mode", "FT8"},          {"rst_sent", "-10"},      {"rst_rcvd", "-12"},      {"qso_date", "20240101"},
        {"time_on", "123456"},    {"qso_date_off", "20240101"}, {"time_off", "123556"}, {"name", ""},
        {"tx_pwr", "50"},         {"comment", "tnx"},
    };
    EXPECT_EQ(r->coppie(), atteso);
    // The monitor, on the same datagram: 23cm, no stx/srx.
    const EsitoMonitor e = decodifica_monitor(d.bytes());
    ASSERT_TRUE(come_logged(e));
    const QsoPtr m = record_monitor(*come_logged(e), {});
    EXPECT_EQ(m->get(u"band"), QStringLiteral("23cm"));
    EXPECT_FALSE(m->contiene(u"stx"));
    EXPECT_FALSE(m->contiene(u"srx"));
    EXPECT_FALSE(m->contiene(u"qso_date_off"));
}

TEST(WsjtxMonitor, BandaDelloStatusQuandoLaTabellaNonHaLaFrequenza) {
    CampiLogged c;
    c.hz = 18030000;
    const EsitoMonitor e = decodifica_monitor(zok::test::logged_completo(c).bytes());
    ASSERT_TRUE(come_logged(e));
    EXPECT_EQ(record_monitor(*come_logged(e), QStringLiteral("17m"))->get(u"band"), QStringLiteral("17m"));
    EXPECT_EQ(record_monitor(*come_logged(e), QString())->get(u"band"), QString());
    EXPECT_EQ(decodifica_listener(zok::test::logged_completo(c).bytes())->get(u"band"), QStringLiteral("17m"));
    c.hz = 0;
    const EsitoMonitor z = decodifica_monitor(zok::test::logged_completo(c).bytes());
    EXPECT_EQ(record_monitor(*come_logged(z), {})->get(u"freq"), QStringLiteral("0"));
}

// Every cut of a QSO Logged: both decoders need fields 1-11 whole; the
// monitor's optional block keeps what it read before the cut.
TEST(WsjtxTroncamenti, QsoLoggedTagliatoAOgniByte) {
    CampiLogged c;
    const Datagramma d = zok::test::logged_completo(c);
    const QByteArray tutto = d.bytes();
    const QList<int>& confini = d.confini();
    const int fine11 = confini[zok::test::fine_campo_logged(11)];
    auto fine_stringa = [&](int campo) { return confini[zok::test::fine_campo_logged(campo)]; };
    // Where each optional string's count ends (its bytes may then be cut).
    auto inizio_testo = [&](int campo) { return confini[zok::test::fine_campo_logged(campo - 1)] + 4; };
    for (int n = 0; n <= tutto.size(); ++n) {
        const QByteArray b = tutto.left(n);
        const EsitoMonitor e = decodifica_monitor(b);
        const QsoPtr l = decodifica_listener(b);
        SCOPED_TRACE(n);
        if (n < fine11) {
            EXPECT_FALSE(e.messaggio);
            EXPECT_FALSE(l);
            continue;
        }
        ASSERT_TRUE(come_logged(e));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->get(u"time_on"), QStringLiteral("123456"));
        const QsoPtr r = record_monitor(*come_logged(e), {});
        // stx: present once its count is read and some of its bytes are there.
        const QString stx = n >= fine_stringa(15) ? c.stx : tutto.mid(inizio_testo(15), n - inizio_testo(15));
        if (n > inizio_testo(15)) {
            EXPECT_EQ(r->get(u"stx"), stx);
        } else {
            EXPECT_FALSE(r->contiene(u"stx"));
        }
        EXPECT_EQ(r->contiene(u"srx"), n > inizio_testo(16));
    }
}

TEST(WsjtxTroncamenti, DecodeEStatusTagliati) {
    CampiDecode c;
    const Datagramma d = zok::test::decode_completo(c);
    const QByteArray tutto = d.bytes();
    const QList<int>& confini = d.confini();
    const int conteggio_msg = confini[4 + 5] + 4;  // the message's count read
    for (int n = 0; n <= tutto.size(); ++n) {
        const EsitoMonitor e = decodifica_monitor(tutto.left(n));
        SCOPED_TRACE(n);
        if (n < conteggio_msg) {
            EXPECT_FALSE(e.messaggio);
            continue;
        }
        const Decode* dec = come_decode(e);
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec->messaggio, c.messaggio.left(n - conteggio_msg));
    }
    // A message whose count runs far past the end is kept as far as it goes.
    Datagramma g;
    g.testata(2, "WSJT-X").u8(1).u32(1).i32(0).f64(0).u32(0).str("FT8").conteggio(0x7FFFFFFF);
    QByteArray b = g.bytes();
    b.append("CQ IK1ABC");
    const EsitoMonitor lungo = decodifica_monitor(b);
    const Decode* dec = come_decode(lungo);
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->messaggio, QStringLiteral("CQ IK1ABC"));
    // A Status cut inside its mode keeps the cut mode; cut before it, nothing.
    const QByteArray s = zok::test::status_completo("W", 7074000, "FT4").bytes();
    const int inizio_modo = 4 + 4 + 4 + 4 + 1 + 8 + 4;
    const EsitoMonitor st = decodifica_monitor(s.left(inizio_modo + 2));
    ASSERT_TRUE(st.messaggio);
    EXPECT_EQ(std::get<Status>(st.messaggio->corpo).modo, QStringLiteral("FT"));
    EXPECT_FALSE(decodifica_monitor(s.left(inizio_modo - 1)).messaggio);
}

TEST(WsjtxMonitor, IdRicordatoPerOgniMagicGiusta) {
    struct Caso {
        const char* nome;
        QByteArray dati;
        bool id;
        bool messaggio;
    } casi[] = {
        {"heartbeat", Datagramma().testata(0, "JTDX").u32(3).str("2.6").str("x").bytes(), true, false},
        {"clear", Datagramma().testata(3, "JTDX").bytes(), true, false},
        {"reply in ingresso", Datagramma().testata(4, "JTDX").u32(1).bytes(), true, false},
        {"decode tagliato", Datagramma().testata(2, "JTDX").u8(1).bytes(), true, false},
        {"magic sbagliata", Datagramma().testata(1, "JTDX", 0xADBCCBDBu).u64(1).str("FT8").bytes(), false, false},
        {"id vuoto", Datagramma().testata(1, "").u64(14074000).str("FT8").bytes(), false, true},
        {"id nullo", Datagramma().u32(MAGIC).u32(2).u32(1).nulla().u64(14074000).str("FT8").bytes(), false, true},
        {"schema 3", Datagramma().testata(1, "JTDX", MAGIC, 3).u64(14074000).str("FT8").bytes(), true, true},
        {"solo magic", Datagramma().u32(MAGIC).bytes(), false, false},
        {"vuoto", QByteArray(), false, false},
    };
    for (const Caso& c : casi) {
        const EsitoMonitor e = decodifica_monitor(c.dati);
        EXPECT_EQ(e.id.has_value(), c.id) << c.nome;
        if (c.id) EXPECT_EQ(*e.id, QStringLiteral("JTDX")) << c.nome;
        EXPECT_EQ(e.messaggio.has_value(), c.messaggio) << c.nome;
        EXPECT_FALSE(decodifica_listener(c.dati)) << c.nome;
    }
}

TEST(WsjtxListener, SoloQsoLoggedIntero) {
    // A QSO Logged that ends inside the DX grid string gives nothing.
    CampiLogged c;
    const Datagramma d = zok::test::logged_completo(c);
    const int dentro_grid = d.confini()[zok::test::fine_campo_logged(3)] - 1;
    EXPECT_FALSE(decodifica_listener(d.bytes().left(dentro_grid)));
    EXPECT_FALSE(decodifica_monitor(d.bytes().left(dentro_grid)).messaggio);
    // Other types never give a record.
    EXPECT_FALSE(decodifica_listener(zok::test::decode_completo({}).bytes()));
    EXPECT_FALSE(decodifica_listener(zok::test::status_completo("W", 1, "FT8").bytes()));
}

TEST(WsjtxReply, DodiciCampiByteAByte) {
    const QByteArray b = codifica_reply(QStringLiteral("WSJT-X"), 45296000, -7, 0.5, 1234, QStringLiteral("~"),
                                        QStringLiteral("CQ IK1ABC JN45"));
    const QByteArray atteso = Datagramma()
                                  .u32(MAGIC).u32(2).u32(4).str("WSJT-X").u32(45296000).i32(-7).f64(0.5).u32(1234)
                                  .str("~").str("CQ IK1ABC JN45").u8(0).u8(0).bytes();
    EXPECT_EQ(b.toHex(), atteso.toHex());
    EXPECT_EQ(b.left(12).toHex(), QByteArray("adbccbda0000000200000004"));
    // An empty id is written as an empty string, never null.
    const QByteArray v = codifica_reply(QString(), 0, 0, 0.0, 0, QString(), QString());
    EXPECT_EQ(v.mid(12, 4).toHex(), QByteArray("00000000"));
}

// The framing matches what QDataStream writes for WSJT-X's types (the
// protocol is defined by it): strings as UTF-8 byte arrays, QTime as
// milliseconds, QDateTime as Julian day, milliseconds and time spec.
TEST(WsjtxFraming, DatagrammaScrittoConQDataStream) {
    QByteArray b;
    const QDateTime off(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    const QDateTime on(QDate(2024, 2, 29), QTime(23, 58, 1, 500), Qt::UTC);
    QDataStream t(&b, QIODevice::WriteOnly);
    t.setVersion(QDataStream::Qt_5_4);
    t << quint32(MAGIC) << quint32(2) << quint32(5) << QByteArray("WSJT-X") << off
      << QString::fromUtf8("è1ABC").toUtf8() << QByteArray("JN45") << quint64(7074000) << QByteArray("FT8")
      << QByteArray("-01") << QByteArray("+03") << QByteArray() << QByteArray("73")
      << QString::fromUtf8("Zoë").toUtf8() << on;
    const QsoPtr r = decodifica_listener(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get(u"call"), QString::fromUtf8("È1ABC"));
    EXPECT_EQ(r->get(u"qso_date"), QStringLiteral("20240229"));
    EXPECT_EQ(r->get(u"time_on"), QStringLiteral("235801"));
    EXPECT_EQ(r->get(u"time_off"), QStringLiteral("235959"));
    EXPECT_EQ(r->get(u"freq"), QStringLiteral("7.074"));
    EXPECT_EQ(r->get(u"band"), QStringLiteral("40m"));
    EXPECT_EQ(r->get(u"tx_pwr"), QString());
    EXPECT_EQ(r->get(u"name"), QString::fromUtf8("Zoë"));
}
