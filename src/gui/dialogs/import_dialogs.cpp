// The smart ADIF import's preview window.
#include "gui/dialogs/import_dialogs.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zok {

namespace {

constexpr const char* GRIGIO = "#718096";

QLabel* etichetta(const QString& testo, int punti, bool grassetto, QWidget* parent, const char* colore = nullptr) {
    auto* l = new QLabel(testo, parent);
    QFont f = l->font();
    f.setPointSize(punti);
    f.setBold(grassetto);
    l->setFont(f);
    if (colore) l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colore)));
    return l;
}

QString stile_pulsante(const char* fondo, const char* hover) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 2px 8px; }"
                          "QPushButton:hover { background: %2; }")
        .arg(QLatin1String(fondo), QLatin1String(hover));
}

}  // namespace

ImportAdifDialog::ImportAdifDialog(QWidget* parent, QsoList records, const QString& path, int righe_log,
                                   Esegui esegui)
    : QDialog(parent), m_records(std::move(records)), m_esegui(std::move(esegui)) {
    setWindowTitle(T("imp_smart_titolo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedWidth(620);
    setMinimumHeight(400);
    resize(620, 680);
    m_inclusi = QList<bool>(m_records.size(), true);

    const AnteprimaImport a = calcola_anteprima(m_records, path);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(6);

    // 1. Heading and file name.
    v->addWidget(etichetta(T("imp_smart_head"), 15, true, this));
    v->addWidget(etichetta(QFileInfo(path).fileName(), 10, false, this, "gray"));

    // 2. The card of figures.
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(card);
    g->setContentsMargins(12, 8, 12, 8);
    g->setVerticalSpacing(4);
    int r = 0;
    auto _riga = [&](const QString& lbl, const QString& val) {
        g->addWidget(etichetta(lbl, 11, false, card), r, 0);
        auto* lv = etichetta(val, 12, r == 0, card);
        lv->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lv->setTextInteractionFlags(Qt::TextSelectableByMouse);
        g->addWidget(lv, r, 1);
        ++r;
    };
    _riga(T("imp_qso_totali"), QString::number(a.totali));
    _riga(T("imp_periodo"), fmtd(a.data_min) + QStringLiteral(" → ") + fmtd(a.data_max));
    _riga(T("imp_stazioni"), QString::number(a.stazioni));
    _riga(T("imp_con_loc"), QStringLiteral("%1 (%2%)").arg(a.con_loc).arg(a.perc_loc));
    _riga(T("imp_lotw_conf"), QString::number(a.lotw));
    if (!a.origine.isEmpty()) _riga(T("imp_origine"), a.origine);
    v->addWidget(card);

    // 3. Commonest bands and modes.
    for (const auto& [chiave, testo] : {std::pair{"imp_bande", a.bande}, std::pair{"imp_modi", a.modi}}) {
        v->addWidget(etichetta(T(chiave), 11, true, this));
        auto* l = etichetta(testo, 10, false, this, "gray");
        l->setWordWrap(true);
        l->setMaximumWidth(500);
        v->addWidget(l);
    }

    // 4. Selection list, or the line saying that everything is imported.
    if (m_records.size() <= MAX_SELEZIONE_IMPORT) {
        v->addWidget(etichetta(T("lbl_anteprima_sel"), 12, true, this));
        tabella = new QTableWidget(int(m_records.size()), 6, this);
        tabella->setHorizontalHeaderLabels({QStringLiteral("✓"), QStringLiteral("Call"), QStringLiteral("Data"),
                                            QStringLiteral("Ora"), QStringLiteral("Banda"), QStringLiteral("Modo")});
        tabella->verticalHeader()->hide();
        tabella->setSelectionMode(QAbstractItemView::NoSelection);
        tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        tabella->setFocusPolicy(Qt::NoFocus);
        const int larghezze[] = {34, 100, 84, 56, 62, 64};
        for (int c = 0; c < 6; ++c) tabella->setColumnWidth(c, larghezze[c]);
        tabella->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        tabella->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < int(m_records.size()); ++i) {
            const RigaAnteprima ra = riga_anteprima(*m_records[i]);
            const QString celle[] = {QStringLiteral("☑"), ra.call, ra.data, ra.ora, ra.banda, ra.modo};
            for (int c = 0; c < 6; ++c) {
                auto* it = new QTableWidgetItem(celle[c]);
                it->setTextAlignment(c == 1 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
                tabella->setItem(i, c, it);
            }
        }
        tabella->verticalHeader()->setDefaultSectionSize(22);
        // Six rows high; it gives way first when the window is made shorter.
        const int bordo = tabella->horizontalHeader()->sizeHint().height() + 2 * tabella->frameWidth();
        tabella->setMinimumHeight(bordo + 2 * 22);
        tabella->setMaximumHeight(bordo + 6 * 22);
        connect(tabella, &QTableWidget::cellClicked, this, [this](int riga, int) { _toggle(riga); });
        v->addWidget(tabella, 1);

        auto* h = new QHBoxLayout();
        btn_tutti = new QPushButton(T("btn_tutti"), this);
        btn_nessuno = new QPushButton(T("btn_nessuno"), this);
        for (QPushButton* b : {btn_tutti, btn_nessuno}) b->setFixedSize(70, 24);
        btn_nessuno->setStyleSheet(stile_pulsante(GRIGIO, GRIGIO));
        connect(btn_tutti, &QPushButton::clicked, this, [this] { _tutti(true); });
        connect(btn_nessuno, &QPushButton::clicked, this, [this] { _tutti(false); });
        h->addWidget(btn_tutti);
        h->addWidget(btn_nessuno);
        h->addStretch(1);
        v->addLayout(h);
        lbl_selezionati = etichetta(QString(), 10, false, this, "gray");
        v->addWidget(lbl_selezionati);
        _aggiorna_sel();
    } else {
        lbl_troppi = etichetta(T("msg_troppi_qso", {{"n", int(m_records.size())}}), 10, false, this, "gray");
        lbl_troppi->setWordWrap(true);
        v->addWidget(lbl_troppi);
    }

    // 5. Add or replace.
    v->addWidget(etichetta(T("imp_modalita"), 12, true, this));
    auto* gruppo = new QButtonGroup(this);
    if (righe_log > 0) {
        rb_aggiungi = new QRadioButton(T("imp_aggiungi_a", {{"n", righe_log}}), this);
        gruppo->addButton(rb_aggiungi);
        v->addWidget(rb_aggiungi);
    }
    rb_sostituisci = new QRadioButton(T("imp_sostituisci"), this);
    gruppo->addButton(rb_sostituisci);
    v->addWidget(rb_sostituisci);
    (rb_aggiungi ? rb_aggiungi : rb_sostituisci)->setChecked(true);

    // 6. Duplicate skip.
    chk_dup = new QCheckBox(T("imp_salta_dup"), this);
    chk_dup->setChecked(true);
    v->addWidget(chk_dup);
    v->addStretch(0);

    // 7. Buttons.
    auto* hb = new QHBoxLayout();
    btn_importa = new QPushButton(T("imp_importa"), this);
    btn_importa->setFixedHeight(38);
    colora_bottone(btn_importa, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold;"));
    btn_annulla = new QPushButton(T("imp_annulla"), this);
    btn_annulla->setFixedWidth(100);
    btn_annulla->setFixedHeight(38);
    btn_annulla->setStyleSheet(stile_pulsante(GRIGIO, GRIGIO));
    connect(btn_importa, &QPushButton::clicked, this, [this] { _esegui(); });
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
    hb->addWidget(btn_importa, 1);
    hb->addWidget(btn_annulla);
    v->addLayout(hb);

    QTimer::singleShot(200, this, [this] {
        raise();
        activateWindow();
    });
}

QsoList ImportAdifDialog::candidati() const {
    if (!tabella) return m_records;
    QsoList out;
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_inclusi[i]) out.append(m_records[i]);
    return out;
}

bool ImportAdifDialog::aggiungi() const { return rb_aggiungi && rb_aggiungi->isChecked(); }

bool ImportAdifDialog::salta_dup() const { return chk_dup->isChecked(); }

void ImportAdifDialog::_toggle(int riga) {
    if (!tabella || riga < 0 || riga >= int(m_inclusi.size())) return;
    m_inclusi[riga] = !m_inclusi[riga];
    tabella->item(riga, 0)->setText(m_inclusi[riga] ? QStringLiteral("☑") : QStringLiteral("☐"));
    _aggiorna_sel();
}

void ImportAdifDialog::_tutti(bool inclusi) {
    if (!tabella) return;
    for (int i = 0; i < int(m_inclusi.size()); ++i) {
        m_inclusi[i] = inclusi;
        tabella->item(i, 0)->setText(inclusi ? QStringLiteral("☑") : QStringLiteral("☐"));
    }
    _aggiorna_sel();
}

void ImportAdifDialog::_aggiorna_sel() {
    if (!lbl_selezionati) return;
    lbl_selezionati->setText(T("lbl_selezionati", {{"n", int(m_inclusi.count(true))}, {"m", int(m_inclusi.size())}}));
}

void ImportAdifDialog::_esegui() {
    const QsoList c = candidati();
    if (tabella && c.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("msg_nessun_sel"));
        return;
    }
    if (!m_esegui || !m_esegui(c, aggiungi(), salta_dup())) return;
    accept();
    if (dopo_chiusura) dopo_chiusura();
}

}  // namespace zok
