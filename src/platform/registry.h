#pragma once
// The Windows registry, read only, as far as the OmniRig source needs it.
// Elsewhere every key reads as missing.

#include <QString>
#include <optional>

namespace zok {

class Registro {
public:
    virtual ~Registro() = default;
    // The default value of a key under HKEY_CLASSES_ROOT ("A\\B" form); no
    // value when the key or the value is missing or unreadable.
    virtual std::optional<QString> valore_predefinito_classes_root(const QString& chiave) const = 0;
};

Registro& registro_di_sistema();

}  // namespace zok
