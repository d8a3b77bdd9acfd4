// Commands whose windows and logic arrive with their own modules. Until then
// each shows one information box naming itself and changes nothing. A module
// takes a command over by defining it in its own file and deleting its line
// here (windows with a launcher install a factory instead: gui/lanciatori.h).
#include "gui/main_window.h"

#include "config.h"
#include "platform/prompts.h"

namespace zok {

void BrannocApp::_non_disponibile(const char* comando) {
    prompter().informazione(this, APP_TITOLO, T("cmd_non_disponibile", {{"comando", comando}}));
}

#define ZOK_NON_DISPONIBILE(nome) \
    void BrannocApp::nome() { _non_disponibile(#nome); }

// Reports and exports.

// QSL cards and labels.

// Online services.

#undef ZOK_NON_DISPONIBILE

}  // namespace zok
