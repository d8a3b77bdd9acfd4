/*
 * Builds a modal form for the start-up and appearance settings of one profile and, on Save,
 * applies them to the running window and stores them. The controls are filled partly from the
 * profile record and partly from live variables of the main window. The theme and language buttons
 * carry their stored value in the "valore" property, through which tema() and lingua() read the
 * choice back. salva() loads the profiles again and looks the profile up by name, so it edits the
 * entry as it stands on file at that moment.
 */
#include "gui/dialogs/preferenze_profilo_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/pacchetto_profili.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

namespace {

// A card: a rounded frame with a bold blue title.
QVBoxLayout* scheda(QWidget* padre, QVBoxLayout* dove, const QString& titolo, const char* nome) {
    auto* f = new QFrame(padre);
    // The style below selects the frame by this name. A plain QFrame selector would also match the
    // labels inside, since QLabel derives from QFrame, and would draw a border round them.
    f->setObjectName(QLatin1String(nome));
    // The lambda keeps the pointer and not the text, so nome must outlive the frame. Both callers
    // pass string literals.
    theme_manager().registra(f, [nome](bool d) {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
            .arg(QLatin1String(nome), theme::CARD.per(d), theme::LINE.per(d));
    });
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 10, 14, 12);
    auto* t = new QLabel(titolo, f);
    theme_manager().registra(t, [](bool d) {
        return QStringLiteral("color: %1; font-weight: bold; background: transparent;")
            .arg(d ? QStringLiteral("#5EA0E0") : QStringLiteral("#2c7be5"));
    });
    QFont ft = t->font();
    ft.setPointSizeF(ft.pointSizeF() * 1.1);
    t->setFont(ft);
    v->addWidget(t);
    dove->addWidget(f);
    // The caller gets the inner layout and adds its controls under the title; the frame itself
    // already sits in dove.
    return v;
}

}  // namespace

// The record p is read during construction and not kept. Just the name is stored, for salva() to
// find the entry again.
PreferenzeDialog::PreferenzeDialog(BrannocApp& app, const QString& nome, const ProfileRecord& p)
    : QDialog(&app), m_app(app), m_nome(nome) {
    setWindowTitle(T("pref_titolo"));
    setModal(true);
    resize(480, 560);
    setMinimumSize(440, 460);

    auto* v = new QVBoxLayout(this);
    auto* testa = new QLabel(T("pref_head", {{"prof", nome}}), this);
    QFont f = testa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    testa->setFont(f);
    v->addWidget(testa);
    auto* sotto = new QLabel(T("pref_sub"), this);
    colora_testo(sotto, theme::TEXT_MUTED);
    v->addWidget(sotto);

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto* corpo = new QWidget(scorri);
    auto* cv = new QVBoxLayout(corpo);
    cv->setSpacing(12);

    QVBoxLayout* avvio = scheda(corpo, cv, T("pref_grp_avvio"), "card_avvio");
    cb_apri_ultimo = new QCheckBox(T("pref_apri_ultimo"), corpo);
    cb_apri_ultimo->setChecked(bool_profilo(p, "pref_apri_ultimo_log", false));
    avvio->addWidget(cb_apri_ultimo);
    const QString ultimo = testo_profilo(p, "ultimo_log_path");
    // The label shows the bare file name: a path ending in "log/main.adi" reads "main.adi", and an
    // empty path gives the "none" text.
    lbl_ultimo_log = new QLabel(T("pref_ultimo_log_lbl") + u' ' +
                                    (ultimo.isEmpty() ? T("pref_nessuno") : QFileInfo(ultimo).fileName()),
                                corpo);
    colora_testo(lbl_ultimo_log, theme::LINK, QStringLiteral("margin-left: 22px;"));
    QFont piccolo = lbl_ultimo_log->font();
    piccolo.setPointSizeF(piccolo.pointSizeF() * 0.92);
    lbl_ultimo_log->setFont(piccolo);
    avvio->addWidget(lbl_ultimo_log);
    cb_controlla = new QCheckBox(T("pref_controlla"), corpo);
    // Taken from the main window and not from p; salva() puts it back there too, through a
    // separate store call.
    cb_controlla->setChecked(app.var_controllo_post_apertura);
    avvio->addWidget(cb_controlla);
    cb_predefinito = new QCheckBox(T("pref_predefinito"), corpo);
    cb_predefinito->setChecked(bool_profilo(p, "default", false));
    avvio->addWidget(cb_predefinito);

    QVBoxLayout* aspetto = scheda(corpo, cv, T("pref_grp_aspetto"), "card_aspetto");
    // Adds one row of radio buttons to the appearance card and collects them in bottoni. All the
    // buttons of both rows have corpo as parent, and Qt makes radio buttons of one parent exclude
    // each other, so without a group per row picking a theme would clear the language.
    auto scelte = [&](const QString& etichetta, const QList<std::pair<const char*, QString>>& voci,
                      const QString& attuale, QList<QRadioButton*>& bottoni) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(etichetta, corpo));
        auto* gruppo = new QButtonGroup(this);
        for (const auto& [chiave, valore] : voci) {
            auto* rb = new QRadioButton(T(chiave), corpo);
            rb->setProperty("valore", valore);
            rb->setChecked(valore == attuale);
            gruppo->addButton(rb);
            bottoni << rb;
            h->addWidget(rb);
        }
        h->addStretch(1);
        aspetto->addLayout(h);
    };
    QString tema = testo_profilo(p, "tema");
    // The comparison is exact, so "dark" in lower case or a missing value becomes "System". That
    // way one button of the row matches and starts checked.
    if (tema != u"Dark" && tema != u"Light") tema = QStringLiteral("System");
    scelte(T("pref_tema"),
           {{"pref_system", QStringLiteral("System")}, {"pref_dark", QStringLiteral("Dark")},
            {"pref_light", QStringLiteral("Light")}},
           tema, m_temi);
    QString lingua = testo_profilo(p, "lingua").toUpper();
    // Upper-cased first, so "en" selects EN. Any other value, including an empty one, falls back
    // to IT.
    if (lingua != u"EN") lingua = QStringLiteral("IT");
    scelte(T("pref_lingua"), {{"menu_italiano", QStringLiteral("IT")}, {"menu_english", QStringLiteral("EN")}}, lingua,
           m_lingue);
    cb_colora = new QCheckBox(T("pref_colora_righe"), corpo);
    cb_colora->setChecked(app.var_colora_righe);
    aspetto->addWidget(cb_colora);
    cv->addStretch(1);
    scorri->setWidget(corpo);
    // The stretch gives spare height to the scroll area and keeps the buttons below it in view.
    v->addWidget(scorri, 1);

    auto* bottoni = new QHBoxLayout;
    auto* salva_btn = new QPushButton(T("pref_salva"), this);
    salva_btn->setObjectName(QStringLiteral("btn_salva"));
    colora_bottone(salva_btn, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("padding: 6px 16px; font-weight: bold;"));
    connect(salva_btn, &QPushButton::clicked, this, [this] { salva(); });
    auto* annulla = new QPushButton(T("cm_annulla"), this);
    annulla->setObjectName(QStringLiteral("btn_annulla"));
    annulla->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: #ffffff; padding: 6px 16px; }"));
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addStretch(1);
    bottoni->addWidget(salva_btn);
    bottoni->addWidget(annulla);
    v->addLayout(bottoni);
}

// Looks for an exact match of the stored value, not of the translated caption, and gives nullptr
// for a value that has no button.
QRadioButton* PreferenzeDialog::rb_tema(const QString& valore) const {
    for (QRadioButton* rb : m_temi)
        if (rb->property("valore").toString() == valore) return rb;
    return nullptr;
}

QRadioButton* PreferenzeDialog::rb_lingua(const QString& valore) const {
    for (QRadioButton* rb : m_lingue)
        if (rb->property("valore").toString() == valore) return rb;
    return nullptr;
}

// The button group keeps at most one button checked, so the first hit is the choice. The last
// return covers the case of none being checked.
QString PreferenzeDialog::tema() const {
    for (QRadioButton* rb : m_temi)
        if (rb->isChecked()) return rb->property("valore").toString();
    return QStringLiteral("System");
}

QString PreferenzeDialog::lingua() const {
    for (QRadioButton* rb : m_lingue)
        if (rb->isChecked()) return rb->property("valore").toString();
    return QStringLiteral("IT");
}

// Order matters here: the entry is filled in, the visible changes are applied, the file is
// written, and the post-open check is taken over after a successful write.
void PreferenzeDialog::salva() {
    Profili profili = m_app._carica_profili();
    const std::string chiave = m_nome.toStdString();
    auto it = profili.find(chiave);
    // The profile may have been removed or renamed since the window opened. It then closes as if
    // cancelled, with nothing applied or written.
    if (it == profili.end() || !it->is_object()) {
        reject();
        return;
    }
    const QString tema_scelto = tema();
    const QString lingua_scelta = lingua();
    // A reference into profili, so the assignments below change the set that is later written.
    ProfileRecord& p = *it;
    p["pref_apri_ultimo_log"] = cb_apri_ultimo->isChecked();
    // Stored as true on every save; the form has no control for it.
    p["pref_ricorda_tema"] = true;
    p["pref_colora_righe"] = cb_colora->isChecked();
    p["lingua"] = lingua_scelta.toStdString();
    p["tema"] = tema_scelto.toStdString();

    // Applied at once, and kept even when the file cannot be written.
    m_app.var_colora_righe = cb_colora->isChecked();
    // Called after the flag is set, so that the refresh works with the new value.
    m_app._aggiorna_tree();
    if (lingua_scelta != m_app.var_lingua) m_app._set_lingua(lingua_scelta);
    const QString in_vigore = theme_manager().scuro() ? QStringLiteral("Dark") : QStringLiteral("Light");
    // in_vigore is either "Dark" or "Light", so "System" differs from both and is passed on at
    // each save. "Dark" chosen while dark is in force skips the call and the recolouring.
    if (tema_scelto != in_vigore) {
        m_app._set_tema(tema_scelto);
        m_app._aggiorna_colori_tree();
    }

    if (cb_predefinito->isChecked()) segna_default(profili, m_nome);
    QString errore;
    // On failure the message names the error and the window stays open with the choices still in
    // place, so Save can be tried again.
    if (!salva_profili(m_app.profili_path, profili, &errore, this)) {
        prompter().errore(this, T("errore"), errore);
        return;
    }
    // Reached after a successful write, unlike the row colouring, theme and language above.
    m_app.var_controllo_post_apertura = cb_controlla->isChecked();
    m_app._salva_impostazioni_apertura();
    accept();
    // The message belongs to the main window because accept() has already hidden this one.
    prompter().informazione(&m_app, QStringLiteral("Preferenze salvate"),
                            QStringLiteral("Le preferenze sono state salvate per questo profilo."));
}

}  // namespace zok
