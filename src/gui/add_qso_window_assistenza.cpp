// The Add QSO window's call assistance: the previous-QSO panel, the country
// and zones from the call, the callsign lookups and the satellite leg.
#include "gui/add_qso_window.h"
#include "gui/contest/contest_aq.h"

#include "config.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/widgets.h"
#include "net/lookup.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/diagnostica.h"
#include "utils/dxcc.h"
#include "utils/indice_nominativi.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace zok {

namespace {
QString colore(const theme::Token& t) { return QString::fromLatin1(aspetto_scuro() ? t.scuro : t.chiaro); }
}  // namespace

QWidget* AddQsoWindow::_crea_pannello_b4() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("aq_pannello_b4"));
    w->resize(360, w->height());
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(8, 4, 4, 4);
    b4_header = new QFrame(w);
    b4_header->setObjectName(QStringLiteral("aq_b4_header"));
    auto* hv = new QVBoxLayout(b4_header);
    hv->setContentsMargins(10, 6, 10, 6);
    b4_titolo = new QLabel(T("aq_b4_titolo"), b4_header);
    b4_titolo->setTextFormat(Qt::PlainText);  // these three show calls and names from the log
    b4_titolo->setObjectName(QStringLiteral("aq_b4_titolo"));
    QFont ft = b4_titolo->font();
    ft.setPointSize(13);
    ft.setBold(true);
    b4_titolo->setFont(ft);
    hv->addWidget(b4_titolo);
    v->addWidget(b4_header);
    b4_slot = new QLabel(w);
    b4_slot->setTextFormat(Qt::PlainText);
    b4_slot->setObjectName(QStringLiteral("aq_b4_slot"));
    b4_slot->setWordWrap(true);
    b4_slot->setMaximumWidth(320);
    QFont fs = b4_slot->font();
    fs.setPointSize(12);
    fs.setBold(true);
    b4_slot->setFont(fs);
    v->addWidget(b4_slot);
    b4_riepilogo = new QLabel(w);
    b4_riepilogo->setTextFormat(Qt::PlainText);
    b4_riepilogo->setObjectName(QStringLiteral("aq_b4_riepilogo"));
    b4_riepilogo->setWordWrap(true);
    b4_riepilogo->setMaximumWidth(320);
    QFont fr = b4_riepilogo->font();
    fr.setPointSize(11);
    b4_riepilogo->setFont(fr);
    b4_riepilogo->setStyleSheet(QStringLiteral("color:#5EA0E0;"));
    v->addWidget(b4_riepilogo);
    b4_lista = new QListWidget(w);
    b4_lista->setObjectName(QStringLiteral("aq_b4_lista"));
    b4_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    b4_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont fm(QStringLiteral("Consolas"));
    fm.setStyleHint(QFont::Monospace);
    fm.setPointSize(11);
    b4_lista->setFont(fm);
    b4_lista->viewport()->setCursor(Qt::PointingHandCursor);
    connect(b4_lista, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { _qb_click(b4_lista->row(it) + 1); });
    v->addWidget(b4_lista, 1);
    _aggiorna_qso_before({});
    return w;
}

const IndiceNominativi& AddQsoWindow::_indice() { return IndiceNominativiLog::di(m_app._area).indice(); }

void AddQsoWindow::_aggiorna_qso_before(const QString& call) {
    if (!b4_lista) return;
    if (_modo == u"contest") {  // the contest panel takes the side pane
        if (_contest) _contest->_contest_panel(call);
        return;
    }
    b4_lista->clear();
    try {
        const QString c = call.trimmed().toUpper();
        const QsoList della_stazione = c.size() >= 3 ? _indice().trova(c) : QsoList{};
        const PannelloPrecedenti p =
            pannello_precedenti(c, della_stazione, _aq_var_banda->get(), _aq_var_modo->get());
        _qb_rows = p.rows;
        b4_titolo->setText(p.titolo);
        b4_titolo->setStyleSheet(QStringLiteral("color:%1;").arg(p.colore_titolo));
        b4_slot->setText(p.testo_slot);
        if (p.slot == PannelloPrecedenti::Slot::Doppio)
            b4_slot->setStyleSheet(QStringLiteral("color:#ffffff;background:#C53030;border-radius:6px;padding:4px;"));
        else
            b4_slot->setStyleSheet(QStringLiteral("color:#48BB78;background:transparent;padding:4px;"));
        b4_slot->setVisible(!p.testo_slot.isEmpty());
        b4_riepilogo->setText(p.riepilogo);
        b4_riepilogo->setVisible(!p.riepilogo.isEmpty());
        b4_lista->addItems(p.righe);
    } catch (...) {
        nota_eccezione(zok_gui(), "worked-before panel");
    }
}

void AddQsoWindow::_qb_click(int riga) {
    try {
        if (riga < 1 || riga > _qb_rows.size()) return;
        const QsoPtr q = _qb_rows[riga - 1];
        const QsoList& attivi = m_app._qsos_attivi();
        for (qsizetype i = 0; i < attivi.size(); ++i)
            if (attivi[i] == q) {
                if (_apri_editor)
                    _apri_editor(int(i));
                else
                    m_app.apri_editor_qso(int(i));
                return;
            }
    } catch (...) {
        nota_eccezione(zok_gui(), "opening a worked-before QSO");
    }
}

void AddQsoWindow::_su_cambio_call() {
    _aggiorna_qso_before(_aq_call->text());
    if (!_country_auto) return;
    // A call with no entity (an unknown prefix, an emptied entry) takes back
    // what the fill wrote for the call before it.
    const QString c = _aq_call->text().trimmed();
    std::optional<CampiPaese> trovato;
    if (!c.isEmpty())
        if (const auto m = dxcc_da_nominativo(QStringView(c))) {
            const auto [cq, itu] = _zone_da_paese(QString(m->entita), QString(m->dxcc));
            trovato = CampiPaese{QString(m->entita), cq, itu};
        }
    _applica_paese(riempi_paese({_aq_country->text(), e_cqz->text(), e_ituz->text()}, m_paese_scritto, trovato));
}

void AddQsoWindow::_riempi_zone(const QString& country, const QString& dxcc) {
    // The zones only: the country entry keeps what it holds.
    const auto [cq, itu] = _zone_da_paese(country, dxcc);
    const CampiPaese ora{_aq_country->text(), e_cqz->text(), e_ituz->text()};
    RiempimentoPaese r = riempi_paese(ora, {QString(), m_paese_scritto.cqz, m_paese_scritto.ituz},
                                      CampiPaese{ora.country, cq, itu});
    r.scritti.country = m_paese_scritto.country == ora.country ? m_paese_scritto.country : QString();
    _applica_paese(r);
}

void AddQsoWindow::_applica_paese(const RiempimentoPaese& r) {
    const std::pair<QLineEdit*, QString> campi[] = {
        {_aq_country, r.campi.country}, {e_cqz, r.campi.cqz}, {e_ituz, r.campi.ituz}};
    for (const auto& [e, testo] : campi)
        if (e->text() != testo) e->setText(testo);
    m_paese_scritto = r.scritti;
}

void AddQsoWindow::_aq_lookup(const QString& source) {
    const QString call = _aq_call->text().trimmed().toUpper();
    if (call.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("ed_call_vuoto"));
        return;
    }
    ProfileRecord prof = ProfileRecord::object();
    try {
        if (m_app.profilo_attivo) {
            const Profili p = m_app._carica_profili();
            const auto it = p.find(m_app.profilo_attivo->toStdString());
            if (it != p.end() && it->is_object()) prof = *it;
        }
    } catch (...) {
        nota_eccezione(zok_gui(), "profile for the lookup");
    }
    auto leggi = [&](const char* k) {
        const auto it = prof.find(k);
        return (it != prof.end() && it->is_string()) ? QString::fromStdString(it->get<std::string>()).trimmed()
                                                      : QString();
    };
    const bool qrz = source == u"qrz";
    const QString titolo = qrz ? QStringLiteral("QRZ") : QStringLiteral("HAMQTH");
    const QString utente = leggi(qrz ? "qrz_username" : "hamqth_username");
    const QString password = leggi(qrz ? "qrz_password" : "hamqth_password");
    std::unique_ptr<ClientLookup> client;
    try {
        client = crea_client_lookup(qrz ? ServizioLookup::QRZ : ServizioLookup::HamQTH, utente, password);
    } catch (const std::exception& e) {
        prompter().errore(this, qrz ? QStringLiteral("QRZ") : QStringLiteral("HamQTH"), QString::fromUtf8(e.what()));
        return;
    }
    if (!client) {
        prompter().errore(this, qrz ? QStringLiteral("QRZ") : QStringLiteral("HamQTH"),
                          T("cmd_non_disponibile",
                            {{"comando", nome_client_lookup(qrz ? ServizioLookup::QRZ : ServizioLookup::HamQTH)}}));
        return;
    }
    if (utente.isEmpty() || password.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T(qrz ? "qrz_no_config" : "hqth_no_config"));
        return;
    }
    if (m_lookup.attivo()) return;  // a second press while one runs
    // On a worker; the answer fills the form only while it still holds that call.
    m_lookup = cerca_stazione(this, std::shared_ptr<ClientLookup>(std::move(client)), call,
                              [this, titolo, call](const EsitoLookup& esito) {
                                  if (m_chiusa || _aq_call->text().trimmed().toUpper() != call) return;
                                  _aq_applica_lookup(titolo, esito);
                              });
}

void AddQsoWindow::_aq_applica_lookup(const QString& titolo, const EsitoLookup& esito) {
    if (esito.second) {
        if (*esito.second == LOOKUP_NOT_FOUND)
            prompter().informazione(this, titolo, T("lookup_non_trovato"));
        else
            prompter().errore(this, titolo, *esito.second);
        return;
    }
    const LookupRecord& r = esito.first;
    auto val = [&](const char* k) { return r.value(QString::fromLatin1(k)).trimmed(); };
    const QString country = val("country");
    if (!country.isEmpty()) {
        _country_auto = false;
        _aq_country->setText(country);
    }
    const std::pair<const char*, QLineEdit*> campi[] = {{"grid", e_locator}, {"name", e_nome}, {"qth", e_qth},
                                                        {"cq", e_cqz},       {"itu", e_ituz}, {"state", e_state}};
    for (const auto& [k, e] : campi)
        if (!val(k).isEmpty()) e->setText(val(k));
    _riempi_zone(country);
}

// --- satellite leg ---

void AddQsoWindow::_imposta_stato_sat(const QString& testo, const QString& col) {
    lbl_sat_status->setText(testo);
    lbl_sat_status->setStyleSheet(QStringLiteral("color:%1;").arg(col));
    lbl_sat_status->setVisible(!testo.isEmpty());  // _sat_status_vis
}

void AddQsoWindow::_mostra_rx(bool mostra) {
    for (QWidget* w : _rx_widgets) w->setVisible(mostra);
}

void AddQsoWindow::_pulisci_rx() {
    _var_banda_rx->set({});
    e_freq_rx->clear();
    e_sat_mode->clear();
}

void AddQsoWindow::_riempi_rx(const SatelliteInfo& info) {
    _var_banda_rx->set(info.dn_band);
    e_freq_rx->setText(info.dn_freq);
    e_sat_mode->setText(info.mode);
}

void AddQsoWindow::_verifica_satellite() {
    const UltimiAq u = m_app._addqso_ultimi.value_or(UltimiAq{});
    const EsitoSatellite r = verifica_satellite(_aq_sat->text(), u.sat);
    if (r.nuovo_testo) _aq_sat->setText(*r.nuovo_testo);
    if (r.banda) _aq_var_banda->set(*r.banda);
    if (r.freq) {
        _aq_freq->setText(*r.freq);
        _radio_sync_form();
    }
    switch (r.tipo) {
    case EsitoSatellite::Tipo::Vuoto:
        _imposta_stato_sat({}, QStringLiteral("grey"));
        break;
    case EsitoSatellite::Tipo::Tabella:
    case EsitoSatellite::Tipo::Noto:
        _imposta_stato_sat(r.stato, colore(theme::OK_TEXT));
        break;
    case EsitoSatellite::Tipo::Sconosciuto:
        _imposta_stato_sat(r.stato, colore(theme::WARN_TEXT));
        break;
    }
    if (r.rx) {
        _riempi_rx(*r.rx);
        _mostra_rx(true);
    } else {
        _pulisci_rx();
        _mostra_rx(false);
    }
}

}  // namespace zok
