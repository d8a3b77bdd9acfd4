// The main window's Cabrillo commands: the import of a Cabrillo file as a log
// and the export of the active list (the dialog lives in gui/contest).
#include "config.h"
#include "gui/contest/cabrillo_dialog.h"
#include "gui/main_window.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/cabrillo.h"
#include "utils/errore.h"

#include <QFileInfo>
#include <QLabel>

namespace zok {

namespace {
constexpr theme::Token ARANCIO{"#ED8936", "#ED8936"};
constexpr theme::Token GRIGIO{"#718096", "#A0AEC0"};
}  // namespace

void BrannocApp::esporta_cabrillo_standalone() { esporta_cabrillo(*this); }

void BrannocApp::importa_cbr() {
    const QString path = prompter().apri_file(this, T("dv_importa_cbr_file"), QString(),
                                              {{QStringLiteral("Cabrillo"), QStringLiteral("*.cbr *.log *.txt")},
                                               {QStringLiteral("All files"), QStringLiteral("*.*")}});
    if (path.isEmpty()) return;
    try {
        const QsoList records = _leggi_cabrillo(path);
        if (records.isEmpty()) {
            prompter().avviso(this, T("attenzione"), QStringLiteral("Nessun QSO trovato nel file Cabrillo."));
            return;
        }
        bool aggiungi = false;
        if (!qsos_caricati.isEmpty()) {
            const Risposta r = prompter().chiedi_si_no_annulla(
                this, QStringLiteral("Importa CBR"),
                QStringLiteral("Trovati %1 QSO nel file CBR.\n\nSI = aggiungi al log corrente\n"
                               "NO = crea nuovo log (sostituisce quello corrente)\nANNULLA = annulla")
                    .arg(records.size()));
            if (r == Risposta::Annulla) return;
            aggiungi = r == Risposta::Si;
            // Replacing the log asks about its unsaved changes first.
            if (!aggiungi && !_conferma_sostituzione_log()) return;
        }
        if (aggiungi) {
            _area.aggiungi(records, false);
        } else {
            // Another log (the earlier undo steps belong to the one replaced), unsaved.
            _area.apri(records, path);
            _area.segna_modificato();
        }
        // Any filter is dropped: the view is the whole log again.
        _filtro_attivo = false;
        _filtro_rapido.reset();
        if (sb_filt) sb_filt->clear();
        _fine_import();
        const int dedotti = _conferma_campi_import(records);
        if (dedotti > 0) _aggiorna_tree();
        _scrivi_lbl_status(QStringLiteral("%1 — %2 QSO (da CBR)").arg(QFileInfo(path).fileName()).arg(qsos_caricati.size()),
                           ARANCIO);
        _scrivi_lbl_filtri(T("nessun_filtro"), GRIGIO);
        QString msg = QStringLiteral("%1 QSO importati dal file Cabrillo.\nTotale log: %2 QSO")
                          .arg(records.size())
                          .arg(qsos_caricati.size());
        if (dedotti > 0)
            msg += QStringLiteral("\nCountry/DXCC/Continente dedotti per %1 QSO dal nominativo.\n"
                                  "Per zone CQ/ITU e locator usa poi 'Allinea log a LoTW'.")
                       .arg(dedotti);
        msg += QStringLiteral("\n\nUsa 'Salva ADIF' per salvare il log su disco.");
        prompter().informazione(this, QStringLiteral("Importato"), msg);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), QStringLiteral("Impossibile leggere il file Cabrillo:\n") + testo_errore(e));
    }
}

}  // namespace zok
