#pragma once
// Log statistics: the counts the status bar and the confirmation columns read.

#include "utils/qso_record.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

namespace zok {

struct LogStatistics {
    int qso = 0;
    int dxcc = 0;   // distinct non-empty countries (trimmed, upper case)
    int bande = 0;  // distinct non-empty bands (trimmed, upper case)
    int lotw_confermati = 0;
    int eqsl_confermati = 0;
};

LogStatistics calcola_statistiche(const QsoList& qsos);

// What a table refresh needs of a list, gathered in one pass: the statistics,
// the fields present and, with `con_liste`, the distinct bands, modes and
// satellites of SAT QSOs (trimmed, upper case, sorted).
struct PanoramicaLista {
    LogStatistics stat;
    QSet<QString> campi;
    QStringList bande, modi, satelliti_sat;
};
PanoramicaLista panoramica(const QsoList& qsos, bool con_liste);

// The same gathered record by record, so that a pass that reads the records
// for another reason (a search) collects it while they are at hand. The
// records must not change until fine().
class RaccoltaPanoramica {
public:
    explicit RaccoltaPanoramica(bool con_liste);
    ~RaccoltaPanoramica();
    void aggiungi(const QsoRecord& q);
    PanoramicaLista fine();

private:
    struct Stato;
    std::unique_ptr<Stato> m;
};

// LoTW: received "Y" or "V", or no received flag but a real receipt date.
bool confermato_lotw(const QsoRecord& q);
// eQSL: received "Y", or no received flag but a real receipt date.
bool confermato_eqsl(const QsoRecord& q);
// The same rules on the field values.
bool conferma_lotw(QStringView rcvd, QStringView data);
bool conferma_eqsl(QStringView rcvd, QStringView data);

// The text trimmed and in upper case; `appoggio` receives a copy only when the
// text needs changing, so most values come back as views into the record.
QStringView maiuscolo_pulito(QStringView v, QString& appoggio);

// Lower-case names of every field that holds a non-blank value in at least one record.
QSet<QString> campi_presenti(const QsoList& qsos);

// Whether prop_mode, in upper case, is exactly "SAT".
bool e_prop_sat(QStringView prop);

// Distinct non-empty values of a field (trimmed, upper case), sorted as text.
// With `solo_sat`, only records whose prop_mode is exactly "SAT" count.
QStringList valori_distinti(const QsoList& qsos, CampoId campo, bool solo_sat = false);

}  // namespace zok
