#include "gui/add_qso_calendario.h"

#include "config.h"
#include "platform/clock.h"
#include "gui/widgets.h"
#include "platform/pianificatore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {
const char* const MESI[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                            "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
const char* const GIORNI[] = {"Lu", "Ma", "Me", "Gi", "Ve", "Sa", "Do"};

QDate oggi_utc() { return adesso_utc().date(); }
}  // namespace

CalendarioAq::CalendarioAq(QWidget* finestra, QDate mese, Scelta scelta)
    : QWidget(finestra, Qt::Tool | Qt::WindowStaysOnTopHint), m_scelta(std::move(scelta)), m_anno(mese.year()),
      m_mese(mese.month()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("aq_calendario"));
    setWindowTitle(T("cal_titolo"));
    auto* v = new QVBoxLayout(this);
    auto* testa = new QHBoxLayout;
    auto* prec = new QPushButton(QStringLiteral("◀"), this);
    prec->setObjectName(QStringLiteral("cal_prec"));
    auto* succ = new QPushButton(QStringLiteral("▶"), this);
    succ->setObjectName(QStringLiteral("cal_succ"));
    m_titolo = new QLabel(this);
    m_titolo->setAlignment(Qt::AlignCenter);
    QFont f = m_titolo->font();
    f.setBold(true);
    m_titolo->setFont(f);
    connect(prec, &QPushButton::clicked, this, [this] { precedente(); });
    connect(succ, &QPushButton::clicked, this, [this] { successivo(); });
    testa->addWidget(prec);
    testa->addWidget(m_titolo, 1);
    testa->addWidget(succ);
    v->addLayout(testa);
    m_corpo = new QWidget(this);
    v->addWidget(m_corpo);
    auto* piede = new QHBoxLayout;
    auto* b_oggi = new QPushButton(T("cal_oggi"), this);
    b_oggi->setObjectName(QStringLiteral("cal_oggi"));
    auto* b_chiudi = new QPushButton(QStringLiteral("✕"), this);
    b_chiudi->setObjectName(QStringLiteral("cal_chiudi"));
    connect(b_oggi, &QPushButton::clicked, this, [this] { oggi(); });
    connect(b_chiudi, &QPushButton::clicked, this, [this] { close(); });
    piede->addWidget(b_oggi, 1);
    piede->addWidget(b_chiudi);
    v->addLayout(piede);
    _costruisci_giorni();
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    // On top of the other windows only at first.
    after(this, 300, [this] { imposta_in_primo_piano(this, false); });
}

QString CalendarioAq::titolo_mese() const {
    return QString::fromUtf8(MESI[m_mese - 1]) + u' ' + QString::number(m_anno);
}

void CalendarioAq::_costruisci_giorni() {
    m_titolo->setText(titolo_mese());
    delete m_corpo->layout();
    for (QObject* c : m_corpo->children())
        if (c->isWidgetType()) delete c;
    auto* g = new QGridLayout(m_corpo);
    g->setSpacing(2);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(QString::fromLatin1(GIORNI[i]), m_corpo);
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, i);
    }
    const QDate primo(m_anno, m_mese, 1);
    const QDate oggi = oggi_utc();
    int riga = 1, col = primo.dayOfWeek() - 1;  // weeks begin on Monday
    for (int d = 1; d <= primo.daysInMonth(); ++d) {
        auto* b = new QPushButton(QString::number(d), m_corpo);
        b->setObjectName(QStringLiteral("cal_giorno_%1").arg(d));
        b->setFixedSize(34, 28);
        const bool e_oggi = oggi == QDate(m_anno, m_mese, d);
        b->setProperty("oggi", e_oggi);
        b->setStyleSheet(e_oggi ? QStringLiteral("background:#2B6CB0;color:white;border:none;border-radius:4px;")
                                : QStringLiteral("background:transparent;border:none;"));
        connect(b, &QPushButton::clicked, this, [this, d] { scegli(d); });
        g->addWidget(b, riga, col);
        if (++col == 7) {
            col = 0;
            ++riga;
        }
    }
}

void CalendarioAq::precedente() {
    if (--m_mese < 1) {
        m_mese = 12;
        --m_anno;
    }
    _costruisci_giorni();
}

void CalendarioAq::successivo() {
    if (++m_mese > 12) {
        m_mese = 1;
        ++m_anno;
    }
    _costruisci_giorni();
}

void CalendarioAq::scegli(int giorno) {
    const QDate d(m_anno, m_mese, giorno);
    if (m_scelta && d.isValid()) m_scelta(d);
    close();
}

void CalendarioAq::oggi() {
    const QDate d = oggi_utc();
    if (m_scelta) m_scelta(d);
    close();
}

}  // namespace zok
