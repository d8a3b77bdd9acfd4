#include "utils/area_log.h"

#include "utils/modifica_qso.h"

#include <QSet>

namespace zok {

void AreaLog::annuncia(const CambioLog& c) {
    m_s.modificato = true;
    ++m_revisione;
    Q_EMIT cambiato(c);
}

void AreaLog::aggiungi(const QsoList& nuovi, bool inserimento) {
    QsoList presi;
    presi.reserve(nuovi.size());
    for (const QsoPtr& q : nuovi)
        if (q) presi.append(q);
    if (presi.isEmpty()) return;
    const bool anche_vista = !m_s.filtrati.isEmpty();
    m_s.caricati.append(presi);
    if (anche_vista) m_s.filtrati.append(presi);
    annuncia({inserimento ? CambioLog::Tipo::Inserimento : CambioLog::Tipo::Aggiunta, presi});
}

bool AreaLog::modifica(const Modifica& f) {
    if (!f) return false;
    const std::optional<CambioLog> c = f(m_s.caricati, m_s.filtrati);
    if (!c) return false;
    annuncia(*c);
    return true;
}

void AreaLog::modificati(const QsoList& record) {
    if (record.isEmpty()) return;
    annuncia({CambioLog::Tipo::Modifica, record});
}

int AreaLog::rimuovi(const QsoList& record, bool filtro_attivo) {
    // The records asked for that the log holds, in the order asked, each once.
    QSet<const QsoRecord*> chiesti;
    for (const QsoPtr& q : record)
        if (q) chiesti.insert(q.get());
    QSet<const QsoRecord*> nel_log;
    for (const QsoPtr& q : m_s.caricati)
        if (q && chiesti.contains(q.get())) nel_log.insert(q.get());
    QsoList tolti;
    for (const QsoPtr& q : record)
        if (q && nel_log.remove(q.get())) tolti.append(q);
    const int n = elimina_record(m_s.caricati, m_s.filtrati, filtro_attivo, record);
    if (n > 0) annuncia({CambioLog::Tipo::Rimozione, tolti});
    return n;
}

bool AreaLog::sposta(const QsoPtr& q, int verso, bool filtro_attivo) {
    if (!sposta_record(m_s.caricati, m_s.filtrati, filtro_attivo, q, verso)) return false;
    annuncia({CambioLog::Tipo::Riordino, {}});
    return true;
}

void AreaLog::sostituisci(QsoList log) {
    m_s.caricati = std::move(log);
    m_s.filtrati = m_s.caricati;
    annuncia({CambioLog::Tipo::Sostituzione, {}});
}

void AreaLog::segna_modificato() { annuncia({CambioLog::Tipo::Sostituzione, {}}); }

void AreaLog::apri(QsoList log, const QString& percorso) {
    m_s.caricati = std::move(log);
    m_s.filtrati = m_s.caricati;
    m_s.percorso = percorso;
    m_s.cartella_proposta.clear();
    m_s.undo.clear();  // an undo never brings another file's records back
    ++m_revisione;
    Q_EMIT cambiato({CambioLog::Tipo::Sostituzione, {}});
    m_s.modificato = false;
}

void AreaLog::segna_salvato(const QString& dove) {
    m_s.modificato = false;
    Q_EMIT salvato(dove);
}

void AreaLog::scarta_modifiche() {
    m_s.modificato = false;
    Q_EMIT scartato();
}

void AreaLog::push_undo() { push_undo(m_s.caricati); }

void AreaLog::push_undo(QsoList istantanea) {
    m_s.undo.append(std::move(istantanea));
    while (m_s.undo.size() > 10) m_s.undo.removeFirst();
}

bool AreaLog::annulla() {
    if (m_s.undo.isEmpty()) return false;
    sostituisci(m_s.undo.takeLast());
    return true;
}

}  // namespace zok
