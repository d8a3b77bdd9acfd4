#include "utils/duplicati.h"

#include "utils/data_utc.h"

#include <QSet>
#include <algorithm>

namespace zok {

namespace {

int due_cifre(QStringView s, qsizetype i) {
    const QChar a = s[i], b = s[i + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

}  // namespace

std::optional<qint64> _minuti_assoluti(const QsoRecord& q) {
    const auto giorni = giorni_da_data(q.vista(campi::QSO_DATE).trimmed());
    if (!giorni) return std::nullopt;
    QStringView t = q.vista(campi::TIME_ON).trimmed();
    QString riempito;
    if (t.size() < 4) {
        riempito = QString(4 - t.size(), u'0') + t.toString();
        t = riempito;
    }
    const int hh = due_cifre(t, 0), mm = due_cifre(t, 2);
    if (hh < 0 || mm < 0) return std::nullopt;
    return *giorni * 1440 + hh * 60 + mm;
}

int tolleranza_minuti(const QString& testo) {
    bool ok = false;
    const int v = testo.trimmed().toInt(&ok);
    return ok ? v : 1;
}

namespace {

QString maiuscolo(const QsoRecord& q, CampoId id) { return q.vista(id).trimmed().toString().toUpper(); }

QString chiave_fissa(const QsoRecord& q, const CriteriDuplicati& c) {
    QString k;
    k.reserve(32);
    if (c.call) k += maiuscolo(q, campi::CALL);
    k += u'\x1f';
    if (c.banda) k += maiuscolo(q, campi::BAND);
    k += u'\x1f';
    if (c.modo) k += maiuscolo(q, campi::MODE);
    return k;
}

}  // namespace

QList<GruppoDuplicati> cerca_duplicati(const QsoList& log, const CriteriDuplicati& c) {
    // Buckets in the order their first QSO appears in the log.
    QHash<QString, int> indice;
    indice.reserve(log.size());
    std::vector<QString> chiavi;
    auto secchio = [&](const QString& k) -> size_t {
        auto it = indice.constFind(k);
        if (it != indice.cend()) return size_t(*it);
        indice.insert(k, int(chiavi.size()));
        chiavi.push_back(k);
        return chiavi.size() - 1;
    };
    auto chiave_lista = [](const QString& k) { return k.split(u'\x1f'); };
    QList<GruppoDuplicati> gruppi;

    if (c.tolleranza) {
        std::vector<std::vector<std::pair<qint64, QsoPtr>>> con_inizio;
        for (const QsoPtr& q : log) {
            if (!q) continue;
            const size_t b = secchio(chiave_fissa(*q, c));
            if (b >= con_inizio.size()) con_inizio.resize(b + 1);
            if (const auto m = _minuti_assoluti(*q)) con_inizio[b].emplace_back(*m, q);
        }
        for (size_t b = 0; b < con_inizio.size(); ++b) {
            auto& v = con_inizio[b];
            std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            QsoList cluster;
            qint64 ultimo = 0;
            auto chiudi = [&] {
                if (cluster.size() >= 2) gruppi.append({chiave_lista(chiavi[b]), cluster});
                cluster.clear();
            };
            for (const auto& [m, q] : v) {
                if (cluster.isEmpty() || m - ultimo > qint64(c.minuti)) chiudi();
                cluster << q;
                ultimo = m;
            }
            chiudi();
        }
        return gruppi;
    }

    std::vector<QsoList> secchi;
    for (const QsoPtr& q : log) {
        if (!q) continue;
        QString k = chiave_fissa(*q, c);
        if (c.data) k += u'\x1f' + q->vista(campi::QSO_DATE).trimmed().toString();
        const size_t b = secchio(k);
        if (b >= secchi.size()) secchi.resize(b + 1);
        secchi[b] << q;
    }
    for (size_t b = 0; b < secchi.size(); ++b)
        if (secchi[b].size() >= 2) gruppi.append({chiave_lista(chiavi[b]), secchi[b]});
    return gruppi;
}

QString id_riga_dup(int gruppo, int posizione) {
    return u'g' + QString::number(gruppo) + u'_' + QString::number(posizione);
}

QStringList celle_dup(const QsoRecord& q, int gruppo) {
    QString data = q.get(campi::QSO_DATE);
    if (data.size() == 8) data = data.mid(6, 2) + u'/' + data.mid(4, 2) + u'/' + data.left(4);
    QString ora = q.get(campi::TIME_ON);
    if (ora.size() >= 4) ora = ora.left(2) + u':' + ora.mid(2, 2);
    return {u'#' + QString::number(gruppo + 1),
            data,
            ora,
            q.get(campi::CALL).toUpper(),
            q.get(campi::BAND).toUpper(),
            q.get(campi::MODE).toUpper(),
            q.get(u"rst_sent"),
            q.get(u"rst_rcvd"),
            q.get(u"country").toUpper()};
}

RecordTolti togli_record(QsoList& lista, const QSet<const QsoRecord*>& via) {
    RecordTolti out;
    if (via.isEmpty()) return out;
    QsoList resto;
    resto.reserve(lista.size());
    const QsoRecord* ultimo_rimasto = nullptr;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QsoPtr& q = lista[i];
        if (via.contains(q.get())) {
            out.voci.push_back({q, ultimo_rimasto, i});
        } else {
            resto << q;
            ultimo_rimasto = q.get();
        }
    }
    lista = std::move(resto);
    return out;
}

bool stessa_lista(const RecordTolti& tolti, const QsoList& lista) {
    QSet<const QsoRecord*> cercati;
    for (const RecordTolti::Voce& v : tolti.voci)
        if (v.dopo) cercati.insert(v.dopo);
    if (cercati.isEmpty()) return true;
    for (const QsoPtr& q : lista)
        if (cercati.contains(q.get())) return true;
    return false;
}

void rimetti_record(QsoList& lista, const RecordTolti& tolti) {
    if (tolti.voci.empty()) return;
    QSet<const QsoRecord*> presenti;
    presenti.reserve(lista.size());
    for (const QsoPtr& q : std::as_const(lista)) presenti.insert(q.get());
    // The records to put back after each predecessor still in the list.
    QHash<const QsoRecord*, QsoList> dopo;
    QsoList in_testa;
    std::vector<const RecordTolti::Voce*> orfani;
    for (const RecordTolti::Voce& v : tolti.voci) {
        if (!v.qso || presenti.contains(v.qso.get())) continue;
        if (!v.dopo)
            in_testa << v.qso;
        else if (presenti.contains(v.dopo))
            dopo[v.dopo] << v.qso;
        else
            orfani.push_back(&v);
    }
    QsoList nuova;
    nuova.reserve(lista.size() + qsizetype(tolti.voci.size()));
    nuova << in_testa;
    for (const QsoPtr& q : std::as_const(lista)) {
        nuova << q;
        auto it = dopo.constFind(q.get());
        if (it != dopo.cend()) nuova << *it;
    }
    for (const RecordTolti::Voce* v : orfani) nuova.insert(std::min(v->indice, nuova.size()), v->qso);
    lista = std::move(nuova);
}

}  // namespace zok
