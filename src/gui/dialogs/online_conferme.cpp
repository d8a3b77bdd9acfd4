#include "gui/dialogs/online_conferme.h"

#include "config.h"
#include "gui/dialogs/online_conferme_revisione.h"
#include "gui/dialogs/online_conferme_stile.h"
#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/lavori.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "utils/errore.h"
#include "utils/log_profili.h"
#include "utils/destinazione.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zok {

using namespace conferme_stile;

EsitoMerge _merge_download_in_log(BrannocApp& app_ref, const QsoList& qsos_scaricati, const QString& campo_rcvd,
                                  const QString& campo_date) {
    EsitoMerge e = _merge_download_in_log(app_ref.qsos_caricati, qsos_scaricati, campo_rcvd, campo_date);
    if (e.modificato) app_ref._area.modificati(app_ref.qsos_caricati);
    return e;
}

void _salva_non_match(BrannocApp& app_ref, QWidget* parent_win, const QsoList& senza_match, const QString& prefisso) {
    const QString path = prompter().salva_file(
        parent_win, T("dl_salva_nonmatch"), QString(), prefisso + QStringLiteral("_non_confermati.adif"),
        {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")}, {QStringLiteral("All files"), QStringLiteral("*.*")}},
        QStringLiteral(".adif"));
    if (path.isEmpty() || !destinazione_consentita(parent_win, path)) return;
    try {
        app_ref._scrivi_adif(path, senza_match);
        prompter().informazione(parent_win, T("successo"),
                                T("dl_nonmatch_salvati", {{"n", int(senza_match.size())},
                                                          {"path", QFileInfo(path).fileName()}}));
    } catch (const std::exception& e) {
        prompter().errore(parent_win, T("errore"), testo_errore(e));
    }
}

namespace {

// The since-date row: the entry and its calendar button.
QHBoxLayout* riga_data(QWidget* dlg, QLineEdit*& entry, const QString& segnaposto) {
    auto* h = new QHBoxLayout();
    entry = new QLineEdit(dlg);
    entry->setFixedWidth(160);
    entry->setPlaceholderText(segnaposto);
    auto* cal = new QPushButton(QStringLiteral("📅"), dlg);
    cal->setObjectName(QStringLiteral("btn_calendario"));
    cal->setFixedWidth(30);
    colora(cal, theme::PRIMARY, theme::PRIMARY_H);
    QLineEdit* e = entry;
    QObject::connect(cal, &QPushButton::clicked, dlg, [dlg, e] {
        auto* pop = new CalendarPopup(dlg, e);
        pop->show();
    });
    h->addWidget(entry);
    h->addWidget(cal);
    h->addStretch(1);
    return h;
}

void pulsanti(QDialog* dlg, QVBoxLayout* v, QPushButton*& scarica, QPushButton*& annulla, const QString& testo) {
    auto* h = new QHBoxLayout();
    scarica = new QPushButton(testo, dlg);
    scarica->setFixedHeight(38);
    colora(scarica, theme::SUCCESS_H, theme::SUCCESS, true, 13);
    annulla = new QPushButton(T("cl_annulla"), dlg);
    annulla->setFixedWidth(100);
    annulla->setFixedHeight(38);
    colora_fisso(annulla, "#718096");
    QObject::connect(annulla, &QPushButton::clicked, dlg, &QDialog::reject);
    h->addWidget(scarica, 1);
    h->addWidget(annulla);
    v->addLayout(h);
}

QProgressBar* nuova_barra(QWidget* dlg, int larghezza) {
    auto* b = new QProgressBar(dlg);
    b->setFixedSize(larghezza, 14);
    b->setTextVisible(false);
    b->setRange(0, 1);
    b->setValue(0);
    return b;
}

void barra_in_moto(QProgressBar* b) { b->setRange(0, 0); }
void barra_ferma(QProgressBar* b) {
    b->setRange(0, 1);
    b->setValue(0);
}
void barra_piena(QProgressBar* b) {
    b->setRange(0, 1);
    b->setValue(1);
}

// The end of a download that delivered nothing (a failure of the job itself):
// the bar stops and the button comes back, if the window is still there.
template <typename Finestra>
std::function<void()> riapri_dopo(Finestra* d) {
    return [io = QPointer<Finestra>(d)] {
        if (!io || io->btn_scarica->isEnabled()) return;
        barra_ferma(io->barra);
        io->btn_scarica->setEnabled(true);
    };
}

void prepara_finestra(QDialog* d, const QString& titolo, int larghezza, int altezza) {
    d->setWindowTitle(titolo);
    d->setModal(true);
    d->setFixedSize(larghezza, altezza);
}

// The active profile's record; an empty object when there is none.
ProfileRecord profilo_corrente(BrannocApp& app) {
    if (!app.profilo_attivo || app.profilo_attivo->isEmpty()) return ProfileRecord::object();
    const Profili p = app._carica_profili();
    const auto it = p.find(app.profilo_attivo->toStdString());
    if (it == p.end() || !it->is_object()) return ProfileRecord::object();
    return *it;
}

}  // namespace

// --- LoTW ----------------------------------------------------------------------

LotwDownloadDialog::LotwDownloadDialog(BrannocApp* parent, const QString& lw_user, const QString& lw_pass,
                                       const QString& default_call)
    : QDialog(parent), app_ref(parent), downloader(lw_user, lw_pass) {
    prepara_finestra(this, T("lwd_titolo"), 480, 380);
    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(QStringLiteral("📡 ") + T("lwd_titolo"), 15, true));
    v->addWidget(etichetta(downloader.username, 10, false, QStringLiteral("gray")));
    v->addWidget(new QLabel(T("lwd_dal"), this));
    v->addLayout(riga_data(this, entry_dal, T("dv_ph_2024_data")));
    v->addWidget(new QLabel(T("lwd_call"), this));
    entry_call = new QLineEdit(default_call, this);
    entry_call->setFixedWidth(160);
    entry_call->setPlaceholderText(default_call.isEmpty() ? QStringLiteral("es. QD4TLV") : default_call);
    v->addWidget(entry_call);
    lbl_stato = new QLabel(this);
    v->addWidget(lbl_stato);
    barra = nuova_barra(this, 420);
    v->addWidget(barra);
    v->addStretch(1);
    pulsanti(this, v, btn_scarica, btn_annulla, T("lwd_scarica_btn"));
    connect(btn_scarica, &QPushButton::clicked, this, [this] { _scarica(); });
}

void LotwDownloadDialog::_scarica() {
    BrannocApp& app = *app_ref;
    if (app.qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("dl_nessun_log"));
        return;
    }
    if (m_lavoro.attivo()) return;  // a second press while it runs
    btn_scarica->setEnabled(false);
    stato(lbl_stato, T("lwd_in_corso"), nullptr);
    barra_in_moto(barra);
    // The download runs on a worker, on a copy of the client; the window stays live.
    m_lavoro = in_sottofondo(
        this,
        [dl = downloader, dal = _normalizza_data_download(entry_dal->text(), FormaData::LoTW),
         call = entry_call->text().trimmed()](const ContestoLavoro&) mutable {
            const EsitoDownload r = dl.download(dal, call);
            return std::make_pair(r, dl.last_qsl);
        },
        [this](const std::pair<EsitoDownload, QString>& e) {
            downloader.last_qsl = e.second;
            _applica_download(e.first);
        },
        riapri_dopo(this));
}

void LotwDownloadDialog::done(int r) {
    // A window closed while its download runs: the answer reaches no one.
    m_lavoro.annulla();
    QDialog::done(r);
}

void LotwDownloadDialog::_applica_download(const EsitoDownload& r) {
    BrannocApp& app = *app_ref;
    barra_ferma(barra);
    btn_scarica->setEnabled(true);
    if (!r.ok) {
        stato(lbl_stato, T("st_errore"), &theme::DANGER);
        prompter().errore(this, T("errore"), T("lwd_err", {{"msg", r.msg}}));
        return;
    }
    const int n = conta_eor(r.adif);
    if (n == 0) {
        stato(lbl_stato, QStringLiteral("⚠ 0 QSO"), &theme::WARN_TEXT);
        prompter().avviso(this, T("attenzione"), T("lwd_vuoto"));
        return;
    }
    bool unito = false;
    try {
        barra_piena(barra);
        stato(lbl_stato, QStringLiteral("✓ %1 QSO scaricati").arg(n), &theme::OK_TEXT);
        QsoList scaricati = app._leggi_adif_sicuro(r.adif);
        minuscola_campi(scaricati);
        const EsitoMerge e = _merge_download_in_log(app, scaricati, QStringLiteral("lotw_qsl_rcvd"),
                                                    QStringLiteral("lotw_qslrdate"));
        unito = true;
        app._aggiorna_tree();
        close();
        if (!e.senza_match.isEmpty()) {
            if (prompter().chiedi_si_no(&app, T("dl_merge_titolo"),
                                        T("dl_merge_riepilogo",
                                          {{"ok", e.abbinati}, {"no", int(e.senza_match.size())}})))
                _salva_non_match(app, &app, e.senza_match, QStringLiteral("lotw"));
        } else {
            prompter().informazione(&app, T("dl_merge_titolo"), T("dl_merge_tutti_ok", {{"ok", e.abbinati}}));
        }
    } catch (const std::exception& ex) {
        prompter().errore(unito ? static_cast<QObject*>(&app) : this, T("errore"), testo_errore(ex));
    }
}

// --- eQSL ----------------------------------------------------------------------

EqslDownloadDialog::EqslDownloadDialog(BrannocApp* parent, const QString& eq_user, const QString& eq_pass,
                                       const QString& eq_qth)
    : QDialog(parent), app_ref(parent), downloader(eq_user, eq_pass, eq_qth) {
    prepara_finestra(this, T("eqd_titolo"), 500, 400);
    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(QStringLiteral("📨 ") + T("eqd_titolo"), 15, true));
    v->addWidget(etichetta(downloader.username, 10, false, QStringLiteral("gray")));
    v->addWidget(new QLabel(T("eqd_dal"), this));
    v->addLayout(riga_data(this, entry_dal, T("dv_ph_20240101")));
    _lbl_ultima_data = etichetta(QString(), 9, false, theme_manager().colore(theme::LINK), this);
    v->addWidget(_lbl_ultima_data);
    v->addWidget(new QLabel(T("cm_modalita"), this));
    radio_merge = new QRadioButton(T("dv_scarica_merge"), this);
    radio_unconf = new QRadioButton(T("dv_solo_unconf"), this);
    radio_merge->setChecked(true);
    auto* gruppo = new QButtonGroup(this);
    gruppo->addButton(radio_merge);
    gruppo->addButton(radio_unconf);
    v->addWidget(radio_merge);
    v->addWidget(radio_unconf);
    lbl_stato = new QLabel(this);
    v->addWidget(lbl_stato);
    barra = nuova_barra(this, 440);
    v->addWidget(barra);
    v->addStretch(1);
    pulsanti(this, v, btn_scarica, btn_annulla, T("eqd_scarica_btn"));
    connect(btn_scarica, &QPushButton::clicked, this, [this] { _scarica(); });
    _carica_ultima_data();
}

void EqslDownloadDialog::_carica_ultima_data() {
    QString ultima;
    try {
        ultima = testo_profilo(profilo_corrente(*app_ref), "eqsl_last_download").trimmed();
    } catch (const std::exception&) {
        nota_eccezione(zok_net(), "last eQSL download date");
        ultima.clear();
    }
    if (!ultima.isEmpty()) {
        entry_dal->setText(ultima);
        _lbl_ultima_data->setText(QStringLiteral("Ultimo scaricamento: ") + ultima);
    } else {
        _lbl_ultima_data->setText(QStringLiteral("Nessuno scaricamento precedente registrato"));
    }
}

void EqslDownloadDialog::_salva_ultima_data() {
    BrannocApp& app = *app_ref;
    if (!app.profilo_attivo || app.profilo_attivo->isEmpty()) return;
    QString data = _normalizza_data_download(entry_dal->text(), FormaData::Adif);
    if (data.isEmpty()) data = adesso_locale().date().toString(QStringLiteral("yyyyMMdd"));
    try {
        Profili p = app._carica_profili();
        const std::string nome = app.profilo_attivo->toStdString();
        if (!p.contains(nome) || !p[nome].is_object()) return;
        p[nome]["eqsl_last_download"] = data.toStdString();
        app._salva_profili(p);  // shows its own box on failure
    } catch (const std::exception&) {
        nota_eccezione(zok_net(), "storing the last eQSL download date");
        // Storing the date never interrupts the download.
    }
}

void EqslDownloadDialog::_scarica() {
    BrannocApp& app = *app_ref;
    const bool unisci = radio_merge->isChecked();
    if (unisci && app.qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("dl_nessun_log"));
        return;
    }
    if (m_lavoro.attivo()) return;  // a second press while it runs
    btn_scarica->setEnabled(false);
    stato(lbl_stato, T("eqd_in_corso"), nullptr);
    barra_in_moto(barra);
    m_lavoro = in_sottofondo(
        this,
        [dl = downloader, dal = _normalizza_data_download(entry_dal->text(), FormaData::Adif)](
            const ContestoLavoro&) mutable { return dl.download(dal); },
        [this, unisci](const EsitoDownload& r) { _applica_download(r, unisci); },
        riapri_dopo(this));
}

void EqslDownloadDialog::done(int r) {
    m_lavoro.annulla();
    QDialog::done(r);
}

void EqslDownloadDialog::_applica_download(const EsitoDownload& r, bool unisci) {
    BrannocApp& app = *app_ref;
    QPointer<EqslDownloadDialog> io(this);
    barra_ferma(barra);
    btn_scarica->setEnabled(true);
    if (!r.ok) {
        stato(lbl_stato, QStringLiteral("✗ Errore"), &theme::DANGER);
        prompter().errore(this, T("errore"), T("eqd_err", {{"msg", r.msg}}));
        return;
    }
    const int n = conta_eor(r.adif);
    // The client answers an empty inbox with an empty text (its message says "NO_QSO").
    if (r.adif.trimmed().isEmpty() || r.adif.trimmed() == u"NO_QSO" || n == 0) {
        stato(lbl_stato, QStringLiteral("⚠ 0 QSO"), &theme::WARN_TEXT);
        prompter().avviso(this, T("attenzione"), T("eqd_vuoto"));
        return;
    }
    barra_piena(barra);
    stato(lbl_stato, QStringLiteral("✓ %1 QSO scaricati").arg(n), &theme::OK_TEXT);
    _salva_ultima_data();
    if (!io) return;

    const ProfileRecord profilo = profilo_corrente(app);
    const QString eq_user = testo_profilo(profilo, "eqsl_username").trimmed();
    const QString eq_pass = testo_profilo(profilo, "eqsl_password").trimmed();
    QString stazione = testo_profilo(profilo, "callsign").trimmed();
    if (stazione.isEmpty() && app.entry_owner) stazione = app.entry_owner->text().trimmed().toUpper();

    try {
        QsoList scaricati = app._leggi_adif_sicuro(r.adif);
        if (scaricati.isEmpty()) {
            prompter().avviso(this, T("attenzione"), T("eqd_vuoto"));
            close();
            return;
        }
        minuscola_campi(scaricati);
        QsoList da_rivedere;
        if (!unisci) {
            da_rivedere = eqsl_non_confermati(scaricati);
            close();
            if (da_rivedere.isEmpty()) {
                prompter().informazione(&app, QStringLiteral("Nessun unconfirmed"),
                                        QStringLiteral("Tutti i %1 QSO risultano già confermati.").arg(n));
                return;
            }
        } else {
            const EsitoMerge e = _merge_download_in_log(app, scaricati, QStringLiteral("eqsl_qsl_rcvd"),
                                                        QStringLiteral("eqsl_qslrdate"));
            app._aggiorna_tree();
            close();
            if (e.senza_match.isEmpty()) {
                prompter().informazione(&app, T("dl_merge_titolo"), T("dl_merge_tutti_ok", {{"ok", e.abbinati}}));
                return;
            }
            da_rivedere = senza_ripetizioni_eqsl(e.senza_match);
            prompter().informazione(&app, T("dl_merge_titolo"),
                                    T("dl_merge_riepilogo", {{"ok", e.abbinati}, {"no", int(da_rivedere.size())}}));
            if (da_rivedere.isEmpty()) return;
        }
        auto* rev = new EqslUnconfirmedDialog(&app, da_rivedere, eq_user, eq_pass, stazione);
        rev->setAttribute(Qt::WA_DeleteOnClose);
        rev->show();
        rev->raise();
        rev->activateWindow();
    } catch (const std::exception& ex) {
        prompter().errore(&app, T("errore"), testo_errore(ex));
        if (io) close();
    }
}

}  // namespace zok
