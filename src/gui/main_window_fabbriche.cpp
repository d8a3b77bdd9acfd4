// Where each window's module installs the factory of its launcher
// (gui/lanciatori.h): one assignment per window, each on its own line below
// its comment.
#include "gui/main_window.h"
#include "gui/awards/awards_window.h"
#include "gui/dialogs/charts.h"
#include "gui/dialogs/dupe_check.h"
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "gui/dialogs/qsl_manager_dialog.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "gui/dialogs/radio_display.h"
#include "gui/dialogs/satellite_dialog.h"
#include "gui/main_window_online.h"
#include "utils/arricchimento.h"
#include "utils/qso_da_fuori.h"
#include "gui/wsjtx/wsjtx_listener.h"
#include "gui/wsjtx/zok_alert_window.h"

namespace zok {

void BrannocApp::_installa_fabbriche() {
    // Country enrichment of QSOs from outside, and the imports' field review:
    imposta_arricchisci_country(arricchisci_country_qsos);
    _conferma_campi_fn = [this](const QsoList& qsos) { return _conferma_campi(qsos); };

    // ZOK Alert:
    fabbriche.zok_alert = [](BrannocApp& app) -> QWidget* { return new ZOKAlertWindow(&app, &app); };

    // DX cluster:
    fabbriche.dx_cluster = [](BrannocApp& app) -> QWidget* { return new DXClusterWindow(&app, &app); };

    // WSJT-X listener:
    fabbriche.wsjtx = [](BrannocApp& app) -> QWidget* { return new WSJTXListener(&app, &app); };

    // Live radio display:
    fabbriche.display_radio = [](BrannocApp& app) -> QWidget* { return new RadioDisplayWindow(app, app._omnirig); };

    // QSL labels:
    fabbriche.qsl_card = [](BrannocApp& app) -> QWidget* { return crea_qsl_master(app); };

    // QSL-manager lookups: the table's context menu, the label window's Manager button:
    _cerca_qsl_manager = [this](const QString& call, int idx) { cerca_qsl_manager(*this, call, idx); };
    QSLMasterDialog::azione_manager = [](QSLMasterDialog& d) { cerca_manager_label(d); };

    // Satellites:
    fabbriche.satelliti = [](BrannocApp& app) -> QWidget* { return new SatellitiDialog(&app, &app); };

    // Awards:
    fabbriche.awards = [](BrannocApp& app) -> QWidget* { return new AwardsWindow(&app, &app.qsos_caricati); };

    // Duplicate finder:
    fabbriche.duplicati = [](BrannocApp& app) -> QWidget* { return new DuplicatiDialog(&app, &app); };

    // HamQTH and QRZ lookups of the row context menu:
    _cerca_hamqth = [this](const QString& call, int qso) { cerca_hamqth(*this, call, qso); };
    _cerca_qrz = [this](const QString& call, int qso) { cerca_qrz(*this, call, qso); };

    // LoTW and eQSL confirmation downloads, LoTW alignment:
    fabbriche.lotw_download = [](BrannocApp& app) -> QWidget* { const LoginLotw l = login_lotw(app); return new LotwDownloadDialog(&app, l.username, l.password, l.callsign); };
    fabbriche.eqsl_download = [](BrannocApp& app) -> QWidget* { const LoginEqsl l = login_eqsl(app); return new EqslDownloadDialog(&app, l.username, l.password, l.nickname); };
    fabbriche.lotw_allinea = [](BrannocApp& app) -> QWidget* { const LoginLotw l = login_lotw(app); return new AllineaLotwDialog(&app, l.username, l.password, l.callsign, l.profilo.isEmpty() ? std::nullopt : std::optional<QString>(l.profilo)); };

    // Activity charts:
    fabbriche.grafici = [](BrannocApp& app) -> QWidget* { return new GraficiDialog(&app, app._qsos_attivi(), app.colori_pdf); };

}

}  // namespace zok
