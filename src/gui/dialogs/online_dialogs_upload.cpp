// The frame of the upload windows, and the Cloudlog and Club Log windows.
#include "gui/dialogs/online_dialogs_upload.h"

#include "config.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "net/uploaders.h"
#include "platform/pianificatore.h"
#include "platform/prompts.h"
#include "utils/diagnostica.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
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

// --- the shared frame ---

FinestraUpload::FinestraUpload(BrannocApp* parent, const QString& icona, const QString& titolo, int altezza)
    : QDialog(parent), app_ref(parent) {
    pausa = [this](int ms, std::function<void()> poi) { after(this, ms, std::move(poi)); };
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
    // The subtitle, the progress line and the test's outcome show addresses,
    // calls and the services' words: plain text.
    sottotitolo = new QLabel(this);
    sottotitolo->setTextFormat(Qt::PlainText);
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
        etichetta->setTextFormat(Qt::PlainText);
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

struct FinestraUpload::Corsa {
    QsoList lista;  // the records themselves: the log lines and the copies come from them
    std::function<UploadResult(const QsoRecord&)> invia;
    QString nota_dup;
    int pausa_ms = 0;
    std::function<void(const ConteggiUpload&)> poi;
    int fatti = 0;
    ConteggiUpload n;
};

void FinestraUpload::carica_uno_per_uno(const QsoList& lista, std::function<UploadResult(const QsoRecord&)> invia,
                                        const QString& nota_dup, int pausa_ms,
                                        std::function<void(const ConteggiUpload&)> poi) {
    auto c = std::make_shared<Corsa>();
    c->lista = lista;
    c->invia = std::move(invia);
    c->nota_dup = nota_dup;
    c->pausa_ms = pausa_ms;
    c->poi = std::move(poi);
    prossimo_qso(c);
}

void FinestraUpload::prossimo_qso(const std::shared_ptr<Corsa>& c) {
    m_attesa = false;
    // The cancel button closes the window: nothing more is sent or shown.
    if (_annulla || m_chiusa) return;
    const int totale = int(c->lista.size());
    if (c->fatti >= totale) {
        finisci();
        c->poi(c->n);
        return;
    }
    const int i = c->fatti + 1;
    const QsoPtr q = c->lista[c->fatti];
    metti_barra(i, totale);
    etichetta->setText(T("cl_in_corso", {{"n", i}, {"tot", totale}}));
    // The worker reads a copy of the record, never the log's own.
    in_fondo([invia = c->invia, copia = q ? *q : QsoRecord()](const ContestoLavoro&) { return invia(copia); },
             [this, c, q](const UploadResult& r) {
                 const QString call = q ? q->get(campi::CALL).toUpper() : QString();
                 if (r.ok && r.dup) {
                     ++c->n.dup;
                     scrivi_log(QStringLiteral("⊘ ") + call + c->nota_dup);
                 } else if (r.ok) {
                     ++c->n.ok;
                     scrivi_log(QStringLiteral("✓ ") + call + QStringLiteral(" — caricato"));
                 } else {
                     ++c->n.err;
                     nota_guasto(zok_net(), "QSO upload", r.msg);
                     c->n.errori << call + QStringLiteral(": ") + r.msg;
                     scrivi_log(QStringLiteral("✗ ") + call + QStringLiteral(" — ERRORE: ") + r.msg);
                 }
                 ++c->fatti;
                 if (c->pausa_ms <= 0) return prossimo_qso(c);
                 attendi_pausa(true);
                 QPointer<FinestraUpload> io(this);
                 pausa(c->pausa_ms, [io, c] {
                     if (io) io->prossimo_qso(c);
                 });
             });
}

bool FinestraUpload::inizia() {
    if (m_in_corso || m_chiusa) return false;
    m_in_corso = true;
    if (btn_carica) btn_carica->setEnabled(false);
    return true;
}

void FinestraUpload::finisci() {
    m_in_corso = false;
    m_attesa = false;
    if (btn_carica && !m_chiusa) btn_carica->setEnabled(true);
}

void FinestraUpload::closeEvent(QCloseEvent* e) {
    _annulla = true;
    m_chiusa = true;
    // The request under way is cancelled; its answer reaches no one.
    m_lavoro.annulla();
    e->accept();
    deleteLater();
}

void FinestraUpload::reject() { close(); }

// --- Cloudlog ---

CloudlogUploadDialog::CloudlogUploadDialog(BrannocApp* parent, QsoList* visibili, const QsoList& coda,
                                           const QString& cl_url, const QString& cl_key, const QString& cl_station)
    : FinestraUpload(parent, QStringLiteral("📡"), T("cl_titolo"), 480),
      client(std::make_shared<CloudlogUploader>(cl_url, cl_key, cl_station)) {
    setObjectName(QStringLiteral("CloudlogUploadDialog"));
    qsos_visibili = visibili;
    qsos_coda = coda;
    sottotitolo->setText(cl_url);

    auto* prova = new QHBoxLayout;
    esito_test = new QLabel(this);
    esito_test->setTextFormat(Qt::PlainText);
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
    if (!inizia()) return;
    esito_test->setText(QStringLiteral("…"));
    colora_testo(esito_test, theme::TEXT_MUTED);
    btn_test->setEnabled(false);
    in_fondo([cl = client](const ContestoLavoro&) { return cl->test_connection(); },
             [this](const EsitoServizio& e) {
                 finisci();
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
    if (in_corso()) return;
    const QsoList lista = lista_scelta();
    if (lista.isEmpty()) {
        prompter().avviso(this, T("attenzione"), QStringLiteral("Nessun QSO da caricare."));
        return;
    }
    if (!inizia()) return;
    _annulla = false;
    carica_uno_per_uno(
        lista, [cl = client](const QsoRecord& q) { return cl->upload_qso(q); },
        QStringLiteral(" — duplicato, scartato da Cloudlog"), 0, [this](const ConteggiUpload& n) {
            QString testo = T("cl_riepilogo", {{"ok", n.ok}, {"dup", n.dup}, {"err", n.err}});
            if (!n.errori.isEmpty())
                testo += QStringLiteral("\n\n") + T("cl_dettaglio_errori") + u'\n' + n.errori.mid(0, 10).join(u'\n');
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
      client(std::make_shared<ClublogUploader>(cb_email, cb_password, cb_callsign, cb_api)) {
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
    if (!inizia()) return;
    _annulla = false;
    if (!coda) {
        // The whole active list in one bulk upload, which nothing interrupts
        // but the window's close.
        etichetta->setText(T("cb_in_corso_bulk"));
        barra_in_moto(true);
        const QsoList copie = copie_per_lavoro(qsos_visibili ? *qsos_visibili : QsoList());
        in_fondo([cl = client, copie](const ContestoLavoro&) { return cl->upload_bulk_adif(testo_upload_adif(copie)); },
                 [this](const EsitoServizio& e) {
                     barra_in_moto(false, e.ok);
                     etichetta->clear();
                     scrivi_log((e.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + e.msg);
                     finisci();
                     // A failure shows the client's message alone, not "Upload completato.".
                     if (e.ok) prompter().informazione(this, T("successo"), T("cb_riepilogo_bulk", {{"msg", e.msg}}));
                     else prompter().errore(this, T("errore"), e.msg);
                 });
        return;
    }
    carica_uno_per_uno(
        qsos_coda, [cl = client](const QsoRecord& q) { return cl->upload_qso_realtime(q); },
        QStringLiteral(" — duplicato"), 300, [this](const ConteggiUpload& n) {
            const QString testo = T("cb_riepilogo_rt", {{"ok", n.ok}, {"dup", n.dup}, {"err", n.err}});
            if (n.err == 0) prompter().informazione(this, T("successo"), testo);
            else prompter().avviso(this, T("attenzione"), testo);
        });
}

}  // namespace zok
