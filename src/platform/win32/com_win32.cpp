#include "platform/win32/com_win32.h"

#include <cwchar>

namespace zok::win32 {

std::wstring nome_hresult(long hr) {
    struct Nome {
        unsigned long codice;
        const wchar_t* nome;
    };
    static const Nome NOTI[] = {
        {0x80020006UL, L"DISP_E_UNKNOWNNAME"},  {0x80020003UL, L"DISP_E_MEMBERNOTFOUND"},
        {0x80020005UL, L"DISP_E_TYPEMISMATCH"}, {0x80020009UL, L"DISP_E_EXCEPTION"},
        {0x8002000EUL, L"DISP_E_BADPARAMCOUNT"}, {0x80010108UL, L"RPC_E_DISCONNECTED"},
        {0x800706BAUL, L"RPC_S_SERVER_UNAVAILABLE"}, {0x800401F3UL, L"CO_E_CLASSSTRING"},
        {0x80040154UL, L"REGDB_E_CLASSNOTREG"}, {0x80080005UL, L"CO_E_SERVER_EXEC_FAILURE"},
        {0x800401F0UL, L"CO_E_NOTINITIALIZED"}, {0x80004005UL, L"E_FAIL"},
    };
    for (const Nome& n : NOTI)
        if (n.codice == static_cast<unsigned long>(hr)) return n.nome;
    wchar_t buf[32];
    std::swprintf(buf, 32, L"HRESULT 0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

}  // namespace zok::win32

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleauto.h>
#include <objbase.h>

namespace zok::win32 {

namespace {

IDispatch* disp(void* p) { return static_cast<IDispatch*>(p); }

std::wstring messaggio(HRESULT hr, const EXCEPINFO* info) {
    std::wstring t;
    if (info && info->bstrDescription) t = info->bstrDescription;
    if (t.empty()) {
        wchar_t* buf = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
        if (n && buf) {
            t.assign(buf, n);
            while (!t.empty() && (t.back() == L'\n' || t.back() == L'\r' || t.back() == L' ')) t.pop_back();
        }
        if (buf) LocalFree(buf);
    }
    if (t.empty()) t = nome_hresult(hr);
    return t;
}

Esito fallito(HRESULT hr, const EXCEPINFO* info = nullptr) {
    Esito e;
    e.ok = false;
    e.errore = messaggio(hr, info);
    e.tipo_errore = nome_hresult(hr);
    return e;
}

void libera_eccezione(EXCEPINFO& info) {
    if (info.bstrSource) SysFreeString(info.bstrSource);
    if (info.bstrDescription) SysFreeString(info.bstrDescription);
    if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
}

bool in_variant(const Valore& v, VARIANT* out) {
    VariantInit(out);
    switch (v.tipo) {
    case Valore::Tipo::vuoto:
        out->vt = VT_EMPTY;
        return true;
    case Valore::Tipo::intero:
        if (v.intero >= INT32_MIN && v.intero <= INT32_MAX) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(v.intero);
        } else {
            out->vt = VT_I8;
            out->llVal = v.intero;
        }
        return true;
    case Valore::Tipo::reale:
        out->vt = VT_R8;
        out->dblVal = v.reale;
        return true;
    case Valore::Tipo::testo:
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(v.testo.data(), static_cast<UINT>(v.testo.size()));
        return out->bstrVal != nullptr || v.testo.empty();
    case Valore::Tipo::oggetto:
        return false;
    }
    return false;
}

Valore da_variant(VARIANT& v) {
    Valore r;
    switch (v.vt) {
    case VT_I1: r = Valore::da_intero(v.cVal); break;
    case VT_UI1: r = Valore::da_intero(v.bVal); break;
    case VT_I2: r = Valore::da_intero(v.iVal); break;
    case VT_UI2: r = Valore::da_intero(v.uiVal); break;
    case VT_I4: r = Valore::da_intero(v.lVal); break;
    case VT_INT: r = Valore::da_intero(v.intVal); break;
    case VT_UI4: r = Valore::da_intero(v.ulVal); break;
    case VT_UINT: r = Valore::da_intero(v.uintVal); break;
    case VT_I8: r = Valore::da_intero(v.llVal); break;
    case VT_UI8: r = Valore::da_intero(static_cast<std::int64_t>(v.ullVal)); break;
    case VT_BOOL: r = Valore::da_intero(v.boolVal ? 1 : 0); break;
    case VT_R4:
        r.tipo = Valore::Tipo::reale;
        r.reale = v.fltVal;
        break;
    case VT_R8:
        r.tipo = Valore::Tipo::reale;
        r.reale = v.dblVal;
        break;
    case VT_BSTR:
        r.tipo = Valore::Tipo::testo;
        if (v.bstrVal) r.testo.assign(v.bstrVal, SysStringLen(v.bstrVal));
        break;
    case VT_DISPATCH:
        if (v.pdispVal) {
            v.pdispVal->AddRef();
            r.tipo = Valore::Tipo::oggetto;
            r.oggetto = std::make_shared<Dispatch>(v.pdispVal);
        }
        break;
    default:
        break;
    }
    return r;
}

HRESULT dispid_di(IDispatch* d, const std::wstring& nome, DISPID* id) {
    LPOLESTR n = const_cast<LPOLESTR>(nome.c_str());
    return d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, id);
}

Esito invoca(IDispatch* d, const std::wstring& nome, WORD tipo, std::vector<VARIANT>& argomenti, bool put) {
    if (!d) return fallito(E_POINTER);
    DISPID id = 0;
    HRESULT hr = dispid_di(d, nome, &id);
    if (FAILED(hr)) return fallito(hr);
    DISPPARAMS par{};
    DISPID nominato = DISPID_PROPERTYPUT;
    par.cArgs = static_cast<UINT>(argomenti.size());
    par.rgvarg = argomenti.empty() ? nullptr : argomenti.data();
    if (put) {
        par.cNamedArgs = 1;
        par.rgdispidNamedArgs = &nominato;
    }
    VARIANT risultato;
    VariantInit(&risultato);
    EXCEPINFO info{};
    UINT arg_errato = 0;
    hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, tipo, &par, put ? nullptr : &risultato, &info, &arg_errato);
    Esito e;
    if (FAILED(hr)) {
        e = fallito(hr, hr == DISP_E_EXCEPTION ? &info : nullptr);
    } else {
        e.ok = true;
        e.valore = da_variant(risultato);
    }
    libera_eccezione(info);
    VariantClear(&risultato);
    return e;
}

}  // namespace

Dispatch::Dispatch(void* idispatch) : m_disp(idispatch) {}

Dispatch::~Dispatch() {
    if (m_disp) disp(m_disp)->Release();
}

Esito Dispatch::leggi(const std::wstring& proprieta) {
    // Late-bound readers ask for a property or a method without arguments alike.
    std::vector<VARIANT> nessuno;
    return invoca(disp(m_disp), proprieta, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nessuno, false);
}

Esito Dispatch::scrivi(const std::wstring& proprieta, const Valore& valore) {
    std::vector<VARIANT> arg(1);
    if (!in_variant(valore, &arg[0])) return fallito(DISP_E_TYPEMISMATCH);
    Esito e = invoca(disp(m_disp), proprieta, DISPATCH_PROPERTYPUT, arg, true);
    VariantClear(&arg[0]);
    return e;
}

Esito Dispatch::chiama(const std::wstring& metodo, const std::vector<Valore>& argomenti) {
    // DISPPARAMS takes the arguments last to first.
    std::vector<VARIANT> arg(argomenti.size());
    for (std::size_t i = 0; i < argomenti.size(); ++i) {
        if (!in_variant(argomenti[i], &arg[argomenti.size() - 1 - i])) {
            for (std::size_t j = 0; j < i; ++j) VariantClear(&arg[argomenti.size() - 1 - j]);
            return fallito(DISP_E_TYPEMISMATCH);
        }
    }
    Esito e = invoca(disp(m_disp), metodo, DISPATCH_METHOD, arg, false);
    for (VARIANT& v : arg) VariantClear(&v);
    return e;
}

Esito Dispatch::ha_nome(const std::wstring& nome) {
    if (!m_disp) return fallito(E_POINTER);
    DISPID id = 0;
    const HRESULT hr = dispid_di(disp(m_disp), nome, &id);
    Esito e;
    if (SUCCEEDED(hr)) {
        e.ok = true;
        e.valore = Valore::da_intero(1);
    } else if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) {
        e.ok = true;
        e.valore = Valore::da_intero(0);
    } else {
        e = fallito(hr);
    }
    return e;
}

namespace {
// Whether this thread's COM was initialised here, so that it is left once.
thread_local bool t_com_nostro = false;
}  // namespace

bool inizializza_com(std::wstring* errore) {
    if (t_com_nostro) return true;
    // Already initialised on this thread (S_FALSE), or in the other apartment
    // model by someone else (RPC_E_CHANGED_MODE): COM is usable either way.
    // Only a successful call (S_OK or S_FALSE) is balanced by termina_com().
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr)) {
        t_com_nostro = true;
        return true;
    }
    if (hr == RPC_E_CHANGED_MODE) return true;
    if (errore) *errore = messaggio(hr, nullptr);
    return false;
}

void termina_com() {
    if (!t_com_nostro) return;
    t_com_nostro = false;
    CoUninitialize();
}

Esito crea_oggetto(const std::wstring& prog_id) {
    std::wstring err;
    if (!inizializza_com(&err)) {
        Esito e;
        e.errore = err;
        e.tipo_errore = L"CoInitializeEx";
        return e;
    }
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id.c_str(), &clsid);
    if (FAILED(hr)) return fallito(hr);
    IDispatch* d = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d));
    if (FAILED(hr) || !d) return fallito(FAILED(hr) ? hr : E_NOINTERFACE);
    Esito e;
    e.ok = true;
    e.valore.tipo = Valore::Tipo::oggetto;
    e.valore.oggetto = std::make_shared<Dispatch>(d);
    return e;
}

}  // namespace zok::win32

#endif  // _WIN32
