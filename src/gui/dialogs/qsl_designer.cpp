#include "gui/dialogs/qsl_designer.h"

#include "config.h"
#include "gui/widgets.h"
#include "qsl/qsl_card_pdf.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "theme.h"
#include "utils/scrittura_atomica.h"
#include "utils/destinazione.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::StringLiterals;

namespace {

constexpr int CANVAS_W = int(qsl::CARD_W) * qsl::SCALE;  // 560
constexpr int CANVAS_H = int(qsl::CARD_H) * qsl::SCALE;  // 360
const char* const BLU = "#2B6CB0";
const char* const GRIGIO_BTN = "#4A5568";

QLabel* intestazione(const QString& testo) {
    auto* l = new QLabel(testo);
    l->setStyleSheet(u"font-weight:bold;font-size:9pt;margin-top:8px;"_s);
    return l;
}

QLabel* riga_grigia(const QString& testo) {
    auto* l = new QLabel(testo);
    l->setStyleSheet(u"color:grey;"_s);
    l->setWordWrap(true);
    return l;
}

QString stile_bottone(const QString& sfondo) {
    return u"QPushButton{background:%1;color:white;border:none;border-radius:4px;padding:4px 8px;}"_s.arg(sfondo);
}

}  // namespace

// --- the canvas ---------------------------------------------------------------

CanvasCardQsl::CanvasCardQsl(QSLCardDesignerDialog* designer) : QWidget(designer), m_d(designer) {
    setFixedSize(CANVAS_W, CANVAS_H);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CanvasCardQsl::sizeHint() const { return {CANVAS_W, CANVAS_H}; }

QFont CanvasCardQsl::font_canvas(const qsl::CardElement& e) {
    QFont f(u"Helvetica"_s);
    f.setBold(e.bold);
    f.setItalic(e.italic);
    f.setPointSizeF(std::max(8, e.font_size.value_or(10)));
    return f;
}

QString CanvasCardQsl::testo_canvas(const qsl::CardElement& e) {
    return e.statico() ? e.testo_statico : qsl::nome_campo(e.campo);
}

QList<QRectF> CanvasCardQsl::rettangoli() const {
    QList<QRectF> out;
    for (const qsl::CardElement& e : m_d->_elementi) {
        const QFontMetricsF fm(font_canvas(e), this);
        const QPointF ancora(e.x_mm * qsl::SCALE, e.y_mm * qsl::SCALE);
        out << qsl::rettangolo_testo(ancora, e.align, fm.horizontalAdvance(testo_canvas(e)), fm.ascent(),
                                     fm.descent());
    }
    return out;
}

void CanvasCardQsl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_d->_sfondo_canvas.isNull()) p.drawImage(QPoint(0, 0), m_d->_sfondo_canvas);
    const QList<QRectF> rett = rettangoli();
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < m_d->_elementi.size(); ++i) {
        const qsl::CardElement& e = m_d->_elementi[i];
        p.setFont(font_canvas(e));
        p.setPen(qsl::colore_stampa(e.color));
        // The baseline sits on the anchor, as on the printed card.
        p.drawText(QPointF(rett[i].left(), e.y_mm * qsl::SCALE), testo_canvas(e));
        if (m_d->_sel_idx && *m_d->_sel_idx == i) {
            QPen pen(QColor(u"#E53E3E"_s));
            pen.setWidth(1);
            pen.setDashPattern({3, 3});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(qsl::cornice_selezione(rett[i]));
        }
    }
    QPen bordo(QColor(QString::fromLatin1(BLU)));
    bordo.setWidth(2);
    bordo.setJoinStyle(Qt::MiterJoin);
    p.setPen(bordo);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, CANVAS_W - 2, CANVAS_H - 2));
}

void CanvasCardQsl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_d->_premi(e->position());
}

void CanvasCardQsl::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) m_d->_trascina(e->position());
}

void CanvasCardQsl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_d->_premi(e->position());
    m_d->_doppio_click(e->position());
}

// --- the designer ---------------------------------------------------------------

QSLCardDesignerDialog::QSLCardDesignerDialog(QWidget* parent, const QsoList& qsos_, const QString& stazione_,
                                             const MappaColori& colori)
    : QDialog(parent), qsos(qsos_), stazione(stazione_), colori_pdf(colori) {
    setWindowTitle(u"QSL Card Designer — 140×90mm"_s);
    setModal(true);
    resize(1020, 620);
    setSizeGripEnabled(true);
    _costruisci();
    _carica_template(true);
}

void QSLCardDesignerDialog::_costruisci() {
    auto* radice = new QHBoxLayout(this);
    auto* sinistra = new QVBoxLayout;
    sinistra->addWidget(riga_grigia(T("qcd_editor")));
    canvas = new CanvasCardQsl(this);
    sinistra->addWidget(canvas);
    sinistra->addStretch(1);
    radice->addLayout(sinistra, 1);

    auto* scroll = new QScrollArea;
    scroll->setFixedWidth(280 + 20);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* pannello = new QWidget;
    pannello->setFixedWidth(280);
    auto* v = new QVBoxLayout(pannello);
    v->setContentsMargins(4, 0, 4, 4);

    // 1. Background.
    v->addWidget(intestazione(T("qcd_sfondo")));
    lbl_sfondo = riga_grigia(T("qcd_no_img"));
    v->addWidget(lbl_sfondo);
    auto* riga_bg = new QHBoxLayout;
    auto* btn_bg = new QPushButton(u"📷 Carica sfondo"_s);
    auto* btn_bg_via = new QPushButton(u"✕"_s);
    btn_bg_via->setFixedWidth(32);
    connect(btn_bg, &QPushButton::clicked, this, [this] { _carica_sfondo(); });
    connect(btn_bg_via, &QPushButton::clicked, this, [this] { _rimuovi_sfondo(); });
    riga_bg->addWidget(btn_bg, 1);
    riga_bg->addWidget(btn_bg_via);
    v->addLayout(riga_bg);

    // 2. Add field.
    v->addWidget(intestazione(T("qcd_aggiungi_campo")));
    for (const qsl::CampoCard& c : qsl::CAMPI()) {
        auto* b = new QPushButton(u"+ "_s + c.nome);
        b->setStyleSheet(u"text-align:left;padding:3px 8px;"_s);
        const QString chiave = c.chiave, nome = c.nome;
        connect(b, &QPushButton::clicked, this, [this, chiave, nome] { _aggiungi_campo(chiave, nome); });
        btn_campi << b;
        v->addWidget(b);
    }

    // 3. Properties.
    v->addWidget(intestazione(T("qcd_proprieta")));
    box_proprieta = new QFrame;
    box_proprieta->setObjectName(u"qcd_box_proprieta"_s);
    lay_proprieta = new QVBoxLayout(box_proprieta);
    lay_proprieta->setContentsMargins(0, 0, 0, 0);
    v->addWidget(box_proprieta);

    // 4. Actions.
    v->addWidget(intestazione(T("qcd_azioni")));
    auto azione = [&](const QString& testo, const QString& colore, auto fn) {
        auto* b = new QPushButton(testo);
        b->setStyleSheet(stile_bottone(colore));
        connect(b, &QPushButton::clicked, this, fn);
        v->addWidget(b);
        return b;
    };
    const bool scuro = aspetto_scuro();
    azione(T("qcd_elimina_sel"), theme::DANGER.per(scuro), [this] { _elimina_sel(); });
    azione(u"🧹 Azzera tutto"_s, QString::fromLatin1(GRIGIO_BTN), [this] { _azzera(); });
    azione(T("qcd_salva_tpl"), theme::PRIMARY.per(scuro), [this] { _salva_template(); });
    azione(T("qcd_carica_tpl"), theme::PRIMARY.per(scuro), [this] { _carica_template(false); });

    // 5. Generate PDF.
    v->addWidget(intestazione(T("qcd_genera_pdf")));
    rb_1per = new QRadioButton(u"1 card per pagina"_s);
    rb_4per = new QRadioButton(u"2×2 per foglio A4 (da ritagliare)"_s);
    rb_1per->setChecked(true);
    auto* g_layout = new QButtonGroup(this);
    g_layout->addButton(rb_1per);
    g_layout->addButton(rb_4per);
    connect(rb_1per, &QRadioButton::toggled, this, [this](bool on) { if (on) _layout = u"1per"_s; });
    connect(rb_4per, &QRadioButton::toggled, this, [this](bool on) { if (on) _layout = u"4per"_s; });
    v->addWidget(rb_1per);
    v->addWidget(rb_4per);
    rb_tutti = new QRadioButton(u"Tutti i QSO ("_s + QString::number(qsos.size()) + u')');
    rb_primo = new QRadioButton(T("qcd_solo_primo"));
    rb_tutti->setChecked(true);
    auto* g_scope = new QButtonGroup(this);
    g_scope->addButton(rb_tutti);
    g_scope->addButton(rb_primo);
    connect(rb_tutti, &QRadioButton::toggled, this, [this](bool on) { if (on) _scope = u"tutti"_s; });
    connect(rb_primo, &QRadioButton::toggled, this, [this](bool on) { if (on) _scope = u"primo"_s; });
    v->addWidget(rb_tutti);
    v->addWidget(rb_primo);
    btn_genera = new QPushButton(T("qcd_genera_pdf_btn"));
    btn_genera->setStyleSheet(stile_bottone(theme::SUCCESS.per(scuro)) + u"QPushButton{font-weight:bold;}"_s);
    connect(btn_genera, &QPushButton::clicked, this, [this] { _genera_pdf(); });
    v->addWidget(btn_genera);
    v->addStretch(1);

    scroll->setWidget(pannello);
    radice->addWidget(scroll);
    _ricostruisci_proprieta();
}

void QSLCardDesignerDialog::_aggiorna_lbl_sfondo() {
    if (bg_image_path && !_sfondo_canvas.isNull()) lbl_sfondo->setText(QFileInfo(*bg_image_path).fileName());
    else if (bg_image_path && QFileInfo::exists(*bg_image_path)) lbl_sfondo->setText(QFileInfo(*bg_image_path).fileName());
    else lbl_sfondo->setText(T("qcd_no_img"));
}

QString QSLCardDesignerDialog::_valore_campo(const QString& campo, const QsoRecord& qso) const {
    return qsl::valore_campo(campo, qso, stazione);
}

void QSLCardDesignerDialog::_aggiungi_campo(const QString& campo, const QString& nome) {
    if (qsl::campo_gia_sulla_card(_elementi, campo)) {
        prompter().informazione(this, u"Info"_s, u"Il campo '"_s + nome + u"' è già sulla card."_s);
        return;
    }
    _elementi << qsl::nuovo_elemento(campo, int(_elementi.size()));
    _sel_idx = int(_elementi.size()) - 1;
    canvas->update();
    _ricostruisci_proprieta();
}

void QSLCardDesignerDialog::_elimina_sel() {
    if (!_sel_idx || *_sel_idx < 0 || *_sel_idx >= _elementi.size()) return;
    _elementi.removeAt(*_sel_idx);
    _sel_idx.reset();
    canvas->update();
    _ricostruisci_proprieta();
}

void QSLCardDesignerDialog::_azzera() {
    if (!prompter().chiedi_si_no(this, u"Azzera"_s, u"Rimuovere tutti i campi dalla card?"_s)) return;
    _elementi.clear();
    _sel_idx.reset();
    canvas->update();
    _ricostruisci_proprieta();
}

void QSLCardDesignerDialog::_carica_sfondo() {
    const QString path = prompter().apri_file(
        this, T("qcd_sel_sfondo"), {},
        {{u"Immagini"_s, u"*.png *.jpg *.jpeg *.bmp *.gif"_s}, {u"Tutti i file"_s, u"*.*"_s}});
    if (path.isEmpty()) return;
    _imposta_sfondo(path);
}

void QSLCardDesignerDialog::_imposta_sfondo(const QString& path) {
    bg_image_path = path;
    QImageReader r(path);
    const QImage img = r.read();
    if (img.isNull()) {
        _sfondo_canvas = {};
        lbl_sfondo->setText(QFileInfo(path).fileName());
        canvas->update();
        prompter().avviso(this, u"Attenzione"_s, u"Impossibile caricare l'immagine:\n"_s + r.errorString());
        return;
    }
    _sfondo_canvas = img.scaled(CANVAS_W, CANVAS_H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    lbl_sfondo->setText(QFileInfo(path).fileName());
    canvas->update();
}

void QSLCardDesignerDialog::_rimuovi_sfondo() {
    bg_image_path.reset();
    _sfondo_canvas = {};
    lbl_sfondo->setText(T("qcd_no_img"));
    canvas->update();
}

void QSLCardDesignerDialog::_salva_template() {
    const QString path = qsl::template_path();
    // What the loaded file held beyond what this version reads goes back too.
    qsl::CardTemplate t = m_resto_template;
    t.bg_image_path = bg_image_path;
    t.elementi = _elementi;
    const qsl::EsitoSalvaTemplate e = qsl::salva_template(path, t, this);
    if (!e.ok) {
        prompter().errore(this, T("dxc_errore"), e.errore);
        return;
    }
    prompter().informazione(this, u"Salvato"_s, u"Template salvato in:\n"_s + path);
}

void QSLCardDesignerDialog::_carica_template(bool silent) {
    const QString path = qsl::template_path();
    if (!QFileInfo::exists(path)) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!silent) prompter().errore(this, T("dxc_errore"), f.errorString());
        return;
    }
    const qsl::LetturaTemplate l = qsl::template_da_json(f.readAll());
    if (!l.json_valido) {
        if (!silent) prompter().errore(this, T("dxc_errore"), l.errore.value_or(QString()));
        return;
    }
    _elementi.clear();
    _sel_idx.reset();
    _ricostruisci_proprieta();
    bg_image_path = l.dati.bg_image_path;
    _sfondo_canvas = {};
    if (bg_image_path && QFileInfo::exists(*bg_image_path)) {
        const QImage img = QImageReader(*bg_image_path).read();
        if (!img.isNull())
            _sfondo_canvas = img.scaled(CANVAS_W, CANVAS_H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    _aggiorna_lbl_sfondo();
    _elementi = l.dati.elementi;
    m_resto_template = {};
    m_resto_template.elementi_non_letti = l.dati.elementi_non_letti;
    m_resto_template.extra = l.dati.extra;
    canvas->update();
    if (l.errore) {
        if (!silent) prompter().errore(this, T("dxc_errore"), *l.errore);
        return;
    }
    if (!l.non_letti.isEmpty()) {
        // Said also at opening: a save would otherwise seem to drop them.
        prompter().avviso(this, T("attenzione"),
                          T("qcd_tpl_in_parte", {{"n", int(l.non_letti.size())}}) + u"\n\n"_s +
                              l.non_letti.join(u'\n'));
        return;
    }
    if (!silent) prompter().informazione(this, u"Caricato"_s, u"Template caricato."_s);
}

void QSLCardDesignerDialog::_genera_pdf() {
    if (_elementi.isEmpty()) {
        prompter().avviso(this, u"Attenzione"_s, u"Aggiungi almeno un campo alla card prima di generare il PDF."_s);
        return;
    }
    QsoList lista = qsos;
    if (_scope == u"primo"_s && lista.size() > 1) lista = lista.mid(0, 1);
    if (lista.isEmpty()) {
        prompter().avviso(this, u"Attenzione"_s, u"Nessun QSO da stampare."_s);
        return;
    }
    const QString path = prompter().salva_file(this, T("qcd_salva_pdf"), {},
                                               qsl::nome_file_sicuro(stazione + u"_QSL_cards.pdf"_s),
                                               {{u"PDF files"_s, u"*.pdf"_s}}, u".pdf"_s);
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    QString err;
    const qsl::LayoutCard layout =
        _layout == u"4per"_s ? qsl::LayoutCard::QuattroPerFoglio : qsl::LayoutCard::UnaPerPagina;
    const QByteArray pdf = qsl::genera_pdf_card(_elementi, bg_image_path, lista, stazione, layout, &err);
    if (pdf.isEmpty() || !scrivi_file_atomico(path, pdf, &err)) {
        prompter().errore(this, u"Errore PDF"_s, err);
        return;
    }
    const qsizetype n = lista.size();
    prompter().informazione(this, u"PDF generato"_s,
                            u"PDF salvato con %1 card%2.\n%3"_s.arg(n).arg(n > 1 ? u"s"_s : QString(), path));
    if (QFileInfo::exists(path)) shell().apri_file(path);
}

// --- pointer gestures -----------------------------------------------------------------

void QSLCardDesignerDialog::_premi(QPointF p) {
    _sel_idx = qsl::elemento_sotto(canvas->rettangoli(), _sel_idx, p);
    _ancora_drag = p;
    canvas->update();
    _ricostruisci_proprieta();
}

void QSLCardDesignerDialog::_trascina(QPointF p) {
    if (!_sel_idx || *_sel_idx >= _elementi.size()) return;
    qsl::sposta_elemento(_elementi[*_sel_idx], p.x() - _ancora_drag.x(), p.y() - _ancora_drag.y());
    _ancora_drag = p;
    canvas->update();
}

void QSLCardDesignerDialog::_doppio_click(QPointF p) {
    const std::optional<int> i = qsl::elemento_sotto(canvas->rettangoli(), _sel_idx, p);
    if (!i || !_elementi[*i].statico()) return;
    bool ok = false;
    const QString testo =
        prompter().chiedi_testo(this, u"Testo fisso"_s, u"Inserisci il testo:"_s, _elementi[*i].testo_statico, &ok);
    if (!ok) return;
    _elementi[*i].testo_statico = testo;
    canvas->update();
    _ricostruisci_proprieta();
}

// --- the properties box ------------------------------------------------------------------

void QSLCardDesignerDialog::_ricostruisci_proprieta() {
    svuota_layout(lay_proprieta);
    entry_testo = entry_dimensione = nullptr;
    chk_grassetto = chk_corsivo = nullptr;
    btn_colore = nullptr;
    for (QPushButton*& b : btn_allinea) b = nullptr;
    if (!_sel_idx || *_sel_idx >= _elementi.size()) {
        lay_proprieta->addWidget(riga_grigia(T("qcd_clicca_campo")));
        return;
    }
    const int idx = *_sel_idx;
    const qsl::CardElement& e = _elementi[idx];
    auto elemento = [this, idx]() -> qsl::CardElement* {
        return idx < _elementi.size() ? &_elementi[idx] : nullptr;
    };
    auto riga = [this](const QString& etichetta, QWidget* w) {
        auto* h = new QHBoxLayout;
        auto* l = new QLabel(etichetta);
        l->setFixedWidth(80);
        h->addWidget(l);
        h->addWidget(w, 1);
        lay_proprieta->addLayout(h);
    };
    if (e.statico()) {
        entry_testo = new QLineEdit(e.testo_statico);
        connect(entry_testo, &QLineEdit::textEdited, this, [this, elemento](const QString& t) {
            if (qsl::CardElement* el = elemento()) el->testo_statico = t;
            canvas->update();
        });
        riga(T("qcd_testo"), entry_testo);
    }
    entry_dimensione = new QLineEdit(e.font_size ? QString::number(*e.font_size) : QString());
    connect(entry_dimensione, &QLineEdit::textEdited, this, [this, elemento](const QString& t) {
        const std::optional<int> n = qsl::dimensione_da_testo(t);
        qsl::CardElement* el = elemento();
        if (!n || !el) return;
        el->font_size = *n;
        canvas->update();
    });
    riga(T("qcd_dimensione"), entry_dimensione);
    chk_grassetto = new QCheckBox(T("qcd_grassetto"));
    chk_grassetto->setChecked(e.bold);
    connect(chk_grassetto, &QCheckBox::toggled, this, [this, elemento](bool on) {
        if (qsl::CardElement* el = elemento()) el->bold = on;
        canvas->update();
    });
    chk_corsivo = new QCheckBox(T("qcd_corsivo"));
    chk_corsivo->setChecked(e.italic);
    connect(chk_corsivo, &QCheckBox::toggled, this, [this, elemento](bool on) {
        if (qsl::CardElement* el = elemento()) el->italic = on;
        canvas->update();
    });
    lay_proprieta->addWidget(chk_grassetto);
    lay_proprieta->addWidget(chk_corsivo);
    btn_colore = new QPushButton;
    btn_colore->setFixedHeight(24);
    btn_colore->setStyleSheet(u"QPushButton{background:%1;border:1px solid grey;}"_s.arg(e.color));
    connect(btn_colore, &QPushButton::clicked, this, [this] { _scegli_colore(); });
    riga(T("qcd_colore"), btn_colore);
    auto* h = new QHBoxLayout;
    auto* l = new QLabel(T("qcd_allinea"));
    l->setFixedWidth(80);
    h->addWidget(l);
    const QString valori[3] = {u"left"_s, u"center"_s, u"right"_s};
    const QString simboli[3] = {u"◀"_s, u"▬"_s, u"▶"_s};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QPushButton(simboli[k]);
        b->setStyleSheet(stile_bottone(QString::fromLatin1(e.align == valori[k] ? BLU : GRIGIO_BTN)));
        const QString valore = valori[k];
        connect(b, &QPushButton::clicked, this, [this, elemento, valore] {
            if (qsl::CardElement* el = elemento()) el->align = valore;
            canvas->update();
        });
        btn_allinea[k] = b;
        h->addWidget(b);
    }
    lay_proprieta->addLayout(h);
}

void QSLCardDesignerDialog::_scegli_colore() {
    if (!_sel_idx || *_sel_idx >= _elementi.size()) return;
    qsl::CardElement& e = _elementi[*_sel_idx];
    const QString c = prompter().scegli_colore(this, T("qcd_colore"), e.color);
    if (c.isEmpty()) return;
    e.color = c;
    if (btn_colore) btn_colore->setStyleSheet(u"QPushButton{background:%1;border:1px solid grey;}"_s.arg(c));
    canvas->update();
}

}  // namespace zok
