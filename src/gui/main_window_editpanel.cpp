// The inline edit panel under the table: the selected QSO's fields in one row
// of entries, its row operations, and the log-wide tools (set one field in
// every QSO, normalise, distance and bearing).
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/imposta_colonna_dialog.h"
#include "gui/qso_table_model.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/maidenhead.h"
#include "utils/modifica_qso.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

// The panel keeps its record itself: a refresh, a search or a move cannot
// make it name another one.
struct PannelloModifica {
    QsoPtr record;
    QList<std::pair<QString, QLineEdit*>> entries;
};

namespace {

PannelloModifica& pannello(BrannocApp& w) {
    if (!w._ep) w._ep = std::make_shared<PannelloModifica>();
    return *w._ep;
}

QString data_leggibile(const QString& d) {
    return d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4) : d;
}

void svuota_entries(BrannocApp& w) {
    PannelloModifica& p = pannello(w);
    p.entries.clear();
    if (!w._ep_fields_frame) return;
    QWidget* campi = w._ep_fields_frame->widget();
    if (!campi || !campi->layout()) return;
    while (QLayoutItem* it = campi->layout()->takeAt(0)) {
        if (QWidget* c = it->widget()) delete c;
        delete it;
    }
}

// Selects and shows the row of a record, when it is shown.
void mostra_riga(BrannocApp& w, const QsoPtr& q) {
    if (!w.tree || !w._modello_tree || !q) return;
    const int r = w._modello_tree->riga_di(q.get());
    if (r < 0) return;
    const QModelIndex ix = w._modello_tree->index(r, 0);
    w.tree->selectionModel()->select(ix, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.tree->scrollTo(ix);
}

}  // namespace

void BrannocApp::_ep_on_select() {
    if (!tree || !_modello_tree) return;
    const QModelIndexList righe = tree->selectionModel() ? tree->selectionModel()->selectedRows() : QModelIndexList();
    if (righe.isEmpty()) return;
    int prima = righe.first().row();
    for (const QModelIndex& ix : righe) prima = std::min(prima, ix.row());
    const QsoPtr q = _modello_tree->record(prima);
    if (!q) return;
    const int idx = int(_qsos_attivi().indexOf(q));
    if (idx < 0) return;
    PannelloModifica& p = pannello(*this);
    if (_ep_modifica_lbl)
        _ep_modifica_lbl->setText(QStringLiteral("QSO #%1  —  %2  %3")
                                      .arg(idx + 1)
                                      .arg(q->get(campi::CALL).toUpper(), data_leggibile(q->get(campi::QSO_DATE))));
    svuota_entries(*this);
    p.record = q;
    if (!_ep_fields_frame || !_ep_fields_frame->widget()) return;
    QWidget* campi_w = _ep_fields_frame->widget();
    auto* riga = static_cast<QHBoxLayout*>(campi_w->layout());
    riga->setContentsMargins(6, 0, 6, 0);
    riga->setSpacing(4);
    const QFont mono(QStringLiteral("Consolas"), 11);
    const int cifra = QFontMetrics(mono).horizontalAdvance(u'0');
    for (const CampoPannello& c : campi_pannello(*q, _campi_presenti_nel_log)) {
        const QString campo = QString::fromLatin1(c.campo);
        auto* colonna = new QWidget(campi_w);
        auto* v = new QVBoxLayout(colonna);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto* lbl = new QLabel(QString::fromUtf8(c.etichetta), colonna);
        lbl->setStyleSheet(QStringLiteral("font-size: 9px; background: transparent;"));
        lbl->setFixedHeight(13);
        if (campo == u"band") lbl->setObjectName(QStringLiteral("ep_lbl_banda"));
        else if (campo == u"mode") lbl->setObjectName(QStringLiteral("ep_lbl_modo"));
        else if (campo == u"name") lbl->setObjectName(QStringLiteral("ep_lbl_nome"));
        auto* e = new QLineEdit(q->get(campo), colonna);
        e->setObjectName(QStringLiteral("ep_") + campo);
        e->setFont(mono);
        // Seven pixels a character, or what the monospaced font in use needs.
        e->setFixedSize(std::max(c.larghezza * 7, cifra * c.larghezza + 8), 26);
        if (campo == u"sat_name" && e->text().trimmed().isEmpty()) {
            e->setPlaceholderText(T("dv_ph_so50"));
            theme_manager().registra(e, [](bool d) {
                return QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(theme::WARN_TEXT.per(d));
            });
        }
        v->addWidget(lbl);
        v->addWidget(e);
        v->addStretch(1);
        riga->addWidget(colonna);
        p.entries.append({campo, e});
    }
    riga->addStretch(1);
}

std::pair<std::optional<int>, QsoPtr> BrannocApp::_ep_get_qso_originale() {
    const QsoPtr q = _ep ? _ep->record : QsoPtr();
    if (!q) return {std::nullopt, nullptr};
    const qsizetype i = qsos_caricati.indexOf(q);
    if (i < 0) return {std::nullopt, nullptr};
    return {int(i), q};
}

void BrannocApp::_ep_applica() {
    const auto [i, q] = _ep_get_qso_originale();
    if (!q) return;
    QList<std::pair<QString, QString>> valori;
    for (const auto& [campo, e] : pannello(*this).entries) valori.append({campo, e->text()});
    if (applica_campi_pannello(*q, valori)) {
        _area.modificati({q});
        _coda_export.reindicizza();
    }
    _aggiorna_tree();
    mostra_riga(*this, q);
    prompter().informazione(this, QStringLiteral("OK"),
                            QStringLiteral("Modifiche applicate al log in memoria.\nRicorda di salvare il file ADIF."));
}

void BrannocApp::_ep_duplica() {
    const auto [i, q] = _ep_get_qso_originale();
    if (!q) return;
    const bool filtro = _filtro_attivo;
    const QsoPtr originale = q;
    const bool fatto = _area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
        const QsoPtr copia = duplica_record(log, filtrati, filtro, originale);
        if (!copia) return std::nullopt;
        return CambioLog{CambioLog::Tipo::Aggiunta, {copia}};
    });
    if (!fatto) return;
    _vista_segue_log();
    _aggiorna_tree();
}

void BrannocApp::_ep_su() {
    const auto [i, q] = _ep_get_qso_originale();
    if (!q || !_area.sposta(q, -1, _filtro_attivo)) return;
    _vista_segue_log();
    _aggiorna_tree();
}

void BrannocApp::_ep_giu() {
    const auto [i, q] = _ep_get_qso_originale();
    if (!q || !_area.sposta(q, 1, _filtro_attivo)) return;
    _vista_segue_log();
    _aggiorna_tree();
}

void BrannocApp::_ep_elimina() {
    const auto [i, q] = _ep_get_qso_originale();
    if (!q) return;
    if (!prompter().chiedi_si_no(this, QStringLiteral("Elimina QSO"),
                                 QStringLiteral("Eliminare il QSO con ") + q->get(campi::CALL).toUpper() +
                                     QStringLiteral("?")))
        return;
    _push_undo();
    _area.rimuovi({q}, _filtro_attivo);
    _vista_segue_log();
    pannello(*this).record.reset();
    if (_ep_modifica_lbl) _ep_modifica_lbl->setText(T("ep_seleziona"));
    for (const auto& [campo, e] : pannello(*this).entries) e->clear();
    _selezione.removeAll(q);
    _aggiorna_tree();
}

void BrannocApp::_ep_colonna() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("warn_carica_prima"));
        return;
    }
    ImpostaColonnaDialog dlg(this);
    dlg.exec();
}

void BrannocApp::_ep_normalizza() {
    if (qsos_caricati.isEmpty()) return;
    const int n_sat = _correggi_banda_satellite(qsos_caricati);
    const int puliti = pulisci_campi_normalizza(qsos_caricati);
    QSet<QString> campi;
    QStringList mancanti;
    const int n_omogenea = _normalizza_fase1_omogenizza(qsos_caricati, &campi, &mancanti);
    if (n_sat > 0 || puliti > 0 || n_omogenea > 0) _area.modificati(qsos_caricati);
    _coda_export.reindicizza();
    // Values changed inside the records: the table's pass over the log is
    // made afresh as the filter is dropped.
    _panoramica_log.reset();
    _pulisci_ricerca();
    _normalizza_fase2_dialogo(qsos_caricati, campi, n_omogenea, this, [this] { _aggiorna_tree(); }, n_sat, false,
                              mancanti);
}

void BrannocApp::_ep_calcola_distanza() {
    const QsoPtr q = _ep ? _ep->record : QsoPtr();
    if (!q) {
        prompter().informazione(this, T("dist_calc_title"), T("dist_calc_no_locator"));
        return;
    }
    if (!_qsos_attivi().contains(q)) return;
    const QString altro = estrai_locator_da_testo(q->get(u"gridsquare"));
    if (altro.isEmpty()) {
        prompter().informazione(this, T("dist_calc_title"), T("dist_calc_no_locator"));
        return;
    }
    if (estrai_locator_da_testo(entry_details ? entry_details->text() : QString()).isEmpty())
        prompter().informazione(this, T("dist_calc_title"), T("dist_calc_no_my_locator"));
    apri_calcolatore_distanza(altro);
}

}  // namespace zok
