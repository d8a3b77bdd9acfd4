#pragma once
// COM automation on Windows with plain Win32 calls: late-bound IDispatch
// objects made from a ProgID, their properties read and written and their
// methods called. Standard C++ only in this header, so it builds anywhere;
// the implementation exists only in the Windows build.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zok::win32 {

class Dispatch;

// A value passed through automation. Whole numbers travel as VT_I4 when they
// fit in 32 bits, else as VT_I8; VT_I1..VT_UI8, VT_BOOL and VT_R4/VT_R8 come
// back as whole or real numbers, VT_BSTR as text, VT_DISPATCH as an object.
struct Valore {
    enum class Tipo { vuoto, intero, reale, testo, oggetto };
    Tipo tipo = Tipo::vuoto;
    std::int64_t intero = 0;
    double reale = 0.0;
    std::wstring testo;
    std::shared_ptr<Dispatch> oggetto;

    static Valore da_intero(std::int64_t v) {
        Valore x;
        x.tipo = Tipo::intero;
        x.intero = v;
        return x;
    }
};

// Outcome of one automation call. `tipo_errore` names the kind of failure
// (DISP_E_UNKNOWNNAME, RPC_E_DISCONNECTED, "HRESULT 0x...").
struct Esito {
    bool ok = false;
    Valore valore;
    std::wstring errore;
    std::wstring tipo_errore;
};

// Owns one IDispatch reference; use it on the thread that made it.
class Dispatch {
public:
    explicit Dispatch(void* idispatch);  // takes over the reference
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    Esito leggi(const std::wstring& proprieta);
    Esito scrivi(const std::wstring& proprieta, const Valore& valore);
    Esito chiama(const std::wstring& metodo, const std::vector<Valore>& argomenti);
    // ok with intero 1 (the object knows the name) or 0 (it does not); a
    // failure when the object cannot even be asked.
    Esito ha_nome(const std::wstring& nome);

private:
    void* m_disp;
};

// Initialises COM, apartment-threaded, on the calling thread (once per thread).
bool inizializza_com(std::wstring* errore);
// Leaves COM on the calling thread when inizializza_com initialised it there.
// Every object made on the thread must be released first.
void termina_com();
// Creates the local-server object of a ProgID and gives its IDispatch.
Esito crea_oggetto(const std::wstring& prog_id);

// The text form of an HRESULT kind, shared by the messages above.
std::wstring nome_hresult(long hr);

}  // namespace zok::win32
