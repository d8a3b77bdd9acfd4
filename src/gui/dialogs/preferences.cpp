#include "gui/dialogs/preferences.h"

#include "config.h"
#include "platform/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* intestazione(const QString& testo, QWidget* parent, double scala = 1.3) {
    auto* l = new QLabel(testo, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scala);
    l->setFont(f);
    return l;
}

QString stile_campione(const QString& colore) {
    return u"QPushButton{background:%1;border:1px solid #888888;border-radius:4px;}"
           u"QPushButton:hover{border:2px solid #444444;}"_s.arg(colore);
}

}  // namespace

void collega_flag(QCheckBox* cb, VariabileBool* flag) {
    if (!cb || !flag) return;
    cb->setChecked(flag->valore());
    QObject::connect(cb, &QCheckBox::toggled, flag, [flag](bool v) { flag->imposta(v); });
    QObject::connect(flag, &VariabileBool::cambiato, cb, [cb](bool v) {
        if (cb->isChecked() != v) cb->setChecked(v);
    });
}

void collega_testo(QComboBox* cb, VariabileTesto* var) {
    if (!cb || !var) return;
    if (cb->findText(var->valore()) < 0) cb->addItem(var->valore());
    cb->setCurrentText(var->valore());
    QObject::connect(cb, &QComboBox::currentTextChanged, var, [var](const QString& t) { var->imposta(t); });
    QObject::connect(var, &VariabileTesto::cambiato, cb, [cb](const QString& t) {
        if (cb->findText(t) < 0) cb->addItem(t);
        if (cb->currentText() != t) cb->setCurrentText(t);
    });
}

// --- colour dialogs ---

DialogoColoriBase::DialogoColoriBase(QWidget* parent, const MappaColori& correnti, const MappaColori& predefiniti,
                                     const QList<Ruolo>& ruoli, const char* chiave_titolo, const char* chiave_salva,
                                     const char* chiave_ripristina, const QString& titolo_scelta, QSize dimensione)
    : QDialog(parent), m_colori(correnti), m_predefiniti(predefiniti), m_titolo_scelta(titolo_scelta) {
    setWindowTitle(T(chiave_titolo));
    setModal(true);
    setFixedSize(dimensione);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->setSpacing(10);
    lay->addWidget(intestazione(T(chiave_titolo), this));
    auto* griglia = new QGridLayout;
    griglia->setHorizontalSpacing(16);
    griglia->setVerticalSpacing(10);
    int r = 0;
    for (const Ruolo& x : ruoli) {
        const QString ruolo = QString::fromLatin1(x.ruolo);
        // A role missing from the current map shows its default.
        if (!colore_valido(m_colori.valore(ruolo))) m_colori.imposta(ruolo, m_predefiniti.valore(ruolo));
        griglia->addWidget(new QLabel(T(x.chiave_testo), this), r, 0);
        auto* b = new QPushButton(this);
        b->setObjectName(u"campione_"_s + ruolo);
        b->setFixedSize(70, 26);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, ruolo] { _scegli(ruolo); });
        m_campioni.insert(ruolo, b);
        griglia->addWidget(b, r, 1, Qt::AlignRight);
        ++r;
    }
    lay->addLayout(griglia);
    lay->addStretch();
    auto* bottoni = new QHBoxLayout;
    btn_ripristina = new QPushButton(T(chiave_ripristina), this);
    btn_salva = new QPushButton(T(chiave_salva), this);
    btn_salva->setDefault(true);
    connect(btn_ripristina, &QPushButton::clicked, this, &DialogoColoriBase::_ripristina);
    connect(btn_salva, &QPushButton::clicked, this, &DialogoColoriBase::_salva);
    bottoni->addWidget(btn_ripristina);
    bottoni->addStretch();
    bottoni->addWidget(btn_salva);
    lay->addLayout(bottoni);
    _aggiorna_campioni();
}

void DialogoColoriBase::_aggiorna_campioni() {
    for (auto it = m_campioni.cbegin(); it != m_campioni.cend(); ++it) {
        const QString c = m_colori.valore(it.key());
        it.value()->setStyleSheet(stile_campione(c));
        it.value()->setToolTip(c);
    }
}

void DialogoColoriBase::_scegli(const QString& ruolo) {
    const QString scelto = prompter().scegli_colore(this, m_titolo_scelta, m_colori.valore(ruolo));
    if (!colore_valido(scelto)) return;
    m_colori.imposta(ruolo, scelto);
    _aggiorna_campioni();
}

void DialogoColoriBase::_ripristina() {
    for (int i = 0; i < m_predefiniti.size(); ++i) m_colori.imposta(m_predefiniti.chiave_at(i), m_predefiniti.valore_at(i));
    _aggiorna_campioni();
}

void DialogoColoriBase::_salva() {
    risultato = m_colori;
    accept();
}

ColoriDialog::ColoriDialog(QWidget* parent, const MappaColori& colori_correnti)
    : DialogoColoriBase(parent, colori_correnti, colori_pdf_default(),
                        {{"primario", "colori_primario"}, {"secondario", "colori_secondario"}, {"riga_pari", "colori_riga_pari"}},
                        "colori_titolo", "colori_salva", "colori_ripristina", u"Scegli colore"_s, QSize(380, 320)) {}

const MappaColori ColoriHtmlDialog::DEFAULT = colori_html_default();

ColoriHtmlDialog::ColoriHtmlDialog(QWidget* parent, const MappaColori& colori_correnti)
    : DialogoColoriBase(parent, colori_correnti, DEFAULT,
                        {{"primario", "colori_html_primario"},
                         {"secondario", "colori_html_secondario"},
                         {"bg_scuro", "colori_html_bg_scuro"},
                         {"bg_chiaro", "colori_html_bg_chiaro"}},
                        "colori_html_titolo", "colori_html_salva", "colori_html_ripristina", QString(), QSize(400, 280)) {}

// --- PDF log options ---

OpzioniRegistroPDFDialog::OpzioniRegistroPDFDialog(QWidget* parent, const std::array<CampoReport, 13>& campi_disponibili,
                                                   const QStringList& ordine_campi,
                                                   const std::map<QString, std::unique_ptr<VariabileBool>>& checkboxes,
                                                   const MappaLarghezze& width_pdf, const QString& titolo_custom,
                                                   int font_size)
    : QDialog(parent), m_flag(checkboxes), m_width_iniziali(width_pdf) {
    setWindowTitle(u"Opzioni Registro PDF"_s);
    setModal(true);
    setFixedWidth(560);
    resize(560, 620);
    // Working order: the known tags of the order, then the others in table order.
    for (const QString& t : ordine_campi)
        if (campo_report(t) && !m_ordine.contains(t)) m_ordine << t;
    for (const CampoReport& c : campi_disponibili)
        if (!m_ordine.contains(QString(c.tag))) m_ordine << QString(c.tag);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 14);
    lay->setSpacing(8);
    lay->addWidget(intestazione(T("orp_titolo"), this));
    lay->addWidget(new QLabel(T("orp_titolo_reg"), this));
    entry_titolo = new QLineEdit(titolo_custom, this);
    entry_titolo->setPlaceholderText(T("orp_titolo_ph"));
    lay->addWidget(entry_titolo);
    auto* riga_font = new QHBoxLayout;
    riga_font->addWidget(new QLabel(T("orp_dim_testo"), this));
    entry_font = new QLineEdit(QString::number(font_size), this);
    entry_font->setFixedWidth(50);
    entry_font->setAlignment(Qt::AlignCenter);
    riga_font->addWidget(entry_font);
    auto* consiglio = new QLabel(T("orp_consigliato"), this);
    consiglio->setStyleSheet(u"color:gray;"_s);
    riga_font->addWidget(consiglio);
    riga_font->addStretch();
    lay->addLayout(riga_font);
    lay->addWidget(intestazione(T("orp_colonne"), this, 1.0));
    auto* hint = new QLabel(T("orp_colonne_hint"), this);
    hint->setStyleSheet(u"color:gray;"_s);
    hint->setWordWrap(true);
    lay->addWidget(hint);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_contenitore = new QWidget(scroll);
    m_lista = new QVBoxLayout(m_contenitore);
    m_lista->setContentsMargins(4, 4, 4, 4);
    m_lista->setSpacing(2);
    m_lista->addStretch();
    scroll->setWidget(m_contenitore);
    lay->addWidget(scroll, 1);

    auto* bottoni = new QHBoxLayout;
    btn_ripristina = new QPushButton(T("orp_ripristina"), this);
    btn_salva = new QPushButton(T("orp_salva"), this);
    btn_annulla = new QPushButton(T("orp_annulla"), this);
    btn_salva->setDefault(true);
    connect(btn_ripristina, &QPushButton::clicked, this, &OpzioniRegistroPDFDialog::_ripristina);
    connect(btn_salva, &QPushButton::clicked, this, &OpzioniRegistroPDFDialog::_salva);
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addWidget(btn_ripristina);
    bottoni->addStretch();
    bottoni->addWidget(btn_annulla);
    bottoni->addWidget(btn_salva);
    lay->addLayout(bottoni);
    _ricostruisci();
}

QWidget* OpzioniRegistroPDFDialog::_riga(const QString& tag) {
    if (QWidget* r = m_righe.value(tag)) return r;
    const CampoReport* c = campo_report(tag);
    auto* riga = new QFrame(m_contenitore);
    riga->setObjectName(u"riga_"_s + tag);
    auto* h = new QHBoxLayout(riga);
    h->setContentsMargins(2, 1, 2, 1);
    auto* cb = new QCheckBox(riga);
    const auto it = m_flag.find(tag);
    collega_flag(cb, it == m_flag.end() ? nullptr : it->second.get());
    m_tick.insert(tag, cb);
    h->addWidget(cb);
    auto* nome = new QLabel(QString(c->nome), riga);
    nome->setMinimumWidth(120);
    h->addWidget(nome);
    // The width entry is made once; moving the rows keeps what it holds.
    auto* w = new QLineEdit(QString::number(m_width_iniziali.valore(tag, c->width_base)), riga);
    w->setFixedWidth(56);
    w->setAlignment(Qt::AlignCenter);
    m_larghezze.insert(tag, w);
    h->addWidget(w);
    auto* su = new QPushButton(u"↑"_s, riga);
    auto* giu = new QPushButton(u"↓"_s, riga);
    su->setObjectName(u"su"_s);
    giu->setObjectName(u"giu"_s);
    for (QPushButton* b : {su, giu}) b->setFixedWidth(30);
    connect(su, &QPushButton::clicked, this, [this, tag] { _su(tag); });
    connect(giu, &QPushButton::clicked, this, [this, tag] { _giu(tag); });
    h->addWidget(su);
    h->addWidget(giu);
    auto* t = new QLabel(tag, riga);
    t->setStyleSheet(u"color:gray;font-size:8pt;"_s);
    h->addWidget(t);
    h->addStretch();
    m_righe.insert(tag, riga);
    return riga;
}

void OpzioniRegistroPDFDialog::_ricostruisci() {
    for (QWidget* r : std::as_const(m_righe)) m_lista->removeWidget(r);
    for (int i = 0; i < m_ordine.size(); ++i) m_lista->insertWidget(i, _riga(m_ordine[i]));
}

void OpzioniRegistroPDFDialog::_su(const QString& tag) {
    const qsizetype i = m_ordine.indexOf(tag);
    if (i <= 0) return;
    m_ordine.swapItemsAt(i, i - 1);
    _ricostruisci();
}

void OpzioniRegistroPDFDialog::_giu(const QString& tag) {
    const qsizetype i = m_ordine.indexOf(tag);
    if (i < 0 || i + 1 >= m_ordine.size()) return;
    m_ordine.swapItemsAt(i, i + 1);
    _ricostruisci();
}

void OpzioniRegistroPDFDialog::_ripristina() {
    m_ordine = tag_report();
    for (const CampoReport& c : CAMPI_REPORT)
        if (QLineEdit* e = m_larghezze.value(QString(c.tag))) e->setText(QString::number(c.width_base));
    entry_titolo->clear();
    entry_font->setText(u"7"_s);
    _ricostruisci();
}

void OpzioniRegistroPDFDialog::_salva() {
    RisultatoRegistro r;
    r.font_size = interpreta_font_size(entry_font->text());
    for (const QString& tag : m_ordine) {
        const QLineEdit* e = m_larghezze.value(tag);
        if (const std::optional<int> w = e ? interpreta_larghezza(e->text()) : std::nullopt) r.width.imposta(tag, *w);
    }
    r.titolo = entry_titolo->text().trimmed();
    r.ordine = m_ordine;
    risultato = r;
    accept();
}

// --- column and format choosers ---

ColonnePdfDialog::ColonnePdfDialog(QWidget* parent, const ReportSettings& rs) : QDialog(parent) {
    setWindowTitle(u"Colonne PDF"_s);
    setModal(true);
    resize(360, 320);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(intestazione(T("dv_sel_colonne_pdf"), this, 1.0));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* dentro = new QWidget(scroll);
    auto* lista = new QVBoxLayout(dentro);
    for (const CampoReport& c : rs.campi_disponibili) {
        auto* cb = new QCheckBox(QString(c.nome), dentro);
        collega_flag(cb, rs.flag(QString(c.tag)));
        tick.insert(QString(c.tag), cb);
        lista->addWidget(cb);
    }
    lista->addStretch();
    scroll->setWidget(dentro);
    lay->addWidget(scroll, 1);
    btn_chiudi = new QPushButton(T("cm_chiudi"), this);
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(btn_chiudi, 0, Qt::AlignRight);
}

FormatoPdfDialog::FormatoPdfDialog(QWidget* parent, VariabileTesto& formato) : QDialog(parent) {
    setWindowTitle(u"Formato pagina PDF"_s);
    setModal(true);
    resize(280, 160);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(T("dv_formato_pagina"), this));
    scelta = new QComboBox(this);
    scelta->addItems({u"A4"_s, u"US Letter"_s});
    collega_testo(scelta, &formato);
    lay->addWidget(scelta);
    lay->addStretch();
    btn_ok = new QPushButton(u"OK"_s, this);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(btn_ok, 0, Qt::AlignCenter);
}

}  // namespace zok
