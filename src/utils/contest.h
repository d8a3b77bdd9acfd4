#pragma once
// Contest logging without a window: the session file (its path in the backup
// folder and the one read-append-rewrite that every writer of it uses, the Add
// QSO window and the ZOK Alert, so neither drops the other's QSOs), the serial,
// the exchange kinds, the stored contest keys, the side-panel lines and the
// move of a session into the log.

#include "utils/cabrillo.h"
#include "utils/qso_record.h"

#include <functional>

#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

// The contest name with every character that is not a letter, a digit, a
// blank, "_" or "-" replaced by "_", trimmed, blanks replaced by "_".
QString nome_sicuro_contest(const QString& nome);

// "contest_{safe}_{call}.adi" in `cartella`: {call} is the own call trimmed,
// upper-cased and made safe the same way ("/" becomes "_"), or "NOCALL".
// Different names never share a file: an existing file is the contest's whose
// name its QSOs carry (or any contest's while it names none); otherwise, and
// for a new file of a name that the safe form changes (a blank, a "/"...), the
// name takes a mark of its own, "contest_{safe}_{call}.{mark}.adi".
// No value without a contest name, or when the path would leave the folder.
std::optional<QString> percorso_contest(const QString& cartella, const QString& nome_contest,
                                        const QString& mio_call);

// The name a save of the session proposes: "contest_{safe}_{call}.adi", the
// safe name formed from "contest" when the contest name is empty.
QString nome_file_contest(const QString& nome_contest, const QString& mio_call);

struct EsitoContest {
    bool ok = false;      // loading: the file was read; writing: every pending QSO is in it
    QString errore;       // what went wrong, for the operator
    QString copia;        // where an unreadable file was kept before a new one was written
    int in_attesa = 0;    // QSOs kept in memory for the next write of this file
    bool gia_presente = false;  // writing from outside: the session already held the QSO
    QsoList sessione;     // the file's records followed by the pending QSOs
};

// Loads the session: the file's records (field names in lower case) followed
// by the QSOs still pending for it. A file that cannot be parsed is kept beside
// itself first (errore and copia say so); the session then holds only the
// pending QSOs.
EsitoContest carica_sessione_contest(const QString& path);

// Appends `qso` to the contest file at `path`, with any QSO still pending for
// it from an earlier failed write. The existing records are read with the
// strict ADIF reader and kept in their order. A file that cannot be parsed is
// first kept beside itself (and the caller is told); a failed rewrite leaves
// the old file whole and keeps the QSOs pending.
// `qso` may be null: the file is then rewritten with the pending QSOs only.
EsitoContest aggiungi_a_file_contest(const QString& path, const QsoPtr& qso);
// The same for a QSO from outside (the ZOK Alert): one the session already
// holds (stesso_qso, in the file or pending) is not written again, and
// `gia_presente` says so.
EsitoContest aggiungi_a_file_contest_da_fuori(const QString& path, const QsoPtr& qso);

// Ends a session: deletes its file and drops the QSOs pending for it.
bool azzera_file_contest(const QString& path, QString* errore = nullptr);

// The QSOs pending for a file (tests and the end of a session).
int qso_in_attesa_contest(const QString& path);

// --- QSOs waiting for a contest file that could not be written -------------

struct AttesaContest {
    QString path;    // the contest file they belong to
    QsoList qsos;    // in the order they were logged
    QString errore;  // why the last write of that file failed
};
// Every contest QSO waiting in memory, whichever window logged it (the Add QSO
// windows and the ZOK Alert share one store), by file in path order. The one
// list of contest work not yet on disk: the closes ask about it.
QList<AttesaContest> qso_contest_in_attesa();
int totale_qso_contest_in_attesa(const QList<AttesaContest>& attese);
// Told, after each change, the QSOs that now wait for a contest file (none
// when they have all been written); the recovery file hangs here.
using OsservatoreAttesa = std::function<void(const QString& path, const QsoList& in_attesa)>;
void imposta_osservatore_attesa_contest(OsservatoreAttesa f);

// Writes every file of `attese` again with its waiting QSOs. Answers the
// waiting QSOs that are still not written, with the reason of each file in
// `errori` (one line a file).
QList<AttesaContest> riprova_file_contest(const QList<AttesaContest>& attese, QStringList* errori = nullptr);

// Saves the QSOs of `attese` as one ADIF file at `path` (through the atomic
// writer); once it is written they no longer wait for their contest files.
// False with the reason in `errore`, and nothing changed.
bool salva_qso_contest_in_attesa(const QString& path, const QList<AttesaContest>& attese,
                                 QString* errore = nullptr);

// --- the session in the Add QSO window --------------------------------------

// The 18 contest names of the contest head, the Cabrillo export's own list.
inline const QStringList& _contest_list() { return contest_list(); }

enum class TipoScambio { Seriale, Locatore, SerialeLoc };
// The kind's label in the current language.
QString etichetta_scambio(TipoScambio t);
QStringList etichette_scambio();  // the three, in order
// A label of either language selects its kind; anything else reads as Serial.
TipoScambio tipo_scambio_da_etichetta(const QString& etichetta);

// The serial as the TX entry shows it: at least three digits.
QString mostra_seriale(int seriale);
// The serial typed in the TX entry: a whole number raised to at least 1; an
// empty entry or other text keeps `corrente`.
int leggi_seriale(const QString& testo, int corrente);

// The four stored keys of the Add QSO window's contest.
struct StatoContest {
    QString id;
    int seriale = 1;
    TipoScambio tipo = TipoScambio::Seriale;
    QString fisso;
};
// From the stored texts: an empty or zero serial reads as 1; a serial that is
// not a whole number gives every default.
StatoContest stato_contest_da_testi(const QString& id, const QString& seriale, const QString& scambio,
                                    const QString& fisso);

// Sets contest_id, stx and srx of a contest QSO and answers the next serial.
int compila_qso_contest(QsoRecord& q, const QString& nome, TipoScambio tipo, int seriale, const QString& fisso,
                        const QString& rx);

// The side panel's line of session QSO number `n` (from 1).
QString riga_pannello_contest(int n, const QsoRecord& q);
// The session in order of (date, time) as texts, oldest first; stable.
QsoList sessione_ordinata(const QsoList& sessione);

enum class SlotContest { Niente, Doppione, Nuovo };
// The duplicate check of the side panel, for a callsign of at least three
// characters (band compared in lower case, mode in upper case).
SlotContest slot_contest(const QsoList& sessione, const QString& call, const QString& banda, const QString& modo);
// The slot line's text, empty for Niente.
QString testo_slot_contest(SlotContest s, const QString& banda, const QString& modo);

// Appends to the log (and to the filtered view when that is not empty) every
// session QSO whose key (call, date, time, band) the log lacks, as the same
// record object. Answers the number added.
int importa_sessione_in_log(QsoList& log, QsoList& filtrati, const QsoList& sessione);

}  // namespace zok
