// Operator profiles on the main window: applying one, the title and badge,
// the profile editor and manager, the official log, the default mark, and
// the export and import of profiles.
#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include "config.h"
#include "gui/dialogs/profili_dialog.h"
#include "gui/dialogs/profilo_dialog.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "utils/pacchetto_profili.h"
#include "utils/destinazione.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace zok {

using json = nlohmann::ordered_json;

namespace {

// The appearance in force, as a profile names it.
QString aspetto_in_vigore() { return theme_manager().scuro() ? QStringLiteral("Dark") : QStringLiteral("Light"); }

const FiltriFile FILTRI_ADIF = {{QStringLiteral("File ADIF"), QStringLiteral("*.adi *.adif")},
                                {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}};
const FiltriFile FILTRI_JSON = {{QStringLiteral("File JSON"), QStringLiteral("*.json")},
                                {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}};

}  // namespace

void BrannocApp::_applica_profilo(const ProfileRecord& p) {
    // A Logger's official log opens at once. Unsaved changes to the current
    // log are offered for saving first, while the profile they belong to is
    // still the active one; keeping them keeps the current log.
    const bool logger = e_logger(p);
    const QString ufficiale = logger ? testo_profilo(p, "log_path").trimmed() : QString();
    const bool esiste = !ufficiale.isEmpty() && QFileInfo(ufficiale).isFile();
    const bool apri = esiste && _conferma_sostituzione_log();

    entry_owner->clear();
    entry_owner->setText(testo_profilo(p, "callsign"));
    entry_details->clear();
    entry_details->setText(testo_profilo(p, "locator"));

    const QString nome = testo_profilo(p, "nome");
    if (nome.isEmpty()) profilo_attivo.reset();
    else profilo_attivo = nome;
    btn_profili->setText(nome.isEmpty() ? QStringLiteral("—") : nome);
    _aggiorna_titolo_modalita(p);

    const QString lingua = testo_profilo(p, "lingua");
    if (!lingua.isEmpty()) _set_lingua(lingua);
    const QString tema = testo_profilo(p, "tema");
    if (!tema.isEmpty() && tema != aspetto_in_vigore()) {
        _set_tema(tema);
        after(200, [this] { _massimizza(); });
    }
    var_colora_righe = bool_profilo(p, "pref_colora_righe", true);

    _ordine_inverso = logger;
    _limite_vista = logger ? 500 : 0;
    for (QCheckBox* sw : {sw_recenti, sw_solo500})
        if (sw) {
            const QSignalBlocker blocco(sw);
            sw->setChecked(logger);
        }

    if (apri) {
        _carica_adif_da_path(ufficiale);
        return;
    }
    if (!ufficiale.isEmpty() && !esiste) _scrivi_lbl_status(T("warn_log_nf", {{"p", ufficiale}}), theme::WARN_TEXT);
    // One refresh for the row colouring and the view switches.
    if (!qsos_caricati.isEmpty()) _aggiorna_tree();
}

void BrannocApp::_aggiorna_titolo_modalita() { _aggiorna_titolo_modalita(std::nullopt); }

void BrannocApp::_aggiorna_titolo_modalita(const std::optional<ProfileRecord>& dati) {
    std::optional<ProfileRecord> record = dati;
    if (!record) {
        try {
            const LetturaProfili l = leggi_profili(profili_path);
            if (!l.illeggibile) {
                const auto it = l.profili.find(profilo_attivo.value_or(QString()).toStdString());
                record = it != l.profili.end() ? *it : ProfileRecord::object();
            }
        } catch (...) {
            nota_eccezione(zok_gui(), "profile for the window title");
            record.reset();
        }
    }
    const TitoloModalita t = titolo_modalita(record, profilo_attivo.value_or(QString()));
    setWindowTitle(t.titolo);
    if (!lbl_modalita) return;
    lbl_modalita->setText(t.badge);
    lbl_modalita->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 6px; font-size: 11px; font-weight: bold;")
            .arg(t.sfondo, t.colore));
}

std::optional<ProfileRecord> BrannocApp::_dialog_profilo(QWidget* parent, const QString& titolo) {
    return _dialog_profilo(parent, titolo, std::nullopt);
}

std::optional<ProfileRecord> BrannocApp::_dialog_profilo(QWidget* parent, const QString& titolo,
                                                         const std::optional<ProfileRecord>& dati) {
    ProfiloDialog d(parent ? parent : this, titolo, dati.value_or(ProfileRecord::object()));
    d.exec();
    return d.risultato();
}

void BrannocApp::apri_gestione_profili() {
    ProfiliDialog d(*this);
    d.exec();
}

void BrannocApp::imposta_log_ufficiale() {
    if (!profilo_attivo || profilo_attivo->isEmpty()) {
        prompter().informazione(this, T("hdr_log_uff"), T("msg_no_profilo_log"));
        return;
    }
    Profili profili = _carica_profili();
    const std::string chiave = profilo_attivo->toStdString();
    if (!profili.contains(chiave) || !profili[chiave].is_object()) {
        prompter().avviso(this, T("hdr_log_uff"), T("msg_profilo_nf"));
        return;
    }
    const QString attuale = testo_profilo(profili[chiave], "log_path").trimmed();
    QString cartella;
    if (!attuale.isEmpty() && QFileInfo(QFileInfo(attuale).absolutePath()).isDir())
        cartella = QFileInfo(attuale).absolutePath();
    const QString scelto =
        prompter().apri_file(this, T("ttl_log_uff_per", {{"p", *profilo_attivo}}), cartella, FILTRI_ADIF);
    if (scelto.isEmpty()) return;
    // Unsaved changes are offered for saving before the profile points at the
    // new file; keeping them keeps the current log, and the choice stands.
    const ProfileRecord letto = profili[chiave];
    const bool apri = _conferma_sostituzione_log();
    profili = _carica_profili();  // saving may have changed the file
    if (!profili.contains(chiave) || !profili[chiave].is_object()) profili[chiave] = letto;
    profili[chiave]["log_path"] = scelto.toStdString();
    profili[chiave]["tipo"] = "Logger";
    _salva_profili(profili);
    if (apri) _carica_adif_da_path(scelto);
}

void BrannocApp::_imposta_default(const QString& nome) {
    Profili profili = _carica_profili();
    segna_default(profili, nome);
    _salva_profili(profili);
}

void BrannocApp::_esporta_profili(QWidget* parent) {
    QWidget* sopra = parent ? parent : this;
    const QString titolo = QStringLiteral("Esporta profili");
    const Profili profili = _carica_profili();
    if (!profili.is_object() || profili.empty()) {
        prompter().informazione(sopra, titolo, QStringLiteral("Non c'è nessun profilo da esportare."));
        return;
    }
    const Risposta r = prompter().chiedi_si_no_annulla(
        sopra, titolo,
        QStringLiteral("Includere password e API key nel file?\n\n"
                       "• Sì  → backup completo: riutilizzabile su un altro PC senza reinserire le credenziali.\n"
                       "• No  → solo i dati operatore, senza password.\n\n"
                       "⚠ Con 'Sì' il file contiene le password in chiaro: conservalo in un posto sicuro."));
    if (r == Risposta::Annulla) return;
    const bool con_credenziali = r == Risposta::Si;
    const QDateTime ora = adesso_locale();
    const QString path = prompter().salva_file(sopra, titolo, QString(), nome_file_esportazione(ora), FILTRI_JSON,
                                               QStringLiteral(".json"));
    if (path.isEmpty() || !destinazione_consentita(sopra, path)) return;
    QString errore;
    if (!scrivi_pacchetto(path, pacchetto_profili(profili, con_credenziali, ora), &errore)) {
        prompter().errore(sopra, QStringLiteral("Errore"), QStringLiteral("Esportazione fallita:\n") + errore);
        return;
    }
    QString msg = QStringLiteral("Esportati %1 profili in:\n%2").arg(profili.size()).arg(path);
    if (!con_credenziali) msg += QStringLiteral("\n\n(senza password / API key)");
    prompter().informazione(sopra, titolo, msg);
}

bool BrannocApp::_profilo_e_sensibile(const QString& chiave) { return zok::_profilo_e_sensibile(chiave); }

int BrannocApp::_importa_profili(QWidget* parent) {
    QWidget* sopra = parent ? parent : this;
    const QString titolo = QStringLiteral("Importa profili");
    const QString path = prompter().apri_file(sopra, titolo, QString(), FILTRI_JSON);
    if (path.isEmpty()) return 0;
    const LetturaImportProfili letto = leggi_file_import_profili(path);
    if (!letto.dati) {
        prompter().errore(sopra, QStringLiteral("Errore"), QStringLiteral("File non leggibile:\n") + letto.errore);
        return 0;
    }
    const json& dati = *letto.dati;
    const ContenutoImport c = riconosci_import(dati);
    if (c.forma == FormaImport::NonRiconosciuta) {
        prompter().errore(sopra, QStringLiteral("Errore"),
                          QStringLiteral("Il file non contiene profili in un formato riconosciuto."));
        return 0;
    }
    if (c.profili.empty()) {
        prompter().informazione(sopra, titolo, QStringLiteral("Il file non contiene profili."));
        return 0;
    }
    Profili profili = _carica_profili();
    const QStringList conflitti = nomi_in_conflitto(profili, c.profili);
    bool salta = false;
    if (!conflitti.isEmpty()) {
        const Risposta r = prompter().chiedi_si_no_annulla(sopra, titolo, testo_conflitto_import(conflitti));
        if (r == Risposta::Annulla) return 0;
        salta = r == Risposta::No;
    }
    const int n = unisci_import(profili, c.profili, salta);
    if (!_salva_profili(profili)) return 0;
    prompter().informazione(sopra, titolo, QStringLiteral("Importati %1 profili.").arg(n));
    return n;
}

}  // namespace zok
