#include "utils/nominativo.h"

#include <QStringList>
#include <algorithm>

namespace zok {

QString _call_base(const QString& call) {
    const QString c = call.trimmed().toUpper();
    if (!c.contains(u'/')) return c;
    QString migliore;
    for (const QString& parte : c.split(u'/')) {
        const bool cifra = std::any_of(parte.begin(), parte.end(), [](QChar ch) { return ch.isDigit(); });
        if (cifra && parte.size() > migliore.size()) migliore = parte;
    }
    return migliore.isEmpty() ? c : migliore;
}

}  // namespace zok
