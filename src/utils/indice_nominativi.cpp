#include "utils/indice_nominativi.h"

#include "utils/aggiungi_qso.h"
#include "utils/nominativo.h"

#include <QSet>
#include <utility>

namespace zok {

namespace {

QString base_di(const QsoRecord& q) { return _call_base(q.vista(campi::CALL).toString()); }

}  // namespace

void IndiceNominativi::metti(const QsoPtr& q, const QString& base) {
    m_base.insert(q.get(), base);
    if (!base.isEmpty()) m_per_base[base].append(q);
}

void IndiceNominativi::ricostruisci(const QsoList& log) {
    m_per_base.clear();
    m_base.clear();
    m_per_base.reserve(log.size() / 2 + 1);
    m_base.reserve(log.size());
    for (const QsoPtr& q : log)
        if (q) metti(q, base_di(*q));
}

void IndiceNominativi::riordina(const QsoList& log) {
    QHash<QString, QsoList> per_base;
    QHash<const QsoRecord*, QString> basi;
    per_base.reserve(m_per_base.size() + 1);
    basi.reserve(log.size());
    for (const QsoPtr& q : log) {
        if (!q) continue;
        const auto it = m_base.constFind(q.get());
        const QString b = it != m_base.constEnd() ? *it : base_di(*q);
        basi.insert(q.get(), b);
        if (!b.isEmpty()) per_base[b].append(q);
    }
    m_per_base = std::move(per_base);
    m_base = std::move(basi);
}

void IndiceNominativi::riordina(const QsoList& log, const QSet<QString>& basi) {
    QHash<QString, QsoList> nuove;
    for (const QsoPtr& q : log) {
        if (!q) continue;
        const auto it = m_base.constFind(q.get());
        if (it != m_base.constEnd() && !it->isEmpty() && basi.contains(*it)) nuove[*it].append(q);
    }
    for (const QString& b : basi) {
        const auto n = nuove.find(b);
        if (n == nuove.end()) m_per_base.remove(b);
        else m_per_base.insert(b, std::move(*n));
    }
}

bool IndiceNominativi::applica(const CambioLog& c, const QsoList& log) {
    switch (c.tipo) {
    case CambioLog::Tipo::Sostituzione:
        return false;
    case CambioLog::Tipo::Inserimento:
    case CambioLog::Tipo::Aggiunta: {
        // At the end of the log (a QSO logged, a file appended): each joins the
        // end of its station's list; anywhere else (a copy beside its
        // original, an import sorted in) the lists are put in order again.
        const qsizetype k = c.record.size(), n = log.size();
        bool in_fondo = k <= n;
        for (qsizetype i = 0; in_fondo && i < k; ++i)
            in_fondo = log[n - k + i] == c.record[i] && !m_base.contains(c.record[i].get());
        if (in_fondo) {
            for (const QsoPtr& q : c.record)
                if (q) metti(q, base_di(*q));
            return true;
        }
        // Elsewhere (a copy beside its original, an import sorted in, which
        // may move any record) every list is put in log order again.
        riordina(log);
        return true;
    }
    case CambioLog::Tipo::Modifica: {
        QSet<QString> basi;
        for (const QsoPtr& q : c.record) {
            if (!q) continue;
            const auto it = m_base.find(q.get());
            if (it == m_base.end()) continue;  // not in the log
            QString b = base_di(*q);
            if (b == *it) continue;
            if (!it->isEmpty()) basi.insert(*it);
            if (!b.isEmpty()) basi.insert(b);
            *it = std::move(b);
        }
        // A call edited into another station: its QSO takes its place in log
        // order; both stations' lists are made again.
        if (basi.size() > 1000) riordina(log);
        else if (!basi.isEmpty()) riordina(log, basi);
        return true;
    }
    case CambioLog::Tipo::Rimozione: {
        QHash<QString, QSet<const QsoRecord*>> per_base;
        for (const QsoPtr& q : c.record) {
            if (!q) continue;
            const auto it = m_base.constFind(q.get());
            if (it == m_base.constEnd()) continue;
            if (!it->isEmpty()) per_base[*it].insert(q.get());
            m_base.erase(it);
        }
        for (auto it = per_base.cbegin(); it != per_base.cend(); ++it) {
            const auto b = m_per_base.find(it.key());
            if (b == m_per_base.end()) continue;
            b->removeIf([&](const QsoPtr& q) { return it->contains(q.get()); });
            if (b->isEmpty()) m_per_base.erase(b);
        }
        return true;
    }
    case CambioLog::Tipo::Riordino:
        riordina(log);
        return true;
    }
    return false;
}

QsoList IndiceNominativi::trova(const QString& call) const {
    const QString base = _call_base(call);
    if (base.isEmpty()) return {};
    return m_per_base.value(base);
}

IndiceNominativi::Copia IndiceNominativi::copia(const QsoList& log) {
    Copia c;
    c.log = log;
    c.testo.reserve(log.size() * 8);
    c.fine.reserve(size_t(log.size()));
    for (const QsoPtr& q : log) {
        if (q) c.testo.append(q->vista(campi::CALL));
        c.fine.push_back(c.testo.size());
    }
    return c;
}

IndiceNominativi IndiceNominativi::da_copia(const Copia& c) {
    IndiceNominativi ind;
    ind.m_per_base.reserve(c.log.size() / 2 + 1);
    ind.m_base.reserve(c.log.size());
    qsizetype da = 0;
    for (qsizetype i = 0; i < c.log.size(); ++i) {
        const qsizetype a = c.fine[size_t(i)];
        if (c.log[i]) ind.metti(c.log[i], _call_base(c.testo.mid(da, a - da)));
        da = a;
    }
    return ind;
}

IndiceNominativiLog& IndiceNominativiLog::di(AreaLog& area) {
    if (auto* i = area.findChild<IndiceNominativiLog*>(QString(), Qt::FindDirectChildrenOnly)) return *i;
    return *new IndiceNominativiLog(area);
}

IndiceNominativiLog::IndiceNominativiLog(AreaLog& area) : QObject(&area), m_area(area) {
    connect(&area, &AreaLog::cambiato, this, [this](const CambioLog& c) { _cambiato(c); });
}

void IndiceNominativiLog::_segna_log() {
    m_dati = m_area.caricati().constData();
    m_n = m_area.caricati().size();
}

bool IndiceNominativiLog::_log_cambiato_altrove() const {
    return m_area.caricati().constData() != m_dati || m_area.caricati().size() != m_n;
}

void IndiceNominativiLog::prepara() {
    if (!m_costruito || _log_cambiato_altrove()) _avvia();
}

void IndiceNominativiLog::_avvia() {
    m_lavoro.annulla();
    m_in_attesa.clear();
    m_costruito = true;
    const QsoList& log = m_area.caricati();
    _segna_log();
    if (log.size() <= SOGLIA) {
        m_indice.ricostruisci(log);
        m_pronto = true;
        return;
    }
    m_pronto = false;
    auto copia = std::make_shared<const IndiceNominativi::Copia>(IndiceNominativi::copia(log));
    m_lavoro = in_sottofondo(
        this, [copia](const ContestoLavoro&) { return IndiceNominativi::da_copia(*copia); },
        [this](IndiceNominativi nuovo) {
            // The old index goes on a worker: freeing a large one takes about
            // as long as building it.
            auto vecchio = std::make_shared<IndiceNominativi>(std::exchange(m_indice, std::move(nuovo)));
            in_sottofondo(nullptr, [v = std::move(vecchio)](const ContestoLavoro&) mutable { v.reset(); }, [] {});
            m_pronto = true;
            std::vector<CambioLog> attesa = std::exchange(m_in_attesa, {});
            for (const CambioLog& c : attesa)
                if (!m_indice.applica(c, m_area.caricati())) {
                    _avvia();
                    return;
                }
        });
}

void IndiceNominativiLog::_cambiato(const CambioLog& c) {
    if (!m_costruito) return;  // nobody has asked yet
    if (c.tipo == CambioLog::Tipo::Sostituzione) {
        _avvia();
        return;
    }
    if (!m_pronto) m_in_attesa.push_back(c);
    else if (!m_indice.applica(c, m_area.caricati())) {
        _avvia();
        return;
    }
    _segna_log();
}

const IndiceNominativi& IndiceNominativiLog::indice() {
    if (!m_costruito || !m_pronto || _log_cambiato_altrove()) {
        // Asked before the build landed (or the log was set up unheard):
        // built here, at once.
        m_lavoro.annulla();
        m_in_attesa.clear();
        m_indice.ricostruisci(m_area.caricati());
        m_costruito = m_pronto = true;
        _segna_log();
    }
    return m_indice;
}

}  // namespace zok
