#pragma once
// One main window for the GUI benchmarks, its settings in a temporary folder.
#include "gui/main_window.h"
#include "platform/shell.h"

#include <QTemporaryDir>
#include <memory>

namespace zok::bench {

class ShellTemp : public Shell {
public:
    explicit ShellTemp(QString b) : base(std::move(b)) {}
    QString cartella_home() const override { return base; }
    QString cartella_appdata() const override { return base; }
    QString cartella_programma() const override { return base; }
    QString base;
};

struct BancoGui {
    QTemporaryDir dir;
    ShellTemp sh{dir.path()};
    std::unique_ptr<BrannocApp> w;
    // mostra: 1400x900 and shown, as an operator has it.
    explicit BancoGui(bool mostra = true) {
        imposta_shell(&sh);
        w = std::make_unique<BrannocApp>(OpzioniAvvio{false});
        if (mostra) {
            w->resize(1400, 900);
            w->show();
        }
    }
    QString file(const char* nome) const { return dir.filePath(QLatin1String(nome)); }
};

}  // namespace zok::bench
