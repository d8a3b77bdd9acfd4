#include "net/zok_alert.h"

#include "net/wsjtx_ascolto.h"
#include "utils/contest.h"
#include "utils/diagnostica.h"
#include "utils/nominativo.h"

#include <QRegularExpression>
#include <algorithm>
#include <exception>

namespace zok::zok_alert {

// --- message rules ----------------------------------------------------------

namespace {

const QRegularExpression& re_call() {
    static const QRegularExpression r(QStringLiteral("^[A-Z0-9]{2,8}(/[A-Z0-9]{1,8}){0,2}$"));
    return r;
}
bool e_grid(QStringView t) {
    return t.size() == 4 && t[0] >= u'A' && t[0] <= u'R' && t[1] >= u'A' && t[1] <= u'R' && t[2] >= u'0' &&
           t[2] <= u'9' && t[3] >= u'0' && t[3] <= u'9';
}
bool e_report(QStringView t) {
    qsizetype i = 0;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) i = 1;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (!t[i].isDigit()) return false;  // \d: any decimal digit
    return true;
}

QStringList token(const QString& messaggio) {
    return messaggio.toUpper().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

}  // namespace

const QStringList& noncall() {
    static const QStringList l = {"R",  "73", "AF", "AS", "CQ",  "DX",  "EU",   "NA",  "OC",
                                  "RR", "SA", "TU", "WW", "QRZ", "RRR", "RR73", "TEST"};
    return l;
}

QString pulisci_call(const QString& tok) {
    QString t = tok.toUpper().trimmed();
    while (t.startsWith(u'<') || t.startsWith(u'>')) t.remove(0, 1);
    while (t.endsWith(u'<') || t.endsWith(u'>')) t.chop(1);
    if (t.isEmpty() || noncall().contains(t) || e_grid(t) || e_report(t)) return {};
    if (!re_call().match(t).hasMatch()) return {};
    bool lettera = false, cifra = false;
    for (const QChar c : t) {
        lettera |= c.isLetter();
        cifra |= c.isDigit();
    }
    return lettera && cifra ? t : QString();
}

QString dx_call_da_messaggio(const QString& messaggio) {
    const QStringList t = token(messaggio);
    if (t.isEmpty()) return {};
    for (const QString& x : t)
        if (x.startsWith(u'<') && x.endsWith(u'>')) {
            const QString c = pulisci_call(x);
            if (!c.isEmpty()) return c;
        }
    if (t[0] == u"CQ") {
        static const QStringList modificatori = {"DX", "TEST", "NA", "EU", "AS", "SA", "AF", "OC", "WW"};
        qsizetype i = 1;
        if (i < t.size() && (modificatori.contains(t[i]) || t[i].size() == 2)) ++i;
        return i < t.size() ? pulisci_call(t[i]) : QString();
    }
    if (t.size() >= 2) {
        const QString c = pulisci_call(t[1]);
        if (!c.isEmpty()) return c;
    }
    return pulisci_call(t[0]);
}

QString locator_da_messaggio(const QString& messaggio) {
    for (const QString& x : token(messaggio))
        if (e_grid(x)) return x;
    return {};
}

// --- worked-before index ----------------------------------------------------

std::vector<CampoId> IndiceLog::campi() {
    static const CampoId CONTEST = campi::id(u"contest_id");
    return {campi::CALL, campi::BAND, campi::MODE, CONTEST};
}

IndiceLog IndiceLog::da_copia(const CopiaCampiLog& copia) {
    IndiceLog ind;
    ind.m_per_base.reserve(copia.size());
    ind.m_base_di.reserve(copia.size());
    for (qsizetype i = 0; i < copia.size(); ++i)
        ind.metti(copia.id(i), copia.campo(i, 0), copia.campo(i, 1), copia.campo(i, 2), copia.campo(i, 3));
    return ind;
}

void IndiceLog::ricostruisci(const QsoList& log) { *this = da_copia(CopiaCampiLog(log, campi())); }

void IndiceLog::aggiungi(const QsoRecord& q) {
    static const CampoId CONTEST = campi::id(u"contest_id");
    rimuovi(&q);
    metti(&q, q.vista(campi::CALL), q.vista(campi::BAND), q.vista(campi::MODE), q.vista(CONTEST));
}

void IndiceLog::metti(const QsoRecord* id, QStringView call, QStringView banda, QStringView modo,
                      QStringView contest) {
    call = call.trimmed();
    if (call.isEmpty()) return;
    const QString base = _call_base(call.toString());
    m_per_base[base].push_back(
        {id, banda.toString().toLower(), modo.toString().toUpper(), contest.trimmed().toString().toUpper()});
    m_base_di.insert(id, base);
}

void IndiceLog::rimuovi(const QsoRecord* q) {
    const auto it = m_base_di.constFind(q);
    if (it == m_base_di.cend()) return;
    const auto per = m_per_base.find(*it);
    if (per != m_per_base.end()) {
        std::erase_if(*per, [q](const Voce& v) { return v.id == q; });
        if (per->empty()) m_per_base.erase(per);
    }
    m_base_di.erase(it);
}

Classe IndiceLog::stato(const QString& call, const QString& banda, const QString& modo, bool contest,
                        const QString& nome_contest) const {
    const auto it = m_per_base.constFind(_call_base(call));
    if (it == m_per_base.cend()) return Classe::New;
    const QString b = banda.toLower(), m = modo.toUpper(), nome = nome_contest.trimmed().toUpper();
    bool vista = false;
    for (const Voce& v : *it) {
        if (contest && v.contest != nome) continue;
        vista = true;
        if ((b.isEmpty() || v.banda == b) && (m.isEmpty() || v.modo == m)) return Classe::Dupe;
    }
    return vista ? Classe::NewSlot : Classe::New;
}

// --- the monitor ------------------------------------------------------------

Monitor::Monitor(ContestoMonitor ctx) : m_ctx(std::move(ctx)) {}

Monitor::~Monitor() { ferma(); }

void Monitor::imposta_stato(const QString& testo, const QString& colore) {
    m_stato = {testo, colore};
    ++m_versione_stato;
}

bool Monitor::avvia(const QString& porta_testo) {
    ferma();
    const std::optional<qint64> p = wsjtx::porta_da_testo(porta_testo);
    OpzioniSocketUdp o;
    o.porta = p ? *p : PORTA_PREDEFINITA;
    o.accanto_al_gruppo = true;
    const std::optional<QHostAddress> gruppo =
        o.porta > 0 && o.porta <= 65535 ? gruppo_sulla_porta(quint16(o.porta)) : std::nullopt;
    QString errore;
    std::shared_ptr<SocketUdp> s = apri_socket_udp(o, &errore);
    if (!s) {
        nota_guasto(zok_live(), "ZOK Alert receiver", errore);
        imposta_stato(QStringLiteral("● errore: porta %1: %2").arg(o.porta).arg(errore), colori::ERRORE);
        return false;
    }
    qCDebug(zok_live) << "ZOK Alert on port" << s->porta_locale();
    m_gruppo = gruppo;
    m_ricevitore.avvia(std::move(s), [this](const DatagrammaUdp& d) {
        decodifica(d.dati, std::make_pair(d.host, d.porta));
    });
    if (m_gruppo)
        imposta_stato(QStringLiteral("● in ascolto… (multicast %1 dell'ascolto WSJT-X)").arg(m_gruppo->toString()),
                      colori::ASCOLTO);
    else
        imposta_stato(QStringLiteral("● in ascolto…"), colori::ASCOLTO);
    return true;
}

void Monitor::ferma() {
    m_ricevitore.ferma();
    m_gruppo.reset();
}

quint16 Monitor::porta_locale() const {
    const auto s = m_ricevitore.socket();
    return s ? s->porta_locale() : 0;
}

bool Monitor::controlla_ricevitore() {
    if (m_gruppo && m_ricevitore.socket() && !gruppo_sulla_porta(porta_locale())) {
        // The monitor joins no group: without the listener's membership the
        // group's datagrams no longer reach this host.
        imposta_stato(QStringLiteral("● multicast %1 non più ricevuto: l'ascolto WSJT-X si è fermato (Riconnetti)")
                          .arg(m_gruppo->toString()),
                      colori::IGNORATO);
        m_gruppo.reset();
        return true;
    }
    if (!m_ricevitore.terminato_per_errore() || m_ricevitore.socket() == nullptr) return false;
    const QString e = m_ricevitore.errore();
    m_ricevitore.ferma();
    imposta_stato(QStringLiteral("● errore: %1").arg(e), colori::ERRORE);
    return true;
}

void Monitor::decodifica(const QByteArray& dati, const std::optional<std::pair<QHostAddress, quint16>>& da) {
    const wsjtx::EsitoMonitor e = wsjtx::decodifica_monitor(dati);
    QString banda;
    {
        QMutexLocker l(&m_mutex);
        if (e.id) m_wsjtx_id = *e.id;
        banda = m_cur_band;
    }
    if (!e.messaggio) return;
    Evento ev;
    if (const auto* s = std::get_if<wsjtx::Status>(&e.messaggio->corpo)) {
        ev.tipo = Evento::Status;
        ev.banda = wsjtx::banda_monitor(s->dial_hz);
        ev.modo = s->modo.toUpper();
    } else if (const auto* d = std::get_if<wsjtx::Decode>(&e.messaggio->corpo)) {
        ev.tipo = Evento::Decode;
        ev.decode.snr = d->snr;
        ev.decode.modo = d->modo.toUpper();
        ev.decode.msg = d->messaggio;
        ev.decode.ms = d->ms;
        ev.decode.df = d->df;
        ev.decode.dt = d->dt;
        ev.decode.addr = da;
        ev.decode.id = e.id.value_or(QString());
    } else if (const auto* q = std::get_if<wsjtx::QsoLogged>(&e.messaggio->corpo)) {
        ev.tipo = Evento::Logged;
        ev.qso = wsjtx::record_monitor(*q, banda);
    } else {
        return;
    }
    m_q.metti(std::move(ev));
}

QString Monitor::cur_band() const {
    QMutexLocker l(&m_mutex);
    return m_cur_band;
}

QString Monitor::wsjtx_id() const {
    QMutexLocker l(&m_mutex);
    return m_wsjtx_id;
}

bool Monitor::pompa() {
    controlla_ricevitore();
    std::deque<Evento> eventi = m_q.prendi(EVENTI_PER_TICK);
    for (size_t i = 0; i < eventi.size(); ++i) {
        try {
            gestisci(eventi[i]);
        } catch (...) {
            nota_eccezione(zok_live(), "ZOK Alert event");
            // The events left wait for the next tick, in their order.
            std::deque<Evento> resto;
            for (size_t j = i + 1; j < eventi.size(); ++j) resto.push_back(std::move(eventi[j]));
            std::deque<Evento> dopo = m_q.prendi();
            for (Evento& e : resto) m_q.metti(std::move(e));
            for (Evento& e : dopo) m_q.metti(std::move(e));
            break;
        }
    }
    scadenza();
    return !m_q.vuota();
}

void Monitor::gestisci(const Evento& e) {
    switch (e.tipo) {
    case Evento::Status:
        if (!e.banda.isEmpty()) {
            QMutexLocker l(&m_mutex);
            m_cur_band = e.banda;
        }
        if (!e.modo.isEmpty()) m_cur_mode = e.modo;
        break;
    case Evento::Decode: {
        if (m_ciclo_ms && *m_ciclo_ms != e.decode.ms) reset_ciclo();
        m_ciclo_ms = e.decode.ms;
        SpotDecode d = e.decode;
        if (d.modo.isEmpty()) d.modo = m_cur_mode;
        try {
            nuovo_spot(d);
        } catch (...) {
            nota_eccezione(zok_live(), "ZOK Alert decode");
            // a decode that fails is dropped
        }
        break;
    }
    case Evento::Logged:
        registra(e.qso);
        break;
    }
}

QString Monitor::etichetta_banda_modo() const {
    const QString b = cur_band();
    return (b.isEmpty() ? QStringLiteral("—") : b) + QStringLiteral("  ") + m_cur_mode;
}

QString Monitor::mio_call() const {
    std::optional<QString> t;
    try {
        if (m_ctx.entry_owner) t = m_ctx.entry_owner();
    } catch (...) {
        nota_eccezione(zok_live(), "ZOK Alert own call");
    }
    const QString c = t ? t->trimmed().toUpper() : QString();
    return c.isEmpty() ? MIO_CALL_RISERVA : c;
}

QsoList Monitor::log_corrente() const {
    try {
        if (m_ctx.log) return m_ctx.log();
    } catch (...) {
        nota_eccezione(zok_live(), "ZOK Alert log reading");
    }
    return {};  // a log that cannot be read counts as empty
}

void Monitor::segna_identita(const QsoList& log) {
    m_indice_dati = log.constData();
    m_indice_n = log.size();
}

void Monitor::avvia_indice(const QsoList& log) {
    m_indice_valido = true;
    segna_identita(log);
    // A large log is built on a worker: until it is in place the boxes are
    // classed on the index there is, and again once the new one arrives.
    m_indice.ricostruisci(log, m_sottofondo ? m_ricevente.get() : nullptr, [this] { ricalcola(); });
}

void Monitor::prepara_indice() {
    if (m_indice.in_costruzione()) return;
    const QsoList log = log_corrente();
    if (!m_indice_valido || log.constData() != m_indice_dati || log.size() != m_indice_n) avvia_indice(log);
}

void Monitor::log_cambiato(const CambioLog& c) {
    const QsoList log = log_corrente();
    if (!m_indice_valido && !m_indice.in_costruzione()) {
        avvia_indice(log);
    } else if (m_indice.applica(c)) {
        segna_identita(log);
    } else {
        avvia_indice(log);
    }
    if (m_in_registrazione) return;  // the registration classes the boxes itself
    try {
        ricalcola();
    } catch (...) {
        nota_eccezione(zok_live(), "ZOK Alert recount");
    }
}

Classe Monitor::stato_call(const QString& call) {
    prepara_indice();
    return m_indice.indice().stato(call.toUpper(), cur_band(), m_cur_mode, m_modo == u"contest", m_contest_id);
}

void Monitor::nuovo_spot(const SpotDecode& d) {
    const QString call = dx_call_da_messaggio(d.msg);
    if (call.isEmpty()) return;
    SpotDecode s = d;
    s.grid = locator_da_messaggio(d.msg);
    applica_spot(call, s, true);
}

void Monitor::applica_spot(const QString& call, const SpotDecode& d, bool) {
    const QString mio = mio_call();
    const bool per_me = d.msg.toUpper().contains(mio);
    const Classe classe = stato_call(call);
    if (m_solo_nuovi && classe == Classe::Dupe && !per_me) {
        if (m_cards.contains(call)) rimuovi_box(call);
        return;
    }
    m_spot_data.insert(call, d);
    QString sfondo, bordo, tag;
    if (per_me) {
        sfondo = QStringLiteral("#742A2A"), bordo = QStringLiteral("#FEB2B2"), tag = mio;
    } else if (classe == Classe::Dupe) {
        sfondo = QStringLiteral("#2A1B1B"), bordo = QStringLiteral("#E53E3E"), tag = QStringLiteral("DUPE");
    } else if (classe == Classe::NewSlot) {
        sfondo = QStringLiteral("#152A3A"), bordo = QStringLiteral("#3182CE"), tag = QStringLiteral("NEW SLOT");
    } else {
        sfondo = QStringLiteral("#122A1C"), bordo = QStringLiteral("#38A169"), tag = QStringLiteral("NEW");
    }
    const double ora = m_ctx.adesso ? m_ctx.adesso() : 0.0;
    const QString snr = (d.snr >= 0 ? QStringLiteral("+") : QString()) + QString::number(d.snr) + QStringLiteral("dB");
    auto it = m_cards.find(call);
    if (it != m_cards.end()) {
        Box& b = *it;
        b.sfondo = sfondo, b.bordo = bordo, b.tag = tag, b.snr = snr, b.messaggio = d.msg;
        b.per_me = per_me, b.classe = classe, b.ts = ora, b.versione = ++m_versione_box;
        return;
    }
    Box b;
    b.call = call, b.sfondo = sfondo, b.bordo = bordo, b.tag = tag, b.snr = snr, b.messaggio = d.msg;
    b.locator = d.grid, b.per_me = per_me, b.classe = classe, b.ts = ora, b.versione = ++m_versione_box;
    m_cards.insert(call, b);
    m_ordine.append(call);
    pota_box();
    m_need_regrid = true;
}

void Monitor::rimuovi_box(const QString& call) {
    m_cards.remove(call);
    m_ordine.removeAll(call);
    m_need_regrid = true;
}

void Monitor::pota_box() {
    while (m_cards.size() > MAX_BOX) {
        QString vittima;
        for (const QString& c : m_ordine) {
            const auto it = m_cards.constFind(c);
            if (it != m_cards.cend() && !it->per_me) {
                vittima = c;
                break;
            }
        }
        if (vittima.isEmpty()) return;
        rimuovi_box(vittima);
    }
}

void Monitor::scadenza() {
    const double ora = m_ctx.adesso ? m_ctx.adesso() : 0.0;
    QStringList scaduti;
    for (const Box& b : std::as_const(m_cards))
        if (ora - b.ts > (b.per_me ? 2 * SCAD : SCAD)) scaduti << b.call;
    for (const QString& c : scaduti) {
        m_cards.remove(c);
        m_ordine.removeAll(c);
        m_spot_data.remove(c);
    }
    if (!scaduti.isEmpty()) m_need_regrid = true;
}

QStringList Monitor::ordine_layout() const {
    const QString mio = mio_call();
    QStringList primi, altri;
    for (const QString& c : m_ordine) {
        if (!m_cards.contains(c)) continue;
        const auto it = m_spot_data.constFind(c);
        const bool mio_msg = it != m_spot_data.cend() && it->msg.toUpper().contains(mio);
        (mio_msg ? primi : altri) << c;
    }
    return primi + altri;
}

void Monitor::reset_ciclo() {
    m_cards.clear();
    m_ordine.clear();
    m_spot_data.clear();
    m_need_regrid = true;
}

void Monitor::pulisci() {
    m_cards.clear();
    m_spot_data.clear();
    m_ordine.clear();
    m_need_regrid = false;
}

void Monitor::ricalcola() {
    const QStringList calls = m_ordine;
    for (const QString& c : calls) {
        const auto it = m_spot_data.constFind(c);
        if (!m_cards.contains(c) || it == m_spot_data.cend()) continue;
        const SpotDecode d = *it;
        applica_spot(c, d, true);
    }
}

void Monitor::cambia_modo(const QString& modo) {
    m_modo = modo == u"Contest" ? QStringLiteral("contest") : QStringLiteral("log");
    ricalcola();
}

void Monitor::set_contest(const QString& testo) {
    m_contest_id = testo.trimmed();
    if (m_modo == u"contest") ricalcola();
}

void Monitor::toggle_nuovi(bool on) {
    m_solo_nuovi = on;
    ricalcola();
}

void Monitor::invia_reply(const QString& call) {
    const auto it = m_spot_data.constFind(call);
    if (it == m_spot_data.cend() || !it->addr) return;
    const std::shared_ptr<SocketUdp> s = m_ricevitore.socket();
    if (!s) return;
    // The Reply names the instance whose decode it answers.
    const QString id = it->id.isEmpty() ? wsjtx_id() : it->id;
    const QByteArray b = wsjtx::codifica_reply(id, it->ms, it->snr, it->dt, it->df, it->modo, it->msg);
    QString errore;
    if (s->invia(b, it->addr->first, it->addr->second, &errore))
        imposta_stato(QStringLiteral("● Chiamata TX -> %1").arg(call), colori::REPLY);
    else
        imposta_stato(QStringLiteral("● Errore TX UDP: %1").arg(errore), colori::ERRORE);
}

std::optional<QString> Monitor::contest_path() const {
    try {
        std::optional<QString> t;
        if (m_ctx.entry_owner) t = m_ctx.entry_owner();
        const QString cartella = m_ctx.cartella_backup ? m_ctx.cartella_backup() : QString();
        return percorso_contest(cartella, m_contest_id, t.value_or(QString()));
    } catch (...) {
        nota_eccezione(zok_live(), "ZOK Alert contest file path");
        return std::nullopt;
    }
}

void Monitor::registra(const QsoPtr& qso) {
    if (!qso) return;
    bool nuovo = true;
    try {
        if (m_modo == u"contest") {
            const QString nome = m_contest_id.trimmed();
            if (nome.isEmpty()) {
                imposta_stato(QStringLiteral("● QSO ignorato: manca il nome contest"), colori::IGNORATO);
                return;
            }
            qso->set(u"contest_id", nome);
            const std::optional<QString> path = contest_path();
            if (!path) {
                imposta_stato(QStringLiteral("● Errore AutoLog: percorso del file contest non valido"),
                              colori::ERRORE);
                return;
            }
            const EsitoContest e = aggiungi_a_file_contest_da_fuori(*path, qso);
            nuovo = !e.gia_presente;
            if (!e.ok || !e.errore.isEmpty()) {
                imposta_stato(QStringLiteral("● Errore AutoLog: %1").arg(e.errore), colori::ERRORE);
                try {
                    ricalcola();
                } catch (...) {
                    nota_eccezione(zok_live(), "ZOK Alert recount");
                }
                return;
            }
        } else {
            qso->rimuovi(u"qso_date_off");
            qso->rimuovi(u"time_off");
            const QsoList prima = log_corrente();
            const bool al_passo =
                m_indice_valido && prima.constData() == m_indice_dati && prima.size() == m_indice_n;
            m_in_registrazione = true;
            try {
                if (m_ctx.aggiungi_al_log) nuovo = m_ctx.aggiungi_al_log(qso);
            } catch (...) {
                m_in_registrazione = false;
                throw;
            }
            m_in_registrazione = false;
            // The index takes the new record rather than being built again
            // (once more if the workspace announced it already: an add replaces).
            if (nuovo && al_passo) {
                m_indice.applica({CambioLog::Tipo::Inserimento, {qso}});
                segna_identita(log_corrente());
            }
        }
        // A QSO the log already held (the listener heard it too, or WSJT-X
        // sent it twice) counts as logged, and is not added again.
        imposta_stato((nuovo ? QStringLiteral("● A LOG: ") : QStringLiteral("● GIÀ A LOG: ")) + qso->get(campi::CALL),
                      colori::REGISTRATO);
        try {
            ricalcola();
        } catch (...) {
            nota_eccezione(zok_live(), "ZOK Alert recount");
        }
    } catch (const std::exception& ex) {
        imposta_stato(QStringLiteral("● Errore AutoLog: %1").arg(QString::fromUtf8(ex.what())), colori::ERRORE);
    } catch (...) {
        imposta_stato(QStringLiteral("● Errore AutoLog: errore sconosciuto"), colori::ERRORE);
    }
}

}  // namespace zok::zok_alert
