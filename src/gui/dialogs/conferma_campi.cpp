#include "gui/dialogs/conferma_campi.h"

#include "config.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zok {

namespace {

const char* VERDE = "#1f7a4d";
const char* VERDE_H = "#18613c";
const char* GRIGIO = "#718096";

QString stile_bottone(const char* fondo, const char* sopra, bool grassetto = false) {
    return QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;%3}"
                          "QPushButton:hover{background:%2;}")
        .arg(QLatin1String(fondo), QLatin1String(sopra), grassetto ? QStringLiteral("font-weight:bold;") : QString());
}

QLabel* etichetta(const QString& testo, int punti, bool grassetto, const char* colore = nullptr) {
    auto* l = new QLabel(testo);
    QFont f = l->font();
    f.setPointSize(punti);
    f.setBold(grassetto);
    l->setFont(f);
    if (colore) l->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colore)));
    return l;
}

}  // namespace

// --- model ---------------------------------------------------------------------

RigheConfermaModel::RigheConfermaModel(QList<RigaConferma> righe, QObject* parent)
    : QAbstractTableModel(parent), m_righe(std::move(righe)) {}

int RigheConfermaModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_righe.size()); }
int RigheConfermaModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : 6; }

QVariant RigheConfermaModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= m_righe.size()) return {};
    const RigaConferma& r = m_righe[i.row()];
    if (role == Qt::DisplayRole) {
        switch (i.column()) {
        case 0: return r.inclusa ? QStringLiteral("☑") : QStringLiteral("☐");
        case 1: return r.call;
        case 2: return r.grid;
        case 3: return r.country;
        case 4: return r.dxcc;
        case 5: return r.cont;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const bool centro = i.column() == 0 || i.column() == 2 || i.column() >= 4;
        return int((centro ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant RigheConfermaModel::headerData(int s, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titoli[] = {"✓", "Call", "Grid", "Country", "DXCC", "Cont."};
    return s >= 0 && s < 6 ? QString::fromUtf8(titoli[s]) : QVariant();
}

void RigheConfermaModel::riga_cambiata(int r) { Q_EMIT dataChanged(index(r, 0), index(r, 5)); }
void RigheConfermaModel::tutte_cambiate() {
    if (!m_righe.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(m_righe.size()) - 1, 5));
}

// --- row editor ----------------------------------------------------------------

ModificaCampiDialog::ModificaCampiDialog(QWidget* parent, const RigaConferma& riga, const PaesiDxcc& paesi)
    : QDialog(parent), m_paesi(paesi) {
    setWindowTitle(T("ttl_edit_campi"));
    setModal(true);
    resize(380, 500);
    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(riga.call + QStringLiteral("   (grid ") + (riga.grid.isEmpty() ? QStringLiteral("—") : riga.grid) +
                               u')',
                           13, true));
    v->addWidget(new QLabel(QStringLiteral("Country — digita per filtrare:")));
    cerca = new QLineEdit;
    cerca->setObjectName("cc_cerca");
    cerca->setPlaceholderText(QStringLiteral("cerca paese…"));
    cerca->setFixedWidth(330);
    v->addWidget(cerca);
    lista = new QListWidget;
    lista->setObjectName("cc_lista");
    lista->setStyleSheet(QStringLiteral("QListWidget{background:#1a222c;color:#dbe3ec;font-family:'Segoe UI';font-size:10pt;}"
                                        "QListWidget::item:selected{background:#2f6fb0;color:white;}"));
    lista->setFixedHeight(lista->fontMetrics().height() * 9 + 12);
    v->addWidget(lista);
    auto riga_campo = [&](const QString& nome, QLineEdit*& e, const QString& valore) {
        auto* h = new QHBoxLayout;
        auto* l = new QLabel(nome);
        l->setFixedWidth(70);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e = new QLineEdit(valore);
        e->setFixedWidth(230);
        h->addWidget(l);
        h->addWidget(e);
        h->addStretch(1);
        v->addLayout(h);
    };
    riga_campo(QStringLiteral("DXCC"), dxcc, riga.dxcc);
    riga_campo(QStringLiteral("Cont."), cont, riga.cont);
    v->addStretch(1);
    auto* h = new QHBoxLayout;
    btn_ok = new QPushButton(QStringLiteral("OK"));
    btn_ok->setStyleSheet(stile_bottone(VERDE, VERDE_H, true));
    btn_ok->setMinimumHeight(32);
    btn_annulla = new QPushButton(T("btn_annulla"));
    btn_annulla->setStyleSheet(stile_bottone(GRIGIO, GRIGIO));
    btn_annulla->setMinimumHeight(32);
    h->addWidget(btn_ok, 1);
    h->addWidget(btn_annulla);
    v->addLayout(h);

    if (riga.country != u"?") cerca->setText(riga.country);
    filtra();
    connect(cerca, &QLineEdit::textEdited, this, [this] { filtra(); });
    connect(lista, &QListWidget::currentTextChanged, this, [this](const QString& n) {
        if (!n.isEmpty()) scegli(n);
    });
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
}

void ModificaCampiDialog::filtra() {
    const QSignalBlocker b(lista);
    lista->clear();
    lista->addItems(filtra_paesi(m_paesi.nomi, cerca->text()));
}

void ModificaCampiDialog::scegli(const QString& nome) {
    cerca->setText(nome);
    const auto it = m_paesi.valori.constFind(nome);
    if (it == m_paesi.valori.constEnd()) return;
    dxcc->setText(it->first);
    cont->setText(it->second);
}

// --- window --------------------------------------------------------------------

ConfermaCampiDialog::ConfermaCampiDialog(QWidget* parent, QList<RigaConferma> righe,
                                         std::function<const PaesiDxcc&()> paesi)
    : QDialog(parent), m_paesi(std::move(paesi)) {
    setWindowTitle(T("ttl_conf_campi"));
    setModal(true);
    resize(620, 560);
    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(T("ttl_conf_campi"), 15, true));
    QLabel* spiega = etichetta(T("lbl_conf_campi"), 11, false, GRIGIO);
    spiega->setWordWrap(true);
    spiega->setMaximumWidth(560);
    v->addWidget(spiega);

    m_modello = new RigheConfermaModel(std::move(righe), this);
    tabella = new QTableView;
    tabella->setObjectName("cc_tabella");
    tabella->setModel(m_modello);
    tabella->setSelectionMode(QAbstractItemView::NoSelection);
    tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella->setFocusPolicy(Qt::NoFocus);
    tabella->verticalHeader()->hide();
    tabella->verticalHeader()->setDefaultSectionSize(22);
    tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int larghezze[] = {34, 96, 56, 180, 54, 50};
    for (int c = 0; c < 6; ++c) tabella->setColumnWidth(c, larghezze[c]);
    tabella->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    tabella->setMinimumHeight(22 * 12 + tabella->horizontalHeader()->sizeHint().height() + 4);
    v->addWidget(tabella, 1);
    connect(tabella, &QTableView::clicked, this, [this](const QModelIndex& i) { clic(i.row()); });
    connect(tabella, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { modifica(i.row()); });

    auto* h = new QHBoxLayout;
    btn_tutti = new QPushButton(T("btn_tutti"));
    btn_nessuno = new QPushButton(T("btn_nessuno"));
    for (QPushButton* b : {btn_tutti, btn_nessuno}) b->setFixedSize(70, 24);
    btn_nessuno->setStyleSheet(stile_bottone(GRIGIO, GRIGIO));
    h->addWidget(btn_tutti);
    h->addWidget(btn_nessuno);
    lbl_conteggio = etichetta(QString(), 11, false, GRIGIO);
    h->addWidget(lbl_conteggio);
    h->addStretch(1);
    v->addLayout(h);

    auto* basso = new QHBoxLayout;
    btn_applica = new QPushButton(T("btn_applica"));
    btn_applica->setFixedHeight(36);
    btn_applica->setStyleSheet(stile_bottone(VERDE, VERDE_H, true));
    btn_chiudi = new QPushButton(T("btn_chiudi"));
    btn_chiudi->setFixedSize(100, 36);
    btn_chiudi->setStyleSheet(stile_bottone(GRIGIO, GRIGIO));
    basso->addWidget(btn_applica, 1);
    basso->addWidget(btn_chiudi);
    v->addLayout(basso);

    connect(btn_tutti, &QPushButton::clicked, this, [this] { tutti(); });
    connect(btn_nessuno, &QPushButton::clicked, this, [this] { nessuno(); });
    connect(btn_applica, &QPushButton::clicked, this, [this] { applica(); });
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    aggiorna_conteggio();
}

void ConfermaCampiDialog::aggiorna_conteggio() {
    const auto [n, m] = conteggio_conferma(righe());
    lbl_conteggio->setText(T("lbl_selezionati", {{"n", n}, {"m", m}}));
}

void ConfermaCampiDialog::clic(int riga) {
    if (riga < 0 || riga >= righe().size()) return;
    RigaConferma& r = righe()[riga];
    if (!r.risolta) return;
    r.inclusa = !r.inclusa;
    m_modello->riga_cambiata(riga);
    aggiorna_conteggio();
}

void ConfermaCampiDialog::tutti() {
    for (RigaConferma& r : righe())
        if (r.risolta) r.inclusa = true;
    m_modello->tutte_cambiate();
    aggiorna_conteggio();
}

void ConfermaCampiDialog::nessuno() {
    for (RigaConferma& r : righe())
        if (r.risolta) r.inclusa = false;
    m_modello->tutte_cambiate();
    aggiorna_conteggio();
}

void ConfermaCampiDialog::modifica(int riga) {
    if (riga < 0 || riga >= righe().size()) return;
    ModificaCampiDialog dlg(this, righe()[riga], m_paesi());
    const bool ok = prima_di_modifica ? prima_di_modifica(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok) return;
    modifica_riga_conferma(righe()[riga], dlg.cerca->text(), dlg.dxcc->text(), dlg.cont->text());
    m_modello->riga_cambiata(riga);
    aggiorna_conteggio();
}

void ConfermaCampiDialog::applica() {
    m_risultato = applica_conferma(righe());
    accept();
}

}  // namespace zok
