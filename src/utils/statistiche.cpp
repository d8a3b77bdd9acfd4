#include "utils/statistiche.h"

#include "config_dxcc.h"

#include <QHash>
#include <array>
#include <deque>
#include <vector>
#include <unordered_set>

namespace zok {

namespace {

const CampoId C_COUNTRY = campi::id(u"country");
const CampoId C_LOTW_RCVD = campi::id(u"lotw_qsl_rcvd");
const CampoId C_LOTW_DATA = campi::id(u"lotw_qslrdate");
const CampoId C_EQSL_RCVD = campi::id(u"eqsl_qsl_rcvd");
const CampoId C_EQSL_DATA = campi::id(u"eqsl_qslrdate");
const CampoId C_PROP_MODE = campi::id(u"prop_mode");

struct HashVista {
    size_t operator()(QStringView v) const noexcept { return size_t(qHash(v)); }
};

// A set of distinct texts (trimmed, upper case) held as views. Raw values seen
// before are skipped at once, so a log of a few distinct values costs one hash
// lookup a record; normalised copies live in `copie` (a deque never moves them).
class InsiemeTesti {
public:
    void aggiungi(QStringView grezzo) {
        if (grezzo.isEmpty()) return;
        // Most values repeat: a small direct-mapped cache of values seen
        // answers before any hashing.
        const size_t k = (size_t(grezzo.size()) * 31u + grezzo.front().unicode() * 7u + grezzo.back().unicode()) & 255u;
        if (m_recenti[k] == grezzo) return;
        m_recenti[k] = grezzo;
        if (!m_grezzi.insert(grezzo).second) return;
        QString tmp;
        const QStringView v = maiuscolo_pulito(grezzo, tmp);
        if (v.isEmpty()) return;
        if (tmp.isEmpty()) {
            m_set.insert(v);
        } else if (!m_set.count(v)) {
            m_copie.push_back(std::move(tmp));
            m_set.insert(QStringView(m_copie.back()));
        }
    }
    int size() const { return int(m_set.size()); }
    QStringList ordinati() const {
        QStringList out;
        out.reserve(int(m_set.size()));
        for (QStringView v : m_set) out << v.toString();
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::array<QStringView, 256> m_recenti{};
    std::unordered_set<QStringView, HashVista> m_grezzi;
    std::unordered_set<QStringView, HashVista> m_set;
    std::deque<QString> m_copie;
};

bool data_ricevuta(QStringView d) {
    d = d.trimmed();
    return !d.isEmpty() && d != u"00000000";
}

bool non_vuoto(QStringView v) {
    for (QChar c : v)
        if (!c.isSpace()) return true;
    return false;
}


}  // namespace

bool e_prop_sat(QStringView prop) {
    // No upper-casing can turn more than three characters into "SAT".
    return prop.size() <= 3 && prop.toString().toUpper() == u"SAT";
}

QStringView maiuscolo_pulito(QStringView v, QString& appoggio) {
    v = v.trimmed();
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || u >= 0x80) {
            appoggio = v.toString().toUpper();
            return appoggio;
        }
    }
    return v;
}

bool conferma_lotw(QStringView rcvd, QStringView data) {
    QString tmp;
    const QStringView r = maiuscolo_pulito(rcvd, tmp);
    if (r == u"Y" || r == u"V") return true;
    return r.isEmpty() && data_ricevuta(data);
}

bool conferma_eqsl(QStringView rcvd, QStringView data) {
    QString tmp;
    const QStringView r = maiuscolo_pulito(rcvd, tmp);
    if (r == u"Y") return true;
    return r.isEmpty() && data_ricevuta(data);
}

bool confermato_lotw(const QsoRecord& q) { return conferma_lotw(q.vista(C_LOTW_RCVD), q.vista(C_LOTW_DATA)); }
bool confermato_eqsl(const QsoRecord& q) { return conferma_eqsl(q.vista(C_EQSL_RCVD), q.vista(C_EQSL_DATA)); }

// The fields read, by role.
enum { PAESE, BANDA, MODO, SAT, PROP, L_RCVD, L_DATA, E_RCVD, E_DATA, N_RUOLI };

struct RaccoltaPanoramica::Stato {
    bool con_liste;
    PanoramicaLista p;
    std::vector<signed char> ruolo;  // field id -> role
    std::vector<char> visto;         // field id -> seen with data
    InsiemeTesti paesi, bande, modi, satelliti;
};

RaccoltaPanoramica::RaccoltaPanoramica(bool con_liste) : m(std::make_unique<Stato>()) {
    m->con_liste = con_liste;
    const CampoId id_ruolo[N_RUOLI] = {C_COUNTRY,   campi::BAND, campi::MODE, campi::id(u"sat_name"), C_PROP_MODE,
                                      C_LOTW_RCVD, C_LOTW_DATA, C_EQSL_RCVD, C_EQSL_DATA};
    for (int r = 0; r < N_RUOLI; ++r) {
        if (m->ruolo.size() <= id_ruolo[r]) m->ruolo.resize(size_t(id_ruolo[r]) + 1, -1);
        m->ruolo[id_ruolo[r]] = static_cast<signed char>(r);
    }
}

RaccoltaPanoramica::~RaccoltaPanoramica() = default;

void RaccoltaPanoramica::aggiungi(const QsoRecord& q) {
    Stato& s = *m;
    ++s.p.stat.totale;
    // One pass over the record's fields gathers everything.
    QStringView val[N_RUOLI];
    const int n = q.size();
    const signed char* ruolo = s.ruolo.data();
    const size_t n_ruolo = s.ruolo.size();
    for (int i = 0; i < n; ++i) {
        const CampoId id = q.id_at(i);
        if (id < n_ruolo && ruolo[id] >= 0) val[ruolo[id]] = q.valore_at(i);
        if (id < s.visto.size() && s.visto[id]) continue;
        if (!non_vuoto(q.valore_at(i))) continue;
        if (s.visto.size() <= id) s.visto.resize(size_t(id) + 1, 0);
        s.visto[id] = 1;
        s.p.campi.insert(campi::nome(id).toLower());
    }
    s.paesi.aggiungi(val[PAESE]);
    s.bande.aggiungi(val[BANDA]);
    if (conferma_lotw(val[L_RCVD], val[L_DATA])) ++s.p.stat.lotw_confermati;
    if (conferma_eqsl(val[E_RCVD], val[E_DATA])) ++s.p.stat.eqsl_confermati;
    if (s.con_liste) {
        s.modi.aggiungi(val[MODO]);
        if (!val[SAT].isEmpty() && e_prop_sat(val[PROP])) s.satelliti.aggiungi(val[SAT]);
    }
}

PanoramicaLista RaccoltaPanoramica::fine() {
    Stato& s = *m;
    s.p.stat.dxcc = s.paesi.size();
    s.p.stat.bande = s.bande.size();
    if (s.con_liste) {
        s.p.bande = s.bande.ordinati();
        s.p.modi = s.modi.ordinati();
        s.p.satelliti_sat = s.satelliti.ordinati();
    }
    return std::move(s.p);
}

PanoramicaLista panoramica(const QsoList& qsos, bool con_liste) {
    RaccoltaPanoramica r(con_liste);
    for (const QsoPtr& q : qsos) r.aggiungi(*q);
    return r.fine();
}

namespace {

const CampoId C_CONT = campi::id(u"cont");
const CampoId C_STATE = campi::id(u"state");
const CampoId C_SAT_NAME = campi::id(u"sat_name");
const CampoId C_SUBMODE = campi::id(u"submode");

// Continent codes: the six a QSO's cont may give, then AN and Altri.
constexpr int N_CONT = 8, ALTRI = 7;
const char16_t* const CODICI_CONT[N_CONT] = {u"EU", u"NA", u"SA", u"AS", u"AF", u"OC", u"AN", u"Altri"};

int codice_cont_accettato(QStringView cont_norm) {
    for (int i = 0; i < 6; ++i)
        if (cont_norm == QStringView(CODICI_CONT[i])) return i;
    return -1;
}

int codice_da_tabella(QStringView paese_norm) {
    if (paese_norm.isEmpty()) return ALTRI;
    const QLatin1StringView c = continente_da_mappa(paese_norm);
    for (int i = 0; i < 7; ++i)
        if (c == QStringView(CODICI_CONT[i])) return i;
    return ALTRI;
}

// Raw field values to the index of their normalised (trimmed, upper case)
// text in a first-seen list; -1 for a blank value. Raw values repeat, so each
// is normalised once.
class IndiceGrezzi {
public:
    template <class Nuovo>
    int trova(QStringView grezzo, Nuovo&& nuovo) {
        const auto it = m_grezzi.find(grezzo);
        if (it != m_grezzi.end()) return it->second;
        QString tmp;
        const QStringView v = maiuscolo_pulito(grezzo, tmp);
        const int i = v.isEmpty() ? -1 : nuovo(v.toString());
        m_grezzi.emplace(grezzo, i);
        return i;
    }

private:
    std::unordered_map<QStringView, int, HashVista> m_grezzi;
};

template <class V>
int indice_o_nuovo(MappaOrdinata<V>& m, const QString& k) {
    const int i = m.indice(k);
    if (i >= 0) return i;
    m[k];
    return m.size() - 1;
}

enum { S_PAESE, S_BANDA, S_MODO, S_CONT, S_LR, S_LD, S_ER, S_ED, S_N };

}  // namespace

LogStatistics calcola_statistiche(const QsoList& qsos) {
    LogStatistics st;
    st.totale = int(qsos.size());
    std::vector<signed char> ruolo;
    const CampoId id_ruolo[S_N] = {C_COUNTRY, campi::BAND, campi::MODE, C_CONT,
                                   C_LOTW_RCVD, C_LOTW_DATA, C_EQSL_RCVD, C_EQSL_DATA};
    for (int r = 0; r < S_N; ++r) {
        if (ruolo.size() <= id_ruolo[r]) ruolo.resize(size_t(id_ruolo[r]) + 1, -1);
        ruolo[id_ruolo[r]] = static_cast<signed char>(r);
    }
    IndiceGrezzi paesi, bande, modi, cont;
    std::vector<int> cont_tabella;     // country index -> continent code by the table
    std::vector<int> cont_paese;       // country index -> continent code of its last QSO
    int pos_cont[N_CONT];              // continent code -> index in ripartizione_continenti
    std::fill(std::begin(pos_cont), std::end(pos_cont), -1);
    int cont_senza_paese[N_CONT + 1];  // cont index (or -1) without a country, cached
    std::fill(std::begin(cont_senza_paese), std::end(cont_senza_paese), -2);
    std::unordered_set<std::uint64_t> bande_paese, modi_paese;
    std::vector<int> conta_bande, conta_modi;

    for (const QsoPtr& qp : qsos) {
        const QsoRecord& q = *qp;
        QStringView val[S_N];
        for (int i = 0, n = q.size(); i < n; ++i) {
            const CampoId id = q.id_at(i);
            if (id < ruolo.size() && ruolo[id] >= 0) val[ruolo[id]] = q.valore_at(i);
        }
        const int p = paesi.trova(val[S_PAESE], [&](const QString& k) {
            const int i = indice_o_nuovo(st.dxcc_dettaglio, k);
            if (size_t(i) >= cont_tabella.size()) {
                cont_tabella.resize(size_t(i) + 1, ALTRI);
                cont_paese.resize(size_t(i) + 1, -1);
            }
            cont_tabella[size_t(i)] = codice_da_tabella(k);
            return i;
        });
        const int b = bande.trova(val[S_BANDA], [&](const QString& k) {
            const int i = indice_o_nuovo(st.ripartizione_bande, k);
            conta_bande.resize(size_t(st.ripartizione_bande.size()), 0);
            return i;
        });
        const int m = modi.trova(val[S_MODO], [&](const QString& k) {
            const int i = indice_o_nuovo(st.ripartizione_modi, k);
            conta_modi.resize(size_t(st.ripartizione_modi.size()), 0);
            return i;
        });
        const int c = cont.trova(val[S_CONT], [&](const QString& k) { return codice_cont_accettato(k); });
        if (b >= 0) ++conta_bande[size_t(b)];
        if (m >= 0) ++conta_modi[size_t(m)];
        const int codice = c >= 0 ? c : (p >= 0 ? cont_tabella[size_t(p)] : ALTRI);
        if (pos_cont[codice] < 0) pos_cont[codice] = indice_o_nuovo(st.ripartizione_continenti, QString::fromUtf16(CODICI_CONT[codice]));
        ++st.ripartizione_continenti.valore_at(pos_cont[codice]);
        const bool lotw = conferma_lotw(val[S_LR], val[S_LD]);
        const bool eqsl = conferma_eqsl(val[S_ER], val[S_ED]);
        st.lotw_confermati += lotw;
        st.eqsl_confermati += eqsl;
        if (p >= 0) {
            CountryDetail& d = st.dxcc_dettaglio.valore_at(p);
            ++d.qso;
            d.lotw += lotw;
            d.eqsl += eqsl;
            cont_paese[size_t(p)] = codice;
            if (b >= 0) bande_paese.insert((std::uint64_t(p) << 32) | std::uint32_t(b));
            if (m >= 0) modi_paese.insert((std::uint64_t(p) << 32) | std::uint32_t(m));
        }
    }
    for (int i = 0; i < st.ripartizione_bande.size(); ++i) st.ripartizione_bande.valore_at(i) = conta_bande[size_t(i)];
    for (int i = 0; i < st.ripartizione_modi.size(); ++i) st.ripartizione_modi.valore_at(i) = conta_modi[size_t(i)];
    for (int i = 0; i < st.dxcc_dettaglio.size(); ++i)
        if (cont_paese[size_t(i)] >= 0)
            st.dxcc_dettaglio.valore_at(i).continente = QString::fromUtf16(CODICI_CONT[cont_paese[size_t(i)]]);
    for (std::uint64_t k : bande_paese)
        st.dxcc_dettaglio.valore_at(int(k >> 32)).bande.insert(st.ripartizione_bande.chiave_at(int(k & 0xffffffffu)));
    for (std::uint64_t k : modi_paese)
        st.dxcc_dettaglio.valore_at(int(k >> 32)).modi.insert(st.ripartizione_modi.chiave_at(int(k & 0xffffffffu)));
    st.dxcc = st.dxcc_dettaglio.size();
    st.bande = st.ripartizione_bande.size();
    st.modi_distinti = st.ripartizione_modi.size();
    return st;
}

QString continente_qso(const QsoRecord& q) {
    QString t1, t2;
    const int c = codice_cont_accettato(maiuscolo_pulito(q.vista(C_CONT), t1));
    return QString::fromUtf16(CODICI_CONT[c >= 0 ? c : codice_da_tabella(maiuscolo_pulito(q.vista(C_COUNTRY), t2))]);
}

QString continente_export(const QsoRecord& q) {
    const QString c = continente_qso(q);
    return c == u"Altri" ? QString() : c;
}

namespace {

bool e_usa(QStringView paese_maiuscolo) {
    return paese_maiuscolo == u"USA" || paese_maiuscolo == u"UNITED STATES" ||
           paese_maiuscolo == u"UNITED STATES OF AMERICA";
}

QString esc(const QString& x) {
    QString out = x;
    out.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    out.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    out.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    return out;
}

// The first `n` characters (code points) of a text.
QString primi_caratteri(const QString& s, int n) {
    qsizetype i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}

const QString NOTA_APRI = QStringLiteral("<font color='#2B6CB0'><b>(");
const QString NOTA_CHIUDI = QStringLiteral(")</b></font>");

}  // namespace

QString _country_con_stato(const QsoRecord& q) {
    const QString paese = q.get(C_COUNTRY).trimmed();
    if (!e_usa(paese.toUpper())) return paese;
    const QString stato = q.get(C_STATE).trimmed().toUpper();
    return stato.isEmpty() ? QStringLiteral("USA") : QStringLiteral("USA (") + stato + u')';
}

FormatoColonna prepara_formato(const QString& tag) {
    static const std::pair<const char16_t*, int> tipi[] = {
        {u"QSO_DATE", FormatoColonna::DATA}, {u"TIME_ON", FormatoColonna::ORA},     {u"NAME", FormatoColonna::NOME},
        {u"BAND", FormatoColonna::BANDA},    {u"FREQ", FormatoColonna::BANDA},      {u"MODE", FormatoColonna::MODO},
        {u"CALL", FormatoColonna::MAIUSCOLO}, {u"GRIDSQUARE", FormatoColonna::MAIUSCOLO},
        {u"COUNTRY", FormatoColonna::PAESE}, {u"LOTW_QSL_RCVD", FormatoColonna::LOTW},
        {u"EQSL_QSL_RCVD", FormatoColonna::EQSL}};
    FormatoColonna f{FormatoColonna::ALTRO, campi::id(tag.toLower())};
    for (const auto& [t, k] : tipi)
        if (tag == QStringView(t)) f.tipo = k;
    return f;
}

QString _formatta_valore(const FormatoColonna& f, const QsoRecord& q, bool per_pdf) {
    const QStringView v = q.vista(f.id);
    auto e = [per_pdf](const QString& x) { return per_pdf ? esc(x) : x; };
    switch (f.tipo) {
    case FormatoColonna::DATA:
        if (v.size() == 8) return e(QString(v.mid(6, 2).toString()).append(u'/').append(v.mid(4, 2)).append(u'/').append(v.left(4)));
        break;
    case FormatoColonna::ORA:
        if (v.size() >= 4) return e(v.left(2).toString().append(u':').append(v.mid(2, 2)));
        break;
    case FormatoColonna::NOME:
        return e(primi_caratteri(v.toString(), 15));
    case FormatoColonna::BANDA: {
        const QString sat = q.vista(C_SAT_NAME).trimmed().toString().toUpper();
        if (!sat.isEmpty())
            return per_pdf ? esc(v.toString().toUpper()) + QStringLiteral("<br/>") + NOTA_APRI + esc(sat) + NOTA_CHIUDI
                           : v.toString().toUpper() + QStringLiteral(" (") + sat + u')';
        return e(v.toString().toUpper());
    }
    case FormatoColonna::MODO: {
        const QString modo = v.toString().toUpper();
        const QString sub = q.vista(C_SUBMODE).trimmed().toString().toUpper();
        if (!sub.isEmpty() && sub != modo)
            return per_pdf ? esc(modo) + u' ' + NOTA_APRI + esc(sub) + NOTA_CHIUDI : modo + QStringLiteral(" (") + sub + u')';
        return e(modo);
    }
    case FormatoColonna::MAIUSCOLO:
        return e(v.toString().toUpper());
    case FormatoColonna::PAESE: {
        const QString paese = v.toString().toUpper();
        if (e_usa(paese)) {
            const QString stato = q.vista(C_STATE).trimmed().toString().toUpper();
            return stato.isEmpty() ? QStringLiteral("USA") : QStringLiteral("USA (") + e(stato) + u')';
        }
        return e(paese);
    }
    case FormatoColonna::LOTW:
    case FormatoColonna::EQSL: {
        const bool ok = f.tipo == FormatoColonna::LOTW ? confermato_lotw(q) : confermato_eqsl(q);
        if (!per_pdf) return ok ? QStringLiteral("Y") : QStringLiteral("-");
        return ok ? QStringLiteral("<font color='green'><b>V</b></font>") : QStringLiteral("<font color='gray'>-</font>");
    }
    default:
        break;
    }
    return e(v.toString());
}

QString _formatta_valore(const QString& tag, const QsoRecord& q, bool per_pdf) {
    return _formatta_valore(prepara_formato(tag), q, per_pdf);
}

QSet<QString> campi_presenti(const QsoList& qsos) { return panoramica(qsos, false).campi; }

QStringList valori_distinti(const QsoList& qsos, CampoId campo, bool solo_sat) {
    InsiemeTesti set;
    for (const QsoPtr& q : qsos) {
        if (solo_sat && !e_prop_sat(q->vista(C_PROP_MODE))) continue;
        set.aggiungi(q->vista(campo));
    }
    return set.ordinati();
}

}  // namespace zok
