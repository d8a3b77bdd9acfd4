#pragma once
// How a window of its own plugs into the main window: its launcher.
//
// Each launcher of BrannocApp (apri_dx_cluster, apri_satelliti, ...) builds its
// window through a slot of `BrannocApp::lanciatori`. A window's module
// installs its slot in BrannocApp::_installa_lanciatori()
// (main_window_lanciatori.cpp), one line, for example
//     lanciatori.dx_cluster = [](BrannocApp& app) -> QWidget* { return new DXClusterWindow(&app); };
// and tests may set a slot on their own window. The slot makes the window
// with the main window as parent and returns it, not shown; it may throw. The
// launcher does the rest: the empty-log check, showing and focusing the window
// (it is deleted when closed), remembering a single instance and raising it on
// the next call, and turning an exception into the launcher's error box. An
// empty slot makes its launcher say "not available yet". The DX cluster and
// ZOK Alert windows offer `Q_INVOKABLE void _applica_tema()`, which an
// appearance switch calls.
//
// Windows without a slot here (the upload windows, the exports...) have a
// launcher of their own beside the commands of their area
// (main_window_online.cpp, main_window_reports.cpp, ...).

#include <QWidget>
#include <functional>

namespace zok {

class BrannocApp;

struct Lanciatori {
    using Costruttore = std::function<QWidget*(BrannocApp&)>;
    // Single instances, kept in _zok_alert_win, _dxc_win, _wsjtx_win,
    // _display_radio_win and _qsl_master_dlg.
    Costruttore zok_alert;
    Costruttore dx_cluster;
    Costruttore wsjtx;
    Costruttore display_radio;
    Costruttore qsl_card;  // the QSL label window
    // A new window on every call. The award window reads app.qsos_caricati
    // (the whole log), the charts app._qsos_attivi() and app.colori_pdf; the
    // launcher has refused an empty log before either is called.
    Costruttore satelliti;
    Costruttore awards;  // kept in _awards_win
    Costruttore duplicati;
    Costruttore grafici;
    // The confirmation windows, a new one on every call, opened by
    // apri_lotw_download, apri_eqsl_download and apri_lotw_allinea (and Full
    // sync) only after their checks. The window reads its login through
    // login_lotw(app) / login_eqsl(app) of gui/main_window_online.h (user
    // name and password present, own call and profile name for LoTW); the
    // log may be empty.
    Costruttore lotw_download;
    Costruttore eqsl_download;
    Costruttore lotw_allinea;
};

}  // namespace zok
