#include "gui/editor_vecchio.h"

#include "config.h"
#include "gui/contest/cabrillo_dialog.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "gui/tooltip.h"
#include "platform/pianificatore.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/adif.h"
#include "utils/cabrillo.h"
#include "utils/editor_vecchio.h"
#include "utils/errore.h"
#include "utils/modifica_qso.h"
#include "utils/destinazione.h"

#include <QTextDocument>
#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

namespace {

constexpr theme::Token GRIGIO_4A{"#4A5568", "#4A5568"};
constexpr theme::Token GRIGIO_2D{"#2D3748", "#2D3748"};
constexpr theme::Token GRIGIO_71{"#718096", "#718096"};
constexpr theme::Token VERDE_ACQUA{"#2C7A7B", "#2C7A7B"};
constexpr theme::Token VERDE_ACQUA_H{"#285E61", "#285E61"};
constexpr theme::Token GRIGIO_TESTO{"#718096", "#A0AEC0"};

QString nome_file(const QString& filepath) {
    return filepath.isEmpty() ? QStringLiteral("ADIF") : QFileInfo(filepath).fileName();
}

}  // namespace

// The rows of the editor's table: the records in display order, each cell
// read from its record when drawn.
class ModelloEditorVecchio : public QAbstractTableModel {
public:
    ModelloEditorVecchio(QObject* parent, const QStringList& colonne, const QsoList& righe)
        : QAbstractTableModel(parent), m_colonne(colonne), m_righe(righe) {
        for (const QString& c : colonne) m_intestazioni << intestazione_editor(c);
    }
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(m_righe.size()); }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(m_colonne.size()); }
    QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
        if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && s >= 0 && s < m_intestazioni.size())
            return m_intestazioni[s];
        return {};
    }
    QVariant data(const QModelIndex& i, int ruolo) const override {
        if (!i.isValid() || i.row() >= m_righe.size()) return {};
        switch (ruolo) {
        case Qt::DisplayRole: return cella_editor(*m_righe[i.row()], m_colonne[i.column()]);
        case Qt::BackgroundRole: return QColor(i.row() % 2 ? QStringLiteral("#1A2132") : QStringLiteral("#0D0D0D"));
        case Qt::ForegroundRole: return QColor(QStringLiteral("#E2E8F0"));
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }
    void ricarica() {
        beginResetModel();
        endResetModel();
    }
    // Values may have changed; rows, order and selection stay.
    void valori_cambiati() {
        if (!m_righe.isEmpty() && !m_colonne.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_righe.size()) - 1, int(m_colonne.size()) - 1));
    }

private:
    const QStringList& m_colonne;
    const QsoList& m_righe;
    QStringList m_intestazioni;
};

EditorVecchioWindow::EditorVecchioWindow(QWidget* parent, BrannocApp* app) : QWidget(parent, Qt::Window), app_ref(app) {
    setObjectName(QStringLiteral("editor_vecchio"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 600);
    setMinimumSize(800, 400);
    m_colonne = colonne_editor(app->qsos_caricati);
    m_righe = app->qsos_caricati;

    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    lbl_info = new QLabel(this);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    QFont fi = lbl_info->font();
    fi.setBold(true);
    fi.setPointSize(12);
    lbl_info->setFont(fi);
    lbl_info->setMinimumWidth(120);
    lbl_info->installEventFilter(this);
    lbl_info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barra->setSpacing(3);
    barra->addWidget(lbl_info, 1);
    struct Pulsante {
        const char* chiave;
        const char* tip;
        int larghezza;
        theme::Token fill;
        theme::Token sotto;
        void (EditorVecchioWindow::*azione)();
    };
    const Pulsante tabella[] = {
        {"editor_modifica", "tip_modifica", 90, theme::PRIMARY, theme::PRIMARY_H, &EditorVecchioWindow::modifica},
        {"editor_cancella", "tip_cancella", 90, theme::WARNING_H, theme::WARNING, &EditorVecchioWindow::cancella},
        {"editor_duplica", "tip_duplica", 90, GRIGIO_4A, GRIGIO_2D, &EditorVecchioWindow::duplica},
        {"editor_colonna", "tip_colonna", 90, VERDE_ACQUA, VERDE_ACQUA_H, &EditorVecchioWindow::imposta_colonna},
        {"editor_normalizza", "tip_normalizza", 100, GRIGIO_4A, GRIGIO_2D, &EditorVecchioWindow::normalizza},
        {"editor_su", "tip_su", 55, theme::SUCCESS_H, theme::SUCCESS, &EditorVecchioWindow::su},
        {"editor_giu", "tip_giu", 55, theme::SUCCESS_H, theme::SUCCESS, &EditorVecchioWindow::giu},
        {"editor_applica", "tip_applica", 80, GRIGIO_4A, GRIGIO_2D, &EditorVecchioWindow::applica},
        {"editor_esporta", "tip_esporta_sel", 100, theme::SUCCESS_H, theme::SUCCESS, &EditorVecchioWindow::esporta_selezionati},
        {"editor_cbr", "tip_cbr", 100, GRIGIO_4A, GRIGIO_2D, &EditorVecchioWindow::esporta_cbr},
        {"dv_import_cbr", nullptr, 90, theme::PRIMARY, theme::PRIMARY_H, &EditorVecchioWindow::importa_cbr},
        {"editor_chiudi", "tip_chiudi", 80, GRIGIO_71, GRIGIO_4A, &EditorVecchioWindow::chiudi},
    };
    for (const Pulsante& p : tabella) {
        auto* b = new QPushButton(T(p.chiave), this);
        b->setObjectName(QString::fromLatin1(p.chiave));
        b->setFixedSize(p.larghezza, 28);
        b->setAutoDefault(false);
        colora_bottone(b, p.fill, p.sotto, QStringLiteral("padding: 0 2px;"));
        if (p.tip) _tip(b, T(p.tip));
        connect(b, &QPushButton::clicked, this, p.azione);
        if (QLatin1String(p.chiave) == QLatin1String("editor_chiudi")) barra->addSpacing(8);
        barra->addWidget(b);
        pulsanti.insert(QString::fromLatin1(p.chiave), b);
    }
    v->addLayout(barra);

    tree = new QTableView(this);
    tree->setObjectName(QStringLiteral("tree"));
    m_modello = new ModelloEditorVecchio(this, m_colonne, m_righe);
    tree->setModel(m_modello);
    imposta_tabella_righe(tree, QAbstractItemView::ExtendedSelection);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->horizontalHeader()->setMinimumSectionSize(36);
    tree->horizontalHeader()->setHighlightSections(false);
    tree->horizontalHeader()->setSectionsClickable(true);
    // The preferred widths, widened where the bold heading would not fit.
    QFont f_testata(QStringLiteral("Arial"));
    f_testata.setPointSize(9);
    f_testata.setBold(true);
    const QFontMetrics fm_testata(f_testata);
    for (int c = 0; c < m_colonne.size(); ++c) {
        const QString testata = m_modello->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        tree->setColumnWidth(c, std::max(larghezza_editor(m_colonne[c]), fm_testata.horizontalAdvance(testata) + 10));
    }
    // The same look in light and dark appearance.
    tree->setStyleSheet(QStringLiteral(
        "QTableView { background: #0D0D0D; color: #E2E8F0; font-family: Arial; font-size: 9pt;"
        " selection-background-color: #2B6CB0; selection-color: white; border: none; }"
        "QHeaderView::section { background: #1A365D; color: white; font-family: Arial; font-size: 9pt;"
        " font-weight: bold; border: none; border-right: 1px solid #2A4A7D; padding: 3px; }"));
    connect(tree->horizontalHeader(), &QHeaderView::sectionClicked, this, &EditorVecchioWindow::_sort_preview);
    v->addWidget(tree, 1);

    // Other windows change the log meanwhile: every main-table refresh
    // brings the editor's rows up to date.
    connect(app, &BrannocApp::tree_aggiornato, this, &EditorVecchioWindow::_log_cambiato_altrove);
    _aggiorna_titolo();
    _porta_avanti();
}

EditorVecchioWindow::~EditorVecchioWindow() = default;

void EditorVecchioWindow::_porta_avanti() {
    in_primo_piano_per(this, 100);
}

void EditorVecchioWindow::_aggiorna_titolo() {
    const QString nome = app_ref ? nome_file(app_ref->filepath) : QStringLiteral("ADIF");
    const qsizetype n = app_ref ? app_ref->qsos_caricati.size() : m_righe.size();
    setWindowTitle(T("preview_titolo") + QStringLiteral(" — ") + nome + QStringLiteral(" (%1 QSO)").arg(n) +
                   (m_modificato ? QStringLiteral(" *") : QString()));
    m_testo_info = QStringLiteral("%1 QSO — %2").arg(n).arg(nome);
    _scrivi_info();
}

void EditorVecchioWindow::_scrivi_info() {
    // A long file name is shortened to the room the tool row leaves.
    // The file's name is no markup, in the label nor in its tooltip.
    lbl_info->setTextFormat(Qt::PlainText);
    lbl_info->setToolTip(Qt::convertFromPlainText(m_testo_info));
    lbl_info->setText(lbl_info->fontMetrics().elidedText(m_testo_info, Qt::ElideRight, std::max(lbl_info->width(), 120)));
}

bool EditorVecchioWindow::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == lbl_info && ev->type() == QEvent::Resize) _scrivi_info();
    return QWidget::eventFilter(obj, ev);
}

void EditorVecchioWindow::_ricarica(const QsoList& selezione) {
    m_righe = app_ref ? app_ref->qsos_caricati : QsoList();
    m_modello->ricarica();
    seleziona(selezione);
    _aggiorna_titolo();
}

void EditorVecchioWindow::_log_cambiato_altrove() {
    if (m_in_azione || !app_ref) return;
    // Unchanged list of the same records: nothing to do.
    if (m_righe.size() == app_ref->qsos_caricati.size()) {
        bool uguale = true;
        QSet<const QsoRecord*> log;
        log.reserve(m_righe.size());
        for (const QsoPtr& q : std::as_const(app_ref->qsos_caricati)) log.insert(q.get());
        for (const QsoPtr& q : std::as_const(m_righe))
            if (!log.contains(q.get())) {
                uguale = false;
                break;
            }
        if (uguale) {
            m_modello->valori_cambiati();
            _aggiorna_titolo();
            return;
        }
    }
    _ricarica(selezionati());
}

void EditorVecchioWindow::_cambiato(const QsoList& selezione) {
    m_modificato = true;
    if (app_ref) {
        app_ref->_coda_export.reindicizza();
        m_in_azione = true;
        app_ref->_aggiorna_tree();
        m_in_azione = false;
    }
    _ricarica(selezione);
}

void EditorVecchioWindow::seleziona(const QsoList& qsos) {
    tree->clearSelection();
    if (qsos.isEmpty()) return;
    QSet<const QsoRecord*> voluti;
    for (const QsoPtr& q : qsos) voluti.insert(q.get());
    QItemSelection sel;
    for (int r = 0; r < m_righe.size(); ++r)
        if (voluti.contains(m_righe[r].get())) sel.select(m_modello->index(r, 0), m_modello->index(r, int(m_colonne.size()) - 1));
    tree->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    const QModelIndexList righe = sel.indexes();
    if (!righe.isEmpty()) tree->scrollTo(righe.first());
}

QsoList EditorVecchioWindow::selezionati() {
    QList<int> righe;
    for (const QModelIndex& i : tree->selectionModel()->selectedRows()) righe << i.row();
    std::sort(righe.begin(), righe.end());
    QsoList out;
    for (int r : righe)
        if (r < m_righe.size()) out << m_righe[r];
    return out;
}

QsoList EditorVecchioWindow::_selezionati_vivi() {
    const QsoList sel = selezionati();
    if (!app_ref || sel.isEmpty()) return sel;
    QSet<const QsoRecord*> log;
    log.reserve(app_ref->qsos_caricati.size());
    for (const QsoPtr& q : std::as_const(app_ref->qsos_caricati)) log.insert(q.get());
    QsoList vivi;
    for (const QsoPtr& q : sel)
        if (log.contains(q.get())) vivi << q;
    if (vivi.size() != sel.size()) _ricarica(vivi);
    return vivi;
}

void EditorVecchioWindow::_sort_preview(int colonna) {
    if (colonna < 0 || colonna >= m_colonne.size()) return;
    const QsoList sel = selezionati();
    ordina_righe_editor(m_righe, m_colonne[colonna]);
    m_modello->ricarica();
    seleziona(sel);
}

void EditorVecchioWindow::modifica() {
    const QsoList sel = _selezionati_vivi();
    if (sel.size() != 1) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Seleziona esattamente una riga."));
        return;
    }
    const QsoPtr q = sel[0];
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("modifica_qso"));
    const QString call = q->get(u"call");
    dlg.setWindowTitle(QStringLiteral("Modifica QSO — ") + (call.isEmpty() ? QStringLiteral("?") : call));
    dlg.resize(500, 580);
    auto* v = new QVBoxLayout(&dlg);
    auto* titolo = new QLabel(QStringLiteral("Modifica campi QSO"), &dlg);
    QFont ft = titolo->font();
    ft.setBold(true);
    ft.setPointSize(12);
    titolo->setFont(ft);
    v->addWidget(titolo);
    auto* area = new QScrollArea(&dlg);
    area->setWidgetResizable(true);
    auto* corpo = new QWidget(area);
    auto* form = new QFormLayout(corpo);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QList<std::pair<QString, QLineEdit*>> voci;
    for (const QString& c : std::as_const(m_colonne)) {
        const QString val = cella_editor(*q, c);
        if (val.isEmpty()) continue;
        auto* l = new QLabel(intestazione_editor(c), corpo);
        l->setFixedWidth(130);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont fl = l->font();
        fl.setPointSize(10);
        l->setFont(fl);
        auto* e = new QLineEdit(val, corpo);
        e->setObjectName(QStringLiteral("campo_") + c);
        e->setFixedWidth(280);
        form->addRow(l, e);
        voci.append({c, e});
    }
    area->setWidget(corpo);
    v->addWidget(area, 1);
    auto* riga = new QHBoxLayout;
    auto* salva = new QPushButton(T("cm_salva"), &dlg);
    salva->setObjectName(QStringLiteral("cm_salva"));
    colora_bottone(salva, theme::SUCCESS_H, theme::SUCCESS);
    salva->setFixedHeight(32);
    auto* annulla = new QPushButton(T("cm_annulla"), &dlg);
    annulla->setObjectName(QStringLiteral("cm_annulla"));
    colora_bottone(annulla, GRIGIO_71, GRIGIO_4A);
    annulla->setFixedHeight(32);
    riga->addWidget(salva, 1);
    riga->addWidget(annulla, 1);
    v->addLayout(riga);
    connect(salva, &QPushButton::clicked, &dlg, [&] {
        for (const auto& [c, e] : voci) scrivi_campo_editor(*q, c, e->text().trimmed());
        dlg.accept();
    });
    connect(annulla, &QPushButton::clicked, &dlg, &QDialog::reject);
    dialogo_aperto = &dlg;
    const bool salvato = dlg.exec() == QDialog::Accepted;
    if (salvato && app_ref && app_ref->qsos_caricati.contains(q)) {
        app_ref->_area.modificati({q});
        _cambiato({q});
    }
    raise();
    activateWindow();
}

void EditorVecchioWindow::cancella() {
    const QsoList sel = _selezionati_vivi();
    if (sel.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Seleziona almeno una riga."));
        return;
    }
    if (!prompter().chiedi_si_no(this, QStringLiteral("Conferma"), QStringLiteral("Cancellare %1 QSO?").arg(sel.size())))
        return;
    if (!app_ref) return;
    app_ref->_area.rimuovi(sel, app_ref->_filtro_attivo);
    app_ref->_vista_segue_log();
    QsoList sel_main;
    QSet<const QsoRecord*> via;
    for (const QsoPtr& q : sel) via.insert(q.get());
    for (const QsoPtr& q : std::as_const(app_ref->_selezione))
        if (!via.contains(q.get())) sel_main << q;
    app_ref->_selezione = sel_main;
    _cambiato();
}

void EditorVecchioWindow::duplica() {
    const QsoList sel = _selezionati_vivi();
    if (sel.size() != 1) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Seleziona esattamente una riga."));
        return;
    }
    if (!app_ref) return;
    const bool filtro = app_ref->_filtro_attivo;
    QsoPtr copia;
    app_ref->_area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
        copia = duplica_record(log, filtrati, filtro, sel[0]);
        if (!copia) return std::nullopt;
        return CambioLog{CambioLog::Tipo::Aggiunta, {copia}};
    });
    if (copia) _cambiato({copia});
}

void EditorVecchioWindow::_sposta(int verso) {
    const QsoList sel = _selezionati_vivi();
    if (sel.size() != 1 || !app_ref) return;
    if (app_ref->_area.sposta(sel[0], verso, app_ref->_filtro_attivo)) _cambiato({sel[0]});
}

void EditorVecchioWindow::su() { _sposta(-1); }
void EditorVecchioWindow::giu() { _sposta(1); }

void EditorVecchioWindow::imposta_colonna() {
    const QsoList sel = _selezionati_vivi();
    if (!app_ref || m_colonne.isEmpty()) return;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("modifica_colonna"));
    dlg.setWindowTitle(QStringLiteral("Modifica colonna"));
    dlg.setFixedSize(420, 280);
    auto* v = new QVBoxLayout(&dlg);
    auto* titolo = new QLabel(T("dv_mod_colonna"), &dlg);
    QFont ft = titolo->font();
    ft.setBold(true);
    titolo->setFont(ft);
    v->addWidget(titolo);
    auto* form = new QFormLayout;
    auto* scelta = new QComboBox(&dlg);
    scelta->setObjectName(QStringLiteral("colonna"));
    for (const QString& c : std::as_const(m_colonne)) scelta->addItem(intestazione_editor(c));
    form->addRow(T("dv_colonna_lbl"), scelta);
    auto* valore = new QLineEdit(&dlg);
    valore->setObjectName(QStringLiteral("valore"));
    valore->setPlaceholderText(T("dv_nuovo_valore"));
    form->addRow(T("dv_valore_lbl"), valore);
    v->addLayout(form);
    auto* tutti = new QRadioButton(T("dv_tutti_qso"), &dlg);
    tutti->setObjectName(QStringLiteral("tutti"));
    tutti->setChecked(true);
    auto* solo = new QRadioButton(QStringLiteral("Solo selezionati (%1)").arg(sel.size()), &dlg);
    solo->setObjectName(QStringLiteral("solo_selezionati"));
    solo->setEnabled(!sel.isEmpty());
    v->addWidget(tutti);
    v->addWidget(solo);
    v->addStretch();
    auto* riga = new QHBoxLayout;
    auto* ok = new QPushButton(T("editor_applica"), &dlg);
    ok->setObjectName(QStringLiteral("editor_applica"));
    colora_bottone(ok, theme::SUCCESS_H, theme::SUCCESS);
    ok->setFixedHeight(32);
    auto* annulla = new QPushButton(T("cm_annulla"), &dlg);
    annulla->setObjectName(QStringLiteral("cm_annulla"));
    colora_bottone(annulla, GRIGIO_71, GRIGIO_4A);
    annulla->setFixedHeight(32);
    riga->addWidget(ok, 1);
    riga->addWidget(annulla, 1);
    v->addLayout(riga);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, &dlg, &QDialog::reject);
    dialogo_aperto = &dlg;
    if (dlg.exec() != QDialog::Accepted || !app_ref) {
        raise();
        return;
    }
    int ci = 0;
    for (int i = 0; i < m_colonne.size(); ++i)
        if (intestazione_editor(m_colonne[i]) == scelta->currentText()) {
            ci = i;
            break;
        }
    const QString campo = m_colonne[ci];
    // Selected rows still in the log, else the whole log.
    QsoList scope;
    if (solo->isChecked() && !sel.isEmpty()) {
        for (const QsoPtr& q : sel)
            if (app_ref->qsos_caricati.contains(q)) scope << q;
    } else {
        scope = app_ref->qsos_caricati;
        // One click would overwrite a field in the whole log, with no undo:
        // the operator says so first.
        const QString testo_valore = valore->text().isEmpty() ? QStringLiteral("un valore vuoto")
                                                              : QStringLiteral("«%1»").arg(valore->text());
        if (!prompter().chiedi_si_no(
                this, QStringLiteral("Conferma"),
                QStringLiteral("Scrivere %1 nel campo %2 di tutti i %3 QSO del log?\n\n"
                               "Il valore che ogni QSO ha ora in %2 andrà perso: l'editor non ha Annulla.")
                    .arg(testo_valore, campo.toUpper())
                    .arg(scope.size()))) {
            raise();
            return;
        }
    }
    for (const QsoPtr& q : std::as_const(scope)) scrivi_campo_editor(*q, campo, valore->text());
    app_ref->_area.modificati(scope);
    _cambiato(sel);
    raise();
    prompter().informazione(this, QStringLiteral("Fatto"),
                            QStringLiteral("Colonna %1 aggiornata su %2 QSO.").arg(campo.toUpper()).arg(scope.size()));
}

void EditorVecchioWindow::normalizza() {
    if (!app_ref) return;
    BrannocApp& app = *app_ref;
    const int n_sat = app._correggi_banda_satellite(app.qsos_caricati);
    QSet<QString> campi;
    QStringList mancanti;
    const int n_omogenea = app._normalizza_fase1_omogenizza(app.qsos_caricati, &campi, &mancanti);
    // The filter is dropped: the view is the whole log again.
    m_in_azione = true;
    app._pulisci_ricerca();
    m_in_azione = false;
    app._area.modificati(app.qsos_caricati);
    _cambiato();
    QPointer<EditorVecchioWindow> io(this);
    app._normalizza_fase2_dialogo(app.qsos_caricati, campi, n_omogenea, this,
                                  [io] {
                                      if (io) io->_cambiato();
                                  },
                                  n_sat, false, mancanti);
}

void EditorVecchioWindow::applica() {
    if (!m_modificato || !app_ref) return;
    m_in_azione = true;
    app_ref->_pulisci_ricerca();
    app_ref->_aggiorna_tree();
    m_in_azione = false;
    prompter().informazione(this, QStringLiteral("Applicate"),
                            QStringLiteral("Modifiche applicate al log in memoria.\n%1 QSO totali.\n\n"
                                           "Usa Salva ADIF per salvare su disco.")
                                .arg(app_ref->qsos_caricati.size()));
    m_modificato = false;
    _aggiorna_titolo();
}

void EditorVecchioWindow::esporta_selezionati() {
    const QsoList sel = _selezionati_vivi();
    if (sel.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Seleziona almeno una riga."));
        return;
    }
    const QString fp = app_ref ? app_ref->filepath : QString();
    const QString base = fp.isEmpty() ? QStringLiteral("export") : QFileInfo(fp).completeBaseName();
    const QString path = prompter().salva_file(this, QStringLiteral("Esporta %1 QSO selezionati").arg(sel.size()), QString(),
                                               base + QStringLiteral("_sel%1.adif").arg(sel.size()),
                                               {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")},
                                                {QStringLiteral("All files"), QStringLiteral("*.*")}},
                                               QStringLiteral(".adif"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    try {
        scrivi_adif(path, sel);
    } catch (const std::exception& e) {
        prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare:\n") + testo_errore(e));
        return;
    }
    raise();
    prompter().informazione(this, QStringLiteral("Esportato"),
                            QStringLiteral("%1 QSO salvati in:\n%2").arg(sel.size()).arg(QFileInfo(path).fileName()));
}

void EditorVecchioWindow::esporta_cbr() {
    if (!app_ref) return;
    const QsoList sel = _selezionati_vivi();
    const QsoList lista = sel.isEmpty() ? app_ref->qsos_caricati : sel;
    const QString call = app_ref->entry_owner ? app_ref->entry_owner->text() : QString();
    auto* dlg = new CabrilloExportDialog(this, lista, call, app_ref->filepath, true);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    dialogo_aperto = dlg;
    dlg->open();
}

void EditorVecchioWindow::importa_cbr() {
    const QString path = prompter().apri_file(this, T("dv_importa_cbr_file"), QString(),
                                              {{QStringLiteral("Cabrillo"), QStringLiteral("*.cbr *.log *.txt")},
                                               {QStringLiteral("All files"), QStringLiteral("*.*")}});
    if (path.isEmpty() || !app_ref) return;
    QsoList letti;
    try {
        letti = _leggi_cabrillo(path);
    } catch (const std::exception& e) {
        prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile leggere il file:\n") + testo_errore(e));
        return;
    }
    if (letti.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Nessun QSO trovato nel file Cabrillo."));
        return;
    }
    app_ref->_area.aggiungi(letti, false);
    app_ref->_vista_segue_log();
    _cambiato();
    raise();
    prompter().informazione(this, QStringLiteral("Importato"),
                            QStringLiteral("%1 QSO importati dal file Cabrillo.\n%2")
                                .arg(letti.size())
                                .arg(QFileInfo(path).fileName()));
}

void EditorVecchioWindow::chiudi() {
    // Every change is in the log already; all Apply still does is show the
    // whole log when a filter of the main window hides part of it.
    if (m_modificato && app_ref && app_ref->_filtro_attivo) {
        const Risposta r = prompter().chiedi_si_no_annulla(
            this, QStringLiteral("Chiudi editor"),
            QStringLiteral("Le modifiche sono già nel log in memoria (per il disco usa Salva ADIF).\n"
                           "Nella finestra principale è attivo un filtro.\n\n"
                           "Sì: toglie il filtro e mostra tutto il log, poi chiude.\n"
                           "No: chiude e lascia il filtro com'è.\n"
                           "Annulla: resta nell'editor."));
        if (r == Risposta::Annulla) return;
        if (r == Risposta::Si) applica();
    }
    m_modificato = false;
    close();
}

void EditorVecchioWindow::closeEvent(QCloseEvent* e) {
    // The frame's close button closes at once; the changes stay in the log.
    QWidget::closeEvent(e);
}

void BrannocApp::apri_preview() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("preview_vuota"));
        return;
    }
    auto* w = new EditorVecchioWindow(this, this);
    w->show();
    w->raise();
    w->activateWindow();
    w->setFocus();
}

}  // namespace zok
