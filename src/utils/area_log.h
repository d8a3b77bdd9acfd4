#pragma once
// The log in memory: the whole log, the filtered view, the undo steps, the
// export queue, the unsaved mark and the file path. Every change of the log
// goes through one of its methods, which marks the log unsaved and emits
// `cambiato` with what changed, so that whatever follows the log (the
// recovery file, the call assistance, the cluster's and the ZOK Alert's
// worked-before indexes) hears every change once, in order.

#include "utils/coda_export.h"
#include "utils/qso_record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zok {

// One change of the log, as its followers hear it.
struct CambioLog {
    enum class Tipo {
        Inserimento,   // new QSOs logged (by hand, from WSJT-X, a spot, a pass): `record`
        Aggiunta,      // records added otherwise (import, Cabrillo, duplicate, contest session): `record`
        Modifica,      // records edited in place: `record`
        Rimozione,     // records removed from the log: `record`
        Riordino,      // the same records in another order
        Sostituzione,  // another set of records altogether (open, undo, import that replaces)
    };
    Tipo tipo = Tipo::Sostituzione;
    QsoList record;
};

class AreaLog : public QObject {
    Q_OBJECT
public:
    // The state itself. BrannocApp's members of the same meaning are
    // references into it, and tests set a log up through them; the program
    // changes the log only through the methods below.
    struct Stato {
        QString percorso;          // the open log's file ("" for a new or merged log)
        QString cartella_proposta; // a merged log not saved yet: where its first save starts
        QsoList caricati;          // the whole log
        QsoList filtrati;          // the filtered view (empty: no filter)
        QList<QsoList> undo;       // undo steps, the oldest first
        CodaExport coda;           // the export queue
        bool modificato = false;   // unsaved changes
    };

    explicit AreaLog(QObject* parent = nullptr) : QObject(parent) {}

    Stato& stato() { return m_s; }
    const Stato& stato() const { return m_s; }
    const QsoList& caricati() const { return m_s.caricati; }
    const QsoList& filtrati() const { return m_s.filtrati; }
    const QString& percorso() const { return m_s.percorso; }
    bool modificato() const { return m_s.modificato; }

    // --- changes of the log: each marks it unsaved and emits `cambiato` ---
    // New QSOs at the end of the log (and of the filtered view when one is
    // shown); `inserimento` says they were logged now, not read from a file.
    void aggiungi(const QsoList& nuovi, bool inserimento);
    // A change that a log function makes on the lists: `f` changes the log
    // and the filtered view and answers what it did, or no value when it
    // changed nothing (then nothing is marked or heard); true when it did.
    using Modifica = std::function<std::optional<CambioLog>(QsoList& log, QsoList& filtrati)>;
    bool modifica(const Modifica& f);
    // Records already edited in place.
    void modificati(const QsoList& record);
    // Removes these records (by identity) from the log and the filtered view
    // (utils/modifica_qso's elimina_record); how many left the log.
    int rimuovi(const QsoList& record, bool filtro_attivo);
    // Moves a record one place up (verso < 0) or down (sposta_record); false
    // when it did not move.
    bool sposta(const QsoPtr& q, int verso, bool filtro_attivo);
    // Another set of records as the log (an undo, an import that replaces):
    // the path stays, the view follows the log.
    void sostituisci(QsoList log);
    // Marks the log unsaved after a change no method above describes; the
    // followers hear it as a change of everything.
    void segna_modificato();

    // --- the log's file ---
    // Another log from `percorso`: not unsaved, the undo steps emptied.
    void apri(QsoList log, const QString& percorso);
    // The whole log is now on disk at `dove` (the log keeps its own path).
    void segna_salvato(const QString& dove);
    // The log is known from now on by this file (a save onto the official log).
    void imposta_percorso(const QString& percorso) { m_s.percorso = percorso; }
    // The operator gave up the unsaved changes (No to saving at close).
    void scarta_modifiche();

    // --- undo steps (at most 10) ---
    void push_undo();                  // a snapshot of the whole log
    void push_undo(QsoList istantanea);  // a prepared one
    bool puo_annullare() const { return !m_s.undo.isEmpty(); }
    // The last step becomes the log (marked unsaved); false when there is none.
    bool annulla();
    void svuota_undo() { m_s.undo.clear(); }

    // --- the filtered view (not a change of the log) ---
    void imposta_filtrati(QsoList vista) { m_s.filtrati = std::move(vista); }
    // The filtered view becomes a copy of the whole log.
    void vista_segue_log() { m_s.filtrati = m_s.caricati; }

    // The number of changes heard so far (a follower that was not listening
    // can tell that it missed one).
    quint64 revisione() const { return m_revisione; }

Q_SIGNALS:
    void cambiato(const zok::CambioLog& cambio);
    // The whole log reached the disk at `dove`.
    void salvato(const QString& dove);
    // The unsaved changes were given up.
    void scartato();

private:
    void annuncia(const CambioLog& c);
    Stato m_s;
    quint64 m_revisione = 0;
};

}  // namespace zok
