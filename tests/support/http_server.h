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

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace zok::test {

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
    };
    using Gestore = std::function<Risposta(const Richiesta&)>;

    explicit ServerHttpLoopback(Gestore gestore) : m_gestore(std::move(gestore)) {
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
    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }
    // "127.0.0.1:<port>"
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }

    QList<Richiesta> richieste() const {
        QMutexLocker l(&m_mutex);
        return m_richieste;
    }
    int numero_richieste() const {
        QMutexLocker l(&m_mutex);
        return int(m_richieste.size());
    }

private:
    void avvia() {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_porta = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                m_socket << QPointer<QTcpSocket>(s);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    servi(s, *buffer);
                });
            }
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
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.stato) + ' ' + a.motivo + "\r\n";
        bool ha_tipo = false;
        for (const auto& [n, v] : a.intestazioni) {
            out += n + ": " + v + "\r\n";
            if (n.toLower() == "content-type") ha_tipo = true;
        }
        if (!ha_tipo) out += "Content-Type: text/plain; charset=utf-8\r\n";
        out += "Content-Length: " + QByteArray::number(a.corpo.size()) + "\r\nConnection: close\r\n\r\n";
        out += a.corpo;
        s->write(out);
        s->disconnectFromHost();
    }

    Gestore m_gestore;
    QThread m_thread;
    QObject* m_ctx = nullptr;
    QTcpServer* m_server = nullptr;  // lives on m_thread
    QList<QPointer<QTcpSocket>> m_socket;
    quint16 m_porta = 0;
    mutable QMutex m_mutex;
    QList<Richiesta> m_richieste;
};

}  // namespace zok::test
