// Country enrichment, the field review, log normalisation, the satellite
// checker and the distance calculator: the main window's side of them.
#include "gui/dialogs/calcolatore_distanza.h"
#include "gui/dialogs/completa_campi.h"
#include "gui/dialogs/conferma_campi.h"
#include "gui/dialogs/dottore_sat_dialog.h"
#include "gui/main_window.h"
#include "gui/add_qso_window.h"
#include "gui/theme_manager.h"

#include "config.h"
#include "platform/prompts.h"
#include "utils/arricchimento.h"
#include "utils/diagnostica.h"
#include "utils/dottore_sat.h"
#include "utils/maidenhead.h"
#include "utils/normalizza.h"
#include "radio/sat_db.h"

#include <QLineEdit>
#include <QPointer>

namespace zok {

int BrannocApp::_arricchisci_country(const QsoList& qsos) { return arricchisci_country_qsos(qsos); }

void BrannocApp::deduci_country_da_nominativo() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("warn_carica_prima"));
        return;
    }
    const QsoList attivi = _qsos_attivi();
    const EsitoDeduci e = deduci_country_qsos(attivi);
    // Filled countries are changes to the log: they must not be lost at close.
    if (e.compilati > 0) _area.modificati(attivi);
    _aggiorna_tree();
    prompter().informazione(this, T("deduci_titolo"), testo_esito_deduci(e));
}

const PaesiDxcc& BrannocApp::_paesi_dxcc() {
    if (!_paesi_cache) _paesi_cache = std::make_shared<PaesiDxcc>(costruisci_paesi_dxcc());
    return *_paesi_cache;
}

int BrannocApp::_conferma_campi(const QsoList& qsos) {
    QList<RigaConferma> righe = righe_conferma(qsos);
    if (righe.isEmpty()) return 0;
    ConfermaCampiDialog dlg(this, std::move(righe), [this]() -> const PaesiDxcc& { return _paesi_dxcc(); });
    dlg.raise();
    dlg.activateWindow();
    dlg.exec();
    return dlg.risultato();
}

int BrannocApp::_correggi_banda_satellite(QsoList& qsos) { return correggi_banda_satellite(qsos); }

int BrannocApp::_normalizza_fase1_omogenizza(QsoList& qsos, QSet<QString>* campi, QStringList* mancanti) {
    EsitoFase1 e = normalizza_fase1(qsos);
    if (campi) *campi = std::move(e.campi);
    if (mancanti) *mancanti = std::move(e.critici_assenti);
    return e.n;
}

void BrannocApp::_normalizza_fase2_dialogo(QsoList& qsos, const QSet<QString>& tutti_campi, int n_omogenea,
                                           QWidget* parent, std::function<void()> on_done, int n_sat_corretti,
                                           bool silenzioso, const QStringList& campi_critici_assenti) {
    QPointer<QWidget> sopra = parent ? parent : this;
    const QString sat = riga_satellite(n_sat_corretti);
    const QString avviso = avviso_critici(campi_critici_assenti);
    const QList<CampoAssente> assenti = campi_assenti(tutti_campi, entry_owner ? entry_owner->text() : QString(),
                                                      entry_details ? entry_details->text() : QString());
    auto in_primo_piano = [sopra] {
        if (!sopra) return;
        sopra->raise();
        sopra->activateWindow();
    };
    if (assenti.isEmpty()) {
        if (silenzioso && avviso.isEmpty()) {
            if (on_done) on_done();
            return;
        }
        in_primo_piano();
        prompter().informazione(sopra ? sopra.data() : this, T("completato"),
                                avviso + sat + T("completa_tutto_ok", {{"n", n_omogenea}, {"tot", int(qsos.size())}}));
        if (on_done) on_done();
        return;
    }
    auto* dlg = new CompletaCampiDialog(sopra ? sopra.data() : this, assenti, n_omogenea, n_sat_corretti, avviso);
    dlg->setObjectName("completa_campi");
    const QsoList lista = qsos;  // the same records
    dlg->on_applica = [this, lista, sopra, in_primo_piano, avviso, sat, n_omogenea,
                       on_done](const QList<std::pair<QString, QString>>& scelti) {
        const int n2 = applica_fase2(lista, scelti);
        // Values the operator chose are changes to the log.
        if (n2 > 0) _area.modificati(lista);
        in_primo_piano();
        prompter().informazione(sopra ? sopra.data() : this, T("completato"),
                                avviso + sat +
                                    T("completa_finale", {{"n1", n_omogenea}, {"n2", n2}, {"n3", int(lista.size())}}));
        if (on_done) on_done();
    };
    dlg->on_chiudi = [in_primo_piano, on_done] {
        in_primo_piano();
        if (on_done) on_done();
    };
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void BrannocApp::apri_dottore_sat() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("warn_carica_prima"));
        return;
    }
    DottoreSatDialog dlg(*this, scansiona_sat(qsos_caricati));
    dlg.setObjectName("dottore_sat");
    dlg.raise();
    dlg.activateWindow();
    dlg.exec();
}

QString BrannocApp::_canvas_bg() const {
    return theme_manager().scuro() ? QStringLiteral("#1a1a2e") : QStringLiteral("#F7FAFC");
}

void BrannocApp::apri_calcolatore_distanza() { apri_calcolatore_distanza(QString()); }

void BrannocApp::apri_calcolatore_distanza(const QString& locator_altro) {
    const QString mio = estrai_locator_da_testo(entry_details ? entry_details->text() : QString());
    CalcolatoreDistanzaDialog dlg(this, mio, locator_altro);
    dlg.setObjectName("calcolatore_distanza");
    dlg.raise();
    dlg.activateWindow();
    dlg.exec();
}

void BrannocApp::logga_qso_da_satellite(const QString& sat_name) {
    if (sat_name.trimmed().isEmpty()) return;
    const QString nome = _normalizza_nome_satellite(sat_name).value_or(sat_name.trimmed().toUpper());
    if (!_aggiungi_qso_dlg) apri_aggiungi_qso();  // a failure to open reaches the caller
    QPointer<AddQsoWindow> w = _aggiungi_qso_dlg;
    after(300, [w, nome] {
        if (!w) return;
        try {
            // the re-check reads the satellite entry, so it goes with it
            if (w->_aq_sat) {
                w->_aq_sat->setText(nome);
                w->_aq_verifica_sat();
            }
            if (w->_aq_call) w->_aq_call->setFocus();
            w->raise();
            w->activateWindow();
        } catch (...) {
            nota_eccezione(zok_gui(), "prefill of Add QSO");
            // the prefill is a convenience: the window stays as it is
        }
    });
}

}  // namespace zok
