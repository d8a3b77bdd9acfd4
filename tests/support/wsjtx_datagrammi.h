#pragma once
// Datagrams of WSJT-X's UDP protocol built field by field, as WSJT-X 2.6
// sends them, with the offset of every field's end so that tests can cut a
// datagram at each boundary.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace zok::test {

class Datagramma {
public:
    Datagramma& u8(quint8 v) { m_b.append(char(v)); return fine(); }
    Datagramma& u32(quint32 v) { char p[4]; qToBigEndian(v, p); m_b.append(p, 4); return fine(); }
    Datagramma& i32(qint32 v) { return u32(quint32(v)); }
    Datagramma& u64(quint64 v) { char p[8]; qToBigEndian(v, p); m_b.append(p, 8); return fine(); }
    Datagramma& f64(double v) { quint64 u; std::memcpy(&u, &v, 8); return u64(u); }
    Datagramma& str(const QString& s) { return raw_str(s.toUtf8()); }
    Datagramma& raw_str(const QByteArray& u) {
        char p[4];
        qToBigEndian(quint32(u.size()), p);
        m_b.append(p, 4);
        m_b.append(u);
        return fine();
    }
    Datagramma& nulla() { char p[4]; qToBigEndian(0xFFFFFFFFu, p); m_b.append(p, 4); return fine(); }
    // A raw count, with no bytes after it.
    Datagramma& conteggio(quint32 n) { char p[4]; qToBigEndian(n, p); m_b.append(p, 4); return fine(); }
    Datagramma& data_ora(quint64 jd, quint32 ms, quint8 spec = 1) {
        char p[8];
        qToBigEndian(jd, p);
        m_b.append(p, 8);
        char q[4];
        qToBigEndian(ms, q);
        m_b.append(q, 4);
        m_b.append(char(spec));
        return fine();
    }
    Datagramma& testata(quint32 tipo, const QString& id, quint32 magic = 0xADBCCBDAu, quint32 schema = 2) {
        u32(magic);
        u32(schema);
        u32(tipo);
        return str(id);
    }
    QByteArray bytes() const { return m_b; }
    // Offset after each field written so far, in order.
    const QList<int>& confini() const { return m_confini; }

private:
    Datagramma& fine() { m_confini << int(m_b.size()); return *this; }
    QByteArray m_b;
    QList<int> m_confini;
};

// Status with every field WSJT-X 2.6 sends.
inline Datagramma status_completo(const QString& id, quint64 dial_hz, const QString& modo) {
    Datagramma d;
    d.testata(1, id).u64(dial_hz).str(modo).str(QStringLiteral("IK1ABC")).str(QStringLiteral("-05"))
        .str(modo).u8(1).u8(0).u8(1).u32(1200).u32(1500).str(QStringLiteral("IU0ZZZ"))
        .str(QStringLiteral("JN61")).str(QStringLiteral("JN45")).u8(0).str(QString()).u8(0).u8(0)
        .u32(20).u32(15).str(QStringLiteral("Default")).str(QStringLiteral("CQ IU0ZZZ JN61"));
    return d;
}

struct CampiDecode {
    QString id = QStringLiteral("WSJT-X");
    quint32 ms = 45296000;
    qint32 snr = -7;
    double dt = 0.2;
    quint32 df = 1234;
    QString modo = QStringLiteral("~");
    QString messaggio = QStringLiteral("CQ DX IK1ABC JN45");
};

// Decode with every field, the two trailing flags included.
inline Datagramma decode_completo(const CampiDecode& c) {
    Datagramma d;
    d.testata(2, c.id).u8(1).u32(c.ms).i32(c.snr).f64(c.dt).u32(c.df).str(c.modo).str(c.messaggio).u8(0).u8(0);
    return d;
}

struct CampiLogged {
    QString id = QStringLiteral("WSJT-X");
    quint64 jd_off = 2460311;  // 2024-01-01
    quint32 ms_off = 45356000;
    QString call = QStringLiteral("ik1abc");
    QString grid = QStringLiteral("jn45");
    quint64 hz = 14074000;
    QString modo = QStringLiteral("ft8");
    QString rst_s = QStringLiteral("-10");
    QString rst_r = QStringLiteral("-12");
    QString pwr = QStringLiteral("50");
    QString commento = QStringLiteral("tnx");
    QString nome = QStringLiteral("Mario");
    quint64 jd_on = 2460311;
    quint32 ms_on = 45296789;  // 12:34:56.789
    QString op = QStringLiteral("IU0ZZZ");
    QString mio_call = QStringLiteral("IU0ZZZ");
    QString mio_grid = QStringLiteral("JN61");
    QString stx = QStringLiteral("001");
    QString srx = QStringLiteral("042");
    QString prop = QString();
};

// QSO Logged with fields 1-16 and the propagation mode after them.
inline Datagramma logged_completo(const CampiLogged& c) {
    Datagramma d;
    d.testata(5, c.id).data_ora(c.jd_off, c.ms_off).str(c.call).str(c.grid).u64(c.hz).str(c.modo).str(c.rst_s)
        .str(c.rst_r).str(c.pwr).str(c.commento).str(c.nome).data_ora(c.jd_on, c.ms_on).str(c.op).str(c.mio_call)
        .str(c.mio_grid).str(c.stx).str(c.srx).str(c.prop);
    return d;
}

// Index into confini() of the end of a QSO Logged's field n (1-based),
// after the four header fields.
inline int fine_campo_logged(int n) { return 4 + n - 1; }

}  // namespace zok::test
