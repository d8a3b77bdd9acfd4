#pragma once
// "Now" for the whole program, injectable so that clocks, passes, cache ages
// and UTC fields test deterministically.

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

namespace zok {

class Orologio {
public:
    virtual ~Orologio() = default;
    virtual QDateTime adesso_utc() const { return QDateTime::currentDateTimeUtc(); }
};

const Orologio& orologio();
void imposta_orologio(const Orologio* o);  // not owned; nullptr restores the system clock

inline QDateTime adesso_utc() { return orologio().adesso_utc(); }
inline QDateTime adesso_locale() { return orologio().adesso_utc().toLocalTime(); }

// A clock that stands still until moved (tests). Workers read it too (the
// cluster reader's waits), hence the lock.
class OrologioFisso final : public Orologio {
public:
    explicit OrologioFisso(QDateTime t) : m_t(std::move(t)) {}
    QDateTime adesso_utc() const override {
        QMutexLocker l(&m_mutex);
        return m_t;
    }
    void imposta(QDateTime t) {
        QMutexLocker l(&m_mutex);
        m_t = std::move(t);
    }
    void avanza_ms(qint64 ms) {
        QMutexLocker l(&m_mutex);
        m_t = m_t.addMSecs(ms);
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_t;
};

}  // namespace zok
