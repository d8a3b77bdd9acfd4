#include "gui/dialogs/dupe_check.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/pianificatore.h"
#include "platform/prompts.h"
#include "utils/diagnostica.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

namespace {

constexpr theme::Token GRIGIO_4A{"#4A5568", "#4A5568"};
constexpr theme::Token GRIGIO_71{"#718096", "#718096"};
constexpr theme::Token GRIGIO_TESTO{"#718096", "#A0AEC0"};
const char* const COLORI_GRUPPO[] = {"#FED7D7", "#FEEBC8", "#C6F6D5"};

struct Colonna {
    const char* intestazione;  // text key, or the heading itself when `fissa`
    bool fissa;
    int larghezza;
};
const Colonna COLONNE[] = {
    {"Sel", true, 34},       {"dup_col_gruppo", false, 50}, {"dup_col_data", false, 75},
    {"UTC", true, 55},       {"Callsign", true, 85},        {"dup_banda", false, 55},
    {"dup_modo", false, 55}, {"RST TX", true, 55},          {"RST RX", true, 55},
    {"Country", true, 140},  {"dup_col_elimina", false, 40},
};
constexpr int N_COLONNE = int(std::size(COLONNE));

}  // namespace

// The result table's rows, drawn from the window's row list on demand.
class ModelloDuplicati : public QAbstractTableModel {
public:
    ModelloDuplicati(QObject* parent, const std::vector<DuplicatiDialog::Riga>& righe)
        : QAbstractTableModel(parent), m_righe(righe) {
        for (const Colonna& c : COLONNE)
            m_intestazioni << (c.fissa ? QString::fromUtf8(c.intestazione) : T(c.intestazione));
    }
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(m_righe.size()); }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : N_COLONNE; }
    QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
        if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && s >= 0 && s < N_COLONNE) return m_intestazioni[s];
        return {};
    }
    QVariant data(const QModelIndex& i, int ruolo) const override {
        if (!i.isValid() || size_t(i.row()) >= m_righe.size()) return {};
        const DuplicatiDialog::Riga& r = m_righe[size_t(i.row())];
        switch (ruolo) {
        case Qt::DisplayRole: {
            if (i.column() == 0) return r.sel ? QStringLiteral("☑") : QStringLiteral("☐");
            if (i.column() == N_COLONNE - 1) return QStringLiteral("🗑");
            return celle_dup(*r.qso, r.gruppo).value(i.column() - 1);
        }
        case Qt::BackgroundRole: return QColor(QString::fromLatin1(COLORI_GRUPPO[r.gruppo % 3]));
        case Qt::ForegroundRole: return QColor(QStringLiteral("#1A202C"));
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }
    void ricarica() {
        beginResetModel();
        endResetModel();
    }
    void riga_cambiata(int r) { Q_EMIT dataChanged(index(r, 0), index(r, 0)); }
    void tutte_cambiate() {
        if (!m_righe.empty()) Q_EMIT dataChanged(index(0, 0), index(int(m_righe.size()) - 1, 0));
    }

private:
    const std::vector<DuplicatiDialog::Riga>& m_righe;
    QStringList m_intestazioni;
};

DuplicatiDialog::DuplicatiDialog(QWidget* parent, BrannocApp* app) : QWidget(parent, Qt::Window), app_ref(app) {
    setObjectName(QStringLiteral("dupe_check"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(T("dup_titolo"));
    resize(920, 640);

    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(T("dup_titolo"), this);
    QFont ft = titolo->font();
    ft.setPointSize(15);
    ft.setBold(true);
    titolo->setFont(ft);
    v->addWidget(titolo);

    auto* criteri = new QFrame(this);
    criteri->setFrameShape(QFrame::StyledPanel);
    auto* vc = new QVBoxLayout(criteri);
    auto* lbl_criteri = new QLabel(T("dup_criteri"), criteri);
    QFont fb = lbl_criteri->font();
    fb.setBold(true);
    lbl_criteri->setFont(fb);
    vc->addWidget(lbl_criteri);
    auto* riga1 = new QHBoxLayout;
    auto box = [&](const char* chiave, const char* nome) {
        auto* c = new QCheckBox(T(chiave), criteri);
        c->setObjectName(QString::fromLatin1(nome));
        c->setChecked(true);
        riga1->addWidget(c);
        return c;
    };
    var_call = box("dup_callsign", "var_call");
    var_data = box("dup_data", "var_data");
    var_banda = box("dup_banda", "var_banda");
    var_modo = box("dup_modo", "var_modo");
    riga1->addStretch();
    btn_cerca = new QPushButton(T("dup_cerca"), criteri);
    btn_cerca->setFixedSize(100, 30);
    colora_bottone(btn_cerca, theme::PRIMARY, theme::PRIMARY_H);
    connect(btn_cerca, &QPushButton::clicked, this, &DuplicatiDialog::cerca);
    riga1->addWidget(btn_cerca);
    vc->addLayout(riga1);
    auto* riga2 = new QHBoxLayout;
    var_tolleranza = new QCheckBox(T("dup_toll_utc"), criteri);
    var_tolleranza->setObjectName(QStringLiteral("var_tolleranza"));
    var_tolleranza->setChecked(true);
    riga2->addWidget(var_tolleranza);
    entry_minuti = new QLineEdit(QStringLiteral("1"), criteri);
    entry_minuti->setObjectName(QStringLiteral("entry_minuti"));
    entry_minuti->setFixedWidth(50);
    riga2->addWidget(entry_minuti);
    auto* lbl_min = new QLabel(T("dup_toll_min"), criteri);
    colora_testo(lbl_min, GRIGIO_TESTO, QStringLiteral("font-size: 10pt;"));
    riga2->addWidget(lbl_min);
    riga2->addStretch();
    vc->addLayout(riga2);
    v->addWidget(criteri);

    lbl_risultato = new QLabel(this);
    lbl_risultato->setObjectName(QStringLiteral("lbl_risultato"));
    _imposta_risultato(T("dup_premi_cerca"), GRIGIO_TESTO);
    v->addWidget(lbl_risultato);

    tree = new QTableView(this);
    tree->setObjectName(QStringLiteral("tree"));
    m_modello = new ModelloDuplicati(this, m_righe);
    tree->setModel(m_modello);
    imposta_tabella_righe(tree, QAbstractItemView::ExtendedSelection);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < N_COLONNE; ++c) tree->setColumnWidth(c, COLONNE[c].larghezza);
    tree->horizontalHeader()->setStretchLastSection(false);
    // The window's own look (the main table's look is not touched).
    tree->setStyleSheet(QStringLiteral(
        "QTableView { background: #F7FAFC; color: #1A202C; font-family: Arial; font-size: 9pt;"
        " selection-background-color: #2B6CB0; selection-color: white; border: 1px solid #CBD5E0; }"
        "QHeaderView::section { background: #1A365D; color: white; font-family: Arial; font-size: 9pt;"
        " font-weight: bold; border: none; border-right: 1px solid #2A4A7D; padding: 3px; }"));
    tree->setMinimumHeight(22 * 14 + 26);
    tree->viewport()->installEventFilter(this);
    v->addWidget(tree, 1);

    auto* bottoni = new QHBoxLayout;
    btn_sel_tranne = new QPushButton(T("dup_sel_tranne"), this);
    btn_sel_tranne->setFixedHeight(32);
    colora_bottone(btn_sel_tranne, GRIGIO_4A, theme::SECONDARY_H);
    connect(btn_sel_tranne, &QPushButton::clicked, this, &DuplicatiDialog::_seleziona_default);
    bottoni->addWidget(btn_sel_tranne);
    btn_elimina = new QPushButton(T("dup_elimina_sel"), this);
    btn_elimina->setFixedHeight(32);
    colora_bottone(btn_elimina, theme::WARNING_H, theme::WARNING_H);
    connect(btn_elimina, &QPushButton::clicked, this, &DuplicatiDialog::elimina_selezionati);
    bottoni->addWidget(btn_elimina);
    btn_undo = new QPushButton(T("dup_annulla"), this);
    btn_undo->setFixedSize(110, 32);
    colora_bottone(btn_undo, GRIGIO_71, GRIGIO_4A);
    btn_undo->setEnabled(false);
    connect(btn_undo, &QPushButton::clicked, this, &DuplicatiDialog::_undo);
    bottoni->addWidget(btn_undo);
    bottoni->addStretch();
    btn_chiudi = new QPushButton(T("chiudi"), this);
    btn_chiudi->setFixedSize(100, 32);
    colora_bottone(btn_chiudi, theme::PRIMARY, theme::PRIMARY_H);
    connect(btn_chiudi, &QPushButton::clicked, this, &DuplicatiDialog::destroy);
    bottoni->addWidget(btn_chiudi);
    v->addLayout(bottoni);

    after(this, 80, [this] { _porta_avanti(); });
}

DuplicatiDialog::~DuplicatiDialog() = default;

void DuplicatiDialog::_imposta_risultato(const QString& testo, const theme::Token& colore) {
    lbl_risultato->setText(testo);
    colora_testo(lbl_risultato, colore, QStringLiteral("font-weight: bold;"));
}

void DuplicatiDialog::_porta_avanti() {
    try {
        raise();
        activateWindow();
        setFocus();
        // Above the other windows for a moment only.
        if (isVisible()) in_primo_piano_per(this, 150);
    } catch (...) {
        nota_eccezione(zok_gui(), "showing the duplicates window");
    }
}

void DuplicatiDialog::destroy() { close(); }

int DuplicatiDialog::riga_di(const QString& iid) const {
    if (!iid.startsWith(u'g')) return -1;
    const qsizetype us = iid.indexOf(u'_');
    if (us < 0) return -1;
    bool ok1 = false, ok2 = false;
    const int g = iid.mid(1, us - 1).toInt(&ok1), p = iid.mid(us + 1).toInt(&ok2);
    if (!ok1 || !ok2 || g < 0 || g >= gruppi_dup.size() || p < 0 || p >= gruppi_dup[g].qsos.size()) return -1;
    int riga = 0;
    for (int i = 0; i < g; ++i) riga += int(gruppi_dup[i].qsos.size());
    return riga + p;
}

QsoPtr DuplicatiDialog::_iid_to_qso(const QString& iid) const {
    const int r = riga_di(iid);
    return r < 0 ? QsoPtr() : m_righe[size_t(r)].qso;
}

bool DuplicatiDialog::_sel(const QString& iid) const {
    const int r = riga_di(iid);
    return r >= 0 && m_righe[size_t(r)].sel;
}

void DuplicatiDialog::cerca() {
    m_righe.clear();
    gruppi_dup.clear();
    if (!app_ref) {
        m_modello->ricarica();
        return;
    }
    CriteriDuplicati c;
    c.call = var_call->isChecked();
    c.data = var_data->isChecked();
    c.banda = var_banda->isChecked();
    c.modo = var_modo->isChecked();
    c.tolleranza = var_tolleranza->isChecked();
    c.minuti = tolleranza_minuti(entry_minuti->text());
    gruppi_dup = cerca_duplicati(app_ref->qsos_caricati, c);
    qsizetype n = 0;
    for (const GruppoDuplicati& g : std::as_const(gruppi_dup)) n += g.qsos.size();
    m_righe.reserve(size_t(n));
    for (int g = 0; g < gruppi_dup.size(); ++g)
        for (int p = 0; p < gruppi_dup[g].qsos.size(); ++p) m_righe.push_back({g, p, gruppi_dup[g].qsos[p], false});
    if (gruppi_dup.isEmpty()) {
        m_modello->ricarica();
        _imposta_risultato(T("dup_nessuno"), theme::OK_TEXT);
        return;
    }
    _imposta_risultato(T("dup_trovati", {{"g", QString::number(gruppi_dup.size())}, {"n", QString::number(n)}}),
                       theme::DANGER);
    for (Riga& r : m_righe) r.sel = r.posizione != 0;
    m_modello->ricarica();
}

void DuplicatiDialog::_seleziona_default() {
    for (Riga& r : m_righe) r.sel = r.posizione != 0;
    m_modello->tutte_cambiate();
}

bool DuplicatiDialog::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == tree->viewport() && ev->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton && me->modifiers() == Qt::NoModifier) return _on_click_tree(me->position().toPoint());
        if (me->button() == Qt::LeftButton) {
            const QModelIndex i = tree->indexAt(me->position().toPoint());
            if (i.isValid() && (i.column() == 0 || i.column() == N_COLONNE - 1)) return _on_click_tree(me->position().toPoint());
        }
    }
    if (obj == tree->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex i = tree->indexAt(static_cast<QMouseEvent*>(ev)->position().toPoint());
        if (i.isValid() && (i.column() == 0 || i.column() == N_COLONNE - 1)) return true;
    }
    return QWidget::eventFilter(obj, ev);
}

bool DuplicatiDialog::_on_click_tree(const QPoint& pos) {
    const QModelIndex i = tree->indexAt(pos);
    if (!i.isValid() || size_t(i.row()) >= m_righe.size()) return false;
    Riga& r = m_righe[size_t(i.row())];
    if (i.column() == 0) {
        r.sel = !r.sel;
        m_modello->riga_cambiata(i.row());
        return true;
    }
    if (i.column() == N_COLONNE - 1) {
        _elimina_riga(id_riga_dup(r.gruppo, r.posizione));
        return true;
    }
    return false;
}

void DuplicatiDialog::_elimina_riga(const QString& iid) {
    const int riga = riga_di(iid);
    if (riga < 0) return;
    QsoList qsos;
    const QModelIndexList sel = tree->selectionModel()->selectedRows();
    bool tra_selezionate = false;
    for (const QModelIndex& i : sel)
        if (i.row() == riga) tra_selezionate = true;
    if (sel.size() > 1 && tra_selezionate) {
        for (const QModelIndex& i : sel)
            if (size_t(i.row()) < m_righe.size()) qsos << m_righe[size_t(i.row())].qso;
    } else {
        qsos << m_righe[size_t(riga)].qso;
    }
    _elimina(qsos);
}

void DuplicatiDialog::elimina_selezionati() {
    QsoList qsos;
    for (const Riga& r : m_righe)
        if (r.sel) qsos << r.qso;
    if (qsos.isEmpty()) {
        prompter().informazione(this, T("dup_titolo"),
                                QStringLiteral("Nessun QSO selezionato per l'eliminazione.\nUsa ☑ per selezionare le "
                                               "righe o '☑ Seleziona tutti tranne il primo'."));
        return;
    }
    const QString n = QString::number(qsos.size());
    if (!prompter().chiedi_si_no(this, T("dup_titolo"), T("dup_conferma_bulk", {{"n", n}}))) return;
    _elimina(qsos);
    prompter().informazione(this, T("dup_titolo"), T("dup_eliminati_n", {{"n", n}}));
}

void DuplicatiDialog::_elimina(const QsoList& qsos) {
    if (qsos.isEmpty() || !app_ref) return;
    BrannocApp& app = *app_ref;
    QSet<const QsoRecord*> via;
    via.reserve(qsos.size());
    for (const QsoPtr& q : qsos) via.insert(q.get());
    Passo passo;
    const bool filtro = app._filtro_attivo;
    const bool tolti = app._area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
        passo.log = togli_record(log, via);
        if (filtro) {
            passo.vista = togli_record(filtrati, via);
            passo.vista_filtrata = true;
        }
        if (passo.log.voci.empty() && passo.vista.voci.empty()) return std::nullopt;
        return CambioLog{CambioLog::Tipo::Rimozione, qsos};
    });
    if (!tolti) {
        cerca();
        return;
    }
    _salva_snapshot(std::move(passo));
    app._vista_segue_log();
    QsoList sel;
    for (const QsoPtr& q : std::as_const(app._selezione))
        if (!via.contains(q.get())) sel << q;
    app._selezione = sel;
    app._aggiorna_tree();
    cerca();
}

void DuplicatiDialog::_salva_snapshot(Passo passo) {
    m_undo_stack.push_back(std::move(passo));
    btn_undo->setEnabled(true);
}

void DuplicatiDialog::_undo() {
    if (m_undo_stack.empty()) return;
    Passo passo = std::move(m_undo_stack.back());
    m_undo_stack.pop_back();
    if (app_ref && !stessa_lista(passo.log, app_ref->qsos_caricati)) {
        // Another log was opened: its QSOs are not put back into this one.
        m_undo_stack.clear();
        btn_undo->setEnabled(false);
        prompter().informazione(this, QStringLiteral("Annulla"), QStringLiteral("Nessuna operazione da annullare."));
        cerca();
        return;
    }
    if (app_ref) {
        BrannocApp& app = *app_ref;
        QsoList rimessi;
        for (const auto& v : passo.log.voci) rimessi << v.qso;
        const bool filtro = app._filtro_attivo;
        app._area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
            rimetti_record(log, passo.log);
            if (passo.vista_filtrata && filtro) rimetti_record(filtrati, passo.vista);
            return CambioLog{CambioLog::Tipo::Aggiunta, rimessi};
        });
        app._vista_segue_log();
        app._aggiorna_tree();
    }
    btn_undo->setEnabled(!m_undo_stack.empty());
    cerca();
}

}  // namespace zok
