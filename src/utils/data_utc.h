#pragma once
// Dates of QSOs as absolute counts from 1970-01-01 (UTC).

#include <QStringView>
#include <optional>

namespace zok {

// Days from 1970-01-01 to a YYYYMMDD date: exactly eight digits forming a
// valid date of year 1 or later; no value otherwise.
std::optional<qint64> giorni_da_data(QStringView yyyymmdd);

}  // namespace zok
