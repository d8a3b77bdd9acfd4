#include "platform/pianificatore.h"
#include "utils/diagnostica.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace zok {

namespace {

// One QTimer per action, created on the owner's thread. The registry lets a
// cancel from any thread win over a timer that is about to fire.
class PianificatoreTimer final : public Pianificatore {
public:
    AfterHandle after(QObject* owner, int ms, std::function<void()> azione) override {
        const AfterHandle h = m_prossimo.fetch_add(1);
        QObject* contesto = owner ? owner : QCoreApplication::instance();
        if (!contesto) return 0;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_vivi[h] = nullptr;
        }
        auto arma = [this, h, contesto, ms, azione = std::move(azione)]() mutable {
            std::lock_guard<std::mutex> g(m_mutex);
            auto it = m_vivi.find(h);
            if (it == m_vivi.end()) return;  // cancelled before it was armed
            auto* t = new QTimer(contesto);
            t->setSingleShot(true);
            it->second = t;
            QObject::connect(t, &QTimer::timeout, t, [this, h, t, azione = std::move(azione)] {
                {
                    std::lock_guard<std::mutex> g2(m_mutex);
                    if (m_vivi.erase(h) == 0) {
                        t->deleteLater();
                        return;
                    }
                }
                t->deleteLater();
                try {
                    if (azione) azione();
                } catch (...) {
                    nota_eccezione(zok_gui(), "scheduled action");
                }
            });
            t->start(std::max(0, ms));
        };
        if (QThread::currentThread() == contesto->thread()) arma();
        else QMetaObject::invokeMethod(contesto, std::move(arma), Qt::QueuedConnection);
        return h;
    }

    void after_cancel(AfterHandle h) override {
        QTimer* t = nullptr;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            auto it = m_vivi.find(h);
            if (it == m_vivi.end()) return;
            t = it->second;
            m_vivi.erase(it);
        }
        // The timer stays registered nowhere, so its firing does nothing; on
        // its own thread it is stopped and freed now.
        if (t && QThread::currentThread() == t->thread()) {
            t->stop();
            t->deleteLater();
        }
    }

private:
    std::atomic<AfterHandle> m_prossimo{1};
    std::mutex m_mutex;
    std::map<AfterHandle, QTimer*> m_vivi;
};

PianificatoreTimer& predefinito() {
    static PianificatoreTimer p;
    return p;
}

std::atomic<Pianificatore*> g_attuale{nullptr};

}  // namespace

qint64 Pianificatore::adesso_ms() const {
    static const QElapsedTimer avvio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return avvio.elapsed();
}

Pianificatore& pianificatore() {
    Pianificatore* p = g_attuale.load();
    return p ? *p : predefinito();
}

void imposta_pianificatore(Pianificatore* p) { g_attuale.store(p); }

AfterHandle PianificatoreManuale::after(QObject* owner, int ms, std::function<void()> azione) {
    const AfterHandle h = m_prossimo++;
    m_voci.emplace(h, Voce{m_adesso + std::max(0, ms), QPointer<QObject>(owner), owner != nullptr, std::move(azione)});
    return h;
}

void PianificatoreManuale::after_cancel(AfterHandle h) { m_voci.erase(h); }

void PianificatoreManuale::avanza(qint64 ms) {
    const qint64 fine = m_adesso + std::max<qint64>(0, ms);
    for (;;) {
        // The earliest due action; handles grow, so ties run in scheduling order.
        auto prima = m_voci.end();
        for (auto it = m_voci.begin(); it != m_voci.end(); ++it)
            if (it->second.quando <= fine && (prima == m_voci.end() || it->second.quando < prima->second.quando))
                prima = it;
        if (prima == m_voci.end()) break;
        Voce v = std::move(prima->second);
        m_voci.erase(prima);
        m_adesso = std::max(m_adesso, v.quando);
        if (v.con_owner && v.owner.isNull()) continue;
        try {
            if (v.azione) v.azione();
            if (m_dopo) m_dopo();
        } catch (...) {
            nota_eccezione(zok_gui(), "scheduled action");
        }
    }
    m_adesso = fine;
}

int PianificatoreManuale::in_attesa() const {
    int n = 0;
    for (const auto& [h, v] : m_voci)
        if (!v.con_owner || !v.owner.isNull()) ++n;
    return n;
}

qint64 PianificatoreManuale::scadenza(AfterHandle h) const {
    auto it = m_voci.find(h);
    return it == m_voci.end() ? -1 : it->second.quando;
}

}  // namespace zok
