#include "gui/wsjtx/wsjtx_listener.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/top_bar.h"
#include "gui/widgets.h"
#include "gui/wsjtx/zok_alert_window.h"
#include "platform/prompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zok {

namespace {

const char* const AVVIA_STILE =
    "QPushButton { background: #276749; color: white; border: none; padding: 4px; }"
    "QPushButton:hover { background: #2F855A; }";
const char* const FERMA_STILE =
    "QPushButton { background: #9C4221; color: white; border: none; padding: 4px; }"
    "QPushButton:hover { background: #7B3618; }";

struct Colonna {
    const char* chiave;
    int larghezza;
};
const Colonna COLONNE[] = {{"wsx_col_data", 80}, {"dxc_col_utc", 60}, {"wsx_col_call", 100}, {"dxc_col_banda", 60},
                           {"dxc_col_modo", 60}, {"wsx_col_inv", 50}, {"wsx_col_ric", 50},  {"wsx_col_grid", 70}};

}  // namespace

WSJTXListener::WSJTXListener(QWidget* parent, BrannocApp* app_ref) : QWidget(parent, Qt::Window), m_app(app_ref) {
    setWindowTitle(T("wsx_titolo"));
    resize(720, 480);
    setMinimumSize(560, 360);
    auto* v = new QVBoxLayout(this);

    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(T("wsx_indirizzo"), this));
    m_indirizzo = new QLineEdit(this);
    m_indirizzo->setFixedWidth(120);
    m_indirizzo->setPlaceholderText(QStringLiteral("127.0.0.1"));
    r1->addWidget(m_indirizzo);
    r1->addWidget(new QLabel(T("wsx_porta"), this));
    m_porta = new QLineEdit(QStringLiteral("2237"), this);
    m_porta->setFixedWidth(70);
    r1->addWidget(m_porta);
    m_avvia = new QPushButton(this);
    m_avvia->setFixedWidth(130);
    connect(m_avvia, &QPushButton::clicked, this, [this] { _toggle(); });
    r1->addWidget(m_avvia);
    // Cut before the port where the row is short, so that the port stays in
    // view: never narrower than the dot, a cut and the longest port.
    m_stato = new EtichettaElisa(this, 60);
    m_stato->setMinimumWidth(m_stato->fontMetrics().horizontalAdvance(QStringLiteral("● …:65535")) + 4);
    r1->setSpacing(5);
    r1->addWidget(m_stato, 1);
    m_auto = new QCheckBox(T("wsx_auto_add"), this);
    r1->addWidget(m_auto);
    v->addLayout(r1);

    m_tabella = new QTableWidget(0, int(std::size(COLONNE)), this);
    QStringList titoli;
    for (int c = 0; c < int(std::size(COLONNE)); ++c) {
        titoli << T(COLONNE[c].chiave);
        m_tabella->setColumnWidth(c, COLONNE[c].larghezza);
    }
    m_tabella->setHorizontalHeaderLabels(titoli);
    m_tabella->verticalHeader()->setVisible(false);
    m_tabella->verticalHeader()->setDefaultSectionSize(24);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    m_tabella->setFont(f);
    m_tabella->setStyleSheet(QStringLiteral(
        "QTableWidget { background: #101825; color: #E2E8F0; gridline-color: #1A365D; }"
        "QHeaderView { background: #1A365D; }"
        "QHeaderView::section { background: #1A365D; color: white; font: bold 10pt 'Arial'; border: none; }"));
    v->addWidget(m_tabella, 1);

    auto* r3 = new QHBoxLayout;
    m_aggiungi = new QPushButton(T("wsx_aggiungi_sel"), this);
    m_aggiungi->setStyleSheet(QStringLiteral("QPushButton { background: #2B6CB0; color: white; border: none; padding: 5px; }"));
    connect(m_aggiungi, &QPushButton::clicked, this, [this] { _aggiungi_selezionato(); });
    r3->addWidget(m_aggiungi);
    r3->addStretch();
    auto* info = new QLabel(T("wsx_info"), this);
    info->setStyleSheet(QStringLiteral("color: grey;"));
    info->setWordWrap(true);
    r3->addWidget(info, 1);
    v->addLayout(r3);

    _mostra_fermo();
    // Wide enough for the top row where the fonts run wider than planned.
    resize(qMax(width(), minimumSizeHint().width()), height());
    m_job = after(this, 400, [this] { _processa_coda(); });
    after(this, 200, [this] {
        raise();
        activateWindow();
    });
}

WSJTXListener::~WSJTXListener() {
    after_cancel(m_job);
    m_ascolto.ferma();
}

void WSJTXListener::_mostra_fermo() {
    m_stato->setText(T("wsx_fermo"));
    m_stato->imposta_coda_intera(0);
    m_stato->setToolTip(QString());
    m_stato->setStyleSheet(QStringLiteral("color: grey;"));
    m_avvia->setText(T("wsx_avvia"));
    m_avvia->setStyleSheet(QString::fromLatin1(AVVIA_STILE));
    m_mostra_ascolto = false;
}

void WSJTXListener::_toggle() {
    if (_running()) _stop();
    else _start();
}

void WSJTXListener::_start() {
    const std::optional<qint64> porta = wsjtx::porta_da_testo(m_porta->text());
    if (!porta) {
        prompter().avviso(this, T("wsx_porta_invalida"), T("wsx_porta_num"));
        return;
    }
    const QString indirizzo = m_indirizzo->text().trimmed();
    const std::optional<QHostAddress> gruppo = wsjtx::gruppo_da_indirizzo(indirizzo);
    QString errore;
    if (!m_ascolto.avvia(*porta, gruppo, &errore) && !(gruppo && _avvia_accanto_al_monitor(*porta, *gruppo, &errore))) {
        prompter().errore(this, T("wsx_errore"), T("wsx_porta_apri_err", {{"porta", *porta}, {"ex", errore}}));
        _mostra_fermo();
        return;
    }
    m_stato->setText(gruppo ? T("wsx_ascolto_mc", {{"addr", indirizzo}, {"porta", *porta}})
                            : T("wsx_ascolto", {{"porta", *porta}}));
    m_stato->imposta_coda_intera(QStringLiteral(":%1").arg(*porta).size());
    m_stato->setStyleSheet(QStringLiteral("color: #48BB78;"));
    m_stato->setToolTip(QString());  // the whole text shows as tooltip while it is cut
    m_avvia->setText(T("wsx_ferma"));
    m_avvia->setStyleSheet(QString::fromLatin1(FERMA_STILE));
    m_mostra_ascolto = true;
}

bool WSJTXListener::_avvia_accanto_al_monitor(qint64 porta, const QHostAddress& gruppo, QString* errore) {
    // The ZOK Alert opened first holds the port on its own: it makes room,
    // the group is joined, and it listens again beside it, hearing the group
    // too. Should the group still fail, it listens as it did.
    auto* za = m_app ? qobject_cast<ZOKAlertWindow*>(m_app->_zok_alert_win.data()) : nullptr;
    if (!za) return false;
    const zok_alert::Monitor& m = za->monitor();
    if (!m.in_ascolto() || m.gruppo_ascoltato() || m.porta_locale() != porta) return false;
    za->_stop();
    const bool ok = m_ascolto.avvia(porta, gruppo, errore);
    za->_avvia();
    return ok;
}

void WSJTXListener::_stop() {
    m_ascolto.ferma();
    if (!m_chiuso) _mostra_fermo();
}

void WSJTXListener::_processa_coda() {
    m_job = 0;
    // A receive error ended the thread: the window no longer claims to listen.
    if (m_mostra_ascolto && m_ascolto.terminato_per_errore() && !_running()) {
        const QString e = m_ascolto.errore();
        m_ascolto.ferma();
        _mostra_fermo();
        m_stato->setToolTip(tooltip_semplice(e));
    }
    for (const QsoPtr& q : m_ascolto.prendi()) _mostra(q);
    if (!m_chiuso) m_job = after(this, 400, [this] { _processa_coda(); });
}

void WSJTXListener::_mostra(const QsoPtr& qso) {
    if (!qso) return;
    const int id = int(m_righe.size());
    m_righe.push_back({qso, false});
    m_tabella->insertRow(0);
    const QString valori[] = {qso->get(u"qso_date"), qso->get(u"time_on").left(4), qso->get(u"call"),
                              qso->get(u"band"),     qso->get(u"mode"),            qso->get(u"rst_sent"),
                              qso->get(u"rst_rcvd"), qso->get(u"gridsquare")};
    for (int c = 0; c < int(std::size(valori)); ++c) {
        auto* it = new QTableWidgetItem(valori[c]);
        it->setTextAlignment(Qt::AlignCenter);
        it->setData(Qt::UserRole, id);
        m_tabella->setItem(0, c, it);
    }
    if (m_auto->isChecked()) _add_al_log(id);
}

bool WSJTXListener::_add_al_log(int riga_id) {
    if (!m_app || riga_id < 0 || riga_id >= int(m_righe.size())) return false;
    BrannocApp* app = m_app;
    return wsjtx::aggiungi_riga_al_log(m_righe[size_t(riga_id)],
                                       [app](const QsoPtr& q) { return app->_aggiungi_qso_da_fuori(q); });
}

void WSJTXListener::_aggiungi_selezionato() {
    QList<int> ids;
    for (const QModelIndex& i : m_tabella->selectionModel()->selectedRows())
        if (QTableWidgetItem* it = m_tabella->item(i.row(), 0)) ids << it->data(Qt::UserRole).toInt();
    if (ids.isEmpty()) {
        prompter().informazione(this, T("wsx_no_sel"), T("wsx_sel_qso"));
        return;
    }
    std::sort(ids.begin(), ids.end());  // in arrival order
    int n = 0;
    for (int id : ids)
        if (_add_al_log(id)) ++n;
    prompter().informazione(this, T("wsx_aggiunti"), T("wsx_n_aggiunti", {{"n", n}}));
}

void WSJTXListener::_chiudi() {
    if (m_chiuso) return;
    _stop();
    m_chiuso = true;
    // What arrived before the stop is shown (and auto-added) rather than lost.
    for (const QsoPtr& q : m_ascolto.prendi()) _mostra(q);
    after_cancel(m_job);
    m_job = 0;
}

void WSJTXListener::closeEvent(QCloseEvent* e) {
    _chiudi();
    QWidget::closeEvent(e);
}

}  // namespace zok
