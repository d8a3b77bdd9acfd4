#pragma once
// The award dashboard: one award and one mode group at a time, its entity x
// band (or satellite) matrix coloured by confirmation status, the confirmed
// count against the target, one chip per column, a tooltip per cell and a
// legend; exports of the view as HTML, PDF or an SVG map, and a sample
// diploma. It only reads the QSO list.

#include "awards/award_export.h"
#include "awards/awards.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace zok {

class AwardsHeader;
class AwardsBody;

// One drawn cell of the body, as the tooltip finds it.
struct CellaDisegnata {
    QString id, label, colonna;
    AwardCell cella;
};

class AwardsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int ST_W = 210, COL_W = 46, ANY_W = 54, ROW_H = 22, HDR_H = 26;

    explicit AwardsWindow(QWidget* master = nullptr, const QsoList* qsos = nullptr, AwardGetter getter = {},
                          const QString& call = {},
                          const QString& title = QStringLiteral("Award · WAS · DXCC · WAC · WAZ · VUCC · WPX · IOTA"));
    ~AwardsWindow() override;

    // Raises and activates the window (the launcher calls it).
    Q_INVOKABLE void focus();

    // The most frequent operator call of a list (first met among equals).
    // A row label as drawn: cut to 23 characters and "…" when longer than 24.
    static QString _taglia_etichetta(const QString& label);
    static QString _detect_call(const QsoList& qsos, const FieldReader& get = {});

    void _select_award(const QString& award);
    void _on_tab(const QString& label);
    void _aggiorna_selettore_banda();
    void _render();
    void _aggiorna_diploma();
    void _salva_diploma();
    void _export_html();
    void _export_pdf();
    void _export_map();

    // State, read by the canvases and by tests.
    const QString& award() const { return m_award; }
    const QString& group() const { return m_group; }
    bool strict() const { return m_strict; }
    const std::optional<QString>& col_filter() const { return m_col_filter; }
    const QString& op_call() const { return m_op_call; }
    std::optional<QString> _band_sel() const;
    const AwardModel& _model(const QString& award);
    const DatiTabella& vista() const { return m_vista; }
    // The tooltip text at a point of the body canvas (empty: hidden).
    QString testo_tip(QPoint canvas) const;
    // A column name as the header draws it, in its font: whole (a point
    // smaller where that keeps it whole), or cut with "…", always a few pixels
    // clear of its neighbours; the whole name under a point of the header where
    // it is cut.
    static QString nome_colonna_visibile(const QString& nome);
    static QFont font_colonna(const QString& nome);
    QString testo_tip_intestazione(QPoint header) const;
    // The tooltip window (null until first shown).
    QWidget* finestra_tip() const;

    // Canvas drawing.
    void _draw_header(class QPainter& p) const;
    void _draw_body(class QPainter& p, const QRect& area);
    int larghezza_scroll() const;

private:
    void costruisci();
    void imposta_chip();
    void _hover(QPoint canvas, QPoint globale);
    void _show_tip(const QString& testo, QPoint globale);
    void _hide_tip();
    friend class AwardsBody;

    const QsoList* m_qsos = nullptr;
    QsoList m_vuota;
    FieldReader m_get;
    QString m_op_call;
    QHash<QString, AwardModel> m_models;
    QString m_award = QStringLiteral("WAS");
    QString m_group = QStringLiteral("mixed");
    bool m_strict = false;
    std::optional<QString> m_col_filter;
    DatiTabella m_vista;
    QHash<QPair<int, int>, CellaDisegnata> m_hover;  // (column, row) -> cell; the ALL column is last
    QList<int> m_col_x;                              // left edges of the drawn columns, ALL last

    QButtonGroup* m_sel_award = nullptr;
    QButtonGroup* m_tabs = nullptr;
    QLabel* m_diploma = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_lbl_banda = nullptr;
    QComboBox* m_banda = nullptr;
    QCheckBox* m_switch = nullptr;
    QWidget* m_chips = nullptr;
    QHBoxLayout* m_chips_layout = nullptr;
    AwardsHeader* m_header = nullptr;
    AwardsBody* m_body = nullptr;
    QScrollArea* m_body_scroll = nullptr;
    QPointer<QLabel> m_tip;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace zok
