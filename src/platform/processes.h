#pragma once
// The system's process tools: run a program with an argument list (never
// through a shell) and capture its output within a time-out, or start one in
// a folder without waiting. On Windows no console window opens.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zok {

struct EsitoProcesso {
    bool avviato = false;   // the program could be started
    bool concluso = false;  // it ended within the time-out (any exit code)
    int codice = -1;
    QByteArray uscita;      // standard output and error together (esegui_separato: standard output)
    QByteArray errori;      // esegui_separato: the error output
    QString errore;
};

class Processi {
public:
    virtual ~Processi() = default;
    // A program still running at the time-out is ended and counts as not concluded.
    virtual EsitoProcesso esegui(const QString& programma, const QStringList& argomenti, int timeout_ms) = 0;
    // As esegui(), keeping the error output apart in `errori`. Where the
    // platform cannot tell the two apart, both come in `errori`.
    virtual EsitoProcesso esegui_separato(const QString& programma, const QStringList& argomenti, int timeout_ms);
    // Starts a program with `cartella` as its working folder, not waiting for it.
    virtual bool avvia(const QString& programma, const QStringList& argomenti, const QString& cartella) = 0;
};

Processi& processi_di_sistema();

}  // namespace zok
