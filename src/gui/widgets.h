#pragma once
// Shared widgets of the windows.

#include <QAbstractItemView>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLayout;
class QMenu;
class QLineEdit;
class QLabel;
class QTableView;

namespace zok {

// A month-view date picker that opens just under a date entry and writes the
// chosen day into it as dd/mm/yyyy. Modal and frameless; it deletes itself
// when it closes. The entry's text is the only result.
class CalendarPopup : public QWidget {
    Q_OBJECT
public:
    CalendarPopup(QWidget* parent, QLineEdit* entry_widget, std::optional<QDate> initial_date = std::nullopt);

    int anno() const { return m_anno; }
    int mese() const { return m_mese; }

    void _build();
    void _prev_month();
    void _next_month();
    void _select(int day);

private:
    QPointer<QLineEdit> m_entry;
    QWidget* m_corpo = nullptr;
    int m_anno = 2000;
    int m_mese = 1;
};

// A pop-up menu that deletes itself once hidden. Its commands run on the next
// turn of the event loop, after the menu has closed: a command that opens a
// modal dialog runs a nested event loop, and a menu deleted in there would
// take Qt's menu code, still on the stack, with it.
QMenu* nuovo_menu_volante(QWidget* owner);
QAction* aggiungi_voce_volante(QMenu* menu, const QString& testo, QObject* contesto, std::function<void()> comando);

// Puts a top-level window above the others, or no longer, without hiding it.
// Changing the flag through the widget re-creates a shown window: it vanishes
// for a moment, the keys typed meanwhile are lost, and where no window
// manager gives it back the focus stays lost too.
void imposta_in_primo_piano(QWidget* finestra, bool sopra);
// Above the others now, and no longer after `ms` milliseconds.
void in_primo_piano_per(QWidget* finestra, int ms);

// Whether the application shows its dark appearance (read from its palette).
bool aspetto_scuro();

// Empties a layout, nested layouts included; its widgets are hidden at once
// and deleted later.
void svuota_layout(QLayout* layout);

// A read-only table chosen by whole rows: no row header, fixed 22-pixel rows,
// no grid, no word wrap.
void imposta_tabella_righe(QTableView* tabella, QAbstractItemView::SelectionMode selezione);

// A tooltip that shows `testo` as it stands: text from a log or a service is
// never read as rich text.
QString tooltip_semplice(const QString& testo);

}  // namespace zok
