#include "gui/widgets.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "theme.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

namespace zok {

bool aspetto_scuro() { return theme_manager().scuro(); }

QString tooltip_semplice(const QString& testo) {
    if (testo.isEmpty()) return {};
    return QStringLiteral("<p style='white-space:pre'>") + testo.toHtmlEscaped() + QStringLiteral("</p>");
}

void imposta_tabella_righe(QTableView* tabella, QAbstractItemView::SelectionMode selezione) {
    tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabella->setSelectionMode(selezione);
    tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella->verticalHeader()->hide();
    tabella->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabella->verticalHeader()->setDefaultSectionSize(22);
    tabella->setShowGrid(false);
    tabella->setWordWrap(false);
}

CalendarPopup::CalendarPopup(QWidget* parent, QLineEdit* entry_widget, std::optional<QDate> initial_date)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_entry(entry_widget) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("CalendarPopup"));
    const QDate d = (initial_date && initial_date->isValid()) ? *initial_date : adesso_locale().date();
    m_anno = d.year();
    m_mese = d.month();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _build();
    adjustSize();
    if (m_entry) move(m_entry->mapToGlobal(QPoint(0, m_entry->height() + 2)));
    show();
}

void CalendarPopup::_build() {
    if (m_corpo) {
        // The old month may hold the button being clicked: detach it now, delete it later.
        m_corpo->hide();
        m_corpo->setParent(nullptr);
        m_corpo->deleteLater();
    }
    const bool scuro = aspetto_scuro();
    auto* cornice = new QFrame(this);
    cornice->setObjectName(QStringLiteral("cornice_calendario"));
    cornice->setStyleSheet(QStringLiteral("QFrame#cornice_calendario { border: 1px solid #CBD5E0; border-radius: 8px; }"));
    m_corpo = cornice;
    layout()->addWidget(cornice);
    auto* v = new QVBoxLayout(cornice);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(4);

    auto* nav = new QHBoxLayout;
    auto* prec = new QPushButton(QStringLiteral("◀"), cornice);
    prec->setObjectName(QStringLiteral("btn_prec"));
    prec->setFixedSize(30, 26);
    colora_bottone(prec, theme::PRIMARY, theme::PRIMARY);
    connect(prec, &QPushButton::clicked, this, [this] { _prev_month(); });
    const QStringList mesi = T_lista("nomi_mesi_it");
    const QString nome_mese = mesi.size() == 12 ? mesi[m_mese - 1] : QString::number(m_mese);
    auto* titolo = new QLabel(nome_mese + u' ' + QString::number(m_anno), cornice);
    titolo->setObjectName(QStringLiteral("lbl_mese"));
    titolo->setAlignment(Qt::AlignCenter);
    QFont f = titolo->font();
    f.setPointSize(12);
    f.setBold(true);
    titolo->setFont(f);
    auto* succ = new QPushButton(QStringLiteral("▶"), cornice);
    succ->setObjectName(QStringLiteral("btn_succ"));
    succ->setFixedSize(30, 26);
    colora_bottone(succ, theme::PRIMARY, theme::PRIMARY);
    connect(succ, &QPushButton::clicked, this, [this] { _next_month(); });
    nav->addWidget(prec);
    nav->addWidget(titolo, 1);
    nav->addWidget(succ);
    v->addLayout(nav);

    auto* griglia = new QGridLayout;
    griglia->setSpacing(1);
    const bool it = LINGUA() == u"IT";
    static const char* gg_it[] = {"Lu", "Ma", "Me", "Gi", "Ve", "Sa", "Do"};
    static const char* gg_en[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int c = 0; c < 7; ++c) {
        auto* g = new QLabel(QString::fromLatin1(it ? gg_it[c] : gg_en[c]), cornice);
        g->setObjectName(QStringLiteral("lbl_giorno_%1").arg(c));
        g->setFixedWidth(32);
        g->setAlignment(Qt::AlignCenter);
        QFont fg = g->font();
        fg.setPointSize(10);
        fg.setBold(true);
        g->setFont(fg);
        g->setStyleSheet(QStringLiteral("color: #4A5568;"));
        griglia->addWidget(g, 0, c);
    }
    const QDate primo(m_anno, m_mese, 1);
    const QDate oggi = adesso_locale().date();
    const int vuoti = primo.dayOfWeek() - 1;  // Monday first
    const int giorni = primo.daysInMonth();
    const QString testo_giorno = scuro ? QStringLiteral("#E2E8F0") : QStringLiteral("#1A202C");
    for (int cella = 0; cella < vuoti + giorni; ++cella) {
        const int riga = 1 + cella / 7, col = cella % 7;
        if (cella < vuoti) {
            auto* vuoto = new QWidget(cornice);
            vuoto->setFixedSize(32, 26);
            griglia->addWidget(vuoto, riga, col);
            continue;
        }
        const int giorno = cella - vuoti + 1;
        auto* b = new QPushButton(QString::number(giorno), cornice);
        b->setObjectName(QStringLiteral("giorno_%1").arg(giorno));
        b->setFixedSize(32, 26);
        QFont fb = b->font();
        fb.setPointSize(10);
        b->setFont(fb);
        const bool e_oggi = oggi == QDate(m_anno, m_mese, giorno);
        b->setProperty("oggi", e_oggi);
        b->setStyleSheet(e_oggi ? QStringLiteral("QPushButton { background: #2B6CB0; color: white; border: none; }"
                                                 "QPushButton:hover { background: #BEE3F8; }")
                                : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; }"
                                                 "QPushButton:hover { background: #BEE3F8; }")
                                      .arg(testo_giorno));
        connect(b, &QPushButton::clicked, this, [this, giorno] { _select(giorno); });
        griglia->addWidget(b, riga, col);
    }
    v->addLayout(griglia);

    auto* chiudi = new QPushButton(T("chiudi"), cornice);
    chiudi->setObjectName(QStringLiteral("btn_chiudi"));
    chiudi->setFixedSize(80, 24);
    QFont fc = chiudi->font();
    fc.setPointSize(10);
    chiudi->setFont(fc);
    chiudi->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: white; border: none; border-radius: 4px; }"));
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    v->addWidget(chiudi, 0, Qt::AlignCenter);
    adjustSize();
}

void CalendarPopup::_prev_month() {
    if (m_mese == 1) {
        m_mese = 12;
        --m_anno;
    } else {
        --m_mese;
    }
    _build();
}

void CalendarPopup::_next_month() {
    if (m_mese == 12) {
        m_mese = 1;
        ++m_anno;
    } else {
        ++m_mese;
    }
    _build();
}

void CalendarPopup::_select(int day) {
    if (m_entry)
        m_entry->setText(QStringLiteral("%1/%2/%3")
                             .arg(day, 2, 10, QLatin1Char('0'))
                             .arg(m_mese, 2, 10, QLatin1Char('0'))
                             .arg(m_anno, 4, 10, QLatin1Char('0')));
    close();
}

QMenu* nuovo_menu_volante(QWidget* owner) {
    auto* m = new QMenu(owner);
    m->setTearOffEnabled(false);
    QObject::connect(m, &QMenu::aboutToHide, m, &QObject::deleteLater);
    return m;
}

QAction* aggiungi_voce_volante(QMenu* menu, const QString& testo, QObject* contesto, std::function<void()> comando) {
    QAction* a = menu->addAction(testo);
    QObject::connect(a, &QAction::triggered, contesto, [contesto, comando = std::move(comando)] {
        QMetaObject::invokeMethod(contesto, comando, Qt::QueuedConnection);
    });
    return a;
}

void imposta_in_primo_piano(QWidget* finestra, bool sopra) {
    if (!finestra || finestra->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == sopra) return;
    Qt::WindowFlags f = finestra->windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, sopra);
    // A window not made yet takes the flag when it is; a shown one is told
    // through its native window, which stays where it is.
    finestra->overrideWindowFlags(f);
    if (QWindow* w = finestra->windowHandle()) w->setFlags(finestra->windowFlags());
}

void in_primo_piano_per(QWidget* finestra, int ms) {
    imposta_in_primo_piano(finestra, true);
    const QPointer<QWidget> p(finestra);
    after(finestra, ms, [p] { imposta_in_primo_piano(p, false); });
}

void svuota_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* it = layout->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* sub = it->layout()) svuota_layout(sub);
        delete it;
    }
}

}  // namespace zok
