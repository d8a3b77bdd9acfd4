#include "gui/contest/contest_aq.h"

#include "config.h"
#include "gui/contest/cabrillo_dialog.h"
#include "gui/main_window.h"
#include "gui/widgets.h"
#include "platform/prompts.h"
#include "utils/adif.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
#include "utils/destinazione.h"

#include <QTextDocument>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QDir>

namespace zok {

namespace {

QString testo_json(const ProfileRecord& p, const char* chiave) {
    const auto it = p.find(chiave);
    if (it == p.end()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer()) return QString::number(it->get<long long>());
    if (it->is_number()) return QString::number(it->get<double>());
    return QString();
}

QLabel* etichetta(const QString& testo, QWidget* parent, const QString& stile) {
    auto* l = new QLabel(testo, parent);
    l->setStyleSheet(stile);
    return l;
}

QPushButton* pulsante(const QString& testo, QWidget* parent, const char* nome, const QString& colore,
                      const QString& hover) {
    auto* b = new QPushButton(testo, parent);
    b->setObjectName(QString::fromLatin1(nome));
    // Sized by their text, so the whole bar fits the form's width.
    if (colore.isEmpty())
        b->setStyleSheet(QStringLiteral("QPushButton{padding:3px 7px;}"));
    else
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;"
                                        "padding:4px 7px;font-weight:bold;}QPushButton:hover{background:%2;}")
                             .arg(colore, hover.isEmpty() ? colore : hover));
    return b;
}

}  // namespace

ContestAq::ContestAq(BrannocApp& app, QWidget* finestra) : QObject(finestra), m_app(app), m_finestra(finestra) {}

void ContestAq::leggi_profilo(const ProfileRecord* profilo) {
    m_stato = StatoContest{};
    if (profilo && profilo->is_object()) {
        try {
            m_stato = stato_contest_da_testi(testo_json(*profilo, "contest_id"), testo_json(*profilo, "contest_serial"),
                                             testo_json(*profilo, "contest_scambio"),
                                             testo_json(*profilo, "contest_fisso"));
        } catch (...) {
            nota_eccezione(zok_gui(), "contest state from the profile");
            m_stato = StatoContest{};
        }
    }
    m_seriale = m_stato.seriale;
}

void ContestAq::scrivi_profilo(ProfileRecord& profilo) const {
    profilo["contest_id"] = nome().toStdString();
    profilo["contest_serial"] = m_seriale;
    profilo["contest_scambio"] = etichetta_scambio(tipo()).toStdString();
    profilo["contest_fisso"] = (e_fisso ? e_fisso->text().trimmed() : m_stato.fisso).toStdString();
}

void ContestAq::costruisci(QWidget* head, QWidget* bar) {
    const bool scuro = aspetto_scuro();
    const QString grassetto = QStringLiteral("font-weight:bold;");

    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(6, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(etichetta(T("aq_ctst_nome"), head, grassetto));
    cb_nome = new QComboBox(head);
    cb_nome->setObjectName(QStringLiteral("aq_ctst_nome"));
    cb_nome->setEditable(true);
    // 175 and 140 pixels where the row has the room; narrower rather than overlapping.
    cb_nome->setMinimumWidth(110);
    cb_nome->setMaximumWidth(175);
    cb_nome->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cb_nome->addItems(_contest_list());
    cb_nome->setCurrentText(m_stato.id);
    h->addWidget(cb_nome);
    h->addWidget(etichetta(T("aq_ctst_scambio"), head, grassetto));
    om_scambio = new QComboBox(head);
    om_scambio->setObjectName(QStringLiteral("aq_ctst_scambio"));
    om_scambio->setMinimumWidth(100);
    om_scambio->setMaximumWidth(140);
    om_scambio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    om_scambio->addItems(etichette_scambio());
    om_scambio->setCurrentIndex(int(m_stato.tipo));
    h->addWidget(om_scambio);
    connect(cb_nome, &QComboBox::activated, this, [this] {
        _contest_carica();
        aggiorna_pannello_corrente();
    });
    cb_nome->installEventFilter(this);
    if (cb_nome->lineEdit()) cb_nome->lineEdit()->installEventFilter(this);

    bar->setObjectName(QStringLiteral("aq_contest_bar"));
    bar->setFixedHeight(42);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#aq_contest_bar{background:%1;border:1px solid %2;border-radius:6px;}")
                           .arg(scuro ? QStringLiteral("#2A2113") : QStringLiteral("#FFF3E0"),
                                scuro ? QStringLiteral("#5A4A2A") : QStringLiteral("#F0C98A")));
    auto* b = new QHBoxLayout(bar);
    b->setContentsMargins(6, 4, 6, 4);
    b->setSpacing(4);
    const QString piccolo = QStringLiteral("color:#718096;font-size:10px;");
    b->addWidget(etichetta(QStringLiteral("RX"), bar, QStringLiteral("font-weight:bold;color:#3182CE;")));
    b->addWidget(etichetta(QStringLiteral("Nr"), bar, piccolo));
    e_rx = new QLineEdit(bar);
    e_rx->setObjectName(QStringLiteral("aq_ctst_rx"));
    e_rx->setFixedWidth(80);
    b->addWidget(e_rx);
    b->addWidget(etichetta(QStringLiteral("TX"), bar, QStringLiteral("font-weight:bold;color:#38A169;")));
    b->addWidget(etichetta(QStringLiteral("Nr"), bar, piccolo));
    e_tx = new QLineEdit(bar);
    e_tx->setObjectName(QStringLiteral("aq_ctst_tx"));
    e_tx->setFixedWidth(64);
    QFont mono(QStringLiteral("Consolas"), 13);
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    e_tx->setFont(mono);
    b->addWidget(e_tx);
    b->addWidget(etichetta(T("aq_ctst_fisso"), bar, QStringLiteral("font-weight:bold;color:#B7791F;")));
    e_fisso = new QLineEdit(m_stato.fisso, bar);
    e_fisso->setObjectName(QStringLiteral("aq_ctst_fisso"));
    e_fisso->setFixedWidth(70);
    b->addWidget(e_fisso);
    btn_log = pulsante(T("aq_ctst_log"), bar, "aq_ctst_log", QStringLiteral("#2F855A"), QStringLiteral("#276749"));
    b->addWidget(btn_log);
    lbl_stato = new QLabel(bar);
    lbl_stato->setObjectName(QStringLiteral("aq_ctst_stato"));
    lbl_stato->setStyleSheet(QStringLiteral("color:#C53030;font-weight:bold;"));
    lbl_stato->hide();
    b->addWidget(lbl_stato);
    b->addStretch();
    btn_reset = pulsante(T("aq_ctst_reset"), bar, "aq_ctst_reset", QString(), QString());
    btn_meno = pulsante(QStringLiteral("−1"), bar, "aq_ctst_meno", QString(), QString());
    btn_fine = pulsante(T("aq_ctst_fine"), bar, "aq_ctst_fine", QStringLiteral("#B7791F"), QStringLiteral("#975A16"));
    btn_sr = pulsante(T("aq_ctst_sr"), bar, "aq_ctst_sr", QStringLiteral("#4A5568"), QStringLiteral("#2D3748"));
    btn_cbr = pulsante(T("aq_ctst_cbr"), bar, "aq_ctst_cbr", QStringLiteral("#2B6CB0"), QStringLiteral("#2C5282"));
    for (QPushButton* p : {btn_reset, btn_meno, btn_fine, btn_sr, btn_cbr}) b->addWidget(p);

    connect(btn_log, &QPushButton::clicked, this, [this] {
        if (su_log) su_log();
    });
    connect(btn_reset, &QPushButton::clicked, this, [this] { _ct_reset(); });
    connect(btn_meno, &QPushButton::clicked, this, [this] { _ct_meno(); });
    connect(btn_fine, &QPushButton::clicked, this, [this] { _contest_importa(); });
    connect(btn_sr, &QPushButton::clicked, this, [this] { _contest_salva_reset(); });
    connect(btn_cbr, &QPushButton::clicked, this, [this] { _contest_cabrillo(); });

    _ct_show();
    _contest_carica();
}

bool ContestAq::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut && cb_nome && (o == cb_nome || o == cb_nome->lineEdit())) {
        _contest_carica();
        aggiorna_pannello_corrente();
    }
    return QObject::eventFilter(o, e);
}

QString ContestAq::nome() const { return cb_nome ? cb_nome->currentText().trimmed() : m_stato.id; }

TipoScambio ContestAq::tipo() const {
    if (!om_scambio) return m_stato.tipo;
    const int i = om_scambio->currentIndex();
    return i >= 0 && i <= 2 ? TipoScambio(i) : TipoScambio::Seriale;
}

QString ContestAq::mio_call() const { return m_app.entry_owner ? m_app.entry_owner->text() : QString(); }

std::optional<QString> ContestAq::_contest_file_path() const {
    return percorso_contest(m_app._cartella_backup(), nome(), mio_call());
}

void ContestAq::mostra_esito(const EsitoContest& e, const QString& path, bool scrittura) {
    if (!e.copia.isEmpty())
        prompter().avviso(m_finestra, T("attenzione"),
                          T("file_illeggibile_conservato", {{"f", QDir::toNativeSeparators(path)},
                                                            {"copia", QDir::toNativeSeparators(e.copia)}}));
    const bool fallito = e.in_attesa > 0;
    if (lbl_stato) {
        lbl_stato->setVisible(fallito);
        lbl_stato->setText(fallito ? T("aq_ctst_in_attesa", {{"n", e.in_attesa}}) : QString());
        lbl_stato->setToolTip(e.errore.isEmpty() ? QString() : Qt::convertFromPlainText(e.errore));
    }
    if (!scrittura) return;
    // Said once when writing starts to fail; the bar keeps showing it.
    if (fallito && !m_in_errore)
        prompter().avviso(m_finestra, T("attenzione"),
                          T("aq_ctst_scrittura_ko", {{"e", e.errore}, {"n", e.in_attesa}}));
    m_in_errore = fallito;
}

void ContestAq::_contest_carica() {
    _contest_qsos.clear();
    const std::optional<QString> path = _contest_file_path();
    if (!path) return;
    const EsitoContest e = carica_sessione_contest(*path);
    _contest_qsos = e.sessione;
    mostra_esito(e, *path, false);
}

void ContestAq::_contest_salva() {
    const std::optional<QString> path = _contest_file_path();
    if (!path) return;
    if (!m_file_scritti.contains(*path)) m_file_scritti << *path;
    const EsitoContest e = aggiungi_a_file_contest(*path, nullptr);
    _contest_qsos = e.sessione;
    mostra_esito(e, *path, true);
}

void ContestAq::registra_qso(const QsoPtr& qso) {
    if (!qso) return;
    m_seriale = leggi_seriale(e_tx ? e_tx->text() : QString(), m_seriale);
    const int dopo = compila_qso_contest(*qso, nome(), tipo(), m_seriale, e_fisso ? e_fisso->text() : QString(),
                                         e_rx ? e_rx->text() : QString());
    const std::optional<QString> path = _contest_file_path();
    if (path) {
        if (!m_file_scritti.contains(*path)) m_file_scritti << *path;
        const EsitoContest e = aggiungi_a_file_contest(*path, qso);
        _contest_qsos = e.sessione;
        mostra_esito(e, *path, true);
    } else {
        _contest_qsos.append(qso);
    }
    if (e_rx) e_rx->clear();
    m_seriale = dopo;
    _ct_show();
    _contest_panel(QString());
}

void ContestAq::_ct_show() {
    if (e_tx) e_tx->setText(mostra_seriale(m_seriale));
}

void ContestAq::_ct_reset() {
    m_seriale = 1;
    _ct_show();
}

void ContestAq::_ct_meno() {
    m_seriale = std::max(1, leggi_seriale(e_tx ? e_tx->text() : QString(), m_seriale) - 1);
    _ct_show();
}

void ContestAq::aggiorna_pannello_corrente() { _contest_panel(call_corrente ? call_corrente() : QString()); }

void ContestAq::_contest_panel(const QString& call) {
    const PannelloContest& p = pannello;
    const QString c = call.trimmed().toUpper();
    const QsoList ordinata = sessione_ordinata(_contest_qsos);
    const QString banda = banda_corrente ? banda_corrente() : QString();
    const QString modo = modo_corrente ? modo_corrente() : QString();
    const SlotContest s = slot_contest(ordinata, c, banda, modo);
    if (p.slot) {
        p.slot->setText(testo_slot_contest(s, banda, modo));
        if (s == SlotContest::Doppione)
            p.slot->setStyleSheet(QStringLiteral("color:white;background:#C53030;border-radius:6px;padding:4px;"));
        else if (s == SlotContest::Nuovo)
            p.slot->setStyleSheet(QStringLiteral("color:#48BB78;"));
        else
            p.slot->setStyleSheet(QString());
        // The side panel is shared with Live mode, which hides an empty line.
        p.slot->setVisible(!p.slot->text().isEmpty());
    }
    if (p.titolo) {
        p.titolo->setText(T("aq_ctst_log_n", {{"n", int(_contest_qsos.size())}}));
        p.titolo->setStyleSheet(QStringLiteral("color:#F6AD55;"));
    }
    if (p.riepilogo) {
        p.riepilogo->clear();
        p.riepilogo->hide();
    }
    if (!p.lista) return;
    try {
        QStringList righe;
        righe.reserve(ordinata.size());
        for (qsizetype i = 0; i < ordinata.size(); ++i) righe << riga_pannello_contest(int(i) + 1, *ordinata[i]);
        p.lista->setUpdatesEnabled(false);
        p.lista->clear();
        p.lista->addItems(righe);
        p.lista->setUpdatesEnabled(true);
        if (p.righe) *p.righe = ordinata;
        p.lista->scrollToBottom();
    } catch (...) {
        nota_eccezione(zok_gui(), "contest QSO list");
        p.lista->setUpdatesEnabled(true);
    }
    p.lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ContestAq::_contest_importa() {
    const QString titolo = T("aq_ctst_fine_titolo");
    if (_contest_qsos.isEmpty()) {
        prompter().informazione(m_finestra, titolo, T("aq_ctst_fine_vuoto"));
        return;
    }
    if (!prompter().chiedi_si_no(m_finestra, titolo, T("aq_ctst_fine_chiedi", {{"n", int(_contest_qsos.size())}})))
        return;
    int n = 0;
    m_app._area.modifica([&](QsoList& log, QsoList& filtrati) -> std::optional<CambioLog> {
        const qsizetype prima = log.size();
        n = importa_sessione_in_log(log, filtrati, _contest_qsos);
        if (n <= 0) return std::nullopt;
        return CambioLog{CambioLog::Tipo::Aggiunta, log.mid(prima)};
    });
    if (n > 0) m_app._aggiorna_tree();
    prompter().informazione(m_finestra, titolo, T("aq_ctst_fine_ok", {{"n", n}}));
}

void ContestAq::_contest_salva_reset() {
    const QString titolo = T("aq_ctst_sr_titolo");
    const std::optional<QString> path = _contest_file_path();
    if (path) _contest_carica();
    if (_contest_qsos.isEmpty()) {
        prompter().informazione(m_finestra, titolo, T("aq_ctst_fine_vuoto"));
        return;
    }
    const QString scelto = prompter().salva_file(m_finestra, titolo, m_app._cartella_backup(),
                                                 nome_file_contest(nome(), mio_call()),
                                                 {{QStringLiteral("ADIF"), QStringLiteral("*.adi *.adif")},
                                                  {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}},
                                                 QStringLiteral(".adi"));
    if (scelto.isEmpty() || !destinazione_consentita(m_finestra, scelto)) return;
    try {
        scrivi_adif(scelto, _contest_qsos);
    } catch (const std::exception& e) {
        prompter().errore(m_finestra, titolo, testo_errore(e));
        return;
    }
    if (!prompter().chiedi_si_no(m_finestra, titolo, T("aq_ctst_sr_reset"))) {
        prompter().informazione(m_finestra, titolo, T("aq_ctst_sr_salvato"));
        return;
    }
    // The session's own file goes unless the operator saved over it.
    if (path && QFileInfo(scelto).absoluteFilePath() != QFileInfo(*path).absoluteFilePath())
        azzera_file_contest(*path);
    _contest_qsos.clear();
    m_seriale = 1;
    _ct_show();
    if (e_rx) e_rx->clear();
    if (pulisci_form) pulisci_form();
    m_in_errore = false;
    if (lbl_stato) lbl_stato->hide();
    _contest_panel(QString());
    prompter().informazione(m_finestra, titolo, T("aq_ctst_sr_ok"));
}

void ContestAq::_contest_cabrillo() { esporta_cabrillo(m_app, QsoList(_contest_qsos)); }

}  // namespace zok
