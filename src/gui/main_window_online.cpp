// The launchers of the online services: each reads its login from the active
// profile, refuses when something needed is missing, and opens its window.
#include "gui/main_window_online.h"

#include "config.h"
#include "gui/dialogs/online_dialogs.h"
#include "gui/dialogs/online_dialogs_sync.h"
#include "gui/dialogs/online_dialogs_upload.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/qso_table_model.h"
#include "net/lookup.h"
#include "platform/prompts.h"
#include "utils/errore.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

namespace zok {

namespace {

QString valore(const ProfileRecord& p, const char* chiave) { return testo_profilo(p, chiave).trimmed(); }

void rifiuta(BrannocApp& app, const char* chiave) { prompter().avviso(&app, T("attenzione"), T(chiave)); }

// Builds a window through its launcher's slot and shows it; an empty slot says the
// window is not there yet, a failure reaches the operator as an error box.
void apri_da_lanciatore(BrannocApp& app, const Lanciatori::Costruttore& f, const char* nome) {
    if (!f) {
        app._non_disponibile(nome);
        return;
    }
    try {
        QWidget* w = f(app);
        if (!w) return;
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->show();
        w->raise();
        w->activateWindow();
    } catch (const std::exception& ex) {
        prompter().errore(&app, T("errore"), testo_errore(ex));
    } catch (...) {
        prompter().errore(&app, T("errore"), QStringLiteral("errore sconosciuto"));
    }
}

}  // namespace

ProfileRecord profilo_online(BrannocApp& app) {
    if (!app.profilo_attivo) return ProfileRecord::object();
    const Profili profili = app._carica_profili();
    const std::string nome = app.profilo_attivo->toStdString();
    if (profili.is_object() && profili.contains(nome) && profili[nome].is_object()) return profili[nome];
    return ProfileRecord::object();
}

QString call_operatore(BrannocApp& app, const ProfileRecord& profilo) {
    const QString call = valore(profilo, "callsign");
    if (!call.isEmpty()) return call;
    return app.entry_owner ? app.entry_owner->text().trimmed() : QString();
}

LoginLotw login_lotw(BrannocApp& app) {
    const ProfileRecord p = profilo_online(app);
    LoginLotw l;
    l.username = valore(p, "lotw_username");
    l.password = valore(p, "lotw_password");
    l.callsign = call_operatore(app, p);
    l.profilo = app.profilo_attivo.value_or(QString());
    return l;
}

LoginEqsl login_eqsl(BrannocApp& app) {
    const ProfileRecord p = profilo_online(app);
    LoginEqsl l;
    l.username = valore(p, "eqsl_username");
    l.password = valore(p, "eqsl_password");
    l.nickname = valore(p, "eqsl_qth_nickname");
    return l;
}

// --- callsign lookups ---

namespace {

// The lookup of the QSO table under way: a child of the main window while it runs.
const QString RICERCA_IN_CORSO = QStringLiteral("zok_ricerca_stazione");

void mostra_esito(BrannocApp& app, bool hq, const QString& call, std::optional<int> qso, const EsitoLookup& esito) {
    const QString titolo = hq ? QStringLiteral("HamQTH") : app.qrz_nome;
    if (esito.second == LOOKUP_NOT_FOUND) {
        if (hq) prompter().informazione(&app, T("hqth_titolo"), T("hqth_non_trovato"));
        else prompter().informazione(&app, titolo, T("lookup_non_trovato"));
        return;
    }
    if (esito.second) {
        prompter().errore(&app, titolo, T(hq ? "hqth_login_err" : "qrz_login_err", {{"msg", *esito.second}}));
        return;
    }
    HamQTHDialog dlg(&app, esito.first, call, qso);
    dlg.exec();
}

void cerca(BrannocApp& app, ServizioLookup servizio, const QString& call_dato, std::optional<int> qso) {
    const QString call = call_dato.trimmed();
    if (call.isEmpty()) return;
    // One lookup at a time: a second request while one runs does nothing.
    if (lookup_in_corso(app)) return;
    const bool hq = servizio == ServizioLookup::HamQTH;
    const ProfileRecord p = profilo_online(app);
    const QString utente = valore(p, hq ? "hamqth_username" : "qrz_username");
    const QString password = valore(p, hq ? "hamqth_password" : "qrz_password");
    if (utente.isEmpty() || password.isEmpty()) return rifiuta(app, hq ? "hqth_no_config" : "qrz_no_config");
    std::shared_ptr<ClientLookup> client = crea_client_lookup(servizio, utente, password);
    if (!client) {
        app._non_disponibile(nome_client_lookup(servizio).toLatin1().constData());
        return;
    }
    // The main window going (the program closing) cancels the lookup with it.
    const SegnoInCorso segno(&app, RICERCA_IN_CORSO);
    cerca_stazione(
        segno.oggetto(), std::move(client), call,
        [&app, hq, call, qso, segno](const EsitoLookup& esito) {
            segno.togli();
            mostra_esito(app, hq, call, qso, esito);
        },
        [segno] { segno.togli(); });
}

}  // namespace

bool lookup_in_corso(BrannocApp& app) { return SegnoInCorso::presente(&app, RICERCA_IN_CORSO); }

void cerca_hamqth(BrannocApp& app, const QString& call, std::optional<int> qso) {
    cerca(app, ServizioLookup::HamQTH, call, qso);
}

void cerca_qrz(BrannocApp& app, const QString& call, std::optional<int> qso) {
    cerca(app, ServizioLookup::QRZ, call, qso);
}

void BrannocApp::_hint_hamqth() {
    // The selected row (the current one when several are), found in the
    // active list.
    if (tree && _modello_tree && tree->selectionModel()) {
        QModelIndexList righe = tree->selectionModel()->selectedRows();
        const QModelIndex corrente = tree->currentIndex();
        int riga = -1;
        for (const QModelIndex& ix : righe)
            if (corrente.isValid() && ix.row() == corrente.row()) riga = ix.row();
        if (riga < 0 && !righe.isEmpty()) riga = righe.first().row();
        const int indice = riga >= 0 ? _modello_tree->indice(riga) : -1;
        const QsoList& attiva = _qsos_attivi();
        if (indice >= 0 && indice < attiva.size() && attiva[indice]) {
            const QString call = attiva[indice]->get(campi::CALL).trimmed().toUpper();
            if (!call.isEmpty()) {
                cerca_hamqth(*this, call, indice);
                return;
            }
        }
    }
    prompter().informazione(this, QStringLiteral("📡 HamQTH"),
                            QStringLiteral("Seleziona un QSO nella griglia, poi:\n\n"
                                           "  • Click DESTRO sul QSO → 'Info stazione [HamQTH]'\n\n"
                                           "Configura le credenziali HamQTH in:\n"
                                           "  Strumenti → Profili operatore → Modifica"));
}

// --- uploads: the log test first, then the login ---

namespace {

bool log_caricato(BrannocApp& app) {
    if (!app.qsos_caricati.isEmpty()) return true;
    rifiuta(app, "warn_carica_prima");
    return false;
}

// Shows an upload window, modal over the main window; it deletes itself
// when closed (after its upload, when one runs).
template <typename Fai>
void apri_upload(BrannocApp& app, Fai fai) {
    try {
        QWidget* w = fai();
        w->show();
        w->raise();
        w->activateWindow();
    } catch (const std::exception& ex) {
        prompter().errore(&app, T("errore"), testo_errore(ex));
    }
}

}  // namespace

void BrannocApp::apri_cloudlog_upload() {
    if (!log_caricato(*this)) return;
    const ProfileRecord p = profilo_online(*this);
    const QString url = valore(p, "cloudlog_url"), chiave = valore(p, "cloudlog_api_key"),
                  stazione = valore(p, "cloudlog_station");
    if (url.isEmpty() || chiave.isEmpty() || stazione.isEmpty()) return rifiuta(*this, "cl_no_config");
    apri_upload(*this, [&] {
        return new CloudlogUploadDialog(this, &_qsos_attivi(), _qsos_da_selezione(), url, chiave, stazione);
    });
}

void BrannocApp::apri_clublog_upload() {
    if (!log_caricato(*this)) return;
    const ProfileRecord p = profilo_online(*this);
    const QString email = valore(p, "clublog_email"), password = valore(p, "clublog_password"),
                  chiave = valore(p, "clublog_api_key"), call = call_operatore(*this, p);
    if (email.isEmpty() || password.isEmpty() || call.isEmpty()) return rifiuta(*this, "cb_no_config");
    apri_upload(*this, [&] {
        return new ClublogUploadDialog(this, &_qsos_attivi(), _qsos_da_selezione(), email, password, call, chiave);
    });
}

void BrannocApp::apri_lotw_upload() {
    if (!log_caricato(*this)) return;
    const ProfileRecord p = profilo_online(*this);
    const QString tqsl = valore(p, "lotw_tqsl_path"), stazione = valore(p, "lotw_station_location");
    if (tqsl.isEmpty() || stazione.isEmpty()) return rifiuta(*this, "lw_no_config");
    apri_upload(*this, [&] {
        return new LotwUploadDialog(this, &_qsos_attivi(), _qsos_da_selezione(), tqsl, stazione);
    });
}

void BrannocApp::apri_eqsl_upload() {
    if (!log_caricato(*this)) return;
    const LoginEqsl l = login_eqsl(*this);
    if (!l.completo()) return rifiuta(*this, "eq_no_config");
    apri_upload(*this, [&] {
        return new EqslUploadDialog(this, &_qsos_attivi(), _qsos_da_selezione(), l.username, l.password, l.nickname);
    });
}

void BrannocApp::apri_qo100_upload() {
    if (!log_caricato(*this)) return;
    const ProfileRecord p = profilo_online(*this);
    const QString chiave = valore(p, "qo100_api_key");
    // The locator and call go to the client as they are; it trims them.
    QString griglia = testo_profilo(p, "qo100_my_grid");
    if (griglia.isEmpty()) griglia = testo_profilo(p, "locator");
    const QString call = call_operatore(*this, p);
    if (chiave.isEmpty()) return rifiuta(*this, "qo100_no_config");
    apri_upload(*this, [&] { return new QO100UploadDialog(this, _qsos_attivi(), chiave, call, griglia); });
}

// --- confirmation downloads and alignment: no log needed ---

void BrannocApp::apri_lotw_download() {
    if (!login_lotw(*this).completo()) return rifiuta(*this, "lwd_no_config");
    apri_da_lanciatore(*this, lanciatori.lotw_download, "apri_lotw_download");
}

void BrannocApp::apri_lotw_allinea() {
    if (!login_lotw(*this).completo()) return rifiuta(*this, "lwd_no_config");
    apri_da_lanciatore(*this, lanciatori.lotw_allinea, "apri_lotw_allinea");
}

void BrannocApp::apri_eqsl_download() {
    if (!login_eqsl(*this).completo()) return rifiuta(*this, "eqd_no_config");
    apri_da_lanciatore(*this, lanciatori.eqsl_download, "apri_eqsl_download");
}

// --- Full sync ---

const AzioneSync AZIONI_SYNC[6] = {
    {"up_cloudlog", "menu_cloudlog_upload", &BrannocApp::apri_cloudlog_upload, true},
    {"up_clublog", "menu_clublog_upload", &BrannocApp::apri_clublog_upload, true},
    {"up_lotw", "menu_lotw_upload", &BrannocApp::apri_lotw_upload, true},
    {"up_eqsl", "menu_eqsl_upload", &BrannocApp::apri_eqsl_upload, true},
    {"dl_lotw", "menu_allinea_lotw", &BrannocApp::apri_lotw_allinea, false},
    {"dl_eqsl", "menu_eqsl_download", &BrannocApp::apri_eqsl_download, false},
};

QList<bool> leggi_sync_flags(const ProfileRecord& profilo) {
    ProfileRecord flags = ProfileRecord::object();
    if (profilo.is_object() && profilo.contains("sync_flags") && profilo["sync_flags"].is_object())
        flags = profilo["sync_flags"];
    QList<bool> out;
    for (const AzioneSync& a : AZIONI_SYNC) out << bool_profilo(flags, a.chiave, true);
    return out;
}

bool _salva_sync_flags(BrannocApp& app, const nlohmann::ordered_json& flags) {
    if (!app.profilo_attivo) return false;
    Profili profili = app._carica_profili();
    const std::string nome = app.profilo_attivo->toStdString();
    if (!profili.is_object() || !profili.contains(nome) || !profili[nome].is_object()) return false;
    profili[nome]["sync_flags"] = flags;
    return app._salva_profili(profili);
}

void BrannocApp::apri_sync_completo() {
    if (qsos_caricati.isEmpty()) return rifiuta(*this, "warn_carica_prima");
    auto* d = new SyncCompletoDialog(this, leggi_sync_flags(profilo_online(*this)));
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    d->show();
    d->raise();
    d->activateWindow();
}

}  // namespace zok
