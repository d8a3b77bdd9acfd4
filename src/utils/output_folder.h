#pragma once
// The question asked before an output file is written: into a dedicated
// ADIF_Output folder beside the current log, into a folder the operator picks,
// or through the caller's own save dialog.

#include <QObject>
#include <QString>
#include <optional>

namespace zok {

// The full path for `nome_file` in the folder chosen; empty text when the caller
// should show its own save dialog (also when the folder choice was cancelled);
// no value when the operator closed the question (the caller writes nothing).
// ADIF_Output goes beside `filepath_sorgente`, or in the home folder when that
// log has no folder. A path that is the open or the official log is refused
// (the operator is told) and the question comes back.
std::optional<QString> chiedi_cartella_output(QObject* parent, const QString& nome_file,
                                              const QString& filepath_sorgente = {});

}  // namespace zok
