#pragma once
// The appearance of the program: Fusion style with a light and a dark palette
// built from the theme tokens, or the desktop's own choice ("System").
// A widget that takes a token registers a style function here and is restyled
// at once whenever the appearance changes.

#include "theme.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>
#include <vector>

class QColor;
class QPushButton;
class QWidget;

namespace zok {

class ThemeManager : public QObject {
    Q_OBJECT
public:
    // The style sheet of a widget for one appearance (true: dark).
    using Stile = std::function<QString(bool scuro)>;

    static ThemeManager& istanza();

    // "Light", "Dark" or "System" (any other value reads as "System").
    void imposta_aspetto(const QString& modo);
    QString aspetto() const { return m_modo; }
    bool scuro() const { return m_scuro; }

    // The palette of one appearance.
    static QPalette tavolozza(bool scuro);

    // Styles `w` now and on every switch, for as long as `w` lives; a second
    // call for the same widget replaces its style.
    void registra(QWidget* w, Stile stile);
    // The colour of a token for the active appearance.
    QString colore(const theme::Token& t) const { return t.per(m_scuro); }

Q_SIGNALS:
    void aspetto_cambiato(bool scuro);

private:
    ThemeManager() = default;
    void riapplica();

    struct Voce {
        QWidget* w;
        Stile stile;
    };
    std::vector<Voce> m_voci;
    QString m_modo = QStringLiteral("System");
    bool m_scuro = false;
};

inline ThemeManager& theme_manager() { return ThemeManager::istanza(); }

// Contrast ratio of two colours (1 to 21).
double contrasto(const QColor& a, const QColor& b);
// The text colour for a fill: white, or a dark ink where white would read
// below 4.5:1 and the ink reads better.
QString inchiostro_su(const QString& sfondo);

// Shorthands for the common roles.
// Text in a token's colour; `extra` is appended to the style sheet.
void colora_testo(QWidget* w, const theme::Token& colore, const QString& extra = {});
// A button filled with `sfondo` and `sotto` under the pointer.
void colora_bottone(QPushButton* b, const theme::Token& sfondo, const theme::Token& sotto,
                    const QString& extra = {});

}  // namespace zok
