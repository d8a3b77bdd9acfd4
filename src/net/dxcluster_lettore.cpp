#include "net/dxcluster_lettore.h"

#include "config.h"
#include "platform/clock.h"
#include "utils/diagnostica.h"

#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

namespace zok::dxcluster {

// ---- queues --------------------------------------------------------------

void CodeCluster::metti_spot(const DxSpot& s) {
    QMutexLocker l(&m_mutex);
    m_spot.push_back(s);
}

void CodeCluster::metti_annuncio(const QString& a) {
    QMutexLocker l(&m_mutex);
    m_annunci.push_back(a);
}

std::deque<QString> CodeCluster::prendi_annunci() {
    QMutexLocker l(&m_mutex);
    std::deque<QString> out;
    out.swap(m_annunci);
    return out;
}

std::optional<DxSpot> CodeCluster::prendi_spot() {
    QMutexLocker l(&m_mutex);
    if (m_spot.empty()) return std::nullopt;
    DxSpot s = std::move(m_spot.front());
    m_spot.pop_front();
    return s;
}

void CodeCluster::rimetti_in_testa(const DxSpot& s) {
    QMutexLocker l(&m_mutex);
    m_spot.push_front(s);
}

size_t CodeCluster::spot_in_coda() const {
    QMutexLocker l(&m_mutex);
    return m_spot.size();
}

QString testo_errore_connessione(int errore_socket, const QString& host, const QString& testo_sistema) {
    switch (QAbstractSocket::SocketError(errore_socket)) {
    case QAbstractSocket::ConnectionRefusedError: return T("dxc_err_rifiutata");
    case QAbstractSocket::HostNotFoundError: return T("dxc_err_host", {{"host", host}});
    case QAbstractSocket::SocketTimeoutError: return T("dxc_err_tempo");
    case QAbstractSocket::NetworkError: return T("dxc_err_rete");
    default: return testo_sistema;
    }
}

QString accoda_ticker(const QString& ticker, const QString& annuncio) {
    return (ticker + QStringLiteral("     •     ") + annuncio).right(600);
}

// ---- reader --------------------------------------------------------------

namespace {
constexpr int kPassoMs = 200;          // how often the login fallback and the request are checked
constexpr int kTimeoutConnessioneMs = 15000;
}  // namespace

LettoreCluster::LettoreCluster(QString host, quint16 porta, QString call, QString richiesta,
                               CodeCluster* code)
    : m_host(std::move(host)),
      m_porta(porta),
      m_call(std::move(call)),
      m_richiesta(std::move(richiesta)),
      m_code(code) {
    m_thread.setObjectName(QStringLiteral("dxcluster"));
    m_thread.start();
    m_ctx = new QObject;
    m_ctx->moveToThread(&m_thread);
}

LettoreCluster::~LettoreCluster() {
    QMetaObject::invokeMethod(
        m_ctx,
        [this] {
            m_finita = true;
            m_running = false;
            delete m_passo;
            delete m_timeout;
            if (m_sock) m_sock->abort();
            delete m_sock;
            m_passo = m_timeout = nullptr;
            m_sock = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_ctx;
}

// The login and request waits run on the program's clock, so a test moves
// them on instead of sleeping through them.
qint64 LettoreCluster::ora_ms() const { return adesso_utc().toMSecsSinceEpoch(); }

void LettoreCluster::imposta_richiesta(const QString& richiesta) {
    QMutexLocker l(&m_mutex_richiesta);
    m_richiesta = richiesta;
}

void LettoreCluster::avvia() {
    QMetaObject::invokeMethod(m_ctx, [this] {
        if (m_finita || m_sock) return;
        m_sock = new QTcpSocket(m_ctx);
        m_passo = new QTimer(m_ctx);
        m_passo->setInterval(kPassoMs);
        m_timeout = new QTimer(m_ctx);
        m_timeout->setSingleShot(true);
        QObject::connect(m_timeout, &QTimer::timeout, m_ctx, [this] {
            termina(Fine::Fallita, T("dxc_err_tempo"));
        });
        QObject::connect(m_passo, &QTimer::timeout, m_ctx, [this] { su_passo(); });
        QObject::connect(m_sock, &QTcpSocket::connected, m_ctx, [this] { su_connesso(); });
        QObject::connect(m_sock, &QTcpSocket::readyRead, m_ctx, [this] { su_dati(); });
        QObject::connect(m_sock, &QTcpSocket::disconnected, m_ctx, [this] {
            su_dati();
            if (m_running) nota_guasto(zok_live(), "cluster connection", m_host + QStringLiteral(": closed by the node"));
            termina(Fine::Chiusa, {});
        });
        QObject::connect(m_sock, &QTcpSocket::errorOccurred, m_ctx,
                         [this](QAbstractSocket::SocketError e) {
                             if (m_connesso) {
                                 su_dati();
                                 if (m_running)
                                     nota_guasto(zok_live(), "cluster connection",
                                                 m_host + QStringLiteral(": ") + m_sock->errorString());
                                 termina(Fine::Chiusa, {});
                             } else {
                                 termina(Fine::Fallita, testo_errore_connessione(int(e), m_host, m_sock->errorString()));
                             }
                         });
        m_timeout->start(kTimeoutConnessioneMs);
        m_sock->connectToHost(m_host, m_porta);
    });
}

void LettoreCluster::su_connesso() {
    if (m_finita) return;
    m_timeout->stop();
    m_connesso = true;
    m_running = true;
    m_t0 = ora_ms();
    m_proto = std::make_unique<ProtocolloLettore>(m_t0);
    m_passo->start();
    qCDebug(zok_live).noquote() << "cluster node" << m_host << m_porta << "connected";
    Q_EMIT connessa(m_host);
}

bool LettoreCluster::scrivi(const QByteArray& b, QString* errore) {
    if (!m_sock || m_sock->state() != QAbstractSocket::ConnectedState) {
        if (errore) *errore = T("dxc_non_connesso");
        return false;
    }
    if (m_sock->write(b) != b.size()) {
        if (errore) *errore = m_sock->errorString();
        return false;
    }
    m_sock->flush();
    return true;
}

void LettoreCluster::su_dati() {
    if (m_finita || !m_proto || !m_sock) return;
    const QDateTime adesso = adesso_utc();
    while (m_sock->bytesAvailable() > 0) {
        const QByteArray dati = m_sock->read(4096);
        if (dati.isEmpty()) break;
        const auto e = m_proto->ricevi(dati, ora_ms());
        if (e.invia_login && !scrivi(riga_comando(m_call), nullptr)) {
            termina(Fine::Chiusa, {});
            return;
        }
        for (const QString& r : e.righe) {
            const auto a = parse_riga(r, adesso);
            if (a.tipo == RigaAnalizzata::Tipo::Spot)
                m_code->metti_spot(a.spot);
            else if (a.tipo == RigaAnalizzata::Tipo::Annuncio)
                m_code->metti_annuncio(a.annuncio);
        }
    }
    su_passo();
}

void LettoreCluster::su_passo() {
    if (m_finita || !m_proto) return;
    if (!m_running) {
        termina(Fine::Chiusa, {});
        return;
    }
    const qint64 t = ora_ms();
    if (m_proto->richiesta_dovuta(t)) {
        QString r;
        {
            QMutexLocker l(&m_mutex_richiesta);
            r = m_richiesta;
        }
        scrivi(riga_comando(r), nullptr);  // a failed request is not fatal
    }
    if (m_proto->scadenza_lettura(t) && !scrivi(riga_comando(m_call), nullptr))
        termina(Fine::Chiusa, {});
}

void LettoreCluster::termina(Fine come, const QString& errore) {
    if (m_finita.exchange(true)) return;
    if (come == Fine::Fallita) nota_guasto(zok_live(), "cluster connection", m_host + QStringLiteral(": ") + errore);
    else qCDebug(zok_live).noquote() << "cluster node" << m_host << "closed";
    m_running = false;
    if (m_passo) m_passo->stop();
    if (m_timeout) m_timeout->stop();
    if (m_sock) {
        QObject::disconnect(m_sock, nullptr, m_ctx, nullptr);
        m_sock->abort();
    }
    Q_EMIT finita(come, errore);
}

void LettoreCluster::ferma() {
    m_running = false;
    QMetaObject::invokeMethod(m_ctx, [this] { termina(Fine::Chiusa, {}); });
}

QString LettoreCluster::invia(const QString& testo) {
    if (!m_running) return T("dxc_non_connesso");
    QString errore;
    QMetaObject::invokeMethod(
        m_ctx,
        [&] {
            if (m_finita) {
                errore = T("dxc_non_connesso");
                return;
            }
            scrivi(riga_comando(testo), &errore);
        },
        Qt::BlockingQueuedConnection);
    return errore;
}

}  // namespace zok::dxcluster
