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

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zok {

class BrannocApp;

// One station's box.
class BoxZok : public QFrame {
    Q_OBJECT
public:
    BoxZok(const QString& call, const QString& riga_call, const QPixmap& bandiera, QWidget* parent);
    void aggiorna(const zok_alert::Box& b);
    QString call() const { return m_call; }
    quint64 versione() const { return m_versione; }
    QString testo_call() const;

Q_SIGNALS:
    void click(const QString& call);
    void doppio_click(const QString& call);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString m_call;
    quint64 m_versione = 0;
    QLabel* m_lbl_call = nullptr;
    QLabel* m_lbl_snr = nullptr;
    QLabel* m_lbl_loc = nullptr;
    QLabel* m_lbl_msg = nullptr;
    QLabel* m_lbl_tag = nullptr;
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
    BoxZok* box(const QString& call) const { return m_box.value(call); }
    QList<BoxZok*> box_in_ordine() const;  // as laid out
    std::optional<QPixmap> _flag_img(const QString& call);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _costruisci();
    void _sincronizza_box();
    void _riorganizza_griglia();
    void _mostra_stato();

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
    QHash<QString, BoxZok*> m_box;
    AfterHandle _click_timer = 0;
    AfterHandle m_pompa_job = 0;
    quint64 m_versione_stato = 0;
    QHash<QString, std::optional<QPixmap>> _flag_cache;
    bool m_chiuso = false;
};

}  // namespace zok
