// The main window's QSO table: refresh, columns, sorting, colours, status bar
// and the row context menu.
#include "gui/main_window.h"
#include "utils/log_profili.h"

#include "config.h"
#include "gui/dialogs/column_dialog.h"
#include "gui/qso_table_model.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QUrl>

namespace zok {

namespace {

// Ctrl+click and Shift+click on the table's cells, before the view's own
// selection handling sees them.
class FiltroClickTree : public QObject {
public:
    FiltroClickTree(BrannocApp* app, QObject* parent) : QObject(parent), m_app(app) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint pos = me->position().toPoint();
        if (me->modifiers() & Qt::ControlModifier) return m_app->_on_tree_click(pos);
        if (me->modifiers() & Qt::ShiftModifier) {
            const QModelIndex ix = m_app->tree->indexAt(pos);
            if (ix.isValid() && COLONNE_DEF()[ix.column()].id == u"n") {
                Q_EMIT m_app->tree_coda_intervallo(ix.row());
                return true;
            }
        }
        return false;
    }

private:
    BrannocApp* m_app;
};

// A cell whose text does not fit its column shows the whole text as its
// tooltip.
class DelegatoCelle : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (!e || !view || e->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(e, view, option, index);
        const QString testo = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The room the style gives the text, less its margins on both sides.
        const QStyle* st = view->style();
        const QRect r = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const int margine = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (!testo.isEmpty() && opt.fontMetrics.horizontalAdvance(testo) > r.width() - 2 * margine) {
            QToolTip::showText(e->globalPos(), testo, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
};

}  // namespace

void BrannocApp::_configura_tree() {
    if (_modello_tree) return;
    if (!tree) {
        // The layout places the table; without one (tests of the table alone)
        // it fills the central area.
        tree = new QTableView(centralWidget() ? centralWidget() : this);
        if (centralWidget() && !centralWidget()->layout()) {
            auto* l = new QHBoxLayout(centralWidget());
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(tree);
        }
    }
    tree->setObjectName(QStringLiteral("tree"));
    _modello_tree = new QsoTableModel(this);
    tree->setModel(_modello_tree);
    tree->setItemDelegate(new DelegatoCelle(tree));
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSortingEnabled(false);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->verticalHeader()->hide();
    tree->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tree->verticalHeader()->setDefaultSectionSize(28);
    tree->verticalHeader()->setMinimumSectionSize(28);
    QFont righe(QStringLiteral("Segoe UI"), 10);
    tree->setFont(righe);
    QHeaderView* h = tree->horizontalHeader();
    QFont intest(QStringLiteral("Segoe UI Semibold"), 10);
    intest.setWeight(QFont::DemiBold);
    h->setFont(intest);
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(30);
    h->setDefaultAlignment(Qt::AlignCenter);
    // The widths are for a compact font: where the table's font is wider,
    // they grow with it so that a date fits its column, and a column never
    // starts narrower than its heading.
    const QFontMetrics fm_righe(righe), fm_intest(intest);
    _fattore_colonne = std::max(1.0, (fm_righe.horizontalAdvance(QStringLiteral("00/00/0000")) + 12) / 75.0);
    const auto& def = COLONNE_DEF();
    for (int i = 0; i < def.size(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::Interactive);
        tree->setColumnWidth(i, _larghezza_colonna(def[i].id, def[i].larghezza));
        if (COLONNE_HIDDEN_DEFAULT.contains(def[i].id)) tree->setColumnHidden(i, true);
    }
    connect(h, &QHeaderView::sectionClicked, this, [this](int logico) {
        if (logico >= 0 && logico < COLONNE_DEF().size()) _sort_tree(COLONNE_DEF()[logico].id);
    });
    tree->viewport()->installEventFilter(new FiltroClickTree(this, tree));
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { _on_tree_right_click(p); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& ix) {
        const int i = _modello_tree->indice(ix.row());
        if (i < 0) return;
        Q_EMIT tree_doppio_click(i);
        _on_tree_double(ix.row());
    });
    _collega_tree();
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (_riselezione_in_corso) return;
        _selezione = _qso_selezionati();
        Q_EMIT tree_selezione_cambiata();
    });
    connect(&theme_manager(), &ThemeManager::aspetto_cambiato, this, [this] { _aggiorna_colori_tree(); });
    _aggiorna_colori_tree();
}

void BrannocApp::_aggiorna_tree() { _aggiorna_tree_vista(false); }

void BrannocApp::_aggiorna_tree_vista(bool log_invariato, const PanoramicaLista* pan_attiva) {
    _configura_tree();
    QsoList& attiva = _qsos_attivi();
    // One pass over the whole log, and one over the active list when it is a
    // part of it: fields present, statistics and the sidebar's lists. A
    // filter leaves the log as it was, so its refresh reuses the last pass.
    const bool riusa = log_invariato && _panoramica_log && _panoramica_dati == qsos_caricati.constData() &&
                       _panoramica_n == qsos_caricati.size();
    if (!riusa) {
        _panoramica_log = std::make_shared<const PanoramicaLista>(panoramica(qsos_caricati, true));
        _panoramica_dati = qsos_caricati.constData();
        _panoramica_n = qsos_caricati.size();
    }
    const PanoramicaLista& tutto = *_panoramica_log;
    _campi_presenti_nel_log = tutto.campi;
    const bool stessa = !pan_attiva && (&attiva == &qsos_caricati || attiva == qsos_caricati);
    const PanoramicaLista parte = (stessa || pan_attiva) ? PanoramicaLista() : panoramica(attiva, false);
    const PanoramicaLista& vista = pan_attiva ? *pan_attiva : stessa ? tutto : parte;
    _modello_tree->aggiorna(attiva, _ordine_inverso, _limite_vista, _coda_export, var_colora_righe, &vista.campi);
    _sort_col.reset();
    _sort_rev = false;
    tree->horizontalHeader()->setSortIndicatorShown(false);
    _applica_colonne();
    _adatta_colonna_n();

    // The selection follows its records; rows whose record left the view drop out.
    if (!_selezione.isEmpty()) {
        QHash<const QsoRecord*, int> riga;
        riga.reserve(_modello_tree->rowCount());
        for (int r = 0; r < _modello_tree->rowCount(); ++r) riga.insert(_modello_tree->record(r).get(), r);
        QItemSelection sel;
        QsoList rimasti;
        const int ultima = _modello_tree->columnCount() - 1;
        for (const QsoPtr& q : std::as_const(_selezione)) {
            auto it = riga.constFind(q.get());
            if (it == riga.constEnd()) continue;
            rimasti << q;
            sel.select(_modello_tree->index(*it, 0), _modello_tree->index(*it, ultima));
        }
        _riselezione_in_corso = true;
        tree->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        _riselezione_in_corso = false;
        if (rimasti.size() != _selezione.size()) {
            _selezione = rimasti;
            Q_EMIT tree_selezione_cambiata();
        }
    }

    _scrivi_statusbar(vista.stat);
    if (!log_invariato) _aggiorna_conteggio_status();
    _ultima_riga_toggle.reset();
    _scrivi_sidebar_filtri(&tutto);
    Q_EMIT tree_aggiornato();
}

void BrannocApp::_aggiorna_statusbar() { _scrivi_statusbar(panoramica(_qsos_attivi(), false).stat); }

void BrannocApp::_scrivi_statusbar(const LogStatistics& s) {
    const int vis = int(_qsos_attivi().size()), tot = int(qsos_caricati.size());
    if (sb_qso)
        sb_qso->setText(vis != tot ? QStringLiteral("QSO: %1/%2").arg(vis).arg(tot) : QStringLiteral("QSO: %1").arg(vis));
    if (sb_dxcc) sb_dxcc->setText(QStringLiteral("DXCC: %1").arg(s.dxcc));
    if (sb_band) sb_band->setText(QStringLiteral("Bande: %1").arg(s.bande));
    if (sb_filt) sb_filt->setText(vis != tot ? QStringLiteral("[Filtro attivo: %1/%2]").arg(vis).arg(tot) : QString());
}

void BrannocApp::_toggle_vista() {
    _ordine_inverso = sw_recenti && sw_recenti->isChecked();
    _limite_vista = (sw_solo500 && sw_solo500->isChecked()) ? 500 : 0;
    if (!qsos_caricati.isEmpty()) _aggiorna_tree();
}

void BrannocApp::_sort_tree(const QString& col) {
    if (!_modello_tree) return;
    const int c = colonna_da_id(col);
    if (c < 0) return;
    const bool discendente = _sort_col == col && !_sort_rev;
    _modello_tree->ordina(c, discendente);
    _sort_col = col;
    _sort_rev = discendente;
    // The heading that sorts shows the direction.
    QHeaderView* h = tree->horizontalHeader();
    h->setSortIndicator(c, discendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->setSortIndicatorShown(true);
}

void BrannocApp::_adatta_colonna_n() {
    // "#" widens to the digits of the largest number shown and narrows back
    // to its base width, unless the operator has resized it.
    const int c = colonna_da_id(QStringLiteral("n"));
    if (!tree || !_modello_tree || c < 0) return;
    const int cifre = int(QString::number(std::max(1, _modello_tree->numero_massimo())).size());
    const int margine = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 10;
    const int serve = QFontMetrics(tree->font()).horizontalAdvance(QString(cifre, u'0')) + margine;
    const int base = _larghezza_colonna(QStringLiteral("n"), COLONNE_DEF()[c].larghezza);
    const QVariant impostata = tree->property("zok_larghezza_n");
    if (impostata.isValid() && impostata.toInt() != tree->columnWidth(c)) return;
    const int larga = std::max(base, serve);
    tree->setColumnWidth(c, larga);
    tree->setProperty("zok_larghezza_n", larga);
}

void BrannocApp::_aggiorna_colori_tree() {
    if (!tree || !_modello_tree) return;
    const bool scuro = aspetto_scuro();
    const ColoriTabella c = colori_tabella(scuro);
    tree->setStyleSheet(
        QStringLiteral("QTableView { background: %1; color: %2; border: none;"
                       " selection-background-color: %6; selection-color: %7; }"
                       "QHeaderView::section { background: %3; color: %4; padding: 6px 8px; border: none;"
                       " font-family: 'Segoe UI Semibold'; font-size: 10pt; }"
                       "QHeaderView::section:hover { background: %5; }")
            .arg(c.sfondo.name(), c.testo.name(), c.intestazione.name(), c.testo_intestazione.name(),
                 c.intestazione_hover.name(), c.selezione.name(), c.testo_selezione.name()));
    _modello_tree->imposta_scuro(scuro);
    _modello_tree->imposta_colora(var_colora_righe);
}

std::pair<QStringList, QSet<QString>> BrannocApp::_ordine_colonne() {
    QStringList predefinito;
    for (const ColonnaDef& d : COLONNE_DEF()) predefinito << d.id;
    const QSet<QString> nascoste_def(COLONNE_HIDDEN_DEFAULT.begin(), COLONNE_HIDDEN_DEFAULT.end());

    QStringList salvato, nascoste;
    bool trovato = false;
    if (profilo_attivo) {
        const Profili profili = carica_profili(profili_path);
        auto it = profili.find(profilo_attivo->toStdString());
        if (it != profili.end() && it->is_object()) {
            auto o = it->find("colonne_ordine");
            if (o != it->end() && o->is_array() && !o->empty()) {
                trovato = true;
                for (const auto& v : *o)
                    if (v.is_string()) salvato << QString::fromStdString(v.get<std::string>());
                auto n = it->find("colonne_nascoste");
                if (n != it->end() && n->is_array())
                    for (const auto& v : *n)
                        if (v.is_string()) nascoste << QString::fromStdString(v.get<std::string>());
            }
        }
    }
    if (!trovato && _colonne_sessione) {
        trovato = true;
        salvato = _colonne_sessione->first;
        nascoste = _colonne_sessione->second;
    }
    if (!trovato) return {predefinito, nascoste_def};
    QStringList ordine;
    for (const QString& id : salvato)
        if (predefinito.contains(id) && !ordine.contains(id)) ordine << id;
    if (ordine.isEmpty()) return {predefinito, nascoste_def};
    for (const QString& id : predefinito)
        if (!ordine.contains(id)) ordine << id;
    return {ordine, QSet<QString>(nascoste.begin(), nascoste.end())};
}

void BrannocApp::_applica_colonne() {
    if (!tree || !_modello_tree) return;
    const auto [ordine, nascoste] = _ordine_colonne();
    QStringList mostrate;
    for (const QString& id : ordine) {
        const bool opzionale = COLONNE_HIDDEN_DEFAULT.contains(id);
        if (opzionale ? _modello_tree->ha_dati(id) : !nascoste.contains(id)) mostrate << id;
    }
    if (mostrate.isEmpty()) return;
    QHeaderView* h = tree->horizontalHeader();
    const auto& def = COLONNE_DEF();
    for (int i = 0; i < def.size(); ++i) {
        const bool vis = mostrate.contains(def[i].id);
        if (COLONNE_HIDDEN_DEFAULT.contains(def[i].id) && vis && tree->isColumnHidden(i))
            tree->setColumnWidth(i, _larghezza_colonna(def[i].id, larghezza_colonna_opzionale(def[i].id)));
        tree->setColumnHidden(i, !vis);
    }
    for (int pos = 0; pos < mostrate.size(); ++pos) {
        const int logico = colonna_da_id(mostrate[pos]);
        const int da = h->visualIndex(logico);
        if (da != pos) h->moveSection(da, pos);
    }
}

int BrannocApp::_larghezza_colonna(const QString& id, int base) const {
    const int c = colonna_da_id(id);
    int intestazione = 0;
    if (tree && c >= 0)
        intestazione = QFontMetrics(tree->horizontalHeader()->font()).horizontalAdvance(COLONNE_DEF()[c].intestazione) + 18;
    return std::max(int(base * _fattore_colonne + 0.5), intestazione);
}

QStringList BrannocApp::_colonne_visualizzate() const {
    QStringList out;
    if (!tree) return out;
    const QHeaderView* h = tree->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logico = h->logicalIndex(v);
        if (!h->isSectionHidden(logico)) out << COLONNE_DEF()[logico].id;
    }
    return out;
}

bool BrannocApp::_salva_colonne(const QStringList& ordine, const QStringList& nascoste) {
    if (profilo_attivo) {
        const LetturaProfili letti = leggi_profili(profili_path);
        if (letti.illeggibile) {
            // An unreadable profiles file is never rewritten from here.
            prompter().errore(this, T("errore"), T("impossibile_aprire") + profili_path);
            return false;
        }
        if (letti.profili.contains(profilo_attivo->toStdString())) {
            const auto esito = aggiorna_profilo(
                profili_path, *profilo_attivo,
                [&](ProfileRecord& p) {
                    nlohmann::ordered_json o = nlohmann::ordered_json::array(), n = nlohmann::ordered_json::array();
                    for (const QString& id : ordine) o.push_back(id.toStdString());
                    for (const QString& id : nascoste) n.push_back(id.toStdString());
                    p["colonne_ordine"] = o;
                    p["colonne_nascoste"] = n;
                },
                this);
            if (esito && !esito->ok) {
                prompter().errore(this, T("errore"), esito->errore);
                return false;
            }
            if (esito) {
                _colonne_sessione.reset();
                return true;
            }
        }
    }
    // No profile to hold it: the choice lasts for this session.
    _colonne_sessione = std::make_pair(ordine, nascoste);
    return true;
}

void BrannocApp::apri_personalizza_colonne() {
    const auto [ordine, nascoste] = _ordine_colonne();
    ColonneDialog dlg(this, ordine, nascoste, [this](const QStringList& o, const QStringList& n) {
        if (!_salva_colonne(o, n)) return false;
        _applica_colonne();
        return true;
    });
    dlg.exec();
}

QsoList BrannocApp::_qso_selezionati() const {
    QsoList out;
    if (!tree || !_modello_tree) return out;
    QModelIndexList righe = tree->selectionModel()->selectedRows();
    std::sort(righe.begin(), righe.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& ix : righe)
        if (QsoPtr q = _modello_tree->record(ix.row())) out << q;
    return out;
}

QMenu* BrannocApp::_menu_riga(int riga) {
    if (!_modello_tree) return nullptr;
    const QsoPtr q = _modello_tree->record(riga);
    if (!q) return nullptr;
    // The row's record, found again in the active list (a change since the
    // refresh may have moved it); a record no longer there gets no menu.
    const QsoList& attiva = _qsos_attivi();
    int indice = _modello_tree->indice(riga);
    if (indice < 0 || indice >= attiva.size() || attiva[indice].get() != q.get()) indice = int(attiva.indexOf(q));
    if (indice < 0) return nullptr;
    const QString call = q->get(campi::CALL).trimmed().toUpper();
    const bool ha_call = !call.isEmpty();

    auto* m = new QMenu(this);
    m->setTearOffEnabled(false);
    QAction* a = m->addAction(QStringLiteral("🔍 Cerca QSL Manager per ") + (ha_call ? call : QStringLiteral("?")) +
                              QStringLiteral("  [QB2NWE]"));
    a->setEnabled(ha_call);
    connect(a, &QAction::triggered, this, [this, call, indice] { if (_cerca_qsl_manager) _cerca_qsl_manager(call, indice); });
    a = m->addAction(QStringLiteral("📡 Info stazione  [HamQTH]"));
    a->setEnabled(ha_call);
    connect(a, &QAction::triggered, this, [this, call, indice] { if (_cerca_hamqth) _cerca_hamqth(call, indice); });
    a = m->addAction(QStringLiteral("🌐 Info stazione  [%1]").arg(qrz_nome));
    a->setEnabled(ha_call);
    connect(a, &QAction::triggered, this, [this, call, indice] { if (_cerca_qrz) _cerca_qrz(call, indice); });
    m->addSeparator();
    a = m->addAction(T("menu_copia_call"));
    connect(a, &QAction::triggered, this, [call] { shell().copia_appunti(call); });
    a = m->addAction(QStringLiteral("🌐 Apri su ") + qrz_nome);
    a->setEnabled(ha_call);
    connect(a, &QAction::triggered, this, [this, call] {
        _apri_url(qrz_sito + QStringLiteral("/db/") + QString::fromUtf8(QUrl::toPercentEncoding(call, "/")));
    });
    return m;
}

void BrannocApp::_on_tree_right_click(const QPoint& pos) {
    if (!tree || !_modello_tree) return;
    const QModelIndex ix = tree->indexAt(pos);
    if (!ix.isValid()) return;
    tree->selectRow(ix.row());
    QMenu* m = _menu_riga(ix.row());
    if (!m) return;
    m->exec(tree->viewport()->mapToGlobal(pos));
    m->deleteLater();
}

void BrannocApp::_apri_url(const QString& url) { shell().apri_url(url); }

}  // namespace zok
