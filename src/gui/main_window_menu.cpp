// The menu bar built from its table, the application-wide keys, the language
// switch and the focus-driven recolouring of the table.
#include "gui/main_window.h"

#include "config.h"
#include "utils/diagnostica.h"
#include "utils/struttura_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>

namespace zok {

const QHash<QString, void (BrannocApp::*)()>& BrannocApp::_comandi() {
    using C = BrannocApp;
    static const QHash<QString, void (BrannocApp::*)()> tab = {
        {"sfoglia_file", &C::sfoglia_file},
        {"importa_adif_intelligente", &C::importa_adif_intelligente},
        {"apri_unisci", &C::apri_unisci},
        {"importa_cbr", &C::importa_cbr},
        {"importa_hrd", &C::importa_hrd},
        {"importa_log4om", &C::importa_log4om},
        {"salva_adif", &C::salva_adif},
        {"apri_storico", &C::apri_storico},
        {"apri_aggiungi_qso", &C::apri_aggiungi_qso},
        {"apri_preview", &C::apri_preview},
        {"apri_duplicati", &C::apri_duplicati},
        {"deduci_country_da_nominativo", &C::deduci_country_da_nominativo},
        {"apri_filtri", &C::apri_filtri},
        {"processa_e_salva", &C::processa_e_salva},
        {"esporta_adif", &C::esporta_adif},
        {"esporta_csv", &C::esporta_csv},
        {"esporta_excel", &C::esporta_excel},
        {"esporta_html", &C::esporta_html},
        {"esporta_cabrillo_standalone", &C::esporta_cabrillo_standalone},
        {"apri_qsl_card", &C::apri_qsl_card},
        {"apri_qsl_card_designer", &C::apri_qsl_card_designer},
        {"_hint_cerca_manager", &C::_hint_cerca_manager},
        {"_hint_hamqth", &C::_hint_hamqth},
        {"apri_cloudlog_upload", &C::apri_cloudlog_upload},
        {"apri_clublog_upload", &C::apri_clublog_upload},
        {"apri_lotw_upload", &C::apri_lotw_upload},
        {"apri_eqsl_upload", &C::apri_eqsl_upload},
        {"apri_qo100_upload", &C::apri_qo100_upload},
        {"apri_lotw_download", &C::apri_lotw_download},
        {"apri_lotw_allinea", &C::apri_lotw_allinea},
        {"apri_eqsl_download", &C::apri_eqsl_download},
        {"apri_sync_completo", &C::apri_sync_completo},
        {"apri_grafici", &C::apri_grafici},
        {"apri_dx_cluster", &C::apri_dx_cluster},
        {"apri_wsjtx", &C::apri_wsjtx},
        {"apri_satelliti", &C::apri_satelliti},
        {"_apri_awards", &C::_apri_awards},
        {"apri_zok_alert", &C::apri_zok_alert},
        {"apri_calcolatore_distanza", &C::apri_calcolatore_distanza},
        {"apri_dottore_sat", &C::apri_dottore_sat},
        {"apri_preferenze", &C::apri_preferenze},
        {"apri_personalizza_toolbar", &C::apri_personalizza_toolbar},
        {"apri_personalizza_colonne", &C::apri_personalizza_colonne},
        {"apri_colori", &C::apri_colori},
        {"apri_colori_html", &C::apri_colori_html},
        {"_apri_dialog_formato", &C::_apri_dialog_formato},
        {"apri_opzioni_registro_pdf", &C::apri_opzioni_registro_pdf},
        {"_apri_dialog_colonne", &C::_apri_dialog_colonne},
        {"apri_impostazioni_radio", &C::apri_impostazioni_radio},
        {"apri_display_radio", &C::apri_display_radio},
        {"apri_gestione_profili", &C::apri_gestione_profili},
        {"imposta_log_ufficiale", &C::imposta_log_ufficiale},
        {"salva_profilo", &C::salva_profilo},
        {"imposta_cartella_backup", &C::imposta_cartella_backup},
        {"ripristina_da_backup", &C::ripristina_da_backup},
        {"_apri_manuale", &C::_apri_manuale},
        {"_about", &C::_about},
        {"_logga_da_barra_radio", &C::_logga_da_barra_radio},
        {"_radio_toggle_split", &C::_radio_toggle_split},
        {"_radio_vfo_swap", &C::_radio_vfo_swap},
        {"_seleziona_tutti_visibili", &C::_seleziona_tutti_visibili},
        {"apri_coda_export", &C::apri_coda_export},
        {"_menu_esporta_selezione", &C::_menu_esporta_selezione},
        {"_elimina_selezione", &C::_elimina_selezione},
        {"_undo_main", &C::_undo_main},
        {"_deseleziona_qso", &C::_deseleziona_qso},
        {"_ep_applica", &C::_ep_applica},
        {"_ep_duplica", &C::_ep_duplica},
        {"_ep_su", &C::_ep_su},
        {"_ep_giu", &C::_ep_giu},
        {"_ep_elimina", &C::_ep_elimina},
        {"_ep_colonna", &C::_ep_colonna},
        {"_ep_normalizza", &C::_ep_normalizza},
        {"_ep_calcola_distanza", &C::_ep_calcola_distanza},
    };
    return tab;
}

void BrannocApp::_esegui_comando(const QString& nome) {
    if (nome == u"_chiudi_app") {
        // The window's own close path, which asks about unsaved changes.
        close();
        return;
    }
    if (auto f = _comandi().value(nome)) (this->*f)();
}

void BrannocApp::_crea_menubar() {
    aggiungi_testi_menu();
    auto* barra = new QMenuBar(this);
    QMenu* menu = nullptr;
    QMenu* dentro = nullptr;  // the submenu being filled
    for (const VoceMenu& v : struttura_menu()) {
        QMenu* dove = dentro ? dentro : menu;
        switch (v.tipo) {
        case TipoVoce::Menu:
            menu = barra->addMenu(testo_voce(v));
            menu->setTearOffEnabled(false);
            dentro = nullptr;
            break;
        case TipoVoce::Sottomenu:
            dentro = menu->addMenu(testo_voce(v));
            break;
        case TipoVoce::FineSottomenu:
            dentro = nullptr;
            break;
        case TipoVoce::Separatore:
            dove->addSeparator();
            break;
        case TipoVoce::Comando: {
            // The key shows beside the item; it is bound once, below.
            QString testo = testo_voce(v);
            if (v.scorciatoia) testo += u'\t' + QString::fromLatin1(v.scorciatoia);
            QAction* a = dove->addAction(testo);
            const QString comando = QString::fromLatin1(v.comando);
            a->setObjectName(comando);
            connect(a, &QAction::triggered, this, [this, comando] { _esegui_comando(comando); });
            break;
        }
        case TipoVoce::Spunta: {
            QAction* a = dove->addAction(testo_voce(v));
            a->setCheckable(true);
            const QString var = QString::fromLatin1(v.comando);
            a->setObjectName(var);
            // The variable may change elsewhere (a profile applied): the item
            // reads it again whenever its menu opens.
            connect(dove, &QMenu::aboutToShow, a, [this, a, var] {
                const QSignalBlocker blocco(a);
                a->setChecked(var == u"var_controllo_post_apertura" ? var_controllo_post_apertura : var_colora_righe);
            });
            if (var == u"var_controllo_post_apertura") {
                a->setChecked(var_controllo_post_apertura);
                connect(a, &QAction::toggled, this, [this](bool on) {
                    var_controllo_post_apertura = on;
                    _salva_impostazioni_apertura();
                });
            } else {
                a->setChecked(var_colora_righe);
                connect(a, &QAction::toggled, this, [this](bool on) {
                    var_colora_righe = on;
                    _aggiorna_tree();
                });
            }
            break;
        }
        }
    }
    setMenuBar(barra);  // the window deletes the previous bar
    _menubar = barra;

    // The application-wide keys, bound again at each build.
    qDeleteAll(_tasti_app);
    _tasti_app.clear();
    for (const TastoApplicazione& t : tasti_applicazione()) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(t.tasto)), this);
        sc->setContext(Qt::ApplicationShortcut);
        const QString comando = QString::fromLatin1(t.comando);
        connect(sc, &QShortcut::activated, this, [this, comando] { _esegui_comando(comando); });
        _tasti_app << sc;
    }
}

namespace {

bool dentro_di(const QWidget* w, const QWidget* contenitore) {
    return w && contenitore && (w == contenitore || contenitore->isAncestorOf(w));
}

void scrivi_testo(QWidget* w, const QString& testo) {
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(testo);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(testo);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(testo);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->count() == 0) c->addItem(testo);
        else c->setItemText(0, testo);
    }
}

// The fixed prefixes of registered widgets that bring none of their own.
QString prefisso_emoji(const QString& chiave) {
    static const QHash<QString, QString> tab = {
        {"colori_pdf", "🎨 "},   {"filtri_qso", "⚗ "},  {"grafici", "📊 "},     {"storico", "🕐 "},
        {"salva_profilo", "💾 "}, {"duplicati", "🔍 "},  {"preview_adif", "🔎 "}, {"qsl_card", "📮  "},
        {"importa_cbr", "📥 "},   {"apri_adif", "📂 "},  {"unisci", "🔗 "},       {"salva_adif", "💾 "},
        {"ep_modifica", "✏  "},
    };
    return tab.value(chiave);
}

}  // namespace

void BrannocApp::_aggiorna_lingua() {
    // Step 1 stops the switch when it fails; every later step's failure is
    // ignored and the next one runs.
    try {
        _crea_menubar();
    } catch (...) {
        nota_eccezione(zok_gui(), "menu bar rebuild");
        return;
    }
    auto passo = [](auto&& f) {
        try {
            f();
        } catch (...) {
            nota_eccezione(zok_gui(), "language switch step");
        }
    };
    _widget_refs.erase(std::remove_if(_widget_refs.begin(), _widget_refs.end(),
                                      [](const RifTesto& r) { return r.widget.isNull(); }),
                       _widget_refs.end());
    const QList<RifTesto> refs = _widget_refs;
    auto rietichetta = [&](auto&& scelta, bool qsl_maiuscolo = false) {
        for (const RifTesto& r : refs) {
            if (!r.widget || !scelta(r)) continue;
            try {
                const std::string k = r.chiave.toStdString();
                if (!ha_testo(k)) continue;
                QString testo = T(k);
                if (qsl_maiuscolo && r.chiave == u"qsl_card") testo = testo.toUpper();
                const QString pre = r.prefisso.isEmpty() ? prefisso_emoji(r.chiave) : r.prefisso;
                scrivi_testo(r.widget, pre + testo + r.suffisso);
            } catch (...) {
                nota_eccezione(zok_gui(), "relabelling a widget");
            }
        }
    };
    QSet<const QWidget*> nav, toolbar;
    for (QPushButton* b : std::as_const(_nav_buttons)) nav.insert(b);
    for (QPushButton* b : std::as_const(_toolbar_buttons)) toolbar.insert(b);
    auto intestazione = [](const RifTesto& r) {
        return r.chiave.startsWith(u"nav_grp_") || r.chiave.startsWith(u"sez_");
    };
    auto segnaposto = [](const RifTesto& r) {
        return r.chiave == u"sb_owner_ph" || r.chiave == u"sb_details_ph" || r.chiave == u"sb_cerca_ph";
    };
    auto filtro = [this](const RifTesto& r) {
        return r.widget == _fil_banda_om || r.widget == _fil_modo_om || r.widget == _fil_sat_om;
    };
    auto righe_stato = [this](const RifTesto& r) { return r.widget == lbl_status || r.widget == lbl_filtri; };
    auto pannello = [this](const RifTesto& r) { return dentro_di(r.widget, _edit_panel); };
    const QWidget* barra = _sidebar;

    // 2. The sidebar's own widgets.
    passo([&] {
        rietichetta([&](const RifTesto& r) {
            return dentro_di(r.widget, barra) && !nav.contains(r.widget) && !intestazione(r) && !segnaposto(r) &&
                   !filtro(r);
        });
    });
    // 3. The placeholders of the own-call, details and search entries.
    passo([&] { rietichetta(segnaposto); });
    // 4. Filters showing "all" take the new word, then the lists are rebuilt.
    passo([&] {
        for (QComboBox* c : {_fil_banda_om, _fil_modo_om, _fil_sat_om}) {
            if (!c) continue;
            const QString v = c->currentText().toLower();
            if (v == u"all" || v == u"tutte" || v == u"tutti") {
                const QString tutti = T(c == _fil_banda_om ? "filtri_tutte" : "filtri_tutti");
                if (c->count() == 0) c->addItem(tutti);
                c->setItemText(0, tutti);
                c->setCurrentIndex(0);
            } else if (c->count() > 0) {
                c->setItemText(0, T(c == _fil_banda_om ? "filtri_tutte" : "filtri_tutti"));
            }
        }
        // The table's last pass over the log gives the lists when it still
        // describes the log.
        const bool valida = _panoramica_log && _panoramica_dati == qsos_caricati.constData() &&
                            _panoramica_n == qsos_caricati.size();
        _scrivi_sidebar_filtri(valida ? _panoramica_log.get() : nullptr);
    });
    // 5. Every other registered widget.
    passo([&] {
        rietichetta([&](const RifTesto& r) {
            return !dentro_di(r.widget, barra) && !toolbar.contains(r.widget) && !segnaposto(r) && !filtro(r) &&
                   !righe_stato(r) && !pannello(r);
        }, true);
    });
    // 6. The toolbar's buttons.
    passo([&] { rietichetta([&](const RifTesto& r) { return toolbar.contains(r.widget); }); });
    // 7. The status and filter lines: their starting texts only while no file
    // is open and no filter is active; otherwise they keep what they say.
    passo([&] {
        const bool nessun_filtro = !_filtro_attivo || qsos_filtrati.size() == qsos_caricati.size();
        if (lbl_filtri && nessun_filtro) lbl_filtri->setText(T("nessun_filtro"));
        // A warning written there (a missing log at start) is not a starting text.
        const bool iniziale = std::any_of(refs.begin(), refs.end(), [this](const RifTesto& r) { return r.widget == lbl_status; });
        if (lbl_status && filepath.isEmpty() && iniziale) lbl_status->setText(T("nessun_file"));
    });
    // 8. The inline edit panel.
    passo([&] {
        rietichetta([&](const RifTesto& r) { return pannello(r) && r.chiave != u"ep_seleziona"; });
        // The panel's field labels carry these object names.
        if (_edit_panel) {
            for (QLabel* l : _edit_panel->findChildren<QLabel*>()) {
                const QString n = l->objectName();
                if (n == u"ep_lbl_banda") l->setText(T("col_banda"));
                else if (n == u"ep_lbl_modo") l->setText(T("col_modo"));
                else if (n == u"ep_lbl_nome") l->setText(T("nome_op"));
            }
        }
        // With no QSO in the panel (no row selected) its info line asks for one.
        if (_ep_modifica_lbl && _last_tree_sel.isEmpty()) _ep_modifica_lbl->setText(T("ep_seleziona"));
    });
    // 9. The sidebar's section headings.
    passo([&] { rietichetta(intestazione); });
    // 10. The navigation buttons: icon, two blanks, text.
    passo([&] { rietichetta([&](const RifTesto& r) { return nav.contains(r.widget); }); });
    // 11. The filter section's heading with its arrow.
    passo([&] { _agg_hdr_filtri(); });
    // The status-bar counts in the new language.
    passo([&] {
        if (!qsos_caricati.isEmpty()) _aggiorna_statusbar();
    });
}

void BrannocApp::_on_main_focus() {
    after_cancel(_focus_job);
    _focus_job = after(300, [this] {
        _focus_job = 0;
        _aggiorna_colori_tree();
    });
}

void BrannocApp::_prepara_menu_e_lanciatori() {
    _installa_lanciatori();
    // The row context menu's lookups, until their modules provide them.
    if (!_cerca_qsl_manager) _cerca_qsl_manager = [this](const QString&, int) { _non_disponibile("_cerca_qsl_manager"); };
    if (!_cerca_hamqth) _cerca_hamqth = [this](const QString&, int) { _non_disponibile("_cerca_hamqth"); };
    if (!_cerca_qrz) _cerca_qrz = [this](const QString&, int) { _non_disponibile("_cerca_qrz"); };
    _crea_menubar();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ora) {
        if (ora && (ora == this || isAncestorOf(ora))) _on_main_focus();
    });
}

}  // namespace zok
