#include "gui/dialogs/radio_settings.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "radio/omnirig.h"
#include "radio/servizio_rig.h"
#include "utils/diagnostica.h"
#include "utils/log_profili.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zok {

namespace {

QPushButton* bottone(QWidget* p, const QString& testo, const QString& fondo, int larghezza) {
    auto* b = new QPushButton(testo, p);
    if (larghezza > 0) b->setFixedWidth(larghezza);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                    " padding: 5px 6px; font-weight: bold; }")
                         .arg(fondo));
    return b;
}

void alza_dopo(QWidget* w, int ms) {
    QPointer<QWidget> p(w);
    after(w, ms, [p] {
        if (!p) return;
        p->raise();
        p->activateWindow();
    });
}

}  // namespace

QString famiglia_monospazio() {
    const QStringList famiglie = QFontDatabase::families();
    if (famiglie.contains(QStringLiteral("Consolas"))) return QStringLiteral("Consolas");
    for (const QString& f : famiglie)
        if (QFontDatabase::isFixedPitch(f)) return f;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString testo_monitor_split(const std::optional<qint64>& split, const std::optional<qint64>& a,
                            const std::optional<qint64>& b) {
    if (!split) return QStringLiteral("Errore: valore Split non leggibile");
    const qint64 v = *split;
    const QString hex = v < 0 ? QStringLiteral("-0x") + QString::number(-v, 16) : QStringLiteral("0x") + QString::number(v, 16);
    auto hz = [](const std::optional<qint64>& f) { return f ? QString::number(*f) : QStringLiteral("—"); };
    QStringList righe;
    righe << QStringLiteral(".Split = %1  (hex %2)").arg(v).arg(hex);
    righe << QStringLiteral("FreqA = ") + hz(a);
    righe << QStringLiteral("FreqB = ") + hz(b);
    righe << (a && b ? QStringLiteral("Δ = %1 Hz").arg(*b - *a) : QString());
    return righe.join(u'\n');
}

// --- the settings window ---

RadioSettingsDialog::RadioSettingsDialog(BrannocApp& app) : QWidget(&app, Qt::Window), m_app(app) {
    setWindowTitle(T("radio_titolo"));
    resize(560, 420);
    setAttribute(Qt::WA_DeleteOnClose, true);

    // The active profile's record; an empty one when it cannot be read.
    ProfileRecord p = ProfileRecord::object();
    try {
        if (app.profilo_attivo) {
            const Profili tutti = carica_profili(app.profili_path);
            const auto it = tutti.find(app.profilo_attivo->toStdString());
            if (it != tutti.end() && it->is_object()) p = *it;
        }
    } catch (...) {
        nota_eccezione(zok_rig(), "radio settings from the profile");
    }

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 14);
    col->setSpacing(8);
    auto* head = new QLabel(T("radio_head"), this);
    head->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    col->addWidget(head);
    auto* sub = new QLabel(T("radio_sub"), this);
    sub->setWordWrap(true);
    sub->setMaximumWidth(500);
    sub->setStyleSheet(QStringLiteral("color: grey;"));
    col->addWidget(sub);

    auto* riga_src = new QHBoxLayout;
    riga_src->addWidget(new QLabel(T("radio_sorgente_lbl"), this));
    rb_omnirig = new QRadioButton(QStringLiteral("OmniRig"), this);
    rb_sdr = new QRadioButton(QStringLiteral("SDR Console"), this);
    auto* gruppo = new QButtonGroup(this);
    gruppo->addButton(rb_omnirig);
    gruppo->addButton(rb_sdr);
    const QString backend = testo_profilo(p, "radio_backend", QStringLiteral("omnirig"));
    (backend == u"sdrconsole" ? rb_sdr : rb_omnirig)->setChecked(true);
    riga_src->addWidget(rb_omnirig);
    riga_src->addWidget(rb_sdr);
    riga_src->addStretch(1);
    col->addLayout(riga_src);

    auto* riga_porta = new QHBoxLayout;
    riga_porta->addWidget(new QLabel(T("radio_sdr_porta"), this));
    e_porta = new QLineEdit(this);
    e_porta->setFixedWidth(90);
    e_porta->setPlaceholderText(QStringLiteral("COM11"));
    e_porta->setText(testo_profilo(p, "sdr_porta"));
    riga_porta->addWidget(e_porta);
    auto* nota = new QLabel(T("radio_sdr_nota"), this);
    nota->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
    riga_porta->addWidget(nota);
    riga_porta->addStretch(1);
    col->addLayout(riga_porta);

    cb_avvio = new QCheckBox(T("radio_avvio_auto"), this);
    cb_avvio->setChecked(bool_profilo(p, "omnirig_avvio_auto", true));
    col->addWidget(cb_avvio);

    auto percorso = [&](const char* chiave_lbl, const char* chiave_ph, const char* chiave_profilo, QLineEdit*& e,
                        QPushButton*& b) {
        col->addWidget(new QLabel(T(chiave_lbl), this));
        auto* r = new QHBoxLayout;
        e = new QLineEdit(this);
        e->setPlaceholderText(T(chiave_ph));
        e->setText(testo_profilo(p, chiave_profilo));
        b = new QPushButton(T("radio_sfoglia"), this);
        b->setFixedWidth(90);
        r->addWidget(e, 1);
        r->addWidget(b);
        col->addLayout(r);
    };
    percorso("radio_exe_lbl", "radio_exe_ph", "omnirig_exe_path", e_exe, btn_sfoglia_exe);
    percorso("radio_rigs_lbl", "radio_rigs_ph", "omnirig_rigs_path", e_rigs, btn_sfoglia_rigs);
    connect(btn_sfoglia_exe, &QPushButton::clicked, this, [this] {
        const QString f = prompter().apri_file(this, T("radio_sfoglia_exe"), QFileInfo(e_exe->text().trimmed()).path(),
                                               {{QStringLiteral("OmniRig.exe"), QStringLiteral("*.exe")},
                                                {QStringLiteral("Tutti i file"), QStringLiteral("*")}});
        if (!f.isEmpty()) e_exe->setText(f);
    });
    connect(btn_sfoglia_rigs, &QPushButton::clicked, this, [this] {
        const QString d = prompter().scegli_cartella(this, T("radio_sfoglia_rigs"), e_rigs->text().trimmed());
        if (!d.isEmpty()) e_rigs->setText(d);
    });

    lbl_stato = new QLabel(this);
    lbl_stato->setWordWrap(true);
    lbl_stato->setMaximumWidth(500);
    lbl_stato->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(lbl_stato);

    auto* riga_btn = new QHBoxLayout;
    btn_test = bottone(this, T("radio_test"), QStringLiteral("#4A5568"), 90);
    btn_monitor = bottone(this, QStringLiteral("📊 Monitor Split"), QStringLiteral("#4A5568"), 120);
    btn_avvia = bottone(this, T("radio_avvia_ora"), theme::PRIMARY.per(theme_manager().scuro()), 0);
    btn_avvia->setMinimumWidth(110);
    colora_bottone(btn_avvia, theme::PRIMARY, theme::PRIMARY_H,
                   QStringLiteral("color: white; border: none; border-radius: 5px; padding: 5px 6px; font-weight: bold;"));
    riga_btn->addWidget(btn_test);
    riga_btn->addWidget(btn_monitor);
    riga_btn->addWidget(btn_avvia);
    riga_btn->addStretch(1);
    col->addLayout(riga_btn);
    col->addStretch(1);

    auto* riga_fine = new QHBoxLayout;
    btn_salva = new QPushButton(T("radio_salva"), this);
    colora_bottone(btn_salva, theme::SUCCESS_H, theme::SUCCESS,
                   QStringLiteral("color: white; border: none; border-radius: 5px; padding: 5px 6px; font-weight: bold;"));
    btn_annulla = bottone(this, T("radio_annulla"), QStringLiteral("#718096"), 0);
    // Save and Cancel side by side, one height.
    const int alto = std::max(btn_salva->sizeHint().height(), btn_annulla->sizeHint().height());
    btn_salva->setFixedHeight(alto);
    btn_annulla->setFixedHeight(alto);
    riga_fine->addWidget(btn_salva, 1);
    riga_fine->addWidget(btn_annulla, 1);
    col->addLayout(riga_fine);

    connect(btn_test, &QPushButton::clicked, this, [this] { _test(); });
    connect(btn_monitor, &QPushButton::clicked, this, [this] { _monitor_split(); });
    connect(btn_avvia, &QPushButton::clicked, this, [this] { _avvia_ora(); });
    connect(btn_salva, &QPushButton::clicked, this, [this] { _salva(); });
    connect(btn_annulla, &QPushButton::clicked, this, [this] { close(); });
    alza_dopo(this, 200);
}

QString RadioSettingsDialog::_backend() const {
    return rb_sdr->isChecked() ? QStringLiteral("sdrconsole") : QStringLiteral("omnirig");
}

void RadioSettingsDialog::_stato(const QString& testo, const QString& colore) {
    lbl_stato->setText(testo);
    lbl_stato->setStyleSheet(QStringLiteral("color: %1;").arg(colore));
    // A long status (the test's diagnosis) wraps: the window grows to the
    // wrapped height rather than cut its last lines.
    if (QLayout* l = layout()) {
        l->activate();
        const int serve = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
        if (serve > height()) resize(width(), serve);
    }
}

bool RadioSettingsDialog::_omnirig_assente() {
    // Off Windows OmniRig cannot run, whatever the paths: one answer for Test and Start now.
    if (m_app._omnirig_reale && m_app._omnirig_reale->disponibile()) return false;
    _stato(T("radio_omnirig_assente"), theme::DANGER.per(theme_manager().scuro()));
    return true;
}

void RadioSettingsDialog::_applica_percorsi() {
    if (!m_app._omnirig_reale) return;
    m_app._omnirig_reale->imposta_exe_path(e_exe->text().trimmed());
    m_app._omnirig_reale->imposta_rigs_path(e_rigs->text().trimmed());
}

void RadioSettingsDialog::_occupato(bool si) {
    if (si) setCursor(Qt::BusyCursor);
    else if (!m_test_in_corso && !m_avvio_in_corso) unsetCursor();
}

void RadioSettingsDialog::_test() {
    _applica_percorsi();
    if (_omnirig_assente()) return;
    const std::shared_ptr<OmniRigControl> rig = m_app._omnirig_reale;
    // A second press while the test runs does nothing.
    if (m_test_in_corso) return;
    m_test_in_corso = true;
    _occupato(true);
    struct Esito {
        EsitoDiagnostica ini, split;
    };
    ServizioRig::di(m_app).comanda<Esito>(
        rig,
        [](RigControl& r) {
            Esito e;
            OmniRigControl* o = r.come_omnirig();
            if (!o) return e;
            e.ini = o->diagnostica_ini();
            if (e.ini.ok) e.split = o->diagnostica_split();
            return e;
        },
        this,
        [this](const EsitoRig<Esito>& r) {
            m_test_in_corso = false;
            _occupato(false);
            const bool scuro = theme_manager().scuro();
            const EsitoDiagnostica ini = r.ok ? r.valore.ini : EsitoDiagnostica{false, r.errore};
            if (!ini.ok) {
                _stato(QStringLiteral("Errore: ") + ini.testo, theme::DANGER.per(scuro));
                return;
            }
            QString testo = ini.testo;
            if (r.valore.split.ok) testo += QStringLiteral("\n\n── SPLIT ──\n") + r.valore.split.testo;
            _stato(testo, scuro ? QStringLiteral("#90CDF4") : QStringLiteral("#1A365D"));
        },
        TipoComando::legge);
}

void RadioSettingsDialog::_avvia_ora() {
    _applica_percorsi();
    if (_omnirig_assente()) return;
    const std::shared_ptr<OmniRigControl> rig = m_app._omnirig_reale;
    auto esito = [this](bool ok) {
        if (ok) _stato(T("radio_avviato"), QStringLiteral("#38A169"));
        else _stato(T("radio_non_trovato"), QStringLiteral("#E53E3E"));
    };
    if (m_avvio_in_corso) return;
    m_avvio_in_corso = true;
    _occupato(true);
    ServizioRig::di(m_app).comanda<bool>(
        rig,
        [](RigControl& r) {
            OmniRigControl* o = r.come_omnirig();
            return o && o->_avvia_omnirig_exe();
        },
        this,
        [this, esito](const EsitoRig<bool>& r) {
            m_avvio_in_corso = false;
            _occupato(false);
            esito(r.ok && r.valore);
        });
}

void RadioSettingsDialog::_salva() {
    _applica_percorsi();
    const bool avvio = cb_avvio->isChecked();
    if (m_app._omnirig_reale) m_app._omnirig_reale->imposta_avvio_auto(avvio);
    QString porta = e_porta->text().trimmed();
    if (porta.isEmpty()) porta = QStringLiteral("COM11");
    const QString backend = _backend();
    m_app._imposta_backend_radio(backend, porta);

    // Into the active profile, through the store (credentials stay protected,
    // the write is atomic). A failure is said: the choices hold for this run only.
    if (m_app.profilo_attivo) {
        QString errore;
        const LetturaProfili letti = leggi_profili(m_app.profili_path);
        if (letti.illeggibile) {
            errore = QStringLiteral("il file %1 non si può leggere").arg(QFileInfo(m_app.profili_path).fileName());
        } else {
            const QString exe = e_exe->text().trimmed(), rigs = e_rigs->text().trimmed();
            const auto esito = aggiorna_profilo(
                m_app.profili_path, *m_app.profilo_attivo,
                [&](ProfileRecord& r) {
                    r["omnirig_avvio_auto"] = avvio;
                    r["omnirig_exe_path"] = exe.toStdString();
                    r["omnirig_rigs_path"] = rigs.toStdString();
                    r["radio_backend"] = backend.toStdString();
                    r["sdr_porta"] = porta.toStdString();
                },
                this);
            if (esito && !esito->ok) errore = esito->errore;
        }
        if (!errore.isEmpty())
            prompter().errore(this, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare profili:\n") + errore);
    }
    close();
}

void RadioSettingsDialog::_monitor_split() {
    const std::shared_ptr<OmniRigControl> rig = m_app._omnirig_reale;
    if (!rig || !rig->disponibile()) {
        _stato(QStringLiteral("OmniRig non disponibile."), theme::DANGER.per(theme_manager().scuro()));
        return;
    }
    // Held by the main window: closing the settings window leaves its monitors open.
    auto* m = new SplitMonitorWindow(&m_app, rig);
    m->show();
}

// --- the split monitor ---

SplitMonitorWindow::SplitMonitorWindow(QWidget* parent, std::shared_ptr<OmniRigControl> rig)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_rig(std::move(rig)) {
    m_servizio = &ServizioRig::di(parent ? *static_cast<QObject*>(parent) : *static_cast<QObject*>(this));
    setObjectName(QStringLiteral("monitor_split"));
    setWindowTitle(QStringLiteral("Monitor Split"));
    resize(360, 200);
    setAttribute(Qt::WA_DeleteOnClose, true);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Attiva/disattiva lo SPLIT dalla radio\ne guarda quale valore cambia:"), this));
    lbl_valore = new QLabel(QStringLiteral("—"), this);
    lbl_valore->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(famiglia_monospazio());
    f.setPointSize(15);
    f.setBold(true);
    lbl_valore->setFont(f);
    colora_testo(lbl_valore, theme::OK_TEXT);
    col->addWidget(lbl_valore, 1);
    alza_dopo(this, 200);
    _aggiorna();
}

SplitMonitorWindow::~SplitMonitorWindow() { after_cancel(_job); }

void SplitMonitorWindow::_aggiorna() {
    _job = 0;
    if (!_attivo || !m_servizio || !m_rig) return;
    struct Valori {
        std::optional<qint64> split;
        HzOpt a, b;
    };
    // Read on the OmniRig source's worker; the next read 500 ms after the answer is shown.
    m_servizio->comanda<Valori>(
        m_rig,
        [](RigControl& r) {
            Valori v;
            OmniRigControl* o = r.come_omnirig();
            if (!o) throw std::runtime_error("OmniRig assente");
            v.split = o->leggi_valore_split();
            std::tie(v.a, v.b) = o->get_freq_ab();
            return v;
        },
        this,
        [this](const EsitoRig<Valori>& e) {
            if (!_attivo) return;
            lbl_valore->setText(e.ok ? testo_monitor_split(e.valore.split, e.valore.a, e.valore.b)
                                     : QStringLiteral("Errore: lettura non riuscita"));
            QPointer<SplitMonitorWindow> io(this);
            _job = after(this, 500, [io] {
                if (io) io->_aggiorna();
            });
        },
        TipoComando::legge);
}

void SplitMonitorWindow::closeEvent(QCloseEvent* e) {
    _attivo = false;
    after_cancel(_job);
    _job = 0;
    QWidget::closeEvent(e);
}

}  // namespace zok
