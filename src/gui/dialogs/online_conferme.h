#pragma once
// The LoTW and eQSL confirmation downloads: each fetches its service's report
// and merges it into the loaded log; the eQSL one may instead hand the
// unconfirmed records to the review window.

#include "net/conferme.h"
#include "net/uploaders_download.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zok {

class BrannocApp;

// Merges into the whole loaded log; sets the modified mark when a field
// changed (so the confirmations are not lost at close). No undo step.
EsitoMerge _merge_download_in_log(BrannocApp& app_ref, const QsoList& qsos_scaricati, const QString& campo_rcvd,
                                  const QString& campo_date);

// Offers to save the unmatched records as "<prefisso>_non_confermati.adif".
void _salva_non_match(BrannocApp& app_ref, QWidget* parent_win, const QsoList& senza_match, const QString& prefisso);

class LotwDownloadDialog : public QDialog {
    Q_OBJECT
public:
    LotwDownloadDialog(BrannocApp* parent, const QString& lw_user, const QString& lw_pass,
                       const QString& default_call);

    // Starts the download on a worker; its answer is applied when it comes.
    void _scarica();
    // The download is under way.
    bool in_corso() const { return m_lavoro.attivo(); }

    BrannocApp* app_ref;
    LotwDownloader downloader;
    QLineEdit* entry_dal = nullptr;
    QLineEdit* entry_call = nullptr;
    QLabel* lbl_stato = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton* btn_scarica = nullptr;
    QPushButton* btn_annulla = nullptr;

protected:
    void done(int r) override;

private:
    void _applica_download(const EsitoDownload& r);
    Lavoro m_lavoro;
};

class EqslDownloadDialog : public QDialog {
    Q_OBJECT
public:
    EqslDownloadDialog(BrannocApp* parent, const QString& eq_user, const QString& eq_pass, const QString& eq_qth);

    void _scarica();
    bool in_corso() const { return m_lavoro.attivo(); }
    void _carica_ultima_data();
    void _salva_ultima_data();

    BrannocApp* app_ref;
    EqslDownloader downloader;
    QLineEdit* entry_dal = nullptr;
    QLabel* _lbl_ultima_data = nullptr;
    QRadioButton* radio_merge = nullptr;
    QRadioButton* radio_unconf = nullptr;
    QLabel* lbl_stato = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton* btn_scarica = nullptr;
    QPushButton* btn_annulla = nullptr;

protected:
    void done(int r) override;

private:
    void _applica_download(const EsitoDownload& r, bool unisci);
    Lavoro m_lavoro;
};

}  // namespace zok
