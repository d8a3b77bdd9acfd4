/*
 * Shows the stored profiles as rows and carries out the action chosen on one of them, or the
 * creation, import and export of profiles. The constructor builds the fixed parts once;
 * ricostruisci() loads the profiles into m_elenco and replaces the rows in m_righe. Actions
 * receive the profile name rather than a position. Edit, Delete, Clone and New work on a newly
 * loaded set, so that changes made on file since the last drawing are kept, and then draw the list
 * again.
 */
#include "gui/dialogs/profili_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

namespace zok {

ProfiliDialog::ProfiliDialog(BrannocApp& app) : QDialog(&app), m_app(app) {
    setWindowTitle(T("profili"));
    setModal(true);
    resize(520, 480);
    // Equal minimum and maximum fix the width at 520, while the height stays free.
    setMinimumWidth(520);
    setMaximumWidth(520);

    auto* v = new QVBoxLayout(this);
    auto* testa = new QLabel(T("profili"), this);
    QFont f = testa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    testa->setFont(f);
    v->addWidget(testa);
    m_attivo = new QLabel(this);
    m_attivo->setObjectName(QStringLiteral("lbl_attivo"));
    colora_testo(m_attivo, theme::LINK, QStringLiteral("font-weight: bold;"));
    v->addWidget(m_attivo);

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    m_contenitore = new QWidget(scorri);
    m_righe = new QVBoxLayout(m_contenitore);
    m_righe->setContentsMargins(4, 4, 4, 4);
    m_righe->setSpacing(6);
    scorri->setWidget(m_contenitore);
    v->addWidget(scorri, 1);

    auto* bottoni = new QHBoxLayout;
    // The three bottom buttons differ in name, text, colours and the member function they run, so
    // a table and one loop build them.
    struct B {
        const char* nome;
        QString testo;
        theme::Token sfondo, sotto;
        void (ProfiliDialog::*azione)();
    };
    const B elenco[] = {
        {"btn_nuovo", QStringLiteral("+ ") + T("profilo_nuovo"), theme::SUCCESS_H, theme::SUCCESS, &ProfiliDialog::nuovo},
        {"btn_importa", QStringLiteral("📥 ") + T("profilo_importa"), theme::PRIMARY, theme::PRIMARY_H,
         &ProfiliDialog::importa},
        {"btn_esporta", QStringLiteral("📤 ") + T("profilo_esporta"), theme::Token{"#4A5568", "#4A5568"},
         theme::SECONDARY_H, &ProfiliDialog::esporta},
    };
    for (const B& b : elenco) {
        auto* p = new QPushButton(b.testo, this);
        p->setObjectName(QLatin1String(b.nome));
        colora_bottone(p, b.sfondo, b.sotto, QStringLiteral("padding: 6px 12px;"));
        // Copied out because b refers to the local table, which is gone by the time the button is
        // clicked.
        const auto azione = b.azione;
        connect(p, &QPushButton::clicked, this, [this, azione] { (this->*azione)(); });
        bottoni->addWidget(p);
    }
    v->addLayout(bottoni);
    // Comes last because it needs m_attivo, m_contenitore and m_righe to exist.
    ricostruisci();
}

// Throws away the current rows and builds them anew from the file. Row widgets don't survive this
// call, so pointers obtained from riga() must not be kept across it.
void ProfiliDialog::ricostruisci() {
    m_elenco = m_app._carica_profili();
    // Anything that is not a JSON object is replaced by an empty one, so the lookups by name and
    // the loop over keys below have a valid object to work on.
    if (!m_elenco.is_object()) m_elenco = Profili::object();
    const QString attivo = m_app.profilo_attivo.value_or(QString());
    m_attivo->setText(T("profilo_attivo") + u' ' + (attivo.isEmpty() ? QStringLiteral("—") : attivo));

    // Built hidden and shown once: no layout pass per row.
    const bool visibile = m_contenitore->isVisible();
    // On the call from the constructor the window is not on screen, so visibile is false and the
    // hide and show steps are skipped.
    m_contenitore->setUpdatesEnabled(false);
    if (visibile) m_contenitore->hide();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The trailing stretch is an item without a widget; it is removed here as well and
    // added again at the end.
    while (QLayoutItem* it = m_righe->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // Deletion waits for the event loop, so the old row is hidden at once. riga() relies
            // on this to pass over rows that are about to go.
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    if (m_elenco.empty()) {
        auto* vuoto = new QLabel(T("pref_no_profili"), m_contenitore);
        vuoto->setObjectName(QStringLiteral("lbl_vuoto"));
        colora_testo(vuoto, theme::TEXT_MUTED);
        m_righe->addWidget(vuoto);
    }
    // With an empty list this loop does nothing and the label above is all that is shown.
    for (auto it = m_elenco.begin(); it != m_elenco.end(); ++it) {
        const QString nome = QString::fromStdString(it.key());
        const ProfileRecord& p = *it;
        auto* r = new QFrame(m_contenitore);
        r->setObjectName(QStringLiteral("riga_profilo"));
        // The key by which riga() finds this row again.
        r->setProperty("profilo", nome);
        const bool e_attivo = nome == attivo;
        r->setProperty("attivo", e_attivo);
        // Colours through the palette: a style sheet per row would make
        // drawing the list again slow with many profiles.
        r->setFrameStyle(QFrame::Box | QFrame::Plain);
        r->setLineWidth(2);
        QPalette pr = r->palette();
        // A plain box frame is drawn in the WindowText colour, so this role sets the border: blue
        // for the active profile, grey for the others.
        pr.setColor(QPalette::WindowText, QColor(e_attivo ? QStringLiteral("#4299E1") : QStringLiteral("#2D3748")));
        r->setPalette(pr);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(4, 4, 4, 4);
        // The name comes from the key of the entry, the rest from the record. A row reads "QD4TLV
        // |  Home  |  JJ11bb  |  Pavia (PV)"; an empty field keeps its place between the
        // separators.
        const QStringList parti = {testo_profilo(p, "callsign"), nome, testo_profilo(p, "locator"),
                                   testo_profilo(p, "qth")};
        auto* testo = new QLabel(QStringLiteral("  ") + parti.join(QStringLiteral("  |  ")), r);
        testo->setObjectName(QStringLiteral("lbl_testo"));
        QPalette pt = testo->palette();
        // Set on the label itself, as it would otherwise inherit the border colour given to the
        // row.
        pt.setColor(QPalette::WindowText, QColor(theme::TEXT.per(theme_manager().scuro())));
        testo->setPalette(pt);
        h->addWidget(testo, 1);
        struct B {
            const char* nome;
            QString testo;
            QString sfondo;
            void (ProfiliDialog::*azione)(const QString&);
        };
        // Row colours are fixed when the row is drawn and are not registered with the theme
        // manager; the next ricostruisci() picks up a changed theme.
        const bool d = theme_manager().scuro();
        const B bottoni[] = {
            {"btn_clona", QStringLiteral("Clona"), QStringLiteral("#4A5568"), &ProfiliDialog::clona},
            {"btn_del", T("cm_del"), theme::WARNING_H.per(d), &ProfiliDialog::elimina},
            {"btn_mod", T("cm_mod"), theme::PRIMARY.per(d), &ProfiliDialog::modifica},
            {"btn_usa", T("cm_usa"), theme::SUCCESS_H.per(d), &ProfiliDialog::usa},
        };
        for (const B& b : bottoni) {
            auto* btn = new QPushButton(b.testo, r);
            btn->setObjectName(QLatin1String(b.nome));
            btn->setFixedSize(50, 26);
            QPalette pb = btn->palette();
            pb.setColor(QPalette::Button, QColor(b.sfondo));
            pb.setColor(QPalette::ButtonText, QColor(inchiostro_su(b.sfondo)));
            btn->setPalette(pb);
            const auto azione = b.azione;
            // Queued: an action rebuilds the list, and so deletes this button.
            connect(btn, &QPushButton::clicked, this, [this, azione, nome] {
                // The name is copied into the call because the row may be gone when it runs. With
                // the dialog as context, Qt drops a pending call if the dialog is destroyed first.
                QMetaObject::invokeMethod(this, [this, azione, nome] { (this->*azione)(nome); }, Qt::QueuedConnection);
            });
            h->addWidget(btn);
        }
        m_righe->addWidget(r);
    }
    // Takes the spare height so that a short list stays at the top.
    m_righe->addStretch(1);
    // Shown before updates are enabled again, so the finished list is painted in one go.
    if (visibile) m_contenitore->show();
    m_contenitore->setUpdatesEnabled(true);
}

QFrame* ProfiliDialog::riga(const QString& nome) const {
    // The search can still meet rows waiting for deletion, possibly with the same profile name;
    // the visibility test leaves them out.
    for (QFrame* f : m_contenitore->findChildren<QFrame*>(QStringLiteral("riga_profilo")))
        if (f->property("profilo").toString() == nome && f->isVisibleTo(m_contenitore)) return f;
    return nullptr;
}

// Takes the record from the list as last drawn; a name not in it is ignored.
void ProfiliDialog::usa(const QString& nome) {
    const auto it = m_elenco.find(nome.toStdString());
    if (it == m_elenco.end()) return;
    ProfileRecord p = *it;
    // Profiles are keyed by name, so the name is put into the copy before it is handed on.
    // m_elenco stays unchanged.
    p["nome"] = nome.toStdString();
    m_app._imposta_default(nome);
    m_app._applica_profilo(p);
    // Moves the blue frame and the heading to the profile now in use.
    ricostruisci();
}

void ProfiliDialog::modifica(const QString& nome) {
    const auto it = m_elenco.find(nome.toStdString());
    if (it == m_elenco.end()) return;
    // The edit starts from the record as drawn, while the result goes into a newly loaded set.
    // Cancelling gives no value and leaves the file alone.
    const std::optional<ProfileRecord> r = m_app._dialog_profilo(this, T("profilo_modifica"), *it);
    if (!r) return;
    const QString nuovo_nome = testo_profilo(*r, "nome");
    Profili profili = m_app._carica_profili();
    // The name is the key, so renaming "Home" to "Casa" takes two steps: "Home" is erased and
    // "Casa" is written. With the same name the entry is replaced in place.
    if (nuovo_nome != nome) profili.erase(nome.toStdString());
    profili[nuovo_nome.toStdString()] = *r;
    m_app._salva_profili(profili);
    // Compared with the old name, which is what profilo_attivo still holds after a rename.
    // Applying the edited record brings the running window in line.
    if (m_app.profilo_attivo && *m_app.profilo_attivo == nome) m_app._applica_profilo(*r);
    ricostruisci();
}

void ProfiliDialog::elimina(const QString& nome) {
    if (!prompter().chiedi_si_no(this, QStringLiteral("Elimina"),
                                 QStringLiteral("Eliminare il profilo '%1'?").arg(nome)))
        return;
    Profili profili = m_app._carica_profili();
    profili.erase(nome.toStdString());
    m_app._salva_profili(profili);
    if (m_app.profilo_attivo && *m_app.profilo_attivo == nome) {
        // Done before the list is drawn, since ricostruisci() reads the active name for its
        // heading and frames.
        m_app.profilo_attivo.reset();
        if (m_app.btn_profili) m_app.btn_profili->setText(QStringLiteral("—"));
    }
    ricostruisci();
}

void ProfiliDialog::clona(const QString& nome) {
    // Checked against the file and not the drawn list, so a profile removed in the meantime is not
    // cloned.
    const Profili profili = m_app._carica_profili();
    if (!profili.contains(nome.toStdString())) return;
    auto [nuovi, nuovo_nome] = clona_profilo(profili, nome);
    const bool ok = m_app._salva_profili(nuovi);
    // The list is drawn again whether or not the write succeeded; the message that names the copy
    // appears on success.
    ricostruisci();
    if (!ok) return;
    prompter().informazione(this, QStringLiteral("Profilo clonato"),
                            QStringLiteral("Creato '%1' (log secondario).\n\n"
                                           "Aprilo con 'Modifica' e assegnagli il suo Log ufficiale (ADIF): "
                                           "identità e credenziali sono già copiate dal profilo di origine.")
                                .arg(nuovo_nome));
}

void ProfiliDialog::nuovo() {
    const std::optional<ProfileRecord> r = m_app._dialog_profilo(this, T("profilo_nuovo"));
    if (!r) return;
    Profili profili = m_app._carica_profili();
    // The record is filed under its own "nome" value, which becomes the key.
    profili[testo_profilo(*r, "nome").toStdString()] = *r;
    m_app._salva_profili(profili);
    ricostruisci();
}

void ProfiliDialog::importa() {
    m_app._importa_profili(this);
    // Drawn again in every case, even if nothing was imported.
    ricostruisci();
}

// Export leaves the list as it is, so no redraw follows.
void ProfiliDialog::esporta() { m_app._esporta_profili(this); }

}  // namespace zok
