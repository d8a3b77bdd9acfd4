#include "gui/dialogs/online_conferme_allinea.h"

#include "config.h"
#include "gui/dialogs/online_conferme_stile.h"
#include "gui/main_window.h"
#include "utils/diagnostica.h"
#include "utils/lavori.h"
#include "platform/prompts.h"
#include "utils/log_profili.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace zok {

using namespace conferme_stile;
using namespace lotw_align;

namespace {

const char* CHIAVI_POLITICA[] = {"pol_overwrite", "pol_fill", "pol_skip"};

QString testo_politica(const QString& p) {
    const qsizetype i = _POLITICHE.indexOf(p);
    return T(CHIAVI_POLITICA[i < 0 ? 0 : i]);
}

QString politica_da_testo(const QString& t) {
    for (int i = 0; i < 3; ++i)
        if (T(CHIAVI_POLITICA[i]) == t) return _POLITICHE[i];
    return QStringLiteral("overwrite");
}

}  // namespace

AllineaLotwDialog::AllineaLotwDialog(BrannocApp* parent, const QString& lw_user, const QString& lw_pass,
                                     const QString& default_call, const std::optional<QString>& nome)
    : QDialog(parent), app_ref(parent), profilo_nome(nome), downloader(lw_user, lw_pass) {
    setWindowTitle(T("ttl_allinea"));
    setModal(true);
    setFixedWidth(640);
    resize(640, 620);
    const Preset preset = _carica_preset();

    auto* v = new QVBoxLayout(this);
    v->addWidget(etichetta(T("menu_allinea_lotw"), 14, true));
    v->addWidget(etichetta(downloader.username, 10, false, QStringLiteral("gray")));

    auto* griglia = new QGridLayout();
    griglia->addWidget(new QLabel(T("lbl_anno_qso"), this), 0, 0);
    griglia->addWidget(new QLabel(T("lbl_callsign_all"), this), 0, 1);
    menu_anno = new QComboBox(this);
    menu_anno->setFixedWidth(150);
    menu_anno->addItem(T("opt_tutte"));
    menu_anno->addItems(_anni_log());
    menu_anno->setCurrentIndex(0);
    entry_call = new QLineEdit(default_call, this);
    entry_call->setFixedWidth(150);
    entry_call->setPlaceholderText(default_call.isEmpty() ? QStringLiteral("vuoto = tutti") : default_call);
    griglia->addWidget(menu_anno, 1, 0);
    griglia->addWidget(entry_call, 1, 1);
    griglia->setColumnStretch(2, 1);
    v->addLayout(griglia);

    v->addWidget(etichetta(T("lbl_campi_pol"), 10, true));
    auto* scorri = new QScrollArea(this);
    scorri->setFixedHeight(210);
    scorri->setWidgetResizable(true);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* corpo = new QWidget(scorri);
    auto* righe = new QGridLayout(corpo);
    int r = 0;
    const QSet<QString> scelti(preset.campi.cbegin(), preset.campi.cend());
    for (const CampoLotw& c : CAMPI_LOTW) {
        const QString campo = QString::fromLatin1(c.campo);
        auto* spunta = new QCheckBox(QString::fromUtf8(c.etichetta) + QStringLiteral("  (") + campo + u')', corpo);
        spunta->setFixedWidth(260);
        spunta->setChecked(scelti.contains(campo));
        auto* menu = new QComboBox(corpo);
        menu->setFixedWidth(150);
        for (const char* k : CHIAVI_POLITICA) menu->addItem(T(k));
        menu->setCurrentText(testo_politica(preset.politiche.value(campo, QString::fromLatin1(c.politica))));
        righe->addWidget(spunta, r, 0);
        righe->addWidget(menu, r, 1);
        spunte.insert(campo, spunta);
        politiche.insert(campo, menu);
        ++r;
    }
    righe->setColumnStretch(2, 1);
    scorri->setWidget(corpo);
    v->addWidget(scorri);

    lbl_stato = new QLabel(this);
    v->addWidget(lbl_stato);
    box_anteprima = new QPlainTextEdit(this);
    box_anteprima->setReadOnly(true);
    box_anteprima->setMinimumHeight(120);
    box_anteprima->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    box_anteprima->setFont(mono);
    v->addWidget(box_anteprima, 1);

    auto* h = new QHBoxLayout();
    btn_anteprima = new QPushButton(T("btn_anteprima"), this);
    colora(btn_anteprima, theme::PRIMARY, theme::PRIMARY_H, true);
    btn_applica = new QPushButton(T("btn_applica"), this);
    colora(btn_applica, theme::SUCCESS_H, theme::SUCCESS, true);
    btn_applica->setEnabled(false);
    btn_chiudi = new QPushButton(T("btn_chiudi"), this);
    colora_fisso(btn_chiudi, "#718096");
    h->addWidget(btn_anteprima);
    h->addWidget(btn_applica);
    h->addStretch(1);
    h->addWidget(btn_chiudi);
    v->addLayout(h);
    connect(btn_anteprima, &QPushButton::clicked, this, [this] { _anteprima(); });
    connect(btn_applica, &QPushButton::clicked, this, [this] { _applica(); });
    connect(btn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

AllineaLotwDialog::Preset AllineaLotwDialog::_carica_preset() {
    Preset p{campi_default(), politiche_default(), {}};
    if (!profilo_nome) return p;
    try {
        const Profili profili = app_ref->_carica_profili();
        const auto it = profili.find(profilo_nome->toStdString());
        if (it == profili.end() || !it->is_object()) return p;
        const ProfileRecord& rec = *it;
        const auto campi = rec.find("lotw_align_campi");
        if (campi != rec.end() && campi->is_array() && !campi->empty()) {
            QStringList l;
            for (const auto& c : *campi)
                if (c.is_string()) l << QString::fromStdString(c.get<std::string>());
            p.campi = l;
        }
        const auto pol = rec.find("lotw_align_politiche");
        if (pol != rec.end() && pol->is_object())
            for (auto x = pol->begin(); x != pol->end(); ++x)
                if (x->is_string())
                    p.politiche.insert(QString::fromStdString(x.key()), QString::fromStdString(x->get<std::string>()));
        p.last_qsl = testo_profilo(rec, "last_qsl");
    } catch (const std::exception&) {
        nota_eccezione(zok_net(), "LoTW alignment preset");
        return Preset{campi_default(), politiche_default(), {}};
    }
    return p;
}

void AllineaLotwDialog::_salva_preset(const QString& last_qsl) {
    if (!profilo_nome) return;
    try {
        Profili profili = app_ref->_carica_profili();
        const std::string nome = profilo_nome->toStdString();
        if (!profili.contains(nome) || !profili[nome].is_object()) return;
        const auto [campi, pol] = _preset_dati();
        nlohmann::ordered_json lista = nlohmann::ordered_json::array();
        for (const QString& c : campi) lista.push_back(c.toStdString());
        nlohmann::ordered_json mappa = nlohmann::ordered_json::object();
        for (const CampoLotw& c : CAMPI_LOTW)
            mappa[c.campo] = pol.value(QString::fromLatin1(c.campo)).toStdString();
        ProfileRecord& rec = profili[nome];
        rec["lotw_align_campi"] = lista;
        rec["lotw_align_politiche"] = mappa;
        if (!last_qsl.isEmpty()) rec["last_qsl"] = last_qsl.toStdString();
        app_ref->_salva_profili(profili);  // shows its own box on failure
    } catch (const std::exception&) {
        nota_eccezione(zok_net(), "storing the LoTW alignment preset");
    }
}

std::pair<QStringList, Politiche> AllineaLotwDialog::_preset_dati() const {
    QStringList campi;
    Politiche pol;
    for (const CampoLotw& c : CAMPI_LOTW) {
        const QString campo = QString::fromLatin1(c.campo);
        if (spunte.value(campo)->isChecked()) campi << campo;
        pol.insert(campo, politica_da_testo(politiche.value(campo)->currentText()));
    }
    return {campi, pol};
}

QStringList AllineaLotwDialog::_anni_log() const {
    QSet<QString> anni;
    for (const QsoPtr& q : std::as_const(app_ref->qsos_caricati)) {
        const QString a = q->get(u"qso_date").left(4);
        if (a.size() == 4 && std::all_of(a.cbegin(), a.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            anni.insert(a);
    }
    QStringList out(anni.cbegin(), anni.cend());
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

bool AllineaLotwDialog::_scarica() {
    if (app_ref->qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("dl_nessun_log"));
        return false;
    }
    const QString anno = menu_anno->currentText().trimmed();
    QString inizio, fine;
    const bool cifre = !anno.isEmpty() && std::all_of(anno.cbegin(), anno.cend(), [](QChar c) { return c.isDigit(); });
    if (anno != T("opt_tutte") && cifre) {
        inizio = anno + QStringLiteral("-01-01");
        fine = anno + QStringLiteral("-12-31");
        stato(lbl_stato, T("st_scarico_anno", {{"anno", anno}}), nullptr);
    } else {
        stato(lbl_stato, T("st_scarico_tutto"), nullptr);
    }
    // The download runs on a worker, on a copy of the client; the preview
    // goes on when its answer comes (_dopo_scarico).
    QPointer<AllineaLotwDialog> io(this);
    m_lavoro = in_sottofondo(
        this,
        [dl = downloader, call = entry_call->text().trimmed(), inizio, fine](const ContestoLavoro&) mutable {
            const EsitoDownload r = dl.download(QString(), call, true, inizio, fine);
            return std::make_pair(r, dl.last_qsl);
        },
        [this](const std::pair<EsitoDownload, QString>& e) {
            downloader.last_qsl = e.second;
            if (_dopo_scarico(e.first)) _confronta();
            btn_anteprima->setEnabled(true);
        },
        [io] {
            if (io) io->btn_anteprima->setEnabled(true);
        });
    return true;
}

bool AllineaLotwDialog::_dopo_scarico(const EsitoDownload& r) {
    if (!r.ok) {
        stato(lbl_stato, QStringLiteral("✗ Errore"), &theme::DANGER);
        prompter().errore(this, T("errore"), T("lwd_err", {{"msg", r.msg}}));
        return false;
    }
    _scaricati = parse_lotw_adif(r.adif);
    if (_scaricati.isEmpty()) {
        stato(lbl_stato, T("st_zero_conf"), &theme::WARN_TEXT);
        return false;
    }
    return true;
}

void AllineaLotwDialog::_anteprima() {
    if (m_lavoro.attivo()) return;  // a second press while the download runs
    btn_anteprima->setEnabled(false);
    if (!_scarica()) btn_anteprima->setEnabled(true);
}

void AllineaLotwDialog::_confronta() {
    const auto [campi, pol] = _preset_dati();
    if (campi.isEmpty()) {
        prompter().informazione(this, T("hdr_nessun_campo"), T("msg_nessun_campo"));
        return;
    }
    const Allineamento a = calcola_allineamento(app_ref->qsos_caricati, _scaricati, campi, pol);
    _diff = a.diff;
    box_anteprima->clear();
    if (_diff.isEmpty()) {
        box_anteprima->setPlainText(T("msg_gia_allineato", {{"sc", int(_scaricati.size())}, {"m", a.stats.match}}));
        stato(lbl_stato, T("st_gia_allineato"), &theme::OK_TEXT);
        btn_applica->setEnabled(false);
        return;
    }
    stato(lbl_stato,
          T("st_modifiche", {{"mod", a.stats.modifiche}, {"m", a.stats.match}, {"rk", riepilogo_per_campo(a.stats)}}),
          &theme::PRIMARY);
    box_anteprima->setPlainText(testo_anteprima(_diff));
    btn_applica->setEnabled(true);
}

void AllineaLotwDialog::done(int r) {
    // A window closed while its download runs: the answer reaches no one.
    m_lavoro.annulla();
    QDialog::done(r);
}

void AllineaLotwDialog::_applica() {
    if (_diff.isEmpty()) return;
    const int n = int(_diff.size());
    if (!prompter().chiedi_si_no(this, T("hdr_conferma"), T("msg_applicare", {{"n", n}}))) return;
    BrannocApp& app = *app_ref;
    // The undo snapshot holds a copy, made now, of every record the rows change.
    QHash<const QsoRecord*, QsoPtr> copie;
    for (const AlignmentChange& c : std::as_const(_diff))
        if (c.qso && !copie.contains(c.qso.get())) copie.insert(c.qso.get(), std::make_shared<QsoRecord>(*c.qso));
    QsoList istantanea;
    istantanea.reserve(app.qsos_caricati.size());
    for (const QsoPtr& q : std::as_const(app.qsos_caricati)) istantanea << copie.value(q.get(), q);
    app._push_undo(std::move(istantanea));

    const int scritti = applica_allineamento(_diff);
    QsoList cambiati;
    for (const AlignmentChange& c : std::as_const(_diff))
        if (c.qso && copie.remove(c.qso.get())) cambiati << c.qso;
    app._area.modificati(cambiati);
    app._aggiorna_tree();
    _salva_preset(downloader.last_qsl);
    stato(lbl_stato, T("st_applicate", {{"n", scritti}}), &theme::OK_TEXT);
    btn_applica->setEnabled(false);
    _diff.clear();
    prompter().informazione(this, T("hdr_all_completato"), T("msg_all_completato", {{"n", scritti}}));
}

}  // namespace zok
