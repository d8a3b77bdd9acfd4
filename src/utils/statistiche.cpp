#include "utils/statistiche.h"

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
    ++s.p.stat.qso;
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

LogStatistics calcola_statistiche(const QsoList& qsos) { return panoramica(qsos, false).stat; }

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
