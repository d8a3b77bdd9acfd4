// The launchers of the live and secondary windows (gui/lanciatori.h): where
// each window's module installs the builder of its launcher, one assignment
// per window on its own line below its comment; the launchers themselves; the
// box of a command with nothing to open; the user manual and the About box.
#include "gui/main_window.h"

#include "config.h"
#include "gui/awards/awards_window.h"
#include "gui/dialogs/charts.h"
#include "gui/dialogs/dupe_check.h"
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "gui/dialogs/qsl_manager_dialog.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/dialogs/radio_display.h"
#include "gui/dialogs/satellite_dialog.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "gui/main_window_online.h"
#include "gui/wsjtx/wsjtx_listener.h"
#include "gui/wsjtx/zok_alert_window.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/arricchimento.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
#include "utils/qso_da_fuori.h"
#include "utils/settings.h"

#include <QDir>
#include <typeinfo>

namespace zok {

namespace {

void mostra(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

// Builds a window through its launcher's slot: the window, or the failure's text.
struct Esito {
    QWidget* w = nullptr;
    QString errore;
    QString tipo;
    bool fallito = false;
};

Esito costruisci(BrannocApp& app, const Lanciatori::Costruttore& f) {
    Esito e;
    try {
        e.w = f(app);
        if (e.w) {
            e.w->setAttribute(Qt::WA_DeleteOnClose, true);
            mostra(e.w);
        }
    } catch (const std::exception& ex) {
        e.fallito = true;
        e.errore = testo_errore(ex);
        e.tipo = QString::fromLatin1(typeid(ex).name());
    } catch (...) {
        e.fallito = true;
        e.errore = QStringLiteral("errore sconosciuto");
    }
    return e;
}

// A single-instance window: raise the open one, else build and remember it.
void singola(BrannocApp& app, QPointer<QWidget>& slot, const Lanciatori::Costruttore& f, const char* nome,
             const QString& titolo_errore) {
    if (winfo_exists(slot)) {
        mostra(slot);
        return;
    }
    slot.clear();
    if (!f) {
        app._non_disponibile(nome);
        return;
    }
    const Esito e = costruisci(app, f);
    if (e.fallito) prompter().errore(&app, titolo_errore, e.errore);
    else slot = e.w;
}

}  // namespace

void BrannocApp::_installa_lanciatori() {
    // Country enrichment of QSOs from outside, and the imports' field review:
    imposta_arricchisci_country(arricchisci_country_qsos);
    _conferma_campi_fn = [this](const QsoList& qsos) { return _conferma_campi(qsos); };

    // ZOK Alert:
    lanciatori.zok_alert = [](BrannocApp& app) -> QWidget* { return new ZOKAlertWindow(&app, &app); };

    // DX cluster:
    lanciatori.dx_cluster = [](BrannocApp& app) -> QWidget* { return new DXClusterWindow(&app, &app); };

    // WSJT-X listener:
    lanciatori.wsjtx = [](BrannocApp& app) -> QWidget* { return new WSJTXListener(&app, &app); };

    // Live radio display:
    lanciatori.display_radio = [](BrannocApp& app) -> QWidget* { return new RadioDisplayWindow(app, app._omnirig); };

    // QSL labels:
    lanciatori.qsl_card = [](BrannocApp& app) -> QWidget* { return crea_qsl_master(app); };

    // QSL-manager lookups: the table's context menu, the label window's Manager button:
    _cerca_qsl_manager = [this](const QString& call, int idx) { cerca_qsl_manager(*this, call, idx); };
    QSLMasterDialog::azione_manager = [](QSLMasterDialog& d) { cerca_manager_label(d); };

    // Satellites:
    lanciatori.satelliti = [](BrannocApp& app) -> QWidget* { return new SatellitiDialog(&app, &app); };

    // Awards:
    lanciatori.awards = [](BrannocApp& app) -> QWidget* { return new AwardsWindow(&app, &app.qsos_caricati); };

    // Duplicate finder:
    lanciatori.duplicati = [](BrannocApp& app) -> QWidget* { return new DuplicatiDialog(&app, &app); };

    // HamQTH and QRZ lookups of the row context menu:
    _cerca_hamqth = [this](const QString& call, int qso) { cerca_hamqth(*this, call, qso); };
    _cerca_qrz = [this](const QString& call, int qso) { cerca_qrz(*this, call, qso); };

    // LoTW and eQSL confirmation downloads, LoTW alignment:
    lanciatori.lotw_download = [](BrannocApp& app) -> QWidget* { const LoginLotw l = login_lotw(app); return new LotwDownloadDialog(&app, l.username, l.password, l.callsign); };
    lanciatori.eqsl_download = [](BrannocApp& app) -> QWidget* { const LoginEqsl l = login_eqsl(app); return new EqslDownloadDialog(&app, l.username, l.password, l.nickname); };
    lanciatori.lotw_allinea = [](BrannocApp& app) -> QWidget* { const LoginLotw l = login_lotw(app); return new AllineaLotwDialog(&app, l.username, l.password, l.callsign, l.profilo.isEmpty() ? std::nullopt : std::optional<QString>(l.profilo)); };

    // Activity charts:
    lanciatori.grafici = [](BrannocApp& app) -> QWidget* { return new GraficiDialog(&app, app._qsos_attivi(), app.colori_pdf); };
}

void BrannocApp::_non_disponibile(const char* comando) {
    prompter().informazione(this, APP_TITOLO, T("cmd_non_disponibile", {{"comando", comando}}));
}

void BrannocApp::apri_zok_alert() {
    singola(*this, _zok_alert_win, lanciatori.zok_alert, "apri_zok_alert", QStringLiteral("ZOK ALERT"));
}

void BrannocApp::apri_dx_cluster() {
    singola(*this, _dxc_win, lanciatori.dx_cluster, "apri_dx_cluster", QStringLiteral("DX Cluster"));
}

void BrannocApp::apri_wsjtx() {
    singola(*this, _wsjtx_win, lanciatori.wsjtx, "apri_wsjtx", QStringLiteral("WSJT-X"));
}

void BrannocApp::apri_display_radio() {
    // Without an available rig source there is nothing to show.
    bool disponibile = false;
    try {
        disponibile = _omnirig && _omnirig->disponibile();
    } catch (...) {
        nota_eccezione(zok_rig(), "rig availability check");
    }
    if (!disponibile) {
        prompter().avviso(this, T("dxc_omnirig_no"), T("dxc_omnirig_assente"));
        return;
    }
    singola(*this, _display_radio_win, lanciatori.display_radio, "apri_display_radio", QStringLiteral("Radio"));
}

void BrannocApp::apri_qsl_card() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    singola(*this, _qsl_master_dlg, lanciatori.qsl_card, "apri_qsl_card", T("errore"));
}

void BrannocApp::_apri_awards() {
    if (qsos_caricati.isEmpty()) {
        prompter().informazione(this, QStringLiteral("Award"), QStringLiteral("Nessun log caricato."));
        return;
    }
    if (!lanciatori.awards) {
        _non_disponibile("_apri_awards");
        return;
    }
    const Esito e = costruisci(*this, lanciatori.awards);
    if (e.fallito) {
        prompter().errore(this, QStringLiteral("Award"), QStringLiteral("Errore nell'apertura Award:\n") + e.errore);
        return;
    }
    if (e.w) {
        _awards_win = e.w;
        // The award window raises and activates itself through its focus().
        if (!QMetaObject::invokeMethod(e.w, "focus")) e.w->setFocus();
    }
}

void BrannocApp::apri_satelliti() {
    if (!lanciatori.satelliti) {
        _non_disponibile("apri_satelliti");
        return;
    }
    const Esito e = costruisci(*this, lanciatori.satelliti);
    if (!e.fallito) return;
    // The report: when, which step failed, the kind of failure and its text.
    QString diagnosi = QStringLiteral("apri_satelliti  %1 UTC\n").arg(adesso_utc().toString(Qt::ISODate));
    diagnosi += QStringLiteral("Passo: creazione di SatellitiDialog\n");
    if (!e.tipo.isEmpty()) diagnosi += QStringLiteral("Tipo: ") + e.tipo + u'\n';
    diagnosi += QStringLiteral("Errore: ") + e.errore + u'\n';
    const QString path = QDir(shell().cartella_home()).filePath(QStringLiteral("adif_zok_errore_satelliti.txt"));
    QString scritto = path;
    try {
        if (!scrivi_file_atomico(path, diagnosi.toUtf8())) scritto = QStringLiteral("(impossibile salvare)");
    } catch (...) {
        scritto = QStringLiteral("(impossibile salvare)");
    }
    prompter().errore(this, QStringLiteral("Satelliti"),
                      QStringLiteral("Errore aprendo la finestra:\n\n") + diagnosi.right(1500) +
                          QStringLiteral("\n\nSalvato anche in:\n") + scritto);
}

void BrannocApp::apri_duplicati() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    if (!lanciatori.duplicati) {
        _non_disponibile("apri_duplicati");
        return;
    }
    const Esito e = costruisci(*this, lanciatori.duplicati);
    if (e.fallito) prompter().errore(this, T("errore"), e.errore);
}

void BrannocApp::apri_grafici() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    if (!lanciatori.grafici) {
        _non_disponibile("apri_grafici");
        return;
    }
    const Esito e = costruisci(*this, lanciatori.grafici);
    if (e.fallito) prompter().errore(this, T("errore"), e.errore);
}

void BrannocApp::_apri_manuale() { shell().apri_url(SITO_WEB + PAGINA_MANUALE); }

void BrannocApp::_about() {
    prompter().informazione(this, QStringLiteral("ADIF ZOK ") + VERSIONE,
                            QStringLiteral("ADIF ZOK %1  build %2\nProfessional Ham Radio Logbook Utility\n\n")
                                    .arg(VERSIONE, BUILD_DATE) +
                                T("about_crediti"));
}

}  // namespace zok
