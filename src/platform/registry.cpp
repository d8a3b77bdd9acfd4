#include "platform/registry.h"

#ifdef Q_OS_WIN
#include "platform/win32/registry_win32.h"
#endif

namespace zok {

namespace {

class RegistroDiSistema final : public Registro {
public:
    std::optional<QString> valore_predefinito_classes_root(const QString& chiave) const override {
#ifdef Q_OS_WIN
        if (auto v = win32::valore_predefinito_classes_root(chiave.toStdWString())) return QString::fromStdWString(*v);
#else
        Q_UNUSED(chiave);
#endif
        return std::nullopt;
    }
};
RegistroDiSistema g_registro;

}  // namespace

Registro& registro_di_sistema() { return g_registro; }

}  // namespace zok
