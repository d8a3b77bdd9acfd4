#include "utils/statistiche.h"

#include <QHash>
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

// A set of distinct texts held as views; values that had to be normalised are
// kept alive in `copie` (a deque never moves its elements).
class InsiemeTesti {
public:
    void aggiungi(QStringView grezzo) {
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
    std::unordered_set<QStringView, HashVista> m_set;
    std::deque<QString> m_copie;
};

bool data_ricevuta(QStringView d) {
    d = d.trimmed();
    return !d.isEmpty() && d != u"00000000";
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

bool confermato_lotw(const QsoRecord& q) {
    QString tmp;
    const QStringView r = maiuscolo_pulito(q.vista(C_LOTW_RCVD), tmp);
    if (r == u"Y" || r == u"V") return true;
    return r.isEmpty() && data_ricevuta(q.vista(C_LOTW_DATA));
}

bool confermato_eqsl(const QsoRecord& q) {
    QString tmp;
    const QStringView r = maiuscolo_pulito(q.vista(C_EQSL_RCVD), tmp);
    if (r == u"Y") return true;
    return r.isEmpty() && data_ricevuta(q.vista(C_EQSL_DATA));
}

LogStatistics calcola_statistiche(const QsoList& qsos) {
    LogStatistics s;
    s.qso = int(qsos.size());
    InsiemeTesti paesi, bande;
    for (const QsoPtr& q : qsos) {
        paesi.aggiungi(q->vista(C_COUNTRY));
        bande.aggiungi(q->vista(campi::BAND));
        if (confermato_lotw(*q)) ++s.lotw_confermati;
        if (confermato_eqsl(*q)) ++s.eqsl_confermati;
    }
    s.dxcc = paesi.size();
    s.bande = bande.size();
    return s;
}

QSet<QString> campi_presenti(const QsoList& qsos) {
    std::vector<char> visto;
    QSet<QString> out;
    for (const QsoPtr& q : qsos) {
        const int n = q->size();
        for (int i = 0; i < n; ++i) {
            const CampoId id = q->id_at(i);
            if (id < visto.size() && visto[id]) continue;
            if (q->valore_at(i).trimmed().isEmpty()) continue;
            if (visto.size() <= id) visto.resize(size_t(id) + 1, 0);
            visto[id] = 1;
            out.insert(campi::nome(id).toLower());
        }
    }
    return out;
}

QStringList valori_distinti(const QsoList& qsos, CampoId campo, bool solo_sat) {
    InsiemeTesti set;
    for (const QsoPtr& q : qsos) {
        if (solo_sat && !e_prop_sat(q->vista(C_PROP_MODE))) continue;
        set.aggiungi(q->vista(campo));
    }
    return set.ordinati();
}

}  // namespace zok
