#pragma once
// The QSL-manager lookup windows: the single lookup of the QSO table with its
// result window, and the label window's batch lookup of the ticked QSOs (a
// progress window over a worker thread, then the review table).

#include "net/http_get.h"
#include "net/qsl_manager.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace zok {

class BrannocApp;
class QSLMasterDialog;

// The HTTP client of the lookups (tests install their own; nullptr restores
// the program's).
ClientHttp& client_http_manager();
void imposta_client_http_manager(ClientHttp* c);

// --- single lookup (the QSO table's context menu and the QSL menu) ---

// Looks `call` up on a worker (up to 15 s, the busy pointer shown) for the QSO
// at `qso_idx` of the active list; the record is taken now, so the apply
// reaches it however the list changes meanwhile. Shows "Errore lookup" when
// the site cannot be reached, else the result window. An empty call, or a
// request while one runs, does nothing.
void cerca_qsl_manager(BrannocApp& app, const QString& call, int qso_idx);
bool cerca_qsl_manager_in_corso(BrannocApp& app);

// The result window of a single lookup.
class QSLManagerDialog : public QDialog {
    Q_OBJECT
public:
    QSLManagerDialog(BrannocApp& app, const QString& call, const QList<RigaManager>& risultati, QsoPtr qso,
                     const QString& url_sorgente, const QString& nota_fonte = QStringLiteral("QB2NWE"));
    // Writes `manager` into the QSO held since the lookup; an error box when
    // that QSO is no longer in the log.
    void _applica_qsl_manager(const QString& manager);

    QString call;
    QList<RigaManager> risultati;
    QsoPtr qso;
    QString url_sorgente;
    QString piu_recente;  // the last row's manager, empty with no rows
    QList<QPushButton*> btn_usa;  // newest first, as listed
    QPushButton* btn_applica_recente = nullptr;
    QPushButton* btn_web = nullptr;
    QPushButton* btn_chiudi = nullptr;
    QList<QLabel*> righe;  // newest first

private:
    BrannocApp& m_app;
};

// --- batch lookup (the label window's "Manager" button) ---

// The batch of the ticked QSOs `spuntati` (in list order): the checks and
// their boxes, then the progress window and its worker. After an Apply in
// the review, `dopo_applica` refills the caller's grid. Returns the running
// lookup (it deletes itself once the review is open), or null when it did
// not start.
class RicercaManagerBatch;
RicercaManagerBatch* cerca_manager_selezionati(QWidget* parent, BrannocApp* app, const QsoList& spuntati,
                                              std::function<void()> dopo_applica);

// The label window's "Manager" button: the batch of its ticked QSOs; an
// Apply refills its grid.
void cerca_manager_label(QSLMasterDialog& finestra);

// One batch lookup: the progress window and the job on a worker, which
// outlives the window when that is closed by its frame. Owned by `parent`:
// its going ends the job and drops the results.
class RicercaManagerBatch : public QObject {
    Q_OBJECT
public:
    // `per_call`: each call once, in order of first appearance, with its QSOs.
    RicercaManagerBatch(QWidget* parent, BrannocApp* app, QList<QPair<QString, QsoList>> per_call,
                        std::function<void()> dopo_applica, int pausa_ms = qsl_manager::PAUSA_BATCH_MS);
    ~RicercaManagerBatch() override;
    void avvia();
    void annulla() { m_annulla->store(true); }

    QPointer<QDialog> finestra;  // the progress window
    QLabel* lbl_call = nullptr;
    QProgressBar* barra = nullptr;
    QLabel* lbl_contatore = nullptr;
    QPushButton* btn_annulla = nullptr;

Q_SIGNALS:
    // The loop has ended; `revisione` is the review window, null when nothing was found.
    void finito(QDialog* revisione);

private:
    void _passo(int i, const QString& call);
    void _fine(const qsl_manager::RisultatiBatch& risultati);

    QPointer<QWidget> m_parent;
    BrannocApp* m_app;
    QList<QPair<QString, QsoList>> m_per_call;
    std::function<void()> m_dopo_applica;
    int m_pausa_ms;
    std::shared_ptr<std::atomic<bool>> m_annulla = std::make_shared<std::atomic<bool>>(false);
    Lavoro m_lavoro;
};

// The review of a batch: one ticked row per call with a manager.
class RevisioneManagerDialog : public QDialog {
    Q_OBJECT
public:
    RevisioneManagerDialog(QWidget* parent, BrannocApp* app, const qsl_manager::RisultatiBatch& risultati,
                           const QList<QPair<QString, QsoList>>& per_call, std::function<void()> dopo_applica);
    void _tutti(bool spunta);
    void _applica();

    QTableWidget* tabella = nullptr;
    QPushButton* btn_tutti = nullptr;
    QPushButton* btn_nessuno = nullptr;
    QPushButton* btn_applica = nullptr;
    QPushButton* btn_annulla = nullptr;
    QLabel* lbl_titolo = nullptr;
    int n_trovati = 0;

private:
    struct Riga {
        QString call;
        RigaManager riga;
        QsoList qsos;
    };
    QList<Riga> m_righe;
    BrannocApp* m_app;
    std::function<void()> m_dopo_applica;
};

// Opens the review (or the "Risultato" box when nothing was found): the
// final step of the batch, also reachable on its own.
QDialog* mostra_risultati_manager(QWidget* parent, BrannocApp* app, const qsl_manager::RisultatiBatch& risultati,
                                  const QList<QPair<QString, QsoList>>& per_call, std::function<void()> dopo_applica);

}  // namespace zok
