/*
 * Builds the form for a new or existing profile and turns it back into a record on Confirm. The
 * table in righe() drives both directions: the constructor makes a label and a line edit per entry
 * and files the edit in m_campi under the entry's key, and conferma() walks the same table to read
 * the texts back. The starting record is kept in m_dati and serves as the base of the result, so
 * keys without a field pass through unchanged. The result is set just before the dialog is
 * accepted; cancelling leaves it unset.
 */
#include "gui/dialogs/profilo_dialog.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"
#include "theme.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

// One entry per text field, in screen order: record key, label key for T(), hint, masked or not,
// with a Browse button or not. A new entry is enough to show, load and store a field. "nome" and
// "callsign" must stay, because conferma() uses their edits without a null check. A new entry with
// Browse would get the executable filter, as sfoglia() singles out just "log_path".
const QList<ProfiloDialog::Riga>& ProfiloDialog::righe() {
    static const QList<Riga> r = {
        {"nome", "profilo_nome", "es. QD4TLV Home", false, false},
        {"callsign", "profilo_callsign", "es. QD4TLV", false, false},
        {"log_path", "Log ufficiale (ADIF)", "es. C:\\log\\principale.adi", false, true},
        {"locator", "profilo_locator", "es. JJ11bb", false, false},
        {"nome_op", "profilo_nome_op", "es. Mario", false, false},
        {"qth", "profilo_qth", "es. Pavia (PV)", false, false},
        {"cq_zone", "profilo_cq", "es. 15", false, false},
        {"itu_zone", "profilo_itu", "es. 28", false, false},
        {"cloudlog_url", "profilo_cl_url", "es. https://cloudlog.example.org", false, false},
        {"cloudlog_api_key", "profilo_cl_key", "API key (read/write)", false, false},
        {"cloudlog_station", "profilo_cl_station", "es. 1", false, false},
        {"clublog_email", "profilo_cb_email", "es. operatore@example.org", false, false},
        {"clublog_password", "profilo_cb_pass", "App Password Clublog", true, false},
        {"clublog_api_key", "profilo_cb_api", "API key Clublog", false, false},
        {"lotw_tqsl_path", "profilo_lw_path", "es. C:\\Program Files\\TrustedQSL\\tqsl.exe", false, true},
        {"lotw_station_location", "profilo_lw_loc", "es. Home", false, false},
        {"lotw_username", "profilo_lw_user", "es. QD4TLV", false, false},
        {"lotw_password", "profilo_lw_pass", "Password LoTW", true, false},
        {"eqsl_username", "profilo_eq_user", "es. QD4TLV", false, false},
        {"eqsl_password", "profilo_eq_pass", "Password eQSL", true, false},
        {"eqsl_qth_nickname", "profilo_eq_qth", "es. HOME (lascia vuoto se unico QTH)", false, false},
        {"hamqth_username", "profilo_hqth_user", "es. QD4TLV", false, false},
        {"hamqth_password", "profilo_hqth_pass", "Password HamQTH", true, false},
        {"qrz_username", "profilo_qrz_user", "es. QD4TLV", false, false},
        {"qrz_password", "profilo_qrz_pass", "Password QRZ.com", true, false},
        {"qo100_api_key", "profilo_qo100_key", "La trovi nella pagina del tuo profilo sul sito QO-100 DX Club", false,
         false},
        {"qo100_my_grid", "profilo_qo100_grid", "es. JJ11bb", false, false},
    };
    return r;
}

// A record that is not a JSON object is replaced by an empty one, so reading the fields and later
// assigning keys to its copy both work.
ProfiloDialog::ProfiloDialog(QWidget* parent, const QString& titolo, const ProfileRecord& dati)
    : QDialog(parent), m_dati(dati.is_object() ? dati : ProfileRecord::object()) {
    setWindowTitle(titolo);
    setModal(true);
    resize(440, 560);
    // With the maximum below equal to it, the width is fixed at 440 while the height can change.
    setMinimumWidth(440);
    setMaximumWidth(440);

    auto* v = new QVBoxLayout(this);
    auto* testa = new QLabel(titolo, this);
    QFont f = testa->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    testa->setFont(f);
    v->addWidget(testa);

    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto* corpo = new QWidget(scorri);
    auto* g = new QGridLayout(corpo);
    g->setColumnStretch(1, 1);
    // Running grid row shared by the switch and the fields. The switch takes row 0 and its hint
    // row 1, so "nome" lands on row 2 and "callsign" on row 3. Column 0 holds labels, 1 the field
    // and 2 the Browse button.
    int riga = 0;

    // Type switch: preset from `tipo`, else Logger when an official log is set.
    auto* lbl_tipo = new QLabel(T("lbl_tipo_profilo"), corpo);
    g->addWidget(lbl_tipo, riga, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* interruttore = new QWidget(corpo);
    auto* h = new QHBoxLayout(interruttore);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Checkable push buttons are independent by default; the group makes the two exclude each
    // other, which tipo() relies on.
    auto* gruppo = new QButtonGroup(this);
    // The first letter of the name decides whether the button is kept in m_editor or m_logger.
    for (const char* nome : {"Editor", "Logger"}) {
        auto* b = new QPushButton(QString::fromLatin1(nome), interruttore);
        b->setObjectName(QStringLiteral("tipo_") + QLatin1String(nome));
        b->setCheckable(true);
        theme_manager().registra(b, [](bool d) {
            return QStringLiteral("QPushButton { padding: 4px 14px; border: 1px solid %1; background: %2; color: %3; }"
                                  "QPushButton:checked { background: %4; color: #ffffff; }")
                .arg(theme::LINE.per(d), theme::CARD.per(d), theme::TEXT.per(d), theme::PRIMARY.per(d));
        });
        gruppo->addButton(b);
        h->addWidget(b);
        (nome[0] == 'E' ? m_editor : m_logger) = b;
    }
    h->addStretch(1);
    // Spaces and case are ignored, so " logger " counts as Logger. A missing or unknown type is
    // derived from the log path: blank gives Editor, a filled one gives Logger. One button is
    // therefore checked from the start.
    QString tipo = testo_profilo(m_dati, "tipo").trimmed();
    if (tipo.compare(QLatin1String("logger"), Qt::CaseInsensitive) == 0) tipo = QStringLiteral("Logger");
    else if (tipo.compare(QLatin1String("editor"), Qt::CaseInsensitive) == 0) tipo = QStringLiteral("Editor");
    else tipo = testo_profilo(m_dati, "log_path").trimmed().isEmpty() ? QStringLiteral("Editor") : QStringLiteral("Logger");
    (tipo == u"Logger" ? m_logger : m_editor)->setChecked(true);
    // The row number moves on here and not at the label, because label and switch share row 0.
    g->addWidget(interruttore, riga++, 1, 1, 2);
    auto* suggerimento = new QLabel(T("hint_tipo_profilo"), corpo);
    suggerimento->setWordWrap(true);
    colora_testo(suggerimento, theme::TEXT_MUTED);
    QFont piccolo = suggerimento->font();
    piccolo.setPointSizeF(piccolo.pointSizeF() * 0.9);
    suggerimento->setFont(piccolo);
    g->addWidget(suggerimento, riga++, 0, 1, 3);

    for (const Riga& r : righe()) {
        const QString chiave = QString::fromLatin1(r.chiave);
        auto* lbl = new QLabel(T(r.etichetta), corpo);
        g->addWidget(lbl, riga, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* e = new QLineEdit(corpo);
        e->setObjectName(QStringLiteral("campo_") + chiave);
        e->setPlaceholderText(QString::fromUtf8(r.suggerimento));
        const QString valore = testo_profilo(m_dati, r.chiave);
        if (!valore.isEmpty()) e->setText(valore);
        if (r.mascherata) {
            // Masking affects the display alone: text() still returns what was typed, so
            // conferma() stores the real value.
            e->setEchoMode(QLineEdit::Password);
            e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
        }
        // sfoglia() and conferma() reach the edits through this map, under the same key as in the
        // record.
        m_campi.insert(chiave, e);
        if (r.sfoglia) {
            g->addWidget(e, riga, 1);
            auto* b = new QPushButton(T("lw_sfoglia"), corpo);
            b->setObjectName(QStringLiteral("sfoglia_") + chiave);
            // The key is captured by value because the loop variable is gone when the button is
            // clicked.
            connect(b, &QPushButton::clicked, this, [this, chiave] { sfoglia(chiave); });
            g->addWidget(b, riga, 2);
        } else {
            // Without a Browse button the field spans columns 1 and 2, so its right edge lines up
            // with the buttons of the other rows.
            g->addWidget(e, riga, 1, 1, 2);
        }
        ++riga;
    }
    // An empty row after the last field takes the surplus height and keeps the fields together at
    // the top.
    g->setRowStretch(riga, 1);
    scorri->setWidget(corpo);
    v->addWidget(scorri, 1);

    auto* bottoni = new QHBoxLayout;
    auto* ok = new QPushButton(T("conferma_btn"), this);
    ok->setObjectName(QStringLiteral("btn_conferma"));
    colora_bottone(ok, theme::SUCCESS_H, theme::SUCCESS, QStringLiteral("padding: 6px 16px; font-weight: bold;"));
    connect(ok, &QPushButton::clicked, this, [this] { conferma(); });
    auto* annulla = new QPushButton(T("cm_annulla"), this);
    annulla->setObjectName(QStringLiteral("btn_annulla"));
    annulla->setStyleSheet(QStringLiteral("QPushButton { background: #718096; color: #ffffff; padding: 6px 16px; }"));
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    bottoni->addStretch(1);
    bottoni->addWidget(ok);
    bottoni->addWidget(annulla);
    v->addLayout(bottoni);
}

// A name other than exactly "Logger" gives the Editor button.
QPushButton* ProfiloDialog::bottone_tipo(const QString& tipo) const { return tipo == u"Logger" ? m_logger : m_editor; }

// Checking one button is enough, since the group lets just one of the two be checked.
QString ProfiloDialog::tipo() const { return m_logger->isChecked() ? QStringLiteral("Logger") : QStringLiteral("Editor"); }

// Needs a key that is in m_campi, as the edit is used without a null check. The Browse buttons
// meet this: each one is made right after its field is filed.
void ProfiloDialog::sfoglia(const QString& chiave) {
    QLineEdit* e = m_campi.value(chiave);
    const QString attuale = e->text().trimmed();
    // The file dialog is given the folder of the path in the field, so "C:\log\main.adi" leads to
    // the log folder. An empty field passes no folder.
    const QString cartella = attuale.isEmpty() ? QString() : QFileInfo(attuale).absolutePath();
    QString scelto;
    // The log field asks for ADIF files; the other field with a Browse button, the TQSL path,
    // falls to the executable filter.
    if (chiave == u"log_path")
        scelto = prompter().apri_file(this, QStringLiteral("Seleziona il log ADIF ufficiale del profilo"), cartella,
                                      {{QStringLiteral("File ADIF"), QStringLiteral("*.adi *.adif")},
                                       {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}});
    else
        scelto = prompter().apri_file(this, T("dv_sel_tqsl"), cartella,
                                      {{QStringLiteral("Eseguibile"), QStringLiteral("*.exe")},
                                       {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}});
    // An empty answer leaves the field as it was. Otherwise the path is written with the
    // separators of the platform, so on Windows "C:/log/a.adi" becomes "C:\log\a.adi".
    if (!scelto.isEmpty()) e->setText(QDir::toNativeSeparators(scelto));
}

// Checks the two required fields, builds the record and closes. A name or callsign made of spaces
// counts as missing; the form then stays open with its texts intact.
void ProfiloDialog::conferma() {
    const QString nome = m_campi.value(QStringLiteral("nome"))->text().trimmed();
    const QString call = m_campi.value(QStringLiteral("callsign"))->text().trimmed().toUpper();
    if (nome.isEmpty() || call.isEmpty()) {
        prompter().avviso(this, QStringLiteral("Attenzione"), QStringLiteral("Nome profilo e Callsign sono obbligatori."));
        return;
    }
    // A copy, so m_dati is not changed and keys that have no field are carried over.
    ProfileRecord r = m_dati;
    // Every field is written, trimmed, even when blank: clearing a field stores an empty string
    // and doesn't remove the key.
    for (const Riga& riga : righe())
        r[riga.chiave] = m_campi.value(QString::fromLatin1(riga.chiave))->text().trimmed().toStdString();
    // Must follow the loop, which has just stored the callsign in the case it was typed in. For "
    // qd4tlv " the loop writes "qd4tlv" and this line replaces it with "QD4TLV".
    r["callsign"] = call.toStdString();
    // Written in the fixed spelling, so a type that was missing or in another case is settled from
    // here on.
    r["tipo"] = tipo().toStdString();
    // Set before accept(), so the record is in place for whoever reacts to the dialog being
    // accepted.
    m_risultato = std::move(r);
    accept();
}

}  // namespace zok
