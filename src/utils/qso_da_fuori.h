#pragma once
// QSOs that reach the log from outside (the WSJT-X receivers): appended, the
// log kept in order, any filter dropped, the log marked modified; a QSO the
// log already holds is not added twice.

#include "utils/qso_record.h"

#include <functional>

namespace zok {

// Fills country, DXCC and continent of the records that have no country;
// answers how many it filled. The program installs the country enrichment;
// until then the records stay as they are.
using ArricchisciCountry = std::function<int(const QsoList&)>;
void imposta_arricchisci_country(ArricchisciCountry f);
int arricchisci_country(const QsoList& qsos);

// The same contact for a QSO from outside: call, date, start time (padded on
// the right with zeros to six characters), band and mode, trimmed, with case
// folded.
bool stesso_qso(const QsoRecord& a, const QsoRecord& b);
// True when `log` holds a record that is the same contact as `qso`. A log in
// date and time order is searched around the QSO's place, another one whole.
bool qso_gia_nel_log(const QsoList& log, const QsoRecord& qso);

// Appends `qso` to `log` and keeps the log sorted stably by (qso_date
// trimmed, time_on trimmed and padded on the right with zeros to six
// characters), so the new record comes after those equal to it; `filtrati`
// becomes a copy of the whole log and `modificato` is set. The caller
// refreshes the table. Country enrichment runs first (failures ignored).
// A QSO the log already holds (stesso_qso) changes nothing: false.
bool aggiungi_qso_da_fuori(QsoList& log, QsoList& filtrati, bool& modificato, const QsoPtr& qso);

}  // namespace zok
