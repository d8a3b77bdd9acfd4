#pragma once
// The five upload windows (Cloudlog, Club Log, LoTW through tqsl, eQSL,
// QO-100 DX Club). They only read the log: no upload marks a QSO as sent,
// marks the log modified or empties the export queue.

#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QPointer>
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
// button row. Every request runs on a worker (utils/lavori) and its answer is
// applied here, on the UI thread, in order; the window stays live meanwhile.
// A window closed while its upload runs cancels the request under way and
// sends nothing more; nothing is written into it afterwards.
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
    // The pause between QSOs: waits `ms` on a UI timer, then calls `poi`
    // (not when the window has gone). Tests replace it.
    std::function<void(int ms, std::function<void()> poi)> pausa;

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

    // An upload (or a connection test) is under way.
    bool in_corso() const { return m_in_corso; }
    bool chiusa() const { return m_chiusa; }

protected:
    // The start of an upload: false (and nothing happens) when one runs.
    bool inizia();
    // Its end: the button back.
    void finisci();
    // Runs `lavoro` on a worker and hands its value to `poi` here; the
    // upload ends (finisci) when the job ends without a delivery.
    template <typename Fn, typename Poi>
    void in_fondo(Fn lavoro, Poi poi) {
        QPointer<FinestraUpload> io(this);
        m_lavoro = in_sottofondo(this, std::move(lavoro), std::move(poi), [io] {
            if (io && !io->m_lavoro.attivo() && !io->m_attesa) io->finisci();
        });
    }
    // Marks the wait between two QSOs, which is not the end of the upload.
    void attendi_pausa(bool si) { m_attesa = si; }
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void metti_barra(int i, int totale);
    void barra_in_moto(bool si, bool piena = false);

    struct ConteggiUpload {
        int ok = 0, dup = 0, err = 0;
        QStringList errori;  // "CALL: message" of each failure
    };
    // Uploads `lista` one QSO at a time through `invia` (run on a worker, on a
    // copy of the record), with the bar, the label and a log line per QSO (a
    // duplicate's call followed by `nota_dup`); `pausa_ms` > 0 waits that long
    // after each QSO. A cancel or a close ends it before the next QSO, and
    // then `poi` is not called; otherwise `poi` gets the counts.
    void carica_uno_per_uno(const QsoList& lista, std::function<UploadResult(const QsoRecord&)> invia,
                            const QString& nota_dup, int pausa_ms, std::function<void(const ConteggiUpload&)> poi);

private:
    struct Corsa;
    void prossimo_qso(const std::shared_ptr<Corsa>& c);

    bool m_in_corso = false;
    bool m_chiusa = false;
    bool m_attesa = false;  // between two QSOs, waiting for the pause
    Lavoro m_lavoro;
};

class CloudlogUploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    CloudlogUploadDialog(BrannocApp* parent, QsoList* qsos_visibili, const QsoList& qsos_coda, const QString& cl_url,
                         const QString& cl_key, const QString& cl_station);
    ~CloudlogUploadDialog() override;
    void _test();
    void _carica();

    std::shared_ptr<CloudlogUploader> client;  // shared with the request under way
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

    std::shared_ptr<ClublogUploader> client;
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

    std::shared_ptr<EqslUploader> client;
};

class QO100UploadDialog : public FinestraUpload {
    Q_OBJECT
public:
    QO100UploadDialog(BrannocApp* parent, const QsoList& qsos_visibili, const QString& api_key,
                      const QString& station_callsign, const QString& my_grid);
    ~QO100UploadDialog() override;
    void _carica();

    std::shared_ptr<QO100Uploader> client;
    QsoList qualificati;

private:
    struct Conteggio {
        int fatti = 0, ok = 0, err = 0;
    };
    void prossimo(const std::shared_ptr<Conteggio>& n);
};

}  // namespace zok
