#include "gui/awards/awards_window.h"
#include "gui/widgets.h"

#include "awards/award_diploma.h"
#include "awards/award_map.h"
#include "config.h"
#include "gui/awards/awards_canvas.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/diagnostica.h"
#include "utils/scrittura_atomica.h"
#include "utils/destinazione.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zok {

namespace {

QColor col(const char* k) { return QColor(COL.value(QString::fromLatin1(k))); }

QFont mono(int pt, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("JetBrains Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    f.setPointSize(pt);
    f.setBold(bold);
    return f;
}
QFont sans(int pt, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    f.setPointSize(pt);
    f.setBold(bold);
    return f;
}

// Cut to `n` code points and "…" when longer than `oltre`.
QString taglia(const QString& t, int oltre, int n) {
    const QList<uint> u = t.toUcs4();
    if (u.size() <= oltre) return t;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), n) + QStringLiteral("…");
}

QString pulsante_stile(const QString& face, const QString& bordo, const QString& testo, int radius, int bw) {
    return QStringLiteral("QPushButton{background:%1;border:%5px solid %2;color:%3;border-radius:%4px;padding:0px;}"
                          "QPushButton:hover{background:%6;}")
        .arg(face, bordo, testo).arg(radius).arg(bw).arg(COL.value("panel2"));
}

const FiltroFile TUTTI{QStringLiteral("Tutti i file"), QStringLiteral("*.*")};

// A segmented button: its text turns bold when it is chosen, and the button
// is wide enough for the bold text, so choosing it never cuts its label.
constexpr int SEG_PADDING = 8, SEG_BORDO = 1;
void segmento(QPushButton* b) {
    QFont grassetto = b->font();
    grassetto.setBold(true);
    b->setMinimumWidth(QFontMetrics(grassetto).horizontalAdvance(b->text()) + 2 * (SEG_PADDING + SEG_BORDO) + 2);
    auto stato = [b](bool scelto) {
        QFont f = b->font();
        f.setBold(scelto);
        b->setFont(f);
    };
    stato(b->isChecked());
    QObject::connect(b, &QPushButton::toggled, b, stato);
}

// A chip's first line: the column name, cut with "…" to the chip's width.
constexpr int CHIP_W = 78, CHIP_H = 44, CHIP_BORDO = 2;
QString nome_chip(const QString& nome, const QFont& f) {
    return QFontMetrics(f).elidedText(nome, Qt::ElideRight, CHIP_W - 2 * CHIP_BORDO - 6);
}

}  // namespace

AwardsWindow::AwardsWindow(QWidget* master, const QsoList* qsos, AwardGetter getter, const QString& call,
                           const QString& title)
    : QWidget(master, Qt::Window), m_qsos(qsos ? qsos : &m_vuota), m_get(getter ? FieldReader(getter) : FieldReader()) {
    m_op_call = call.isEmpty() ? _detect_call(*m_qsos, m_get) : call;
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(980, 780);
    setMinimumSize(760, 560);
    costruisci();
    // Wide enough for the control row where the fonts run wider than planned.
    resize(qMax(width(), minimumSizeHint().width()), height());
    _aggiorna_selettore_banda();
    _aggiorna_diploma();
    _render();
    QTimer::singleShot(150, this, [this] { raise(); });
}

AwardsWindow::~AwardsWindow() {
    if (m_tip) delete m_tip.data();
}

void AwardsWindow::focus() {
    raise();
    activateWindow();
}

QString AwardsWindow::_detect_call(const QsoList& qsos, const FieldReader& get) {
    QHash<QString, int> voti;
    QStringList ordine;
    static const QString campi[] = {QStringLiteral("station_callsign"), QStringLiteral("operator"),
                                    QStringLiteral("my_call")};
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        for (const QString& c : campi) {
            const QString v = _default_getter(*q, c).trimmed().toUpper();
            if (v.isEmpty()) continue;
            if (!voti.contains(v)) ordine << v;
            ++voti[v];
            break;
        }
    }
    (void)get;
    QString migliore;
    int max = 0;
    for (const QString& c : ordine)
        if (voti.value(c) > max) { max = voti.value(c); migliore = c; }
    return migliore;
}

QString AwardsWindow::_taglia_etichetta(const QString& label) { return taglia(label, 24, 23); }

void AwardsWindow::costruisci() {
    setObjectName(QStringLiteral("AwardsWindow"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#AwardsWindow{background:%1;} QLabel{color:%2;} QCheckBox{color:%2;}"
                                 "QComboBox{background:%3;color:%2;border:1px solid %4;border-radius:4px;padding:2px 6px;}"
                                 "QComboBox QAbstractItemView{background:%3;color:%2;}")
                      .arg(COL.value("panel"), COL.value("txt"), COL.value("panel2"), COL.value("grid")));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);

    // 1. Award selector and the diploma thumbnail.
    auto* r1 = new QHBoxLayout;
    m_sel_award = new QButtonGroup(this);
    m_sel_award->setExclusive(true);
    const QString seg = QStringLiteral(
        "QPushButton{background:%1;color:%2;border:%5px solid %3;padding:3px %6px;border-radius:6px;}"
        "QPushButton:checked{background:%4;color:#0d1116;}")
        .arg(COL.value("panel2"), COL.value("txt"), COL.value("grid"), COL.value("lcd"))
        .arg(SEG_BORDO)
        .arg(SEG_PADDING);
    for (const QString& a : AWARDS) {
        auto* b = new QPushButton(a, this);
        b->setObjectName(QStringLiteral("award_") + a);
        b->setCheckable(true);
        b->setStyleSheet(seg);
        b->setChecked(a == m_award);
        segmento(b);
        m_sel_award->addButton(b);
        r1->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, a] { _select_award(a); });
    }
    r1->addStretch(1);
    m_diploma = new QLabel(this);
    m_diploma->setObjectName(QStringLiteral("miniatura_diploma"));
    m_diploma->setCursor(Qt::PointingHandCursor);
    m_diploma->installEventFilter(this);
    r1->addWidget(m_diploma);
    v->addLayout(r1);

    // 2. Counter panel.
    auto* pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("pannello_contatore"));
    pannello->setStyleSheet(QStringLiteral("#pannello_contatore{background:%1;border-radius:12px;}").arg(COL.value("panel2")));
    auto* r2 = new QHBoxLayout(pannello);
    r2->setContentsMargins(16, 8, 16, 8);
    m_counter = new QLabel(QStringLiteral("--/--"), pannello);
    m_counter->setObjectName(QStringLiteral("contatore"));
    QFont fc = sans(40, true);
    m_counter->setFont(fc);
    m_counter->setStyleSheet(QStringLiteral("color:%1;").arg(COL.value("lcd")));
    r2->addWidget(m_counter);
    auto* testi = new QVBoxLayout;
    m_caption = new QLabel(pannello);
    m_caption->setObjectName(QStringLiteral("didascalia"));
    m_caption->setFont(sans(13));
    m_totals = new QLabel(pannello);
    m_totals->setObjectName(QStringLiteral("totali"));
    m_totals->setFont(sans(12));
    // They wrap rather than hide their end where the window is narrow.
    for (QLabel* l : {m_caption, m_totals}) {
        l->setStyleSheet(QStringLiteral("color:%1;").arg(COL.value("muted")));
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }
    testi->addStretch(1);
    testi->addWidget(m_caption);
    testi->addWidget(m_totals);
    testi->addStretch(1);
    r2->addSpacing(16);
    r2->addLayout(testi, 1);
    v->addWidget(pannello);

    // 3. Mode tabs, band selector, switch, exports.
    auto* r3 = new QHBoxLayout;
    m_tabs = new QButtonGroup(this);
    for (const QString& g : GROUPS) {
        const QString lab = GROUP_LABEL.value(g);
        auto* b = new QPushButton(lab, this);
        b->setObjectName(QStringLiteral("tab_") + g);
        b->setCheckable(true);
        b->setStyleSheet(seg);
        b->setChecked(g == m_group);
        segmento(b);
        m_tabs->addButton(b);
        r3->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, lab] { _on_tab(lab); });
    }
    r3->addSpacing(4);
    m_lbl_banda = new QLabel(T("lbl_banda"), this);
    // Room for either caption, so the row never needs more than it had at opening.
    m_lbl_banda->setMinimumWidth(std::max(m_lbl_banda->fontMetrics().horizontalAdvance(T("lbl_banda")),
                                          m_lbl_banda->fontMetrics().horizontalAdvance(T("lbl_satellite"))));
    r3->addWidget(m_lbl_banda);
    m_banda = new QComboBox(this);
    m_banda->setObjectName(QStringLiteral("selettore_banda"));
    m_banda->setFixedSize(110, 28);
    r3->addWidget(m_banda);
    r3->addSpacing(4);
    m_switch = new QCheckBox(T("sw_regola_uff"), this);
    m_switch->setObjectName(QStringLiteral("sw_regola_uff"));
    m_switch->setFont(sans(9));
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_strict = on;
        _render();
    });
    r3->addWidget(m_switch);
    r3->addStretch(1);
    const QString btn = QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:4px;}")
                            .arg(COL.value("panel2"), COL.value("txt"), COL.value("grid"));
    struct Btn { const char* nome; QString testo; int w; void (AwardsWindow::*f)(); };
    for (const Btn& b : {Btn{"btn_mappa", T("btn_mappa"), 84, &AwardsWindow::_export_map},
                         Btn{"btn_html", QStringLiteral("⤓ HTML"), 76, &AwardsWindow::_export_html},
                         Btn{"btn_pdf", QStringLiteral("⤓ PDF"), 70, &AwardsWindow::_export_pdf}}) {
        auto* p = new QPushButton(b.testo, this);
        p->setObjectName(QString::fromLatin1(b.nome));
        p->setFixedWidth(b.w);
        p->setStyleSheet(btn);
        auto f = b.f;
        connect(p, &QPushButton::clicked, this, [this, f] { (this->*f)(); });
        r3->addWidget(p);
    }
    v->addLayout(r3);

    // 4. Chip strip.
    auto* chip_scroll = new QScrollArea(this);
    chip_scroll->setObjectName(QStringLiteral("striscia_chip"));
    chip_scroll->setFixedHeight(58);
    chip_scroll->setFrameShape(QFrame::NoFrame);
    chip_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chip_scroll->setWidgetResizable(true);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("chips"));
    m_chips->setStyleSheet(QStringLiteral("#chips{background:%1;}").arg(COL.value("panel")));
    m_chips_layout = new QHBoxLayout(m_chips);
    m_chips_layout->setContentsMargins(0, 4, 0, 4);
    m_chips_layout->setSpacing(3);
    chip_scroll->setWidget(m_chips);
    // With its scroll bar shown the strip grows by the bar's height, so the
    // bar never covers the chips' lower border.
    QScrollBar* barra_chip = chip_scroll->horizontalScrollBar();
    auto altezza_striscia = [chip_scroll, barra_chip] {
        const int chip = CHIP_H + 8;  // the chips and their strip's margins
        const bool barra = barra_chip->maximum() > barra_chip->minimum();
        chip_scroll->setFixedHeight(std::max(58, chip + (barra ? barra_chip->sizeHint().height() : 0)));
    };
    connect(barra_chip, &QScrollBar::rangeChanged, chip_scroll, altezza_striscia);
    v->addWidget(chip_scroll);

    // 5. Matrix panel.
    auto* matrice = new QFrame(this);
    matrice->setObjectName(QStringLiteral("pannello_matrice"));
    matrice->setStyleSheet(QStringLiteral("#pannello_matrice{background:%1;border-radius:12px;}").arg(COL.value("panel2")));
    auto* mv = new QVBoxLayout(matrice);
    mv->setContentsMargins(6, 6, 6, 6);
    mv->setSpacing(0);
    m_header = new AwardsHeader(this, matrice);
    mv->addWidget(m_header);
    m_body_scroll = new QScrollArea(matrice);
    m_body_scroll->setFrameShape(QFrame::NoFrame);
    m_body_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body_scroll->setWidgetResizable(false);
    m_body_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:%1;}").arg(COL.value("panel2")));
    m_body_scroll->viewport()->setStyleSheet(QStringLiteral("background:%1;").arg(COL.value("panel2")));
    m_body = new AwardsBody(this, nullptr);
    m_body_scroll->setWidget(m_body);
    m_body_scroll->viewport()->installEventFilter(this);
    m_body_scroll->verticalScrollBar()->setSingleStep(ROW_H);
    mv->addWidget(m_body_scroll, 1);
    v->addWidget(matrice, 1);

    // 6. Legend.
    auto* leg = new QHBoxLayout;
    const std::pair<const char*, const char*> voci[] = {{"lotw", "LoTW · valido"}, {"paper", "Cartacea · valido"},
                                                        {"eqsl", "eQSL · non valido award"}, {"work", "Lavorato"},
                                                        {"none", "Non lavorato"}};
    for (const auto& [k, t] : voci) {
        auto* q = new QLabel(this);
        q->setFixedSize(14, 14);
        q->setStyleSheet(QStringLiteral("background:%1;").arg(COL.value(k)));
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setFont(sans(11));
        l->setStyleSheet(QStringLiteral("color:%1;").arg(COL.value("muted")));
        leg->addWidget(q);
        leg->addWidget(l);
        leg->addSpacing(12);
    }
    leg->addStretch(1);
    v->addLayout(leg);
}

bool AwardsWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == m_diploma && e->type() == QEvent::MouseButtonPress) {
        _salva_diploma();
        return true;
    }
    if (m_body_scroll && o == m_body_scroll->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        const int unita = w->angleDelta().y() / 120;
        QScrollBar* sb = m_body_scroll->verticalScrollBar();
        sb->setValue(sb->value() - unita * sb->singleStep());
        return true;
    }
    return QWidget::eventFilter(o, e);
}

const AwardModel& AwardsWindow::_model(const QString& award) {
    auto it = m_models.find(award);
    if (it == m_models.end()) it = m_models.insert(award, compute_award(*m_qsos, award, m_get));
    return *it;
}

std::optional<QString> AwardsWindow::_band_sel() const {
    const QString t = m_banda ? m_banda->currentText() : QString();
    if (t.isEmpty() || t == T("opt_tutte")) return std::nullopt;
    return t;
}

void AwardsWindow::_select_award(const QString& award) {
    m_award = award;
    for (QAbstractButton* b : m_sel_award->buttons()) b->setChecked(b->text() == award);
    m_group = QStringLiteral("mixed");
    for (QAbstractButton* b : m_tabs->buttons()) b->setChecked(b->objectName() == u"tab_mixed");
    m_col_filter.reset();
    _aggiorna_selettore_banda();
    _aggiorna_diploma();
    _render();
}

void AwardsWindow::_on_tab(const QString& label) {
    for (auto it = GROUP_LABEL.constBegin(); it != GROUP_LABEL.constEnd(); ++it)
        if (it.value() == label) m_group = it.key();
    for (QAbstractButton* b : m_tabs->buttons()) b->setChecked(b->objectName() == QStringLiteral("tab_") + m_group);
    m_col_filter.reset();
    _aggiorna_selettore_banda();
    _render();
}

void AwardsWindow::_aggiorna_selettore_banda() {
    const AwardModel& m = _model(m_award);
    const bool sat = m_group == u"sat";
    m_lbl_banda->setText(sat ? T("lbl_satellite") : T("lbl_banda"));
    QSignalBlocker blocco(m_banda);
    m_banda->clear();
    m_banda->addItem(T("opt_tutte"));
    m_banda->addItems(sat ? m.sat_names : m.bands);
    m_banda->setCurrentIndex(0);
}

int AwardsWindow::larghezza_scroll() const { return ST_W + int(m_vista.colonne.size()) * COL_W + ANY_W; }

void AwardsWindow::_render() {
    const AwardModel& m = _model(m_award);
    m_vista = _table_data(m, m_group, m_strict);
    const int target = m.target;
    int worked = 0, confirmed = 0;
    QList<int> per_colonna(m_vista.colonne.size(), 0);
    for (const RigaVista& r : m_vista.righe) {
        if (r.all.cella.w > 0) ++worked;
        if (arrl_ok(r.all.cella)) ++confirmed;
        for (qsizetype c = 0; c < r.celle.size() && c < per_colonna.size(); ++c)
            if (arrl_ok(r.celle[c].cella)) ++per_colonna[c];
    }
    m_counter->setText(QStringLiteral("%1/%2").arg(confirmed).arg(target));
    const AwardInfo info = AWARD_INFO.value(m_award);
    const QString vista = (m_award == u"WAS" && m_group == u"sat") ? QStringLiteral("WAS Satellite")
                                                                 : QStringLiteral("vista ") + GROUP_LABEL.value(m_group);
    m_caption->setText(info.nome + QStringLiteral(" — ") + info.sottotitolo + QStringLiteral(" · ") + vista);
    m_totals->setText(QStringLiteral("Lavorate: %1  ·  Confermate: %2/%3  ·  Log: %4 terrestri + %5 sat (%6 tot)  ·  righe: %7")
                          .arg(worked).arg(confirmed).arg(target).arg(m.total_terr).arg(m.total_sat).arg(m.total_log)
                          .arg(m_vista.righe.size()));

    // Chips.
    svuota_layout(m_chips_layout);
    const QFont f_chip = mono(9, true);
    const QString t_tot = QStringLiteral("TOT · lav %1\nconf %2/%3").arg(worked).arg(confirmed).arg(target);
    auto* tot = new QPushButton(t_tot, m_chips);
    tot->setObjectName(QStringLiteral("chip_TOT"));
    tot->setFont(f_chip);
    // 104 wide, wider where a large log's counts need it.
    int largo_tot = 0;
    for (const QString& riga : t_tot.split(u'\n')) largo_tot = std::max(largo_tot, QFontMetrics(f_chip).horizontalAdvance(riga));
    tot->setFixedSize(std::max(104, largo_tot + 2 * CHIP_BORDO + 8), CHIP_H);
    tot->setStyleSheet(confirmed >= target ? pulsante_stile("#12321f", COL.value("lotw"), COL.value("lotw"), 8, 2)
                                           : pulsante_stile(COL.value("panel"), COL.value("muted"), COL.value("txt"), 8, 2));
    connect(tot, &QPushButton::clicked, this, [this] {
        m_col_filter.reset();
        _render();
    });
    m_chips_layout->addWidget(tot);
    m_chips_layout->addSpacing(10 - m_chips_layout->spacing());
    for (qsizetype c = 0; c < m_vista.colonne.size(); ++c) {
        const QString nome = m_vista.colonne[c];
        const QString prima = nome_chip(nome, f_chip);
        auto* b = new QPushButton(QStringLiteral("%1\n%2/%3").arg(prima).arg(per_colonna[c]).arg(target), m_chips);
        b->setObjectName(QStringLiteral("chip_") + nome);
        b->setFixedSize(CHIP_W, CHIP_H);
        b->setFont(f_chip);
        if (prima != nome) b->setToolTip(tooltip_semplice(nome));
        const bool pieno = per_colonna[c] >= target;
        QString bordo = pieno ? COL.value("lotw") : COL.value("grid");
        if (m_col_filter && *m_col_filter == nome) bordo = QStringLiteral("#c8452e");
        b->setStyleSheet(pieno ? pulsante_stile("#12321f", bordo, COL.value("lotw"), 8, 2)
                               : pulsante_stile(COL.value("panel"), bordo, COL.value("txt"), 8, 2));
        connect(b, &QPushButton::clicked, this, [this, nome] {
            if (m_col_filter && *m_col_filter == nome) m_col_filter.reset();
            else m_col_filter = nome;
            _render();
        });
        m_chips_layout->addWidget(b);
    }
    m_chips_layout->addStretch(1);

    // Header and body.
    m_col_x.clear();
    for (qsizetype c = 0; c < m_vista.colonne.size(); ++c) m_col_x << ST_W + int(c) * COL_W;
    m_col_x << ST_W + int(m_vista.colonne.size()) * COL_W;
    m_hover.clear();
    const bool sat = m_group == u"sat";
    for (qsizetype r = 0; r < m_vista.righe.size(); ++r) {
        const RigaVista& riga = m_vista.righe[r];
        for (qsizetype c = 0; c < riga.celle.size(); ++c)
            m_hover.insert({int(c), int(r)}, CellaDisegnata{riga.id, riga.label, m_vista.colonne.value(c), riga.celle[c].cella});
        m_hover.insert({int(m_vista.colonne.size()), int(r)},
                       CellaDisegnata{riga.id, riga.label,
                                      sat ? QStringLiteral("qualsiasi sat") : QStringLiteral("tutte le bande"), riga.all.cella});
    }
    m_header->setMinimumWidth(0);
    m_body->setFixedSize(larghezza_scroll(), std::max<int>(1, int(m_vista.righe.size())) * ROW_H);
    m_header->update();
    m_body->update();
}

void AwardsWindow::_draw_header(QPainter& p) const {
    p.fillRect(p.viewport(), col("panel"));
    p.setPen(col("muted"));
    p.setFont(mono(10, true));
    p.drawText(QRect(12, 0, ST_W - 12, HDR_H), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Riga"));
    for (qsizetype c = 0; c < m_vista.colonne.size(); ++c) {
        const QString& n = m_vista.colonne[c];
        p.setFont(font_colonna(n));
        p.setPen(m_col_filter && *m_col_filter != n ? col("grid") : col("muted"));
        p.drawText(QRect(ST_W + int(c) * COL_W, 0, COL_W, HDR_H), Qt::AlignCenter, nome_colonna_visibile(n));
    }
    const QRect all(ST_W + int(m_vista.colonne.size()) * COL_W, 0, ANY_W, HDR_H);
    p.fillRect(all, QColor("#20272f"));
    p.setPen(col("muted"));
    p.drawText(all, Qt::AlignCenter, m_group == u"sat" ? QStringLiteral("SAT") : QStringLiteral("ALL"));
}

void AwardsWindow::_draw_body(QPainter& p, const QRect& area) {
    p.fillRect(area, col("panel2"));
    const int r0 = std::max(0, area.top() / ROW_H), r1 = std::min<int>(int(m_vista.righe.size()) - 1, area.bottom() / ROW_H);
    const QFont id_font = mono(10, true), lab_font = sans(9), cell_font = mono(9, true);
    for (int i = r0; i <= r1; ++i) {
        const RigaVista& r = m_vista.righe[i];
        const int y = i * ROW_H;
        p.setPen(col("txt"));
        p.setFont(id_font);
        // Cut by characters as the rule says, then to the pixels of the label
        // column where a wide font still runs past it.
        auto entro = [&p](const QString& t, int largo) { return p.fontMetrics().elidedText(t, Qt::ElideRight, largo); };
        if (r.label == r.id) {
            p.drawText(QRect(12, y, ST_W - 12, ROW_H), Qt::AlignLeft | Qt::AlignVCenter, entro(taglia(r.id, 26, 25), ST_W - 14));
        } else {
            p.drawText(QRect(12, y, 46, ROW_H), Qt::AlignLeft | Qt::AlignVCenter, entro(r.id, 44));
            p.setFont(lab_font);
            p.setPen(col("muted"));
            p.drawText(QRect(58, y, ST_W - 58, ROW_H), Qt::AlignLeft | Qt::AlignVCenter,
                       entro(_taglia_etichetta(r.label), ST_W - 60));
        }
        p.setFont(cell_font);
        for (qsizetype c = 0; c < r.celle.size(); ++c) {
            const QString st = status_text(r.celle[c].stato);
            const bool spento = m_col_filter && *m_col_filter != m_vista.colonne.value(c);
            const QRect q(ST_W + int(c) * COL_W, y, COL_W, ROW_H);
            p.fillRect(q, spento ? col("none") : QColor(COL.value(st)));
            p.setPen(QPen(col("panel2"), 1));
            p.drawRect(q.adjusted(0, 0, -1, -1));
            if (st != u"none" && !spento) {
                p.setPen(col("celltxt"));
                p.drawText(q, Qt::AlignCenter, LETTER.value(st));
            }
        }
        const QString st = status_text(r.all.stato);
        const QRect q(ST_W + int(r.celle.size()) * COL_W, y, ANY_W, ROW_H);
        p.fillRect(q, QColor(COL.value(st)));
        p.setPen(QPen(col("panel"), 1));
        p.drawRect(q.adjusted(0, 0, -1, -1));
        if (st != u"none") {
            p.setPen(col("celltxt"));
            p.drawText(q, Qt::AlignCenter, LETTER.value(st));
        }
    }
}

namespace {
// Room for a column name, with a gap a side so that neighbours never touch.
constexpr int POSTO_NOME_COLONNA = AwardsWindow::COL_W - 6;
}  // namespace

QFont AwardsWindow::font_colonna(const QString& nome) {
    const QFont f = mono(9, true);
    if (QFontMetrics(f).horizontalAdvance(nome) <= POSTO_NOME_COLONNA) return f;
    return mono(8, true);  // a six-letter satellite name stays whole
}

QString AwardsWindow::nome_colonna_visibile(const QString& nome) {
    return QFontMetrics(font_colonna(nome)).elidedText(nome, Qt::ElideRight, POSTO_NOME_COLONNA);
}

QString AwardsWindow::testo_tip_intestazione(QPoint p) const {
    if (p.x() < ST_W || p.y() < 0 || p.y() >= HDR_H) return {};
    const qsizetype c = (p.x() - ST_W) / COL_W;
    if (c >= m_vista.colonne.size()) return {};
    const QString& nome = m_vista.colonne[c];
    return nome_colonna_visibile(nome) == nome ? QString() : nome;
}

QString AwardsWindow::testo_tip(QPoint c) const {
    if (c.x() < ST_W || c.y() < 0 || m_col_x.isEmpty()) return {};
    int colonna = -1;
    for (int i = 0; i < m_col_x.size(); ++i) {
        const int w = i == m_col_x.size() - 1 ? ANY_W : COL_W;
        if (c.x() >= m_col_x[i] && c.x() < m_col_x[i] + w) colonna = i;
    }
    if (colonna < 0) return {};
    auto it = m_hover.constFind({colonna, c.y() / ROW_H});
    if (it == m_hover.constEnd() || it->cella.w == 0) return {};
    auto si = [](bool b) { return b ? QStringLiteral("si") : QStringLiteral("—"); };
    return QStringLiteral("%1 · %2 · %3\nQSO: %4    LoTW: %5   Cart: %6   eQSL: %7")
        .arg(it->id, it->label, it->colonna).arg(it->cella.w)
        .arg(si(it->cella.l), si(it->cella.p), si(it->cella.e));
}

QWidget* AwardsWindow::finestra_tip() const { return m_tip.data(); }

void AwardsWindow::_hover(QPoint canvas, QPoint globale) {
    const QString t = testo_tip(canvas);
    if (t.isEmpty()) _hide_tip();
    else _show_tip(t, globale);
}

void AwardsWindow::_show_tip(const QString& testo, QPoint globale) {
    if (!m_tip) {
        m_tip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_tip->setTextFormat(Qt::PlainText);  // references and names can come from the log
        m_tip->setFont(mono(9, false));
        m_tip->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;padding:5px 8px;border:1px solid %3;}")
                                 .arg(COL.value("panel"), COL.value("txt"), COL.value("grid")));
    }
    m_tip->setText(testo);
    m_tip->adjustSize();
    m_tip->move(globale + QPoint(14, 14));
    m_tip->show();
}

void AwardsWindow::_hide_tip() {
    if (m_tip) m_tip->hide();
}

void AwardsWindow::_aggiorna_diploma() {
    try {
        const AwardInfo info = AWARD_INFO.value(m_award);
        const QImage img = genera_sample_diploma(info.nome, info.sottotitolo, QString::number(info.target), m_op_call, 0.3);
        if (img.isNull()) return;
        m_diploma->setPixmap(QPixmap::fromImage(img));
        m_diploma->setFixedSize(img.size());
    } catch (...) {
        nota_eccezione(zok_awards(), "sample diploma preview");
    }
}

void AwardsWindow::_salva_diploma() {
    const QString path = prompter().salva_file(this, T("hdr_diploma"), {}, QStringLiteral("diploma_") + m_award + ".png",
                                               {{QStringLiteral("Immagine PNG"), QStringLiteral("*.png")}, TUTTI},
                                               QStringLiteral(".png"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    try {
        const AwardInfo info = AWARD_INFO.value(m_award);
        const QImage img = genera_sample_diploma(info.nome, info.sottotitolo, QString::number(info.target), m_op_call, 1.6);
        QByteArray dati;
        QBuffer buf(&dati);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, "PNG")) throw std::runtime_error("impossibile codificare l'immagine PNG");
        QString errore;
        if (!scrivi_file_atomico(path, dati, &errore)) throw std::runtime_error(errore.toStdString());
        prompter().informazione(this, QStringLiteral("Diploma"), QStringLiteral("Diploma campione salvato:\n") + path);
    } catch (const std::exception& ex) {
        prompter().errore(this, T("hdr_diploma"), T("err_diploma", {{"ex", QString::fromStdString(ex.what())}}));
    }
}

void AwardsWindow::_export_html() {
    const QString band = _band_sel().value_or(QString());
    const QString path = prompter().salva_file(this, T("hdr_export"), {}, nome_file_award(m_award, m_group, band, "html"),
                                               {{QStringLiteral("HTML"), QStringLiteral("*.html")}, TUTTI},
                                               QStringLiteral(".html"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    try {
        const AwardModel& m = _model(m_award);
        const QString page = build_award_html(m_award, m_group, m, m_strict, _meta_text(m, adesso_utc()), band);
        QString errore;
        if (!scrivi_file_atomico(path, page.toUtf8(), &errore)) {
            prompter().errore(this, T("hdr_export"), T("err_html", {{"ex", errore}}));
            return;
        }
        prompter().informazione(this, T("hdr_export"), T("msg_html_ok", {{"f", path}}));
    } catch (const std::exception& ex) {
        prompter().errore(this, T("hdr_export"), T("err_html", {{"ex", QString::fromStdString(ex.what())}}));
    }
}

void AwardsWindow::_export_pdf() {
    const QString band = _band_sel().value_or(QString());
    const QString path = prompter().salva_file(this, T("hdr_export"), {}, nome_file_award(m_award, m_group, band, "pdf"),
                                               {{QStringLiteral("PDF"), QStringLiteral("*.pdf")}, TUTTI},
                                               QStringLiteral(".pdf"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    try {
        const AwardModel& m = _model(m_award);
        const EsitoExport e = build_award_pdf(path, m_award, m_group, m, m_strict, _meta_text(m, adesso_utc()), band);
        if (!e.ok) {
            prompter().errore(this, T("hdr_export"), T("err_pdf", {{"ex", e.errore}}));
            return;
        }
        prompter().informazione(this, T("hdr_export"), T("msg_pdf_ok", {{"f", path}}));
    } catch (const std::exception& ex) {
        prompter().errore(this, T("hdr_export"), T("err_pdf", {{"ex", QString::fromStdString(ex.what())}}));
    }
}

void AwardsWindow::_export_map() {
    using namespace award_map;
    if (!GRIDS.contains(m_award)) {
        prompter().informazione(this, T("hdr_mappa"), T("msg_map_nogrid", {{"d", GRIDS.join(", ")}, {"a", m_award}}));
        return;
    }
    try {
        const std::optional<QString> band = _band_sel();
        const AwardModel& m = _model(m_award);
        const StatiMappa st = statuses_from_model(
            m, m_strict, [](const QList<AwardCell>& c) { return any_cell(c); },
            [](const AwardCell& c, bool s) { return cell_status(c, s); }, [] { return _newcell(); }, m_group, band);
        int worked = 0, confirmed = 0;
        for (const StatoMappa& s : st) {
            if (s.qso > 0) ++worked;
            if (s.stato == u"lotw" || s.stato == u"paper") ++confirmed;
        }
        QString slice = GROUP_LABEL.value(m_group);
        if (band) slice += QStringLiteral(" · ") + *band;
        const AwardInfo info = AWARD_INFO.value(m_award);
        const QString title = m_op_call.isEmpty() ? info.nome : m_op_call + QStringLiteral(" — ") + info.nome;
        const QString sub = T("map_sub", {{"w", worked}, {"v", confirmed}, {"t", m.target}, {"s", slice}});
        std::optional<QMap<QString, QString>> names;
        if (m_award == u"WAS" || m_award == u"WAS250") names = STATE_NAMES;
        const QString svg = render_svg(m_award, st, title, sub, names, std::nullopt, _meta_text(m, adesso_utc()));
        QString nome = QStringLiteral("mappa_") + m_award + u'_' + m_group;
        if (band) nome += u'_' + *band;
        nome += QStringLiteral(".svg");
        const QString path = prompter().salva_file(this, T("hdr_mappa"), {}, nome,
                                                   {{QStringLiteral("SVG"), QStringLiteral("*.svg")}, TUTTI},
                                                   QStringLiteral(".svg"));
        if (path.isEmpty() || !destinazione_consentita(this, path)) return;
        QString errore;
        if (!scrivi_file_atomico(path, svg.toUtf8(), &errore)) {
            prompter().errore(this, T("hdr_mappa"), T("err_map_save", {{"ex", errore}}));
            return;
        }
        if (prompter().chiedi_si_no(this, QStringLiteral("Mappa"),
                                    QStringLiteral("SVG salvato:\n") + path +
                                        QStringLiteral("\n\nAprirlo nel browser per stamparlo?")))
            shell().apri_url(QUrl::fromLocalFile(path).toString());
    } catch (const std::exception& ex) {
        prompter().errore(this, T("hdr_mappa"), T("err_map_save", {{"ex", QString::fromStdString(ex.what())}}));
    }
}

}  // namespace zok
