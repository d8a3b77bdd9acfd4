#pragma once
// A DX cluster node for tests on 127.0.0.1 (port 0), living on the test's
// thread: it accepts connections, records every byte received, and sends
// what the test tells it to, with or without line ends.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace zok::test {

class FakeClusterNode {
public:
    FakeClusterNode() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_client = s;
                ++m_accettati;
                m_ricevuto.clear();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (s == m_client) m_ricevuto += s->readAll();
                });
                if (!m_benvenuto.isEmpty()) s->write(m_benvenuto);
            }
        });
    }
    quint16 porta() const { return m_server.serverPort(); }
    // Sent at once to every new connection.
    void imposta_benvenuto(const QByteArray& b) { m_benvenuto = b; }
    void invia(const QByteArray& b) {
        if (m_client) {
            m_client->write(b);
            m_client->flush();
        }
    }
    void chiudi_client() {
        if (m_client) m_client->disconnectFromHost();
    }
    void smetti_di_ascoltare() { m_server.close(); }
    bool connesso() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    int accettati() const { return m_accettati; }
    const QByteArray& ricevuto() const { return m_ricevuto; }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_benvenuto;
    QByteArray m_ricevuto;
    int m_accettati = 0;
};

}  // namespace zok::test
