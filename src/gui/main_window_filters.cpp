// The main window's search box, quick filter, sidebar filter panel and filter
// window, and the active list they set.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/filters.h"
#include "gui/qso_table_model.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "theme.h"
#include "platform/prompts.h"
#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace zok {

namespace {
constexpr theme::Token GRIGIO{"#718096", "#A0AEC0"};

// Rebuilds a choice list only when its items changed; the current choice stays.
void riempi_scelte(QComboBox* om, const QString& tutti, const QStringList& valori) {
    if (!om) return;
    QStringList voci;
    voci << tutti << valori;
    const QString scelta = om->currentText();
    QStringList attuali;
    for (int i = 0; i < om->count(); ++i) attuali << om->itemText(i);
    if (!scelta.isEmpty() && !voci.contains(scelta)) voci << scelta;
    if (attuali == voci) return;
    const QSignalBlocker b(om);
    om->clear();
    om->addItems(voci);
    om->setCurrentIndex(scelta.isEmpty() ? 0 : int(voci.indexOf(scelta)));
}
}  // namespace

QsoList& BrannocApp::_qsos_attivi() { return lista_attiva(qsos_caricati, qsos_filtrati, _filtro_attivo); }

void BrannocApp::_imposta_filtro(QsoList risultato) {
    qsos_filtrati = std::move(risultato);
    _filtro_attivo = true;
    _filtro_rapido.reset();
}

void BrannocApp::_scrivi_lbl_filtri(const QString& testo, const theme::Token& colore) {
    if (!lbl_filtri) return;
    lbl_filtri->setText(testo);
    colora_testo(lbl_filtri, colore, QStringLiteral("font-size: 11px;"));
}

void BrannocApp::_esegui_ricerca() {
    if (!entry_search) return;
    const QString testo = entry_search->text().trimmed();
    if (testo.isEmpty()) {
        _azzera_filtro();
        return;
    }
    RaccoltaPanoramica raccolta(false);
    _imposta_filtro(filtra_ricerca(qsos_caricati, testo.toLower(), &raccolta));
    const PanoramicaLista trovati = raccolta.fine();
    _scrivi_lbl_filtri(etichetta_ricerca(testo, int(qsos_filtrati.size()), int(qsos_caricati.size())), theme::PRIMARY);
    _aggiorna_tree_vista(true, &trovati);
}

bool BrannocApp::_on_tree_click(const QPoint& pos) {
    if (!tree || !_modello_tree) return false;
    const QModelIndex ix = tree->indexAt(pos);
    if (!ix.isValid()) return false;
    const QString col = COLONNE_DEF()[ix.column()].id;
    if (col == u"n") {
        const int i = _modello_tree->indice(ix.row());
        if (i >= 0) Q_EMIT tree_coda_toggle(i);
        return true;
    }
    const QString cella = _modello_tree->testo(ix.row(), ix.column()).trimmed();
    if (campo_filtro_rapido(col).isEmpty() || cella.isEmpty() || cella == u"—") return false;
    // A Ctrl+click on the cell that made the quick filter in force removes it.
    if (_filtro_attivo && _filtro_rapido && _filtro_rapido_dati == qsos_filtrati.constData() &&
        _filtro_rapido->first == col && _filtro_rapido->second == cella.toUpper()) {
        _rimuovi_filtro_rapido();
        return true;
    }
    _imposta_filtro(filtra_rapido(qsos_caricati, col, cella));
    _filtro_rapido = std::make_pair(col, cella.toUpper());
    _filtro_rapido_dati = qsos_filtrati.constData();
    _scrivi_lbl_filtri(etichetta_filtro_rapido(col, cella, int(qsos_filtrati.size()), int(qsos_caricati.size())),
                       theme::WARN_TEXT);
    _aggiorna_tree_vista(true);
    return true;
}

void BrannocApp::_applica_filtri_sidebar() {
    CriteriFiltro c;
    if (_fil_data_da) c.da = leggi_data_filtro(_fil_data_da->text());
    if (_fil_data_al) c.al = leggi_data_filtro(_fil_data_al->text());
    if (_fil_call) c.call = _fil_call->text().trimmed().toUpper();
    if (_fil_banda_om) c.banda = _fil_banda_om->currentText();
    if (_fil_modo_om) c.modo = _fil_modo_om->currentText();
    // The chosen satellite is matched exactly (AO-7 is not AO-73).
    if (_fil_sat_om) c.sat = _fil_sat_om->currentText();
    _imposta_filtro(filtra_criteri(qsos_caricati, c));
    // The filter line never says "no filter" while the panel hides records.
    const int n = int(qsos_filtrati.size()), tot = int(qsos_caricati.size());
    if (n == tot) _scrivi_lbl_filtri(T("nessun_filtro"), GRIGIO);
    else _scrivi_lbl_filtri(T("filtro_attivo", {{"n", n}, {"tot", tot}}), theme::OK_TEXT);
    _aggiorna_tree_vista(true);
}

void BrannocApp::_reset_filtri_sidebar() {
    if (_fil_data_da) _fil_data_da->clear();
    if (_fil_data_al) _fil_data_al->clear();
    if (_fil_call) _fil_call->clear();
    if (_fil_banda_om) _fil_banda_om->setCurrentIndex(0);
    if (_fil_modo_om) _fil_modo_om->setCurrentIndex(0);
    if (_fil_sat_om) _fil_sat_om->setCurrentIndex(0);
    _azzera_filtro();
}

void BrannocApp::_azzera_filtro() {
    qsos_filtrati = QsoList(qsos_caricati.begin(), qsos_caricati.end());
    _filtro_attivo = false;
    _filtro_rapido.reset();
    _scrivi_lbl_filtri(T("nessun_filtro"), GRIGIO);
    if (sb_filt) sb_filt->clear();
    _aggiorna_tree_vista(true);
}

void BrannocApp::_pulisci_ricerca() {
    if (entry_search) entry_search->clear();
    _azzera_filtro();
}

void BrannocApp::_rimuovi_filtro_rapido() {
    if (entry_search) entry_search->clear();
    _azzera_filtro();
}

void BrannocApp::_aggiorna_sidebar_filtri() { _scrivi_sidebar_filtri(nullptr); }

void BrannocApp::_scrivi_sidebar_filtri(const PanoramicaLista* log) {
    const int vis = int(_qsos_attivi().size()), tot = int(qsos_caricati.size());
    // The layout colours the label (WARN_TEXT).
    if (lbl_filtri_attivi) lbl_filtri_attivi->setText(etichetta_conteggio_sidebar(vis, tot));
    if (qsos_caricati.isEmpty()) return;
    const PanoramicaLista propria = log ? PanoramicaLista() : panoramica(qsos_caricati, true);
    const PanoramicaLista& p = log ? *log : propria;
    riempi_scelte(_fil_banda_om, T("filtri_tutte"), p.bande);
    riempi_scelte(_fil_modo_om, T("filtri_tutti"), p.modi);
    riempi_scelte(_fil_sat_om, T("filtri_tutti"), satelliti_sidebar(p.satelliti_sat));
}

void BrannocApp::apri_filtri() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), T("warn_carica_prima"));
        return;
    }
    FiltriDialog dlg(this, qsos_caricati);
    dlg.exec();
    if (!dlg.risultato) return;
    const int n = int(dlg.risultato->size()), tot = int(qsos_caricati.size());
    _imposta_filtro(*dlg.risultato);
    if (entry_search) entry_search->clear();
    if (sb_filt) sb_filt->clear();
    if (n == tot) _scrivi_lbl_filtri(T("nessun_filtro"), GRIGIO);
    else _scrivi_lbl_filtri(T("filtro_attivo", {{"n", n}, {"tot", tot}}), theme::OK_TEXT);
    _aggiorna_tree_vista(true);
}

void BrannocApp::_apri_calendario(QLineEdit* entry) {
    if (entry) new CalendarPopup(this, entry);
}

}  // namespace zok
