#include "net/lotw_align.h"

#include <algorithm>

#include "config.h"
#include "utils/adif_strict.h"

#include <QDate>
#include <QSet>
#include <QVarLengthArray>

namespace zok::lotw_align {

const QList<CampoLotw> CAMPI_LOTW = {
    {"dxcc", "Entità DXCC (n.)", "overwrite"},
    {"country", "Nome paese", "overwrite"},
    {"pfx", "Prefisso WPX", "overwrite"},
    {"cont", "Continente", "overwrite"},
    {"cqz", "Zona CQ", "overwrite"},
    {"ituz", "Zona ITU", "overwrite"},
    {"state", "Stato/Provincia", "overwrite"},
    {"cnty", "Contea (USACA)", "overwrite"},
    {"gridsquare", "Locator", "fill"},
    {"iota", "Riferimento IOTA", "fill"},
};

const QStringList _POLITICHE = {QStringLiteral("overwrite"), QStringLiteral("fill"), QStringLiteral("skip")};

const QList<RigaBanda> _FREQ_RANGES = {
    {0.1357, 0.1378, "2190M"}, {0.472, 0.479, "630M"},   {1.8, 2.0, "160M"},       {3.5, 4.0, "80M"},
    {5.0, 5.5, "60M"},         {7.0, 7.3, "40M"},        {10.1, 10.15, "30M"},     {14.0, 14.35, "20M"},
    {18.068, 18.168, "17M"},   {21.0, 21.45, "15M"},     {24.89, 24.99, "12M"},    {28.0, 29.7, "10M"},
    {50.0, 54.0, "6M"},        {70.0, 71.0, "4M"},       {144.0, 148.0, "2M"},     {222.0, 225.0, "1.25M"},
    {420.0, 450.0, "70CM"},    {902.0, 928.0, "33CM"},   {1240.0, 1300.0, "23CM"}, {2300.0, 2450.0, "13CM"},
    {3300.0, 3500.0, "9CM"},   {5650.0, 5925.0, "6CM"},  {10000.0, 10500.0, "3CM"},
};

Politiche politiche_default() {
    Politiche p;
    for (const CampoLotw& c : CAMPI_LOTW) p.insert(QString::fromLatin1(c.campo), QString::fromLatin1(c.politica));
    return p;
}

QStringList campi_default() {
    QStringList out;
    for (const CampoLotw& c : CAMPI_LOTW)
        if (qstrcmp(c.politica, "skip") != 0) out << QString::fromLatin1(c.campo);
    return out;
}

QString _norm_modo(const QString& modo, const QString& submode) {
    const QString m = modo.trimmed().toUpper();
    const QString s = submode.trimmed().toUpper();
    if (m == u"MFSK" && (s == u"FT4" || s == u"FT8" || s == u"FT2" || s == u"JS8" || s == u"VARA")) return s;
    if (m == u"USB" || m == u"LSB") return QStringLiteral("SSB");
    return m;
}

QString _banda_da_freq(const QString& freq) {
    QString t = freq;
    t.replace(u',', u'.');
    t = t.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const double mhz = t.toDouble(&ok);
    if (!ok) return {};
    for (const RigaBanda& r : _FREQ_RANGES)
        if (r.da <= mhz && mhz <= r.a) return QString::fromLatin1(r.banda);
    return {};
}

NomeRisolto NomeRisolto::di(const QString& nome) {
    NomeRisolto n;
    n.ha_basso = campi::trova(nome.toLower(), n.basso);
    n.ha_alto = campi::trova(nome.toUpper(), n.alto) && !(n.ha_basso && n.alto == n.basso);
    return n;
}

QStringView NomeRisolto::leggi(const QsoRecord& q) const {
    QStringView v;
    if (ha_basso) v = q.vista(basso);
    if (v.isEmpty() && ha_alto) v = q.vista(alto);
    return v;
}

QString _campo(const QsoRecord& qso, const char* nome) {
    return NomeRisolto::di(QString::fromLatin1(nome)).leggi(qso).toString();
}

QString _banda(const QsoRecord& qso) {
    const QString b = _campo(qso, "band").trimmed().toUpper();
    if (!b.isEmpty()) return b;
    return _banda_da_freq(_campo(qso, "freq"));
}

std::optional<qint64> _giorno(const QString& data) {
    const QString t = data.trimmed();
    if (t.size() != 8) return std::nullopt;
    int cifre[8];
    for (int i = 0; i < 8; ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9') return std::nullopt;
        cifre[i] = c.unicode() - u'0';
    }
    const int a = cifre[0] * 1000 + cifre[1] * 100 + cifre[2] * 10 + cifre[3];
    const int m = cifre[4] * 10 + cifre[5];
    const int g = cifre[6] * 10 + cifre[7];
    const QDate d(a, m, g);
    if (a < 1 || !d.isValid()) return std::nullopt;
    return d.toJulianDay();
}

bool _date_vicine(const QString& d1, const QString& d2, int tolleranza_giorni) {
    const auto g1 = _giorno(d1);
    const auto g2 = _giorno(d2);
    if (!g1 || !g2) return d1.trimmed() == d2.trimmed();
    return std::abs(*g1 - *g2) <= tolleranza_giorni;
}

LettoreChiave::LettoreChiave()
    : m_call(NomeRisolto::di(QStringLiteral("call"))), m_data(NomeRisolto::di(QStringLiteral("qso_date"))),
      m_banda(NomeRisolto::di(QStringLiteral("band"))), m_freq(NomeRisolto::di(QStringLiteral("freq"))),
      m_modo(NomeRisolto::di(QStringLiteral("mode"))), m_sub(NomeRisolto::di(QStringLiteral("submode"))) {}

Chiave LettoreChiave::chiave(const QsoRecord& q) const {
    // One copy a text (the case changed in place).
    Chiave k;
    k.call = m_call.leggi(q).toString().toUpper().trimmed();
    k.data = m_data.leggi(q).trimmed().toString();
    k.banda = m_banda.leggi(q).trimmed().toString().toUpper();
    if (k.banda.isEmpty()) k.banda = _banda_da_freq(m_freq.leggi(q).toString());
    const QStringView modo = m_modo.leggi(q);
    bool ascii = true;
    for (QChar c : modo) ascii = ascii && c.unicode() < 0x80;
    const QStringView m = modo.trimmed();
    auto e = [&](const char16_t* t) { return m.compare(QStringView(t), Qt::CaseInsensitive) == 0; };
    if (!ascii || (e(u"MFSK") && !m_sub.leggi(q).trimmed().isEmpty()))
        k.modo = _norm_modo(modo.toString(), m_sub.leggi(q).toString());
    else if (e(u"USB") || e(u"LSB"))
        k.modo = QStringLiteral("SSB");
    else
        k.modo = m.toString().toUpper();
    return k;
}

std::optional<qint64> LettoreChiave::giorno(QStringView data) const { return _giorno(data.toString()); }

Chiave _chiave(const QsoRecord& qso) { return LettoreChiave().chiave(qso); }

QString _valore_locale(const QsoRecord& qso, const QString& campo) {
    return NomeRisolto::di(campo).leggi(qso).trimmed().toString();
}

namespace {

// Whether the trimmed new value is to be written (both values trimmed).
bool da_scrivere(QStringView vecchio, QStringView nuovo, QStringView politica) {
    if (nuovo.isEmpty() || politica == u"skip") return false;
    if (nuovo.compare(vecchio, Qt::CaseInsensitive) == 0) return false;
    return !(politica == u"fill" && !vecchio.isEmpty());
}

}  // namespace

std::optional<QString> _decidi(const QString& vecchio, const QString& nuovo, const QString& politica) {
    const QStringView n = QStringView(nuovo).trimmed();
    if (!da_scrivere(QStringView(vecchio).trimmed(), n, politica)) return std::nullopt;
    return n.toString();
}

namespace {

std::uint64_t hash_gruppo(const Chiave& k) {
    std::uint64_t h = qHash(k.call, 0x9e3779b97f4a7c15ull);
    h = (h ^ qHash(k.banda, 0x632be59bd9b4e019ull)) * 0xff51afd7ed558ccdull;
    h = (h ^ qHash(k.modo, 0x85ebca6b2c2b2ae3ull)) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

std::uint64_t hash_esatto(const Chiave& k, std::uint64_t gruppo) {
    const std::uint64_t h = (gruppo ^ qHash(k.data, 0x27d4eb2f165667c5ull)) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 31);
}

}  // namespace

IndiceAbbinamento::IndiceAbbinamento(const QsoList& log, const LettoreChiave& lettore) : m_lettore(lettore) {
    m_voci.reserve(size_t(log.size()));
    m_esatti.reserve(size_t(log.size()));
    m_per_giorno.reserve(size_t(log.size()));
    for (const QsoPtr& q : log) {
        if (!q) continue;
        const Chiave k = lettore.chiave(*q);
        if (k.call.isEmpty() || k.data.isEmpty()) continue;
        const int i = int(m_voci.size());
        const std::uint64_t g = hash_gruppo(k);
        m_esatti.emplace_back(hash_esatto(k, g), i);
        if (const auto giorno = _giorno(k.data)) m_per_giorno.push_back(PerGiorno{g, *giorno, i});
        m_voci.push_back(Voce{q});
    }
    std::sort(m_esatti.begin(), m_esatti.end());
    std::sort(m_per_giorno.begin(), m_per_giorno.end());
}

IndiceAbbinamento::Trovati IndiceAbbinamento::abbinati(const Chiave& k) const {
    Trovati trovati;
    if (k.call.isEmpty()) return trovati;
    const std::uint64_t g = hash_gruppo(k);
    const std::uint64_t h = hash_esatto(k, g);
    // Places come out sorted, so in log order.
    for (auto it = std::lower_bound(m_esatti.begin(), m_esatti.end(), std::pair<std::uint64_t, int>(h, -1));
         it != m_esatti.end() && it->first == h; ++it) {
        const Voce& v = m_voci[size_t(it->second)];
        const Chiave c = m_lettore.chiave(*v.qso);
        if (c.call == k.call && c.data == k.data && c.banda == k.banda && c.modo == k.modo) trovati.append(&v);
    }
    if (!trovati.isEmpty()) return trovati;
    // A day apart at most: only QSOs whose dates both read as days can be
    // near without being equal (equal texts were the exact pass).
    const auto giorno = _giorno(k.data);
    if (!giorno) return trovati;
    QVarLengthArray<int, 8> posti;
    for (auto it = std::lower_bound(m_per_giorno.begin(), m_per_giorno.end(), PerGiorno{g, *giorno - 1, -1});
         it != m_per_giorno.end() && it->gruppo == g && it->giorno <= *giorno + 1; ++it) {
        const Chiave c = m_lettore.chiave(*m_voci[size_t(it->posto)].qso);
        if (c.call == k.call && c.banda == k.banda && c.modo == k.modo) posti.append(it->posto);
    }
    std::sort(posti.begin(), posti.end());  // log order
    for (int i : posti) trovati.append(&m_voci[size_t(i)]);
    return trovati;
}

Allineamento calcola_allineamento(const QsoList& app_qsos, const QsoList& scaricati, const QStringList& campi,
                                  const Politiche& politiche) {
    Allineamento out;
    struct Attivo {
        QString campo;
        QString politica;
        NomeRisolto nome;
    };
    QList<Attivo> attivi;
    for (const QString& c : campi) {
        const QString p = politiche.value(c, QStringLiteral("skip"));
        if (p != u"skip") attivi.append(Attivo{c, p, NomeRisolto::di(c)});
    }

    const LettoreChiave lettore;
    const IndiceAbbinamento indice(app_qsos, lettore);

    QSet<const QsoRecord*> contati;
    QHash<QString, int> posizione_campo;
    for (const QsoPtr& r : scaricati) {
        if (!r) continue;
        const Chiave k = lettore.chiave(*r);
        const IndiceAbbinamento::Trovati trovati = indice.abbinati(k);
        if (trovati.isEmpty()) {
            ++out.stats.senza_match;
            continue;
        }
        for (const IndiceAbbinamento::Voce* v : trovati) {
            if (!contati.contains(v->qso.get())) {
                contati.insert(v->qso.get());
                ++out.stats.match;
            }
            for (const Attivo& a : std::as_const(attivi)) {
                const QStringView nuovo = a.nome.leggi(*r).trimmed();
                if (nuovo.isEmpty()) continue;
                const QStringView vecchio = a.nome.leggi(*v->qso).trimmed();
                if (!da_scrivere(vecchio, nuovo, a.politica)) continue;
                out.diff.append(AlignmentChange{v->qso, k.call, k.data, k.banda, a.campo, vecchio.toString(),
                                                nuovo.toString()});
                const auto p = posizione_campo.constFind(a.campo);
                if (p == posizione_campo.constEnd()) {
                    posizione_campo.insert(a.campo, int(out.stats.per_campo.size()));
                    out.stats.per_campo.append({a.campo, 1});
                } else {
                    ++out.stats.per_campo[*p].second;
                }
            }
        }
    }
    out.stats.modifiche = int(out.diff.size());
    return out;
}

int applica_allineamento(const QList<AlignmentChange>& diff) {
    for (const AlignmentChange& r : diff)
        if (r.qso) r.qso->set(r.campo.toLower(), r.nuovo);
    return int(diff.size());
}

namespace {

QString a_sinistra(const QString& t, qsizetype larghezza) {
    const qsizetype n = lunghezza_caratteri(t);
    return n >= larghezza ? t : t + QString(larghezza - n, u' ');
}

}  // namespace

QString riga_anteprima(const AlignmentChange& c) {
    return a_sinistra(c.call, 9) + u' ' + a_sinistra(c.banda, 4) + u' ' + a_sinistra(c.campo, 10) + u' ' + u'\'' +
           c.old + QStringLiteral("' → '") + c.nuovo + u'\'';
}

QString testo_anteprima(const QList<AlignmentChange>& diff, int massimo) {
    QStringList righe;
    const qsizetype n = std::min<qsizetype>(diff.size(), massimo);
    righe.reserve(n);
    for (qsizetype i = 0; i < n; ++i) righe << riga_anteprima(diff[i]);
    QString testo = righe.join(u'\n');
    if (diff.size() > massimo) testo += T("msg_altre_mod", {{"n", int(diff.size() - massimo)}});
    return testo;
}

QString riepilogo_per_campo(const AlignmentStats& s) {
    QStringList parti;
    for (const auto& [campo, n] : s.per_campo) parti << campo + u':' + QString::number(n);
    return parti.join(QStringLiteral("  "));
}

QsoList parse_lotw_adif(const QString& testo) {
    if (testo.trimmed().isEmpty()) return {};
    const RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(testo);
    if (!r.ok) return {};
    // The strict reader gives the field names in lower case already.
    QsoList out;
    out.reserve(r.record.size());
    for (const QsoPtr& q : r.record)
        if (q) out << q;
    return out;
}

}  // namespace zok::lotw_align
