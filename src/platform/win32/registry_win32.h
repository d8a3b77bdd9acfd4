#pragma once
// The Windows registry with plain Win32 calls. Standard C++ only in this
// header; the implementation exists only in the Windows build.

#include <optional>
#include <string>

namespace zok::win32 {

// The default value (REG_SZ or REG_EXPAND_SZ) of a key under
// HKEY_CLASSES_ROOT; no value when the key or its value is missing.
std::optional<std::wstring> valore_predefinito_classes_root(const std::wstring& chiave);

}  // namespace zok::win32
