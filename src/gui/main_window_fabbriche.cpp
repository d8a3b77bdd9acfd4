// Where each window's module installs the factory of its launcher
// (gui/lanciatori.h): one assignment per window, each on its own line below
// its comment.
#include "gui/main_window.h"

namespace zok {

void BrannocApp::_installa_fabbriche() {
    // ZOK Alert:

    // DX cluster:

    // WSJT-X listener:

    // Live radio display:

    // QSL labels:

    // Satellites:

    // Awards:

    // Duplicate finder:

    // Activity charts:

}

}  // namespace zok
