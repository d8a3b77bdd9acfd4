#pragma once
// Small helpers the tests share for looking at lists of QSOs.

#include "utils/qso_record.h"

#include <QStringList>

namespace zok::test {

// The calls of a list, in list order.
inline QStringList chiamate(const QsoList& lista) {
    QStringList out;
    for (const QsoPtr& q : lista) out << q->get(u"call");
    return out;
}

}  // namespace zok::test
