#include "utils/lavori.h"
#include "utils/diagnostica.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zok {

namespace {

thread_local detail::StatoLavoro* tl_stato = nullptr;

// Qt's event queue synchronises through futexes that ThreadSanitizer does not
// see; a build with it is told that a post from a worker happens before its
// handling on the UI thread.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* indirizzo);
extern "C" void __tsan_release(void* indirizzo);
char g_sincronia;
void segna_invio() { __tsan_release(&g_sincronia); }
void segna_arrivo() { __tsan_acquire(&g_sincronia); }
#else
void segna_invio() {}
void segna_arrivo() {}
#endif

// A step of a job for the UI thread.
class EventoLavoro final : public QEvent {
public:
    static QEvent::Type tipo() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit EventoLavoro(std::function<void()> f) : QEvent(tipo()), fn(std::move(f)) {}
    std::function<void()> fn;
};

// Receives the jobs' steps on the UI thread.
class Postino final : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override {
        segna_arrivo();
        if (e->type() != EventoLavoro::tipo()) return QObject::event(e);
        auto* ev = static_cast<EventoLavoro*>(e);
        if (ev->fn) ev->fn();
        return true;
    }
};

// Made on the UI thread by the first job, before its worker starts; it goes
// with the application.
std::atomic<Postino*> g_postino{nullptr};

void prepara_postino() {
    if (g_postino) return;
    auto* p = new Postino(QCoreApplication::instance());
    QObject::connect(p, &QObject::destroyed, [] { g_postino = nullptr; });
    g_postino = p;
}

// Every job whose worker part runs, for the program's close.
struct Registro {
    std::mutex m;
    std::condition_variable cv;
    int in_corso = 0;
    std::vector<std::weak_ptr<detail::StatoLavoro>> lavori;
};
Registro& registro() {
    static Registro* r = new Registro;  // never destroyed: detached workers may outlive the statics
    return *r;
}

void registra(const std::shared_ptr<detail::StatoLavoro>& s) {
    Registro& r = registro();
    std::lock_guard<std::mutex> l(r.m);
    ++r.in_corso;
    std::erase_if(r.lavori, [](const std::weak_ptr<detail::StatoLavoro>& w) { return w.expired(); });
    r.lavori.push_back(s);
}

void cancella_registrazione() {
    Registro& r = registro();
    {
        std::lock_guard<std::mutex> l(r.m);
        --r.in_corso;
    }
    r.cv.notify_all();
}

bool consegnabile(const detail::StatoLavoro& s) {
    if (s.annullato) return false;
    return !s.con_destinatario || !s.destinatario.isNull();
}

// The end of a job, on the UI thread: the delivery (when it still has a
// receiver), then the closing hook.
void concludi(const std::shared_ptr<detail::StatoLavoro>& s) {
    QObject::disconnect(s->alla_distruzione);
    std::function<void()> consegna = std::move(s->consegna);
    std::function<void()> al_termine = std::move(s->al_termine);
    s->consegna = nullptr;
    s->al_termine = nullptr;
    const bool da_consegnare = consegnabile(*s) && !s->fallito;
    s->attivo = false;
    try {
        if (da_consegnare && consegna) consegna();
    } catch (...) {
        nota_eccezione(zok_lavori(), "the delivery of a job");
    }
    try {
        if (al_termine) al_termine();
    } catch (...) {
        nota_eccezione(zok_lavori(), "the end of a job");
    }
}

void al_thread_ui(std::function<void()> fn) {
    Postino* p = g_postino;
    if (!p) return;
    auto* e = new EventoLavoro(std::move(fn));
    segna_invio();
    QCoreApplication::postEvent(p, e);
}

}  // namespace

void ContestoLavoro::al_thread_ui(std::function<void()> fn) const {
    if (m_stato->annullato) return;
    zok::al_thread_ui([s = m_stato, fn = std::move(fn)]() mutable {
        if (!consegnabile(*s)) return;
        try {
            fn();
        } catch (...) {
            nota_eccezione(zok_lavori(), "a job's step on the UI thread");
        }
    });
}

namespace detail {

std::shared_ptr<StatoLavoro> nuovo_stato(QObject* destinatario) {
    auto s = std::make_shared<StatoLavoro>();
    if (destinatario) {
        s->con_destinatario = true;
        s->destinatario = destinatario;
        // A receiver destroyed while the job runs cancels it.
        std::weak_ptr<StatoLavoro> w = s;
        s->alla_distruzione = QObject::connect(destinatario, &QObject::destroyed, [w] {
            if (auto v = w.lock()) v->annullato = true;
        });
    }
    return s;
}

void avvia(const std::shared_ptr<StatoLavoro>& stato, std::function<void(const ContestoLavoro&)> corpo) {
    if (!QCoreApplication::instance()) {
        // No event loop to deliver to: the job runs here and now.
        qCWarning(zok_lavori) << "a job started without an application runs on the calling thread";
        ContestoLavoro c(stato);
        try {
            corpo(c);
        } catch (...) {
            nota_eccezione(zok_lavori(), "a job run without an application");
            stato->fallito = true;
        }
        concludi(stato);
        return;
    }
    prepara_postino();
    registra(stato);
    std::thread([stato, corpo = std::move(corpo)]() mutable {
        tl_stato = stato.get();
        {
            ContestoLavoro c(stato);
            try {
                // The job's captures go with it, here on the worker.
                auto f = std::move(corpo);
                f(c);
            } catch (...) {
                stato->fallito = true;
                nota_eccezione(zok_lavori(), "a job");
            }
        }
        tl_stato = nullptr;
        zok::al_thread_ui([stato] { concludi(stato); });
        cancella_registrazione();
    }).detach();
}

}  // namespace detail

bool lavoro_annullato() { return tl_stato && tl_stato->annullato.load(); }

int lavori_in_corso() {
    Registro& r = registro();
    std::lock_guard<std::mutex> l(r.m);
    return r.in_corso;
}

void annulla_lavori() {
    Registro& r = registro();
    std::lock_guard<std::mutex> l(r.m);
    for (const auto& w : r.lavori)
        if (auto s = w.lock()) s->annullato = true;
}

bool attendi_lavori(int ms) {
    Registro& r = registro();
    std::unique_lock<std::mutex> l(r.m);
    return r.cv.wait_for(l, std::chrono::milliseconds(ms), [&r] { return r.in_corso == 0; });
}

bool chiudi_lavori(int ms) {
    annulla_lavori();
    const bool fatto = attendi_lavori(ms);
    if (!fatto) qCWarning(zok_lavori) << lavori_in_corso() << "jobs still running at close";
    return fatto;
}

}  // namespace zok
