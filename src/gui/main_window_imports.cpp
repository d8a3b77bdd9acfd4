// The main window's log imports (smart ADIF, Log4OM, Ham Radio Deluxe), the
// SQLite safety copy after a save and the restore from it.
#include "config.h"
#include "gui/dialogs/import_dialogs.h"
#include "gui/dialogs/restore_dialog.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "utils/adif.h"
#include "utils/db.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
#include "utils/importa.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <thread>

namespace zok {

// --- smart ADIF import -----------------------------------------------------

void BrannocApp::importa_adif_intelligente() {
    const QString path = prompter().apri_file(this, T("imp_smart_sel"), QString(),
                                              {{QStringLiteral("File ADIF"), QStringLiteral("*.adi *.adif")},
                                               {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}});
    if (path.isEmpty()) return;
    QsoList records;
    try {
        records = leggi_adif_puro(path);
    } catch (const std::exception& e) {
        prompter().errore(this, T("imp_errore_lettura"), T("imp_file_nonvalido", {{"ex", testo_errore(e)}}));
        return;
    }
    if (records.isEmpty()) {
        prompter().avviso(this, T("imp_no_qso"), T("imp_no_qso_validi"));
        return;
    }
    auto* dlg = new ImportAdifDialog(this, std::move(records), path, int(qsos_caricati.size()),
                                     [this](const QsoList& c, bool aggiungi, bool salta_dup) {
                                         return _esegui_import_adif(c, aggiungi, salta_dup);
                                     });
    dlg->dopo_chiusura = [this] { _dopo_import_adif(); };
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

namespace {

// The records an import keeps: appended to the log, or the log replaced by
// them; the log is sorted either way.
void importa_nel_log(AreaLog& area, const QsoList& tenuti, bool aggiungi) {
    area.modifica([&](QsoList& log, QsoList&) -> std::optional<CambioLog> {
        applica_import(log, tenuti, aggiungi);
        if (aggiungi) return CambioLog{CambioLog::Tipo::Aggiunta, tenuti};
        return CambioLog{CambioLog::Tipo::Sostituzione, {}};
    });
}

}  // namespace

bool BrannocApp::_esegui_import_adif(const QsoList& candidati, bool aggiungi, bool salta_dup) {
    const EsitoImport e = filtra_duplicati(qsos_caricati, candidati, aggiungi, salta_dup);
    if (!aggiungi && !qsos_caricati.isEmpty()) _push_undo();
    importa_nel_log(_area, e.tenuti, aggiungi);
    _fine_import();
    _import_tenuti = e.tenuti;
    _import_saltati = e.saltati;
    return true;
}

void BrannocApp::_dopo_import_adif() {
    const QsoList tenuti = std::exchange(_import_tenuti, {});
    const int dedotti = _conferma_campi_import(tenuti);
    if (dedotti > 0) _aggiorna_tree();
    QStringList righe;
    righe << T("imp_importati_n", {{"n", int(tenuti.size())}});
    if (_import_saltati > 0) righe << T("imp_dup_saltati", {{"n", _import_saltati}});
    if (dedotti > 0) righe << T("imp_country_dedotti", {{"n", dedotti}});
    righe << QString() << T("imp_totale_log", {{"n", int(qsos_caricati.size())}}) << T("imp_salva_ricorda");
    prompter().informazione(this, T("imp_completato"), righe.join(u'\n'));
}

int BrannocApp::_conferma_campi_import(const QsoList& qsos) {
    if (!_conferma_campi_fn) return 0;
    try {
        return _conferma_campi_fn(qsos);
    } catch (...) {
        nota_eccezione(zok_gui(), "confirmation of the imported fields");
        return 0;
    }
}

void BrannocApp::_fine_import() {
    _filtro_attivo = false;
    _vista_segue_log();
    _aggiorna_tree();
}

void BrannocApp::_push_undo() { _push_undo(qsos_caricati); }

void BrannocApp::_push_undo(QsoList istantanea) {
    _area.push_undo(std::move(istantanea));
    if (btn_undo_main) btn_undo_main->setEnabled(true);
}

// --- Log4OM and Ham Radio Deluxe -------------------------------------------

void BrannocApp::importa_log4om() { _importa_database(false); }

void BrannocApp::importa_hrd() { _importa_database(true); }

void BrannocApp::_importa_database(bool hrd) {
    const FiltriFile filtri =
        hrd ? FiltriFile{{QStringLiteral("HRD Logbook"), QStringLiteral("*.hrdsql *.hrd *.db *.sqlite *.db3 *.sqlite3")},
                         {QStringLiteral("HRD SQLite (.hrdsql)"), QStringLiteral("*.hrdsql")},
                         {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}}
            : FiltriFile{{QStringLiteral("Log4OM SQLite"), QStringLiteral("*.sqlite *.db *.sqlite3")},
                         {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}};
    const QString path = prompter().apri_file(this, T(hrd ? "imp_hrd_sel" : "imp_l4o_sel"), QString(), filtri);
    if (path.isEmpty()) return;
    try {
        const LetturaDb r = hrd ? leggi_hrd(path) : leggi_log4om(path);
        if (r.stato == LetturaDb::Stato::NessunaTabella) {
            if (hrd)
                prompter().errore(this, T("imp_hrd_db_nonrec"),
                                  T("imp_hrd_no_tab", {{"tab", r.diagnosi.mid(0, 8).join(QStringLiteral(", "))}}));
            else
                prompter().errore(this, T("imp_l4o_no_tab"),
                                  T("imp_l4o_no_tab_msg", {{"diag", r.diagnosi.mid(0, 15).join(u'\n')}}));
            return;
        }
        if (r.stato == LetturaDb::Stato::NessunQso) {
            if (hrd) {
                prompter().avviso(this, T("imp_no_qso"), T("imp_hrd_letto"));
            } else {
                QString cols = r.colonne.mid(0, 30).join(QStringLiteral(", "));
                if (r.colonne.size() > 30) cols += QStringLiteral("…");
                prompter().avviso(this, T("imp_l4o_no_qso"),
                                  T("imp_l4o_no_qso_msg", {{"tab", r.tabella}, {"n", r.righe}, {"cols", cols}}));
            }
            return;
        }
        bool aggiungi = false;
        if (!qsos_caricati.isEmpty()) {
            const Risposta scelta = prompter().chiedi_si_no_annulla(
                this, T(hrd ? "imp_hrd_titolo" : "imp_l4o_titolo"),
                T(hrd ? "imp_hrd_scelta" : "imp_l4o_scelta",
                  {{"n", int(r.qsos.size())}, {"tot", int(qsos_caricati.size())}}));
            if (scelta == Risposta::Annulla) return;
            aggiungi = scelta == Risposta::Si;
            if (!aggiungi) _push_undo();
        }
        importa_nel_log(_area, r.qsos, aggiungi);
        _fine_import();
        prompter().informazione(this, T("imp_completato"),
                                T(hrd ? "imp_hrd_ok" : "imp_l4o_ok",
                                  {{"n", int(r.qsos.size())}, {"tot", int(qsos_caricati.size())}}));
    } catch (const ErroreSqlite&) {
        prompter().errore(this, T("imp_db_errore"), T(hrd ? "imp_hrd_db_err" : "imp_l4o_db_err"));
    } catch (const std::exception& e) {
        prompter().errore(this, T("imp_errore"), T("imp_err_durante", {{"ex", testo_errore(e)}}));
    }
}

// --- safety copy -----------------------------------------------------------

QString BrannocApp::_percorso_db(const QString& adif_path) {
    return QDir(_cartella_backup()).filePath(nome_file_db(profilo_attivo, adif_path));
}

void BrannocApp::_mirror_db_async(const QString& adif_path, const QsoList& qsos) {
    try {
        if (!_mirror_lock) _mirror_lock = std::make_shared<MirrorLock>();
        auto copia = std::make_shared<CopiaMirror>(prepara_mirror(*_mirror_lock, _percorso_db(adif_path), qsos));
        // A profile that had its database under the name without the mark
        // takes it over, unless another profile's name led there too. A log's
        // own name cannot tell who else wrote there.
        if (profilo_attivo)
            copia->precedente = db_precedente_del_profilo(_cartella_backup(), *profilo_attivo, _carica_profili());
        if (lbl_status) {
            lbl_status->setText(T("db_mirror_corso"));
            colora_testo(lbl_status, theme::TEXT_MUTED, QStringLiteral("font-size: 11px;"));
        }
        std::shared_ptr<MirrorLock> lock = _mirror_lock;
        QPointer<BrannocApp> finestra(this);
        lock->inizia_copia();
        try {
            std::thread([lock, copia, finestra]() mutable {
                // Said finished last, once the snapshot is gone: the program's end waits for it.
                struct Fine {
                    MirrorLock& l;
                    std::shared_ptr<CopiaMirror>& c;
                    ~Fine() {
                        c.reset();
                        l.fine_copia();
                    }
                } fine{*lock, copia};
                EsitoMirror esito = EsitoMirror::Fallito;
                QString messo_da_parte;
                try {
                    esito = esegui_mirror(*lock, *copia, &messo_da_parte);
                } catch (...) {
                    nota_eccezione(zok_log(), "safety copy");
                    // Nothing escapes the worker: an unexpected error is a failed copy.
                }
                // A copy overtaken by a newer save says nothing: the newer one reports.
                if (esito == EsitoMirror::Superata) return;
                const bool ok = esito == EsitoMirror::Ok;
                const QString db = copia->db_path;
                if (!ok) nota_guasto(zok_log(), "safety copy", QDir::toNativeSeparators(db));
                else qCDebug(zok_log).noquote() << "safety copy written:" << QDir::toNativeSeparators(db);
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app,
                        [finestra, ok, db, messo_da_parte] {
                            if (!finestra) return;
                            // A damaged or foreign database was set aside: said once, when it happens.
                            if (!messo_da_parte.isEmpty())
                                prompter().avviso(finestra, T("attenzione"),
                                                  T("msg_db_messo_da_parte",
                                                    {{"f", QDir::toNativeSeparators(db)},
                                                     {"copia", QDir::toNativeSeparators(messo_da_parte)}}));
                            finestra->_mirror_fine(ok);
                        },
                        Qt::QueuedConnection);
            }).detach();
        } catch (...) {
            lock->fine_copia();  // no thread: nothing under way
            throw;
        }
    } catch (...) {
        nota_eccezione(zok_log(), "start of the safety copy");
        _mirror_fine(false);
    }
}

void BrannocApp::_mirror_fine(bool ok) {
    ++_mirror_conclusi;
    try {
        if (!lbl_status) return;
        lbl_status->setText(T(ok ? "db_mirror_ok" : "db_mirror_ko"));
        colora_testo(lbl_status, ok ? theme::TEXT_MUTED : theme::WARN_TEXT, QStringLiteral("font-size: 11px;"));
    } catch (...) {
        nota_eccezione(zok_gui(), "safety copy status");
    }
}

// --- restore -----------------------------------------------------------------

void BrannocApp::ripristina_da_backup() {
    auto* dlg = new RestoreDialog(this, _cartella_backup(),
                                  [this](const QString& path, QWidget* sopra) { return _ripristina_file(path, sopra); });
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

std::optional<QString> BrannocApp::_ripristina_file(const QString& path, QWidget* sopra) {
    QsoList letti;
    try {
        letti = leggi_qsos(path);
    } catch (const std::exception& e) {
        prompter().errore(sopra, T("errore"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    const QString f = QFileInfo(path).fileName();
    const int n = int(letti.size());
    if (!prompter().chiedi_si_no(sopra, T("ttl_ripristina"), T("msg_conferma_ripristino", {{"n", n}, {"f", f}})))
        return std::nullopt;
    _push_undo();
    _area.sostituisci(std::move(letti));
    _filtro_attivo = false;
    _vista_segue_log();
    _aggiorna_tree();
    return T("msg_ripristino_ok", {{"n", n}, {"f", f}});
}

}  // namespace zok
