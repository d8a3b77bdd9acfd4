#pragma once
// Edits of the log in memory: the field accessors other windows use, the QSO
// editor's fields and find, the inline panel's row operations, deletion, the
// bulk set, the clean-up of Normalise, and the rule that keeps the filtered
// view in step with the log.

#include "utils/qso_record.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

// The value under `key` as given, else under its lower-case form, else under
// its upper-case form; empty text when none exists.
QString get_campo_qso(const QsoRecord& q, const QString& key);
// Writes under the record's existing key of the same lower-case name
// (keeping its letter case), else under `key` as given.
void set_campo_qso(QsoRecord& q, const QString& key, const QString& val);

// The QSO editor's field groups: group text key, then (field, label key).
struct CampoEditor {
    const char* campo;
    const char* etichetta;
};
struct GruppoEditor {
    const char* chiave;
    QList<CampoEditor> campi;
};
const QList<GruppoEditor>& ED_CAMPI();
// The editor's lookup map: lookup key -> record field.
const QList<std::pair<QString, QString>>& ED_MAPPA_LOOKUP();

// The editor's find: the first record, from the start of the list, whose call
// contains `testo` (case folded) or whose qso_date begins with `testo` less
// its "-"; -1 when none or when `testo` is blank.
int trova_qso_editor(const QsoList& lista, const QString& testo);

// The inline panel's fields: (field, label, width in characters), display order.
struct CampoPannello {
    const char* campo;
    const char* etichetta;
    int larghezza;
};
const QList<CampoPannello>& EP_ALL_FIELDS();
extern const QStringList EP_ALWAYS;
// The fields the bulk set offers, in order.
extern const QStringList COLONNA_CAMPI_DISPONIBILI;
// The fields the panel shows for a record: every field of `presenti_nel_log`
// and of EP_ALWAYS, and every field with a value in the record, in panel order.
QList<CampoPannello> campi_pannello(const QsoRecord& q, const QSet<QString>& presenti_nel_log);

// The filtered view follows the log: with no filter active it is a copy of
// the whole log. Every change of which records the log holds ends here.
void allinea_vista(const QsoList& log, QsoList& filtrati, bool filtro_attivo);

// Removes the records (by identity) from the log and from the filtered view;
// answers how many left the log.
int elimina_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoList da_togliere);

// The panel's Apply: a non-empty trimmed entry is written under the field's
// lower-case name, an empty one empties the field when the record has it.
// True when a value changed.
bool applica_campi_pannello(QsoRecord& q, const QList<std::pair<QString, QString>>& valori);
// A deep copy of `q` right after it in the log and, with a filter active,
// right after it in the filtered view when it is there. The copy, or null
// when `q` is not in the log.
QsoPtr duplica_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoPtr q);
// Moves `q` one place up (verso < 0) or down in the log, and in the filtered
// view when a filter is active and it can move there; false when it did not
// move in the log.
bool sposta_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoPtr q, int verso);

// The bulk set: every record of the log gets `valore` under `campo`.
void imposta_colonna(const QsoList& log, const QString& campo, const QString& valore);

// Normalise's clean-up of one log: call, band, mode, country and gridsquare
// trimmed and in upper case; qso_date without "/" and "-" when that leaves
// eight characters (day, month and a four-digit year become YYYYMMDD);
// time_on without ":" and cut to four characters. The number of values changed.
int pulisci_campi_normalizza(const QsoList& log);
// The date and time rules alone (the text as it stands when they do not apply).
QString normalizza_data(const QString& data);
QString normalizza_ora(const QString& ora);

}  // namespace zok
