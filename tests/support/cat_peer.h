#pragma once
// A scripted CAT peer on a pseudo-terminal, for the SDR Console source: a
// thread reads commands up to ";" and answers each from a script (whole,
// in pieces, late, or not at all). It either makes its own pty pair (the
// source opens percorso()) or opens one end of a socat pair. allaga() makes
// it flood the line, unasked, as fast as the line takes it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zok::test {

class PeerCat {
public:
    struct Pezzo {
        int ritardo_ms;  // wait before this piece
        QByteArray dati;
    };
    using Risposta = QList<Pezzo>;

    // Its own pty pair.
    PeerCat() {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0) return;
        const char* nome = ::ptsname(m_fd);
        if (!nome) return;
        m_percorso = QString::fromLocal8Bit(nome);
        // Our own slave descriptor keeps the master from reading a hang-up
        // while the source has the port closed.
        m_slave = ::open(nome, O_RDWR | O_NOCTTY);
        crudo(m_slave);
        avvia();
    }
    // One end of an existing pty (a socat link).
    explicit PeerCat(const QString& terminale) {
        m_fd = ::open(terminale.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        crudo(m_fd);
        m_percorso = terminale;
        avvia();
    }
    ~PeerCat() {
        m_attivo = false;
        ferma_allagamento();
        if (m_filo.joinable()) m_filo.join();
        if (m_slave >= 0) ::close(m_slave);
        if (m_fd >= 0) ::close(m_fd);
    }
    PeerCat(const PeerCat&) = delete;
    PeerCat& operator=(const PeerCat&) = delete;

    bool valido() const { return m_fd >= 0 && !m_percorso.isEmpty(); }
    QString percorso() const { return m_percorso; }

    void rispondi(const QByteArray& comando, Risposta r) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_copione[comando] = std::move(r);
    }
    void rispondi(const QByteArray& comando, const QByteArray& intera) { rispondi(comando, Risposta{{0, intera}}); }
    void dimentica(const QByteArray& comando) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_copione.remove(comando);
    }
    // Bytes sent at once, outside any exchange.
    void invia(const QByteArray& dati) {
        std::lock_guard<std::mutex> l(m_mutex_scrittura);
        scrivi_tutto(dati);
    }
    // Sends `pezzo` again and again, unasked, whenever the line can take it.
    void allaga(const QByteArray& pezzo) {
        ferma_allagamento();
        m_allaga = true;
        m_fiume = std::thread([this, pezzo] {
            while (m_allaga) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLOUT)) continue;
                std::lock_guard<std::mutex> l(m_mutex_scrittura);
                if (::write(m_fd, pezzo.constData(), size_t(pezzo.size())) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void ferma_allagamento() {
        m_allaga = false;
        // A write held by a full line (nobody reading) goes through once the
        // line is emptied.
        if (m_slave >= 0) ::tcflush(m_slave, TCIFLUSH);
        if (m_fiume.joinable()) m_fiume.join();
    }
    QList<QByteArray> ricevuti() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_ricevuti;
    }
    void azzera_ricevuti() {
        std::lock_guard<std::mutex> l(m_mutex);
        m_ricevuti.clear();
    }
    // Waits until `n` commands came (at most `ms`).
    bool attendi_comandi(int n, int ms = 3000) {
        std::unique_lock<std::mutex> l(m_mutex);
        return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_ricevuti.size() >= n; });
    }

private:
    static void crudo(int fd) {
        if (fd < 0) return;
        termios t{};
        if (::tcgetattr(fd, &t) != 0) return;
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    void avvia() {
        if (m_fd < 0) return;
        m_filo = std::thread([this] { ciclo(); });
    }
    void scrivi_tutto(const QByteArray& dati) {
        qsizetype fatti = 0;
        while (fatti < dati.size()) {
            const ssize_t n = ::write(m_fd, dati.constData() + fatti, size_t(dati.size() - fatti));
            if (n <= 0) return;
            fatti += n;
        }
    }
    void ciclo() {
        QByteArray buffer;
        while (m_attivo) {
            pollfd p{m_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 20);
            if (r <= 0) continue;
            if (p.revents & (POLLERR | POLLNVAL)) return;
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                if (p.revents & POLLHUP) return;  // the other end is gone
                continue;
            }
            buffer.append(buf, n);
            for (qsizetype fine = buffer.indexOf(';'); fine >= 0; fine = buffer.indexOf(';')) {
                const QByteArray comando = buffer.left(fine + 1);
                buffer.remove(0, fine + 1);
                Risposta risposta;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_ricevuti << comando;
                    risposta = m_copione.value(comando);
                }
                m_cv.notify_all();
                for (const Pezzo& pezzo : risposta) {
                    if (pezzo.ritardo_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pezzo.ritardo_ms));
                    std::lock_guard<std::mutex> l(m_mutex_scrittura);
                    scrivi_tutto(pezzo.dati);
                }
            }
        }
    }

    int m_fd = -1;
    int m_slave = -1;
    QString m_percorso;
    std::atomic<bool> m_attivo{true};
    std::thread m_filo;
    std::atomic<bool> m_allaga{false};
    std::thread m_fiume;
    mutable std::mutex m_mutex;
    std::mutex m_mutex_scrittura;
    std::condition_variable m_cv;
    QHash<QByteArray, Risposta> m_copione;
    QList<QByteArray> m_ricevuti;
};

}  // namespace zok::test
