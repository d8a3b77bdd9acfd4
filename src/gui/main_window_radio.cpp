// The rig status bar: its poll, its two buttons, the switch of the active rig
// source, and filling the Add QSO window from a rig reading.
#include "gui/main_window.h"

#include "gui/dialogs/radio_settings.h"
#include "gui/add_qso_window.h"
#include "gui/theme_manager.h"
#include "radio/barra_radio.h"
#include "radio/servizio_rig.h"
#include "utils/diagnostica.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zok {

namespace {

QString px(int n) { return QStringLiteral("font-size: %1px;").arg(n); }
const QString GRASSETTO = QStringLiteral("font-weight: bold;");

void testo(QLabel* l, const QString& t) {
    if (l && l->text() != t) l->setText(t);
}

// A widget's fixed style, also kept across appearance switches; set only when it changes.
void stile(QWidget* w, const QString& css) {
    if (!w || w->styleSheet() == css) return;
    theme_manager().registra(w, [css](bool) { return css; });
}

QString colore(const QString& c) { return QStringLiteral("color: %1;").arg(c); }

void mostra_barra(BrannocApp& app, const StatoBarra& s) {
    auto passo = [](auto&& f) {
        try {
            f();
        } catch (...) {
            nota_eccezione(zok_rig(), "rig bar display step");
        }
    };
    passo([&] { stile(app.sb_radio_dot, colore(s.colore_punto) + px(12)); });
    passo([&] {
        testo(app.sb_radio_nome, s.nome);
        stile(app.sb_radio_nome, colore(s.colore_punto) + px(10) + GRASSETTO);
    });
    passo([&] {
        testo(app.sb_radio_freq, s.freq);
        stile(app.sb_radio_freq, colore(s.colore_freq) + px(24) + GRASSETTO);
    });
    passo([&] { testo(app.sb_radio_mode, s.modo); });
    passo([&] { testo(app.sb_radio_band, s.banda); });
    passo([&] {
        testo(app.sb_radio_split, s.badge);
        const QString fondo = s.badge_sfondo.isEmpty() ? QStringLiteral("background: transparent;")
                                                       : QStringLiteral("background: %1;").arg(s.badge_sfondo);
        stile(app.sb_radio_split, QStringLiteral("color: white; border-radius: 4px;") + fondo + px(10) + GRASSETTO);
    });
    passo([&] {
        stile(app.sb_btn_split, QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                               " border-radius: 5px; font-size: 11px; font-weight: bold; }"
                                               "QPushButton:hover { background: %2; }")
                                    .arg(s.btn_split_sfondo, s.btn_split_sotto));
    });
    passo([&] {
        if (!app.sb_radio_sep || !app.sb_radio_lbl_b || !app.sb_radio_vfob) return;
        if (s.mostra_b) {
            testo(app.sb_radio_vfob, s.b_testo);
            stile(app.sb_radio_vfob, colore(s.b_colore) + px(16) + GRASSETTO);
            testo(app.sb_radio_lbl_b, s.b_didascalia);
            stile(app.sb_radio_lbl_b, colore(s.b_colore_didascalia) + px(9) + GRASSETTO);
            testo(app.sb_radio_lbl_a, s.a_didascalia);
            if (app.sb_radio_sep->isHidden()) {
                // After the band, in this order.
                if (auto* r = app._radiobar ? qobject_cast<QBoxLayout*>(app._radiobar->layout()) : nullptr;
                    r && r->indexOf(app.sb_radio_sep) < 0) {
                    const int dopo = r->indexOf(app.sb_radio_band) + 1;
                    r->insertWidget(dopo, app.sb_radio_sep);
                    r->insertWidget(dopo + 1, app.sb_radio_lbl_b);
                    r->insertWidget(dopo + 2, app.sb_radio_vfob);
                }
                app.sb_radio_sep->show();
                app.sb_radio_lbl_b->show();
                app.sb_radio_vfob->show();
            }
        } else {
            if (!app.sb_radio_sep->isHidden()) {
                app.sb_radio_sep->hide();
                app.sb_radio_lbl_b->hide();
                app.sb_radio_vfob->hide();
            }
            testo(app.sb_radio_lbl_a, QStringLiteral("VFO-A"));
        }
    });
}

bool disponibile_sicuro(const std::shared_ptr<RigControl>& rig) {
    try {
        return rig && rig->disponibile();
    } catch (...) {
        nota_eccezione(zok_rig(), "rig availability check");
        return false;
    }
}

// What one poll read: `l` is the worker's reading of an available source, or
// none when there is no available source (no rig call is made then).
LetturaBarra lettura_barra(BrannocApp& app, const LetturaRig* l) {
    LetturaBarra b;
    b.backend = app._radio_backend;
    b.scuro = theme_manager().scuro();
    if (l) {
        b.disponibile = true;
        b.a = l->a;
        b.b = l->b;
        b.modo = l->modo;
        b.guasto = l->guasto_freq || l->guasto_modo;
        // The name is asked only while none is cached; an empty answer is not kept.
        if (l->nome_chiesto && !app._radio_nome_cache && l->nome && !l->nome->isEmpty()) app._radio_nome_cache = *l->nome;
        if (l->split_chiesto && !l->guasto_split) b.split = l->split;
    }
    b.nome_cache = app._radio_nome_cache;
    return b;
}

// The bar's requests for readings, kept with the main window.
LettoreRig& lettore_barra(BrannocApp& app) {
    static const QString NOME = QStringLiteral("zok_lettore_barra");
    if (auto* l = app.findChild<LettoreRig*>(NOME, Qt::FindDirectChildrenOnly)) return *l;
    auto* l = new LettoreRig(&app);
    l->setObjectName(NOME);
    return *l;
}

// Fills the handles the window has; a missing one is skipped, any failure ends the fill.
void riempi_aq(AddQsoWindow& w, const RiempimentoAq& r) {
    try {
        if (w._aq_freq) {
            w._aq_freq->clear();
            w._aq_freq->setText(r.freq);
        }
        if (r.banda && w._aq_var_banda) w._aq_var_banda->set(*r.banda);
        if (r.modo && w._aq_var_modo) w._aq_var_modo->set(*r.modo);
        if (w._aq_call) w._aq_call->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        nota_eccezione(zok_rig(), "fill of Add QSO from the rig");
    }
}

// Keeps the poll's state and shows it.
void applica_barra(BrannocApp& app, const StatoBarra& s) {
    app._radio_nome_cache = s.nome_cache;
    app._radiobar_rx_calc = s.rx_calc;
    if (s.ultimo) app._radiobar_ultimo = *s.ultimo;
    try {
        mostra_barra(app, s);
    } catch (...) {
        nota_eccezione(zok_rig(), "rig bar display");
    }
}

}  // namespace

void BrannocApp::_arma_barra_radio(int ms) {
    // A single-shot timer: starting it again replaces the pending poll.
    if (_radiobar_job && !m_chiusura_confermata) _radiobar_job->start(ms);
}

void BrannocApp::_aggiorna_barra_radio() {
    if (m_chiusura_confermata) return;
    if (!_radiobar || !sb_radio_freq) {
        _arma_barra_radio(RADIOBAR_PERIODO_MS);
        return;
    }
    LettoreRig& lettore = lettore_barra(*this);
    const std::shared_ptr<RigControl> rig = _omnirig;
    if (!disponibile_sicuro(rig)) {
        lettore.abbandona();
        try {
            applica_barra(*this, stato_barra(lettura_barra(*this, nullptr)));
        } catch (...) {
            nota_eccezione(zok_rig(), "rig bar reading");
            _radiobar_ultimo.clear();
        }
        _arma_barra_radio(RADIOBAR_PERIODO_MS);
        return;
    }
    // The rig is read on its worker; the poll ends when the reading is here,
    // and the next one is armed then (unless a click armed one meanwhile).
    lettore.chiedi(ServizioRig::di(*this), rig, !_radio_nome_cache, [this, rig](const LetturaRig& l) {
        if (m_chiusura_confermata) return;
        // A reading of a source switched away from meanwhile is not shown.
        if (_omnirig == rig) {
            try {
                applica_barra(*this, stato_barra(lettura_barra(*this, &l)));
            } catch (...) {
                nota_eccezione(zok_rig(), "rig bar reading");
                _radiobar_ultimo.clear();
            }
        }
        if (_radiobar_job && !_radiobar_job->isActive()) _arma_barra_radio(RADIOBAR_PERIODO_MS);
    });
}

namespace {

// A bar button's action, queued on the available rig's worker (its result and
// failures are not read); true when the rig was available.
template <class Azione>
bool su_rig_disponibile(BrannocApp& app, const std::shared_ptr<RigControl>& rig, Azione azione) {
    if (!disponibile_sicuro(rig)) return false;
    ServizioRig::di(app).comanda<bool>(rig, [azione](RigControl& r) {
        azione(r);
        return true;
    });
    return true;
}

}  // namespace

void BrannocApp::_radio_vfo_swap() {
    if (su_rig_disponibile(*this, _omnirig, [](RigControl& r) { r.vfo_swap(); }))
        _arma_barra_radio(RADIOBAR_DOPO_CLIC_MS);
}

void BrannocApp::_radio_toggle_split() {
    if (su_rig_disponibile(*this, _omnirig, [](RigControl& r) { r.toggle_split(); }))
        _arma_barra_radio(RADIOBAR_DOPO_CLIC_MS);
}

void BrannocApp::_imposta_backend_radio(const QString& backend, const QString& porta_sdr) {
    const std::shared_ptr<RigControl> prima = _omnirig;
    _radio_backend = backend;
    if (backend == u"sdrconsole") {
        // One object for the whole run. The new port holds at once; the old
        // one is closed by the source's worker before its next exchange.
        if (!_sdrconsole)
            _sdrconsole = std::make_shared<SDRConsoleControl>(porta_sdr.isEmpty() ? QStringLiteral("COM11") : porta_sdr);
        else if (!porta_sdr.isEmpty())
            _sdrconsole->prenota_porta(porta_sdr);
        _omnirig = _sdrconsole;
    } else {
        _omnirig = _omnirig_reale;
    }
    _radio_nome_cache.reset();
    // The source left behind: its worker ends once idle, releasing its port
    // or COM objects (a live display still reading it starts a new one). A
    // bar reading still waited for from it is dropped and the bar polls anew.
    if (prima && prima != _omnirig) ServizioRig::di(*this).congeda(prima);
    if (LettoreRig& l = lettore_barra(*this); l.in_attesa()) {
        l.abbandona();
        _arma_barra_radio(0);
    }
}

void BrannocApp::_logga_da_barra_radio() {
    if (!hz_di(_radiobar_ultimo)) return;
    _display_ultimo = _radiobar_ultimo;
    _logga_da_display();
}

void BrannocApp::_logga_da_display() {
    try {
        if (!hz_di(_display_ultimo)) return;
        // The open Add QSO window (not raised), else a new one.
        if (!zok::winfo_exists(_aggiungi_qso_dlg) || !_aggiungi_qso_dlg->isVisible()) apri_aggiungi_qso();
        const QPointer<AddQsoWindow> dlg = _aggiungi_qso_dlg;
        if (!dlg) return;
        after(300, [this, dlg] {
            // The reading as it is now: the live display may have replaced it.
            const auto r = riempimento_aq(_display_ultimo);
            if (dlg && r) riempi_aq(*dlg, *r);
        });
    } catch (...) {
        nota_eccezione(zok_rig(), "log from the rig");
    }
}

void BrannocApp::apri_impostazioni_radio() {
    // A new window on every call.
    auto* w = new RadioSettingsDialog(*this);
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace zok
