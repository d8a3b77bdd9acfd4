// The Add QSO window's rig card (poll, initial sync, reading the rig) and the
// insertion of the QSO.
#include "gui/add_qso_window.h"
#include "gui/contest/contest_aq.h"

#include "config.h"
#include "gui/main_window.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "radio/rig_control.h"
#include "radio/servizio_rig.h"
#include "utils/diagnostica.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zok {

QWidget* AddQsoWindow::_crea_scheda_radio() {
    _radio_card = new QFrame(this);
    _radio_card->setObjectName(QStringLiteral("aq_radio_card"));
    _radio_card->setFixedHeight(36);
    auto* h = new QHBoxLayout(_radio_card);
    h->setContentsMargins(10, 0, 6, 0);
    h->setSpacing(14);
    auto crea = [&](const char* nome, int punti, bool mono = false) {
        auto* l = new QLabel(_radio_card);
        l->setObjectName(QString::fromLatin1(nome));
        QFont f = mono ? QFont(QStringLiteral("Consolas")) : l->font();
        if (mono) f.setStyleHint(QFont::Monospace);
        f.setPointSize(punti);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    h->addWidget(new QLabel(QStringLiteral("📻"), _radio_card));
    rc_cat = crea("aq_rc_cat", 10);
    rc_cat->setText(QStringLiteral("CAT: standby"));
    rc_cat->setStyleSheet(QStringLiteral("color:grey;"));
    rc_freq = crea("aq_rc_freq", 14, true);
    rc_freq->setMinimumWidth(150);
    rc_banda = crea("aq_rc_banda", 12);
    rc_modo = crea("aq_rc_modo", 12);
    rc_split = crea("aq_rc_split", 10);
    rc_banda->setMinimumWidth(60);
    rc_modo->setMinimumWidth(60);
    rc_split->setStyleSheet(QStringLiteral("color:#DD6B20;"));
    h->addWidget(rc_cat);
    h->addWidget(rc_freq);
    h->addWidget(rc_banda);
    h->addWidget(rc_modo);
    h->addWidget(rc_split);
    h->addStretch();
    rc_leggi = new QPushButton(QStringLiteral("↻"), _radio_card);
    rc_leggi->setObjectName(QStringLiteral("aq_rc_leggi"));
    rc_leggi->setFixedSize(30, 24);
    connect(rc_leggi, &QPushButton::clicked, this, [this] { _leggi_da_radio(false); });
    h->addWidget(rc_leggi);
    _rig_lettore = new LettoreRig(this);
    return _radio_card;
}

void AddQsoWindow::_radio_sync_form() {
    if (!rc_freq || !_aq_freq) return;
    const QString b = _aq_var_banda->get().toUpper(), m = _aq_var_modo->get().toUpper();
    const QString f = _aq_freq->text().trimmed();
    rc_banda->setText(b.isEmpty() ? QStringLiteral("—") : b);
    rc_modo->setText(m.isEmpty() ? QStringLiteral("—") : m);
    rc_freq->setText(f.isEmpty() ? QStringLiteral("—.—————") : f);
}

namespace {
bool disponibile_sicuro(const std::shared_ptr<RigControl>& rig, bool* guasto = nullptr) {
    try {
        return rig && rig->disponibile();
    } catch (...) {
        nota_eccezione(zok_rig(), "rig availability check");
        if (guasto) *guasto = true;
        return false;
    }
}
}  // namespace

void AddQsoWindow::_radio_poll() {
    _poll_job = 0;
    auto riarma = [this] { _poll_job = after(this, 1000, [this] { _radio_poll(); }); };
    const auto mostra = [this](const EsitoPoll& r) {
        if (r.freq) rc_freq->setText(*r.freq);
        if (r.banda) rc_banda->setText(*r.banda);
        if (r.modo) rc_modo->setText(*r.modo);
        if (r.split) rc_split->setText(*r.split);
        rc_cat->setText(r.cat);
    };
    const std::shared_ptr<RigControl> rig = m_app._omnirig;
    bool guasto = false;
    if (!disponibile_sicuro(rig, &guasto)) {
        try {
            if (guasto) rc_cat->setText(QStringLiteral("○ CAT: non disponibile"));
            else mostra(esito_poll_offline());
        } catch (...) {
            nota_eccezione(zok_rig(), "CAT status of Add QSO");
        }
        riarma();
        return;
    }
    // The reading comes from the rig's worker; the next poll is armed 1000 ms
    // after it is shown, whatever happened.
    if (!_rig_lettore) _rig_lettore = new LettoreRig(this);
    _rig_lettore->chiedi(ServizioRig::di(m_app), rig, false, [this, rig, mostra, riarma](const LetturaRig& l) {
        // A reading of a source switched away from meanwhile is not shown.
        if (m_app._omnirig == rig) {
            try {
                const EsitoPoll r = esito_poll(l, _ultima_coppia, _modo == u"live");
                mostra(r);
                // The fill writes its own status line; the poll's stays on the card.
                if (r.riempi) _leggi_da_radio(true, r.cat);
            } catch (...) {
                nota_eccezione(zok_rig(), "rig reading of Add QSO");
                rc_cat->setText(QStringLiteral("○ CAT: non disponibile"));
            }
        }
        riarma();
    });
}

void AddQsoWindow::_sync_iniziale(int tentativo) {
    _sync_job = 0;
    if (_modo != u"live") return;
    if (disponibile_sicuro(m_app._omnirig)) {
        try {
            _leggi_da_radio(true);
        } catch (...) {
            nota_eccezione(zok_rig(), "first rig reading of Add QSO");
        }
        return;
    }
    if (tentativo < 7) _sync_job = after(this, 500, [this, tentativo] { _sync_iniziale(tentativo + 1); });
}

void AddQsoWindow::_leggi_da_radio(bool silent, const std::optional<QString>& stato_dopo) {
    const std::shared_ptr<RigControl> rig = m_app._omnirig;
    if (!disponibile_sicuro(rig)) {
        if (!silent) prompter().avviso(this, T("dxc_omnirig_no"), T("dxc_omnirig_assente"));
        return;
    }
    // One read of each kind at a time: a silent one waiting fills the form
    // anyway, and a second press while the rig is asked does nothing.
    const int tipo = silent ? 1 : 2;
    if ((_letture_in_corso & tipo) || (silent && _letture_in_corso)) return;
    _letture_in_corso |= tipo;
    ServizioRig::di(m_app).comanda<LetturaRadio>(
        rig, [](RigControl& r) { return leggi_radio(&r); }, this,
        [this, rig, silent, tipo, stato_dopo](const EsitoRig<LetturaRadio>& e) {
            _letture_in_corso &= ~tipo;
            // A reading of a source switched away from meanwhile fills nothing.
            if (m_app._omnirig != rig) return;
            LetturaRadio r;
            if (e.ok) r = e.valore;
            if (r.esito == LetturaRadio::Esito::NonDisponibile) {
                if (!silent) prompter().avviso(this, T("dxc_omnirig_no"), T("dxc_omnirig_assente"));
                return;
            }
            if (r.esito == LetturaRadio::Esito::NessunaFrequenza) {
                if (!silent)
                    prompter().avviso(this, T("dxc_omnirig_no"),
                                      T("aq_radio_no_lettura") + QStringLiteral("\n\n---\n") + r.diagnostica);
                return;
            }
            try {
                _aq_freq->setText(r.mhz);
                if (!r.banda.isEmpty()) _aq_var_banda->set(r.banda);
                rc_cat->setText(r.cat);
                if (r.modo) _aq_var_modo->set(*r.modo);
                _radio_sync_form();
                if (stato_dopo) rc_cat->setText(*stato_dopo);
            } catch (...) {
                nota_eccezione(zok_rig(), "fill of Add QSO from the rig");
            }
        },
        TipoComando::legge);
}

void AddQsoWindow::inserisci() {
    const QString titolo = T("attenzione");
    if (_aq_call->text().trimmed().isEmpty()) {
        prompter().avviso(this, titolo, T("addqso_err_call"));
        return;
    }
    const bool contest = _modo == u"contest";
    if (contest && _contest_nome().trimmed().isEmpty()) {
        prompter().avviso(this, titolo, T("aq_ctst_err_nome"));
        return;
    }
    if (_aq_var_banda->get().trimmed().isEmpty()) {
        prompter().avviso(this, titolo, T("addqso_err_banda"));
        return;
    }
    ModuloQso m;
    m.call = _aq_call->text();
    m.data = e_data->text();
    m.ora = e_ora->text();
    m.banda = _aq_var_banda->get();
    m.freq = _aq_freq->text();
    m.modo = _aq_var_modo->get();
    m.sat = _aq_sat->text();
    m.banda_rx = _var_banda_rx->get();
    m.freq_rx = e_freq_rx->text();
    m.sat_mode = e_sat_mode->text();
    m.locator = e_locator->text();
    m.country = _aq_country->text();
    m.rst_tx = e_rst_tx->text();
    m.rst_rx = e_rst_rx->text();
    m.nome = e_nome->text();
    m.qth = e_qth->text();
    m.cqz = e_cqz->text();
    m.ituz = e_ituz->text();
    m.state = e_state->text();
    if (m_app.entry_owner) m.mio_call = m_app.entry_owner->text();
    if (m_app.entry_details) m.dettagli = m_app.entry_details->text();
    m.contest = contest;
    const QsoPtr q = costruisci_qso(m);
    if (contest) {
        // The contest session takes contest QSOs; the log is not touched.
        if (_contest) _contest->registra_qso(q);
    } else {
        const bool filtro = m_app._filtro_attivo;
        m_app._area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
            bool segnato = false;
            inserisci_nel_log(log, filtrati, filtro, segnato, q);
            return CambioLog{CambioLog::Tipo::Inserimento, {q}};
        });
        m_app._aggiorna_tree();
    }

    UltimiAq u;
    u.banda = q->get(u"band");
    u.freq = q->get(u"freq");
    u.modo = q->get(u"mode");
    u.sat = q->get(u"sat_name");
    m_app._addqso_ultimi = u;
    m_app._addqso_ultima_data = e_data->text();

    for (QLineEdit* e : {_aq_call, _aq_country, e_locator, e_nome, e_qth, e_cqz, e_ituz, e_state}) e->clear();
    _country_auto = true;
    m_paese_scritto = {};
    if (_modo == u"live") {
        _orologio_live = true;
    } else {
        e_data->setText(e_data->text());
        e_ora->setText(adesso_utc().toString(QStringLiteral("HHmmss")));
    }
    ++_n_inseriti;
    lbl_contatore->setText(T("addqso_inseriti", {{"n", _n_inseriti}}));
    _aq_call->setFocus();
}

}  // namespace zok
