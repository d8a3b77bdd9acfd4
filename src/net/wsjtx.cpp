#include "net/wsjtx.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace zok::wsjtx {

// --- reader -----------------------------------------------------------------

bool Lettore::prendi(int n, const char*& p) {
    const quint64 size = quint64(m_dati.size());
    if (m_pos > size || size - m_pos < quint64(n)) return false;
    p = m_dati.data() + m_pos;
    m_pos += quint64(n);
    return true;
}

bool Lettore::u8(quint8& v) {
    const char* p;
    if (!prendi(1, p)) return false;
    v = quint8(*p);
    return true;
}

bool Lettore::u32(quint32& v) {
    const char* p;
    if (!prendi(4, p)) return false;
    v = qFromBigEndian<quint32>(p);
    return true;
}

bool Lettore::i32(qint32& v) {
    quint32 u;
    if (!u32(u)) return false;
    v = qint32(u);
    return true;
}

bool Lettore::u64(quint64& v) {
    const char* p;
    if (!prendi(8, p)) return false;
    v = qFromBigEndian<quint64>(p);
    return true;
}

bool Lettore::f64(double& v) {
    quint64 u;
    if (!u64(u)) return false;
    std::memcpy(&v, &u, sizeof v);
    return true;
}

bool Lettore::stringa(QString& v) {
    quint32 n;
    if (!u32(n)) return false;
    v.clear();
    if (n == 0xFFFFFFFFu) return true;
    const quint64 size = quint64(m_dati.size());
    const quint64 resto = m_pos < size ? size - m_pos : 0;
    const quint64 presi = std::min<quint64>(n, resto);
    if (presi > 0) v = QString::fromUtf8(m_dati.data() + m_pos, qsizetype(presi));
    m_pos += n;  // 64-bit: never wraps
    return true;
}

bool leggi_data_ora(Lettore& r, DataOra& v) { return r.u64(v.giorno) && r.u32(v.ms) && r.u8(v.spec); }

// --- field forms ------------------------------------------------------------

namespace {

void due_cifre(QChar*& p, unsigned v) {
    *p++ = QChar(u'0' + (v / 10) % 10);
    *p++ = QChar(u'0' + v % 10);
}

}  // namespace

QString data_da_giuliano(quint64 giorno) {
    // 0000-01-01 .. 9999-12-31: every step below stays non-negative and small.
    if (giorno < 1721060u || giorno > 5373484u) return {};
    const qint64 J = qint64(giorno);
    qint64 l = J + 68569;
    const qint64 n = (4 * l) / 146097;
    l = l - (146097 * n + 3) / 4;
    const qint64 i = (4000 * (l + 1)) / 1461001;
    l = l - (1461 * i) / 4 + 31;
    const qint64 j = (80 * l) / 2447;
    const qint64 giorno_mese = l - (2447 * j) / 80;
    l = j / 11;
    const qint64 mese = j + 2 - 12 * l;
    const qint64 anno = 100 * (n - 49) + i + l;
    QString out(8, Qt::Uninitialized);
    QChar* p = out.data();
    due_cifre(p, unsigned(anno / 100));
    due_cifre(p, unsigned(anno % 100));
    due_cifre(p, unsigned(mese));
    due_cifre(p, unsigned(giorno_mese));
    return out;
}

QString ora_da_ms(quint32 ms) {
    if (ms >= 86400000u) return {};
    QString out(6, Qt::Uninitialized);
    QChar* p = out.data();
    due_cifre(p, ms / 3600000u);
    due_cifre(p, (ms % 3600000u) / 60000u);
    due_cifre(p, (ms % 60000u) / 1000u);
    return out;
}

QString mhz_da_hz(quint64 hz) {
    QString s = QString::number(hz / 1000000u);
    quint64 frazione = hz % 1000000u;
    if (frazione == 0) return s;
    int cifre = 6;
    while (frazione % 10 == 0) {
        frazione /= 10;
        --cifre;
    }
    return s + u'.' + QStringLiteral("%1").arg(frazione, cifre, 10, QChar(u'0'));
}

namespace {

struct RigaBanda {
    quint64 da, a;  // Hz, both inclusive
    const char16_t* banda;
};

constexpr std::array<RigaBanda, 15> BAND_TAB{{
    {1800000, 2000000, u"160m"},       {3500000, 4000000, u"80m"},
    {5250000, 5450000, u"60m"},        {7000000, 7300000, u"40m"},
    {10100000, 10150000, u"30m"},      {14000000, 14350000, u"20m"},
    {18060000, 18170000, u"17m"},      {21000000, 21450000, u"15m"},
    {24890000, 24990000, u"12m"},      {28000000, 29700000, u"10m"},
    {50000000, 54000000, u"6m"},       {70000000, 71000000, u"4m"},
    {144000000, 148000000, u"2m"},     {430000000, 440000000, u"70cm"},
    {1240000000, 1300000000, u"23cm"},
}};

constexpr std::array<RigaBanda, 13> FREQ_BANDA{{
    {1800000, 2000000, u"160m"},   {3500000, 4000000, u"80m"},     {5250000, 5450000, u"60m"},
    {7000000, 7300000, u"40m"},    {10100000, 10150000, u"30m"},   {14000000, 14350000, u"20m"},
    {18000000, 18170000, u"17m"},  {21000000, 21450000, u"15m"},   {24890000, 24990000, u"12m"},
    {28000000, 29700000, u"10m"},  {50000000, 54000000, u"6m"},    {144000000, 148000000, u"2m"},
    {430000000, 440000000, u"70cm"},
}};

template <size_t N>
const char16_t* cerca_banda(const std::array<RigaBanda, N>& t, quint64 hz) {
    for (const RigaBanda& r : t)
        if (hz >= r.da && hz <= r.a) return r.banda;
    return nullptr;
}

}  // namespace

QString banda_monitor(quint64 hz) {
    const char16_t* b = cerca_banda(BAND_TAB, hz);
    return b ? QString::fromUtf16(b) : QString();
}

QString banda_listener(quint64 hz) {
    const char16_t* b = cerca_banda(FREQ_BANDA, hz);
    return b ? QString::fromUtf16(b) : QStringLiteral("?");
}

// --- decoders ---------------------------------------------------------------

namespace {

bool leggi_intestazione(Lettore& r, WsjtxMessage& m) {
    quint32 magic;
    return r.u32(magic) && magic == MAGIC && r.u32(m.schema) && r.u32(m.tipo);
}

// Fields 1-11 of QSO Logged.
bool leggi_qso_logged(Lettore& r, QsoLogged& q) {
    return leggi_data_ora(r, q.off) && r.stringa(q.dx_call) && r.stringa(q.dx_grid) && r.u64(q.tx_hz) &&
           r.stringa(q.modo) && r.stringa(q.rst_sent) && r.stringa(q.rst_rcvd) && r.stringa(q.tx_pwr) &&
           r.stringa(q.commento) && r.stringa(q.nome) && leggi_data_ora(r, q.on);
}

struct Id {
    CampoId call, grid, freq, band, mode, rst_s, rst_r, data, ora, data_off, ora_off, nome, pwr, commento, stx,
        srx;
};
const Id& id() {
    static const Id i{campi::CALL,
                      campi::id(u"gridsquare"),
                      campi::FREQ,
                      campi::BAND,
                      campi::MODE,
                      campi::id(u"rst_sent"),
                      campi::id(u"rst_rcvd"),
                      campi::QSO_DATE,
                      campi::TIME_ON,
                      campi::id(u"qso_date_off"),
                      campi::id(u"time_off"),
                      campi::id(u"name"),
                      campi::id(u"tx_pwr"),
                      campi::id(u"comment"),
                      campi::id(u"stx"),
                      campi::id(u"srx")};
    return i;
}

// The fields both decoders give, up to time_on.
QsoPtr record_base(const QsoLogged& m, const QString& banda) {
    const Id& k = id();
    QsoPtr q = nuovo_qso();
    q->riserva(16, 96);
    q->aggiungi(k.call, m.dx_call.toUpper());
    q->aggiungi(k.grid, m.dx_grid.toUpper());
    q->aggiungi(k.freq, mhz_da_hz(m.tx_hz));
    q->aggiungi(k.band, banda);
    q->aggiungi(k.mode, m.modo.toUpper());
    q->aggiungi(k.rst_s, m.rst_sent);
    q->aggiungi(k.rst_r, m.rst_rcvd);
    q->aggiungi(k.data, data_da_giuliano(m.on.giorno));
    q->aggiungi(k.ora, ora_da_ms(m.on.ms));
    return q;
}

void record_coda(QsoRecord& q, const QsoLogged& m) {
    const Id& k = id();
    q.aggiungi(k.nome, m.nome);
    q.aggiungi(k.pwr, m.tx_pwr);
    q.aggiungi(k.commento, m.commento);
}

}  // namespace

EsitoMonitor decodifica_monitor(QByteArrayView dati) {
    EsitoMonitor esito;
    Lettore r(dati);
    WsjtxMessage m;
    if (!leggi_intestazione(r, m)) return esito;
    if (!r.stringa(m.id)) return esito;
    if (!m.id.isEmpty()) esito.id = m.id;
    switch (m.tipo) {
    case STATUS: {
        Status s;
        if (!r.u64(s.dial_hz) || !r.stringa(s.modo)) return esito;
        m.corpo = std::move(s);
        break;
    }
    case DECODE: {
        Decode d;
        quint8 nuovo;
        if (!r.u8(nuovo) || !r.u32(d.ms) || !r.i32(d.snr) || !r.f64(d.dt) || !r.u32(d.df) || !r.stringa(d.modo) ||
            !r.stringa(d.messaggio))
            return esito;
        d.nuovo = nuovo != 0;
        m.corpo = std::move(d);
        break;
    }
    case QSO_LOGGED: {
        QsoLogged q;
        if (!leggi_qso_logged(r, q)) return esito;
        // The optional block keeps whatever it read before a failure.
        for (std::optional<QString>* campo :
             {&q.operatore, &q.mio_call, &q.mio_grid, &q.scambio_inviato, &q.scambio_ricevuto}) {
            QString v;
            if (!r.stringa(v)) break;
            *campo = std::move(v);
        }
        m.corpo = std::move(q);
        break;
    }
    default:
        return esito;
    }
    esito.messaggio = std::move(m);
    return esito;
}

QsoPtr record_monitor(const QsoLogged& m, const QString& banda_corrente) {
    QString banda = banda_monitor(m.tx_hz);
    if (banda.isEmpty()) banda = banda_corrente;
    QsoPtr q = record_base(m, banda);
    record_coda(*q, m);
    const Id& k = id();
    if (m.scambio_inviato && !m.scambio_inviato->isEmpty()) q->aggiungi(k.stx, *m.scambio_inviato);
    if (m.scambio_ricevuto && !m.scambio_ricevuto->isEmpty()) q->aggiungi(k.srx, *m.scambio_ricevuto);
    return q;
}

QsoPtr decodifica_listener(QByteArrayView dati) {
    Lettore r(dati);
    WsjtxMessage m;
    QString id_cliente;
    if (!leggi_intestazione(r, m) || m.tipo != QSO_LOGGED || !r.stringa(id_cliente)) return nullptr;
    QsoLogged q;
    if (!leggi_qso_logged(r, q)) return nullptr;
    QsoPtr rec = record_base(q, banda_listener(q.tx_hz));
    const Id& k = id();
    rec->aggiungi(k.data_off, data_da_giuliano(q.off.giorno));
    rec->aggiungi(k.ora_off, ora_da_ms(q.off.ms));
    record_coda(*rec, q);
    return rec;
}

// --- encoder ----------------------------------------------------------------

namespace {

void metti_u32(QByteArray& b, quint32 v) {
    char p[4];
    qToBigEndian(v, p);
    b.append(p, 4);
}

void metti_stringa(QByteArray& b, const QString& s) {
    const QByteArray u = s.toUtf8();
    metti_u32(b, quint32(u.size()));
    b.append(u);
}

}  // namespace

QByteArray codifica_reply(const QString& id, quint32 ms, qint32 snr, double dt, quint32 df, const QString& modo,
                          const QString& messaggio) {
    QByteArray b;
    b.reserve(64 + id.size() + modo.size() + 3 * messaggio.size());
    metti_u32(b, MAGIC);
    metti_u32(b, SCHEMA);
    metti_u32(b, REPLY);
    metti_stringa(b, id);
    metti_u32(b, ms);
    metti_u32(b, quint32(snr));
    quint64 bits;
    std::memcpy(&bits, &dt, sizeof bits);
    char p[8];
    qToBigEndian(bits, p);
    b.append(p, 8);
    metti_u32(b, df);
    metti_stringa(b, modo);
    metti_stringa(b, messaggio);
    b.append(char(0));  // low confidence
    b.append(char(0));  // modifiers
    return b;
}

}  // namespace zok::wsjtx
