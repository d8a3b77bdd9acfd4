#include "gui/dialogs/online_conferme_revisione.h"

#include "config.h"
#include "gui/dialogs/online_conferme_stile.h"
#include "gui/main_window.h"
#include "net/swl.h"
#include "net/uploaders_comune.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/lavori.h"
#include "utils/scrittura_atomica.h"
#include "utils/destinazione.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zok {

using namespace conferme_stile;

namespace {

const char* VERDE = "#48BB78";
const char* ARANCIO = "#F6AD55";
const char* AZZURRO = "#90CDF4";

QString data_mostrata(const QString& d) {
    return d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4) : d;
}

QString ora_mostrata(const QString& t) {
    const QString q = t.left(4);
    return q.size() == 4 ? q.left(2) + u':' + q.mid(2) : q;
}

// The upload's progress window: it cannot be closed by the operator.
class FinestraProgresso : public QDialog {
public:
    using QDialog::QDialog;
    bool chiudibile = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (chiudibile) QDialog::closeEvent(e);
        else e->ignore();
    }
    void reject() override {
        if (chiudibile) QDialog::reject();
    }
};

}  // namespace

EqslUnconfirmedDialog::EqslUnconfirmedDialog(BrannocApp* parent, const QsoList& qsos_unconf, const QString& user,
                                             const QString& pass, const QString& staz)
    : QDialog(parent), app_ref(parent), righe(righe_revisione(qsos_unconf)), eq_user(user), eq_pass(pass),
      stazione(staz) {
    setWindowTitle(QStringLiteral("📥 eQSL non abbinate — revisione"));
    resize(900, 560);
    setModal(true);

    const QString path_swl = percorso_swl_predefinito(parent->filepath, shell().cartella_home());
    const QSet<QString> note = leggi_chiamate_swl(path_swl);
    const QSet<QString> chiavi_log = chiavi_log_swl(parent->qsos_caricati, true);

    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(QStringLiteral("📥 %1 eQSL non abbinate al tuo log").arg(righe.size()), 13, true));
    auto* suggerimento =
        etichetta(QStringLiteral("☑ = SWL (pre-rilevato).  Clicca colonna SWL per modificare. I QSO SWL vanno in "
                                 "swl_log.adi, gli altri puoi salvarli separatamente."),
                  10, false, QStringLiteral("gray"));
    suggerimento->setWordWrap(true);
    suggerimento->setMaximumWidth(860);
    v->addWidget(suggerimento);

    tabella = new QTreeWidget(this);
    tabella->setRootIsDecorated(false);
    tabella->setUniformRowHeights(true);
    tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabella->setHeaderLabels({QStringLiteral("SWL"), QStringLiteral("Callsign"), QStringLiteral("Data"),
                              QStringLiteral("UTC"), QStringLiteral("Banda"), QStringLiteral("Modo"),
                              QStringLiteral("Tipo rilevamento")});
    tabella->setStyleSheet(QStringLiteral(
        "QTreeWidget{background:#0D0D0D;color:#E2E8F0;font-family:Arial;font-size:9pt;}"
        "QTreeWidget::item{height:22px;}"
        "QHeaderView::section{background:#1A365D;color:white;font-family:Arial;font-size:9pt;font-weight:bold;}"));
    const int larghezze[] = {45, 140, 75, 50, 55, 60, 300};
    for (int i = 0; i < 7; ++i) tabella->setColumnWidth(i, larghezze[i]);
    tabella->header()->setStretchLastSection(true);
    v->addWidget(tabella, 1);

    int n_swl = 0;
    for (const QsoPtr& q : std::as_const(righe)) {
        const bool swl = e_rapporto_swl(*q, note);
        QString tipo;
        const char* colore;
        if (swl && chiavi_log.contains(chiave_qso_swl(*q))) {
            tipo = QStringLiteral("📻 SWL — ✓ QSO nel log");
            colore = VERDE;
        } else if (swl) {
            tipo = QStringLiteral("📻 SWL — ⚠ nessun QSO nel log");
            colore = ARANCIO;
        } else {
            tipo = QStringLiteral("❓ QSO — data/banda non combacia");
            colore = AZZURRO;
        }
        auto* item = new QTreeWidgetItem(
            tabella, {swl ? QStringLiteral("☑") : QStringLiteral("☐"), q->get(u"call").toUpper(),
                      data_mostrata(q->get(u"qso_date")), ora_mostrata(q->get(u"time_on")),
                      q->get(u"band").trimmed().toUpper(), q->get(u"mode").toUpper(), tipo});
        for (int c = 0; c < 7; ++c) item->setForeground(c, QColor(QLatin1String(colore)));
        _vars_swl.insert(item, swl);
        _iid_idx.insert(item, q);
        if (swl) ++n_swl;
    }
    connect(tabella, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int colonna) {
        if (colonna == 0) _inverti(it);
    });

    auto* legenda = new QHBoxLayout();
    legenda->addWidget(etichetta(QStringLiteral("🟢 SWL con QSO nel log (OK)"), 9, false,
                                 theme_manager().colore(theme::OK_TEXT)));
    legenda->addWidget(etichetta(QStringLiteral("🟡 SWL senza QSO corrispondente (verificare)"), 9, false,
                                 theme_manager().colore(theme::WARN_TEXT)));
    legenda->addWidget(etichetta(QStringLiteral("🔵 QSO non abbinato"), 9, false, theme_manager().colore(theme::LINK)));
    legenda->addStretch(1);
    v->addLayout(legenda);

    auto* riga_path = new QHBoxLayout();
    riga_path->addWidget(etichetta(QStringLiteral("swl_log.adi:"), 9, false, QStringLiteral("gray")));
    entry_path = new QLineEdit(path_swl, this);
    entry_path->setFixedHeight(24);
    QFont f = entry_path->font();
    f.setPointSize(9);
    entry_path->setFont(f);
    riga_path->addWidget(entry_path, 1);
    auto* sfoglia = new QPushButton(QStringLiteral("…"), this);
    sfoglia->setObjectName(QStringLiteral("btn_sfoglia_swl"));
    sfoglia->setFixedWidth(28);
    connect(sfoglia, &QPushButton::clicked, this, [this] { _scegli_percorso(); });
    riga_path->addWidget(sfoglia);
    v->addLayout(riga_path);

    auto* bottoni = new QHBoxLayout();
    lbl_conteggi = etichetta(QStringLiteral("☑ %1 SWL (arancio)  ·  ❓ %2 QSO non abbinati (blu)")
                                 .arg(n_swl)
                                 .arg(righe.size() - n_swl),
                             9, false, QStringLiteral("gray"));
    bottoni->addWidget(lbl_conteggi);
    btn_salva_swl = new QPushButton(QStringLiteral("💾 Salva SWL in swl_log.adi"), this);
    colora(btn_salva_swl, theme::PRIMARY, theme::PRIMARY_H, true, 10);
    btn_upload = new QPushButton(QStringLiteral("📤 Carica swl_log.adi su eQSL"), this);
    colora(btn_upload, theme::SUCCESS_H, theme::SUCCESS, true, 10);
    btn_altri = new QPushButton(QStringLiteral("💾 Salva altri come ADIF"), this);
    colora_fisso(btn_altri, "#4A5568", false, 10);
    btn_chiudi = new QPushButton(T("cm_chiudi"), this);
    btn_chiudi->setFixedWidth(80);
    colora_fisso(btn_chiudi, "#718096");
    connect(btn_salva_swl, &QPushButton::clicked, this, [this] { _salva_swl(); });
    connect(btn_upload, &QPushButton::clicked, this, [this] { _upload_swl_log_eqsl(); });
    connect(btn_altri, &QPushButton::clicked, this, [this] { _salva_non_swl(); });
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addWidget(btn_salva_swl);
    bottoni->addWidget(btn_upload);
    bottoni->addWidget(btn_altri);
    bottoni->addStretch(1);
    bottoni->addWidget(btn_chiudi);
    v->addLayout(bottoni);
}

EqslUnconfirmedDialog::~EqslUnconfirmedDialog() {
    // An upload still under way ends with the window; its answer reaches no one.
    m_lavoro.annulla();
}

void EqslUnconfirmedDialog::_inverti(QTreeWidgetItem* riga) {
    if (!riga || !_vars_swl.contains(riga)) return;
    const bool swl = !_vars_swl.value(riga);
    _vars_swl[riga] = swl;
    riga->setText(0, swl ? QStringLiteral("☑") : QStringLiteral("☐"));
}

QsoList EqslUnconfirmedDialog::_swl_selezionati() const {
    QsoList out;
    for (int i = 0; i < tabella->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = tabella->topLevelItem(i);
        if (_vars_swl.value(it)) out << _iid_idx.value(it);
    }
    return out;
}

QsoList EqslUnconfirmedDialog::_altri_selezionati() const {
    QsoList out;
    for (int i = 0; i < tabella->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = tabella->topLevelItem(i);
        if (!_vars_swl.value(it)) out << _iid_idx.value(it);
    }
    return out;
}

void EqslUnconfirmedDialog::_scegli_percorso() {
    const QString p = prompter().salva_file(this, QStringLiteral("swl_log.adi"), QString(), NOME_SWL_LOG,
                                            {{QStringLiteral("ADIF"), QStringLiteral("*.adi *.adif")}},
                                            QStringLiteral(".adi"));
    if (!p.isEmpty()) entry_path->setText(p);
}

void EqslUnconfirmedDialog::_salva_swl() {
    const QsoList swl = _swl_selezionati();
    if (swl.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Nessun SWL selezionato (☑)."));
        return;
    }
    const QSet<QString> log = chiavi_log_swl(app_ref->qsos_caricati, false);
    QStringList senza;
    for (const QsoPtr& q : swl)
        if (!log.contains(chiave_qso_swl(*q))) senza << q->get(u"call").trimmed().toUpper();
    if (!senza.isEmpty()) {
        const QString testo = QStringLiteral("%1 SWL selezionati NON hanno un QSO corrispondente nel log:\n\n%2\n\n"
                                             "Salvare comunque?")
                                  .arg(senza.size())
                                  .arg(senza.mid(0, 10).join(QStringLiteral(", ")));
        if (!prompter().chiedi_si_no(this, QStringLiteral("Attenzione — SWL senza QSO"), testo)) return;
    }
    const QString path = entry_path->text().trimmed();
    if (!destinazione_consentita(this, path)) return;
    const EsitoSalvaSwl e = salva_swl_log(path, swl);
    if (!e.ok) {
        prompter().errore(this, T("dxc_errore"), e.errore);
        return;
    }
    prompter().informazione(this, QStringLiteral("Salvato"), QStringLiteral("%1 SWL salvati in:\n%2").arg(e.scritti).arg(path));
}

void EqslUnconfirmedDialog::_salva_non_swl() {
    const QsoList altri = _altri_selezionati();
    if (altri.isEmpty()) {
        prompter().informazione(this, QStringLiteral("Info"), QStringLiteral("Nessun QSO non-SWL da salvare."));
        return;
    }
    const QString path = prompter().salva_file(this, T("dv_salva_non_abb"), QString(),
                                               QStringLiteral("eqsl_non_abbinati.adi"),
                                               {{QStringLiteral("ADIF"), QStringLiteral("*.adi *.adif")}},
                                               QStringLiteral(".adi"));
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    QString errore;
    if (!scrivi_file_atomico(path, testo_non_swl(altri), &errore)) {
        prompter().errore(this, T("dxc_errore"), errore);
        return;
    }
    prompter().informazione(this, QStringLiteral("Salvato"),
                            QStringLiteral("%1 QSO salvati in:\n%2").arg(altri.size()).arg(path));
}

void EqslUnconfirmedDialog::_upload_swl_log_eqsl() {
    if (m_lavoro.attivo()) return;  // one upload at a time
    if (eq_user.trimmed().isEmpty() || eq_pass.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"),
                          QStringLiteral("Credenziali eQSL non configurate nel profilo operatore."));
        return;
    }
    const QString path = entry_path->text().trimmed();
    if (!QFileInfo(path).isFile()) {
        prompter().avviso(this, QStringLiteral("Attenzione"),
                          QStringLiteral("File non trovato:\n%1\n\nPrima salva gli SWL con '💾 Salva SWL in swl_log.adi'.")
                              .arg(path));
        return;
    }
    if (!prompter().chiedi_si_no(this, QStringLiteral("Conferma upload"),
                                 QStringLiteral("Caricare '%1' su eQSL?\n\nLe conferme SWL saranno visibili nell'inbox "
                                                "eQSL degli SWL.")
                                     .arg(QFileInfo(path).fileName())))
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        prompter().errore(this, QStringLiteral("Errore lettura file"), f.errorString());
        return;
    }
    const QString testo = QString::fromUtf8(f.readAll());
    f.close();

    auto* pr = new FinestraProgresso(this);
    pr->setWindowTitle(QStringLiteral("Upload swl_log.adi su eQSL…"));
    pr->setFixedSize(420, 160);
    pr->setModal(true);
    pr->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* v = new QVBoxLayout(pr);
    v->addWidget(etichetta(QStringLiteral("📤 Caricamento swl_log.adi su eQSL…"), 12, true));
    v->addWidget(etichetta(QString(), 10, false, QStringLiteral("gray")));
    auto* barra = new QProgressBar(pr);
    barra->setFixedWidth(380);
    barra->setRange(0, 10);
    barra->setValue(3);
    barra->setTextVisible(false);
    v->addWidget(barra);
    progresso = pr;
    pr->show();

    // The request runs on a worker with its own copies of the login and the text.
    m_lavoro = in_sottofondo(
        this,
        [user = eq_user, pass = eq_pass, base = base_eqsl, testo](const ContestoLavoro&) {
            return upload_swl_log(user, pass, testo, base);
        },
        [this](const EsitoUploadSwl& e) { _fine_upload(e); },
        [io = QPointer<EqslUnconfirmedDialog>(this)] {
            // A job that failed outright still lets the progress window go.
            if (io && io->progresso) {
                EsitoUploadSwl e;
                e.messaggio = QStringLiteral("Upload interrotto da un errore interno.");
                io->_fine_upload(e);
            }
        });
}

void EqslUnconfirmedDialog::_fine_upload(const EsitoUploadSwl& e) {
    if (auto* pr = static_cast<FinestraProgresso*>(progresso.data())) {
        pr->chiudibile = true;
        pr->close();
        pr->deleteLater();
        progresso = nullptr;  // gone for the window now, whenever the deletion runs
    }
    if (e.ok)
        prompter().informazione(this, QStringLiteral("Upload completato"),
                                QStringLiteral("📤 swl_log.adi caricato su eQSL.\n\nRisposta eQSL:\n") + e.risposta.left(300));
    else
        prompter().errore(this, QStringLiteral("Errore upload"), uploaders::per_riquadro(e.messaggio));
}

}  // namespace zok
