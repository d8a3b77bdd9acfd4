#include "gui/dialogs/qsl_master_formato.h"

#include "config.h"
#include "platform/prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::StringLiterals;

FormatoCustomDialog::FormatoCustomDialog(QWidget* parent,
                                         std::function<void(const QString&, const LabelFormat&)> applica)
    : QDialog(parent), m_applica(std::move(applica)) {
    setWindowTitle(T("etq_format_pers"));
    setModal(true);
    setFixedSize(360, 460);
    auto* v = new QVBoxLayout(this);
    auto* titolo = new QLabel(T("etq_format_pers"));
    QFont f = titolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    titolo->setFont(f);
    v->addWidget(titolo);
    auto* form = new QFormLayout;
    auto campo = [&](const QString& etichetta, const QString& valore) {
        auto* e = new QLineEdit(valore);
        form->addRow(etichetta, e);
        return e;
    };
    entry_nome = campo(T("etq_nome_formato"), {});
    entry_nome->setPlaceholderText(T("etq_nome_ph"));
    entry_lw = campo(u"Larghezza (mm):"_s, u"51"_s);
    entry_lh = campo(u"Altezza (mm):"_s, u"27"_s);
    entry_cols = campo(u"Colonne:"_s, u"4"_s);
    entry_rows = campo(u"Righe:"_s, u"11"_s);
    entry_sin = campo(u"Margine sin (mm):"_s, u"3.0"_s);
    entry_sup = campo(u"Margine sup (mm):"_s, u"0.0"_s);
    entry_gap_o = campo(u"Gap oriz (mm):"_s, u"0.0"_s);
    entry_gap_v = campo(u"Gap vert (mm):"_s, u"0.0"_s);
    v->addLayout(form);
    lbl_info = new QLabel;
    lbl_info->setStyleSheet(u"color: #48BB78; font-weight: bold;"_s);
    v->addWidget(lbl_info);
    v->addStretch(1);
    auto* bottoni = new QHBoxLayout;
    auto* ok = new QPushButton(u"✔ Applica"_s);
    ok->setStyleSheet(u"background-color: #276749; color: white; font-weight: bold; padding: 4px 12px;"_s);
    auto* annulla = new QPushButton(T("pref_annulla"));
    bottoni->addWidget(ok);
    bottoni->addWidget(annulla);
    v->addLayout(bottoni);
    ok->setAutoDefault(false);
    annulla->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &FormatoCustomDialog::_applica);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {entry_lw, entry_lh, entry_cols, entry_rows})
        connect(e, &QLineEdit::textEdited, this, &FormatoCustomDialog::_aggiorna_info);
    _aggiorna_info();
}

void FormatoCustomDialog::_aggiorna_info() {
    lbl_info->setText(riga_info_formato(entry_lw->text(), entry_lh->text(), entry_cols->text(), entry_rows->text()));
}

void FormatoCustomDialog::_applica() {
    const EsitoFormatoCustom e =
        leggi_formato_custom(entry_nome->text(), entry_lw->text(), entry_lh->text(), entry_cols->text(),
                             entry_rows->text(), entry_sin->text(), entry_sup->text(), entry_gap_o->text(),
                             entry_gap_v->text());
    if (!e.formato) {
        prompter().avviso(this, u"Attenzione"_s, e.avviso);
        if (e.nome_mancante) entry_nome->setFocus();
        return;
    }
    if (m_applica) m_applica(e.nome, *e.formato);
    accept();
}

}  // namespace zok
