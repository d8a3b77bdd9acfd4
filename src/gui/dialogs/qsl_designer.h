#pragma once
// The QSL card designer: fields of the QSO and fixed texts placed on a
// drawing of the 140 × 90 mm card, an optional background image, the
// template file, and the card PDF (one card per page or 2 × 2 on A4).

#include "reports/report_settings.h"
#include "qsl/qsl_template.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zok {

class QSLCardDesignerDialog;

// The card drawn at 4 pixels per millimetre, 560 × 360.
class CanvasCardQsl : public QWidget {
    Q_OBJECT
public:
    explicit CanvasCardQsl(QSLCardDesignerDialog* designer);
    QSize sizeHint() const override;
    // The text bounds of each element, in drawing order (canvas pixels).
    QList<QRectF> rettangoli() const;
    static QFont font_canvas(const qsl::CardElement& e);
    static QString testo_canvas(const qsl::CardElement& e);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QSLCardDesignerDialog* m_d;
};

class QSLCardDesignerDialog : public QDialog {
    Q_OBJECT
public:
    QSLCardDesignerDialog(QWidget* parent, const QsoList& qsos, const QString& stazione, const MappaColori& colori_pdf);

    // Commands.
    void _aggiungi_campo(const QString& campo, const QString& nome);
    void _elimina_sel();
    void _azzera();
    void _carica_sfondo();
    // Sets the background to `path` (the chooser's answer).
    void _imposta_sfondo(const QString& path);
    void _rimuovi_sfondo();
    void _salva_template();
    void _carica_template(bool silent);
    QString _valore_campo(const QString& campo, const QsoRecord& qso) const;
    void _genera_pdf();

    // The pointer gestures of the canvas, in canvas pixels.
    void _premi(QPointF p);
    void _trascina(QPointF p);
    void _doppio_click(QPointF p);

    // State.
    QsoList qsos;
    QString stazione;
    MappaColori colori_pdf;
    std::optional<QString> bg_image_path;
    QImage _sfondo_canvas;  // the background scaled to the canvas, null when none
    QList<qsl::CardElement> _elementi;
    qsl::CardTemplate m_resto_template;  // what the loaded file held that this version cannot read
    std::optional<int> _sel_idx;
    QPointF _ancora_drag;
    QString _layout = QStringLiteral("1per");   // or "4per"
    QString _scope = QStringLiteral("tutti");   // or "primo"

    // Widgets.
    CanvasCardQsl* canvas = nullptr;
    QLabel* lbl_sfondo = nullptr;
    QWidget* box_proprieta = nullptr;
    QVBoxLayout* lay_proprieta = nullptr;
    QLineEdit* entry_testo = nullptr;
    QLineEdit* entry_dimensione = nullptr;
    QCheckBox* chk_grassetto = nullptr;
    QCheckBox* chk_corsivo = nullptr;
    QPushButton* btn_colore = nullptr;
    QPushButton* btn_allinea[3] = {nullptr, nullptr, nullptr};
    QRadioButton* rb_1per = nullptr;
    QRadioButton* rb_4per = nullptr;
    QRadioButton* rb_tutti = nullptr;
    QRadioButton* rb_primo = nullptr;
    QPushButton* btn_genera = nullptr;
    QList<QPushButton*> btn_campi;

    // Rebuilds the properties box for the current selection.
    void _ricostruisci_proprieta();
    void _scegli_colore();

private:
    void _costruisci();
    void _aggiorna_lbl_sfondo();
};

}  // namespace zok
