#pragma once
// The restore window: the safety-copy databases and rotated copies of the
// backup folder, newest first; the chosen one is loaded in place of the log.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace zok {

class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    // Restores a file: the success message when the log was replaced (the
    // window then closes and shows it), no value otherwise.
    using Ripristina = std::function<std::optional<QString>(const QString& path, QWidget* sopra)>;

    RestoreDialog(QWidget* parent, const QString& cartella, Ripristina ripristina);

    // Restores the selected row (nothing without a selection).
    void _ripristina_selezionato();
    // The file chooser in the backup folder, then the restore of the chosen file.
    void _sfoglia();
    void _ripristina(const QString& path);

    QStringList percorsi;  // one per table row
    QTableWidget* tabella = nullptr;
    QLabel* lbl_vuoto = nullptr;
    QPushButton* btn_ripristina = nullptr;
    QPushButton* btn_sfoglia = nullptr;
    QPushButton* btn_chiudi = nullptr;

private:
    QString m_cartella;
    Ripristina m_ripristina;
};

}  // namespace zok
