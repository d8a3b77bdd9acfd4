#pragma once
// Deferred work: after(owner, ms, action) runs the action once on the owner's
// thread after the delay and answers a handle; after_cancel(handle) drops it.
// An action whose owner is destroyed first never runs. Every timer of a window
// and every post from a worker to the UI thread goes through here, so tests
// install the manual scheduler and advance time instead of waiting.

#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <map>
#include <mutex>

namespace zok {

// 0 is never a handle: it stands for "nothing pending".
using AfterHandle = quint64;

class Pianificatore {
public:
    virtual ~Pianificatore() = default;
    virtual AfterHandle after(QObject* owner, int ms, std::function<void()> azione) = 0;
    virtual void after_cancel(AfterHandle h) = 0;
    // Milliseconds on the scheduler's own clock (monotonic), for ages that
    // are compared with the delays given to after().
    virtual qint64 adesso_ms() const;
};

// The scheduler in use: a single-shot timer per action on the owner's thread,
// unless a test installed another one.
Pianificatore& pianificatore();
void imposta_pianificatore(Pianificatore* p);  // not owned; nullptr restores the timer one

inline AfterHandle after(QObject* owner, int ms, std::function<void()> azione) {
    return pianificatore().after(owner, ms, std::move(azione));
}
inline void after_cancel(AfterHandle h) {
    if (h) pianificatore().after_cancel(h);
}

// Whether a remembered window still exists (a closed window that deleted
// itself reads as gone).
template <typename T>
bool winfo_exists(const QPointer<T>& w) {
    return !w.isNull();
}

// A scheduler that runs nothing until told to (tests). Time starts at 0 and
// moves only with avanza(); actions due at the same time run in the order
// they were scheduled. Use it on one thread.
class PianificatoreManuale final : public Pianificatore {
public:
    PianificatoreManuale() { imposta_pianificatore(this); }
    ~PianificatoreManuale() override { imposta_pianificatore(nullptr); }

    AfterHandle after(QObject* owner, int ms, std::function<void()> azione) override;
    void after_cancel(AfterHandle h) override;
    // Moves time on by `ms` and runs every action that fell due, including
    // those the actions themselves schedule within the span.
    void avanza(qint64 ms);
    // Actions still pending (cancelled ones and those of destroyed owners excluded).
    int in_attesa() const;
    qint64 adesso() const { return m_adesso; }
    qint64 adesso_ms() const override { return m_adesso; }
    // Due time of a pending handle, -1 when it is not pending.
    qint64 scadenza(AfterHandle h) const;
    // Runs after every action, at that action's time: a test whose actions
    // hand work to a worker thread lets the answers in here.
    void dopo_ogni_azione(std::function<void()> f) { m_dopo = std::move(f); }

private:
    struct Voce {
        qint64 quando;
        QPointer<QObject> owner;
        bool con_owner;
        std::function<void()> azione;
    };
    qint64 m_adesso = 0;
    AfterHandle m_prossimo = 1;
    std::map<AfterHandle, Voce> m_voci;
    std::function<void()> m_dopo;
};

}  // namespace zok
