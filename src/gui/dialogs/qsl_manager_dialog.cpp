#include "gui/dialogs/qsl_manager_dialog.h"

#include "config.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/widgets.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "theme.h"
#include "utils/diagnostica.h"
#include "utils/settings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::StringLiterals;

namespace {

ClientHttp* g_client = nullptr;

QString stile_bottone(const QString& sfondo) {
    return u"QPushButton{background:%1;color:white;border:none;border-radius:4px;padding:5px 10px;}"_s.arg(sfondo);
}

}  // namespace

ClientHttp& client_http_manager() { return g_client ? *g_client : client_http_predefinito(); }
void imposta_client_http_manager(ClientHttp* c) { g_client = c; }

// --- single lookup ------------------------------------------------------------

namespace {

// The single lookup under way: a child of the main window while it runs.
const QString MANAGER_IN_CORSO = QStringLiteral("zok_ricerca_manager");

}  // namespace

bool cerca_qsl_manager_in_corso(BrannocApp& app) { return SegnoInCorso::presente(&app, MANAGER_IN_CORSO); }

void cerca_qsl_manager(BrannocApp& app, const QString& call_dato, int qso_idx) {
    const QString call = call_dato.trimmed().toUpper();
    if (call.isEmpty()) return;
    if (cerca_qsl_manager_in_corso(app)) return;  // one at a time
    QsoPtr qso;
    const QsoList& attiva = app._qsos_attivi();
    if (qso_idx >= 0 && qso_idx < attiva.size()) qso = attiva[qso_idx];
    const Impostazioni imp = carica_impostazioni();
    // The request runs on a worker, the busy pointer shown; the main window
    // going cancels it.
    const SegnoInCorso segno(&app, MANAGER_IN_CORSO);
    auto cursore = std::make_shared<CursoreOccupato>();
    in_sottofondo(
        segno.oggetto(),
        [http = &client_http_manager(), sito = qsl_manager::sito(imp), call,
         ua = qsl_manager::user_agent_singolo(qsl_manager::contatto(imp))](const ContestoLavoro&) {
            return qsl_manager::cerca(*http, sito, call, ua, qsl_manager::TIMEOUT_SINGOLO_MS);
        },
        [&app, call, qso, cursore, segno](const qsl_manager::EsitoManager& e) {
            cursore->rilascia();
            segno.togli();
            if (e.errore) {
                prompter().errore(&app, u"Errore lookup"_s, u"Impossibile contattare QB2NWE:\n"_s + *e.errore);
                return;
            }
            QSLManagerDialog dlg(app, call, e.righe, qso, e.url.toString(QUrl::FullyEncoded));
            dlg.exec();
        },
        [cursore, segno] {
            cursore->rilascia();
            segno.togli();
        });
}

QSLManagerDialog::QSLManagerDialog(BrannocApp& app, const QString& call_, const QList<RigaManager>& risultati_,
                                   QsoPtr qso_, const QString& url, const QString& nota_fonte)
    : QDialog(&app), call(call_), risultati(risultati_), qso(std::move(qso_)), url_sorgente(url), m_app(app) {
    setWindowTitle(u"QSL Manager — %1"_s.arg(call));
    setModal(true);
    resize(480, 340);
    setMinimumWidth(480);
    setMaximumWidth(480);  // resizable in height only
    const bool scuro = aspetto_scuro();
    auto* v = new QVBoxLayout(this);
    // The call comes from the log, the notes from the site: plain text.
    auto* titolo = new QLabel(u"🔍 QSL Manager per  %1"_s.arg(call));
    titolo->setTextFormat(Qt::PlainText);
    titolo->setStyleSheet(u"font-weight:bold;font-size:12pt;"_s);
    v->addWidget(titolo);
    auto* fonte = new QLabel(u"Fonte: "_s + nota_fonte);
    fonte->setTextFormat(Qt::PlainText);
    fonte->setStyleSheet(u"color:grey;font-size:8pt;"_s);
    v->addWidget(fonte);
    auto* pulsanti = new QHBoxLayout;
    btn_web = new QPushButton;
    connect(btn_web, &QPushButton::clicked, this, [this] { m_app._apri_url(url_sorgente); });
    btn_chiudi = new QPushButton(T("cm_chiudi"));
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::reject);

    if (risultati.isEmpty()) {
        auto* nessuno = new QLabel(T("dv_no_mgr"));
        nessuno->setWordWrap(true);
        nessuno->setStyleSheet(u"color:%1;font-size:10pt;"_s.arg(theme::WARN_TEXT.per(scuro)));
        v->addWidget(nessuno);
        v->addStretch(1);
        btn_web->setText(u"🌐 Apri pagina web"_s);
        btn_web->setStyleSheet(stile_bottone(theme::PRIMARY.per(scuro)));
        pulsanti->addWidget(btn_web);
        pulsanti->addStretch(1);
        pulsanti->addWidget(btn_chiudi);
        v->addLayout(pulsanti);
        return;
    }

    piu_recente = risultati.last().manager;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* lista = new QWidget;
    auto* lv = new QVBoxLayout(lista);
    lv->setContentsMargins(2, 2, 2, 2);
    for (qsizetype i = risultati.size() - 1; i >= 0; --i) {
        const RigaManager& r = risultati[i];
        auto* riga = new QWidget;
        riga->setObjectName(u"qsl_mgr_riga"_s);
        auto* h = new QHBoxLayout(riga);
        h->setContentsMargins(4, 2, 4, 2);
        QString testo = u"  %1  —  Via: %2"_s.arg(r.anno, r.manager);
        if (!r.nota.isEmpty()) testo += u"   ("_s + r.nota + u')';
        auto* l = new QLabel(testo);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        const bool evidenziata = r.manager == piu_recente;
        if (evidenziata) {
            riga->setStyleSheet(u"QWidget#qsl_mgr_riga{background:#141414;}"_s);
            l->setStyleSheet(u"font-weight:bold;color:%1;"_s.arg(theme::OK_TEXT.per(scuro)));
        } else {
            l->setStyleSheet(u"color:grey;"_s);
        }
        auto* usa = new QPushButton(T("pref_usa"));
        usa->setFixedWidth(60);
        const QString manager = r.manager;
        connect(usa, &QPushButton::clicked, this, [this, manager] { _applica_qsl_manager(manager); });
        h->addWidget(l, 1);
        h->addWidget(usa);
        lv->addWidget(riga);
        righe << l;
        btn_usa << usa;
    }
    lv->addStretch(1);
    scroll->setWidget(lista);
    v->addWidget(scroll, 1);
    btn_applica_recente = new QPushButton(u"✔ Applica più recente: "_s + piu_recente);
    btn_applica_recente->setStyleSheet(stile_bottone(theme::SUCCESS_H.per(scuro)) + u"QPushButton{font-weight:bold;}"_s);
    connect(btn_applica_recente, &QPushButton::clicked, this, [this] { _applica_qsl_manager(piu_recente); });
    btn_web->setText(u"🌐 Web"_s);
    pulsanti->addWidget(btn_applica_recente);
    pulsanti->addWidget(btn_web);
    pulsanti->addStretch(1);
    pulsanti->addWidget(btn_chiudi);
    v->addLayout(pulsanti);
}

void QSLManagerDialog::_applica_qsl_manager(const QString& manager) {
    // The QSO taken at lookup time; the active list may have changed since.
    if (!qso || !m_app.qsos_caricati.contains(qso)) {
        prompter().errore(this, T("dxc_errore"), u"Il QSO di %1 non è più nel log."_s.arg(call));
        return;
    }
    const QString via = manager.trimmed().toUpper();
    qso->set(u"qsl_via", via);
    m_app._area.modificati({qso});
    m_app._aggiorna_tree();
    prompter().informazione(this, u"Applicato"_s, u"QSL_VIA = "_s + via + u" applicato al QSO."_s);
    accept();
}

// --- batch lookup ----------------------------------------------------------------

RicercaManagerBatch* cerca_manager_selezionati(QWidget* parent, BrannocApp* app, const QsoList& spuntati,
                                              std::function<void()> dopo_applica) {
    if (spuntati.isEmpty()) {
        prompter().avviso(parent, T("attenzione"), T("qsl_sel_nessuno_sel"));
        return nullptr;
    }
    QList<QPair<QString, QsoList>> per_call;
    QHash<QString, qsizetype> posto;
    bool senza_via = false;
    for (const QsoPtr& q : spuntati) {
        if (!q || !q->get(u"qsl_via").trimmed().isEmpty()) continue;
        senza_via = true;
        const QString call = q->get(campi::CALL).trimmed().toUpper();
        if (call.isEmpty()) continue;
        const auto it = posto.constFind(call);
        if (it == posto.constEnd()) {
            posto.insert(call, per_call.size());
            per_call.append({call, QsoList{q}});
        } else {
            per_call[*it].second << q;
        }
    }
    if (!senza_via) {
        prompter().informazione(parent, u"Info"_s, u"Tutti i QSO selezionati hanno già QSL_VIA compilato."_s);
        return nullptr;
    }
    if (per_call.isEmpty()) return nullptr;
    auto* r = new RicercaManagerBatch(parent, app, std::move(per_call), std::move(dopo_applica));
    r->avvia();
    return r;
}

void cerca_manager_label(QSLMasterDialog& finestra) {
    QPointer<QSLMasterDialog> f(&finestra);
    cerca_manager_selezionati(&finestra, finestra.app_ref, finestra.selezione().selezionati(), [f] {
        if (f) f->_popola();
    });
}

RicercaManagerBatch::RicercaManagerBatch(QWidget* parent, BrannocApp* app, QList<QPair<QString, QsoList>> per_call,
                                         std::function<void()> dopo_applica, int pausa_ms)
    : QObject(parent), m_parent(parent), m_app(app), m_per_call(std::move(per_call)),
      m_dopo_applica(std::move(dopo_applica)), m_pausa_ms(pausa_ms) {}

RicercaManagerBatch::~RicercaManagerBatch() {
    // The label window going ends the loop before its next call.
    m_annulla->store(true);
    m_lavoro.annulla();
    if (finestra) delete finestra.data();
}

void RicercaManagerBatch::avvia() {
    const int n = int(m_per_call.size());
    auto* d = new QDialog(m_parent);
    finestra = d;
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(u"Ricerca manager…"_s);
    d->setFixedSize(440, 180);
    d->setWindowModality(Qt::ApplicationModal);
    auto* v = new QVBoxLayout(d);
    auto* titolo = new QLabel(u"🔍 Interrogo QB2NWE…"_s);
    titolo->setStyleSheet(u"font-weight:bold;font-size:11pt;"_s);
    v->addWidget(titolo);
    lbl_call = new QLabel;
    lbl_call->setTextFormat(Qt::PlainText);
    lbl_call->setStyleSheet(u"color:grey;"_s);
    v->addWidget(lbl_call);
    barra = new QProgressBar;
    barra->setRange(0, 1000);
    barra->setValue(0);
    barra->setTextVisible(false);
    v->addWidget(barra);
    lbl_contatore = new QLabel(u"0 / %1"_s.arg(n));
    v->addWidget(lbl_contatore);
    btn_annulla = new QPushButton(T("cm_annulla"));
    connect(btn_annulla, &QPushButton::clicked, this, [this] { annulla(); });
    v->addWidget(btn_annulla, 0, Qt::AlignRight);
    d->show();

    QStringList calls;
    for (const auto& [call, qsos] : std::as_const(m_per_call)) calls << call;
    // The operator's cancel still opens the review with what was found; only
    // the label window going drops the results.
    m_lavoro = in_sottofondo(
        this,
        [http = &client_http_manager(), sito = qsl_manager::sito(carica_impostazioni()), calls,
         annulla = m_annulla, pausa = m_pausa_ms, self = this](const ContestoLavoro& ctx) {
            qsl_manager::RisultatiBatch ris;
            try {
                ris = qsl_manager::cerca_batch(
                    *http, sito, calls, *annulla,
                    [&ctx, self](int i, const QString& call) {
                        // Reaches `self` only while it lives (the runner checks).
                        ctx.al_thread_ui([self, i, call] { self->_passo(i, call); });
                    },
                    pausa);
            } catch (...) {
                nota_eccezione(zok_net(), "QSL manager batch");
            }
            return ris;
        },
        [this](const qsl_manager::RisultatiBatch& ris) { _fine(ris); });
}

void RicercaManagerBatch::_passo(int i, const QString& call) {
    if (!finestra) return;
    const int n = int(m_per_call.size());
    barra->setValue(n ? int(1000.0 * (i + 1) / n) : 0);
    lbl_contatore->setText(u"%1 / %2"_s.arg(i + 1).arg(n));
    lbl_call->setText(call + u"…"_s);
}

void RicercaManagerBatch::_fine(const qsl_manager::RisultatiBatch& risultati) {
    if (finestra) finestra->close();
    QDialog* rev = mostra_risultati_manager(m_parent, m_app, risultati, m_per_call, m_dopo_applica);
    Q_EMIT finito(rev);
    deleteLater();
}

QDialog* mostra_risultati_manager(QWidget* parent, BrannocApp* app, const qsl_manager::RisultatiBatch& risultati,
                                  const QList<QPair<QString, QsoList>>& per_call, std::function<void()> dopo_applica) {
    const bool trovato =
        std::any_of(risultati.begin(), risultati.end(), [](const auto& r) { return r.second.has_value(); });
    if (!trovato) {
        prompter().informazione(parent, u"Risultato"_s,
                                u"Nessun manager trovato nel database QB2NWE per i QSO selezionati."_s);
        return nullptr;
    }
    auto* d = new RevisioneManagerDialog(parent, app, risultati, per_call, std::move(dopo_applica));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    return d;
}

// --- review ----------------------------------------------------------------------

RevisioneManagerDialog::RevisioneManagerDialog(QWidget* parent, BrannocApp* app,
                                               const qsl_manager::RisultatiBatch& risultati,
                                               const QList<QPair<QString, QsoList>>& per_call,
                                               std::function<void()> dopo_applica)
    : QDialog(parent), m_app(app), m_dopo_applica(std::move(dopo_applica)) {
    for (const auto& [call, riga] : risultati) {
        if (!riga) continue;
        QsoList qsos;
        for (const auto& [c, l] : per_call)
            if (c == call) qsos = l;
        m_righe << Riga{call, *riga, qsos};
    }
    n_trovati = int(m_righe.size());
    const int n_cercati = int(risultati.size());
    setWindowTitle(u"QB2NWE — %1 manager trovati"_s.arg(n_trovati));
    resize(720, 440);
    const bool scuro = aspetto_scuro();
    auto* v = new QVBoxLayout(this);
    lbl_titolo = new QLabel(u"🔍 %1 manager trovati su %2 cercati"_s.arg(n_trovati).arg(n_cercati));
    lbl_titolo->setStyleSheet(u"font-weight:bold;font-size:11pt;"_s);
    v->addWidget(lbl_titolo);
    auto* nota = new QLabel(u"Applica per aggiornare QSL_VIA nel log e visualizzarlo sull'etichetta."_s);
    nota->setStyleSheet(u"color:grey;"_s);
    v->addWidget(nota);
    auto* h = new QHBoxLayout;
    btn_tutti = new QPushButton(u"☑ Tutti"_s);
    btn_nessuno = new QPushButton(u"☐ Nessuno"_s);
    btn_applica = new QPushButton(u"✔ Applica (%1 call)"_s.arg(n_trovati));
    btn_applica->setStyleSheet(stile_bottone(theme::SUCCESS.per(scuro)) + u"QPushButton{font-weight:bold;}"_s);
    btn_annulla = new QPushButton(T("cm_annulla"));
    connect(btn_tutti, &QPushButton::clicked, this, [this] { _tutti(true); });
    connect(btn_nessuno, &QPushButton::clicked, this, [this] { _tutti(false); });
    connect(btn_applica, &QPushButton::clicked, this, [this] { _applica(); });
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
    h->addWidget(btn_tutti);
    h->addWidget(btn_nessuno);
    h->addStretch(1);
    h->addWidget(btn_applica);
    h->addWidget(btn_annulla);
    v->addLayout(h);

    tabella = new QTableWidget(int(m_righe.size()), 6);
    tabella->setHorizontalHeaderLabels(
        {u"✔"_s, T("cm_callsign_dx"), T("cm_qsl_manager"), T("cm_anno"), T("cm_n_qso"), T("cm_note")});
    const int larghezze[6] = {30, 120, 120, 55, 55, 300};
    for (int c = 0; c < 6; ++c) tabella->setColumnWidth(c, larghezze[c]);
    tabella->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    tabella->verticalHeader()->setVisible(false);
    tabella->verticalHeader()->setDefaultSectionSize(24);
    tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella->setSelectionMode(QAbstractItemView::NoSelection);
    QFont arial(u"Arial"_s);
    arial.setPointSize(9);
    tabella->setFont(arial);
    tabella->setStyleSheet(
        u"QTableWidget{background:#0D0D0D;color:#E2E8F0;gridline-color:#2D3748;}"
        "QHeaderView::section{background:#1A365D;color:white;font-weight:bold;font-family:Arial;font-size:9pt;}"_s);
    for (int i = 0; i < m_righe.size(); ++i) {
        const Riga& r = m_righe[i];
        const QStringList celle = {u"☑"_s, r.call, r.riga.manager, r.riga.anno, QString::number(r.qsos.size()),
                                   r.riga.nota};
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(celle[c]);
            if (c == 0 || c == 3 || c == 4) it->setTextAlignment(Qt::AlignCenter);
            tabella->setItem(i, c, it);
        }
    }
    connect(tabella, &QTableWidget::cellClicked, this, [this](int riga, int colonna) {
        if (colonna != 0) return;
        QTableWidgetItem* it = tabella->item(riga, 0);
        it->setText(it->text() == u"☑"_s ? u"☐"_s : u"☑"_s);
    });
    v->addWidget(tabella, 1);
}

void RevisioneManagerDialog::_tutti(bool spunta) {
    for (int i = 0; i < tabella->rowCount(); ++i) tabella->item(i, 0)->setText(spunta ? u"☑"_s : u"☐"_s);
}

void RevisioneManagerDialog::_applica() {
    int n_agg = 0;
    QsoList cambiati;
    for (int i = 0; i < m_righe.size(); ++i) {
        if (tabella->item(i, 0)->text() != u"☑"_s) continue;
        const QString via = m_righe[i].riga.manager.toUpper();
        for (const QsoPtr& q : std::as_const(m_righe[i].qsos)) {
            q->set(u"qsl_via", via);
            cambiati << q;
            ++n_agg;
        }
    }
    if (m_app) {
        if (n_agg > 0) m_app->_area.modificati(cambiati);
        try {
            m_app->_aggiorna_tree();
        } catch (...) {
            nota_eccezione(zok_gui(), "table refresh after the QSL managers");
        }
    }
    if (m_dopo_applica) m_dopo_applica();
    QWidget* sopra = parentWidget();
    close();
    prompter().informazione(sopra, u"Aggiornato"_s,
                            u"QSL_VIA aggiornato su %1 QSO.\nSalva il file ADIF per rendere permanente."_s.arg(n_agg));
}

}  // namespace zok
