// The export queue and its marks, the export of the queue, undo, and the
// deletion of the selected QSOs.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/coda_export_dialog.h"
#include "gui/qso_table_model.h"
#include "gui/widgets.h"
#include "platform/prompts.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
#include "utils/modifica_qso.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace zok {

// A subset export in progress: what it replaced, and the holds of commands
// that finish later.
struct StatoCoda {
    bool in_corso = false;
    int trattenute = 0;
    QsoList vista_prima;
    bool filtro_prima = false;
    QString testo_lbl, stile_lbl;
};

namespace {

// After every queue change: the "#" cells and the indicator, without a refresh.
void coda_cambiata(BrannocApp& w) {
    if (w._modello_tree) w._modello_tree->imposta_coda(w._coda_export);
    w._aggiorna_indicatore_selezione();
}

}  // namespace

void BrannocApp::_prepara_coda_e_modifica() {
    _stato_coda = std::make_shared<StatoCoda>();
    connect(this, &BrannocApp::tree_aggiornato, this, [this] { _aggiorna_indicatore_selezione(); });
    connect(this, &BrannocApp::tree_coda_toggle, this, [this](int i) { _on_tree_ctrl_click_n(i); });
    connect(this, &BrannocApp::tree_coda_intervallo, this, [this](int riga) { _on_tree_shift_click(riga); });
    _aggiorna_indicatore_selezione();
}

void BrannocApp::_vista_segue_log() {
    // A filtered view emptied by the change leaves no filter (an empty view
    // shows the whole log).
    if (_filtro_attivo && qsos_filtrati.isEmpty()) {
        _filtro_attivo = false;
        _filtro_rapido.reset();
        if (lbl_filtri) lbl_filtri->setText(T("nessun_filtro"));
    }
    allinea_vista(qsos_caricati, qsos_filtrati, _filtro_attivo);
}

int BrannocApp::_trova_in_coda(const QsoPtr& qso) const { return qso ? _coda_export.trova(*qso) : -1; }

bool BrannocApp::_aggiungi_coda_export(const QsoPtr& qso) {
    const bool fatto = _coda_export.aggiungi(qso);
    if (fatto) coda_cambiata(*this);
    return fatto;
}

bool BrannocApp::_toggle_coda_export(const QsoPtr& qso) {
    if (!qso) return false;
    const bool ora = _coda_export.toggle(qso);
    coda_cambiata(*this);
    return ora;
}

void BrannocApp::_rimuovi_da_coda(const QsoPtr& qso) {
    if (!qso) return;
    _coda_export.rimuovi(*qso);
    coda_cambiata(*this);
}

void BrannocApp::_aggiorna_indicatore_selezione() {
    const int n = int(_coda_export.size());
    if (lbl_selezione) lbl_selezione->setText(n >= 1 ? QStringLiteral("📋 %1 in coda").arg(n) : QString());
    for (QPushButton* b : {btn_esporta_sel, btn_elimina_sel, btn_desel, btn_vedi_coda})
        if (b) b->setEnabled(n >= 1);
    if (btn_undo_main) btn_undo_main->setEnabled(!_undo_stack.isEmpty());
}

QsoList BrannocApp::_qsos_da_selezione() { return risolvi_nel_log(_coda_export, qsos_caricati, false); }

void BrannocApp::_on_tree_ctrl_click_n(int indice) {
    const QsoList& attiva = _qsos_attivi();
    if (indice >= 0 && indice < attiva.size()) _toggle_coda_export(attiva[indice]);
    _ultima_riga_toggle = indice;
}

void BrannocApp::_on_tree_shift_click(int riga) {
    if (!_modello_tree) return;
    const int cliccato = _modello_tree->indice(riga);
    if (cliccato < 0) return;
    // The indexes of the rows shown.
    QSet<int> mostrati;
    for (int r = 0; r < _modello_tree->rowCount(); ++r) mostrati.insert(_modello_tree->indice(r));
    if (!_ultima_riga_toggle || !mostrati.contains(*_ultima_riga_toggle)) {
        _on_tree_ctrl_click_n(cliccato);
        return;
    }
    const QsoList& attiva = _qsos_attivi();
    const int da = std::min(*_ultima_riga_toggle, cliccato);
    const int a = std::min<int>(std::max(*_ultima_riga_toggle, cliccato), int(attiva.size()) - 1);
    for (int i = da; i <= a; ++i)
        if (mostrati.contains(i)) _coda_export.aggiungi(attiva[i]);
    coda_cambiata(*this);
    _ultima_riga_toggle = cliccato;
}

void BrannocApp::_seleziona_tutti_visibili() {
    const QsoList& attiva = _qsos_attivi();
    _coda_export.aggiungi_tutti(attiva);
    coda_cambiata(*this);
    if (!attiva.isEmpty()) _ultima_riga_toggle = int(attiva.size()) - 1;
}

void BrannocApp::_deseleziona_qso() {
    _coda_export.svuota();
    _ultima_riga_toggle.reset();
    coda_cambiata(*this);
}

void BrannocApp::apri_coda_export() {
    if (_coda_export.isEmpty()) return;
    CodaExportDialog dlg(this);
    dlg.exec();
}

void BrannocApp::_menu_esporta_selezione() { _menu_esporta_selezione_sotto(btn_esporta_sel); }

void BrannocApp::_menu_esporta_selezione_sotto(QWidget* anchor_widget) {
    if (_coda_export.isEmpty()) return;
    const QsoList lista = _qsos_da_selezione();
    QMenu* m = nuovo_menu_volante(this);
    const QString n = QStringLiteral("  (%1 QSO)").arg(lista.size());
    struct Voce {
        const char* testo;
        void (BrannocApp::*comando)();
    };
    const Voce voci[] = {{"📄 PDF", &BrannocApp::processa_e_salva},
                         {"📊 CSV", &BrannocApp::esporta_csv},
                         {"📗 Excel", &BrannocApp::esporta_excel},
                         {"🌐 HTML", &BrannocApp::esporta_html},
                         {nullptr, nullptr},
                         {"💾 ADIF", &BrannocApp::salva_adif}};
    for (const Voce& v : voci) {
        if (!v.testo) {
            m->addSeparator();
            continue;
        }
        const auto comando = v.comando;
        aggiungi_voce_volante(m, QString::fromUtf8(v.testo) + n, this, [this, lista, comando] {
            _esporta_con_subset(lista, [this, comando] { (this->*comando)(); });
        });
    }
    QWidget* sotto = anchor_widget ? anchor_widget : btn_esporta_sel;
    m->popup(sotto ? sotto->mapToGlobal(QPoint(0, sotto->height())) : QCursor::pos());
}

namespace {

void fine_subset(BrannocApp& w) {
    StatoCoda& s = *w._stato_coda;
    if (!s.in_corso) return;
    s.in_corso = false;
    s.trattenute = 0;
    w.qsos_filtrati = s.vista_prima;
    w._filtro_attivo = s.filtro_prima;
    s.vista_prima.clear();
    // The log may have changed while a late command was open.
    w._vista_segue_log();
    if (w.lbl_filtri) {
        w.lbl_filtri->setText(s.testo_lbl);
        w.lbl_filtri->setStyleSheet(s.stile_lbl);
    }
    w._coda_export.svuota();
    w._ultima_riga_toggle.reset();
    w._aggiorna_tree();
}

}  // namespace

void BrannocApp::_esporta_con_subset(const QsoList& qsos_subset, const std::function<void()>& export_func) {
    StatoCoda& s = *_stato_coda;
    if (s.in_corso) fine_subset(*this);  // an earlier late command has had its turn
    s.in_corso = true;
    s.trattenute = 0;
    s.vista_prima = qsos_filtrati;
    s.filtro_prima = _filtro_attivo;
    s.testo_lbl = lbl_filtri ? lbl_filtri->text() : QString();
    s.stile_lbl = lbl_filtri ? lbl_filtri->styleSheet() : QString();
    qsos_filtrati = qsos_subset;
    _filtro_attivo = true;
    try {
        if (export_func) export_func();
    } catch (const std::exception& e) {
        s.trattenute = 0;
        prompter().errore(this, T("errore"), testo_errore(e));
    } catch (...) {
        nota_eccezione(zok_gui(), "export of a QSO subset");
        s.trattenute = 0;
    }
    if (s.trattenute == 0) fine_subset(*this);
}

std::function<void()> BrannocApp::_trattieni_subset() {
    if (!_stato_coda || !_stato_coda->in_corso) return [] {};
    ++_stato_coda->trattenute;
    auto fatto = std::make_shared<bool>(false);
    QPointer<BrannocApp> w(this);
    std::weak_ptr<StatoCoda> stato = _stato_coda;
    return [w, stato, fatto] {
        if (*fatto || !w) return;
        *fatto = true;
        auto s = stato.lock();
        if (!s || !s->in_corso) return;
        if (--s->trattenute <= 0) fine_subset(*w);
    };
}

void BrannocApp::_undo_main() {
    if (_undo_stack.isEmpty()) {
        prompter().informazione(this, QStringLiteral("Annulla"), QStringLiteral("Nessuna operazione da annullare."));
        return;
    }
    // Which records the log holds has changed: unsaved until it is saved.
    _area.annulla();
    _filtro_attivo = false;
    _filtro_rapido.reset();
    _coda_export.svuota();
    _ultima_riga_toggle.reset();
    _aggiorna_tree();
    if (btn_undo_main) btn_undo_main->setEnabled(!_undo_stack.isEmpty());
}

void BrannocApp::_elimina_selezione() {
    QsoList scelti;
    if (!_coda_export.isEmpty()) {
        // Each queued entry as the log holds it now (also after a reload).
        scelti = risolvi_nel_log(_coda_export, qsos_caricati, true);
    } else {
        // The selected records themselves, never row numbers.
        const QsoList selezionati = _selezione.isEmpty() ? _qso_selezionati() : _selezione;
        QSet<const QsoRecord*> nel_log;
        nel_log.reserve(qsos_caricati.size());
        for (const QsoPtr& q : std::as_const(qsos_caricati)) nel_log.insert(q.get());
        for (const QsoPtr& q : selezionati)
            if (q && nel_log.contains(q.get())) scelti << q;
    }
    if (scelti.isEmpty()) return;
    const int n = int(scelti.size());
    if (!prompter().chiedi_si_no(this, QStringLiteral("Conferma eliminazione"),
                                 QStringLiteral("Eliminare %1 QSO selezionati dal log?\n\n"
                                                "Puoi annullare con ↩ Annulla o Ctrl+Z.")
                                     .arg(n)))
        return;
    _push_undo();
    const int tolti = _area.rimuovi(scelti, _filtro_attivo);
    _vista_segue_log();
    _coda_export.svuota();
    _ultima_riga_toggle.reset();
    _selezione.clear();
    _aggiorna_tree();
    prompter().informazione(this, QStringLiteral("Eliminazione completata"),
                            QStringLiteral("%1 QSO eliminati dal log.").arg(tolti));
}

}  // namespace zok
