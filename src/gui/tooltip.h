#pragma once
// A short help text shown beside a widget while the pointer rests on it.

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace zok {

class _Tooltip : public QObject {
    Q_OBJECT
public:
    // Lives as a child of `widget`, so it goes when the widget goes.
    _Tooltip(QWidget* widget, const QString& text);
    ~_Tooltip() override;

    void show();
    void hide();
    void imposta_testo(const QString& text) { m_testo = text; }
    QString testo() const { return m_testo; }
    // The tooltip window while it is shown.
    QWidget* finestra() const { return m_finestra; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* m_widget;
    QString m_testo;
    QPointer<QWidget> m_finestra;
};

// Attaches a tooltip with `text` to `widget` (a second call replaces the text).
_Tooltip* _tip(QWidget* widget, const QString& text);

}  // namespace zok
