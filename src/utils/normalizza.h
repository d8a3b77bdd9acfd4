#pragma once
// Bringing a log into one shape: the satellite band correction, phase 1
// (every field of the log in every QSO, FREQ and BAND filled from each
// other) and the data of phase 2 (standard fields no QSO has, their
// defaults, and writing the chosen values). Nothing here refreshes a table
// or marks the log: the callers do.

#include "utils/qso_record.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zok {

// Satellite QSOs with a missing or unknown band get their satellite's uplink
// band and, when FREQ is blank, that band's default frequency. Answers how
// many QSOs it corrected.
int correggi_banda_satellite(const QsoList& qsos);

// Field names never spread to other QSOs, and the important fields that are
// reported, never filled, when no QSO has them.
const QStringList& normalizza_escludi();
const QStringList& normalizza_campi_critici();
// "0", "0.0", "0.000" or "0.000000" after trimming.
bool freq_zero(QStringView freq);

struct EsitoFase1 {
    int n = 0;                     // values written
    QSet<QString> campi;           // lower-case names of the log, with freq and band
    QStringList critici_assenti;   // sorted
};
EsitoFase1 normalizza_fase1(const QsoList& qsos);

// One standard field of phase 2.
struct CampoSchema {
    const char* nome;         // upper case
    const char* predefinito;  // fixed default; ignored for the own call and locator
    const char* descrizione;
};
extern const QList<CampoSchema> SCHEMA;

// A row of phase 2's dialog: a standard field no QSO has.
struct CampoAssente {
    QString nome;         // as in SCHEMA
    QString predefinito;  // the default value of its entry
    QString descrizione;  // the entry's placeholder
    bool spuntato = false;
};
// The SCHEMA rows whose lower-case name is not in `campi`, in table order.
// `propria_call` is the own call text (trimmed and upper-cased here); the
// own locator is the first locator in `dettagli_stazione`.
QList<CampoAssente> campi_assenti(const QSet<QString>& campi, const QString& propria_call,
                                  const QString& dettagli_stazione);
// Writes each (name, value) with a non-empty trimmed value into every QSO
// under the lower-case name; answers the values written.
int applica_fase2(const QsoList& qsos, const QList<std::pair<QString, QString>>& scelti);

// The fixed lines of phase 2's boxes: the satellite line, and the critical
// warning (each ends with a line break; empty when there is nothing to say).
QString riga_satellite(int n_sat);
QString avviso_critici(const QStringList& critici);

}  // namespace zok
