#include "net/dxcluster.h"
#include "utils/diagnostica.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zok::dxcluster {

namespace {

using json = nlohmann::ordered_json;

QString testo_json(const json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromStdString(v.dump());
}

bool vero_json(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_null()) return false;
    if (v.is_number_integer()) return v.get<long long>() != 0;
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.empty();
}

bool e_alnum_ascii(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Shell-style match of "*" and "?"; every other character stands for itself.
bool jolly(QStringView testo, QStringView modello) {
    qsizetype t = 0, m = 0, stella = -1, ritorno = 0;
    while (t < testo.size()) {
        if (m < modello.size() && (modello[m] == u'?' || modello[m] == testo[t])) {
            ++t;
            ++m;
        } else if (m < modello.size() && modello[m] == u'*') {
            stella = m++;
            ritorno = t;
        } else if (stella >= 0) {
            m = stella + 1;
            t = ++ritorno;
        } else {
            return false;
        }
    }
    while (m < modello.size() && modello[m] == u'*') ++m;
    return m == modello.size();
}

QStringList parti_virgola(const QString& s) {
    QStringList out;
    for (const QString& p : s.split(u',')) {
        const QString t = p.trimmed().toUpper();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

std::optional<double> numero(const QString& s) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

DxSpot fai_spot(const QString& ora4, const QString& call, const QString& freq, double khz,
                const QString& spotter, const QString& commento) {
    DxSpot s;
    s.utc = ora4.left(2) + u':' + ora4.mid(2, 2);
    s.dx = call.toUpper();
    s.freq = freq;
    s.banda = freq_to_banda(khz);
    s.modo = deduci_modo(commento);
    s.spotter = spotter.toUpper();
    s.commento = commento;
    return s;
}

}  // namespace

// ---- nodes -------------------------------------------------------------

const std::vector<Nodo>& server_predefiniti() {
    static const std::vector<Nodo> tabella = {
        {QStringLiteral("IK5PWJ-6 (Italia, DXSpider)"), QStringLiteral("ik5pwj-6.dyndns.org"), 8000},
        {QStringLiteral("IQ8DO-6 (Italia, DXSpider)"), QStringLiteral("dxc.iq8do.it"), 7300},
        {QStringLiteral("IZ3MEZ-6 (Italia, DXSpider)"), QStringLiteral("dxc.iz3mez.it"), 7300},
        {QStringLiteral("IR0AAB-6 (Italia, DXSpider)"), QStringLiteral("dxc.ir0aab.it"), 8000},
        {QStringLiteral("IW1QLH-6 (Italia, DXSpider)"), QStringLiteral("iw1qlh.homeip.net"), 7300},
        {QStringLiteral("DB0SUE-7 (Germania, DXSpider)"), QStringLiteral("db0sue.de"), 8000},
        {QStringLiteral("DA0BCC-7 (Germania, DXSpider)"), QStringLiteral("dx.da0bcc.de"), 7300},
        {QStringLiteral("OE5XAR-6 (Austria, DXSpider)"), QStringLiteral("dxc.oe5xar.at"), 8000},
        {QStringLiteral("HB9ON-9 (Svizzera, DXSpider)"), QStringLiteral("dxc.hb9on.ch"), 8000},
        {QStringLiteral("F5LEN-8 (Francia, DXSpider)"), QStringLiteral("dxc.f5len.org"), 7300},
        {QStringLiteral("EA4URE-2 (Spagna, DXSpider)"), QStringLiteral("dxc.ea4ure.es"), 7300},
        {QStringLiteral("GB7DJK (Regno Unito, DXSpider)"), QStringLiteral("gb7djk.dxcluster.net"), 7300},
        {QStringLiteral("ON0DXK (Belgio, DXSpider)"), QStringLiteral("dxc.on0dxk.be"), 8000},
        {QStringLiteral("OH2AQ (Finlandia, CC Cluster)"), QStringLiteral("oh2aq.kolumbus.fi"), 7373},
        {QStringLiteral("S50CLX (Slovenia, CC Cluster)"), QStringLiteral("s50clx.infrax.si"), 7300},
        {QStringLiteral("W3LPL (USA, AR-Cluster)"), QStringLiteral("w3lpl.net"), 7373},
        {QStringLiteral("K1TTT (USA, AR-Cluster)"), QStringLiteral("k1ttt.net"), 7373},
        {QStringLiteral("NC7J (USA, AR-Cluster)"), QStringLiteral("dxc.nc7j.com"), 7373},
        {QStringLiteral("VE7CC-1 (Canada, CC Cluster)"), QStringLiteral("dxc.ve7cc.net"), 7373},
        {QStringLiteral("WA9PIE-2 (USA, DXSpider)"), QStringLiteral("dxc.wa9pie.net"), 8000},
        {QStringLiteral("AE5E (USA, DXSpider)"), QStringLiteral("dxspots.com"), 7000},
        {QStringLiteral("JA1YRL-2 (Giappone, DXSpider)"), QStringLiteral("dxc.ja1yrl.jp"), 8000},
        {QStringLiteral("9M2PJU-2 (Malesia, DXSpider)"), QStringLiteral("dxc.9m2pju.my"), 9001},
    };
    return tabella;
}

std::vector<Nodo> tutti_server(const std::vector<Nodo>& custom) {
    std::vector<Nodo> out = server_predefiniti();
    for (const Nodo& n : custom) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Nodo& o) { return o.etichetta == n.etichetta; });
        if (it != out.end())
            *it = n;
        else
            out.push_back(n);
    }
    return out;
}

std::vector<Nodo> carica_server_custom(const ProfileRecord& profilo) {
    std::vector<Nodo> out;
    try {
        if (!profilo.is_object() || !profilo.contains("dxc_server_custom")) return {};
        const json& m = profilo.at("dxc_server_custom");
        if (!m.is_object()) return {};
        for (auto it = m.begin(); it != m.end(); ++it) {
            const json& v = it.value();
            if (!v.is_array() || v.size() != 2) continue;
            int porta = 0;
            if (v[1].is_number_integer()) {
                porta = v[1].get<int>();
            } else if (v[1].is_string()) {
                bool ok = false;
                porta = QString::fromStdString(v[1].get<std::string>()).trimmed().toInt(&ok);
                if (!ok) return {};
            } else {
                return {};
            }
            Nodo n{QString::fromStdString(it.key()), testo_json(v[0]), porta};
            metti_server_custom(out, n);
        }
    } catch (...) {
        nota_eccezione(zok_live(), "reading the custom cluster nodes");
        return {};
    }
    return out;
}

nlohmann::ordered_json server_custom_json(const std::vector<Nodo>& custom) {
    json o = json::object();
    for (const Nodo& n : custom)
        o[n.etichetta.toStdString()] = json::array({n.host.toStdString(), n.porta});
    return o;
}

void metti_server_custom(std::vector<Nodo>& custom, const Nodo& nodo) {
    auto it = std::find_if(custom.begin(), custom.end(),
                           [&](const Nodo& o) { return o.etichetta == nodo.etichetta; });
    if (it != custom.end())
        *it = nodo;
    else
        custom.push_back(nodo);
}

EsitoNodoNuovo valida_nodo_nuovo(const QString& nome, const QString& host, const QString& porta,
                                 Nodo* esito) {
    const QString n = nome.trimmed(), h = host.trimmed(), p = porta.trimmed();
    if (n.isEmpty() || h.isEmpty() || p.isEmpty()) return EsitoNodoNuovo::DatiMancanti;
    bool ok = false;
    const int v = p.toInt(&ok);
    if (!ok) return EsitoNodoNuovo::PortaInvalida;
    if (esito) *esito = Nodo{n, h, v};
    return EsitoNodoNuovo::Ok;
}

QString server_iniziale(const std::vector<Nodo>& tutti, const QString& salvato) {
    for (const Nodo& n : tutti)
        if (!salvato.isEmpty() && n.etichetta == salvato) return salvato;
    return tutti.empty() ? QString() : tutti.front().etichetta;
}

// ---- spots and grammars --------------------------------------------------

const std::array<IntervalloBanda, 14>& band_ranges() {
    static const std::array<IntervalloBanda, 14> t = {{
        {"160M", 1800, 2000},
        {"80M", 3500, 4000},
        {"60M", 5250, 5450},
        {"40M", 7000, 7300},
        {"30M", 10100, 10150},
        {"20M", 14000, 14350},
        {"17M", 18068, 18168},
        {"15M", 21000, 21450},
        {"12M", 24890, 24990},
        {"10M", 28000, 29700},
        {"6M", 50000, 54000},
        {"2M", 144000, 148000},
        {"70CM", 420000, 450000},
        {"23CM", 1240000, 1300000},
    }};
    return t;
}

std::optional<IntervalloBanda> intervallo_banda(const QString& banda) {
    for (const auto& r : band_ranges())
        if (banda == QLatin1String(r.banda)) return r;
    return std::nullopt;
}

const QStringList& bande_filtro() {
    static const QStringList b = {"160M", "80M", "60M", "40M",  "30M", "20M",  "17M",
                                  "15M",  "12M", "10M", "6M",   "2M",  "70CM", "23CM"};
    return b;
}

QString freq_to_banda(double khz) {
    for (const auto& r : band_ranges())
        if (khz >= r.da_khz && khz <= r.a_khz) return QString::fromLatin1(r.banda);
    return QStringLiteral("?");
}

QString deduci_modo(const QString& commento) {
    static const char* const modi[] = {"FT8",  "FT4",    "CW",   "SSB", "RTTY", "PSK",
                                       "JT65", "MSK144", "SSTV", "AM",  "FM"};
    const QString up = commento.toUpper();
    for (const char* m : modi)
        if (up.contains(QLatin1String(m))) return QString::fromLatin1(m);
    return QString();
}

RigaAnalizzata parse_riga(const QString& riga, const QDateTime& adesso) {
    RigaAnalizzata out;
    const qsizetype pos = riga.indexOf(QLatin1String("DX de"));
    if (pos < 0) {
        if (e_annuncio(riga)) {
            out.tipo = RigaAnalizzata::Tipo::Annuncio;
            out.annuncio = pulisci_annuncio(riga);
        } else if (auto s = parse_tabella(riga)) {
            out.tipo = RigaAnalizzata::Tipo::Spot;
            out.spot = *s;
        }
        return out;
    }
    static const QRegularExpression re(
        QStringLiteral(R"(^([A-Za-z0-9_/#\-]+)[:\s]+([0-9.]+)\s+([A-Za-z0-9_/\-]+)\s+(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString resto_riga = riga.mid(pos + 5).trimmed();
    const auto m = re.match(resto_riga);
    if (!m.hasMatch()) return out;
    const QString freq = m.captured(2);
    const auto khz = numero(freq);
    if (!khz) return out;
    const QString resto = m.captured(4);
    static const QRegularExpression re_ora(QStringLiteral(R"((\d{4})Z?\s*$)"));
    const auto mo = re_ora.match(resto);
    QString ora, commento;
    if (mo.hasMatch()) {
        ora = mo.captured(1);
        commento = resto.left(mo.capturedStart(0)).trimmed();
    } else {
        ora = adesso.toUTC().toString(QStringLiteral("HHmm"));
        commento = resto.trimmed();
    }
    QString spotter = m.captured(1);
    while (spotter.endsWith(u':')) spotter.chop(1);
    out.tipo = RigaAnalizzata::Tipo::Spot;
    out.spot = fai_spot(ora, m.captured(3), freq, *khz, spotter, commento);
    return out;
}

std::optional<DxSpot> parse_tabella(const QString& riga) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([0-9.]+)\s+([A-Za-z0-9_/\-]+)\s+\d{1,2}-[A-Za-z]{3}-\d{2,4}\s+(\d{4})Z?\s+(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(riga);
    if (!m.hasMatch()) return std::nullopt;
    const QString freq = m.captured(1);
    const auto khz = numero(freq);
    if (!khz) return std::nullopt;
    const QString resto = m.captured(4);
    static const QRegularExpression re_sp(QStringLiteral(R"(<([A-Za-z0-9_/\-]+)>\s*$)"));
    const auto ms = re_sp.match(resto);
    QString spotter, commento;
    if (ms.hasMatch()) {
        spotter = ms.captured(1);
        commento = resto.left(ms.capturedStart(0)).trimmed();
    } else {
        commento = resto.trimmed();
    }
    return fai_spot(m.captured(3), m.captured(2), freq, *khz, spotter, commento);
}

bool e_annuncio(const QString& riga) {
    const QString t = riga.trimmed();
    if (t.size() < 5) return false;
    const QString up = t.toUpper();
    for (const char* p : {"WWV DE", "WCY DE", "WX DE", "WWV ", "WCY "})
        if (up.startsWith(QLatin1String(p))) return true;
    if (up.contains(QLatin1String("TO ALL")) || up.contains(QLatin1String("TO LOCAL"))) return true;
    for (const char* p : {"SFI=", " K=", " A=", "SUNSPOT", "AURORA"})
        if (up.contains(QLatin1String(p))) return true;
    static const QRegularExpression talk(
        QStringLiteral(R"(^(?:de\s+)?[A-Za-z0-9_/\-]+\s+de\s+[A-Za-z0-9_/\-]+\s*:)"),
        QRegularExpression::CaseInsensitiveOption);
    if (talk.match(t).hasMatch()) return true;
    static const QRegularExpression de(QStringLiteral(R"(^de\s+[A-Za-z0-9_/\-]+\s*:)"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (de.match(t).hasMatch()) return true;
    static const QRegularExpression gen(QStringLiteral(R"(^[A-Z0-9/\-]{3,}\s*:\s+\S)"));
    if (gen.match(up).hasMatch()) {
        for (const char* p : {"LOGIN", "CALLSIGN", "PASSWORD", "ERROR", "SPOT ", "USERS"})
            if (up.startsWith(QLatin1String(p))) return false;
        return true;
    }
    return false;
}

QString pulisci_annuncio(const QString& riga) { return riga.simplified().left(200); }

// ---- commands ------------------------------------------------------------

QString cmd_ultimi(const QString& n_last_spot, const QString& filtro_call) {
    bool ok = false;
    int n = n_last_spot.trimmed().toInt(&ok);
    if (!ok) n = 10;
    n = std::clamp(n, 1, 99);
    QString cmd = QStringLiteral("SH/DX %1").arg(n);
    const QStringList pat = parti_virgola(filtro_call);
    if (pat.size() == 1) {
        QString p = pat.front();
        p.remove(u'*');
        p.remove(u'?');
        if (!p.isEmpty()) cmd += u' ' + p;
    }
    return cmd;
}

QString cmd_spot(const QString& freq, const QString& call, const QString& commento) {
    return (QStringLiteral("DX ") + freq + u' ' + call + u' ' + commento).trimmed();
}

QByteArray riga_comando(const QString& testo) {
    QString t = testo;
    // One command is one line: a stray line break would send a second one.
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t.toUtf8() + "\r\n";
}

int ritardo_riconnessione(int k) {
    const int e = std::min(std::max(k - 1, 0), 3);
    return std::min(30, 5 * (1 << e));
}

// ---- reader protocol -----------------------------------------------------

void ProtocolloLettore::segna_login(qint64 t_ms) {
    m_login = true;
    m_t_login = t_ms;
}

ProtocolloLettore::Esito ProtocolloLettore::ricevi(const QByteArray& dati, qint64 t_ms) {
    Esito e;
    QByteArray nuovi = dati;
    if (m_scarta_fino_a_lf) {
        const qsizetype lf = nuovi.indexOf('\n');
        if (lf < 0) return e;
        nuovi.remove(0, lf + 1);
        m_scarta_fino_a_lf = false;
    }
    m_buf += nuovi;
    if (!m_login) {
        const QString testo = QString::fromUtf8(m_buf);
        const qsizetype lf = testo.lastIndexOf(u'\n');
        const QString coda = testo.mid(lf + 1).toLower();
        for (const char* p :
             {"login:", "call:", "callsign:", "please enter", "your call", "enter your"}) {
            if (coda.contains(QLatin1String(p))) {
                e.invia_login = true;
                segna_login(t_ms);
                break;
            }
        }
    }
    qsizetype inizio = 0;
    for (qsizetype lf; (lf = m_buf.indexOf('\n', inizio)) >= 0; inizio = lf + 1) {
        const QString riga = QString::fromUtf8(m_buf.constData() + inizio, lf - inizio).trimmed();
        if (!m_login) {
            const QString low = riga.toLower();
            bool prompt = false;
            for (const char* p : {"login", "callsign", "enter your call", "your call"})
                prompt = prompt || low.contains(QLatin1String(p));
            if (prompt) {
                e.invia_login = true;
                segna_login(t_ms);
                continue;
            }
        }
        e.righe << riga;
    }
    m_buf.remove(0, inizio);
    if (m_buf.size() > kMaxRigaAperta) {
        // A node that never ends its line: drop it up to the next line end.
        m_buf.clear();
        m_scarta_fino_a_lf = true;
    }
    return e;
}

bool ProtocolloLettore::scadenza_lettura(qint64 t_ms) {
    if (m_login || t_ms - m_t_conn <= 3000) return false;
    segna_login(t_ms);
    return true;
}

bool ProtocolloLettore::richiesta_dovuta(qint64 t_ms) {
    if (!m_login || m_richiesta || t_ms - m_t_login <= 1500) return false;
    m_richiesta = true;
    return true;
}

// ---- options -------------------------------------------------------------

namespace {
QStringList ordina_bande(const QStringList& accese) {
    QStringList out;
    for (const QString& b : bande_filtro())
        if (accese.contains(b)) out << b;
    for (const QString& b : accese)
        if (!out.contains(b)) out << b;
    return out;
}
}  // namespace

Opzioni carica_opzioni(const ProfileRecord& profilo) {
    Opzioni o;
    try {
        if (!profilo.is_object() || !profilo.contains("dxc_opzioni")) return o;
        const json& v = profilo.at("dxc_opzioni");
        if (!v.is_object()) return o;
        const std::pair<const char*, bool Opzioni::*> interruttori[] = {
            {"evidenzia_nuovi", &Opzioni::evidenzia_nuovi},
            {"evidenzia_slot", &Opzioni::evidenzia_slot},
            {"notifica_dxcc", &Opzioni::notifica_dxcc},
            {"suono_dxcc", &Opzioni::suono_dxcc},
            {"auto_riconnetti", &Opzioni::auto_riconnetti},
            {"autostart", &Opzioni::autostart},
            {"qsy_dblclick", &Opzioni::qsy_dblclick},
            {"dig_come_usbd", &Opzioni::dig_come_usbd},
            {"usa_bandplan", &Opzioni::usa_bandplan},
        };
        for (const auto& [k, campo] : interruttori)
            if (v.contains(k)) o.*campo = vero_json(v.at(k));
        if (v.contains("filtro_modo")) o.filtro_modo = testo_json(v.at("filtro_modo"));
        if (v.contains("filtro_call")) o.filtro_call = testo_json(v.at("filtro_call"));
        if (v.contains("filtri_banda") && v.at("filtri_banda").is_array()) {
            QStringList b;
            for (const json& x : v.at("filtri_banda")) b << testo_json(x);
            o.filtri_banda = ordina_bande(b);
        }
        if (v.contains("n_last_spot")) o.n_last_spot = testo_json(v.at("n_last_spot"));
        if (v.contains("server")) o.server = testo_json(v.at("server"));
    } catch (...) {
        nota_eccezione(zok_live(), "reading the cluster options");
    }
    return o;
}

nlohmann::ordered_json opzioni_json(const Opzioni& o) {
    json j = json::object();
    j["evidenzia_nuovi"] = o.evidenzia_nuovi;
    j["evidenzia_slot"] = o.evidenzia_slot;
    j["notifica_dxcc"] = o.notifica_dxcc;
    j["suono_dxcc"] = o.suono_dxcc;
    j["auto_riconnetti"] = o.auto_riconnetti;
    j["autostart"] = o.autostart;
    j["qsy_dblclick"] = o.qsy_dblclick;
    j["dig_come_usbd"] = o.dig_come_usbd;
    j["usa_bandplan"] = o.usa_bandplan;
    j["filtro_modo"] = o.filtro_modo.toStdString();
    j["filtro_call"] = o.filtro_call.toStdString();
    json b = json::array();
    for (const QString& x : ordina_bande(o.filtri_banda)) b.push_back(x.toStdString());
    j["filtri_banda"] = b;
    j["n_last_spot"] = o.n_last_spot.toStdString();
    j["server"] = o.server.toStdString();
    return j;
}

bool modo_tutti(const QString& filtro_modo) {
    return filtro_modo == QLatin1String("Tutti") || filtro_modo == QLatin1String("All");
}

bool spot_visibile(const DxSpot& s, const Opzioni& o) {
    if (!o.filtri_banda.isEmpty() && !o.filtri_banda.contains(s.banda)) return false;
    if (!modo_tutti(o.filtro_modo) && s.modo != o.filtro_modo) return false;
    const QString f = o.filtro_call.trimmed().toUpper();
    if (!f.isEmpty() && !match_call(s.dx, f)) return false;
    return true;
}

// ---- worked index and marks ----------------------------------------------

QString prefisso(const QString& call) {
    const QString c = call.toUpper();
    for (int n = 1; n <= 3 && n < c.size(); ++n) {
        if (!e_alnum_ascii(c[n - 1])) break;
        if (c[n] >= u'0' && c[n] <= u'9') return c.left(n);
    }
    return c.left(2);
}

bool match_call(const QString& call, const QString& pattern) {
    const QString c = call.toUpper();
    for (const QString& p : parti_virgola(pattern)) {
        if (p.contains(u'*') || p.contains(u'?')) {
            if (jolly(c, p)) return true;
        } else if (c.startsWith(p)) {
            return true;
        }
    }
    return false;
}

QStringList watch_list(const QString& filtro_call) { return parti_virgola(filtro_call); }

std::vector<CampoId> IndiceLavorati::campi() { return {campi::CALL, campi::BAND, campi::MODE}; }

void IndiceLavorati::metti(const QsoRecord* id, QStringView call, QStringView banda, QStringView modo) {
    call = call.trimmed();
    if (call.isEmpty()) return;
    Voce v;
    // Only the first four characters can take part in the prefix.
    v.prefisso = prefisso(call.left(4).toString());
    banda = banda.trimmed();
    modo = modo.trimmed();
    if (!banda.isEmpty()) v.banda = banda.toString().toLower();
    if (!modo.isEmpty()) v.modo = modo.toString().toUpper();
    Entita& e = entita[v.prefisso];
    prefissi.insert(v.prefisso);
    ++e.n;
    if (!v.banda.isEmpty() && e.n_bande[v.banda]++ == 0) e.bande.insert(v.banda);
    if (!v.modo.isEmpty() && e.n_modi[v.modo]++ == 0) e.modi.insert(v.modo);
    m_per_record.insert(id, std::move(v));
}

IndiceLavorati IndiceLavorati::da_copia(const CopiaCampiLog& copia) {
    IndiceLavorati ind;
    ind.m_per_record.reserve(copia.size());
    for (qsizetype i = 0; i < copia.size(); ++i) ind.metti(copia.id(i), copia.campo(i, 0), copia.campo(i, 1), copia.campo(i, 2));
    return ind;
}

void IndiceLavorati::aggiungi(const QsoRecord& q) {
    rimuovi(&q);
    metti(&q, q.vista(campi::CALL), q.vista(campi::BAND), q.vista(campi::MODE));
}

void IndiceLavorati::rimuovi(const QsoRecord* q) {
    const auto it = m_per_record.constFind(q);
    if (it == m_per_record.cend()) return;
    const Voce& v = *it;
    const auto e = entita.find(v.prefisso);
    if (e != entita.end()) {
        auto togli = [](QHash<QString, int>& n, QSet<QString>& insieme, const QString& k) {
            if (k.isEmpty()) return;
            const auto c = n.find(k);
            if (c != n.end() && --*c <= 0) {
                n.erase(c);
                insieme.remove(k);
            }
        };
        togli(e->n_bande, e->bande, v.banda);
        togli(e->n_modi, e->modi, v.modo);
        if (--e->n <= 0) {
            entita.erase(e);
            prefissi.remove(v.prefisso);
        }
    }
    m_per_record.erase(it);
}

IndiceLavorati carica_dxcc_log(const QsoList& qsos) {
    return IndiceLavorati::da_copia(CopiaCampiLog(qsos, IndiceLavorati::campi()));
}

Marca marca_di(const IndiceLavorati& indice, const QString& dx, const QString& banda, const QString& modo,
               const Opzioni& o) {
    if (!o.evidenzia_nuovi && !o.evidenzia_slot) return Marca::Nessuna;
    const QString pre = prefisso(dx);
    if (pre.isEmpty()) return Marca::Nessuna;
    const auto it = indice.entita.constFind(pre);
    if (it == indice.entita.cend()) return o.evidenzia_nuovi ? Marca::NuovoDxcc : Marca::Nessuna;
    if (!o.evidenzia_slot) return Marca::Nessuna;
    const bool banda_nuova = !banda.isEmpty() && !it->bande.contains(banda.toLower());
    const bool modo_nuovo = !modo.isEmpty() && !it->modi.contains(modo);
    return banda_nuova || modo_nuovo ? Marca::NuovoSlot : Marca::Nessuna;
}

EsitoMarca marca_spot(const IndiceLavorati& indice, QSet<QString>& notificati, const DxSpot& s, const Opzioni& o) {
    EsitoMarca e;
    if (!o.evidenzia_nuovi && !o.evidenzia_slot) return e;
    e.prefisso = prefisso(s.dx);
    if (e.prefisso.isEmpty()) return e;
    e.marca = marca_di(indice, s.dx, s.banda, s.modo, o);
    if (e.marca == Marca::NuovoDxcc) {
        const QString chiave = e.prefisso + u'_' + s.banda;
        if (!notificati.contains(chiave)) {
            notificati.insert(chiave);
            e.notifica = true;
        }
    }
    return e;
}

EsitoMarca marca_spot(IndiceLavorati& indice, const DxSpot& s, const Opzioni& o) {
    return marca_spot(indice, indice.notificati, s, o);
}

// ---- band map ------------------------------------------------------------

QString chiave_bandmap(const QString& dx, const QString& banda) { return dx + u'|' + banda; }

bool voce_da_spot(const DxSpot& s, Marca m, qint64 adesso_s, VoceBandmap* voce) {
    const auto khz = numero(s.freq);
    if (!khz || !voce) return false;
    voce->dx = s.dx;
    voce->freq_khz = *khz;
    voce->banda = s.banda;
    voce->modo = s.modo;
    voce->utc = s.utc;
    voce->ts = adesso_s;
    voce->status = m == Marca::NuovoDxcc   ? QStringLiteral("dxcc")
                   : m == Marca::NuovoSlot ? QStringLiteral("slot")
                                           : QStringLiteral("norm");
    return true;
}

namespace {
template <class M, class K, class V>
void togli_coppia(M& m, const K& k, const V& v) {
    const auto [da, a] = m.equal_range(k);
    for (auto it = da; it != a; ++it)
        if (it->second == v) {
            m.erase(it);
            return;
        }
}
}  // namespace

void Bandmap::metti(const QString& chiave, const VoceBandmap& v) {
    togli(chiave);
    const auto it = m_voci.emplace(chiave, v).first;
    m_per_banda[v.banda].emplace(v.freq_khz, Mappa::const_iterator(it));
    m_per_eta.emplace(v.ts, chiave);
}

void Bandmap::togli(const QString& chiave) {
    const auto it = m_voci.find(chiave);
    if (it == m_voci.end()) return;
    const auto b = m_per_banda.find(it->second.banda);
    if (b != m_per_banda.end()) {
        togli_coppia(*b, it->second.freq_khz, Mappa::const_iterator(it));
        if (b->empty()) m_per_banda.erase(b);
    }
    togli_coppia(m_per_eta, it->second.ts, chiave);
    m_voci.erase(it);
}

void Bandmap::pota(qint64 adesso_s) {
    while (!m_per_eta.empty() && adesso_s - m_per_eta.begin()->first > kBandmapFinestraS)
        togli(QString(m_per_eta.begin()->second));
}

void Bandmap::clear() {
    m_voci.clear();
    m_per_banda.clear();
    m_per_eta.clear();
}

const Bandmap::Frequenze& Bandmap::della_banda(const QString& banda) const {
    static const Frequenze vuota;
    const auto it = m_per_banda.constFind(banda);
    return it == m_per_banda.cend() ? vuota : *it;
}

void Bandmap::imposta_status(const QString& chiave, const QString& status) {
    const auto it = m_voci.find(chiave);
    if (it != m_voci.end()) it->second.status = status;
}

void pota_bandmap(Bandmap& bm, qint64 adesso_s) { bm.pota(adesso_s); }

QStringList bandmap_bande(const QStringList& accese) {
    QStringList out;
    for (const QString& b : bande_filtro())
        if ((accese.isEmpty() || accese.contains(b)) && intervallo_banda(b)) out << b;
    return out;
}

GeometriaBandmap geometria_bandmap(int altezza_canvas) {
    GeometriaBandmap g;
    g.altezza = std::max(altezza_canvas, 320);
    g.altezza_plot = g.altezza - 48;
    return g;
}

int bandmap_y(const GeometriaBandmap& g, double frazione) {
    frazione = std::clamp(frazione, 0.0, 1.0);
    return g.top + g.altezza_plot - int(frazione * g.altezza_plot);
}

int bandmap_x0(int indice_banda) { return kColonnaBandmap * indice_banda + 6; }

std::pair<QColor, QColor> colori_voce(const VoceBandmap& v, qint64 adesso_s) {
    if (adesso_s - v.ts > kBandmapInvecchiaS) return {QColor(0x14, 0x1b, 0x24), QColor(0x6b, 0x77, 0x87)};
    if (v.status == QLatin1String("dxcc")) return {QColor(0x2e, 0x9e, 0x5b), QColor(0x0A, 0x0F, 0x16)};
    if (v.status == QLatin1String("slot")) return {QColor(0xd9, 0xa4, 0x41), QColor(0x0A, 0x0F, 0x16)};
    return {QColor(0x24, 0x31, 0x41), QColor(0xC7, 0xD2, 0xDE)};
}

int bandmap_y_voce(const GeometriaBandmap& g, const IntervalloBanda& r, double khz) {
    const double frazione = r.a_khz > r.da_khz ? (khz - r.da_khz) / (r.a_khz - r.da_khz) : 0.0;
    return bandmap_y(g, frazione);
}

DisegnoVoce disegno_voce(const GeometriaBandmap& g, int indice_banda, const VoceBandmap& v,
                         qint64 adesso_s) {
    DisegnoVoce d;
    int y = bandmap_y(g, 0);
    if (const auto r = intervallo_banda(v.banda)) y = bandmap_y_voce(g, *r, v.freq_khz);
    const int x0 = bandmap_x0(indice_banda);
    d.box = QRect(x0, y - 10, 160, 20);
    d.testo = QPoint(x0 + 4, y);
    d.etichetta = v.dx + u' ' + QString::number(qint64(std::nearbyint(v.freq_khz)));
    std::tie(d.fondo, d.colore_testo) = colori_voce(v, adesso_s);
    return d;
}

std::vector<std::pair<int, QString>> scala_banda(const GeometriaBandmap& g,
                                                 const IntervalloBanda& b) {
    std::vector<std::pair<int, QString>> out;
    for (int k = 0; k <= 6; ++k) {
        const double f = b.da_khz + (b.a_khz - b.da_khz) * k / 6.0;
        out.emplace_back(bandmap_y(g, k / 6.0), QString::number(f / 1000.0, 'f', 3));
    }
    return out;
}

// ---- tuning and Add QSO fill ---------------------------------------------

std::optional<qint64> khz_a_hz(const QString& khz) {
    const QString t = khz.trimmed();
    static const QRegularExpression dec(QStringLiteral(R"(^(\d*)(?:\.(\d*))?$)"));
    const auto m = dec.match(t);
    if (m.hasMatch() && (!m.captured(1).isEmpty() || !m.captured(2).isEmpty()) &&
        m.captured(1).size() + m.captured(2).size() < 16) {
        const QString intero = m.captured(1), frazione = m.captured(2);
        const QString mille = (frazione + QStringLiteral("000")).left(3);
        const QString resto = frazione.mid(3);
        qint64 hz = intero.toLongLong() * 1000 + mille.toLongLong();
        if (!resto.isEmpty()) {
            const QChar prima = resto[0];
            const bool altri = resto.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
            if (prima > u'5' || (prima == u'5' && altri) || (prima == u'5' && !altri && (hz % 2)))
                ++hz;
        }
        return hz;
    }
    const auto v = numero(t);
    if (!v) return std::nullopt;
    return qint64(std::nearbyint(*v * 1000.0));
}

std::optional<QString> khz_a_mhz_testo(const QString& khz) {
    const auto v = numero(khz.trimmed());
    if (!v) return std::nullopt;
    QString s = QString::number(*v / 1000.0, 'f', 6);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

}  // namespace zok::dxcluster
