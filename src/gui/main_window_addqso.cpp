// The main window's side of the Add QSO window: opening it, its geometry in
// the profile, and the QSOs other windows add from outside.
#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include "gui/add_qso_window.h"
#include "gui/widgets.h"
#include "utils/qso_da_fuori.h"

#include <QGuiApplication>
#include <QScreen>

namespace zok {

void BrannocApp::apri_aggiungi_qso() {
    if (!_addqso_ultimi) _addqso_ultimi = UltimiAq{};
    auto* w = new AddQsoWindow(*this);
    _aggiungi_qso_dlg = w;  // before the form: fillers may look for it at once
    w->_costruisci();
    // On top of the other windows for its first 400 ms only.
    in_primo_piano_per(w, 400);
    w->show();
    w->raise();
    w->activateWindow();
}

QString BrannocApp::_aq_geometria_iniziale() {
    QString geom;
    try {
        if (profilo_attivo) {
            const Profili p = _carica_profili();
            const auto it = p.find(profilo_attivo->toStdString());
            if (it != p.end() && it->is_object()) {
                const auto g = it->find("aq_geom");
                if (g != it->end() && g->is_string()) geom = QString::fromStdString(g->get<std::string>());
            }
        }
    } catch (...) {
        nota_eccezione(zok_gui(), "Add QSO geometry from the profile");
        geom.clear();
    }
    QSize schermo(1920, 1080);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) schermo = s->availableGeometry().size();
    return aq_geometria_iniziale(geom, schermo);
}

void BrannocApp::_aq_salva_geometria(QWidget* finestra) {
    if (!profilo_attivo || !finestra) return;
    try {
        const QRect g = finestra->geometry();
        const QString testo = testo_geometria(g.width(), g.height(), finestra->x(), finestra->y());
        if (testo.isEmpty() || !testo.contains(u'x')) return;
        const std::string valore = testo.toStdString();
        aggiorna_profilo(profili_path, *profilo_attivo, [&](ProfileRecord& p) { p["aq_geom"] = valore; });
    } catch (...) {
        nota_eccezione(zok_gui(), "saving the Add QSO geometry");
    }
}

bool BrannocApp::_aggiungi_qso_da_fuori(const QsoPtr& qso) {
    if (!qso || qso_gia_nel_log(qsos_caricati, *qso)) return false;
    const bool aggiunto = _area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
        bool segnato = false;
        if (!aggiungi_qso_da_fuori(log, filtrati, segnato, qso)) return std::nullopt;
        return CambioLog{CambioLog::Tipo::Inserimento, {qso}};
    });
    _filtro_attivo = false;
    _filtro_rapido.reset();
    _aggiorna_tree();
    return aggiunto;
}

}  // namespace zok
