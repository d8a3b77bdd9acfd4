#pragma once
// QSOs that reach the log from outside (the WSJT-X receivers): appended, the
// log kept in order, any filter dropped, the log marked modified.

#include "utils/qso_record.h"

#include <functional>

namespace zok {

// Fills country, DXCC and continent of the records that have no country;
// answers how many it filled. The program installs the country enrichment;
// until then the records stay as they are.
using ArricchisciCountry = std::function<int(const QsoList&)>;
void imposta_arricchisci_country(ArricchisciCountry f);
int arricchisci_country(const QsoList& qsos);

// Appends `qso` to `log` and keeps the log sorted stably by (qso_date
// trimmed, time_on trimmed and padded on the right with zeros to six
// characters), so the new record comes after those equal to it; `filtrati`
// becomes a copy of the whole log and `modificato` is set. The caller
// refreshes the table. Country enrichment runs first (failures ignored).
void aggiungi_qso_da_fuori(QsoList& log, QsoList& filtrati, bool& modificato, const QsoPtr& qso);

}  // namespace zok
