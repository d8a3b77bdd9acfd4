#include "utils/editor_vecchio.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace zok {

const QList<ColonnaPreferita>& colonne_preferite() {
    static const QList<ColonnaPreferita> c{
        {"call", 80},          {"qso_date", 80},      {"time_on", 60},       {"time_off", 60},
        {"band", 50},          {"freq", 80},          {"mode", 60},          {"submode", 60},
        {"rst_sent", 55},      {"rst_rcvd", 55},      {"country", 110},      {"gridsquare", 80},
        {"cqz", 40},           {"ituz", 40},          {"cont", 40},          {"station_callsign", 100},
        {"operator", 80},      {"my_gridsquare", 80}, {"qsl_sent", 60},      {"qsl_rcvd", 60},
        {"qslsdate", 80},      {"lotw_qsl_sent", 70}, {"lotw_qsl_rcvd", 80}, {"lotw_qslsdate", 90},
        {"lotw_qslrdate", 90}, {"eqsl_qsl_sent", 70}, {"eqsl_qsl_rcvd", 80}, {"sat_name", 80},
        {"sat_mode", 70},      {"prop_mode", 70},     {"name", 90},          {"comment", 140},
        {"notes", 140},        {"tx_pwr", 60},        {"distance", 70},
    };
    return c;
}

QStringList colonne_editor(const QsoList& log) {
    // One pass over the field ids of the log, then their names.
    std::vector<char> visto;
    QSet<QString> nomi;
    for (const QsoPtr& q : log) {
        if (!q) continue;
        for (int i = 0; i < q->size(); ++i) {
            const CampoId id = q->id_at(i);
            if (id >= visto.size()) visto.resize(size_t(id) + 1, 0);
            if (visto[id]) continue;
            visto[id] = 1;
            nomi.insert(campi::nome(id).toLower());
        }
    }
    for (const char* h : {"adif_ver", "programid", "programversion", "created_timestamp"})
        nomi.remove(QString::fromLatin1(h));
    QStringList out;
    for (const ColonnaPreferita& p : colonne_preferite()) {
        const QString n = QString::fromLatin1(p.campo);
        if (nomi.remove(n)) out << n;
    }
    QStringList resto(nomi.begin(), nomi.end());
    resto.sort();
    return out + resto;
}

QString intestazione_editor(const QString& colonna) { return colonna.toUpper().replace(u'_', u' '); }

int larghezza_editor(const QString& colonna) {
    for (const ColonnaPreferita& p : colonne_preferite())
        if (colonna == QLatin1String(p.campo)) return p.larghezza;
    return std::max(60, int(colonna.size()) * 8);
}

namespace {
int indice_campo(const QsoRecord& q, const QString& colonna) {
    for (int i = 0; i < q.size(); ++i)
        if (q.nome_at(i).compare(colonna, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
}  // namespace

QString cella_editor(const QsoRecord& q, const QString& colonna) {
    // The usual case: the record holds the name in lower case.
    CampoId id;
    if (campi::trova(colonna, id) && q.contiene(colonna)) return q.vista(id).trimmed().toString();
    const int i = indice_campo(q, colonna);
    return i < 0 ? QString() : q.valore_at(i).trimmed().toString();
}

void scrivi_campo_editor(QsoRecord& q, const QString& colonna, const QString& valore) {
    // The usual case: the record holds the name in lower case.
    CampoId id;
    if (campi::trova(colonna, id))
        for (int k = 0; k < q.size(); ++k)
            if (q.id_at(k) == id) {
                q.set(id, valore);
                return;
            }
    const int i = indice_campo(q, colonna);
    q.set(i < 0 ? colonna.toLower() : q.nome_at(i), valore);
}

void ordina_righe_editor(QsoList& righe, const QString& colonna) {
    std::vector<std::pair<QString, QsoPtr>> chiavi;
    chiavi.reserve(size_t(righe.size()));
    for (const QsoPtr& q : std::as_const(righe)) chiavi.emplace_back(cella_editor(*q, colonna).toCaseFolded(), q);
    std::stable_sort(chiavi.begin(), chiavi.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < righe.size(); ++i) righe[i] = chiavi[size_t(i)].second;
}

}  // namespace zok
