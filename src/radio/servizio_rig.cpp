#include "radio/servizio_rig.h"

#include "platform/pianificatore.h"
#include "utils/diagnostica.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zok {

namespace {
const QString NOME_SERVIZIO = QStringLiteral("zok_servizio_rig");
// The event that wakes the service when answers wait in its box.
const QEvent::Type EVENTO_POSTA = QEvent::Type(QEvent::registerEventType());
}  // namespace

// The workers' answers on their way to the UI thread. They pass under a lock
// of their own; the event posted to the service carries nothing and only
// wakes it (so what a worker made is handed over under the lock alone).
struct ServizioRig::Posta {
    struct Arrivo {
        quint64 id = 0;
        std::any esito;
        Operaio* finito = nullptr;  // a worker that has ended
    };
    std::mutex m;
    QObject* destinatario = nullptr;  // the service; none once it is gone
    std::deque<Arrivo> arrivi;

    void consegna(Arrivo a) {
        std::lock_guard<std::mutex> l(m);
        if (!destinatario) return;
        const bool sveglia = arrivi.empty();
        arrivi.push_back(std::move(a));
        if (sveglia) QCoreApplication::postEvent(destinatario, new QEvent(EVENTO_POSTA));
    }
};

// ---- one worker thread ------------------------------------------------------------

class ServizioRig::Operaio {
public:
    struct Lavoro {
        quint64 id = 0;
        Fai fai;
        bool anche_in_chiusura = false;
    };

    Operaio(std::shared_ptr<Posta> posta, std::shared_ptr<RigControl> sorgente, std::shared_ptr<std::mutex> uso)
        : m_posta(std::move(posta)), m_sorgente(std::move(sorgente)), m_uso(std::move(uso)) {
        m_filo.reset(QThread::create([this] { ciclo(); }));
        m_filo->setObjectName(QStringLiteral("zok-rig"));
        m_filo->start();
    }
    ~Operaio() {
        // Everything the thread did before it ended, seen from here.
        std::lock_guard<std::mutex> k(m_m);
    }

    // False when the worker has ended (or ends now) and takes nothing more.
    bool accoda(Lavoro l) {
        std::lock_guard<std::mutex> k(m_m);
        if (m_finito) return false;
        m_coda.push_back(std::move(l));
        m_cv.notify_all();
        return true;
    }
    // Takes a queued job back; false when it is under way or done.
    bool togli(quint64 id) {
        std::lock_guard<std::mutex> k(m_m);
        for (auto it = m_coda.begin(); it != m_coda.end(); ++it)
            if (it->id == id) {
                m_coda.erase(it);
                return true;
            }
        return false;
    }
    void congeda() {
        std::lock_guard<std::mutex> k(m_m);
        m_congedato = true;
        m_cv.notify_all();
    }
    // Drops what need not run at close and gives back the ids dropped.
    QList<quint64> ferma() {
        QList<quint64> tolti;
        {
            std::lock_guard<std::mutex> k(m_m);
            m_fermo = true;
            for (auto it = m_coda.begin(); it != m_coda.end();) {
                if (it->anche_in_chiusura) {
                    ++it;
                } else {
                    tolti << it->id;
                    it = m_coda.erase(it);
                }
            }
            m_cv.notify_all();
        }
        m_sorgente->interrompi();
        return tolti;
    }
    bool attendi(QDeadlineTimer fino) { return m_filo->wait(fino); }
    RigControl* sorgente() const { return m_sorgente.get(); }
    // A worker that waited in vain at close is left to end on its own.
    void abbandona_filo() { (void)m_filo.release(); }

private:
    void ciclo() {
        // One worker at a time on a source: one that starts while the last
        // is still releasing the port waits for it here.
        std::unique_lock<std::mutex> uso(*m_uso);
        try {
            m_sorgente->inizio_lavoro();
        } catch (...) {
            nota_eccezione(zok_rig(), "start of the rig worker");
        }
        for (;;) {
            Lavoro l;
            {
                std::unique_lock<std::mutex> k(m_m);
                m_cv.wait_for(k, std::chrono::milliseconds(INATTIVO_MS),
                              [this] { return !m_coda.empty() || m_fermo || m_congedato; });
                if (m_coda.empty()) {
                    m_finito = true;
                    break;
                }
                l = std::move(m_coda.front());
                m_coda.pop_front();
            }
            std::any esito;
            try {
                esito = l.fai(*m_sorgente);
            } catch (...) {
                nota_eccezione(zok_rig(), "rig command");
            }
            m_posta->consegna({l.id, std::move(esito), nullptr});
        }
        try {
            m_sorgente->fine_lavoro();
        } catch (...) {
            nota_eccezione(zok_rig(), "end of the rig worker");
        }
        uso.unlock();
        {
            std::lock_guard<std::mutex> k(m_m);
            m_chiuso = true;
        }
        m_posta->consegna({0, {}, this});
    }

    const std::shared_ptr<Posta> m_posta;
    const std::shared_ptr<RigControl> m_sorgente;
    const std::shared_ptr<std::mutex> m_uso;
    std::unique_ptr<QThread> m_filo;
    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<Lavoro> m_coda;
    bool m_fermo = false;
    bool m_congedato = false;
    bool m_finito = false;  // takes no more work
    bool m_chiuso = false;  // has released its source
};

// ---- bookkeeping on the UI thread ---------------------------------------------------

struct ServizioRig::Fonte {
    std::shared_ptr<RigControl> sorgente;
    std::shared_ptr<std::mutex> uso = std::make_shared<std::mutex>();
    Operaio* operaio = nullptr;  // the one taking work, owned by m_operai
    quint64 epoca = 0;           // commands queued so far
    // The latest reading handed over.
    std::optional<LetturaRig> ultima;
    quint64 numero_ultima = 0;
    qint64 quando_ultima = 0;
};

struct ServizioRig::LetturaAttesa {
    RigControl* fonte = nullptr;
    quint64 epoca = 0;
    std::shared_ptr<std::atomic<bool>> con_nome;
    QList<QPointer<LettoreRig>> lettori;
};

struct ServizioRig::ComandoAttesa {
    QPointer<QObject> destinatario;
    bool con_destinatario = false;
    std::function<void(const std::any&)> consegna;
};

ServizioRig::ServizioRig(QObject* parent) : QObject(parent), m_posta(std::make_shared<Posta>()) {
    m_posta->destinatario = this;
}

ServizioRig::~ServizioRig() {
    ferma();
    {
        // Nothing is handed to a service that goes.
        std::lock_guard<std::mutex> l(m_posta->m);
        m_posta->destinatario = nullptr;
        m_posta->arrivi.clear();
    }
    const QDeadlineTimer fino(ATTESA_FINE_MS);
    for (auto& [o, operaio] : m_operai) {
        if (!operaio->attendi(fino)) {
            // Still inside a call that does not return: it ends on its own.
            operaio->abbandona_filo();
            (void)operaio.release();
        }
    }
}

void ServizioRig::customEvent(QEvent* e) {
    if (e->type() != EVENTO_POSTA) return;
    std::deque<Posta::Arrivo> arrivi;
    {
        std::lock_guard<std::mutex> l(m_posta->m);
        arrivi.swap(m_posta->arrivi);
    }
    for (Posta::Arrivo& a : arrivi) {
        if (a.finito) _operaio_finito(a.finito);
        else _consegna(a.id, a.esito);
    }
}

ServizioRig& ServizioRig::di(QObject& proprietario) {
    if (auto* s = proprietario.findChild<ServizioRig*>(NOME_SERVIZIO, Qt::FindDirectChildrenOnly)) return *s;
    auto* s = new ServizioRig(&proprietario);
    s->setObjectName(NOME_SERVIZIO);
    return *s;
}

ServizioRig::Fonte& ServizioRig::_fonte(const std::shared_ptr<RigControl>& sorgente) {
    auto& f = m_fonti[sorgente.get()];
    if (!f) {
        f = std::make_unique<Fonte>();
        f->sorgente = sorgente;
    }
    return *f;
}

bool ServizioRig::_accoda(Fonte& f, quint64 id, Fai fai, bool anche_in_chiusura) {
    if (m_fermato) return false;
    Operaio::Lavoro l{id, std::move(fai), anche_in_chiusura};
    if (f.operaio && f.operaio->accoda(l)) return true;
    // No worker yet, or the last one is ending: a new one.
    auto o = std::make_unique<Operaio>(m_posta, f.sorgente, f.uso);
    f.operaio = o.get();
    f.operaio->accoda(std::move(l));
    m_operai[o.get()] = std::move(o);
    return true;
}

void ServizioRig::_accoda_comando(std::shared_ptr<RigControl> sorgente, Fai fai, QObject* destinatario,
                                  std::function<void(const std::any&)> consegna, TipoComando tipo) {
    if (!sorgente) return;
    Fonte& f = _fonte(sorgente);
    const quint64 id = m_prossimo++;
    // A reading queued before a change of the rig no longer answers a later request.
    if (tipo != TipoComando::legge) ++f.epoca;
    m_comandi[id] = ComandoAttesa{QPointer<QObject>(destinatario), destinatario != nullptr, std::move(consegna)};
    if (!_accoda(f, id, std::move(fai), tipo == TipoComando::alla_chiusura)) m_comandi.erase(id);
}

void ServizioRig::_chiedi(LettoreRig& chi, std::shared_ptr<RigControl> sorgente, bool con_nome) {
    Fonte& f = _fonte(sorgente);
    // The latest reading, when it is new to this reader and fresh.
    if (f.ultima && f.numero_ultima > chi.m_ultima && (!con_nome || f.ultima->nome_chiesto || !f.ultima->a_valida()) &&
        pianificatore().adesso_ms() - f.quando_ultima < PERIODO_MS) {
        chi.m_ultima = f.numero_ultima;
        LettoreRig::Fatto fatto = std::move(chi.m_fatto);
        const LetturaRig l = *f.ultima;
        if (fatto) fatto(l);
        return;
    }
    // A reading already waiting, with no command after it.
    for (auto& [id, l] : m_letture) {
        if (l.fonte != sorgente.get() || l.epoca != f.epoca) continue;
        if (con_nome) *l.con_nome = true;
        l.lettori << QPointer<LettoreRig>(&chi);
        chi.m_attesa = id;
        return;
    }
    const quint64 id = m_prossimo++;
    auto nome = std::make_shared<std::atomic<bool>>(con_nome);
    Fai fai = [nome](RigControl& r) -> std::any { return leggi_rig(r, nome->load()); };
    LetturaAttesa attesa{sorgente.get(), f.epoca, nome, {QPointer<LettoreRig>(&chi)}};
    m_letture.emplace(id, std::move(attesa));
    if (!_accoda(f, id, std::move(fai), false)) {
        m_letture.erase(id);
        return;
    }
    chi.m_attesa = id;
}

void ServizioRig::_abbandona(LettoreRig& chi) {
    const quint64 id = chi.m_attesa;
    chi.m_attesa = 0;
    chi.m_fatto = {};
    auto it = m_letture.find(id);
    if (it == m_letture.end()) return;
    it->second.lettori.removeAll(QPointer<LettoreRig>(&chi));
    it->second.lettori.removeAll(QPointer<LettoreRig>());
    if (!it->second.lettori.isEmpty()) return;
    // Nobody waits for it: take it back if it has not started.
    auto f = m_fonti.find(it->second.fonte);
    if (f != m_fonti.end() && f->second->operaio && f->second->operaio->togli(id)) m_letture.erase(it);
}

void ServizioRig::_consegna(quint64 id, const std::any& esito) {
    if (auto c = m_comandi.find(id); c != m_comandi.end()) {
        ComandoAttesa comando = std::move(c->second);
        m_comandi.erase(c);
        if (comando.consegna && (!comando.con_destinatario || comando.destinatario)) comando.consegna(esito);
        return;
    }
    auto it = m_letture.find(id);
    if (it == m_letture.end()) return;
    LetturaAttesa attesa = std::move(it->second);
    m_letture.erase(it);
    const auto* lettura = std::any_cast<LetturaRig>(&esito);
    if (!lettura) return;
    ++m_letture_fatte;
    if (auto f = m_fonti.find(attesa.fonte); f != m_fonti.end()) {
        f->second->ultima = *lettura;
        f->second->numero_ultima = id;
        f->second->quando_ultima = pianificatore().adesso_ms();
    }
    const LetturaRig l = *lettura;
    for (const QPointer<LettoreRig>& chi : attesa.lettori) {
        // A reader may be gone, or have moved on to another request.
        if (!chi || chi->m_attesa != id) continue;
        chi->m_attesa = 0;
        chi->m_ultima = id;
        LettoreRig::Fatto fatto = std::move(chi->m_fatto);
        if (fatto) fatto(l);
    }
}

void ServizioRig::_operaio_finito(Operaio* o) {
    auto it = m_operai.find(o);
    if (it == m_operai.end()) return;
    for (auto& [p, f] : m_fonti)
        if (f->operaio == o) f->operaio = nullptr;
    // Its thread has only to return by now; one that does not is kept until
    // the service goes.
    if (it->second->attendi(QDeadlineTimer(1000))) m_operai.erase(it);
}

void ServizioRig::congeda(const std::shared_ptr<RigControl>& sorgente) {
    auto f = m_fonti.find(sorgente.get());
    if (f != m_fonti.end() && f->second->operaio) f->second->operaio->congeda();
}

void ServizioRig::ferma() {
    if (m_fermato) return;
    m_fermato = true;
    for (auto& [o, operaio] : m_operai) {
        for (quint64 id : operaio->ferma()) {
            m_letture.erase(id);
            m_comandi.erase(id);
        }
    }
}

bool ServizioRig::inattivo() const { return m_letture.empty() && m_comandi.empty(); }

int ServizioRig::operai_vivi() const { return int(m_operai.size()); }

// ---- the reader -------------------------------------------------------------------------

void LettoreRig::chiedi(ServizioRig& servizio, std::shared_ptr<RigControl> sorgente, bool con_nome, Fatto fatto) {
    abbandona();
    if (!sorgente) return;
    m_servizio = &servizio;
    m_fatto = std::move(fatto);
    servizio._chiedi(*this, std::move(sorgente), con_nome);
}

void LettoreRig::abbandona() {
    if (m_attesa && m_servizio) m_servizio->_abbandona(*this);
    m_attesa = 0;
    m_fatto = {};
}

}  // namespace zok
