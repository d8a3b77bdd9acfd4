// The log file's life cycle in the main window: open, recent files, merge
// result, save, export, the profile's last log and the post-open check.
#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include "gui/dialogs/backup_folder_dialog.h"
#include "gui/recupero_log.h"
#include "radio/bandplan.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/adif.h"
#include "utils/destinazione.h"
#include "utils/errore.h"
#include "utils/file_log.h"
#include "utils/recupero.h"
#include "utils/settings.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

namespace {

const FiltriFile FILTRI_APRI = {{QStringLiteral("ADIF files"), QStringLiteral("*.adi *.adif")},
                                {QStringLiteral("All files"), QStringLiteral("*.*")}};
const QString ERRORE_FISSO = QStringLiteral("Errore");
const QString ATTENZIONE_FISSO = QStringLiteral("Attenzione");
constexpr theme::Token C_GRIGIO{"#718096", "#A0AEC0"};
constexpr theme::Token C_UNITO{"#9F7AEA", "#9F7AEA"};

// The existing folder of a file named with its folder (a merged log's bare
// name has none), else empty text.
QString cartella_di(const QString& path) {
    if (path.trimmed().isEmpty()) return {};
    const QFileInfo fi(path);
    if (!fi.isAbsolute() && !path.contains(u'/') && !path.contains(u'\\')) return {};
    const QString c = fi.absolutePath();
    return QFileInfo(c).isDir() ? c : QString();
}

// Where a save dialog opens: the first of these files' folders that exists,
// else the home folder (never the program's own folder).
QString cartella_salvataggio(std::initializer_list<QString> file) {
    for (const QString& f : file)
        if (const QString c = cartella_di(f); !c.isEmpty()) return c;
    return shell().cartella_home();
}

}  // namespace

bool BrannocApp::_conferma_sostituzione_log() {
    if (!_log_modificato || qsos_caricati.isEmpty()) return true;
    const Risposta r = prompter().chiedi_si_no_annulla(this, T("sostituisci_log_titolo"), T("sostituisci_log_msg"));
    if (r == Risposta::Annulla) return false;
    if (r == Risposta::No) {
        _area.scarta_modifiche();
        return true;
    }
    try {
        salva_adif();
    } catch (...) {
        nota_eccezione(zok_log(), "saving the log at close");
        return false;
    }
    return !_log_modificato;
}

void BrannocApp::sfoglia_file() {
    const QString path = prompter().apri_file(this, T("dv_sel_log_adif"), QString(), FILTRI_APRI);
    if (path.isEmpty()) return;
    if (!_conferma_sostituzione_log()) return;
    _carica_adif_da_path(path);
}

namespace {
// The status line names the log in its own colour; it is no longer the
// relabelled "no file" text.
void togli_rif(QList<BrannocApp::RifTesto>& refs, QWidget* w) {
    refs.erase(std::remove_if(refs.begin(), refs.end(), [w](const BrannocApp::RifTesto& r) { return r.widget == w; }),
               refs.end());
}
}  // namespace

static void mostra_stato_caricato(BrannocApp& w, const char* chiave, const QString& nome, const theme::Token& colore) {
    const QString testo = T(chiave, {{"nome", nome}, {"count", w.qsos_caricati.size()}});
    w._scrivi_lbl_status(testo, colore);
    w._stato_log = {QString::fromLatin1(chiave), nome, testo};
    togli_rif(w._widget_refs, w.lbl_filtri);
    w._registra_widget(QStringLiteral("nessun_filtro"), w.lbl_filtri);
    colora_testo(w.lbl_filtri, C_GRIGIO, QStringLiteral("font-size: 11px;"));
}

void BrannocApp::_scrivi_lbl_status(const QString& testo, const theme::Token& colore) {
    if (!lbl_status) return;
    togli_rif(_widget_refs, lbl_status);
    _stato_log = {};
    lbl_status->setText(testo);
    colora_testo(lbl_status, colore, QStringLiteral("font-size: 11px;"));
}

void BrannocApp::_aggiorna_conteggio_status() {
    // Only while the line still says what the open or merge wrote.
    if (!lbl_status || _stato_log.chiave.isEmpty() || lbl_status->text() != _stato_log.testo) return;
    const QString testo =
        T(_stato_log.chiave.toStdString(), {{"nome", _stato_log.nome}, {"count", qsos_caricati.size()}});
    if (testo == _stato_log.testo) return;
    lbl_status->setText(testo);
    _stato_log.testo = testo;
}

// Reads a log for opening; a failure reaches the operator after `parole`
// and leaves the log in memory as it was.
static std::optional<QsoList> leggi_per_aprire(BrannocApp* w, QsoList (*lettore)(const QString&),
                                               const QString& path, const char* parole) {
    try {
        QsoList qsos = lettore(path);
        ordina_per_data_ora(qsos);
        return qsos;
    } catch (const std::exception& e) {
        prompter().errore(w, ERRORE_FISSO, T(parole) + testo_errore(e));
        return std::nullopt;
    }
}

void BrannocApp::_imposta_log_aperto(const QsoList& qsos, const QString& path) {
    _area.apri(qsos, path);  // not unsaved; an undo never brings another file's records back
    _filtro_attivo = false;
    _vista_segue_log();
    mostra_stato_caricato(*this, "caricato_status", QFileInfo(path).fileName(), theme::PRIMARY);
    _aggiungi_storico(path);
    _aggiorna_tree();
    offri_recupero(*this);
}

void BrannocApp::_carica_adif_da_path(const QString& path) {
    const auto qsos = leggi_per_aprire(this, &leggi_log_rigoroso, path, "errore_caricamento");
    if (!qsos) return;
    try {
        _imposta_log_aperto(*qsos, path);
        pulisci_temporanei_in_sottofondo({QFileInfo(path).absolutePath()});
        _salva_ultimo_log_path(path);
        if (var_controllo_post_apertura) _controlla_campi_post_apertura();
    } catch (const std::exception& e) {
        prompter().errore(this, ERRORE_FISSO, T("errore_caricamento") + testo_errore(e));
    }
}

void BrannocApp::_aggiungi_storico(const QString& path) {
    if (!m_storico_caricato) {
        storico_files = carica_storico(storico_path);
        m_storico_caricato = true;
    }
    storico_files = aggiungi_a_storico(storico_files, path);
    salva_storico(storico_path, storico_files);  // a failure only loses the history
}

void BrannocApp::apri_storico() {
    if (QFileInfo::exists(storico_path)) {
        storico_files = carica_storico(storico_path);
        m_storico_caricato = true;
    }
    storico_files = storico_esistenti(storico_files);
    if (storico_files.isEmpty()) {
        prompter().informazione(this, T("storico"), T("ok_nessun_rec"));
        return;
    }
    QDialog* dlg = _crea_finestra_storico(storico_files);
    dlg->exec();
    const QString scelto = dlg->property("path_scelto").toString();
    delete dlg;
    if (!scelto.isEmpty()) _apri_da_storico(scelto);
}

QDialog* BrannocApp::_crea_finestra_storico(const QStringList& paths) {
    auto* dlg = new QDialog(this);
    dlg->setWindowTitle(T("file_recenti"));
    dlg->setFixedSize(520, 360);
    dlg->setModal(true);
    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(16, 12, 16, 12);
    auto* titolo = new QLabel(T("file_recenti"), dlg);
    titolo->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    v->addWidget(titolo);

    auto* scroll = new QScrollArea(dlg);
    scroll->setFixedHeight(220);
    scroll->setWidgetResizable(true);
    auto* lista = new QWidget(scroll);
    auto* lv = new QVBoxLayout(lista);
    lv->setContentsMargins(2, 2, 2, 2);
    lv->setSpacing(2);
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo fi(paths[i]);
        auto* riga = new QFrame(lista);
        riga->setObjectName(QStringLiteral("riga_storico"));
        if (i % 2 == 0)
            riga->setStyleSheet(QStringLiteral("QFrame#riga_storico { background: #E2E8F0; border-radius: 4px; }"
                                               "QFrame#riga_storico QLabel { color: #1A202C; }"));
        auto* rh = new QHBoxLayout(riga);
        rh->setContentsMargins(6, 3, 6, 3);
        auto* testi = new QVBoxLayout;
        testi->setSpacing(0);
        auto* nome = new QLabel(QStringLiteral("  ") + fi.fileName(), riga);
        nome->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* cartella = new QLabel(QDir::toNativeSeparators(fi.absolutePath()), riga);
        cartella->setStyleSheet(QStringLiteral("color: gray; font-size: 10px;"));
        testi->addWidget(nome);
        testi->addWidget(cartella);
        rh->addLayout(testi, 1);
        auto* apri = new QPushButton(T("apri"), riga);
        apri->setObjectName(QStringLiteral("apri_storico"));
        apri->setFixedSize(60, 26);
        colora_bottone(apri, theme::PRIMARY, theme::PRIMARY_H);
        const QString p = paths[i];
        QObject::connect(apri, &QPushButton::clicked, dlg, [dlg, p] {
            dlg->setProperty("path_scelto", p);
            dlg->accept();
        });
        rh->addWidget(apri);
        lv->addWidget(riga);
    }
    lv->addStretch(1);
    scroll->setWidget(lista);
    v->addWidget(scroll);

    auto* chiudi = new QPushButton(T("chiudi"), dlg);
    chiudi->setFixedWidth(100);
    chiudi->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: white; border: none;"
                                         " border-radius: 5px; padding: 4px; }"));
    QObject::connect(chiudi, &QPushButton::clicked, dlg, &QDialog::reject);
    v->addWidget(chiudi, 0, Qt::AlignHCenter);
    return dlg;
}

void BrannocApp::_apri_da_storico(const QString& path) {
    if (!_conferma_sostituzione_log()) return;
    const auto qsos = leggi_per_aprire(this, &leggi_log_tollerante, path, "impossibile_aprire");
    if (qsos) _imposta_log_aperto(*qsos, path);
}

void BrannocApp::apri_unisci() {
    const auto risultato = _esegui_unisci();
    if (!risultato) return;
    _prendi_log_unito(risultato->qsos, risultato->nome, risultato->cartella);
}

void BrannocApp::_prendi_log_unito(const QsoList& qsos, const QString& nome_dato, const QString& cartella) {
    if (!_conferma_sostituzione_log()) return;
    const QString nome = nome_dato.isEmpty() ? QStringLiteral("log_unito") : nome_dato;
    const bool segnato = _log_modificato;
    // A new log with no file yet: the bare name serves its titles and proposed
    // file names; its first save asks where, starting in `cartella`.
    _area.apri(qsos, nome + QStringLiteral(".adif"));
    _area.stato().cartella_proposta = cartella;
    if (segnato) _area.segna_modificato();
    _filtro_attivo = false;
    _vista_segue_log();
    mostra_stato_caricato(*this, "log_unito_status", nome, C_UNITO);
    _aggiorna_tree();
    offri_recupero(*this);
}

QString BrannocApp::_log_ufficiale_attivo() {
    try {
        if (!profilo_attivo) return {};
        const Profili profili = carica_profili(profili_path);
        auto it = profili.find(profilo_attivo->toStdString());
        if (it == profili.end() || !it->is_object() || !e_logger(*it)) return {};
        return testo_profilo(*it, "log_path").trimmed();
    } catch (...) {
        nota_eccezione(zok_log(), "official log path of the profile");
        return {};
    }
}

void BrannocApp::_salva_ultimo_log_path(const QString& path) {
    if (!profilo_attivo) return;
    try {
        Profili profili = carica_profili(profili_path);
        auto it = profili.find(profilo_attivo->toStdString());
        if (it == profili.end() || !it->is_object()) return;
        (*it)["ultimo_log_path"] = path.toStdString();
        salva_profili(profili_path, profili);
    } catch (...) {
        nota_eccezione(zok_log(), "storing the last log path");
    }
}

QString BrannocApp::_cartella_backup() { return cartella_backup(); }

void BrannocApp::imposta_cartella_backup() { zok::imposta_cartella_backup(this); }

Profili BrannocApp::_carica_profili() { return carica_profili(profili_path); }

bool BrannocApp::_salva_profili(const Profili& profili) { return salva_profili_o_segnala(this, profili_path, profili); }

QString BrannocApp::_banda_da_freq(const QString& mhz) { return zok::_banda_da_freq(mhz); }
QString BrannocApp::_freq_da_banda(const QString& banda) { return zok::_freq_da_banda(banda); }
std::optional<QString> BrannocApp::_normalizza_nome_satellite(const QString& sat) {
    return zok::_normalizza_nome_satellite(sat);
}
std::optional<SatelliteInfo> BrannocApp::_info_satellite(const QString& sat) { return zok::_info_satellite(sat); }
QString BrannocApp::_banda_da_satellite(const QString& sat) { return zok::_banda_da_satellite(sat); }

void BrannocApp::salva_adif() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, ATTENZIONE_FISSO, T("qsl_no_adif"));
        return;
    }
    // A filter that matched nothing leaves nothing to write.
    if (_qsos_attivi().isEmpty()) {
        prompter().avviso(this, ATTENZIONE_FISSO, T("filtro_vuoto"));
        return;
    }
    const QsoList qsos = _qsos_attivi();
    const int n = int(qsos.size());
    const int tot = int(qsos_caricati.size());
    const bool filtrato = n != tot;
    if (filtrato) {
        const QString testo = QStringLiteral("È attivo un filtro: verranno salvati solo %1 QSO su %2 totali.\n\n"
                                             "Vuoi procedere e salvare solo i QSO filtrati?\n\n"
                                             "(Per salvare l'intero log, premi 'No' e rimuovi prima il filtro con il "
                                             "pulsante '✕ Reset filtro')")
                                  .arg(n)
                                  .arg(tot);
        if (!prompter().chiedi_si_no(this, QStringLiteral("Filtro attivo"), testo)) return;
    }

    const QString ufficiale = _log_ufficiale_attivo();
    if (!ufficiale.isEmpty() && !filtrato) {
        if (prompter().chiedi_si_no(this, T("ttl_salva_log_uff"), T("msg_aggiorna_log") + QStringLiteral("\n\n") + ufficiale)) {
            try {
                scrivi_adif(ufficiale, qsos);
            } catch (const std::exception& e) {
                prompter().errore(this, T("errore"), T("salva_adif_err") + testo_errore(e));
                return;
            }
            _area.imposta_percorso(ufficiale);
            _area.segna_salvato(ufficiale);
            _mirror_db_async(ufficiale, qsos);
            prompter().informazione(this, T("successo"), T("salva_adif_ok", {{"f", QFileInfo(ufficiale).fileName()}}));
            return;
        }
    }

    const QString nome = nome_salvataggio_predefinito(filepath, filtrato, adesso_locale().date());
    const QString proposta = _area.stato().cartella_proposta;
    const QString cartella =
        QFileInfo(proposta).isDir() && !proposta.isEmpty() ? proposta : cartella_salvataggio({ufficiale, filepath});
    const QString path = prompter().salva_file(this, T("dv_salva_adif_agg"), cartella, nome,
                                               {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")},
                                                {QStringLiteral("All files"), QStringLiteral("*.*")}},
                                               QStringLiteral(".adif"));
    if (path.isEmpty()) return;
    // Writing only the filtered QSOs over the official log would drop the
    // others from it.
    if (filtrato && !ufficiale.isEmpty() && stessi_percorsi(path, ufficiale)) {
        prompter().avviso(this, QStringLiteral("Filtro attivo"),
                          QStringLiteral("Il file scelto è il log ufficiale del profilo: salvarvi solo i QSO "
                                         "filtrati cancellerebbe gli altri.\n\nScegli un altro file oppure "
                                         "rimuovi prima il filtro."));
        return;
    }
    try {
        scrivi_adif(path, qsos);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), T("salva_adif_err") + testo_errore(e));
        return;
    }
    // Only the whole log clears the mark: after a filtered save the other
    // records are still unsaved.
    if (!filtrato) _area.segna_salvato(path);
    // A merged log saved whole for the first time is that file from now on.
    if (!filtrato && !log_con_file(filepath) && !proposta.isEmpty()) {
        _area.imposta_percorso(QFileInfo(path).absoluteFilePath());
        _area.stato().cartella_proposta.clear();
        _aggiungi_storico(path);
    }
    prompter().informazione(this, T("successo"), T("salva_adif_ok", {{"f", QFileInfo(path).fileName()}}));
}

void BrannocApp::esporta_adif() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("msg_no_qso_exp"));
        return;
    }
    if (_qsos_attivi().isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("filtro_vuoto"));
        return;
    }
    const QsoList qsos = _qsos_attivi();
    const int n = int(qsos.size());
    const int tot = int(qsos_caricati.size());
    const QString nome = nome_export_predefinito(profilo_attivo.value_or(QString()), adesso_locale().date());
    const QString path = prompter().salva_file(this, T("esporta_adif"), cartella_salvataggio({filepath}), nome,
                                               {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")},
                                                {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}},
                                               QStringLiteral(".adif"));
    if (path.isEmpty()) return;
    const QString ufficiale = _log_ufficiale_attivo();
    if (!ufficiale.isEmpty() && stessi_percorsi(path, ufficiale)) {
        prompter().avviso(this, T("esporta_adif"), T("msg_exp_e_loguff"));
        return;
    }
    if (!destinazione_consentita(this, path)) return;  // the open log
    try {
        scrivi_adif(path, qsos);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), T("err_exp_adif", {{"ex", testo_errore(e)}}));
        return;
    }
    const QString f = QFileInfo(path).fileName();
    if (n != tot)
        prompter().informazione(this, T("successo"), T("msg_exp_ok_filt", {{"n", n}, {"tot", tot}, {"f", f}}));
    else
        prompter().informazione(this, T("successo"), T("msg_exp_ok", {{"n", n}, {"f", f}}));
}

void BrannocApp::_carica_impostazioni_apertura() {
    var_controllo_post_apertura = QFileInfo::exists(impostazioni_apertura_path) &&
                                  carica_flag_apertura(impostazioni_apertura_path);
}

void BrannocApp::_salva_impostazioni_apertura() {
    salva_flag_apertura(impostazioni_apertura_path, var_controllo_post_apertura);  // failure ignored
}

void BrannocApp::_controlla_campi_post_apertura() {
    if (qsos_caricati.isEmpty()) return;
    QSet<QString> campi;
    QStringList mancanti;
    const int omogenizzati = _normalizza_fase1_omogenizza(qsos_caricati, &campi, &mancanti);
    _aggiorna_tree();
    _normalizza_fase2_dialogo(qsos_caricati, campi, omogenizzati, this, [this] { _aggiorna_tree(); }, 0, true, mancanti);
}

}  // namespace zok
