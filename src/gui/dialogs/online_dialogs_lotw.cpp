// The LoTW (through tqsl), eQSL and QO-100 DX Club upload windows.
#include "gui/dialogs/online_dialogs_upload.h"

#include "config.h"
#include "gui/lavoro_gui.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "net/uploaders.h"
#include "platform/prompts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zok {

// --- LoTW ---

LotwUploadDialog::LotwUploadDialog(BrannocApp* parent, QsoList* visibili, const QsoList& coda,
                                   const QString& path, const QString& stazione)
    : FinestraUpload(parent, QStringLiteral("📡"), T("lw_titolo"), 460), tqsl_path(path), station_location(stazione) {
    setObjectName(QStringLiteral("LotwUploadDialog"));
    qsos_visibili = visibili;
    qsos_coda = coda;
    sottotitolo->setText(station_location + QStringLiteral("  ·  ") +
                         QFileInfo(LotwUploader::percorso_tqsl(tqsl_path)).fileName());
    // The path as the uploader will run it, stripped of its quotes.
    if (!LotwUploader::tqsl_presente(tqsl_path)) {
        non_trovato = new QLabel(T("lw_tqsl_non_trovato", {{"path", tqsl_path}}), this);
        non_trovato->setTextFormat(Qt::PlainText);
        non_trovato->setObjectName(QStringLiteral("lw_non_trovato"));
        non_trovato->setWordWrap(true);
        non_trovato->setMaximumWidth(460);
        colora_testo(non_trovato, theme::DANGER);
        controlli->addWidget(non_trovato);
    }
    aggiungi_scope(T("lw_scope_tutti", {{"n", qsos_visibili ? qsos_visibili->size() : 0}}),
                   T("lw_scope_coda", {{"n", qsos_coda.size()}}));
    auto* nota = new QLabel(T("lw_password_opt"), this);
    colora_testo(nota, theme::TEXT_MUTED);
    controlli->addWidget(nota);
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("lw_password"));
    password->setEchoMode(QLineEdit::Password);
    password->setFixedWidth(200);
    controlli->addWidget(password);
    costruisci_resto(T("lw_carica_btn"), T("cl_annulla"), false);
    connect(btn_carica, &QPushButton::clicked, this, &LotwUploadDialog::_carica);
}

void LotwUploadDialog::_carica() {
    if (in_corso()) return;
    if (!LotwUploader::tqsl_presente(tqsl_path)) {
        prompter().errore(this, T("errore"), T("lw_tqsl_non_trovato", {{"path", tqsl_path}}));
        return;
    }
    const QsoList lista = lista_scelta();
    if (lista.isEmpty()) {
        prompter().avviso(this, T("attenzione"), QStringLiteral("Nessun QSO da caricare."));
        return;
    }
    if (!inizia()) return;
    scrivi_log(T("lw_in_corso"));
    // The password as typed now; it lives only in this run's uploader.
    const QString pwd = password->text();
    const int timeout = timeout_prova_ms;
    in_fondo(
        [path = tqsl_path, stazione = station_location, pwd, timeout, copie = copie_per_lavoro(lista)](
            const ContestoLavoro&) {
            LotwUploader uploader(path, stazione, pwd);
            if (timeout > 0) uploader.timeout_ms = timeout;
            return uploader.upload(copie);
        },
        [this, pwd](const EsitoTqsl& e) {
            finisci();
            int codice = e.exit_code;
            QString msg = e.msg;
            QString errori = e.stderr_text;
            if (e.fallimento == EsitoTqsl::Fallimento::TimeOut) {
                codice = -1;
                msg = QStringLiteral("Timeout: tqsl non ha risposto entro 3 minuti.");
                errori.clear();
            } else if (e.fallimento != EsitoTqsl::Fallimento::Nessuno) {
                codice = -1;
                msg = e.descrizione;
                errori.clear();
            }
            const QStringList segreti{pwd};
            msg = uploaders::maschera_segreti(msg, segreti);
            scrivi_log(QStringLiteral("[exit code %1] ").arg(codice) + msg);
            errori = errori.trimmed();
            if (!errori.isEmpty()) {
                const QStringList righe = errori.split(u'\n');
                for (qsizetype i = std::max<qsizetype>(0, righe.size() - 6); i < righe.size(); ++i)
                    scrivi_log(QStringLiteral("  ") + uploaders::maschera_segreti(righe[i], segreti).trimmed());
            }
            if (codice == 0) prompter().informazione(this, T("successo"), msg);
            else if (codice == 9) prompter().avviso(this, T("lw_esito"), msg);
            else prompter().errore(this, T("lw_esito"), msg);
        });
}

// --- eQSL ---

EqslUploadDialog::EqslUploadDialog(BrannocApp* parent, QsoList* visibili, const QsoList& coda, const QString& eq_user,
                                   const QString& eq_pass, const QString& eq_qth)
    : FinestraUpload(parent, QStringLiteral("📨"), T("eq_titolo"), 440),
      client(std::make_shared<EqslUploader>(eq_user, eq_pass, eq_qth)) {
    setObjectName(QStringLiteral("EqslUploadDialog"));
    qsos_visibili = visibili;
    qsos_coda = coda;
    sottotitolo->setText(eq_user);
    aggiungi_scope(T("eq_scope_tutti", {{"n", qsos_visibili ? qsos_visibili->size() : 0}}),
                   T("eq_scope_coda", {{"n", qsos_coda.size()}}));
    costruisci_resto(T("eq_carica_btn"), T("cl_annulla"), true);
    connect(btn_carica, &QPushButton::clicked, this, &EqslUploadDialog::_carica);
}

EqslUploadDialog::~EqslUploadDialog() = default;

void EqslUploadDialog::_carica() {
    if (in_corso()) return;
    const QsoList lista = lista_scelta();
    if (lista.isEmpty()) {
        prompter().avviso(this, T("attenzione"), QStringLiteral("Nessun QSO da caricare."));
        return;
    }
    if (!inizia()) return;
    etichetta->setText(T("eq_in_corso"));
    barra_in_moto(true);
    in_fondo([cl = client, copie = copie_per_lavoro(lista)](const ContestoLavoro&) {
        return cl->upload_adif(testo_upload_adif(copie));
    },
             [this](const EsitoImportEqsl& e) {
                 barra_in_moto(false, e.ok);
                 etichetta->clear();
                 finisci();
                 scrivi_log((e.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + e.msg);
                 // A failure shows the client's message alone, not "Upload completato.".
                 const QString msg = uploaders::per_riquadro(e.msg);
                 if (e.ok) prompter().informazione(this, T("successo"), T("eq_riepilogo", {{"msg", msg}}));
                 else prompter().errore(this, T("errore"), msg);
             });
}

// --- QO-100 DX Club ---

QO100UploadDialog::QO100UploadDialog(BrannocApp* parent, const QsoList& visibili, const QString& api_key,
                                     const QString& station_callsign, const QString& my_grid)
    : FinestraUpload(parent, QStringLiteral("🛰"), T("qo100_titolo"), 460),
      client(std::make_shared<QO100Uploader>(api_key, station_callsign, my_grid)),
      qualificati(QO100Uploader::_filtra_qo100(visibili)) {
    setObjectName(QStringLiteral("QO100UploadDialog"));
    app_ref = nullptr;
    const int n = int(qualificati.size());
    sottotitolo->setText(station_callsign + QStringLiteral("  ·  ") + QString::number(n) +
                         QStringLiteral(" QSO via QO-100 trovati"));
    if (n == 0) {
        auto* avviso = new QLabel(T("qo100_no_qso"), this);
        avviso->setObjectName(QStringLiteral("qo100_no_qso"));
        avviso->setWordWrap(true);
        avviso->setMaximumWidth(460);
        colora_testo(avviso, theme::WARN_TEXT);
        controlli->addWidget(avviso);
        qobject_cast<QVBoxLayout*>(layout())->addStretch(1);
        auto* chiudi = new QPushButton(T("cm_chiudi"), this);
        chiudi->setObjectName(QStringLiteral("qo100_chiudi"));
        colora_bottone(chiudi, theme::SECONDARY, theme::SECONDARY_H, QStringLiteral("padding: 7px;"));
        connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
        layout()->addWidget(chiudi);
        return;
    }
    costruisci_resto(QStringLiteral("🛰 Carica %1 QSO su QO-100 DX Club").arg(n), T("cm_annulla"), true);
    connect(btn_carica, &QPushButton::clicked, this, &QO100UploadDialog::_carica);
}

QO100UploadDialog::~QO100UploadDialog() = default;

void QO100UploadDialog::_carica() {
    if (!inizia()) return;
    _annulla = false;
    prossimo(std::make_shared<Conteggio>());
}

void QO100UploadDialog::prossimo(const std::shared_ptr<Conteggio>& n) {
    if (_annulla || chiusa()) return;
    const int totale = int(qualificati.size());
    if (n->fatti >= totale) {
        finisci();
        etichetta->clear();
        const QString testo =
            QStringLiteral("Upload QO-100 DX Club completato.\n\nOK: %1\nErrori: %2").arg(n->ok).arg(n->err);
        prompter().informazione(this, QStringLiteral("Completato"), testo);
        return;
    }
    const int i = n->fatti + 1;
    const QsoPtr q = qualificati[n->fatti];
    const QString call = q->get(campi::CALL).toUpper();
    metti_barra(i, totale);
    etichetta->setText(QStringLiteral("%1/%2  ").arg(i).arg(totale) + call);
    in_fondo([cl = client, copia = *q](const ContestoLavoro&) { return cl->upload_qso(copia); },
             [this, n, call](const EsitoServizio& r) {
                 if (r.ok) {
                     ++n->ok;
                     scrivi_log(QStringLiteral("✓ ") + call + QStringLiteral(" — ") + r.msg);
                 } else {
                     ++n->err;
                     scrivi_log(QStringLiteral("✗ ") + call + QStringLiteral(" — ERRORE: ") + r.msg);
                 }
                 ++n->fatti;
                 attendi_pausa(true);
                 QPointer<QO100UploadDialog> io(this);
                 pausa(200, [io, n] {
                     if (!io) return;
                     io->attendi_pausa(false);
                     io->prossimo(n);
                 });
             });
}

}  // namespace zok
