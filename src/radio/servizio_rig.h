#pragma once
// The rig's worker threads. Every call that talks to a rig source runs on
// the source's own worker thread (one per source object, started at its
// first use, owning its port or COM objects), so no window ever waits on a
// port: a window asks for a reading or queues a command, and the answer
// comes back on the UI thread.
//
// Readings are shared. A window that asks gets the latest reading of its
// source when that one is newer than the last it got and was taken within
// the last PERIODO_MS; otherwise it joins the reading queued or under way
// (when no command was queued after it) or queues a new one. So the rig bar,
// the live display and the Add QSO rig card, each on its own timer, make one
// reading a second together, and at most one reading of a silent rig is
// ever waiting. Commands (VFO swap, split, tuning, diagnostics, OmniRig's
// start and end) run in the order given, between readings.
//
// A worker ends when its source is no longer in use: as soon as it has
// nothing to do once the rig source is switched away from it (congeda),
// after INATTIVO_MS without work otherwise, and every one of them when the
// service is stopped (the program closes): the exchange under way is cut
// short, the port and the COM objects are released on the worker itself,
// and the service waits at most ATTESA_FINE_MS for them.

#include "radio/lettura_rig.h"
#include "radio/rig_control.h"
#include "utils/errore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace zok {

class LettoreRig;

// What a command gave: its value, or the failure's text.
template <class R>
struct EsitoRig {
    bool ok = false;
    R valore{};
    QString errore;
};

// What a command does to the rig. A reading queued before a command that
// changes the rig no longer answers a request made after it; one that only
// reads leaves the readings shared. A command for the close runs even when
// the service is stopped before it.
enum class TipoComando { cambia, legge, alla_chiusura };

class ServizioRig final : public QObject {
    Q_OBJECT
public:
    static constexpr int PERIODO_MS = 1000;
    static constexpr int INATTIVO_MS = 10000;
    static constexpr int ATTESA_FINE_MS = 6000;

    explicit ServizioRig(QObject* parent = nullptr);
    ~ServizioRig() override;  // stops every worker
    ServizioRig(const ServizioRig&) = delete;
    ServizioRig& operator=(const ServizioRig&) = delete;

    // The service of a window tree (the main window's), made on first use.
    static ServizioRig& di(QObject& proprietario);

    // Queues `azione` on the source's worker. `fatto` runs on the UI thread
    // with its outcome unless `destinatario` is gone by then (without a
    // destinatario it always runs).
    template <class R>
    void comanda(std::shared_ptr<RigControl> sorgente, std::function<R(RigControl&)> azione,
                 QObject* destinatario = nullptr, std::function<void(const EsitoRig<R>&)> fatto = {},
                 TipoComando tipo = TipoComando::cambia);

    // The source is no longer the active one: its worker ends once idle (a
    // window that still reads it starts a new one).
    void congeda(const std::shared_ptr<RigControl>& sorgente);
    // Stops every worker: queued work is dropped (bar the commands that must
    // run at close), the exchange under way cut short. Nothing is accepted
    // afterwards.
    void ferma();

    // Nothing queued, under way or waiting to be handed over (tests).
    bool inattivo() const;
    // Worker threads still running.
    int operai_vivi() const;
    // Readings taken since the start, for every source (tests, benchmarks).
    quint64 letture_fatte() const { return m_letture_fatte; }

protected:
    void customEvent(QEvent* e) override;

private:
    friend class LettoreRig;
    class Operaio;
    struct Posta;
    struct Fonte;
    struct LetturaAttesa;
    struct ComandoAttesa;
    using Fai = std::function<std::any(RigControl&)>;

    void _chiedi(LettoreRig& chi, std::shared_ptr<RigControl> sorgente, bool con_nome);
    void _abbandona(LettoreRig& chi);
    void _accoda_comando(std::shared_ptr<RigControl> sorgente, Fai fai, QObject* destinatario,
                         std::function<void(const std::any&)> consegna, TipoComando tipo);
    bool _accoda(Fonte& f, quint64 id, Fai fai, bool anche_in_chiusura);
    Fonte& _fonte(const std::shared_ptr<RigControl>& sorgente);
    void _consegna(quint64 id, const std::any& esito);
    void _operaio_finito(Operaio* o);

    std::map<RigControl*, std::unique_ptr<Fonte>> m_fonti;
    std::map<quint64, LetturaAttesa> m_letture;
    std::map<quint64, ComandoAttesa> m_comandi;
    std::map<Operaio*, std::unique_ptr<Operaio>> m_operai;
    std::shared_ptr<Posta> m_posta;
    quint64 m_prossimo = 1;
    quint64 m_letture_fatte = 0;
    bool m_fermato = false;
};

// A window's way of asking for readings: one request at a time, and the
// number of the last reading it got, so that it is never handed the same
// reading twice. Lives on the UI thread, usually as a child of its window.
class LettoreRig final : public QObject {
    Q_OBJECT
public:
    using Fatto = std::function<void(const LetturaRig&)>;
    explicit LettoreRig(QObject* parent = nullptr) : QObject(parent) {}
    ~LettoreRig() override { abbandona(); }

    // Asks for a reading of `sorgente`; `fatto` runs on the UI thread when it
    // comes, at once when a fresh shared one is at hand. `con_nome`: the
    // reading also asks the rig's name. A request abandons the one waiting.
    void chiedi(ServizioRig& servizio, std::shared_ptr<RigControl> sorgente, bool con_nome, Fatto fatto);
    // Forgets the request waiting: its reading will not reach `fatto`.
    void abbandona();
    bool in_attesa() const { return m_attesa != 0; }

private:
    friend class ServizioRig;
    QPointer<ServizioRig> m_servizio;
    quint64 m_attesa = 0;  // the reading waited for
    quint64 m_ultima = 0;  // the last reading handed over
    Fatto m_fatto;
};

template <class R>
void ServizioRig::comanda(std::shared_ptr<RigControl> sorgente, std::function<R(RigControl&)> azione,
                          QObject* destinatario, std::function<void(const EsitoRig<R>&)> fatto,
                          TipoComando tipo) {
    Fai fai = [azione = std::move(azione)](RigControl& r) -> std::any {
        EsitoRig<R> e;
        try {
            e.valore = azione(r);
            e.ok = true;
        } catch (const std::exception& x) {
            e.errore = testo_errore(x);
        } catch (...) {
            e.errore = QStringLiteral("errore sconosciuto");
        }
        return e;
    };
    std::function<void(const std::any&)> consegna;
    if (fatto)
        consegna = [fatto = std::move(fatto)](const std::any& a) {
            if (const auto* e = std::any_cast<EsitoRig<R>>(&a)) fatto(*e);
        };
    _accoda_comando(std::move(sorgente), std::move(fai), destinatario, std::move(consegna), tipo);
}

}  // namespace zok
