#pragma once
// The report-settings dialogs: PDF colours, HTML page colours, the PDF log
// options, the column chooser and the page-format chooser. All are modal;
// those with an answer leave it in `risultato` (no value when closed without
// saving).

#include "reports/report_settings.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zok {

// Binds a tick box both ways to a shared flag.
void collega_flag(QCheckBox* cb, VariabileBool* flag);
// Binds a pick list both ways to a shared text variable.
void collega_testo(QComboBox* cb, VariabileTesto* var);

// A colour set edited on a copy: one swatch per role, Save and Restore.
class DialogoColoriBase : public QDialog {
    Q_OBJECT
public:
    struct Ruolo {
        const char* ruolo;
        const char* chiave_testo;
    };
    std::optional<MappaColori> risultato;
    const MappaColori& colori() const { return m_colori; }
    QPushButton* campione(const QString& ruolo) const { return m_campioni.value(ruolo); }
    QPushButton* btn_salva = nullptr;
    QPushButton* btn_ripristina = nullptr;

    void _scegli(const QString& ruolo);
    void _ripristina();
    void _salva();

protected:
    DialogoColoriBase(QWidget* parent, const MappaColori& correnti, const MappaColori& predefiniti,
                      const QList<Ruolo>& ruoli, const char* chiave_titolo, const char* chiave_salva,
                      const char* chiave_ripristina, const QString& titolo_scelta, QSize dimensione);

private:
    void _aggiorna_campioni();
    MappaColori m_colori;
    MappaColori m_predefiniti;
    QString m_titolo_scelta;
    QHash<QString, QPushButton*> m_campioni;
};

class ColoriDialog : public DialogoColoriBase {
    Q_OBJECT
public:
    ColoriDialog(QWidget* parent, const MappaColori& colori_correnti);
};

class ColoriHtmlDialog : public DialogoColoriBase {
    Q_OBJECT
public:
    static const MappaColori DEFAULT;
    ColoriHtmlDialog(QWidget* parent, const MappaColori& colori_correnti);
};

// The answer of the PDF log options.
struct RisultatoRegistro {
    QStringList ordine;
    MappaLarghezze width;
    QString titolo;
    int font_size = 7;
};

class OpzioniRegistroPDFDialog : public QDialog {
    Q_OBJECT
public:
    OpzioniRegistroPDFDialog(QWidget* parent, const std::array<CampoReport, 13>& campi_disponibili,
                             const QStringList& ordine_campi,
                             const std::map<QString, std::unique_ptr<VariabileBool>>& checkboxes,
                             const MappaLarghezze& width_pdf, const QString& titolo_custom, int font_size);

    std::optional<RisultatoRegistro> risultato;

    // The working order, and the widgets of a tag's row.
    const QStringList& ordine() const { return m_ordine; }
    QLineEdit* entry_larghezza(const QString& tag) const { return m_larghezze.value(tag); }
    QCheckBox* tick(const QString& tag) const { return m_tick.value(tag); }
    QLineEdit* entry_titolo = nullptr;
    QLineEdit* entry_font = nullptr;
    QPushButton* btn_ripristina = nullptr;
    QPushButton* btn_salva = nullptr;
    QPushButton* btn_annulla = nullptr;

    void _su(const QString& tag);
    void _giu(const QString& tag);
    void _ripristina();
    void _salva();

private:
    void _ricostruisci();
    QWidget* _riga(const QString& tag);
    QStringList m_ordine;
    QVBoxLayout* m_lista = nullptr;
    QWidget* m_contenitore = nullptr;
    QHash<QString, QWidget*> m_righe;
    QHash<QString, QLineEdit*> m_larghezze;
    QHash<QString, QCheckBox*> m_tick;
    const std::map<QString, std::unique_ptr<VariabileBool>>& m_flag;
    MappaLarghezze m_width_iniziali;
};

// The column chooser: one tick box per report column, acting at once.
class ColonnePdfDialog : public QDialog {
    Q_OBJECT
public:
    ColonnePdfDialog(QWidget* parent, const ReportSettings& rs);
    QHash<QString, QCheckBox*> tick;
    QPushButton* btn_chiudi = nullptr;
};

// The page-format chooser, bound to the format variable.
class FormatoPdfDialog : public QDialog {
    Q_OBJECT
public:
    FormatoPdfDialog(QWidget* parent, VariabileTesto& formato);
    QComboBox* scelta = nullptr;
    QPushButton* btn_ok = nullptr;
};

}  // namespace zok
