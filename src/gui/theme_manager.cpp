#include "gui/theme_manager.h"

#include "platform/aspetto.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace zok {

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
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
        return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; "
                              "padding: 0 8px; %3 }"
                              "QPushButton:hover { background: %2; }"
                              "QPushButton:disabled { color: rgba(255,255,255,120); }")
            .arg(sfondo.per(d), sotto.per(d), extra);
    });
}

}  // namespace zok
