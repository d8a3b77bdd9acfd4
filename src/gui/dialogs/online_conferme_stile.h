#pragma once
// Small look helpers shared by the confirmation windows.

#include "gui/theme_manager.h"
#include "theme.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace zok::conferme_stile {

// A label of these windows: plain text, since many show a login, a call or a
// service's words.
inline QLabel* etichetta(const QString& testo, int punti, bool grassetto = false, const QString& colore = {},
                         QWidget* parent = nullptr) {
    auto* l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSize(punti);
    f.setBold(grassetto);
    l->setFont(f);
    if (!colore.isEmpty()) l->setStyleSheet(QStringLiteral("color:%1;").arg(colore));
    return l;
}

// A button in a theme colour with its hover colour, restyled on an appearance switch.
inline void colora(QPushButton* b, const theme::Token& fondo, const theme::Token& sopra, bool grassetto = false,
                   int punti = 0) {
    const theme::Token f = fondo, s = sopra;
    theme_manager().registra(b, [f, s, grassetto, punti](bool scuro) {
        QString extra;
        if (grassetto) extra += QStringLiteral("font-weight:bold;");
        if (punti > 0) extra += QStringLiteral("font-size:%1pt;").arg(punti);
        return QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;padding:4px 10px;%3}"
                              "QPushButton:hover{background:%2;}QPushButton:disabled{background:#A0AEC0;}")
            .arg(f.per(scuro), s.per(scuro), extra);
    });
}

// A button in a fixed colour.
inline void colora_fisso(QPushButton* b, const char* fondo, bool grassetto = false, int punti = 0) {
    QString extra;
    if (grassetto) extra += QStringLiteral("font-weight:bold;");
    if (punti > 0) extra += QStringLiteral("font-size:%1pt;").arg(punti);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;padding:4px 10px;%2}")
                         .arg(QLatin1String(fondo), extra));
}

// A status text in a theme colour (or grey).
inline void stato(QLabel* l, const QString& testo, const theme::Token* colore) {
    l->setTextFormat(Qt::PlainText);
    l->setText(testo);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(colore ? theme_manager().colore(*colore) : QStringLiteral("gray")));
}

}  // namespace zok::conferme_stile
