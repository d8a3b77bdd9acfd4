#include "gui/dialogs/filters.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "theme.h"
#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {
QLabel* etichetta(const QString& testo, QWidget* parent, bool grassetto) {
    auto* l = new QLabel(testo, parent);
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}
}  // namespace

FiltriDialog::FiltriDialog(QWidget* parent, const QsoList& tutti) : QDialog(parent), qsos_tutti(tutti) {
    setWindowTitle(T("filtri_titolo"));
    setFixedSize(480, 520);
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(T("filtri_header"), this);
    QFont ft = titolo->font();
    ft.setPointSize(16);
    ft.setBold(true);
    titolo->setFont(ft);
    titolo->setAlignment(Qt::AlignCenter);
    v->addWidget(titolo);

    auto* cornice = new QFrame(this);
    cornice->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(cornice);
    int r = 0;
    g->addWidget(etichetta(T("filtri_date"), cornice, true), r++, 0, 1, 3);
    const auto [da, a] = intervallo_date(qsos_tutti);
    g->addWidget(etichetta(T("filtri_da"), cornice, false), r, 0);
    entry_da = new QLineEdit(da, cornice);
    entry_da->setObjectName(QStringLiteral("entry_da"));
    entry_da->setFixedWidth(130);
    g->addWidget(entry_da, r++, 1);
    g->addWidget(etichetta(T("filtri_a"), cornice, false), r, 0);
    entry_a = new QLineEdit(a, cornice);
    entry_a->setObjectName(QStringLiteral("entry_a"));
    entry_a->setFixedWidth(130);
    g->addWidget(entry_a, r++, 1);

    g->addWidget(etichetta(T("filtri_banda"), cornice, true), r++, 0, 1, 3);
    var_banda = new QComboBox(cornice);
    var_banda->setObjectName(QStringLiteral("var_banda"));
    var_banda->setFixedWidth(200);
    var_banda->addItem(T("filtri_tutte"));
    var_banda->addItems(valori_distinti(qsos_tutti, campi::BAND));
    g->addWidget(var_banda, r++, 0, 1, 3);

    g->addWidget(etichetta(T("filtri_modo_op"), cornice, true), r++, 0, 1, 3);
    var_modo = new QComboBox(cornice);
    var_modo->setObjectName(QStringLiteral("var_modo"));
    var_modo->setFixedWidth(200);
    var_modo->addItem(T("filtri_tutti"));
    var_modo->addItems(valori_distinti(qsos_tutti, campi::MODE));
    g->addWidget(var_modo, r++, 0, 1, 3);

    g->addWidget(etichetta(QStringLiteral("🛰 Satellite"), cornice, true), r++, 0, 1, 3);
    _opt_sat = new QComboBox(cornice);
    _opt_sat->setObjectName(QStringLiteral("var_sat"));
    _opt_sat->setFixedWidth(180);
    _opt_sat->addItem(T("filtri_tutti"));
    _opt_sat->addItems(satelliti_finestra(qsos_tutti));
    entry_sat = new QLineEdit(cornice);
    entry_sat->setObjectName(QStringLiteral("entry_sat"));
    entry_sat->setFixedWidth(100);
    entry_sat->setPlaceholderText(T("dv_o_scrivi"));
    auto* riga_sat = new QHBoxLayout;
    riga_sat->addWidget(_opt_sat);
    riga_sat->addWidget(entry_sat);
    riga_sat->addStretch(1);
    g->addLayout(riga_sat, r++, 0, 1, 3);
    g->setColumnStretch(2, 1);
    v->addWidget(cornice);
    v->addStretch(1);

    auto* bottoni = new QHBoxLayout;
    auto* applica_btn = new QPushButton(T("filtri_applica"), this);
    applica_btn->setObjectName(QStringLiteral("btn_applica"));
    colora_bottone(applica_btn, theme::PRIMARY, theme::PRIMARY_H, QStringLiteral("padding: 6px 14px;"));
    connect(applica_btn, &QPushButton::clicked, this, [this] { applica(); });
    auto* nessuno_btn = new QPushButton(T("filtri_nessuno"), this);
    nessuno_btn->setObjectName(QStringLiteral("btn_nessuno"));
    nessuno_btn->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: white; padding: 6px 14px; border-radius: 4px; }"));
    connect(nessuno_btn, &QPushButton::clicked, this, [this] { nessun_filtro(); });
    bottoni->addStretch(1);
    bottoni->addWidget(applica_btn);
    bottoni->addWidget(nessuno_btn);
    bottoni->addStretch(1);
    v->addLayout(bottoni);
}

std::optional<QDate> FiltriDialog::_parse_data(const QString& testo) { return leggi_data_filtro(testo); }

void FiltriDialog::applica() {
    CriteriFiltro c;
    c.da = _parse_data(entry_da->text());
    c.al = _parse_data(entry_a->text());
    if (var_banda->currentIndex() > 0) c.banda = var_banda->currentText();
    if (var_modo->currentIndex() > 0) c.modo = var_modo->currentText();
    // A typed name may be any part of the satellite's name; a name chosen in
    // the menu must be the satellite itself (AO-7 is not AO-73).
    const QString scritto = entry_sat->text().trimmed().toUpper();
    if (!scritto.isEmpty()) {
        c.sat = scritto;
        c.sat_parziale = true;
    } else if (_opt_sat->currentIndex() > 0) {
        c.sat = _opt_sat->currentText();
    }
    risultato = filtra_criteri(qsos_tutti, c);
    accept();
}

void FiltriDialog::nessun_filtro() {
    risultato = QsoList(qsos_tutti.begin(), qsos_tutti.end());
    accept();
}

}  // namespace zok
