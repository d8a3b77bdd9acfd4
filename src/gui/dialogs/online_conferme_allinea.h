#pragma once
// The LoTW alignment window: downloads the LoTW report with its location
// details, previews the field changes it would make to the log, and applies
// them with one undo step after the operator confirms.

#include "net/lotw_align.h"
#include "net/uploaders_download.h"
#include "utils/lavori.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zok {

class BrannocApp;

class AllineaLotwDialog : public QDialog {
    Q_OBJECT
public:
    AllineaLotwDialog(BrannocApp* parent, const QString& lw_user, const QString& lw_pass, const QString& default_call,
                      const std::optional<QString>& profilo_nome);

    struct Preset {
        QStringList campi;
        lotw_align::Politiche politiche;
        QString last_qsl;
    };
    Preset _carica_preset();
    void _salva_preset(const QString& last_qsl);
    // The ticked fields in table order and every field's policy.
    std::pair<QStringList, lotw_align::Politiche> _preset_dati() const;
    QStringList _anni_log() const;
    // Starts the download of the chosen year on a worker; false when the
    // preview stops before it (no log loaded).
    bool _scarica();
    // Preview: the download, then (when its answer comes) the comparison.
    void _anteprima();
    void _applica();
    // The download is under way.
    bool in_corso() const { return m_lavoro.attivo(); }

    BrannocApp* app_ref;
    std::optional<QString> profilo_nome;
    LotwDownloader downloader;
    QsoList _scaricati;
    QList<lotw_align::AlignmentChange> _diff;

    QComboBox* menu_anno = nullptr;
    QLineEdit* entry_call = nullptr;
    QHash<QString, QCheckBox*> spunte;    // field -> tick box
    QHash<QString, QComboBox*> politiche;  // field -> policy menu
    QLabel* lbl_stato = nullptr;
    QPlainTextEdit* box_anteprima = nullptr;
    QPushButton* btn_anteprima = nullptr;
    QPushButton* btn_applica = nullptr;
    QPushButton* btn_chiudi = nullptr;

protected:
    void done(int r) override;

private:
    // The download's answer: false when the preview stops here.
    bool _dopo_scarico(const EsitoDownload& r);
    void _confronta();
    Lavoro m_lavoro;
};

}  // namespace zok
