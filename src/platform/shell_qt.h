#pragma once
// The desktop shell of the running program.

#include "platform/shell.h"

namespace zok {

class ShellQt final : public Shell {
public:
    bool apri_file(const QString& path) override;
    bool apri_url(const QString& url) override;
    void copia_appunti(const QString& testo) override;
    QString leggi_appunti() const override;
    void suono() override;
};

}  // namespace zok
