#pragma once
// The question a close asks when contest QSOs wait in memory because their
// contest file could not be written: how many, which files and why, with the
// choice of trying the write again or saving them as an ADIF file elsewhere.

#include <QObject>
#include <QStringList>
#include <optional>

namespace zok {

enum class ChiusuraContest {
    Programma,  // the program ends: QSOs still waiting would be lost
    Finestra,   // one window closes: QSOs still waiting stay in memory
};

// Asks over `parent` when contest QSOs are waiting (for the files of
// `solo_file` only, when given); answers whether the close may go on (true at
// once when none waits). Every file is written through the atomic writer and
// every question goes through the Prompter.
bool conferma_chiusura_contest(QObject* parent, ChiusuraContest chi,
                               const std::optional<QStringList>& solo_file = std::nullopt);

}  // namespace zok
