#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include "config.h"
#include "gui/recupero_log.h"
#include "gui/theme_manager.h"
#include "gui/traduzioni_qt.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "radio/servizio_rig.h"
#include "utils/adif.h"
#include "utils/chiusura_contest.h"
#include "utils/db.h"
#include "utils/destinazione.h"
#include "utils/errore.h"
#include "utils/profilo_legacy.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QSignalBlocker>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace zok {

std::optional<double> fattore_scala_per_larghezza(int w) {
    if (w <= 0) return std::nullopt;
    if (w <= 1280) return 0.8;
    if (w <= 1440) return 0.88;
    if (w <= 1600) return 0.94;
    return std::nullopt;
}

QString trova_icona(const QStringList& cartelle) {
    static const QStringList sotto = {QString(), QStringLiteral("assets"), QStringLiteral("resources")};
    static const QStringList nomi = {QStringLiteral("adif_zok.ico"), QStringLiteral("icon.ico"),
                                     QStringLiteral("logo.ico"), QStringLiteral("app.ico"),
                                     QStringLiteral("virariz.ico")};
    for (const QString& c : cartelle) {
        if (c.isEmpty()) continue;
        for (const QString& s : sotto)
            for (const QString& n : nomi) {
                const QString p = QDir(s.isEmpty() ? c : QDir(c).filePath(s)).filePath(n);
                if (QFileInfo(p).isFile()) return p;
            }
    }
    return {};
}

BrannocApp::BrannocApp(OpzioniAvvio opzioni) {
    // Title, size and scaling.
    setWindowTitle(QStringLiteral("%1  ·  build %2").arg(APP_TITOLO, BUILD_DATE));
    resize(1100, 850);
    setMinimumSize(1000, 750);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        _fattore_scala = fattore_scala_per_larghezza(s->size().width());
        // Scaled from the toolkit's own size once per process, so that a
        // second window does not shrink the fonts again.
        static const QFont base = QApplication::font();
        if (_fattore_scala && base.pointSizeF() > 0) {
            QFont f = base;
            f.setPointSizeF(base.pointSizeF() * *_fattore_scala);
            QApplication::setFont(f);
        }
    }
    _imposta_icona();

    // Paths of the settings files in the home folder, then the profile store.
    const QDir home(shell().cartella_home());
    profilo_path = home.filePath(QStringLiteral(".brannoc_profilo.json"));
    profili_path = percorso_profili();
    migra_profili(profili_path);
    // What an earlier run left half-written in the folders the program writes.
    pulisci_temporanei_in_sottofondo({QFileInfo(profili_path).absolutePath(), _cartella_backup()});
    storico_path = home.filePath(QStringLiteral(".brannoc_storico.json"));
    formati_qsl_path = home.filePath(QStringLiteral(".adif_zok_formati_qsl.json"));
    impostazioni_apertura_path = home.filePath(QStringLiteral(".adif_zok_apertura.json"));
    _carica_impostazioni_apertura();
    var_lingua = LINGUA();
    installa_traduzioni_qt(var_lingua);
    theme_manager().imposta_aspetto(var_tema);
    var_tema = theme_manager().aspetto();

    // No command writing a chosen file may land on the open or the official log.
    imposta_fonte_log_protetti(this, [w = QPointer<BrannocApp>(this)] {
        return w ? LogProtetti{w->filepath, w->_log_ufficiale_attivo()} : LogProtetti{};
    });

    crea_interfaccia();
    _prepara_menu_e_lanciatori();
    _prepara_coda_e_modifica();
    collega_recupero(*this);
    carica_profilo();  // the legacy settings file

    if (opzioni.timer_avvio) {
        // A legacy file that keeps the window normal skips every start-up maximise.
        if (_massimizza_avvio) {
            QTimer::singleShot(60, this, [this] { _massimizza(); });
            QTimer::singleShot(250, this, [this] { _massimizza(); });
        }
        QTimer::singleShot(150, this, [this] { _controlla_primo_avvio(); });
        if (_massimizza_avvio) setWindowState(windowState() | Qt::WindowMaximized);
    }
}

BrannocApp::~BrannocApp() {
    togli_fonte_log_protetti(this);
    // A safety copy still being written is let finish (within a minute): the
    // window is gone already, and no worker may outlive the program's data.
    if (_mirror_lock) _mirror_lock->attendi_copie(std::chrono::seconds(60));
}

void BrannocApp::_arma_orologio(int ms) { m_timer_orologio->start(ms); }

void BrannocApp::_massimizza() {
    try {
        showMaximized();
        if (!isMaximized())
            if (QScreen* s = screen()) setGeometry(QRect(QPoint(0, 0), s->size()));
    } catch (...) {
        nota_eccezione(zok_gui(), "maximising the main window");
    }
}

void BrannocApp::_imposta_icona() {
    const QStringList cartelle = {QCoreApplication::applicationDirPath(), shell().cartella_programma(),
                                  QDir::currentPath()};
    const QString ico = trova_icona(cartelle);
    if (ico.isEmpty()) return;
    setWindowIcon(QIcon(ico));
    _icona_path = ico;
    QTimer::singleShot(300, this, [this, ico] { setWindowIcon(QIcon(ico)); });
}

void BrannocApp::_tick_orologio() {
    const QDateTime utc = adesso_utc();
    if (sb_clock_utc) sb_clock_utc->setText(utc.toString(QStringLiteral("HH:mm:ss")));
    if (sb_clock_loc) sb_clock_loc->setText(utc.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    _arma_orologio(1000);
}

void BrannocApp::_controlla_primo_avvio() {
    try {
        _applica_profilo_avvio();
    } catch (...) {
        nota_eccezione(zok_gui(), "start-up profile");
    }
}

void BrannocApp::_applica_profilo_avvio() {
    if (QFileInfo::exists(profili_path)) {
        const Profili profili = carica_profili(profili_path);
        if (!profili.is_object() || profili.empty()) return;
        std::string scelto;
        for (auto it = profili.begin(); it != profili.end(); ++it)
            if (it->is_object() && bool_profilo(*it, "default", false)) { scelto = it.key(); break; }
        if (scelto.empty()) scelto = profili.begin().key();
        const ProfileRecord& p = profili[scelto];
        profilo_attivo = QString::fromStdString(scelto);

        try {
            _omnirig_reale->imposta_avvio_auto(bool_profilo(p, "omnirig_avvio_auto", true));
            _omnirig_reale->imposta_exe_path(testo_profilo(p, "omnirig_exe_path"));
            _omnirig_reale->imposta_rigs_path(testo_profilo(p, "omnirig_rigs_path"));
            QString backend = testo_profilo(p, "radio_backend");
            if (backend.isEmpty()) backend = QStringLiteral("omnirig");
            QString porta = testo_profilo(p, "sdr_porta");
            if (porta.isEmpty()) porta = QStringLiteral("COM11");
            _imposta_backend_radio(backend, porta);
            // OmniRig's start runs on the OmniRig source's worker, ahead of its first reading.
            if (_radio_backend == u"omnirig" && _omnirig_reale->avvio_auto())
                ServizioRig::di(*this).comanda<bool>(_omnirig_reale, [](RigControl& r) {
                    OmniRigControl* o = r.come_omnirig();
                    return o && o->_avvia_omnirig_exe();
                });
        } catch (...) {
            nota_eccezione(zok_rig(), "OmniRig start");
        }

        btn_profili->setText(*profilo_attivo);
        _ricostruisci_toolbar1();
        _aggiorna_titolo_modalita(p);
        entry_owner->setText(testo_profilo(p, "callsign"));
        entry_details->setText(testo_profilo(p, "locator"));
        const QString lingua = testo_profilo(p, "lingua");
        if (!lingua.isEmpty()) _set_lingua(lingua);
        const QString tema = testo_profilo(p, "tema");
        if (!tema.isEmpty() && tema != var_tema) _set_tema(tema);
        var_colora_righe = bool_profilo(p, "pref_colora_righe", true);
        // Logger: newest first, at most 500 rows; Editor: neither. The switches
        // show it, without running their handler.
        const bool logger = e_logger(p);
        _ordine_inverso = logger;
        _limite_vista = logger ? 500 : 0;
        for (QCheckBox* sw : {sw_recenti, sw_solo500})
            if (sw) {
                const QSignalBlocker blocco(sw);
                sw->setChecked(logger);
            }

        const QString ufficiale = e_logger(p) ? testo_profilo(p, "log_path") : QString();
        auto avviso_stato = [this](const QString& testo) { _scrivi_lbl_status(testo, theme::WARN_TEXT); };
        if (!ufficiale.isEmpty()) {
            QTimer::singleShot(300, this, [this, ufficiale, avviso_stato] {
                try {
                    if (QFileInfo(ufficiale).isFile()) _carica_adif_da_path(ufficiale);
                    else avviso_stato(QStringLiteral("⚠ Log profilo non trovato: ") + QFileInfo(ufficiale).fileName());
                } catch (...) {
                    nota_eccezione(zok_log(), "opening the profile's log at start");
                }
                recuperi_all_avvio(*this);
            });
        } else if (bool_profilo(p, "pref_apri_ultimo_log", false) && !testo_profilo(p, "ultimo_log_path").isEmpty()) {
            const QString ultimo = testo_profilo(p, "ultimo_log_path");
            QTimer::singleShot(300, this, [this, ultimo, avviso_stato] {
                try {
                    if (QFileInfo(ultimo).isFile()) _carica_adif_da_path(ultimo);
                    else avviso_stato(QStringLiteral("⚠ Ultimo log non trovato: ") + QFileInfo(ultimo).fileName());
                } catch (...) {
                    nota_eccezione(zok_log(), "opening the last log at start");
                    avviso_stato(QStringLiteral("⚠ Impossibile aprire l'ultimo log"));
                }
                recuperi_all_avvio(*this);
            });
        } else {
            QTimer::singleShot(300, this, [this] { recuperi_all_avvio(*this); });
        }
        return;
    }
    // First start: the wizard, prefilled from the legacy file.
    const auto identita = leggi_identita_legacy(profilo_path);
    after(800, [this, identita] { _wizard_primo_avvio(identita.first, identita.second); });
}

bool BrannocApp::_chiudi_app() {
    // Contest QSOs that wait for their file are unsaved work too.
    if (!conferma_chiusura_contest(this, ChiusuraContest::Programma)) return false;
    if (_log_modificato && !qsos_caricati.isEmpty()) {
        const Risposta r = prompter().chiedi_si_no_annulla(this, T("chiudi_titolo"), T("chiudi_msg"));
        if (r == Risposta::Annulla) return false;
        if (r == Risposta::No) _area.scarta_modifiche();
        if (r == Risposta::Si) {
            try {
                salva_adif();
                if (_log_modificato) return false;
            } catch (...) {
                if (!prompter().chiedi_si_no(this, T("chiudi_titolo"), T("chiudi_salva_fallito"))) return false;
            }
        }
    }
    // OmniRig's end waits for nothing here: it runs on its worker, which the
    // program lets finish it when it ends.
    if (OmniRigControl* o = _omnirig ? _omnirig->come_omnirig() : nullptr; o && o->_avviato_da_noi)
        ServizioRig::di(*this).comanda<bool>(
            _omnirig, [](RigControl& r) { return r.chiudi_omnirig(); }, nullptr, {}, TipoComando::alla_chiusura);
    if (_radiobar_job) _radiobar_job->stop();
    return true;
}

void BrannocApp::closeEvent(QCloseEvent* e) {
    if (m_chiusura_confermata || _chiudi_app()) {
        m_chiusura_confermata = true;
        e->accept();
    } else {
        e->ignore();
    }
}

void BrannocApp::_scrivi_adif(const QString& path, const QsoList& qsos) { scrivi_adif(path, qsos); }
QsoList BrannocApp::_leggi_adif_sicuro(const QString& testo) { return leggi_adif_sicuro(testo); }
QString BrannocApp::_fix_adif(const QString& testo) { return fix_adif(testo); }

void BrannocApp::_set_lingua(const QString& lang) {
    var_lingua = lang;
    imposta_lingua(lang);
    installa_traduzioni_qt(lang);
    _aggiorna_lingua();
}

void BrannocApp::_set_tema(const QString& tema) {
    theme_manager().imposta_aspetto(tema);
    var_tema = theme_manager().aspetto();
    // The live windows restyle themselves; a failure there changes nothing here.
    for (QWidget* w : {_dxc_win.data(), _zok_alert_win.data()}) {
        if (!w) continue;
        try {
            QMetaObject::invokeMethod(w, "_applica_tema", Qt::DirectConnection);
        } catch (...) {
            nota_eccezione(zok_gui(), "theme of a live window");
        }
    }
}

}  // namespace zok
