#pragma once
// Country, DXCC number and continent of QSOs that lack a country, deduced
// from the callsign: the silent fill, the menu command's pass and message,
// the rows of the review window and their apply, the country pick list and
// the continent guess from a locator. Only `country`, `dxcc` and `cont` are
// ever written, and a country already present is never replaced.

#include "utils/qso_record.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zok {

// True when the record's country (any case) is absent or only blanks.
bool manca_country(const QsoRecord& q);

// Silent fill: each record without a country whose call gives an entity gets
// country, three-digit DXCC code and continent. Answers how many it filled.
int arricchisci_country_qsos(const QsoList& qsos);

// The menu command's pass over a list.
struct EsitoDeduci {
    int compilati = 0;
    int non_risolti = 0;
    QStringList prefissi;  // unresolved three-character prefixes, sorted, each once
};
EsitoDeduci deduci_country_qsos(const QsoList& qsos);
// The message of the command's information box.
QString testo_esito_deduci(const EsitoDeduci& e);

// One row of the review window.
struct RigaConferma {
    QsoPtr record;
    QString country;  // "?" when none is known
    QString dxcc;
    QString cont;
    bool risolta = false;
    QString call;  // upper case, for display
    QString grid;  // upper case, for display
    bool inclusa = false;
};
// One row per record without a country, in order.
QList<RigaConferma> righe_conferma(const QsoList& qsos);
// Writes the resolved, ticked rows; answers how many rows wrote something.
int applica_conferma(const QList<RigaConferma>& righe);
// The row editor's OK: texts as typed (country trimmed, "?" when empty; DXCC
// trimmed; continent trimmed and upper-cased).
void modifica_riga_conferma(RigaConferma& r, const QString& country, const QString& dxcc, const QString& cont);
// "{n} / {m} selezionati": resolved and ticked rows, resolved rows.
std::pair<int, int> conteggio_conferma(const QList<RigaConferma>& righe);

// The country pick list: names in character-code order, and name to (DXCC
// number text, continent).
struct PaesiDxcc {
    QStringList nomi;
    QHash<QString, std::pair<QString, QString>> valori;
};
PaesiDxcc costruisci_paesi_dxcc();
// The names that contain `testo` trimmed, compared in lower case; all for an
// empty text.
QStringList filtra_paesi(const QStringList& nomi, const QString& testo);

// Centre of the locator's four-character square as (latitude, longitude).
std::optional<std::pair<double, double>> _grid_to_latlon(const QString& grid);
// A continent guess from the locator; empty text when none.
QString _cont_da_grid(const QString& grid);
// The continent boxes, tried in order on a position in degrees.
QString continente_da_posizione(double lat, double lon);

}  // namespace zok
