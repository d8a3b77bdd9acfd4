// The toolbar strip's two groups of buttons, in the active profile's order.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/toolbar_dialog.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "gui/tooltip.h"
#include "gui/wrap_toolbar.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include <QPushButton>

namespace zok {

namespace {

struct VoceToolbar {
    const char* id;
    const char* breve;  // emoji prefix, a blank, the short text
    void (BrannocApp::*comando)();
    const char* tip;
};

const VoceToolbar TB1[] = {
    {"apri_adif", "📂 Apri", &BrannocApp::sfoglia_file, "Apri file ADIF  Ctrl+O"},
    {"importa_adif", "📥 Importa ADIF", &BrannocApp::importa_adif_intelligente, "Importa/unisci ADIF nel log"},
    {"esporta_adif", "📤 Esporta ADIF", &BrannocApp::esporta_adif, "Esporta il log su file ADIF (copia)"},
    {"unisci", "🔗 Unisci", &BrannocApp::apri_unisci, "Unisci più file ADIF"},
    {"importa_cbr", "🏁 Da CBR", &BrannocApp::importa_cbr, "Importa Cabrillo"},
    {"salva_adif", "💾 Salva", &BrannocApp::salva_adif, "Salva ADIF  Ctrl+S"},
    {"aggiungi_qso", "📻 Aggiungi QSO", &BrannocApp::apri_aggiungi_qso, "Inserisci QSO  Ctrl+N"},
    {"filtri_qso", "⚗ Filtri", &BrannocApp::apri_filtri, "Filtra QSO"},
    {"duplicati", "🔍 Dupe Check", &BrannocApp::apri_duplicati, "Dupe Check"},
    {"deduci_country", "🌐 Country", &BrannocApp::deduci_country_da_nominativo, "Deduci Country dal prefisso"},
};
const char* const ORDINE1[] = {"apri_adif",    "importa_adif", "unisci",     "importa_cbr", "salva_adif",
                               "esporta_adif", "aggiungi_qso", "filtri_qso", "duplicati",   "deduci_country"};

const VoceToolbar TB2[] = {
    {"genera_pdf", "📄 Genera PDF", &BrannocApp::processa_e_salva, "Genera PDF  Ctrl+P"},
    {"esporta_csv", "📊 CSV", &BrannocApp::esporta_csv, "Esporta CSV"},
    {"esporta_html", "🌐 HTML", &BrannocApp::esporta_html, "Esporta HTML Web"},
    {"esporta_excel", "📗 Excel", &BrannocApp::esporta_excel, "Esporta Excel"},
    {"qsl_card", "📮 Stampa Etichette", &BrannocApp::apri_qsl_card, "Stampa etichette QSL"},
    {"grafici", "📊 Grafici", &BrannocApp::apri_grafici, "Grafici attività"},
    {"qsl_designer", "🎨 Card Designer", &BrannocApp::apri_qsl_card_designer, "QSL Card Designer"},
    {"storico", "🕐 Recenti", &BrannocApp::apri_storico, "File recenti"},
    {"dx_cluster", "📡 DX Cluster", &BrannocApp::apri_dx_cluster, "Spot DX in tempo reale"},
};
const char* const ORDINE2[] = {"genera_pdf", "esporta_csv",  "esporta_html", "esporta_excel", "qsl_card",
                               "grafici",    "qsl_designer", "storico",      "dx_cluster"};

template <size_t N, size_t M>
QStringList ordine(const std::optional<QString>& profilo, const QString& path, const char* chiave,
                   const VoceToolbar (&tabella)[N], const char* const (&predefinito)[M]) {
    QStringList def;
    for (const char* id : predefinito) def << QString::fromLatin1(id);
    if (!profilo) return def;
    try {
        const Profili profili = carica_profili(path);
        auto it = profili.find(profilo->toStdString());
        if (it == profili.end() || !it->is_object() || !it->contains(chiave) || !(*it)[chiave].is_array())
            return def;
        QStringList out;
        for (const auto& v : (*it)[chiave]) {
            if (!v.is_string()) continue;
            const QString id = QString::fromStdString(v.get<std::string>());
            const bool noto = std::any_of(std::begin(tabella), std::end(tabella),
                                          [&](const VoceToolbar& t) { return id == QLatin1String(t.id); });
            if (noto && !out.contains(id)) out << id;
        }
        if (out.isEmpty()) return def;
        for (const QString& id : def)
            if (!out.contains(id)) out << id;
        return out;
    } catch (...) {
        nota_eccezione(zok_gui(), "toolbar order from the profile");
        return def;
    }
}

QStringList nascosti(const std::optional<QString>& profilo, const QString& path, const char* chiave) {
    QStringList out;
    if (!profilo) return out;
    try {
        const Profili profili = carica_profili(path);
        auto it = profili.find(profilo->toStdString());
        if (it == profili.end() || !it->is_object() || !it->contains(chiave) || !(*it)[chiave].is_array())
            return out;
        for (const auto& v : (*it)[chiave])
            if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    } catch (...) {
        nota_eccezione(zok_gui(), "toolbar list from the profile");
    }
    return out;
}

constexpr theme::Token C_FACCIA{"#D4DCE6", "#253043"};
constexpr theme::Token C_SOTTO{"#B8C5D4", "#2A2A2A"};
constexpr theme::Token C_TESTO{"#2D3748", "#CBD5E0"};

}  // namespace

QStringList BrannocApp::_ordine_toolbar1() { return ordine(profilo_attivo, profili_path, "toolbar1_ordine", TB1, ORDINE1); }
QStringList BrannocApp::_ordine_toolbar2() { return ordine(profilo_attivo, profili_path, "toolbar2_ordine", TB2, ORDINE2); }

template <size_t N>
static void aggiungi_gruppo(BrannocApp& w, const QStringList& ids, const QStringList& via,
                            const VoceToolbar (&tabella)[N]) {
    auto* strip = static_cast<_WrapToolbar*>(w._toolbar_strip);
    for (const QString& id : ids) {
        if (via.contains(id)) continue;
        const VoceToolbar* v = nullptr;
        for (const VoceToolbar& t : tabella)
            if (id == QLatin1String(t.id)) v = &t;
        if (!v) continue;
        const QString breve = QString::fromUtf8(v->breve);
        const qsizetype spazio = breve.indexOf(u' ');
        const QString prefisso = breve.left(spazio + 1);
        auto* b = new QPushButton(strip);
        b->setFixedHeight(32);
        b->setCursor(Qt::PointingHandCursor);
        theme_manager().registra(b, [](bool d) {
            return QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 5px;"
                                  " font-size: 12px; padding: 0 8px; }"
                                  "QPushButton:hover { background: %2; }")
                .arg(C_FACCIA.per(d), C_SOTTO.per(d), C_TESTO.per(d));
        });
        if (ha_testo(id.toStdString())) w._registra_widget(id, b, prefisso);
        else b->setText(breve);
        _tip(b, QString::fromUtf8(v->tip));
        auto comando = v->comando;
        QObject::connect(b, &QPushButton::clicked, &w, [&w, comando] { (w.*comando)(); });
        strip->aggiungi(b);
        w._toolbar_buttons.insert(id, b);
    }
}

void BrannocApp::_ricostruisci_toolbar1_wrap() {
    if (_tb1_visibili) aggiungi_gruppo(*this, *_tb1_visibili, {}, TB1);
    else aggiungi_gruppo(*this, _ordine_toolbar1(), nascosti(profilo_attivo, profili_path, "toolbar1_disattivati"), TB1);
}

void BrannocApp::_ricostruisci_toolbar2_wrap() {
    if (_tb2_visibili) aggiungi_gruppo(*this, *_tb2_visibili, {}, TB2);
    else aggiungi_gruppo(*this, _ordine_toolbar2(), nascosti(profilo_attivo, profili_path, "toolbar2_disattivati"), TB2);
}

static void ricostruisci_strip(BrannocApp& w) {
    auto* strip = static_cast<_WrapToolbar*>(w._toolbar_strip);
    for (QPushButton* b : std::as_const(w._toolbar_buttons))
        w._widget_refs.erase(std::remove_if(w._widget_refs.begin(), w._widget_refs.end(),
                                            [b](const BrannocApp::RifTesto& r) { return r.widget == b; }),
                             w._widget_refs.end());
    w._toolbar_buttons.clear();
    strip->svuota();
    w._ricostruisci_toolbar1_wrap();
    strip->aggiungi_separatore();
    w._ricostruisci_toolbar2_wrap();
    strip->updateGeometry();
    QPointer<_WrapToolbar> s(strip);
    w.after(80, [s] {
        if (s) s->updateGeometry();
    });
}

void BrannocApp::_ricostruisci_toolbar1() {
    // A full rebuild follows the profile again.
    _tb1_visibili.reset();
    _tb2_visibili.reset();
    ricostruisci_strip(*this);
}

void BrannocApp::_applica_ordine_toolbar1(const QStringList& visibili) {
    _tb1_visibili = visibili;
    ricostruisci_strip(*this);
}

void BrannocApp::_applica_ordine_toolbar2(const QStringList& visibili) {
    _tb2_visibili = visibili;
    ricostruisci_strip(*this);
}

void BrannocApp::_applica_ordini_toolbar(const QStringList& riga1, const QStringList& riga2) {
    _tb1_visibili = riga1;
    _tb2_visibili = riga2;
    ricostruisci_strip(*this);
}

QList<std::pair<QString, QString>> BrannocApp::_tb_disponibili(int riga) {
    QList<std::pair<QString, QString>> out;
    if (riga == 1)
        for (const VoceToolbar& v : TB1) out.append({QString::fromLatin1(v.id), QString::fromUtf8(v.breve)});
    else
        for (const VoceToolbar& v : TB2) out.append({QString::fromLatin1(v.id), QString::fromUtf8(v.breve)});
    return out;
}

QStringList BrannocApp::_tb_nascosti(int riga) {
    return nascosti(profilo_attivo, profili_path, riga == 1 ? "toolbar1_disattivati" : "toolbar2_disattivati");
}

ToolbarDialog* BrannocApp::_crea_personalizza_toolbar() {
    auto gruppo = [this](int riga, const QStringList& ordine) {
        ToolbarDialog::Gruppo g;
        const auto tabella = _tb_disponibili(riga);
        for (const QString& id : ordine)
            for (const auto& [tid, breve] : tabella)
                if (tid == id) g.voci.append({id, breve});
        g.nascosti = _tb_nascosti(riga);
        return g;
    };
    return new ToolbarDialog(this, gruppo(1, _ordine_toolbar1()), gruppo(2, _ordine_toolbar2()),
                             [this](const QStringList& o1, const QStringList& n1, const QStringList& o2,
                                    const QStringList& n2) { return _salva_toolbar(o1, n1, o2, n2); });
}

void BrannocApp::apri_personalizza_toolbar() {
    std::unique_ptr<ToolbarDialog> d(_crea_personalizza_toolbar());
    d->exec();
}

bool BrannocApp::_salva_toolbar(const QStringList& ordine1, const QStringList& nascosti1, const QStringList& ordine2,
                                const QStringList& nascosti2) {
    auto visibili = [](const QStringList& ordine, const QStringList& nascosti) {
        QStringList out;
        for (const QString& id : ordine)
            if (!nascosti.contains(id)) out << id;
        return out;
    };
    const QStringList v1 = visibili(ordine1, nascosti1), v2 = visibili(ordine2, nascosti2);
    if (profilo_attivo) {
        const LetturaProfili letti = leggi_profili(profili_path);
        if (letti.illeggibile) {
            // An unreadable profiles file is never rewritten from here.
            prompter().errore(this, T("errore"), T("impossibile_aprire") + profili_path);
            return false;
        }
        if (letti.profili.contains(profilo_attivo->toStdString())) {
            auto lista = [](const QStringList& ids) {
                nlohmann::ordered_json a = nlohmann::ordered_json::array();
                for (const QString& id : ids) a.push_back(id.toStdString());
                return a;
            };
            const auto esito = aggiorna_profilo(
                profili_path, *profilo_attivo,
                [&](ProfileRecord& p) {
                    p["toolbar1_ordine"] = lista(ordine1);
                    p["toolbar1_disattivati"] = lista(nascosti1);
                    p["toolbar2_ordine"] = lista(ordine2);
                    p["toolbar2_disattivati"] = lista(nascosti2);
                },
                this);
            if (esito && !esito->ok) {
                prompter().errore(this, T("errore"), esito->errore);
                return false;
            }
            if (esito) {
                _applica_ordini_toolbar(v1, v2);
                return true;
            }
        }
    }
    // No profile to hold it (none active, or the active one is not in the
    // file): the arrangement lasts for this session, and the operator is told.
    prompter().informazione(this, QStringLiteral("Nessun profilo attivo"),
                            QStringLiteral("La disposizione verrà applicata solo a questa sessione\n"
                                           "(crea/seleziona un profilo per renderla permanente)."));
    _applica_ordini_toolbar(v1, v2);
    return true;
}

}  // namespace zok
