// The DX cluster window's actions that reach outside its table: commands to
// the node and their dialogs, the options dialog, the context menu, tuning
// the rig, filling the Add QSO window, the band map and the mode diagnostics.
#include "gui/dxcluster/dxcluster_window.h"

#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/dxcluster/bandmap_window.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "radio/omnirig.h"
#include "radio/servizio_rig.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

namespace zok {

using namespace dxcluster;

namespace {

const char* const SENZA_QSY = "La sorgente radio attiva non offre il QSY con modo (solo OmniRig).";

QDialog* nuovo_dialogo(QWidget* parent, const QString& titolo, int w, int h, bool fisso) {
    auto* d = new QDialog(parent);
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    d->setWindowTitle(titolo);
    d->setWindowModality(Qt::WindowModal);
    d->setPalette(ThemeManager::tavolozza(true));
    d->setStyleSheet(QStringLiteral(
        "QDialog { background: #0E141B; } QLabel { color: #E2E8F0; background: transparent; }"
        "QLineEdit, QComboBox, QPlainTextEdit { background: #1A202C; color: #E2E8F0; border: 1px solid #2D3748;"
        " border-radius: 3px; padding: 3px; }"
        "QCheckBox { color: #E2E8F0; background: transparent; }"
        "QPushButton { background: #2D3748; color: #E2E8F0; border: none; border-radius: 4px; padding: 5px 12px; }"
        "QPushButton:hover { background: #4A5568; }"
        "QScrollArea, QScrollArea > QWidget > QWidget { background: #0E141B; border: none; }"));
    if (fisso) d->setFixedSize(w, h);
    else d->resize(w, h);
    return d;
}

QLabel* testo(const QString& t, QWidget* parent, const QString& stile = {}) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (!stile.isEmpty()) l->setStyleSheet(stile + QStringLiteral(" background: transparent;"));
    return l;
}

QLineEdit* riga(QVBoxLayout* v, QWidget* d, const QString& etichetta, const QString& ph, const char* nome) {
    v->addWidget(testo(etichetta, d));
    auto* e = new QLineEdit(d);
    e->setPlaceholderText(ph);
    e->setObjectName(QLatin1String(nome));
    v->addWidget(e);
    return e;
}

// A check box whose text wraps: the box and a label that toggles it.
class EtichettaCasella : public QLabel {
public:
    EtichettaCasella(const QString& t, QCheckBox* c, QWidget* parent) : QLabel(t, parent), m_c(c) {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_c->toggle(); }

private:
    QCheckBox* m_c;
};

QCheckBox* casella(QVBoxLayout* v, QWidget* parent, const QString& t) {
    auto* riga = new QHBoxLayout;
    auto* c = new QCheckBox(parent);
    c->setAccessibleName(t);
    riga->addWidget(c, 0, Qt::AlignTop);
    riga->addWidget(new EtichettaCasella(t, c, parent), 1);
    v->addLayout(riga);
    return c;
}

bool numero_decimale(const QString& t) {
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------

QDialog* DXClusterWindow::_aggiungi_server() {
    QDialog* d = nuovo_dialogo(this, T("dxc_add_srv_titolo"), 380, 300, true);
    d->setObjectName(QStringLiteral("dxc_add_server"));
    auto* v = new QVBoxLayout(d);
    v->addWidget(testo(T("dxc_add_srv_head"), d, QStringLiteral("color: #63B3ED; font-weight: bold; font-size: 12pt;")));
    QLineEdit* nome = riga(v, d, T("dxc_srv_nome"), T("dxc_srv_nome_ph"), "srv_nome");
    QLineEdit* host = riga(v, d, T("dxc_srv_host"), T("dxc_srv_host_ph"), "srv_host");
    QLineEdit* porta = riga(v, d, T("dxc_srv_porta"), T("dxc_srv_porta_ph"), "srv_porta");
    auto* bot = new QHBoxLayout;
    auto* salva = new QPushButton(T("dxc_salva"), d);
    salva->setObjectName(QStringLiteral("srv_salva"));
    auto* annulla = new QPushButton(T("dxc_annulla"), d);
    bot->addStretch();
    bot->addWidget(salva);
    bot->addWidget(annulla);
    v->addStretch();
    v->addLayout(bot);
    connect(annulla, &QPushButton::clicked, d, &QDialog::reject);
    connect(salva, &QPushButton::clicked, d, [this, d, nome, host, porta] {
        Nodo n;
        switch (valida_nodo_nuovo(nome->text(), host->text(), porta->text(), &n)) {
        case EsitoNodoNuovo::DatiMancanti:
            prompter().avviso(d, T("dxc_dati_mancanti"), T("dxc_compila_tutto"));
            return;
        case EsitoNodoNuovo::PortaInvalida:
            prompter().avviso(d, T("dxc_porta_invalida"), T("dxc_porta_num"));
            return;
        case EsitoNodoNuovo::Ok:
            break;
        }
        metti_server_custom(_server_custom, n);
        _tutti_server = tutti_server(_server_custom);
        _ricostruisci_menu_server(n.etichetta);
        _salva_server_custom();
        d->accept();
    });
    d->show();
    return d;
}

// ---- commands --------------------------------------------------------------------

QStringList DXClusterWindow::_valori_selezionati() const {
    const QModelIndexList sel = tree->selectionModel() ? tree->selectionModel()->selectedRows() : QModelIndexList{};
    if (sel.isEmpty() || sel.first().row() >= modello->rowCount()) return {};
    const DxSpot& s = modello->riga(sel.first().row()).spot;
    return {s.utc, s.dx, s.freq, s.banda, s.modo, s.spotter, s.commento};
}

QDialog* DXClusterWindow::_apri_invia_spot() {
    if (!_running()) {
        prompter().avviso(this, T("dxc_non_connesso"), T("dxc_connetti_prima"));
        return nullptr;
    }
    QDialog* d = nuovo_dialogo(this, T("dxc_spot_titolo"), 400, 330, true);
    d->setObjectName(QStringLiteral("dxc_invia_spot"));
    auto* v = new QVBoxLayout(d);
    v->addWidget(testo(T("dxc_spot_head"), d, QStringLiteral("color: #63B3ED; font-weight: bold; font-size: 12pt;")));
    v->addWidget(testo(T("dxc_spot_sub"), d, QStringLiteral("color: #8794a3;")));
    QLineEdit* call = riga(v, d, T("dxc_spot_call"), T("sb_owner_ph"), "spot_call");
    QLineEdit* freq = riga(v, d, T("dxc_spot_freq"), T("dxc_freq_ph"), "spot_freq");
    QLineEdit* comm = riga(v, d, T("dxc_spot_comm"), T("dxc_spot_comm_ph"), "spot_comm");
    const QStringList sel = _valori_selezionati();
    if (!sel.isEmpty()) {
        call->setText(sel[1]);
        freq->setText(sel[2]);
    }
    auto* bot = new QHBoxLayout;
    auto* invia = new QPushButton(T("dxc_spot_invia"), d);
    invia->setObjectName(QStringLiteral("spot_invia"));
    auto* annulla = new QPushButton(T("dxc_annulla"), d);
    bot->addStretch();
    bot->addWidget(invia);
    bot->addWidget(annulla);
    v->addStretch();
    v->addLayout(bot);
    connect(annulla, &QPushButton::clicked, d, &QDialog::reject);
    connect(invia, &QPushButton::clicked, d, [this, d, call, freq, comm] {
        const QString c = call->text().trimmed().toUpper(), f = freq->text().trimmed(), k = comm->text().trimmed();
        if (c.isEmpty() || f.isEmpty()) {
            prompter().avviso(d, T("dxc_dati_mancanti"), T("dxc_inserisci_call_freq"));
            return;
        }
        if (!numero_decimale(f)) {
            prompter().avviso(d, T("dxc_freq_invalida"), T("dxc_freq_khz"));
            return;
        }
        const QString errore = m_lettore ? m_lettore->invia(cmd_spot(f, c, k)) : T("dxc_non_connesso");
        if (!errore.isEmpty()) {
            prompter().errore(d, T("dxc_errore"), errore);
            return;
        }
        prompter().informazione(d, T("dxc_spot_inviato"), T("dxc_spot_ok", {{"call", c}, {"freq", f}}));
        d->accept();
    });
    d->show();
    return d;
}

void DXClusterWindow::_invia_comando() {
    const QString t = e_comando->text().trimmed();
    if (t.isEmpty() || !m_lettore) return;
    const QString errore = m_lettore->invia(t);
    if (!errore.isEmpty()) {
        prompter().errore(this, T("dxc_errore"), errore);
        return;
    }
    e_comando->clear();
}

void DXClusterWindow::_richiedi_ultimi_spot() {
    if (!_running()) return;
    m_lettore->invia(cmd_ultimi(om_n_last->currentText(), _opz.filtro_call));  // a failure is ignored
}

// ---- options dialog -----------------------------------------------------------------

QDialog* DXClusterWindow::_apri_menu_opzioni() {
    QDialog* d = nuovo_dialogo(this, T("dxc_opz_titolo"), 400, 600, false);
    d->setObjectName(QStringLiteral("dxc_opzioni"));
    auto* esterno = new QVBoxLayout(d);
    auto* area = new QScrollArea(d);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* corpo = new QWidget(area);
    auto* v = new QVBoxLayout(corpo);
    const QString titolo = QStringLiteral("color: #63B3ED; font-weight: bold;");

    // Bands: a band without an entry gets one, switched off.
    v->addWidget(testo(T("dxc_filtri_banda"), corpo, titolo));
    for (const QString& b : bande_filtro()) {
        bool c = false;
        for (const auto& [nome, on] : _filtri_banda) c = c || nome == b;
        if (!c) _filtri_banda.append({b, false});
    }
    auto* g = new QGridLayout;
    int i = 0;
    for (const QString& b : bande_filtro()) {
        auto* cb = new QCheckBox(b, corpo);
        cb->setObjectName(QStringLiteral("opz_banda_") + b);
        cb->setChecked(_banda_accesa(b));
        connect(cb, &QCheckBox::toggled, this, [this, b](bool on) {
            _imposta_banda(b, on);
            _aggiorna_box_bande();
        });
        g->addWidget(cb, i / 3, i % 3);
        ++i;
    }
    v->addLayout(g);

    v->addWidget(testo(T("dxc_filtro_modo"), corpo, titolo));
    auto* modo = new QComboBox(corpo);
    modo->setObjectName(QStringLiteral("opz_modo"));
    modo->addItems({T("dxc_tutti"), "FT8", "FT4", "CW", "SSB", "RTTY", "PSK"});
    const bool tutti = modo_tutti(_opz.filtro_modo) || _opz.filtro_modo == T("dxc_tutti");
    if (tutti) modo->setCurrentIndex(0);
    else {
        if (modo->findText(_opz.filtro_modo) < 0) modo->addItem(_opz.filtro_modo);
        modo->setCurrentText(_opz.filtro_modo);
    }
    connect(modo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        _opz.filtro_modo = t;
        _aggiorna_box_bande();
    });
    v->addWidget(modo);

    v->addWidget(testo(T("dxc_filtro_call"), corpo, titolo));
    auto* fc = new QLineEdit(_opz.filtro_call, corpo);
    fc->setObjectName(QStringLiteral("opz_filtro_call"));
    fc->setPlaceholderText(T("dxc_filtro_call_ph"));
    connect(fc, &QLineEdit::textChanged, this, [this](const QString& t) {
        _opz.filtro_call = t;
        _aggiorna_watch_chips();
    });
    v->addWidget(fc);
    v->addWidget(testo(T("dxc_filtro_call_hint"), corpo, QStringLiteral("color: #8794a3; font-size: 8pt;")));

    struct Interruttore {
        const char* chiave;
        bool Opzioni::*campo;
        bool indice;
    };
    const Interruttore interruttori[] = {
        {"dxc_evidenzia_dxcc", &Opzioni::evidenzia_nuovi, true}, {"dxc_evidenzia_slot", &Opzioni::evidenzia_slot, true},
        {"dxc_notifica_dxcc", &Opzioni::notifica_dxcc, false},   {"dxc_suono_dxcc", &Opzioni::suono_dxcc, false},
        {"dxc_auto_riconn", &Opzioni::auto_riconnetti, false},   {"dxc_autostart", &Opzioni::autostart, false},
        {"dxc_qsy_dblclick", &Opzioni::qsy_dblclick, false},     {"dxc_dig_usbd", &Opzioni::dig_come_usbd, false},
        {"dxc_bandplan", &Opzioni::usa_bandplan, false},
    };
    v->addSpacing(6);
    for (const Interruttore& s : interruttori) {
        QCheckBox* cb = casella(v, corpo, T(s.chiave));
        cb->setObjectName(QLatin1String(s.chiave));
        cb->setChecked(_opz.*s.campo);
        const auto campo = s.campo;
        const bool indice = s.indice;
        connect(cb, &QCheckBox::toggled, this, [this, campo, indice](bool on) {
            _opz.*campo = on;
            if (indice) _carica_dxcc_log();
        });
    }
    auto* diag = new QPushButton(T("dxc_diag_modi"), corpo);
    diag->setObjectName(QStringLiteral("opz_diag"));
    connect(diag, &QPushButton::clicked, this, [this] { _diagnostica_modi(); });
    v->addSpacing(6);
    v->addWidget(diag);
    v->addWidget(testo(T("dxc_filtri_nota") + u'\n' + T("dxc_dblclick_nota"), corpo, QStringLiteral("color: #8794a3;")));
    v->addStretch();
    area->setWidget(corpo);
    esterno->addWidget(area, 1);
    auto* chiudi = new QPushButton(T("dxc_chiudi"), d);
    chiudi->setObjectName(QStringLiteral("opz_chiudi"));
    chiudi->setFixedWidth(120);
    connect(chiudi, &QPushButton::clicked, d, &QDialog::accept);
    esterno->addWidget(chiudi, 0, Qt::AlignHCenter);
    // However it closes, the options reach the profile.
    QPointer<DXClusterWindow> me(this);
    connect(d, &QDialog::finished, this, [me] {
        if (me) me->_salva_opzioni();
    });
    d->show();
    return d;
}

// ---- context menu ------------------------------------------------------------------

void DXClusterWindow::_menu_contestuale(const QPoint& pos) {
    const QModelIndex idx = tree->indexAt(pos);
    if (!idx.isValid()) return;
    tree->selectRow(idx.row());
    QMenu* m = nuovo_menu_volante(this);
    m->setObjectName(QStringLiteral("dxc_menu"));
    aggiungi_voce_volante(m, T("dxc_aggiungi_qso"), this, [this] { _aggiungi_qso_da_spot(); });
    aggiungi_voce_volante(m, T("dxc_qsy_radio"), this, [this] { _qsy_da_spot(); });
    aggiungi_voce_volante(m, T("menu_copia_call"), this, [this] { _copia_call(); });
    m->popup(tree->viewport()->mapToGlobal(pos));
}

void DXClusterWindow::_copia_call() {
    const QStringList v = _valori_selezionati();
    if (!v.isEmpty()) shell().copia_appunti(v[1]);
}

// ---- tuning ------------------------------------------------------------------------

namespace {
// The three outcomes of a QSY, the rig check first. `hz` is worked out after
// the check, as the band map asks. The tuning runs on the rig's worker and
// its outcome is shown when it comes.
void esegui_qsy(DXClusterWindow* w, const std::function<std::optional<qint64>()>& hz, const QString& modo,
                const QString& call, const QString& khz_testo, bool dig, bool bandplan) {
    BrannocApp* app = w->app();
    const std::shared_ptr<RigControl> rig = app ? app->_omnirig : nullptr;
    if (!rig || !rig->disponibile()) {
        prompter().avviso(w, T("dxc_omnirig_no"), T("dxc_omnirig_assente"));
        return;
    }
    try {
        const std::optional<qint64> f = hz();
        if (!f) return;
        if (!rig->come_omnirig()) throw std::runtime_error(SENZA_QSY);
        ServizioRig::di(*app).comanda<bool>(
            rig, [f = *f, modo, dig, bandplan](RigControl& r) { return r.come_omnirig()->qsy(f, modo, dig, bandplan); },
            w, [w, call, khz_testo](const EsitoRig<bool>& e) {
                if (!e.ok) {
                    prompter().errore(w, T("dxc_errore"), e.errore);
                } else if (e.valore) {
                    w->lbl_stato->setText(T("dxc_qsy_fatto", {{"call", call}, {"freq", khz_testo}}));
                    w->lbl_stato->setStyleSheet(QStringLiteral("color: #48BB78; background: transparent;"));
                } else {
                    prompter().avviso(w, T("dxc_omnirig_no"), T("dxc_qsy_errore"));
                }
            });
    } catch (const std::exception& e) {
        prompter().errore(w, T("dxc_errore"), testo_errore(e));
    } catch (...) {
        prompter().errore(w, T("dxc_errore"), QStringLiteral("errore sconosciuto"));
    }
}
}  // namespace

void DXClusterWindow::_qsy_da_spot() {
    const QStringList v = _valori_selezionati();
    if (v.isEmpty()) return;
    const std::optional<qint64> hz = khz_a_hz(v[2]);
    if (!hz) return;
    esegui_qsy(this, [hz] { return hz; }, v[4], v[1], v[2], _opz.dig_come_usbd, _opz.usa_bandplan);
}

void DXClusterWindow::_qsy_v(double khz, const QString& modo, const QString& call, const QString& khz_testo) {
    // The Hz from the entry's number, not from its one-decimal text.
    esegui_qsy(
        this, [khz] { return khz_a_hz(QString::number(khz, 'f', 6)); }, modo, call,
        khz_testo.isEmpty() ? QString::number(khz, 'f', 1) : khz_testo, _opz.dig_come_usbd, _opz.usa_bandplan);
}

// ---- Add QSO -----------------------------------------------------------------------

void DXClusterWindow::_aggiungi_qso_da_spot() {
    const QStringList v = _valori_selezionati();
    if (v.isEmpty()) return;
    if (_opz.qsy_dblclick) {
        try {
            _qsy_da_spot();
        } catch (...) {
            nota_eccezione(zok_live(), "QSY from a spot");
        }
    }
    _apri_valori(v, false);
}

void DXClusterWindow::_apri_valori(const QStringList& valori, bool) {
    try {
        if (!m_app) throw std::runtime_error("finestra principale assente");
        if (AddQsoWindow* w = m_app->_aggiungi_qso_dlg) {
            _precompila(valori);
            w->show();
            w->raise();
            w->activateWindow();
            if (w->_aq_call) w->_aq_call->setFocus();
            return;
        }
        m_app->apri_aggiungi_qso();
        QPointer<DXClusterWindow> me(this);
        after(this, 300, [me, valori] {
            if (me) me->_precompila(valori);
        });
    } catch (const std::exception& e) {
        prompter().errore(this, T("dxc_errore"), testo_errore(e));
    } catch (...) {
        prompter().errore(this, T("dxc_errore"), QStringLiteral("errore sconosciuto"));
    }
}

void DXClusterWindow::_precompila(const QStringList& valori) {
    try {
        if (!m_app || valori.size() < 5) return;
        AddQsoWindow* w = m_app->_aggiungi_qso_dlg;
        if (!w) return;
        if (!valori[1].isEmpty() && w->_aq_call) w->_aq_call->setText(valori[1]);
        if (!valori[2].isEmpty() && w->_aq_freq)
            if (const auto mhz = khz_a_mhz_testo(valori[2])) w->_aq_freq->setText(*mhz);
        if (!valori[3].isEmpty() && w->_aq_var_banda) w->_aq_var_banda->set(valori[3].toLower());
        if (!valori[4].isEmpty() && w->_aq_var_modo) w->_aq_var_modo->set(valori[4].toUpper());
    } catch (...) {
        nota_eccezione(zok_live(), "prefill of Add QSO from a spot");
    }
}

// ---- band map ----------------------------------------------------------------------

BandmapWindow* DXClusterWindow::apri_bandmap_finestra() {
    if (_bmw) {
        _bmw->show();
        _bmw->raise();
        _bmw->activateWindow();
        return _bmw;
    }
    _bmw = new BandmapWindow(this);
    _bmw->show();
    _bmw->raise();
    return _bmw;
}

void DXClusterWindow::_bandmap_tick() {
    m_job_bandmap = 0;
    if (m_chiuso) return;
    try {
        if (_bmw) _bmw->ridisegna();
    } catch (...) {
        nota_eccezione(zok_live(), "band map refresh");
    }
    m_job_bandmap = after(this, 20000, [this] { _bandmap_tick(); });
}

void DXClusterWindow::_bandmap_apri(const VoceBandmap& v) {
    const QString khz = QString::number(v.freq_khz, 'f', 1);
    const QStringList valori = {v.utc, v.dx, khz, v.banda, v.modo, QString(), QString()};
    if (_opz.qsy_dblclick) {
        try {
            _qsy_v(v.freq_khz, v.modo, v.dx, khz);
        } catch (...) {
            nota_eccezione(zok_live(), "QSY from the band map");
        }
    }
    _apri_valori(valori, false);
}

// ---- mode diagnostics --------------------------------------------------------------

QDialog* DXClusterWindow::_diagnostica_modi() {
    RigControl* rig = m_app ? m_app->_omnirig.get() : nullptr;
    if (!rig || !rig->disponibile()) {
        prompter().avviso(this, T("dxc_omnirig_no"), T("dxc_omnirig_assente"));
        return nullptr;
    }
    QDialog* d = nuovo_dialogo(this, T("dxc_diag_modi"), 460, 380, false);
    d->setObjectName(QStringLiteral("dxc_diagnostica"));
    d->setWindowModality(Qt::NonModal);
    auto* v = new QVBoxLayout(d);
    v->addWidget(testo(T("dxc_diag_istruzioni"), d, QStringLiteral("color: #CBD5E0;")));
    auto* box = new QPlainTextEdit(d);
    box->setObjectName(QStringLiteral("diag_testo"));
    box->setReadOnly(true);
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(12);
    box->setFont(f);
    v->addWidget(box, 1);
    auto* leggi = new QPushButton(T("dxc_diag_leggi"), d);
    leggi->setObjectName(QStringLiteral("diag_leggi"));
    auto* ini = new QPushButton(T("dxc_diag_ini"), d);
    ini->setObjectName(QStringLiteral("diag_ini"));
    auto* chiudi = new QPushButton(T("dxc_chiudi"), d);
    auto* bot = new QHBoxLayout;
    bot->addWidget(leggi);
    bot->addWidget(ini);
    bot->addStretch();
    bot->addWidget(chiudi);
    v->addLayout(bot);
    connect(chiudi, &QPushButton::clicked, d, &QDialog::close);
    const auto aggiungi = [box](const QString& t) {
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(t);
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    };
    // The readings run on the rig's worker; each answer is appended when it comes.
    QPointer<BrannocApp> app = m_app;
    connect(leggi, &QPushButton::clicked, d, [app, aggiungi, d] {
        try {
            const std::shared_ptr<RigControl> r = app ? app->_omnirig : nullptr;
            if (!r || !r->come_omnirig()) throw std::runtime_error(SENZA_QSY);
            ServizioRig::di(*app).comanda<QString>(
                r,
                [](RigControl& rc) {
                    OmniRigControl* o = rc.come_omnirig();
                    if (!o->_assicura())
                        return QStringLiteral(
                            "OmniRig non connesso. Verifica che sia avviato e collegato alla radio (RIG1 verde).\n");
                    const EsitoCom m = o->leggi_grezzo(QStringLiteral("Mode"));
                    if (!m.ok) throw std::runtime_error(m.errore.toStdString());
                    const qint64 valore = m.valore.toLongLong();
                    const auto nome = o->get_modo();
                    const auto hz = o->get_freq();
                    const auto st = o->stato();
                    return QStringLiteral("Mode = 0x%1 (%2)  →  %3   freq=%4   [%5]\n")
                        .arg(QString::number(quint32(valore), 16).toUpper().rightJustified(8, u'0'))
                        .arg(valore)
                        .arg(nome ? *nome : QStringLiteral("?"), hz ? QString::number(*hz) : QStringLiteral("—"),
                             st ? *st : QStringLiteral("?"));
                },
                d,
                [aggiungi](const EsitoRig<QString>& e) {
                    aggiungi(e.ok ? e.valore : QStringLiteral("Errore: ") + e.errore + u'\n');
                },
                TipoComando::legge);
        } catch (const std::exception& e) {
            aggiungi(QStringLiteral("Errore: ") + testo_errore(e) + u'\n');
        } catch (...) {
            aggiungi(QStringLiteral("Errore: errore sconosciuto\n"));
        }
    });
    connect(ini, &QPushButton::clicked, d, [app, aggiungi, d] {
        try {
            const std::shared_ptr<RigControl> r = app ? app->_omnirig : nullptr;
            if (!r || !r->come_omnirig()) throw std::runtime_error(SENZA_QSY);
            ServizioRig::di(*app).comanda<EsitoDiagnostica>(
                r, [](RigControl& rc) { return rc.come_omnirig()->diagnostica_ini(); }, d,
                [aggiungi](const EsitoRig<EsitoDiagnostica>& e) {
                    if (e.ok && e.valore.ok)
                        aggiungi(QStringLiteral("\n=== Configurazione OmniRig (.ini) ===\n") + e.valore.testo + u'\n');
                    else
                        aggiungi(QStringLiteral("Errore .ini: ") + (e.ok ? e.valore.testo : e.errore) + u'\n');
                },
                TipoComando::legge);
        } catch (const std::exception& e) {
            aggiungi(QStringLiteral("Errore .ini: ") + testo_errore(e) + u'\n');
        } catch (...) {
            aggiungi(QStringLiteral("Errore .ini: errore sconosciuto\n"));
        }
    });
    d->show();
    return d;
}

}  // namespace zok
