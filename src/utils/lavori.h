#pragma once
// Blocking work off the UI thread: in_sottofondo() runs a job on a worker
// thread of its own and hands its result to the UI thread, to a receiver that
// may be gone by then (the result is then dropped). The job sees a cancel flag,
// set by the caller, by the receiver's destruction or at program close; the
// HTTP client and the process runner read the flag of the job they run in and
// end their wait early. Jobs never touch a window or the log: they work on
// copies and return a value; everything they change is changed on the UI
// thread, in the delivery.
//
//   m_lavoro = in_sottofondo(this,
//       [client](const ContestoLavoro&) { return client->lookup(call); },   // worker
//       [this](EsitoLookup e) { mostra(e); });                              // UI thread

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zok {

namespace detail {

struct StatoLavoro {
    std::atomic<bool> annullato{false};
    std::atomic<bool> attivo{true};  // started; its end not yet handled on the UI thread
    std::atomic<bool> fallito{false};
    // Read and written on the UI thread only.
    QPointer<QObject> destinatario;
    bool con_destinatario = false;
    QMetaObject::Connection alla_distruzione;
    std::function<void()> consegna;
    std::function<void()> al_termine;
};

}  // namespace detail

// What a job sees while it runs.
class ContestoLavoro {
public:
    explicit ContestoLavoro(std::shared_ptr<detail::StatoLavoro> s) : m_stato(std::move(s)) {}
    bool annullato() const { return m_stato->annullato.load(); }
    // The flag itself, for code that takes one.
    const std::atomic<bool>& flag() const { return m_stato->annullato; }
    // Runs `fn` on the UI thread, after the job's earlier posts and before its
    // result, unless the job has been cancelled or its receiver is gone by then.
    void al_thread_ui(std::function<void()> fn) const;

private:
    std::shared_ptr<detail::StatoLavoro> m_stato;
};

// A running (or ended) job. Copies share the job; an empty handle is no job.
class Lavoro {
public:
    Lavoro() = default;
    explicit Lavoro(std::shared_ptr<detail::StatoLavoro> s) : m_stato(std::move(s)) {}
    // The job sees the flag; its result and its remaining posts are dropped.
    void annulla() const {
        if (m_stato) m_stato->annullato = true;
    }
    // Started, and its end not yet handled on the UI thread.
    bool attivo() const { return m_stato && m_stato->attivo.load(); }
    bool annullato() const { return m_stato && m_stato->annullato.load(); }

private:
    std::shared_ptr<detail::StatoLavoro> m_stato;
};

namespace detail {
std::shared_ptr<StatoLavoro> nuovo_stato(QObject* destinatario);
void avvia(const std::shared_ptr<StatoLavoro>& stato, std::function<void(const ContestoLavoro&)> corpo);
}  // namespace detail

// Runs `lavoro(const ContestoLavoro&)` on a worker thread; its value goes to
// `consegna` on the UI thread, unless the job was cancelled, threw, or
// `destinatario` (when given) was destroyed meanwhile. `al_termine`, when
// given, runs on the UI thread once the job has ended, delivered or not (after
// the delivery): it must check for itself whether its window still exists.
// A job that throws is logged in the diagnostics and delivers nothing.
// Call it on the UI thread.
template <typename Fn, typename Consegna>
Lavoro in_sottofondo(QObject* destinatario, Fn lavoro, Consegna consegna, std::function<void()> al_termine = {}) {
    using R = std::invoke_result_t<Fn&, const ContestoLavoro&>;
    std::shared_ptr<detail::StatoLavoro> stato = detail::nuovo_stato(destinatario);
    stato->al_termine = std::move(al_termine);
    if constexpr (std::is_void_v<R>) {
        stato->consegna = [c = std::move(consegna)]() mutable { c(); };
        detail::avvia(stato, [l = std::move(lavoro)](const ContestoLavoro& ctx) mutable { l(ctx); });
    } else {
        // The value passes from the worker to the UI thread through this slot;
        // the delivery reads it only after the worker posted its end.
        auto slot = std::make_shared<std::optional<R>>();
        stato->consegna = [c = std::move(consegna), slot]() mutable {
            if (*slot) c(std::move(**slot));
        };
        detail::avvia(stato, [l = std::move(lavoro), slot](const ContestoLavoro& ctx) mutable { slot->emplace(l(ctx)); });
    }
    return Lavoro(std::move(stato));
}

// Whether the job running on this thread has been cancelled (false outside a job).
bool lavoro_annullato();
// Jobs whose worker part is still running.
int lavori_in_corso();
// Cancels every job.
void annulla_lavori();
// Waits (at most `ms`) until no job runs; true when none is left.
bool attendi_lavori(int ms);
// At program close: cancels every job and waits for them, at most `ms`.
bool chiudi_lavori(int ms = 5000);

}  // namespace zok
