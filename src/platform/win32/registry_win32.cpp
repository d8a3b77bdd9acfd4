#include "platform/win32/registry_win32.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace zok::win32 {

std::optional<std::wstring> valore_predefinito_classes_root(const std::wstring& chiave) {
    const DWORD flag = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ;
    DWORD byte = 0;
    LSTATUS st = RegGetValueW(HKEY_CLASSES_ROOT, chiave.c_str(), nullptr, flag, nullptr, nullptr, &byte);
    if (st != ERROR_SUCCESS || byte == 0) return std::nullopt;
    // The value may grow between the two calls: retry a few times.
    for (int tentativo = 0; tentativo < 3; ++tentativo) {
        std::vector<wchar_t> buf(byte / sizeof(wchar_t) + 1, L'\0');
        DWORD dim = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
        st = RegGetValueW(HKEY_CLASSES_ROOT, chiave.c_str(), nullptr, flag, nullptr, buf.data(), &dim);
        if (st == ERROR_SUCCESS) {
            std::size_t n = dim / sizeof(wchar_t);
            while (n > 0 && buf[n - 1] == L'\0') --n;
            return std::wstring(buf.data(), n);
        }
        if (st != ERROR_MORE_DATA) return std::nullopt;
        byte = dim;
    }
    return std::nullopt;
}

}  // namespace zok::win32

#endif  // _WIN32
