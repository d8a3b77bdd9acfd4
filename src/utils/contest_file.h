#pragma once
// The contest session file: its path in the backup folder and the one write
// that every writer of it uses (the Add QSO window and the ZOK Alert): re-read
// the file, append, rewrite it whole and atomically, on the UI thread, so that
// neither writer drops the other's QSOs.

#include "utils/qso_record.h"

#include <QString>
#include <optional>

namespace zok {

// The contest name with every character that is not a letter, a digit, a
// blank, "_" or "-" replaced by "_", trimmed, blanks replaced by "_".
QString nome_sicuro_contest(const QString& nome);

// "contest_{safe}_{call}.adi" in `cartella`: {call} is the own call trimmed,
// upper-cased and made safe the same way ("/" becomes "_"), or "NOCALL".
// No value without a contest name, or when the path would leave the folder.
std::optional<QString> percorso_contest(const QString& cartella, const QString& nome_contest,
                                        const QString& mio_call);

struct EsitoContest {
    bool ok = false;      // every pending QSO of the file is now in it
    QString errore;       // what went wrong, for the operator
    QString copia;        // where an unreadable file was kept before a new one was written
    int in_attesa = 0;    // QSOs kept in memory for the next write of this file
};

// Appends `qso` to the contest file at `path`, with any QSO still pending for
// it from an earlier failed write. The existing records are read with the
// strict ADIF reader and kept in their order. A file that cannot be parsed is
// first kept beside itself (and the caller is told); a failed rewrite leaves
// the old file whole and keeps the QSOs pending.
EsitoContest aggiungi_a_file_contest(const QString& path, const QsoPtr& qso);

// The QSOs pending for a file (tests and the end of a session).
int qso_in_attesa_contest(const QString& path);

}  // namespace zok
