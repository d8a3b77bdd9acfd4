#include "gui/theme_manager.h"

#include "platform/aspetto.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <cmath>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace zok {

namespace {

// Edges of controls and the ink of disabled buttons, light / dark: at least
// 3:1 (edges) and 4.5:1 (text) against the backgrounds they sit on.
constexpr theme::Token C_BORDO_CONTROLLO{"#4A5568", "#9FB0C3"};
constexpr theme::Token C_TESTO_DISATTIVO{"#4A5568", "#A0AEC0"};
constexpr theme::Token C_BORDO_DISATTIVO{"#5B6B7D", "#8A9BB0"};
const QColor INCHIOSTRO_SCURO(0x0B, 0x0F, 0x14);

double luminanza(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Fusion with check boxes whose frame reads in both appearances: Fusion
// draws the frame a shade darker than the window, which vanishes on a dark one.
class StileZok : public QProxyStyle {
public:
    StileZok() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
        setObjectName(QStringLiteral("zok"));
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        // A heading sorted ascending points up, as on the desktop the program
        // is made for (Qt's own header draws it the other way round).
        if (pe == PE_IndicatorHeaderArrow) {
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(opt)) {
                QStyleOptionHeader copia = *h;
                if (h->sortIndicator == QStyleOptionHeader::SortDown) copia.sortIndicator = QStyleOptionHeader::SortUp;
                else if (h->sortIndicator == QStyleOptionHeader::SortUp) copia.sortIndicator = QStyleOptionHeader::SortDown;
                QProxyStyle::drawPrimitive(pe, &copia, p, w);
                return;
            }
        }
        if (pe == PE_IndicatorRadioButton && opt) {
            disegna_radio(opt, p);
            return;
        }
        if ((pe != PE_IndicatorCheckBox && pe != PE_IndicatorItemViewItemCheck) || !opt) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        const bool scuro = theme_manager().scuro();
        const bool attivo = opt->state & State_Enabled;
        const bool si = opt->state & State_On;
        const bool forse = opt->state & State_NoChange;
        QColor bordo(C_BORDO_CONTROLLO.per(scuro));
        QColor pieno = (si || forse) ? QColor(theme::PRIMARY.per(scuro)) : opt->palette.color(QPalette::Base);
        if (!attivo) {
            bordo.setAlphaF(0.55);
            if (si || forse) pieno.setAlphaF(0.55);
        }
        const int lato = std::min(opt->rect.width(), opt->rect.height());
        QRect q(0, 0, lato, lato);
        q.moveCenter(opt->rect.center());
        // A one-pixel frame on whole pixels, so that it keeps its full colour.
        const QRectF r = QRectF(q).adjusted(0.5, 0.5, -0.5, -0.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(si || forse ? pieno : bordo, 1.0));
        p->setBrush(pieno);
        p->drawRoundedRect(r, 2.0, 2.0);
        if (si || forse) {
            p->setPen(QPen(QColor(Qt::white), std::max(1.6, lato / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            const QRectF d = r.adjusted(lato * 0.22, lato * 0.22, -lato * 0.22, -lato * 0.22);
            if (forse) {
                p->drawLine(QPointF(d.left(), d.center().y()), QPointF(d.right(), d.center().y()));
            } else {
                QPainterPath spunta;
                spunta.moveTo(d.left(), d.center().y());
                spunta.lineTo(d.left() + d.width() * 0.38, d.bottom());
                spunta.lineTo(d.right(), d.top());
                p->drawPath(spunta);
            }
        }
        p->restore();
    }

private:
    // A round frame in the control edge colour and, when chosen, a dot.
    static void disegna_radio(const QStyleOption* opt, QPainter* p) {
        const bool scuro = theme_manager().scuro();
        QColor bordo(C_BORDO_CONTROLLO.per(scuro)), punto(theme::PRIMARY.per(scuro));
        if (!(opt->state & State_Enabled)) {
            bordo.setAlphaF(0.55);
            punto.setAlphaF(0.55);
        }
        const int lato = std::min(opt->rect.width(), opt->rect.height());
        QRect q(0, 0, lato, lato);
        q.moveCenter(opt->rect.center());
        const QRectF r = QRectF(q).adjusted(0.5, 0.5, -0.5, -0.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(opt->state & State_On ? punto : bordo, 1.0));
        p->setBrush(opt->palette.color(QPalette::Base));
        p->drawEllipse(r);
        if (opt->state & State_On) {
            p->setPen(Qt::NoPen);
            p->setBrush(punto);
            p->drawEllipse(r.center(), lato * 0.26, lato * 0.26);
        }
        p->restore();
    }
};

}  // namespace

double contrasto(const QColor& a, const QColor& b) {
    const double la = luminanza(a), lb = luminanza(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString inchiostro_su(const QString& sfondo) {
    const QColor f(sfondo);
    if (!f.isValid()) return QStringLiteral("white");
    const QColor bianco(Qt::white);
    if (contrasto(bianco, f) >= 4.5 || contrasto(bianco, f) >= contrasto(INCHIOSTRO_SCURO, f))
        return QStringLiteral("white");
    return INCHIOSTRO_SCURO.name();
}

ThemeManager& ThemeManager::istanza() {
    static ThemeManager* m = new ThemeManager;  // lives until the process ends
    return *m;
}

QPalette ThemeManager::tavolozza(bool d) {
    using namespace theme;
    auto c = [d](const Token& t) { return QColor(t.per(d)); };
    QPalette p;
    p.setColor(QPalette::Window, c(BG));
    p.setColor(QPalette::WindowText, c(TEXT));
    p.setColor(QPalette::Base, c(SURFACE));
    p.setColor(QPalette::AlternateBase, c(CARD));
    p.setColor(QPalette::Text, c(TEXT));
    p.setColor(QPalette::PlaceholderText, c(TEXT_MUTED));
    p.setColor(QPalette::Button, c(CARD));
    p.setColor(QPalette::ButtonText, c(TEXT));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c(PRIMARY));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, c(LINK));
    p.setColor(QPalette::LinkVisited, c(LINK));
    p.setColor(QPalette::ToolTipBase, c(CARD));
    p.setColor(QPalette::ToolTipText, c(TEXT));
    p.setColor(QPalette::Light, c(SURFACE));
    p.setColor(QPalette::Midlight, c(CARD));
    p.setColor(QPalette::Mid, c(LINE));
    p.setColor(QPalette::Dark, c(LINE));
    p.setColor(QPalette::Shadow, d ? QColor(0, 0, 0) : QColor(0x80, 0x80, 0x80));
    for (auto ruolo : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, ruolo, c(TEXT_MUTED));
    return p;
}

void ThemeManager::imposta_aspetto(const QString& modo) {
    const QString m = modo.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0   ? QStringLiteral("Light")
                      : modo.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Dark")
                                                                                       : QStringLiteral("System");
    m_modo = m;
    m_scuro = m == u"Dark" || (m == u"System" && sistema_scuro());
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QApplication::style()->objectName() != u"zok") QApplication::setStyle(new StileZok);
        QApplication::setPalette(tavolozza(m_scuro));
    }
    riapplica();
    Q_EMIT aspetto_cambiato(m_scuro);
}

void ThemeManager::registra(QWidget* w, Stile stile) {
    if (!w) return;
    w->setStyleSheet(stile(m_scuro));
    for (Voce& v : m_voci)
        if (v.w == w) {
            v.stile = std::move(stile);
            return;
        }
    m_voci.push_back({w, std::move(stile)});
    connect(w, &QObject::destroyed, this, [this, w] {
        m_voci.erase(std::remove_if(m_voci.begin(), m_voci.end(), [w](const Voce& v) { return v.w == w; }),
                     m_voci.end());
    });
}

void ThemeManager::riapplica() {
    for (const Voce& v : m_voci) v.w->setStyleSheet(v.stile(m_scuro));
}

void colora_testo(QWidget* w, const theme::Token& colore, const QString& extra) {
    theme_manager().registra(w, [colore, extra](bool d) {
        return QStringLiteral("color: %1; background: transparent; %2").arg(colore.per(d), extra);
    });
}

void colora_bottone(QPushButton* b, const theme::Token& sfondo, const theme::Token& sotto, const QString& extra) {
    theme_manager().registra(b, [sfondo, sotto, extra](bool d) {
        // The text takes white, or a dark ink where white would not read on
        // the fill; a disabled button loses its fill and keeps an outline.
        return QStringLiteral("QPushButton { background: %1; color: %4; border: none; border-radius: 5px; "
                              "padding: 0 8px; %3 }"
                              "QPushButton:hover { background: %2; color: %5; }"
                              "QPushButton:disabled { background: transparent; color: %6; border: 1px solid %7; }")
            .arg(sfondo.per(d), sotto.per(d), extra, inchiostro_su(sfondo.per(d)), inchiostro_su(sotto.per(d)),
                 C_TESTO_DISATTIVO.per(d), C_BORDO_DISATTIVO.per(d));
    });
}

}  // namespace zok
