#include "platform/win32/processes_win32.h"

namespace zok::win32 {

namespace {

void aggiungi_quotato(std::wstring& riga, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        riga += arg;
        return;
    }
    riga += L'"';
    std::size_t barre = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++barre;
            continue;
        }
        if (c == L'"') {
            riga.append(barre * 2 + 1, L'\\');
        } else {
            riga.append(barre, L'\\');
        }
        barre = 0;
        riga += c;
    }
    riga.append(barre * 2, L'\\');
    riga += L'"';
}

}  // namespace

std::wstring riga_di_comando(const std::wstring& programma, const std::vector<std::wstring>& argomenti) {
    std::wstring riga;
    // The program name is read up to the next quote, without escapes.
    riga += L'"';
    riga += programma;
    riga += L'"';
    for (const std::wstring& a : argomenti) {
        riga += L' ';
        aggiungi_quotato(riga, a);
    }
    return riga;
}

}  // namespace zok::win32

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zok::win32 {

namespace {

std::wstring testo_errore(DWORD codice) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, codice, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    std::wstring t;
    if (n && buf) t.assign(buf, n);
    if (buf) LocalFree(buf);
    while (!t.empty() && (t.back() == L'\n' || t.back() == L'\r' || t.back() == L' ')) t.pop_back();
    if (t.empty()) t = L"Win32 error " + std::to_wstring(codice);
    return t;
}

class Maniglia {
public:
    Maniglia() = default;
    explicit Maniglia(HANDLE h) : m_h(h) {}
    ~Maniglia() { chiudi(); }
    Maniglia(const Maniglia&) = delete;
    Maniglia& operator=(const Maniglia&) = delete;
    HANDLE* ptr() { return &m_h; }
    HANDLE get() const { return m_h; }
    void chiudi() {
        if (m_h && m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

}  // namespace

EsitoEsecuzione esegui(const std::wstring& programma, const std::vector<std::wstring>& argomenti, unsigned timeout_ms,
                       const std::function<bool()>& annullato) {
    EsitoEsecuzione r;
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof(sa);
    sa.bInheritHandle = TRUE;
    Maniglia lettura, scrittura;
    if (!CreatePipe(lettura.ptr(), scrittura.ptr(), &sa, 0)) {
        r.errore = testo_errore(GetLastError());
        return r;
    }
    SetHandleInformation(lettura.get(), HANDLE_FLAG_INHERIT, 0);
    Maniglia ingresso(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ingresso.get();
    si.hStdOutput = scrittura.get();
    si.hStdError = scrittura.get();
    PROCESS_INFORMATION pi{};
    std::wstring riga = riga_di_comando(programma, argomenti);
    if (!CreateProcessW(nullptr, riga.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        r.errore = testo_errore(GetLastError());
        return r;
    }
    r.avviato = true;
    Maniglia processo(pi.hProcess), filo(pi.hThread);
    scrittura.chiudi();

    const ULONGLONG inizio = GetTickCount64();
    char buf[4096];
    for (;;) {
        DWORD disponibili = 0;
        while (PeekNamedPipe(lettura.get(), nullptr, 0, nullptr, &disponibili, nullptr) && disponibili > 0) {
            DWORD letti = 0;
            const DWORD chiesti = disponibili < sizeof(buf) ? disponibili : static_cast<DWORD>(sizeof(buf));
            if (!ReadFile(lettura.get(), buf, chiesti, &letti, nullptr) || letti == 0) break;
            r.uscita.append(buf, letti);
        }
        const ULONGLONG trascorso = GetTickCount64() - inizio;
        if (WaitForSingleObject(processo.get(), 0) == WAIT_OBJECT_0) break;
        const bool chiamato_via = annullato && annullato();
        if (trascorso >= timeout_ms || chiamato_via) {
            TerminateProcess(processo.get(), 1);
            WaitForSingleObject(processo.get(), 1000);
            r.errore = chiamato_via ? L"annullato" : L"time-out";
            return r;
        }
        WaitForSingleObject(processo.get(), 20);
    }
    // What the process wrote just before it ended.
    for (;;) {
        DWORD letti = 0;
        if (!ReadFile(lettura.get(), buf, sizeof(buf), &letti, nullptr) || letti == 0) break;
        r.uscita.append(buf, letti);
    }
    DWORD codice = 0;
    GetExitCodeProcess(processo.get(), &codice);
    r.codice = codice;
    r.concluso = true;
    return r;
}

bool avvia_staccato(const std::wstring& programma, const std::vector<std::wstring>& argomenti,
                    const std::wstring& cartella, std::wstring* errore) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring riga = riga_di_comando(programma, argomenti);
    if (!CreateProcessW(programma.c_str(), riga.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, cartella.empty() ? nullptr : cartella.c_str(), &si, &pi)) {
        if (errore) *errore = testo_errore(GetLastError());
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace zok::win32

#endif  // _WIN32
