#pragma once
// How a window of its own plugs into the main window.
//
// Each launcher of BrannocApp (apri_dx_cluster, apri_satelliti, ...) builds its
// window through a factory slot of `BrannocApp::fabbriche`. A window's module
// installs its slot in BrannocApp::_installa_fabbriche()
// (main_window_fabbriche.cpp), one line, for example
//     fabbriche.dx_cluster = [](BrannocApp& app) -> QWidget* { return new DXClusterWindow(&app); };
// and tests may set a slot on their own window. The factory makes the window
// with the main window as parent and returns it, not shown; it may throw. The
// launcher does the rest: the empty-log check, showing and focusing the window
// (it is deleted when closed), remembering a single instance and raising it on
// the next call, and turning an exception into the launcher's error box. An
// empty slot makes its launcher say "not available yet". The DX cluster and
// ZOK Alert windows offer `Q_INVOKABLE void _applica_tema()`, which an
// appearance switch calls.
//
// Commands without a slot here (the upload windows, the exports...) are
// placeholders in main_window_hooks.cpp: a module takes one over by defining
// the method in its own file and deleting that line.

#include <QWidget>
#include <functional>

namespace zok {

class BrannocApp;

struct FabbricheFinestre {
    using Fabbrica = std::function<QWidget*(BrannocApp&)>;
    // Single instances, kept in _zok_alert_win, _dxc_win, _wsjtx_win,
    // _display_radio_win and _qsl_master_dlg.
    Fabbrica zok_alert;
    Fabbrica dx_cluster;
    Fabbrica wsjtx;
    Fabbrica display_radio;
    Fabbrica qsl_card;  // the QSL label window
    // A new window on every call. The award window reads app.qsos_caricati
    // (the whole log), the charts app._qsos_attivi() and app.colori_pdf; the
    // launcher has refused an empty log before either is called.
    Fabbrica satelliti;
    Fabbrica awards;  // kept in _awards_win
    Fabbrica duplicati;
    Fabbrica grafici;
    // The confirmation windows, a new one on every call, opened by
    // apri_lotw_download, apri_eqsl_download and apri_lotw_allinea (and Full
    // sync) only after their checks. The window reads its login through
    // login_lotw(app) / login_eqsl(app) of gui/main_window_online.h (user
    // name and password present, own call and profile name for LoTW); the
    // log may be empty.
    Fabbrica lotw_download;
    Fabbrica eqsl_download;
    Fabbrica lotw_allinea;
};

}  // namespace zok
