// The launchers of the live and secondary windows, the user manual and the
// About box. Windows arrive through the factories of gui/lanciatori.h.
#include "gui/main_window.h"

#include "config.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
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

// Builds a window through its factory: the window, or the failure's text.
struct Esito {
    QWidget* w = nullptr;
    QString errore;
    QString tipo;
    bool fallito = false;
};

Esito costruisci(BrannocApp& app, const FabbricheFinestre::Fabbrica& f) {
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
void singola(BrannocApp& app, QPointer<QWidget>& slot, const FabbricheFinestre::Fabbrica& f, const char* nome,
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

void BrannocApp::apri_zok_alert() {
    singola(*this, _zok_alert_win, fabbriche.zok_alert, "apri_zok_alert", QStringLiteral("ZOK ALERT"));
}

void BrannocApp::apri_dx_cluster() {
    singola(*this, _dxc_win, fabbriche.dx_cluster, "apri_dx_cluster", QStringLiteral("DX Cluster"));
}

void BrannocApp::apri_wsjtx() {
    singola(*this, _wsjtx_win, fabbriche.wsjtx, "apri_wsjtx", QStringLiteral("WSJT-X"));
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
    singola(*this, _display_radio_win, fabbriche.display_radio, "apri_display_radio", QStringLiteral("Radio"));
}

void BrannocApp::apri_qsl_card() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    singola(*this, _qsl_master_dlg, fabbriche.qsl_card, "apri_qsl_card", T("errore"));
}

void BrannocApp::_apri_awards() {
    if (qsos_caricati.isEmpty()) {
        prompter().informazione(this, QStringLiteral("Award"), QStringLiteral("Nessun log caricato."));
        return;
    }
    if (!fabbriche.awards) {
        _non_disponibile("_apri_awards");
        return;
    }
    const Esito e = costruisci(*this, fabbriche.awards);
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
    if (!fabbriche.satelliti) {
        _non_disponibile("apri_satelliti");
        return;
    }
    const Esito e = costruisci(*this, fabbriche.satelliti);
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
    if (!fabbriche.duplicati) {
        _non_disponibile("apri_duplicati");
        return;
    }
    const Esito e = costruisci(*this, fabbriche.duplicati);
    if (e.fallito) prompter().errore(this, T("errore"), e.errore);
}

void BrannocApp::apri_grafici() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    if (!fabbriche.grafici) {
        _non_disponibile("apri_grafici");
        return;
    }
    const Esito e = costruisci(*this, fabbriche.grafici);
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
