#pragma once
// The one guard of every command that writes a file the operator chooses
// (reports, exports, awards, cards, labels, copies): neither the open log nor
// the active profile's official log is ever its target.

#include <QString>
#include <functional>

class QObject;

namespace zok {

struct LogProtetti {
    QString aperto;     // the open log's file
    QString ufficiale;  // the active profile's official log, or empty
};

enum class Bersaglio { Libero, LogAperto, LogUfficiale };

// What `path` would replace: the same file by path, link or (on Windows) letter case.
Bersaglio bersaglio_di(const QString& path, const LogProtetti& log);

// The logs of the running program. The main window installs the source while
// it lives (`proprietario` tells whose it is); without one nothing is protected.
void imposta_fonte_log_protetti(const void* proprietario, std::function<LogProtetti()> fonte);
void togli_fonte_log_protetti(const void* proprietario);
LogProtetti log_protetti();

// The refusal the operator reads (empty text for a free target).
QString testo_rifiuto(Bersaglio b);

// True when `path` may be written; otherwise the operator is told why through
// the prompter and nothing may be written there.
bool destinazione_consentita(QObject* parent, const QString& path);

}  // namespace zok
