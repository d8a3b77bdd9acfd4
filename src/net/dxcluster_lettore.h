#pragma once
// The DX cluster reader: one connection to a node on a thread of its own,
// owning its socket. It logs in, asks for the last spots, turns received
// lines into spots and announcements for the UI's queue, and carries the
// UI's sends on its own thread.

#include "net/dxcluster.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class QTcpSocket;
class QTimer;

namespace zok::dxcluster {

// Thread-safe FIFOs between the reader and the UI's drain.
class CodeCluster {
public:
    void metti_spot(const DxSpot& s);
    void metti_annuncio(const QString& a);
    std::deque<QString> prendi_annunci();
    std::optional<DxSpot> prendi_spot();
    void rimetti_in_testa(const DxSpot& s);
    size_t spot_in_coda() const;

private:
    mutable QMutex m_mutex;
    std::deque<DxSpot> m_spot;
    std::deque<QString> m_annunci;
};

// The reason of a failed connect as the status shows it, in the interface's
// language for the failures an operator meets (refused, unknown host, time
// out, no network); any other keeps the system's text.
QString testo_errore_connessione(int errore_socket, const QString& host, const QString& testo_sistema);

// Appends the drained announcements to the ticker text: separator, then the
// announcement, keeping the last 600 characters.
QString accoda_ticker(const QString& ticker, const QString& annuncio);

class LettoreCluster : public QObject {
    Q_OBJECT
public:
    enum class Fine { Chiusa, Fallita };
    Q_ENUM(Fine)

    // The request text is read when the request leaves (see imposta_richiesta).
    LettoreCluster(QString host, quint16 porta, QString call, QString richiesta, CodeCluster* code);
    ~LettoreCluster() override;

    // Starts the connection on the reader's own thread.
    void avvia();
    // Stops it (any thread); the reader then reports `finita` once.
    void ferma();
    // Sends one command line from any thread other than the reader's and
    // waits for it; returns empty text on success or the failure text.
    QString invia(const QString& testo);
    void imposta_richiesta(const QString& richiesta);

    bool in_corso() const { return m_running.load(); }

Q_SIGNALS:
    void connessa(const QString& host);
    // Chiusa: the node closed, a read or a send failed, or ferma(); Fallita:
    // the connect failed, with its text.
    void finita(zok::dxcluster::LettoreCluster::Fine come, const QString& errore);

private:
    void su_connesso();
    void su_dati();
    void su_passo();
    void termina(Fine come, const QString& errore);
    bool scrivi(const QByteArray& b, QString* errore);
    qint64 ora_ms() const;

    QString m_host;
    quint16 m_porta;
    QString m_call;
    QMutex m_mutex_richiesta;
    QString m_richiesta;
    CodeCluster* m_code;
    QThread m_thread;
    QObject* m_ctx = nullptr;  // lives on m_thread
    QTcpSocket* m_sock = nullptr;
    QTimer* m_passo = nullptr;
    QTimer* m_timeout = nullptr;
    std::unique_ptr<ProtocolloLettore> m_proto;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finita{false};
    bool m_connesso = false;
    qint64 m_t0 = 0;
};

}  // namespace zok::dxcluster
