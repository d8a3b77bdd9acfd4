#include "gui/dialogs/radio_display.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "radio/bandplan.h"
#include "radio/barra_radio.h"
#include "radio/servizio_rig.h"
#include "utils/diagnostica.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zok {

namespace {

const QString FREQ_VUOTA = QStringLiteral("—.————");

QLabel* etichetta(QWidget* p, const QString& testo, const QString& colore, int px, bool grassetto = false) {
    auto* l = new QLabel(testo, p);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;%3")
                         .arg(colore)
                         .arg(px)
                         .arg(grassetto ? QStringLiteral(" font-weight: bold;") : QString()));
    return l;
}

}  // namespace

RadioDisplayWindow::RadioDisplayWindow(BrannocApp& app, std::shared_ptr<RigControl> sorgente)
    : QWidget(&app, Qt::Window | Qt::WindowStaysOnTopHint), m_app(app), m_sorgente(std::move(sorgente)) {
    setObjectName(QStringLiteral("display_radio"));
    setWindowTitle(T("rdisp_titolo"));
    setFixedSize(440, 250);
    setAttribute(Qt::WA_DeleteOnClose, true);
    _scuro = theme_manager().scuro();
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#display_radio { background: %1; }")
                      .arg(_scuro ? QStringLiteral("#0D0D0D") : QStringLiteral("#12233B")));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(8);
    auto* riga = new QHBoxLayout;
    lbl_dot = etichetta(this, QStringLiteral("●"), QStringLiteral("#64748B"), 13);
    lbl_stato = etichetta(this, T("rdisp_attesa"), QStringLiteral("#64748B"), 12);
    riga->addWidget(lbl_dot);
    riga->addWidget(lbl_stato, 1);
    col->addLayout(riga);

    auto* caselle = new QHBoxLayout;
    caselle->setSpacing(10);
    const QString fondo = _scuro ? QStringLiteral("#0A1A2E") : QStringLiteral("#0E2038");
    auto casella = [&](const QString& titolo, const QString& colore, QLabel*& freq, QLabel*& modo, QLabel*& banda) {
        auto* f = new QFrame(this);
        f->setObjectName(QStringLiteral("vfo_box"));
        f->setStyleSheet(QStringLiteral("QFrame#vfo_box { background: %1; border-radius: 8px; }").arg(fondo));
        auto* v = new QVBoxLayout(f);
        v->setContentsMargins(10, 8, 10, 8);
        v->setSpacing(2);
        v->addWidget(etichetta(f, titolo, QStringLiteral("#64748B"), 10, true));
        freq = etichetta(f, FREQ_VUOTA, colore, 24, true);
        v->addWidget(freq);
        auto* sotto = new QHBoxLayout;
        modo = etichetta(f, QStringLiteral("—"), QStringLiteral("#60A5FA"), 13, true);
        banda = etichetta(f, QStringLiteral("—"), QStringLiteral("#FBBF24"), 13, true);
        sotto->addWidget(modo);
        sotto->addStretch(1);
        sotto->addWidget(banda);
        v->addLayout(sotto);
        caselle->addWidget(f, 1);
    };
    casella(T("rdisp_vfoa"), QStringLiteral("#4ADE80"), lbl_freq_a, lbl_modo_a, lbl_banda_a);
    casella(T("rdisp_vfob"), QStringLiteral("#F472B6"), lbl_freq_b, lbl_modo_b, lbl_banda_b);
    col->addLayout(caselle, 1);

    btn_logga = new QPushButton(T("rdisp_logga"), this);
    btn_logga->setMinimumHeight(34);
    colora_bottone(btn_logga, theme::SUCCESS_H, theme::SUCCESS,
                   QStringLiteral("color: white; border: none; border-radius: 6px; font-size: 13px;"
                                  " font-weight: bold;"));
    connect(btn_logga, &QPushButton::clicked, this, [this] { m_app._logga_da_display(); });
    col->addWidget(btn_logga);

    QPointer<RadioDisplayWindow> io(this);
    after(this, 200, [io] {
        if (!io) return;
        io->raise();
        io->activateWindow();
    });
    m_lettore = new LettoreRig(this);
    m_app._display_ultimo.clear();
    _aggiorna();
}

RadioDisplayWindow::~RadioDisplayWindow() { after_cancel(_job); }

void RadioDisplayWindow::_stato(const QString& testo, const QString& colore) {
    for (QLabel* l : {lbl_dot, lbl_stato})
        l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                             .arg(colore)
                             .arg(l == lbl_dot ? 13 : 12));
    lbl_stato->setText(testo);
}

void RadioDisplayWindow::_aggiorna() {
    _job = 0;
    if (!_attivo) return;
    if (!m_sorgente) {
        _mostra(LetturaRig{});
        return;
    }
    m_lettore->chiedi(ServizioRig::di(m_app), m_sorgente, false, [this](const LetturaRig& l) {
        if (_attivo) _mostra(l);
    });
}

void RadioDisplayWindow::_mostra(const LetturaRig& l) {
    // A failed read leaves what was read before it, the rest without values.
    HzOpt a, b;
    ModoOpt ma, mb;
    if (!l.guasto_freq) {
        a = l.a;
        b = l.b;
        if (!l.guasto_modo) {
            ma = l.modo;
            mb = l.modo_b;
        }
    }
    if (a && *a <= 0) a.reset();
    if (b && *b <= 0) b.reset();
    try {
        if (a || b) {
            auto riempi = [](QLabel* f, QLabel* m, QLabel* bd, const HzOpt& hz, const ModoOpt& modo) {
                const QString banda = hz ? _banda_da_freq(static_cast<double>(*hz) / 1e6) : QString();
                f->setText(hz ? mhz_5(*hz) : FREQ_VUOTA);
                bd->setText(banda.isEmpty() ? QStringLiteral("—") : banda);
                m->setText(modo && !modo->isEmpty() ? *modo : QStringLiteral("—"));
                return banda;
            };
            const QString banda_a = riempi(lbl_freq_a, lbl_modo_a, lbl_banda_a, a, ma);
            riempi(lbl_freq_b, lbl_modo_b, lbl_banda_b, b, mb);
            _stato(T("rdisp_connesso"), QStringLiteral("#4ADE80"));
            RigReading r;
            if (a) r.insert(QStringLiteral("hz"), QVariant::fromValue<qlonglong>(*a));
            if (ma) r.insert(QStringLiteral("modo"), *ma);
            r.insert(QStringLiteral("banda"), banda_a);
            if (b) r.insert(QStringLiteral("hz_b"), QVariant::fromValue<qlonglong>(*b));
            if (mb) r.insert(QStringLiteral("modo_b"), *mb);
            m_app._display_ultimo = r;
        } else {
            _stato(T("rdisp_no_radio"), theme::DANGER.per(_scuro));
        }
    } catch (...) {
        nota_eccezione(zok_rig(), "live display reading");
    }
    QPointer<RadioDisplayWindow> io(this);
    _job = after(this, 1000, [io] {
        if (io) io->_aggiorna();
    });
}

void RadioDisplayWindow::closeEvent(QCloseEvent* e) {
    _attivo = false;
    after_cancel(_job);
    _job = 0;
    if (m_lettore) m_lettore->abbandona();
    if (m_app._display_radio_win == this) m_app._display_radio_win = nullptr;
    QWidget::closeEvent(e);
}

}  // namespace zok
