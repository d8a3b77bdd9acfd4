#include "gui/dialogs/qso_editor.h"

#include "config.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/log_profili.h"
#include "utils/modifica_qso.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zok {

QsoEditorDialog::QsoEditorDialog(BrannocApp* app, const QsoList& lista, int posizione)
    : QDialog(app), m_app(app), m_lista(lista) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(640, 640);
    setMinimumSize(560, 480);

    auto* v = new QVBoxLayout(this);
    auto* alto = new QHBoxLayout;
    alto->addWidget(new QLabel(T("ed_cerca"), this));
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("ed_cerca"));
    connect(m_cerca, &QLineEdit::returnPressed, this, [this] { trova(); });
    alto->addWidget(m_cerca, 1);
    auto bottone = [this](const QString& testo, const char* nome) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* b_trova = bottone(T("ed_trova"), "ed_trova");
    connect(b_trova, &QPushButton::clicked, this, [this] { trova(); });
    alto->addWidget(b_trova);
    QPushButton* b_prec = bottone(QStringLiteral("◀"), "ed_prec");
    b_prec->setFixedWidth(32);
    connect(b_prec, &QPushButton::clicked, this, [this] { precedente(); });
    alto->addWidget(b_prec);
    QPushButton* b_succ = bottone(QStringLiteral("▶"), "ed_succ");
    b_succ->setFixedWidth(32);
    connect(b_succ, &QPushButton::clicked, this, [this] { successivo(); });
    alto->addWidget(b_succ);
    alto->addStretch(0);
    m_lbl_pos = new QLabel(this);
    m_lbl_pos->setObjectName(QStringLiteral("ed_pos"));
    alto->addWidget(m_lbl_pos);
    v->addLayout(alto);

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* corpo = new QWidget(scorri);
    auto* cv = new QVBoxLayout(corpo);
    for (const GruppoEditor& g : ED_CAMPI()) {
        auto* cornice = new QFrame(corpo);
        cornice->setFrameShape(QFrame::StyledPanel);
        auto* gv = new QVBoxLayout(cornice);
        auto* titolo = new QLabel(T(g.chiave), cornice);
        QFont f = titolo->font();
        f.setBold(true);
        titolo->setFont(f);
        gv->addWidget(titolo);
        auto* griglia = new QGridLayout;
        griglia->setColumnStretch(1, 1);
        griglia->setColumnStretch(3, 1);
        int k = 0;
        for (const CampoEditor& c : g.campi) {
            auto* lbl = new QLabel(T(c.etichetta), cornice);
            lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* e = new QLineEdit(cornice);
            const QString campo = QString::fromLatin1(c.campo);
            e->setObjectName(QStringLiteral("ed_") + campo);
            griglia->addWidget(lbl, k / 2, (k % 2) * 2);
            griglia->addWidget(e, k / 2, (k % 2) * 2 + 1);
            m_entries.append({campo, e});
            ++k;
        }
        gv->addLayout(griglia);
        cv->addWidget(cornice);
    }
    cv->addStretch(1);
    scorri->setWidget(corpo);
    v->addWidget(scorri, 1);

    auto* basso = new QHBoxLayout;
    QPushButton* b_hq = bottone(T("ed_lookup_hq"), "ed_lookup_hq");
    connect(b_hq, &QPushButton::clicked, this, [this] { lookup(ServizioLookup::HamQTH); });
    QPushButton* b_qrz = bottone(T("ed_lookup_qrz"), "ed_lookup_qrz");
    connect(b_qrz, &QPushButton::clicked, this, [this] { lookup(ServizioLookup::QRZ); });
    QPushButton* b_del = bottone(T("ed_elimina"), "ed_elimina");
    colora_bottone(b_del, theme::DANGER, theme::DANGER_H, QStringLiteral("padding: 5px 12px;"));
    connect(b_del, &QPushButton::clicked, this, [this] { elimina(); });
    QPushButton* b_chiudi = bottone(T("btn_chiudi"), "btn_chiudi");
    connect(b_chiudi, &QPushButton::clicked, this, &QWidget::close);
    QPushButton* b_salva = bottone(T("ed_salva"), "ed_salva");
    colora_bottone(b_salva, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("padding: 5px 12px;"));
    connect(b_salva, &QPushButton::clicked, this, [this] { salva(); });
    basso->addWidget(b_hq);
    basso->addWidget(b_qrz);
    basso->addWidget(b_del);
    basso->addStretch(1);
    basso->addWidget(b_chiudi);
    basso->addWidget(b_salva);
    v->addLayout(basso);

    carica(posizione);
}

QsoPtr QsoEditorDialog::record() const {
    return (m_pos >= 0 && m_pos < m_lista.size()) ? m_lista[m_pos] : QsoPtr();
}

QLineEdit* QsoEditorDialog::entry(const QString& campo) const {
    for (const auto& [c, e] : m_entries)
        if (c == campo) return e;
    return nullptr;
}

void QsoEditorDialog::carica(int i) {
    if (m_lista.isEmpty()) return;
    m_pos = std::clamp(i, 0, int(m_lista.size()) - 1);
    const QsoRecord& q = *m_lista[m_pos];
    for (const auto& [campo, e] : m_entries) e->setText(get_campo_qso(q, campo));
    m_lbl_pos->setText(T("ed_di", {{"i", m_pos + 1}, {"n", int(m_lista.size())}}));
    const QString call = get_campo_qso(q, QStringLiteral("call")).toUpper();
    setWindowTitle(T("ed_ttl") + QStringLiteral(" — ") + (call.isEmpty() ? QStringLiteral("?") : call));
}

void QsoEditorDialog::scrivi() {
    const QsoPtr q = record();
    if (!q) return;
    for (const auto& [campo, e] : m_entries) set_campo_qso(*q, campo, e->text().trimmed());
    if (!m_app) return;
    m_app->_coda_export.reindicizza();
    m_app->_area.modificati({q});
    m_app->_aggiorna_tree();
}

void QsoEditorDialog::precedente() {
    scrivi();
    carica(m_pos - 1);
}

void QsoEditorDialog::successivo() {
    scrivi();
    carica(m_pos + 1);
}

void QsoEditorDialog::trova() {
    const QString testo = m_cerca->text().trimmed();
    if (testo.isEmpty()) return;
    const int i = trova_qso_editor(m_lista, testo);
    if (i < 0) {
        prompter().informazione(this, T("ed_ttl"), T("ed_non_trovato", {{"q", m_cerca->text()}}));
        return;
    }
    scrivi();
    carica(i);
}

void QsoEditorDialog::lookup(ServizioLookup servizio) {
    QLineEdit* e_call = entry(QStringLiteral("call"));
    const QString call = e_call ? e_call->text().trimmed().toUpper() : QString();
    if (call.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("ed_call_vuoto"));
        return;
    }
    const bool hq = servizio == ServizioLookup::HamQTH;
    QString utente, password;
    if (m_app && m_app->profilo_attivo) {
        const Profili profili = m_app->_carica_profili();
        auto it = profili.find(m_app->profilo_attivo->toStdString());
        if (it != profili.end()) {
            utente = testo_profilo(*it, hq ? "hamqth_username" : "qrz_username").trimmed();
            password = testo_profilo(*it, hq ? "hamqth_password" : "qrz_password").trimmed();
        }
    }
    if (utente.isEmpty() || password.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T(hq ? "hqth_no_config" : "qrz_no_config"));
        return;
    }
    if (m_lookup.attivo()) return;  // a second press while one runs
    std::shared_ptr<ClientLookup> client = crea_client_lookup(servizio, utente, password);
    if (!client) {
        if (m_app) m_app->_non_disponibile(nome_client_lookup(servizio).toLatin1().constData());
        return;
    }
    const QString titolo = hq ? QStringLiteral("HAMQTH") : QStringLiteral("QRZ");
    // The answer fills the entries of the QSO it was asked for: one shown
    // meanwhile gets nothing.
    const QsoPtr per = record();
    m_lookup = cerca_stazione(this, std::move(client), call, [this, titolo, per](const EsitoLookup& esito) {
        if (record() != per) return;
        if (esito.second) {
            if (*esito.second == LOOKUP_NOT_FOUND) prompter().informazione(this, titolo, T("lookup_non_trovato"));
            else prompter().errore(this, titolo, *esito.second);
            return;
        }
        for (const auto& [chiave, campo] : ED_MAPPA_LOOKUP()) {
            const QString v = esito.first.value(chiave).trimmed();
            if (v.isEmpty()) continue;
            if (QLineEdit* e = entry(campo)) e->setText(v);
        }
    });
}

void QsoEditorDialog::done(int r) {
    m_lookup.annulla();  // a closed editor gets no answer
    QDialog::done(r);
}

void QsoEditorDialog::elimina() {
    const QsoPtr q = record();
    if (!q || !m_app) return;
    const QString call = get_campo_qso(*q, QStringLiteral("call")).toUpper();
    if (!prompter().chiedi_si_no(this, T("ed_ttl"),
                                 T("ed_conf_del", {{"call", call.isEmpty() ? QStringLiteral("?") : call}})))
        return;
    BrannocApp& w = *m_app;
    w._push_undo();
    w._area.rimuovi({q}, true);
    w._vista_segue_log();
    m_lista.removeAll(q);
    w._aggiorna_tree();
    if (m_lista.isEmpty()) {
        close();
        return;
    }
    carica(m_pos);
}

void QsoEditorDialog::salva() {
    scrivi();
    close();
}

}  // namespace zok
