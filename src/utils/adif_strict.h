#pragma once
// The strict ADIF reader of the ADI form. Every log reader tries it first and
// falls back to its own tolerant pattern reader when it fails.
//
// Contract: given the whole text, return the records in file order with field
// names in lower case and each value exactly as many characters (code points)
// as its tag declares; fail on text that breaks the ADI form, including a field
// repeated within a record.

#include "utils/qso_record.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zok {

struct RisultatoAdifRigoroso {
    bool ok = false;
    QString errore;     // why the text was refused
    QsoList record;
    QsoRecord header;   // fields before <EOH>
};

class LettoreAdifRigoroso {
public:
    virtual ~LettoreAdifRigoroso() = default;
    virtual RisultatoAdifRigoroso leggi(QStringView testo) const = 0;
};

// The reader in use (our own implementation on every platform).
const LettoreAdifRigoroso& lettore_adif_rigoroso();

// The same reader over a log file's bytes, decoded as they are read: the
// result is exactly leggi()'s on the decoded text (with "<EOH>" and a line
// feed in front when `eoh_davanti`), error positions counted in that text.
// As UTF-8 the bytes must be valid UTF-8; as Windows-1252 each byte is one
// character. A large text is read in pieces side by side (`pezzi`: 0 chooses
// by size, 1 reads it whole).
struct TestoLogByte {
    QByteArrayView dati;
    bool utf8 = true;
    bool eoh_davanti = false;
    int pezzi = 0;
};
RisultatoAdifRigoroso leggi_adif_rigoroso_byte(const TestoLogByte& testo);

}  // namespace zok
