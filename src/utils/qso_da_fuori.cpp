#include "utils/qso_da_fuori.h"

#include "utils/importa.h"

#include <QMutex>
#include <algorithm>

namespace zok {

namespace {

QMutex g_mutex;
ArricchisciCountry g_arricchisci;

// The log order: date as text, then the start time padded on the right.
int confronta(const QsoRecord& a, const QsoRecord& b) {
    const int c = a.vista(campi::QSO_DATE).trimmed().compare(b.vista(campi::QSO_DATE).trimmed());
    if (c != 0) return c < 0 ? -1 : 1;
    return confronta_ora(a.vista(campi::TIME_ON).trimmed(), b.vista(campi::TIME_ON).trimmed());
}

}  // namespace

void imposta_arricchisci_country(ArricchisciCountry f) {
    QMutexLocker l(&g_mutex);
    g_arricchisci = std::move(f);
}

int arricchisci_country(const QsoList& qsos) {
    ArricchisciCountry f;
    {
        QMutexLocker l(&g_mutex);
        f = g_arricchisci;
    }
    return f ? f(qsos) : 0;
}

void aggiungi_qso_da_fuori(QsoList& log, QsoList& filtrati, bool& modificato, const QsoPtr& qso) {
    if (!qso) return;
    try {
        arricchisci_country(QsoList{qso});
    } catch (...) {
        // the QSO is added without it
    }
    // A log already in order takes the record where a stable sort would put
    // it; otherwise the whole log is sorted.
    bool in_ordine = true;
    for (qsizetype i = 1; i < log.size() && in_ordine; ++i)
        if (log[i - 1] && log[i] && confronta(*log[i - 1], *log[i]) > 0) in_ordine = false;
    for (const QsoPtr& q : log)
        if (!q) in_ordine = false;
    if (in_ordine) {
        const auto pos = std::upper_bound(log.cbegin(), log.cend(), qso,
                                          [](const QsoPtr& a, const QsoPtr& b) { return confronta(*a, *b) < 0; });
        log.insert(pos - log.cbegin(), qso);
    } else {
        log.append(qso);
        ordina_log(log);
    }
    modificato = true;
    filtrati = log;
}

}  // namespace zok
