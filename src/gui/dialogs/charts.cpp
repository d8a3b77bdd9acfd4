#include "gui/dialogs/charts.h"

#include "config.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zok {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int LARGHEZZA = 760, ALTEZZA = 340, SINISTRA = 55, DESTRA = 20, ALTO = 20, BASSO = 60;
constexpr int AREA_W = LARGHEZZA - SINISTRA - DESTRA;  // 685
constexpr int AREA_H = ALTEZZA - ALTO - BASSO;         // 260
constexpr int FONDO = ALTO + AREA_H;                   // 280

// Division rounding down, also for negative numerators.
int div_giu(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QFont arial(int punti, bool grassetto = false) {
    QFont f(u"Arial"_s);
    f.setPointSize(punti);
    f.setBold(grassetto);
    return f;
}

}  // namespace

GeometriaBarre geometria_barre(const QList<int>& conteggi) {
    GeometriaBarre g;
    const int n = int(conteggi.size());
    for (int c : conteggi) g.massimo = std::max(g.massimo, c);
    for (int i = 0; i <= 5; ++i) {
        g.griglia_y << ALTO + AREA_H - int(AREA_H * i / 5.0);
        g.griglia_valori << int(g.massimo * i / 5.0);
    }
    if (n == 0) return g;
    g.b = std::max(8, std::min(60, AREA_W / n - 4));
    g.g = div_giu(AREA_W - g.b * n, n + 1);
    for (int i = 0; i < n; ++i) {
        const int x = SINISTRA + g.g + i * (g.b + g.g);
        const int h = g.massimo > 0 ? int(double(AREA_H) * conteggi[i] / g.massimo) : 0;
        g.barre << QRect(x, FONDO - h, g.b, h);
    }
    g.etichette_ruotate = n > 12;
    return g;
}

BarreCanvas::BarreCanvas(QWidget* parent, QList<QPair<QString, int>> dati,
                         std::function<QString(const QString&)> label_fn, const QColor& colore, const QString& titolo)
    : QWidget(parent), m_dati(std::move(dati)), m_label(std::move(label_fn)), m_colore(colore), m_titolo(titolo) {
    setMinimumSize(LARGHEZZA, ALTEZZA);
    setAutoFillBackground(false);
}

void BarreCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(u"#F7FAFC"_s));
    if (m_dati.isEmpty()) {
        p.setFont(arial(13));
        p.setPen(QColor(u"#718096"_s));
        p.drawText(QRect(0, 0, LARGHEZZA, ALTEZZA), Qt::AlignCenter, T("graf_no_data"));
        return;
    }
    QList<int> conteggi;
    for (const auto& d : m_dati) conteggi << d.second;
    const GeometriaBarre g = geometria_barre(conteggi);
    const QColor testo(u"#4A5568"_s), scuro(u"#1A365D"_s);
    // Grid.
    QPen tratteggio(QColor(u"#CBD5E0"_s), 1);
    tratteggio.setDashPattern({3, 4});
    p.setFont(arial(8));
    for (int i = 0; i <= 5; ++i) {
        const int y = g.griglia_y[i];
        p.setPen(tratteggio);
        p.drawLine(SINISTRA, y, SINISTRA + AREA_W, y);
        p.setPen(testo);
        p.drawText(QRect(0, y - 10, SINISTRA - 5, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(g.griglia_valori[i]));
    }
    // Bars, counts and labels.
    for (int i = 0; i < m_dati.size(); ++i) {
        const QRect& r = g.barre[i];
        if (r.height() > 0) p.fillRect(r, m_colore);
        const int cx = r.x() + g.b / 2;
        p.setFont(arial(8, true));
        p.setPen(scuro);
        p.drawText(QRect(cx - 40, r.top() - 6 - 10, 80, 20), Qt::AlignCenter, QString::number(m_dati[i].second));
        p.setFont(arial(8));
        p.setPen(testo);
        const QString et = etichetta(i);
        if (!g.etichette_ruotate) {
            p.drawText(QRect(cx - 60, FONDO + 10, 120, 20), Qt::AlignHCenter | Qt::AlignTop, et);
        } else {
            const QFontMetrics fm(p.font());
            p.save();
            p.translate(cx, FONDO + 10);
            p.rotate(-35);
            p.drawText(QRect(-fm.horizontalAdvance(et), 0, fm.horizontalAdvance(et), fm.height()),
                       Qt::AlignRight | Qt::AlignTop, et);
            p.restore();
        }
    }
    // Axes and title.
    p.setPen(QPen(testo, 1));
    p.drawLine(SINISTRA, ALTO, SINISTRA, FONDO);
    p.drawLine(SINISTRA, FONDO, LARGHEZZA - DESTRA, FONDO);
    p.setFont(arial(10, true));
    p.setPen(scuro);
    p.drawText(QRect(380 - 300, 8 - 10, 600, 20), Qt::AlignCenter, m_titolo);
}

GraficiDialog::GraficiDialog(QWidget* parent, const QsoList& qsos_, const MappaColori& colori)
    : QDialog(parent), qsos(qsos_), colori_pdf(colori) {
    setWindowTitle(T("graf_titolo"));
    setModal(true);
    resize(820, 540);
    auto* lay = new QVBoxLayout(this);
    auto* testa = new QLabel(T("graf_header"), this);
    QFont f = testa->font();
    f.setPointSize(15);
    f.setBold(true);
    testa->setFont(f);
    lay->addWidget(testa);
    tabs = new QTabWidget(this);
    lay->addWidget(tabs, 1);
    auto colore = [&](const QString& ruolo) { return QColor(colore_o_default(colori_pdf, ruolo, colori_pdf_default())); };
    // The list is read only: one count serves the three tabs.
    const ConteggiGrafici c = _conta();
    {
        QList<QPair<QString, int>> d;
        for (auto it = c.per_anno.cbegin(); it != c.per_anno.cend(); ++it) d << qMakePair(it.key(), it.value());
        auto* w = new QWidget(tabs);
        auto* l = new QVBoxLayout(w);
        l->addWidget(_barra_canvas(w, d, [](const QString& k) { return k; }, colore(u"primario"_s), T("graf_title_anno")));
        tabs->addTab(w, T("graf_tab_anno"));
    }
    {
        QList<QPair<QString, int>> d;
        for (int m = 1; m <= 12; ++m) d << qMakePair(QString::number(m), c.per_mese.value(m));
        const QStringList nomi = c.nomi_mesi;
        auto* w = new QWidget(tabs);
        auto* l = new QVBoxLayout(w);
        l->addWidget(_barra_canvas(
            w, d, [nomi](const QString& k) { const int m = k.toInt(); return m >= 1 && m <= nomi.size() ? nomi[m - 1] : k; },
            colore(u"secondario"_s), T("graf_title_mese")));
        tabs->addTab(w, T("graf_tab_mese"));
    }
    {
        QList<QPair<QString, int>> d;
        for (auto it = c.per_anno_mese.cbegin(); it != c.per_anno_mese.cend(); ++it) d << qMakePair(it.key(), it.value());
        auto* w = new QWidget(tabs);
        auto* l = new QVBoxLayout(w);
        l->addWidget(_barra_canvas(w, d, [](const QString& k) { return k; }, QColor(u"#48BB78"_s), T("graf_title_ma")));
        tabs->addTab(w, T("graf_tab_mese_anno"));
    }
    btn_chiudi = new QPushButton(T("chiudi"), this);
    btn_chiudi->setStyleSheet(u"QPushButton { background: #A0AEC0; color: white; padding: 4px 18px; border-radius: 4px; }"_s);
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::close);
    lay->addWidget(btn_chiudi, 0, Qt::AlignRight);
}

ConteggiGrafici GraficiDialog::_conta() const {
    ConteggiGrafici c;
    // Counted by the first six characters first, so that each distinct
    // year and month makes its keys once.
    QHash<QString, int> per_ym;
    const CampoId data = campi::id(u"qso_date");
    for (const QsoPtr& q : qsos) {
        const QStringView d = q->vista(data).trimmed();
        if (d.size() != 8) continue;
        ++per_ym[d.left(6).toString()];
    }
    for (auto it = per_ym.cbegin(); it != per_ym.cend(); ++it) {
        const QString anno = it.key().left(4);
        const QStringView mm = QStringView(it.key()).mid(4, 2);
        const bool cifre = mm[0].isDigit() && mm[1].isDigit() && mm[0].unicode() < 128 && mm[1].unicode() < 128;
        const int mese = cifre ? mm.toInt() : 0;
        c.per_anno[anno] += it.value();
        c.per_mese[mese] += it.value();
        c.per_anno_mese[anno + u'-' + QStringLiteral("%1").arg(mese, 2, 10, QChar(u'0'))] += it.value();
    }
    c.nomi_mesi = T_lista("nomi_mesi_it");
    return c;
}

BarreCanvas* GraficiDialog::_barra_canvas(QWidget* parent, const QList<QPair<QString, int>>& dati_ord,
                                          std::function<QString(const QString&)> label_fn, const QColor& colore,
                                          const QString& title) {
    auto* c = new BarreCanvas(parent, dati_ord, std::move(label_fn), colore, title);
    grafici << c;
    return c;
}

}  // namespace zok
