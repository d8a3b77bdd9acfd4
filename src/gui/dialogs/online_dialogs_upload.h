#pragma once
// The five upload windows (Cloudlog, Club Log, LoTW through tqsl, eQSL,
// QO-100 DX Club). They only read the log: no upload marks a QSO as sent,
// marks the log modified or empties the export queue.

#include "utils/qso_record.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zok {

class BrannocApp;
class CloudlogUploader;
class ClublogUploader;
class EqslUploader;
class QO100Uploader;
struct UploadResult;

// The frame every upload window shares: heading, subtitle, the window's own
// controls, the scope, a progress bar with its label, the log box and the
// button row. A window closed while its upload runs ends the run after the
// request under way and is destroyed only once the run has returned.
class FinestraUpload : public QDialog {
    Q_OBJECT
public:
    FinestraUpload(BrannocApp* parent, const QString& icona, const QString& titolo, int altezza);
    ~FinestraUpload() override;
    // The rest of the frame under the window's own controls: the bar and its
    // label (when `con_barra`), the log box and the button row.
    void costruisci_resto(const QString& testo_carica, const QString& testo_annulla, bool con_barra);

    // The scope: the active list (live, read when the upload starts) or the
    // export queue (fixed when the window opens).
    void aggiungi_scope(const QString& testo_tutti, const QString& testo_coda);
    QsoList lista_scelta() const;

    // Appends a line to the log box and scrolls to the end.
    void scrivi_log(const QString& riga);
    // Repaints the window and handles pending input, so that a cancel press
    // is seen before the next request.
    void aggiorna_display();
    // The pause between QSOs; tests replace it.
    std::function<void(int ms)> pausa;

    QLabel* sottotitolo = nullptr;
    QVBoxLayout* controlli = nullptr;  // the window's own controls go here
    QRadioButton* scope_tutti = nullptr;
    QRadioButton* scope_coda = nullptr;
    QProgressBar* barra = nullptr;
    QLabel* etichetta = nullptr;
    QPlainTextEdit* log_box = nullptr;
    QPushButton* btn_carica = nullptr;
    QPushButton* btn_annulla = nullptr;

    BrannocApp* app_ref = nullptr;
    QsoList* qsos_visibili = nullptr;
    QsoList qsos_coda;
    bool _annulla = false;

    bool in_corso() const { return m_in_corso; }
    bool chiusa() const { return m_chiusa; }

protected:
    // Runs one upload: `corpo` does the work; the window is deleted afterwards
    // when it was closed meanwhile.
    void esegui(const std::function<void()>& corpo);
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void metti_barra(int i, int totale);
    void barra_in_moto(bool si, bool piena = false);

    struct ConteggiUpload {
        int ok = 0, dup = 0, err = 0;
    };
    // Uploads `lista` one QSO at a time through `invia`, with the bar, the
    // label and a log line per QSO (a duplicate's call followed by `nota_dup`);
    // stops on cancel or close. A failure's "CALL: message" goes to `errori`
    // when given; `pausa_ms` > 0 waits that long after each QSO.
    ConteggiUpload carica_uno_per_uno(const QsoList& lista, const std::function<UploadResult(const QsoRecord&)>& invia,
                                      const QString& nota_dup, int pausa_ms, QStringList* errori = nullptr);

private:
    bool m_in_corso = false;
    bool m_chiusa = false;
};

class CloudlogUploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    CloudlogUploadDialog(BrannocApp* parent, QsoList* qsos_visibili, const QsoList& qsos_coda, const QString& cl_url,
                         const QString& cl_key, const QString& cl_station);
    ~CloudlogUploadDialog() override;
    void _test();
    void _carica();

    std::unique_ptr<CloudlogUploader> client;
    QLabel* esito_test = nullptr;
    QPushButton* btn_test = nullptr;
};

class ClublogUploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    ClublogUploadDialog(BrannocApp* parent, QsoList* qsos_visibili, const QsoList& qsos_coda, const QString& cb_email,
                        const QString& cb_password, const QString& cb_callsign, const QString& cb_api);
    ~ClublogUploadDialog() override;
    void _carica();

    std::unique_ptr<ClublogUploader> client;
};

class LotwUploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    LotwUploadDialog(BrannocApp* parent, QsoList* qsos_visibili, const QsoList& qsos_coda, const QString& tqsl_path,
                     const QString& station_location);
    void _carica();

    QString tqsl_path;
    QString station_location;
    QLineEdit* password = nullptr;  // masked, never stored
    QLabel* non_trovato = nullptr;
    // Tests: the tqsl time-out in ms, when > 0.
    int timeout_prova_ms = 0;
};

class EqslUploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    EqslUploadDialog(BrannocApp* parent, QsoList* qsos_visibili, const QsoList& qsos_coda, const QString& eq_user,
                     const QString& eq_pass, const QString& eq_qth);
    ~EqslUploadDialog() override;
    void _carica();

    std::unique_ptr<EqslUploader> client;
};

class QO100UploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    QO100UploadDialog(BrannocApp* parent, const QsoList& qsos_visibili, const QString& api_key,
                      const QString& station_callsign, const QString& my_grid);
    ~QO100UploadDialog() override;
    void _carica();

    std::unique_ptr<QO100Uploader> client;
    QsoList qualificati;
};

}  // namespace zok
