#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests, on a thread of its own so
// that clients which block their thread (with or without an event loop) can
// talk to it. Each request is answered by the test's handler; every request
// is recorded (method, path, query, headers, body).
//
//   ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta& r) {
//       return ServerHttpLoopback::Risposta{200, "OK", {}, "hello"};
//   });
//   QUrl u(srv.base() + "/path");
//
// With a certificate it speaks HTTPS (base() is then "https://..."):
//   auto cert = CertificatoProva::crea(dir.path(), &errore);  // openssl, throwaway
//   ServerHttpLoopback srv(gestore, &*cert);

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace zok::test {

// A throwaway self-signed certificate and its key, made by openssl in `cartella`.
struct CertificatoProva {
    QSslCertificate certificato;
    QSslKey chiave;

    // `nome` is the certificate's subject and only alternative name (an IP
    // address or a host name). No value (and `errore` set) when openssl fails.
    static std::optional<CertificatoProva> crea(const QString& cartella, QString* errore,
                                                const QString& nome = QStringLiteral("127.0.0.1")) {
        const QString cert = cartella + QStringLiteral("/cert.pem");
        const QString key = cartella + QStringLiteral("/key.pem");
        const bool ip = !nome.isEmpty() && nome[0].isDigit();
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=%1:%2").arg(ip ? QStringLiteral("IP") : QStringLiteral("DNS"), nome)});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (errore) *errore = QStringLiteral("openssl: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return std::nullopt;
        }
        QFile fc(cert), fk(key);
        if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) {
            if (errore) *errore = QStringLiteral("openssl wrote no certificate");
            return std::nullopt;
        }
        CertificatoProva c{QSslCertificate(fc.readAll(), QSsl::Pem), QSslKey(fk.readAll(), QSsl::Ec, QSsl::Pem)};
        if (c.certificato.isNull() || c.chiave.isNull()) {
            if (errore) *errore = QStringLiteral("the certificate or key does not read");
            return std::nullopt;
        }
        return c;
    }
};

class ServerHttpLoopback {
public:
    struct Richiesta {
        QByteArray metodo;
        QByteArray percorso;  // without the query
        QByteArray query;     // after '?', empty when none
        QHash<QByteArray, QByteArray> intestazioni;  // names in lower case
        QByteArray corpo;
    };
    struct Risposta {
        int stato = 200;
        QByteArray motivo = "OK";
        QList<QPair<QByteArray, QByteArray>> intestazioni;
        QByteArray corpo;
        bool blocca = false;  // accept the request and never answer (a stalled peer)
        bool chiudi = false;  // accept the request and drop the connection without answering
        QByteArray grezza;    // when not empty, sent as it stands instead of a built answer
        // No Content-Length: the end of the connection ends the body.
        bool senza_lunghezza = false;
        // When >= 0: only this many bytes of the body go out, then the
        // connection drops (a transfer cut halfway); Content-Length still
        // announces the whole body unless senza_lunghezza.
        qsizetype taglia_dopo = -1;
        // When > 0: a body of this many filler bytes ('x'), written as the
        // client takes them (the body field is then ignored); with
        // Content-Length unless senza_lunghezza.
        qint64 flusso_byte = 0;
    };
    using Gestore = std::function<Risposta(const Richiesta&)>;

    // With `tls` the server speaks HTTPS with that certificate.
    explicit ServerHttpLoopback(Gestore gestore, const CertificatoProva* tls = nullptr)
        : m_gestore(std::move(gestore)) {
        if (tls) m_tls = *tls;
        m_thread.start();
        m_ctx = new QObject;
        m_ctx->moveToThread(&m_thread);
        QMetaObject::invokeMethod(m_ctx, [this] { avvia(); }, Qt::BlockingQueuedConnection);
    }

    ~ServerHttpLoopback() {
        QMetaObject::invokeMethod(m_ctx, [this] {
            for (const QPointer<QTcpSocket>& s : std::as_const(m_socket))
                if (s) s->abort();
            delete m_server;  // its sockets are its children
            m_server = nullptr;
            delete m_ctx;
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    ServerHttpLoopback(const ServerHttpLoopback&) = delete;
    ServerHttpLoopback& operator=(const ServerHttpLoopback&) = delete;

    quint16 porta() const { return m_porta; }
    // "http://127.0.0.1:<port>" ("https://..." with a certificate)
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_porta);
    }
    // Connections whose TLS handshake failed (HTTPS only).
    int handshake_falliti() const {
        QMutexLocker l(&m_mutex);
        return m_handshake_falliti;
    }
    // "127.0.0.1:<port>"
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }

    QList<Richiesta> richieste() const {
        QMutexLocker l(&m_mutex);
        return m_richieste;
    }
    // Body bytes written so far by streamed answers (Risposta::flusso_byte).
    qint64 byte_in_flusso() const {
        QMutexLocker l(&m_mutex);
        return m_byte_flusso;
    }
    int numero_richieste() const {
        QMutexLocker l(&m_mutex);
        return int(m_richieste.size());
    }

private:
    // A TCP server whose connections are TLS sockets with the test's certificate.
    class ServerTls final : public QTcpServer {
    public:
        ServerTls(ServerHttpLoopback* padre) : m_padre(padre) {}

    protected:
        void incomingConnection(qintptr descrittore) override {
            auto* s = new QSslSocket(this);
            if (!s->setSocketDescriptor(descrittore)) {
                delete s;
                return;
            }
            s->setLocalCertificate(m_padre->m_tls->certificato);
            s->setPrivateKey(m_padre->m_tls->chiave);
            s->setPeerVerifyMode(QSslSocket::VerifyNone);
            // A connection that ends or fails before the handshake is done.
            auto contato = std::make_shared<bool>(false);
            QObject::connect(s, &QAbstractSocket::errorOccurred, s, [this, s, contato](QAbstractSocket::SocketError) {
                if (s->isEncrypted() || *contato) return;
                *contato = true;
                conta();
            });
            m_padre->collega(s);
            s->startServerEncryption();
        }

    private:
        void conta() {
            QMutexLocker l(&m_padre->m_mutex);
            ++m_padre->m_handshake_falliti;
        }
        ServerHttpLoopback* m_padre;
    };

    void collega(QTcpSocket* s) {
        m_socket << QPointer<QTcpSocket>(s);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            servi(s, *buffer);
        });
    }

    void avvia() {
        if (m_tls) {
            m_server = new ServerTls(this);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_porta = m_server->serverPort();
            return;
        }
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_porta = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) collega(s);
        });
    }

    // Answers one whole request in `buf`; waits for more bytes otherwise.
    void servi(QTcpSocket* s, QByteArray& buf) {
        const qsizetype fine = buf.indexOf("\r\n\r\n");
        if (fine < 0) return;
        Richiesta r;
        const QList<QByteArray> righe = buf.left(fine).split('\n');
        const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
        r.metodo = prima.value(0);
        const QByteArray bersaglio = prima.value(1);
        const qsizetype q = bersaglio.indexOf('?');
        r.percorso = q < 0 ? bersaglio : bersaglio.left(q);
        r.query = q < 0 ? QByteArray() : bersaglio.mid(q + 1);
        for (qsizetype i = 1; i < righe.size(); ++i) {
            const qsizetype c = righe[i].indexOf(':');
            if (c > 0) r.intestazioni.insert(righe[i].left(c).trimmed().toLower(), righe[i].mid(c + 1).trimmed());
        }
        const qsizetype lunghezza = r.intestazioni.value("content-length", "0").toLongLong();
        if (buf.size() < fine + 4 + lunghezza) return;
        r.corpo = buf.mid(fine + 4, lunghezza);
        buf.clear();
        {
            QMutexLocker l(&m_mutex);
            m_richieste << r;
        }
        const Risposta a = m_gestore(r);
        if (a.blocca) return;
        if (a.chiudi) {
            s->abort();
            return;
        }
        if (!a.grezza.isEmpty()) {
            s->write(a.grezza);
            s->disconnectFromHost();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.stato) + ' ' + a.motivo + "\r\n";
        bool ha_tipo = false;
        for (const auto& [n, v] : a.intestazioni) {
            out += n + ": " + v + "\r\n";
            if (n.toLower() == "content-type") ha_tipo = true;
        }
        if (!ha_tipo) out += "Content-Type: text/plain; charset=utf-8\r\n";
        const qint64 lunghezza_corpo = a.flusso_byte > 0 ? a.flusso_byte : a.corpo.size();
        if (!a.senza_lunghezza) out += "Content-Length: " + QByteArray::number(lunghezza_corpo) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (a.flusso_byte > 0) {
            s->write(out);
            scorri(s, a.flusso_byte);
            return;
        }
        if (a.taglia_dopo >= 0) {
            out += a.corpo.left(a.taglia_dopo);
            // Let the bytes leave before the connection is dropped.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [s](qint64) {
                if (s->bytesToWrite() == 0) s->abort();
            });
            s->write(out);
            return;
        }
        out += a.corpo;
        s->write(out);
        s->disconnectFromHost();
    }

    // Writes `totale` filler bytes, a chunk whenever the socket has drained.
    void scorri(QTcpSocket* s, qint64 totale) {
        auto rimasti = std::make_shared<qint64>(totale);
        auto pezzo = std::make_shared<QByteArray>(64 * 1024, 'x');
        auto riempi = [this, s, rimasti, pezzo] {
            while (*rimasti > 0 && s->bytesToWrite() < 256 * 1024 && s->state() == QAbstractSocket::ConnectedState) {
                const qint64 n = std::min<qint64>(*rimasti, pezzo->size());
                s->write(pezzo->constData(), n);
                *rimasti -= n;
                QMutexLocker l(&m_mutex);
                m_byte_flusso += n;
            }
            if (*rimasti == 0 && s->bytesToWrite() == 0) s->disconnectFromHost();
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [riempi](qint64) { riempi(); });
        riempi();
    }

    Gestore m_gestore;
    std::optional<CertificatoProva> m_tls;
    int m_handshake_falliti = 0;
    QThread m_thread;
    QObject* m_ctx = nullptr;
    QTcpServer* m_server = nullptr;  // lives on m_thread
    QList<QPointer<QTcpSocket>> m_socket;
    quint16 m_porta = 0;
    mutable QMutex m_mutex;
    QList<Richiesta> m_richieste;
    qint64 m_byte_flusso = 0;
};

}  // namespace zok::test
