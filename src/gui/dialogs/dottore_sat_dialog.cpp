#include "gui/dialogs/dottore_sat_dialog.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"
#include "utils/output_folder.h"
#include "utils/destinazione.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace zok {

namespace {

QLabel* testo(const QString& t, int punti, bool grassetto, const QString& colore = {}, int a_capo = 0) {
    auto* l = new QLabel(t);
    QString stile = QStringLiteral("font-size:%1pt;").arg(punti);
    if (grassetto) stile += QStringLiteral("font-weight:bold;");
    if (!colore.isEmpty()) stile += QStringLiteral("color:%1;").arg(colore);
    l->setStyleSheet(stile);
    if (a_capo > 0) {
        // a fixed width lets a wrapped text take the height it needs
        l->setWordWrap(true);
        l->setFixedWidth(a_capo);
    }
    return l;
}

QString stile_btn(const QString& fondo, const QString& sopra = {}) {
    // White text, or a dark ink on a light fill (the dark appearance's warning colour).
    return QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:4px;padding:0 12px;}"
                          "QPushButton:hover{background:%2;}")
        .arg(fondo, sopra.isEmpty() ? fondo : sopra, inchiostro_su(fondo));
}

}  // namespace

DottoreSatDialog::DottoreSatDialog(BrannocApp& app, EsitoScanSat esito)
    : QDialog(&app), m_app(app), m_esito(std::move(esito)) {
    setWindowTitle(QStringLiteral("🛰️ Dottore SAT — Compatibilità LoTW"));
    setModal(true);
    resize(780, 560);
    const bool scuro = theme_manager().scuro();
    auto* v = new QVBoxLayout(this);
    v->addWidget(testo(QStringLiteral("🛰️ Dottore SAT — Verifica compatibilità LoTW"), 15, true));

    if (m_esito.schede.isEmpty()) {
        v->addWidget(testo(QStringLiteral("Analizzati %1 QSO satellite — nessun problema rilevato. ✅")
                               .arg(m_esito.n_satellite),
                           12, false, theme::OK_TEXT.per(scuro)));
        v->addStretch(1);
        btn_annulla = new QPushButton(T("cm_chiudi"));
        btn_annulla->setObjectName("ds_chiudi");
        connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
        v->addWidget(btn_annulla, 0, Qt::AlignRight);
        return;
    }

    v->addWidget(testo(QStringLiteral("Trovati %1 QSO con possibili problemi su %2 QSO satellite totali.\n")
                               .arg(m_esito.schede.size())
                               .arg(m_esito.n_satellite) +
                           QStringLiteral("Le correzioni con il segno ✓ sono sicure e pre-selezionate; quelle con ⚠ "
                                          "richiedono la tua verifica prima di applicarle."),
                       11, false, QStringLiteral("grey")));
    modello = new ModelloDottoreSat(m_esito, this);
    lista = new QListView;
    lista->setObjectName(QStringLiteral("ds_lista"));
    lista->setModel(modello);
    lista->setItemDelegate(new DelegatoDottoreSat(lista));
    lista->setSelectionMode(QAbstractItemView::NoSelection);
    lista->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista->setUniformItemSizes(false);
    // Thousands of cards: laid out a batch at a time while the window is already shown.
    lista->setLayoutMode(QListView::Batched);
    lista->setBatchSize(200);
    lista->setFrameShape(QFrame::NoFrame);
    lista->viewport()->setBackgroundRole(QPalette::Window);
    lista->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(lista, 1);

    auto* bottoni = new QHBoxLayout;
    btn_applica = new QPushButton(QStringLiteral("✔ Applica correzioni selezionate"));
    btn_applica->setFixedHeight(36);
    btn_applica->setStyleSheet(stile_btn(theme::SUCCESS_H.per(scuro), theme::SUCCESS.per(scuro)) +
                               QStringLiteral("QPushButton{font-weight:bold;font-size:12pt;}"));
    bottoni->addWidget(btn_applica, 1);
    if (!irrisolti().isEmpty()) {
        btn_esporta = new QPushButton(T("sat_btn_esporta"));
        btn_esporta->setFixedHeight(36);
        btn_esporta->setStyleSheet(stile_btn(theme::WARNING_H.per(scuro)));
        bottoni->addWidget(btn_esporta);
        connect(btn_esporta, &QPushButton::clicked, this, [this] { esporta(); });
    }
    btn_annulla = new QPushButton(T("cm_annulla"));
    btn_annulla->setFixedHeight(36);
    btn_annulla->setStyleSheet(stile_btn(QStringLiteral("#4A5568")));
    bottoni->addWidget(btn_annulla);
    v->addLayout(bottoni);
    connect(btn_applica, &QPushButton::clicked, this, [this] { applica(); });
    connect(btn_annulla, &QPushButton::clicked, this, &QDialog::reject);
}

QsoList DottoreSatDialog::irrisolti() const {
    QsoList out;
    for (const SchedaSat& s : m_esito.schede)  // the scan keeps log order
        if (s.irrisolta()) out << s.qso;
    return out;
}

void DottoreSatDialog::applica() {
    const QList<CorrezioneSat> spuntate = modello ? modello->spuntate() : QList<CorrezioneSat>{};
    const QList<CorrezioneSat> scritte = modello ? modello->scritte() : QList<CorrezioneSat>{};
    const int n_auto = applica_correzioni_sat(spuntate);
    const int n_man = applica_correzioni_sat(scritte);
    if (n_auto + n_man > 0) {
        // Corrections are changes to the log: it must not close without asking.
        QsoList corretti;
        for (const QList<CorrezioneSat>* l : {&spuntate, &scritte})
            for (const CorrezioneSat& c : *l)
                if (c.qso && !corretti.contains(c.qso)) corretti << c.qso;
        m_app._area.modificati(corretti);
        m_app._aggiorna_tree();
        QString msg = T("sat_msg_applicate", {{"n", n_auto}});
        if (n_man > 0) msg += T("sat_msg_manuali", {{"n", n_man}});
        msg += T("sat_msg_salva");
        prompter().informazione(this, QStringLiteral("Dottore SAT"), msg);
    }
    accept();
}

void DottoreSatDialog::esporta() {
    const QsoList da_scrivere = irrisolti();
    const QString nome = QStringLiteral("dottore_sat_da_correggere.adif");
    const std::optional<QString> scelta = chiedi_cartella_output(this, nome, m_app.filepath);
    if (!scelta) return;
    QString path = *scelta;
    if (path.isEmpty()) {
        path = prompter().salva_file(this, T("sat_btn_esporta"), QString(), nome,
                                     {{QStringLiteral("ADIF files"), QStringLiteral("*.adif")}}, QStringLiteral(".adif"));
        if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    }
    try {
        m_app._scrivi_adif(path, da_scrivere);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), T("sat_export_errore", {{"err", QString::fromUtf8(e.what())}}));
        return;
    }
    prompter().informazione(this, QStringLiteral("Dottore SAT"),
                            T("sat_export_fatto", {{"n", int(da_scrivere.size())}, {"path", path}}));
}

}  // namespace zok
