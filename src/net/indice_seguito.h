#pragma once
// An index of the log that follows it: the live windows' worked-before
// indexes (the ZOK Alert's classes, the cluster's marks).
//
// Built whole from a copy of the fields it reads, taken on the UI thread in
// one buffer (the log's records may change in place while a worker reads the
// copy, never the records). A large log is copied a slice per turn of the
// event loop and built on a worker; the index in place goes on answering
// until the new one arrives, with the changes made meanwhile replayed on it. Then it is kept up to date change by change, as
// the log workspace announces them: records logged or added, edited in place,
// removed; another set of records altogether calls for a new build.
//
// The index type I provides:
//     static I da_copia(const CopiaCampiLog&);   // on a worker: no Qt object, no log
//     void aggiungi(const QsoRecord&);           // a record again replaces its earlier entry
//     void rimuovi(const QsoRecord*);

#include "utils/area_log.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zok {

class CopiaCampiLog {
public:
    explicit CopiaCampiLog(std::vector<CampoId> campi) : m_campi(std::move(campi)) {}
    CopiaCampiLog(const QsoList& log, std::vector<CampoId> campi);
    // Copies the records da..a-1 of the log after those copied so far.
    void aggiungi(const QsoList& log, qsizetype da, qsizetype a);
    qsizetype size() const { return qsizetype(m_id.size()); }
    // The record the row came from: an identity only, never to be read.
    const QsoRecord* id(qsizetype riga) const { return m_id[size_t(riga)]; }
    QStringView campo(qsizetype riga, int k) const;

private:
    std::vector<CampoId> m_campi;
    QString m_testo;
    std::vector<const QsoRecord*> m_id;
    std::vector<qsizetype> m_fine;  // end of each field in m_testo, row by row
};

template <class I>
class IndiceSeguito {
public:
    // `campi`: the fields I::da_copia reads; logs up to `soglia` records are
    // built at once on the UI thread (a few milliseconds).
    explicit IndiceSeguito(std::vector<CampoId> campi, qsizetype soglia = 5000)
        : m_campi(std::move(campi)), m_soglia(soglia) {}
    ~IndiceSeguito() { m_lavoro.annulla(); }
    IndiceSeguito(const IndiceSeguito&) = delete;
    IndiceSeguito& operator=(const IndiceSeguito&) = delete;

    // A new index of the whole log. With a receiver and a log over the
    // threshold the copy and the build run in the background and `pronto`
    // runs on the UI thread once the new index is in place (not when the
    // receiver is gone).
    void ricostruisci(const QsoList& log, QObject* destinatario, std::function<void()> pronto = {}) {
        m_lavoro.annulla();
        m_in_attesa.clear();
        m_costruzione.reset();
        if (!destinatario || log.size() <= m_soglia) {
            m_indice = I::da_copia(CopiaCampiLog(log, m_campi));
            m_in_costruzione = false;
            return;
        }
        m_in_costruzione = true;
        m_costruzione = std::make_shared<Costruzione>(Costruzione{log, std::make_shared<CopiaCampiLog>(m_campi), 0});
        copia_fetta(destinatario, m_costruzione, std::move(pronto));
    }

    // Follows one change of the log; false when it calls for a new build
    // (another set of records altogether), which is the caller's to start.
    bool applica(const CambioLog& c) {
        if (c.tipo == CambioLog::Tipo::Sostituzione) return false;
        if (m_in_costruzione) m_in_attesa.push_back(c);
        else applica_a(m_indice, c);
        return true;
    }

    const I& indice() const { return m_indice; }
    I& indice() { return m_indice; }
    bool in_costruzione() const { return m_in_costruzione; }

private:
    static constexpr qsizetype FETTA = 8192;  // records copied per turn of the event loop

    struct Costruzione {
        QsoList log;  // the records as they were asked for (kept alive until copied)
        std::shared_ptr<CopiaCampiLog> copia;
        qsizetype copiati = 0;
    };

    void copia_fetta(QObject* destinatario, const std::shared_ptr<Costruzione>& c, std::function<void()> pronto) {
        std::weak_ptr<Costruzione> w = c;
        QPointer<QObject> dest = destinatario;
        QMetaObject::invokeMethod(
            destinatario,
            [this, dest, w, pronto = std::move(pronto)]() mutable {
                const std::shared_ptr<Costruzione> c = w.lock();
                if (!c || c != m_costruzione || !dest) return;  // another build took its place
                const qsizetype a = std::min(c->log.size(), c->copiati + FETTA);
                c->copia->aggiungi(c->log, c->copiati, a);
                c->copiati = a;
                if (a < c->log.size()) {
                    copia_fetta(dest, c, std::move(pronto));
                    return;
                }
                const std::shared_ptr<CopiaCampiLog> copia = c->copia;
                m_costruzione.reset();
                m_lavoro = in_sottofondo(
                    dest, [copia](const ContestoLavoro&) { return I::da_copia(*copia); },
                    [this, pronto = std::move(pronto)](I nuovo) {
                        // The old index goes on a worker: freeing a large one
                        // takes as long as building it.
                        auto vecchio = std::make_shared<I>(std::exchange(m_indice, std::move(nuovo)));
                        in_sottofondo(nullptr, [v = std::move(vecchio)](const ContestoLavoro&) mutable { v.reset(); },
                                      [] {});
                        m_in_costruzione = false;
                        for (const CambioLog& cambio : m_in_attesa) applica_a(m_indice, cambio);
                        m_in_attesa.clear();
                        if (pronto) pronto();
                    });
            },
            Qt::QueuedConnection);
    }

    static void applica_a(I& ind, const CambioLog& c) {
        switch (c.tipo) {
        case CambioLog::Tipo::Inserimento:
        case CambioLog::Tipo::Aggiunta:
        case CambioLog::Tipo::Modifica:
            for (const QsoPtr& q : c.record)
                if (q) ind.aggiungi(*q);
            break;
        case CambioLog::Tipo::Rimozione:
            for (const QsoPtr& q : c.record) ind.rimuovi(q.get());
            break;
        case CambioLog::Tipo::Riordino:
        case CambioLog::Tipo::Sostituzione:
            break;
        }
    }

    std::vector<CampoId> m_campi;
    qsizetype m_soglia;
    I m_indice;
    bool m_in_costruzione = false;
    Lavoro m_lavoro;
    std::shared_ptr<Costruzione> m_costruzione;
    std::vector<CambioLog> m_in_attesa;
};

}  // namespace zok
