// The frame of the upload windows, and the Cloudlog and Club Log windows.
#include "gui/dialogs/online_dialogs_upload.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "net/uploaders.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zok {

namespace {

// Holds the UI thread for `ms`, handling no user input meanwhile.
void pausa_reale(int ms) {
    QEventLoop ciclo;
    QTimer::singleShot(ms, &ciclo, &QEventLoop::quit);
    ciclo.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

// --- the shared frame ---

FinestraUpload::FinestraUpload(BrannocApp* parent, const QString& icona, const QString& titolo, int altezza)
    : QDialog(parent), pausa(pausa_reale), app_ref(parent) {
    setWindowTitle(titolo);
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(520);
    resize(520, altezza);
    setMinimumHeight(300);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(30, 18, 30, 16);
    v->setSpacing(8);
    auto* testa = new QLabel(icona + u' ' + titolo, this);
    testa->setObjectName(QStringLiteral("up_titolo"));
    testa->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
    v->addWidget(testa);
    sottotitolo = new QLabel(this);
    sottotitolo->setObjectName(QStringLiteral("up_sottotitolo"));
    sottotitolo->setWordWrap(true);
    colora_testo(sottotitolo, theme::TEXT_MUTED);
    v->addWidget(sottotitolo);
    controlli = new QVBoxLayout;
    controlli->setSpacing(6);
    v->addLayout(controlli);
}

FinestraUpload::~FinestraUpload() = default;

void FinestraUpload::costruisci_resto(const QString& testo_carica, const QString& testo_annulla, bool con_barra) {
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    if (con_barra) {
        barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("up_barra"));
        barra->setFixedWidth(460);
        barra->setTextVisible(false);
        barra->setRange(0, 1);
        barra->setValue(0);
        v->addWidget(barra, 0, Qt::AlignHCenter);
        etichetta = new QLabel(this);
        etichetta->setObjectName(QStringLiteral("up_etichetta"));
        colora_testo(etichetta, theme::TEXT_MUTED);
        v->addWidget(etichetta);
    }
    log_box = new QPlainTextEdit(this);
    log_box->setObjectName(QStringLiteral("up_log"));
    log_box->setReadOnly(true);
    v->addWidget(log_box, 1);

    auto* riga = new QHBoxLayout;
    btn_carica = new QPushButton(testo_carica, this);
    btn_carica->setObjectName(QStringLiteral("up_carica"));
    colora_bottone(btn_carica, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("font-weight: bold; padding: 7px;"));
    btn_annulla = new QPushButton(testo_annulla, this);
    btn_annulla->setObjectName(QStringLiteral("up_annulla"));
    btn_annulla->setFixedWidth(100);
    colora_bottone(btn_annulla, theme::SECONDARY, theme::SECONDARY_H, QStringLiteral("padding: 7px;"));
    connect(btn_annulla, &QPushButton::clicked, this, [this] {
        _annulla = true;
        close();
    });
    riga->addWidget(btn_carica, 1);
    riga->addWidget(btn_annulla);
    v->addLayout(riga);
}

void FinestraUpload::aggiungi_scope(const QString& testo_tutti, const QString& testo_coda) {
    scope_tutti = new QRadioButton(testo_tutti, this);
    scope_tutti->setObjectName(QStringLiteral("up_scope_tutti"));
    scope_coda = new QRadioButton(testo_coda, this);
    scope_coda->setObjectName(QStringLiteral("up_scope_coda"));
    auto* gruppo = new QButtonGroup(this);
    gruppo->addButton(scope_tutti);
    gruppo->addButton(scope_coda);
    scope_tutti->setChecked(true);
    scope_coda->setEnabled(!qsos_coda.isEmpty());
    controlli->addWidget(scope_tutti);
    controlli->addWidget(scope_coda);
}

QsoList FinestraUpload::lista_scelta() const {
    if (scope_coda && scope_coda->isChecked()) return qsos_coda;
    return qsos_visibili ? *qsos_visibili : QsoList();
}

void FinestraUpload::scrivi_log(const QString& riga) {
    if (!log_box || m_chiusa) return;
    log_box->appendPlainText(riga);
    log_box->verticalScrollBar()->setValue(log_box->verticalScrollBar()->maximum());
}

void FinestraUpload::aggiorna_display() {
    if (!m_chiusa) repaint();
    QCoreApplication::processEvents();
}

void FinestraUpload::metti_barra(int i, int totale) {
    if (!barra) return;
    barra->setRange(0, std::max(totale, 1));
    barra->setValue(i);
}

void FinestraUpload::barra_in_moto(bool si, bool piena) {
    if (!barra) return;
    if (si) {
        barra->setRange(0, 0);
        return;
    }
    barra->setRange(0, 1);
    barra->setValue(piena ? 1 : 0);
}

FinestraUpload::ConteggiUpload FinestraUpload::carica_uno_per_uno(
    const QsoList& lista, const std::function<UploadResult(const QsoRecord&)>& invia, const QString& nota_dup,
    int pausa_ms, QStringList* errori) {
    ConteggiUpload n;
    const int totale = int(lista.size());
    for (int i = 1; i <= totale; ++i) {
        if (_annulla) break;
        const QsoPtr& q = lista[i - 1];
        metti_barra(i, totale);
        etichetta->setText(T("cl_in_corso", {{"n", i}, {"tot", totale}}));
        aggiorna_display();
        if (_annulla) break;
        const UploadResult r = invia(*q);
        if (chiusa()) break;
        const QString call = q->get(campi::CALL).toUpper();
        if (r.ok && r.dup) {
            ++n.dup;
            scrivi_log(QStringLiteral("⊘ ") + call + nota_dup);
        } else if (r.ok) {
            ++n.ok;
            scrivi_log(QStringLiteral("✓ ") + call + QStringLiteral(" — caricato"));
        } else {
            ++n.err;
            if (errori) *errori << call + QStringLiteral(": ") + r.msg;
            scrivi_log(QStringLiteral("✗ ") + call + QStringLiteral(" — ERRORE: ") + r.msg);
        }
        if (pausa_ms > 0) {
            pausa(pausa_ms);
            if (chiusa()) break;
        }
    }
    return n;
}

void FinestraUpload::esegui(const std::function<void()>& corpo) {
    if (m_in_corso) return;
    m_in_corso = true;
    if (btn_carica) btn_carica->setEnabled(false);
    try {
        corpo();
    } catch (const std::exception& ex) {
        if (!m_chiusa) prompter().errore(this, T("errore"), QString::fromUtf8(ex.what()));
    } catch (...) {
    }
    m_in_corso = false;
    if (btn_carica) btn_carica->setEnabled(true);
    if (m_chiusa) deleteLater();
}

void FinestraUpload::closeEvent(QCloseEvent* e) {
    _annulla = true;
    m_chiusa = true;
    e->accept();
    if (!m_in_corso) deleteLater();
}

void FinestraUpload::reject() { close(); }

// --- Cloudlog ---

CloudlogUploadDialog::CloudlogUploadDialog(BrannocApp* parent, QsoList* visibili, const QsoList& coda,
                                           const QString& cl_url, const QString& cl_key, const QString& cl_station)
    : FinestraUpload(parent, QStringLiteral("📡"), T("cl_titolo"), 480),
      client(std::make_unique<CloudlogUploader>(cl_url, cl_key, cl_station)) {
    setObjectName(QStringLiteral("CloudlogUploadDialog"));
    qsos_visibili = visibili;
    qsos_coda = coda;
    sottotitolo->setText(cl_url);

    auto* prova = new QHBoxLayout;
    esito_test = new QLabel(this);
    esito_test->setObjectName(QStringLiteral("cl_esito_test"));
    esito_test->setWordWrap(true);
    btn_test = new QPushButton(T("cl_test"), this);
    btn_test->setObjectName(QStringLiteral("cl_test"));
    btn_test->setFixedWidth(170);
    colora_bottone(btn_test, theme::PRIMARY, theme::PRIMARY_H, QStringLiteral("padding: 5px;"));
    connect(btn_test, &QPushButton::clicked, this, &CloudlogUploadDialog::_test);
    prova->addWidget(esito_test, 1);
    prova->addWidget(btn_test);
    controlli->addLayout(prova);

    aggiungi_scope(T("cl_scope_tutti", {{"n", qsos_visibili ? qsos_visibili->size() : 0}}),
                   T("cl_scope_coda", {{"n", qsos_coda.size()}}));
    costruisci_resto(T("cl_carica_btn"), T("cl_annulla"), true);
    connect(btn_carica, &QPushButton::clicked, this, &CloudlogUploadDialog::_carica);
}

CloudlogUploadDialog::~CloudlogUploadDialog() = default;

void CloudlogUploadDialog::_test() {
    esegui([this] {
        esito_test->setText(QStringLiteral("…"));
        colora_testo(esito_test, theme::TEXT_MUTED);
        btn_test->setEnabled(false);
        aggiorna_display();
        const EsitoServizio e = client->test_connection();
        if (chiusa()) return;
        btn_test->setEnabled(true);
        if (e.ok) {
            esito_test->setText(T("cl_test_ok"));
            colora_testo(esito_test, theme::OK_TEXT);
        } else {
            esito_test->setText(T("cl_test_ko") + e.msg);
            colora_testo(esito_test, theme::DANGER);
        }
    });
}

void CloudlogUploadDialog::_carica() {
    const QsoList lista = lista_scelta();
    if (lista.isEmpty()) {
        prompter().avviso(this, T("attenzione"), QStringLiteral("Nessun QSO da caricare."));
        return;
    }
    esegui([this, &lista] {
        _annulla = false;
        QStringList errori;
        const ConteggiUpload n = carica_uno_per_uno(
            lista, [this](const QsoRecord& q) { return client->upload_qso(q); },
            QStringLiteral(" — duplicato, scartato da Cloudlog"), 0, &errori);
        if (chiusa()) return;
        QString testo = T("cl_riepilogo", {{"ok", n.ok}, {"dup", n.dup}, {"err", n.err}});
        if (!errori.isEmpty())
            testo += QStringLiteral("\n\n") + T("cl_dettaglio_errori") + u'\n' + errori.mid(0, 10).join(u'\n');
        // With a failed QSO the summary is a warning, not a success.
        if (n.err == 0) prompter().informazione(this, T("successo"), testo);
        else prompter().avviso(this, T("attenzione"), testo);
    });
}

// --- Club Log ---

ClublogUploadDialog::ClublogUploadDialog(BrannocApp* parent, QsoList* visibili, const QsoList& coda,
                                         const QString& cb_email, const QString& cb_password,
                                         const QString& cb_callsign, const QString& cb_api)
    : FinestraUpload(parent, QStringLiteral("📋"), T("cb_titolo"), 460),
      client(std::make_unique<ClublogUploader>(cb_email, cb_password, cb_callsign, cb_api)) {
    setObjectName(QStringLiteral("ClublogUploadDialog"));
    qsos_visibili = visibili;
    qsos_coda = coda;
    sottotitolo->setText(cb_callsign + QStringLiteral("  ·  ") + cb_email);
    aggiungi_scope(T("cb_scope_tutti", {{"n", qsos_visibili ? qsos_visibili->size() : 0}}),
                   T("cb_scope_coda", {{"n", qsos_coda.size()}}));
    costruisci_resto(T("cb_carica_btn"), T("cl_annulla"), true);
    connect(btn_carica, &QPushButton::clicked, this, &ClublogUploadDialog::_carica);
}

ClublogUploadDialog::~ClublogUploadDialog() = default;

void ClublogUploadDialog::_carica() {
    const bool coda = scope_coda->isChecked();
    esegui([this, coda] {
        _annulla = false;
        if (!coda) {
            // The whole active list in one bulk upload, which nothing interrupts.
            etichetta->setText(T("cb_in_corso_bulk"));
            barra_in_moto(true);
            aggiorna_display();
            const QsoList lista = qsos_visibili ? *qsos_visibili : QsoList();
            const EsitoServizio e = client->upload_bulk_adif(testo_upload_adif(lista));
            if (chiusa()) return;
            barra_in_moto(false, e.ok);
            etichetta->clear();
            scrivi_log((e.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + e.msg);
            // A failure shows the client's message alone, not "Upload completato.".
            if (e.ok) prompter().informazione(this, T("successo"), T("cb_riepilogo_bulk", {{"msg", e.msg}}));
            else prompter().errore(this, T("errore"), e.msg);
            return;
        }
        const QsoList lista = qsos_coda;
        const ConteggiUpload n = carica_uno_per_uno(
            lista, [this](const QsoRecord& q) { return client->upload_qso_realtime(q); },
            QStringLiteral(" — duplicato"), 300);
        if (chiusa()) return;
        const QString testo = T("cb_riepilogo_rt", {{"ok", n.ok}, {"dup", n.dup}, {"err", n.err}});
        if (n.err == 0) prompter().informazione(this, T("successo"), testo);
        else prompter().avviso(this, T("attenzione"), testo);
    });
}

}  // namespace zok
