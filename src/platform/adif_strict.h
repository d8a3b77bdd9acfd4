#pragma once
// The strict ADIF reader of the ADI form. Every log reader tries it first and
// falls back to its own tolerant pattern reader when it fails.
//
// Contract: given the whole text, return the records in file order with field
// names in lower case and each value exactly as many characters (code points)
// as its tag declares; fail on text that breaks the ADI form, including a field
// repeated within a record.

#include "utils/qso_record.h"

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

}  // namespace zok
