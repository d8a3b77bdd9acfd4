#pragma once
// What the windows share around a job of the worker runner (utils/lavori):
// the busy pointer while it runs, and the callsign lookup of HamQTH and QRZ.

#include "net/lookup.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace zok {

// The busy pointer, shown from its making until the first rilascia() (or its
// end). Make it and let it go on the UI thread.
class CursoreOccupato {
public:
    CursoreOccupato();
    ~CursoreOccupato();
    CursoreOccupato(const CursoreOccupato&) = delete;
    CursoreOccupato& operator=(const CursoreOccupato&) = delete;
    void rilascia();

private:
    bool m_attivo = true;
};

// A call of a window under way, as a mark: a child of `padre` named `nome`
// while it runs. It is the call's receiver (so the call ends with `padre`)
// and it keeps such calls to one at a time.
class SegnoInCorso {
public:
    SegnoInCorso(QObject* padre, const QString& nome);
    // The receiver to give the call.
    QObject* oggetto() const { return m_segno.data(); }
    // Ends the mark; safe more than once, and after `padre` has gone.
    void togli() const;
    // Whether `padre` has a call of that name under way.
    static bool presente(const QObject* padre, const QString& nome);

private:
    QPointer<QObject> m_segno;
};

// Copies of the records for a job: the worker reads the copies, while the
// log's own records stay with the UI thread.
QsoList copie_per_lavoro(const QsoList& lista);

// Looks `call` up with `client` on a worker, the busy pointer shown meanwhile;
// the answer goes to `poi` on the UI thread, with the pointer already back,
// unless `destinatario` has gone or the job was cancelled. A failure the
// client throws arrives as the error text. `al_termine` as in in_sottofondo.
Lavoro cerca_stazione(QObject* destinatario, std::shared_ptr<ClientLookup> client, const QString& call,
                      std::function<void(const EsitoLookup&)> poi, std::function<void()> al_termine = {});

}  // namespace zok
