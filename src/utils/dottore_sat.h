#pragma once
// Satellite QSOs against the rules LoTW applies to them: the problems of one
// QSO with their proposed corrections, the scan of a log, the texts of the
// checker's cards, and writing the corrections kept.

#include "utils/qso_record.h"

#include <QList>
#include <QString>
#include <optional>

namespace zok {

struct ProblemaSat {
    QString testo;                            // fixed Italian text
    QString campo;                            // prop_mode, sat_name or band
    QString valore_attuale;                   // "(vuoto)" when empty
    std::optional<QString> valore_proposto;   // none: only a manual correction fixes it
    bool sicuro = false;
};

// A non-blank sat_name, or prop_mode "SAT" (trimmed, any case); lower-case
// field names only.
bool e_qso_satellite(const QsoRecord& q);
// The problems of one QSO, in rule order; empty when it passes.
QList<ProblemaSat> _analizza_qso_sat(const QsoRecord& q);
// A frequency as a decimal number with at least one decimal (2400.0, 10489.675).
QString testo_freq_sat(double mhz);

struct SchedaSat {
    int indice = 0;  // in the log at the scan
    QsoPtr qso;
    QList<ProblemaSat> problemi;
    bool irrisolta() const;  // a problem without a proposal
};
struct EsitoScanSat {
    int n_satellite = 0;
    QList<SchedaSat> schede;
};
EsitoScanSat scansiona_sat(const QsoList& log);

// "QSO #n — CALL  dd/mm/yyyy  —  SAT: name".
QString titolo_scheda_sat(const SchedaSat& s);
// A proposal's line: the text, then "  →  FIELD: 'current' ⟹ 'proposed'".
QString testo_proposta_sat(const ProblemaSat& p);

// One correction to write: the record itself, the lower-case field, the value.
struct CorrezioneSat {
    QsoPtr qso;
    QString campo;
    QString valore;
};
// Writes each correction under its lower-case name; answers how many.
int applica_correzioni_sat(const QList<CorrezioneSat>& correzioni);

}  // namespace zok
