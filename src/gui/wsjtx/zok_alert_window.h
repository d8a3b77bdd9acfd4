#pragma once
// ZOKAlertWindow: the decode monitor's window. A box per station heard in the
// current period; a click makes WSJT-X call it, a double click fills the Add
// QSO window, and every QSO that WSJT-X logs is registered at once. The rules
// live in net/zok_alert; this window draws them.

#include "net/zok_alert.h"
#include "platform/pianificatore.h"

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zok {

class BrannocApp;

// One place of the box grid. The grid keeps its places for the life of the
// window and fills them in layout order, so a new period or a new layout
// changes what places show, never builds widgets. A place paints its box
// itself (background, border, flag, the five texts): no style sheet, no child
// widgets; texts are plain, cut with "…" to the place's width, and the whole
// call line and message are its tooltip when cut.
class BoxZok : public QWidget {
    Q_OBJECT
public:
    explicit BoxZok(QWidget* parent);
    // Shows a box (its call line as drawn: the flag, or the country code and
    // the call); an empty place shows nothing and takes no click.
    void mostra(const zok_alert::Box& b, const QString& riga_call, const QPixmap& bandiera);
    void svuota();
    bool vuota() const { return m_call.isEmpty(); }
    QString call() const { return m_call; }
    quint64 versione() const { return m_versione; }
    QString testo_call() const { return m_riga_call; }
    // The texts as drawn at the present width.
    QString call_visibile() const;
    QString messaggio_visibile() const;
    QString messaggio() const { return m_box.messaggio; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void click(const QString& call);
    void doppio_click(const QString& call);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Righe {
        QRect call, bandiera, snr, loc, msg, tag;
    };
    Righe righe() const;

    QString m_call;
    QString m_riga_call;
    QPixmap m_bandiera;
    zok_alert::Box m_box;
    QColor m_sfondo, m_bordo;
    quint64 m_versione = 0;
    QFont m_f_call, m_f_snr, m_f_loc, m_f_msg, m_f_tag;
};

class ZOKAlertWindow : public QWidget {
    Q_OBJECT
public:
    ZOKAlertWindow(QWidget* parent, BrannocApp* app_ref);
    ~ZOKAlertWindow() override;

    Q_INVOKABLE void _applica_tema();

    // The controls' actions.
    void _avvia();
    void _stop();
    void _riconnetti();
    void _pompa();
    void _pulisci();
    void _cambia_modo(const QString& modo);
    void _set_contest();
    void _toggle_nuovi(bool on);
    void _on_box_click(const QString& call);
    void _on_box_double_click(const QString& call);
    void _doppio_click_box(const QString& call);
    void _chiudi();

    // How a double click reaches the Add QSO window: its call entry, opening
    // the window when none is open. Until that window exists the search finds
    // a top-level window's entry named "_aq_call".
    std::function<QLineEdit*()> trova_call_aggiungi_qso;

    zok_alert::Monitor& monitor() { return *m_monitor; }
    QLineEdit* entry_porta() const { return m_porta; }
    QLineEdit* entry_contest() const { return m_contest; }
    QCheckBox* check_nuovi() const { return m_nuovi; }
    QPushButton* bottone_modo(const QString& nome) const;
    QPushButton* bottone_riconnetti() const { return m_riconnetti; }
    QPushButton* bottone_pulisci() const { return m_pulisci; }
    QLabel* etichetta_stato() const { return m_stato; }
    QLabel* etichetta_banda() const { return m_banda; }
    // The place showing a call's box, if any.
    BoxZok* box(const QString& call) const;
    QList<BoxZok*> box_in_ordine() const;  // the places showing a box, as laid out
    QScrollArea* area_box() const { return m_area; }
    std::optional<QPixmap> _flag_img(const QString& call);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _costruisci();
    void _sincronizza_box();
    void _mostra_stato();
    BoxZok* _posto(int i);

    QPointer<BrannocApp> m_app;
    std::unique_ptr<zok_alert::Monitor> m_monitor;
    QLineEdit* m_porta = nullptr;
    QPushButton* m_riconnetti = nullptr;
    QLabel* m_stato = nullptr;
    QLabel* m_banda = nullptr;
    QButtonGroup* m_modi = nullptr;
    QLineEdit* m_contest = nullptr;
    QCheckBox* m_nuovi = nullptr;
    QPushButton* m_pulisci = nullptr;
    QScrollArea* m_area = nullptr;
    QWidget* m_griglia_w = nullptr;
    QGridLayout* m_griglia = nullptr;
    std::vector<BoxZok*> m_posti;  // the grid's places, row by row
    AfterHandle _click_timer = 0;
    AfterHandle m_pompa_job = 0;
    quint64 m_versione_stato = 0;
    QHash<QString, std::optional<QPixmap>> _flag_cache;
    bool m_chiuso = false;
};

}  // namespace zok
