#include "utils/qso_da_fuori.h"

#include "utils/diagnostica.h"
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

namespace {

bool in_ordine(const QsoList& log) {
    for (const QsoPtr& q : log)
        if (!q) return false;
    for (qsizetype i = 1; i < log.size(); ++i)
        if (confronta(*log[i - 1], *log[i]) > 0) return false;
    return true;
}

bool uguali_piegati(QStringView a, QStringView b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The search of a log whose order is already known.
bool gia_nel_log(const QsoList& log, const QsoRecord& qso, bool ordinato) {
    if (!ordinato) {
        for (const QsoPtr& q : log)
            if (q && stesso_qso(*q, qso)) return true;
        return false;
    }
    auto meno = [](const QsoPtr& a, const QsoRecord& b) { return confronta(*a, b) < 0; };
    for (auto it = std::lower_bound(log.cbegin(), log.cend(), qso, meno); it != log.cend(); ++it) {
        if (confronta(**it, qso) != 0) break;
        if (stesso_qso(**it, qso)) return true;
    }
    return false;
}

}  // namespace

bool stesso_qso(const QsoRecord& a, const QsoRecord& b) {
    return uguali_piegati(a.vista(campi::CALL), b.vista(campi::CALL)) &&
           a.vista(campi::QSO_DATE).trimmed() == b.vista(campi::QSO_DATE).trimmed() &&
           confronta_ora(a.vista(campi::TIME_ON).trimmed(), b.vista(campi::TIME_ON).trimmed()) == 0 &&
           uguali_piegati(a.vista(campi::BAND), b.vista(campi::BAND)) &&
           uguali_piegati(a.vista(campi::MODE), b.vista(campi::MODE));
}

bool qso_gia_nel_log(const QsoList& log, const QsoRecord& qso) { return gia_nel_log(log, qso, in_ordine(log)); }

bool aggiungi_qso_da_fuori(QsoList& log, QsoList& filtrati, bool& modificato, const QsoPtr& qso) {
    if (!qso) return false;
    // A log already in order takes the record where a stable sort would put
    // it; otherwise the whole log is sorted.
    const bool ordinato = in_ordine(log);
    if (gia_nel_log(log, *qso, ordinato)) return false;
    try {
        arricchisci_country(QsoList{qso});
    } catch (...) {
        nota_eccezione(zok_log(), "country fill of a QSO from outside");
        // the QSO is added without it
    }
    if (ordinato) {
        const auto pos = std::upper_bound(log.cbegin(), log.cend(), qso,
                                          [](const QsoPtr& a, const QsoPtr& b) { return confronta(*a, *b) < 0; });
        log.insert(pos - log.cbegin(), qso);
    } else {
        log.append(qso);
        ordina_log(log);
    }
    modificato = true;
    filtrati = log;
    return true;
}

}  // namespace zok
