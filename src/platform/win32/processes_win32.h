#pragma once
// Running programs on Windows with plain Win32 calls: always with an argument
// list (never through a shell), without a console window. Standard C++ only
// in this header; the runner exists only in the Windows build, the command
// line quoting everywhere.

#include <functional>
#include <string>
#include <vector>

namespace zok::win32 {

struct EsitoEsecuzione {
    bool avviato = false;   // the process was created
    bool concluso = false;  // it ended within the time-out
    unsigned long codice = 0;
    std::string uscita;     // standard output and error, as bytes
    std::wstring errore;
};

// The command line that CreateProcessW needs for a program and its
// arguments, each quoted so that the C runtime reads it back unchanged.
std::wstring riga_di_comando(const std::wstring& programma, const std::vector<std::wstring>& argomenti);

// Runs a program, captures its output and waits at most `timeout_ms`; a
// process still running then is ended, and so is one whose wait `annullato`
// calls off (asked every 20 ms; the result's errore is then "annullato").
EsitoEsecuzione esegui(const std::wstring& programma, const std::vector<std::wstring>& argomenti, unsigned timeout_ms,
                       const std::function<bool()>& annullato = {});

// Starts a program in `cartella` and does not wait for it.
bool avvia_staccato(const std::wstring& programma, const std::vector<std::wstring>& argomenti,
                    const std::wstring& cartella, std::wstring* errore);

}  // namespace zok::win32
