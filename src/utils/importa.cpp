// Log imports: smart ADIF preview and duplicate skip, Log4OM and HRD readers.
#include "utils/importa.h"

#include "utils/adif.h"
#include "utils/db.h"
#include "utils/diagnostica.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <vector>

namespace zok {

// --- log order ---------------------------------------------------------------

// Start times compared as texts padded on the right with zeros to six characters.
int confronta_ora(QStringView a, QStringView b) {
    const qsizetype la = std::max<qsizetype>(a.size(), 6), lb = std::max<qsizetype>(b.size(), 6);
    const qsizetype n = std::min(la, lb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = i < a.size() ? a[i].unicode() : u'0';
        const char16_t cb = i < b.size() ? b[i].unicode() : u'0';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

void ordina_log(QsoList& qsos) {
    // Views into the records, which the list keeps alive during the sort.
    struct Voce {
        QStringView data, ora;
        QsoPtr q;
    };
    std::vector<Voce> v;
    v.reserve(size_t(qsos.size()));
    for (QsoPtr& q : qsos) {
        QStringView d, t;
        if (q) {
            d = q->vista(campi::QSO_DATE).trimmed();
            t = q->vista(campi::TIME_ON).trimmed();
        }
        v.push_back({d, t, q});
    }
    std::stable_sort(v.begin(), v.end(), [](const Voce& a, const Voce& b) {
        const int c = a.data.compare(b.data);
        if (c != 0) return c < 0;
        return confronta_ora(a.ora, b.ora) < 0;
    });
    for (qsizetype i = 0; i < qsos.size(); ++i) qsos[i] = std::move(v[size_t(i)].q);
}

// --- duplicate key -------------------------------------------------------------

size_t qHash(const ChiaveDup& k, size_t seed) noexcept { return qHashMulti(seed, k.testo, k.blocco); }

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (valid fields).
qint64 giorni_da_epoca(int y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

bool bisestile(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Digits at s[i..i+n) as a number, -1 when any is not a digit.
int cifre(QStringView s, qsizetype i, qsizetype n) {
    int v = 0;
    for (qsizetype k = i; k < i + n; ++k) {
        const char16_t c = k < s.size() ? s[k].unicode() : u'0';
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

qint64 divisione_intera(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Appends a trimmed field, folded to upper or lower case.
void aggiungi_piegato(QString& out, QStringView v, bool maiuscolo) {
    v = v.trimmed();
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            out += maiuscolo ? v.toString().toUpper() : v.toString().toLower();
            return;
        }
    }
    const qsizetype base = out.size();
    out.resize(base + v.size());
    QChar* d = out.data() + base;
    for (qsizetype i = 0; i < v.size(); ++i) {
        char16_t u = v[i].unicode();
        if (maiuscolo && u >= 'a' && u <= 'z') u = char16_t(u - 32);
        else if (!maiuscolo && u >= 'A' && u <= 'Z') u = char16_t(u + 32);
        d[i] = QChar(u);
    }
}

}  // namespace

std::optional<qint64> blocco_due_minuti(QStringView qso_date, QStringView time_on) {
    const QStringView d = qso_date.trimmed();
    if (d.size() != 8) return std::nullopt;
    const QStringView t = time_on.trimmed().left(6);  // padded on the right with zeros
    const int y = cifre(d, 0, 4), m = cifre(d, 4, 2), g = cifre(d, 6, 2);
    const int hh = cifre(t, 0, 2), mm = cifre(t, 2, 2), ss = cifre(t, 4, 2);
    if (y < 0 || m < 0 || g < 0 || hh < 0 || mm < 0 || ss < 0) return std::nullopt;
    static const int giorni_mese[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || g < 1) return std::nullopt;
    if (g > giorni_mese[m - 1] + (m == 2 && bisestile(y))) return std::nullopt;
    if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    const qint64 secondi = giorni_da_epoca(y, m, g) * 86400 + hh * 3600 + mm * 60 + ss;
    return divisione_intera(secondi, 120);
}

ChiaveDup chiave_dup(const QsoRecord& q) {
    ChiaveDup k;
    const QStringView call = q.vista(campi::CALL), band = q.vista(campi::BAND), mode = q.vista(campi::MODE);
    k.testo.reserve(call.size() + band.size() + mode.size() + 2);
    aggiungi_piegato(k.testo, call, true);
    k.testo += QChar(0);
    aggiungi_piegato(k.testo, band, false);
    k.testo += QChar(0);
    aggiungi_piegato(k.testo, mode, true);
    const QStringView ora = q.vista(campi::TIME_ON).trimmed();
    const auto b = ora.isEmpty() ? std::nullopt : blocco_due_minuti(q.vista(campi::QSO_DATE), ora);
    k.valida = b.has_value();
    k.blocco = b.value_or(0);
    return k;
}

// --- smart ADIF import -----------------------------------------------------

QString fmtd(const QString& d) {
    if (d.size() != 8) return QStringLiteral("?");
    return d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
}

QString piu_frequenti(const QsoList& qsos, QStringView campo, bool maiuscolo, int quanti) {
    QHash<QString, int> indice;
    std::vector<std::pair<QString, int>> conti;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        const QString v = maiuscolo ? q->get(campo).toUpper() : q->get(campo).toLower();
        if (v.isEmpty()) continue;
        auto it = indice.find(v);
        if (it == indice.end()) {
            indice.insert(v, int(conti.size()));
            conti.emplace_back(v, 1);
        } else {
            ++conti[size_t(*it)].second;
        }
    }
    if (conti.empty()) return QStringLiteral("—");
    std::stable_sort(conti.begin(), conti.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parti;
    for (size_t i = 0; i < conti.size() && int(i) < quanti; ++i)
        parti << QStringLiteral("%1(%2)").arg(conti[i].first).arg(conti[i].second);
    return parti.join(QStringLiteral(", "));
}

QString origine_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // 2000 characters are at most 8000 bytes of UTF-8.
    const QString testo = decodifica_utf8_ignora(f.read(8000)).left(2000);
    static const QRegularExpression re(QStringLiteral("<programid:\\d+>([^<]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(testo);
    if (!m.hasMatch()) return {};
    return m.captured(1).trimmed();
}

AnteprimaImport calcola_anteprima(const QsoList& qsos, const QString& path) {
    AnteprimaImport a;
    a.totali = int(qsos.size());
    QSet<QString> call;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        const QString d = q->get(campi::QSO_DATE).trimmed();
        if (d.size() == 8) {
            if (a.data_min.isEmpty() || d < a.data_min) a.data_min = d;
            if (a.data_max.isEmpty() || d > a.data_max) a.data_max = d;
        }
        const QString c = q->get(campi::CALL).toUpper();
        if (!c.isEmpty()) call.insert(c);
        if (!q->vista(u"gridsquare").isEmpty()) ++a.con_loc;
        if (q->get(u"lotw_qsl_rcvd").toUpper() == u"Y") ++a.lotw;
    }
    a.stazioni = int(call.size());
    a.perc_loc = a.totali ? int(qint64(a.con_loc) * 100 / a.totali) : 0;
    a.bande = piu_frequenti(qsos, u"band", false);
    a.modi = piu_frequenti(qsos, u"mode", true);
    a.origine = origine_file(path);
    return a;
}

RigaAnteprima riga_anteprima(const QsoRecord& q) {
    return {q.get(campi::CALL).toUpper(), fmtd(q.get(campi::QSO_DATE).trimmed()),
            q.get(campi::TIME_ON).trimmed().left(6), q.get(campi::BAND).toLower(), q.get(campi::MODE).toUpper()};
}

EsitoImport filtra_duplicati(const QsoList& log_attuale, const QsoList& candidati, bool aggiungi, bool salta_dup) {
    EsitoImport e;
    if (!salta_dup) {
        e.tenuti = candidati;
        return e;
    }
    QSet<ChiaveDup> visti;
    if (aggiungi) {
        visti.reserve(log_attuale.size() + candidati.size());
        for (const QsoPtr& q : log_attuale) {
            if (!q) continue;
            ChiaveDup k = chiave_dup(*q);
            if (k.valida) visti.insert(std::move(k));
        }
    }
    e.tenuti.reserve(candidati.size());
    for (const QsoPtr& q : candidati) {
        if (!q) continue;
        ChiaveDup k = chiave_dup(*q);
        if (k.valida) {
            if (visti.contains(k)) {
                ++e.saltati;
                continue;
            }
            visti.insert(std::move(k));
        }
        e.tenuti.append(q);
    }
    return e;
}

void applica_import(QsoList& log, const QsoList& tenuti, bool aggiungi) {
    if (aggiungi) log.append(tenuti);
    else log = tenuti;
    ordina_log(log);
}

// --- Log4OM and Ham Radio Deluxe databases -------------------------------------

namespace {

const QHash<QString, QString>& tabella_l4o() {
    static const QHash<QString, QString> t = [] {
        static const char* righe[][2] = {
            {"call", "callsign"},
            {"qso_date", "qsodate startdate"},
            {"time_on", "timeon starttime"},
            {"time_off", "timeoff endtime"},
            {"band", "band"},
            {"band_rx", "bandrx"},
            {"freq", "freq frequency"},
            {"freq_rx", "freqrx"},
            {"mode", "mode"},
            {"submode", "submode"},
            {"rst_sent", "rstsent rst_sent rstsnt"},
            {"rst_rcvd", "rstrcvd rst_rcvd rstrcv"},
            {"name", "name"},
            {"qth", "qth"},
            {"gridsquare", "gridsquare grid locator"},
            {"country", "country"},
            {"dxcc", "dxcc"},
            {"cqz", "cqz cqzone"},
            {"ituz", "ituz ituzone"},
            {"cont", "cont continent"},
            {"iota", "iota"},
            {"sota_ref", "sota_ref sotaref sota"},
            {"pota_ref", "pota_ref potaref pota"},
            {"state", "state"},
            {"cnty", "cnty county"},
            {"comment", "comment comments notes"},
            {"qsl_sent", "qslsent qsl_sent"},
            {"qsl_rcvd", "qslrcvd qsl_rcvd"},
            {"qslsdate", "qslsdate"},
            {"qslrdate", "qslrdate"},
            {"qsl_via", "qslvia qsl_via"},
            {"lotw_qsl_sent", "lotwqslsent lotw_qsl_sent"},
            {"lotw_qsl_rcvd", "lotwqslrcvd lotw_qsl_rcvd"},
            {"lotw_qslsdate", "lotwqslsdate"},
            {"lotw_qslrdate", "lotwqslrdate"},
            {"eqsl_qsl_sent", "eqslqslsent eqsl_qsl_sent"},
            {"eqsl_qsl_rcvd", "eqslqslrcvd eqsl_qsl_rcvd"},
            {"eqsl_qslsdate", "eqslqslsdate"},
            {"eqsl_qslrdate", "eqslqslrdate"},
            {"sat_name", "satname sat_name"},
            {"prop_mode", "propmode prop_mode"},
            {"tx_pwr", "txpwr tx_pwr power"},
            {"operator", "operator"},
            {"my_gridsquare", "mygridsquare my_gridsquare"},
            {"station_callsign", "stationcallsign station_callsign"},
            {"contest_id", "contestid contest_id"},
            {"srx", "srx"},
            {"stx", "stx"},
            {"srx_string", "srxstring"},
            {"stx_string", "stxstring"},
            {"email", "email"},
            {"address", "address"},
            {"age", "age"},
            {"sig", "sig"},
            {"sig_info", "siginfo sig_info"},
            {"arrl_sect", "arrlsect arrl_sect"},
        };
        QHash<QString, QString> m;
        for (const auto& r : righe)
            for (const QString& n : QString::fromLatin1(r[1]).split(u' ')) m.insert(n, QString::fromLatin1(r[0]));
        return m;
    }();
    return t;
}

const QHash<QString, QString>& tabella_hrd() {
    static const QHash<QString, QString> t = [] {
        static const char* righe[][2] = {
            {"col_call", "call"},
            {"col_qso_date", "qso_date"},
            {"col_time_on", "time_on"},
            {"col_time_off", "time_off"},
            {"col_band", "band"},
            {"col_band_rx", "band_rx"},
            {"col_freq", "freq"},
            {"col_freq_rx", "freq_rx"},
            {"col_mode", "mode"},
            {"col_submode", "submode"},
            {"col_rst_sent", "rst_sent"},
            {"col_rst_rcvd", "rst_rcvd"},
            {"col_name", "name"},
            {"col_qth", "qth"},
            {"col_gridsquare", "gridsquare"},
            {"col_country", "country"},
            {"col_dxcc", "dxcc"},
            {"col_cqz", "cqz"},
            {"col_ituz", "ituz"},
            {"col_cont", "cont"},
            {"col_iota", "iota"},
            {"col_sota_ref", "sota_ref"},
            {"col_pota_ref", "pota_ref"},
            {"col_state", "state"},
            {"col_comment", "comment"},
            {"col_qsl_sent", "qsl_sent"},
            {"col_qsl_rcvd", "qsl_rcvd"},
            {"col_qsl_sent_date", "qslsdate"},
            {"col_qsl_rcvd_date", "qslrdate"},
            {"col_qsl_via", "qsl_via"},
            {"col_lotw_qsl_sent", "lotw_qsl_sent"},
            {"col_lotw_qsl_rcvd", "lotw_qsl_rcvd"},
            {"col_lotw_qslsdate", "lotw_qslsdate"},
            {"col_lotw_qslrdate", "lotw_qslrdate"},
            {"col_eqsl_qsl_sent", "eqsl_qsl_sent"},
            {"col_eqsl_qsl_rcvd", "eqsl_qsl_rcvd"},
            {"col_eqsl_qslsdate", "eqsl_qslsdate"},
            {"col_eqsl_qslrdate", "eqsl_qslrdate"},
            {"col_sat_name", "sat_name"},
            {"col_prop_mode", "prop_mode"},
            {"col_tx_pwr", "tx_pwr"},
            {"col_operator", "operator"},
            {"col_my_gridsquare", "my_gridsquare"},
            {"col_station_callsign", "station_callsign"},
            {"col_contest_id", "contest_id"},
            {"col_srx", "srx"},
            {"col_stx", "stx"},
            {"col_cnty", "cnty"},
        };
        QHash<QString, QString> m;
        for (const auto& r : righe) m.insert(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
        return m;
    }();
    return t;
}

bool campo_data(const QString& f) {
    static const QSet<QString> d = {QStringLiteral("qso_date"),      QStringLiteral("qslsdate"),
                                    QStringLiteral("qslrdate"),      QStringLiteral("lotw_qslsdate"),
                                    QStringLiteral("lotw_qslrdate"), QStringLiteral("eqsl_qslsdate"),
                                    QStringLiteral("eqsl_qslrdate")};
    return d.contains(f);
}
bool campo_ora(const QString& f) { return f == u"time_on" || f == u"time_off"; }
bool campo_banda(const QString& f) { return f == u"band" || f == u"band_rx"; }

QString solo_le_cifre(QStringView s, int max) {
    QString out;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') out += c;
    return out.left(max);
}

// All rows of a table, with its column names. The table name comes from the
// file: it is checked against the schema and quoted.
struct TabellaLetta {
    QStringList colonne;
    std::vector<std::vector<std::optional<QString>>> righe;
};

TabellaLetta leggi_tabella(Connessione& c, const QString& tabella) {
    TabellaLetta t;
    t.colonne = c.colonne(tabella);
    Istruzione s = c.prepara(QStringLiteral("SELECT * FROM %1").arg(quota_identificatore(tabella)));
    const int n = s.numero_colonne();
    while (s.passo()) {
        std::vector<std::optional<QString>> r(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (!s.nullo(i)) r[size_t(i)] = s.testo(i);
        t.righe.push_back(std::move(r));
    }
    return t;
}

// The records of a table's rows: each column through its field (empty: passed
// over), null and blank values passed over, dates, times and bands put in
// their ADIF form; a record without a call is dropped. `log4om` adds that
// program's rules: a date is read before its time ("T" or a blank), the time
// of a date-time becomes `time_on` when none came before, and the first
// non-empty `time_on` is kept.
QsoList righe_in_record(const TabellaLetta& t, const QStringList& campo_col, bool log4om) {
    static const QRegularExpression re_ora(QStringLiteral("[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?"));
    QsoList out;
    for (const auto& riga : t.righe) {
        QsoPtr q = nuovo_qso();
        for (qsizetype i = 0; i < campo_col.size(); ++i) {
            const QString& campo = campo_col[i];
            if (campo.isEmpty() || !riga[size_t(i)]) continue;
            QString v = riga[size_t(i)]->trimmed();
            if (v.isEmpty()) continue;
            if (log4om && campo == u"qso_date") {
                const auto m = re_ora.match(v);
                if (m.hasMatch() && !q->contiene(u"time_on"))
                    q->set(u"time_on", m.captured(1) + m.captured(2) + m.captured(3));
            }
            if (campo_data(campo)) {
                QStringView d(v);
                if (log4om) {
                    if (const auto p = d.indexOf(u'T'); p >= 0) d = d.left(p);
                    if (const auto p = d.indexOf(u' '); p >= 0) d = d.left(p);
                }
                v = solo_le_cifre(d, 8);
                if (v.size() != 8) continue;
            } else if (campo_ora(campo)) {
                v = solo_le_cifre(v, 6);
                if (v.isEmpty()) continue;
            } else if (campo_banda(campo)) {
                v = v.toLower();
            }
            if (log4om && campo == u"time_on" && !q->vista(u"time_on").isEmpty()) continue;
            q->set(campo, v);
        }
        if (!q->vista(campi::CALL).isEmpty()) out.append(std::move(q));
    }
    return out;
}

// The chosen table read whole, the connection closed, and its rows turned
// into records through the fields that `campi_di` gives its columns.
void completa_lettura(LetturaDb& r, Connessione& c, const std::optional<QString>& scelta, bool log4om,
                      const std::function<QStringList(const QStringList&)>& campi_di) {
    if (!scelta) {
        r.stato = LetturaDb::Stato::NessunaTabella;
        return;
    }
    r.tabella = *scelta;
    const TabellaLetta t = leggi_tabella(c, *scelta);
    c.chiudi();
    r.colonne = t.colonne;
    r.righe = qint64(t.righe.size());
    r.qsos = righe_in_record(t, campi_di(t.colonne), log4om);
    if (r.qsos.isEmpty()) r.stato = LetturaDb::Stato::NessunQso;
}

}  // namespace

QString norm_key_l4o(const QString& colonna) {
    QString k = colonna.toLower();
    for (const char* p : {"col_", "app_log4om_", "log4om_", "l4o_"}) {
        const QLatin1String pre(p);
        if (k.startsWith(pre)) k = k.mid(pre.size());
    }
    return k;
}

std::optional<QString> trova_col_call(const QStringList& colonne) {
    for (const char* c : {"call", "callsign", "col_call", "dxcall", "dx_call"})
        if (colonne.contains(QLatin1String(c))) return QString::fromLatin1(c);
    return std::nullopt;
}

QString campo_l4o(const QString& n) { return tabella_l4o().value(n); }
QString campo_hrd(const QString& n) { return tabella_hrd().value(n); }

LetturaDb leggi_log4om(const QString& path) {
    LetturaDb r;
    Connessione c = Connessione::sola_lettura(path);
    const QStringList tabelle = c.tabelle();
    std::optional<QString> scelta;
    qint64 righe_scelta = -1;
    for (const QString& t : tabelle) {
        try {
            QStringList minuscole;
            for (const QString& col : c.colonne(t)) minuscole << col.toLower();
            const auto call = trova_col_call(minuscole);
            qint64 n = 0;
            try {
                Istruzione s = c.prepara(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quota_identificatore(t)));
                if (s.passo()) n = s.intero(0);
            } catch (const ErroreSqlite&) {
                nota_eccezione(zok_log(), "row count of a table being imported");
                n = 0;
            }
            r.diagnosi << QStringLiteral("  %1: %2 righe, %3 colonne").arg(t).arg(n).arg(minuscole.size()) +
                              (call ? QStringLiteral(" [call=%1]").arg(*call) : QStringLiteral(" [no call]"));
            if (call && n > righe_scelta) {
                scelta = t;
                righe_scelta = n;
            }
        } catch (const ErroreSqlite&) {
            nota_eccezione(zok_log(), "columns of a table being imported");
        }
    }
    completa_lettura(r, c, scelta, true, [](const QStringList& colonne) {
        QStringList minuscole;
        for (const QString& col : colonne) minuscole << col.toLower();
        const QString col_call = trova_col_call(minuscole).value_or(QString());
        QStringList campo_col;
        for (const QString& col : minuscole)
            campo_col << (col == col_call ? QStringLiteral("call") : campo_l4o(norm_key_l4o(col)));
        return campo_col;
    });
    return r;
}

LetturaDb leggi_hrd(const QString& path) {
    LetturaDb r;
    Connessione c = Connessione::sola_lettura(path);
    const QStringList tabelle = c.tabelle();
    r.diagnosi = tabelle;
    std::optional<QString> scelta;
    for (const QString& t : tabelle)
        if (t.toUpper().contains(QLatin1String("CONTACTS"))) {
            scelta = t;
            break;
        }
    completa_lettura(r, c, scelta, false, [](const QStringList& colonne) {
        QStringList campo_col;
        for (const QString& col : colonne) campo_col << campo_hrd(col.toLower());
        return campo_col;
    });
    return r;
}

}  // namespace zok
