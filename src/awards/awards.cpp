#include "awards/awards.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace zok {

// --- confirmations ---

FlagsQso _flags(const FieldReader& get, const QsoRecord& q) {
    // Upper-cased, not trimmed: "Y " confirms nothing.
    auto uguale = [](QStringView v, char16_t a, char16_t b) {
        if (v.size() != 1) return false;
        const char16_t c = QChar::toUpper(v[0].unicode());
        return c == a || c == b;
    };
    FlagsQso f;
    f.lotw = uguale(get(q, CampoAward::lotw_qsl_rcvd), u'V', u'Y');
    f.eqsl = uguale(get(q, CampoAward::eqsl_qsl_rcvd), u'Y', u'Y');
    f.paper = uguale(get(q, CampoAward::qsl_rcvd), u'Y', u'Y');
    return f;
}

QString livello_conferma(const FlagsQso& f) {
    static const QString lotw = QStringLiteral("lotw"), paper = QStringLiteral("paper"),
                         eqsl = QStringLiteral("eqsl"), work = QStringLiteral("work");
    if (f.lotw) return lotw;
    if (f.paper) return paper;
    if (f.eqsl) return eqsl;
    return work;
}

const QMap<QString, QString> _STAT_HTML = {
    {"lotw", "#1f7a3f"}, {"paper", "#2f8a52"}, {"eqsl", "#b5732a"}, {"work", "#38455c"}, {"none", "#0f1826"}};
const QMap<QString, QString> _STAT_LETTER = {
    {"lotw", "L"}, {"paper", "P"}, {"eqsl", "e"}, {"work", QString(QChar(0x00B7))}, {"none", ""}};
const QMap<QString, QString> _STAT_DESC = {{"lotw", "LoTW (valido)"},
                                           {"paper", "Cartacea (valido)"},
                                           {"eqsl", "eQSL (non valido award)"},
                                           {"work", "Lavorato"},
                                           {"none", "Non lavorato"}};
const QMap<QString, QString> _CONF_LABEL = {
    {"lotw", "LoTW"}, {"paper", "Cartacea"}, {"eqsl", "eQSL"}, {"work", "Lavorato"}};
const QMap<QString, int> _CONF_RANK = {{"lotw", 3}, {"paper", 2}, {"eqsl", 1}, {"work", 0}};

// --- tables ---

const QStringList AWARDS = {"WAS", "WAS250", "DXCC", "WAC", "WAZ", "VUCC", "WPX", "IOTA", "USACA", "WAJA"};

const QMap<QString, AwardInfo> AWARD_INFO = {
    {"WAS", {"Worked All States", "stati USA confermati", 50}},
    {"WAS250", {"ARRL America250 WAS", QString::fromUtf8("50 stati USA \u00b7 QSO 2026 \u00b7 conferme LoTW"), 50}},
    {"DXCC", {"DX Century Club", QString::fromUtf8("entit\u00e0 DXCC confermate"), 100}},
    {"WAC", {"Worked All Continents", "continenti confermati", 6}},
    {"WAZ", {"Worked All Zones (CQ)", "zone CQ confermate", 40}},
    {"VUCC", {"VHF/UHF Century Club", "griglie confermate (VHF+)", 100}},
    {"WPX", {"CQ WPX", "prefissi confermati", 400}},
    {"IOTA", {"Islands On The Air", "riferimenti isola confermati", 100}},
    {"USACA", {"USA Counties Award", "contee USA confermate", 500}},
    {"WAJA", {"Worked All Japan Prefectures", "prefetture JA confermate", 47}},
};

const QMap<QString, QString> CONT_NAMES = {{"NA", "Nord America"}, {"SA", "Sud America"}, {"EU", "Europa"},
                                           {"AF", "Africa"},       {"AS", "Asia"},        {"OC", "Oceania"}};
const QStringList WAC_CONTS = {"NA", "SA", "EU", "AF", "AS", "OC"};

static QStringList zone_cq() {
    QStringList z;
    for (int i = 1; i <= 40; ++i) z << QString::number(i);
    return z;
}
const QStringList CQ_ZONES = zone_cq();
const QStringList VUCC_BANDS = {"6m", "2m", "70cm"};

const QMap<QString, QString> JP_PREF = {
    {"01", "Hokkaido"},  {"02", "Aomori"},   {"03", "Iwate"},    {"04", "Miyagi"},    {"05", "Akita"},
    {"06", "Yamagata"},  {"07", "Fukushima"}, {"08", "Ibaraki"}, {"09", "Tochigi"},   {"10", "Gunma"},
    {"11", "Saitama"},   {"12", "Chiba"},    {"13", "Tokyo"},    {"14", "Kanagawa"},  {"15", "Niigata"},
    {"16", "Toyama"},    {"17", "Ishikawa"}, {"18", "Fukui"},    {"19", "Yamanashi"}, {"20", "Nagano"},
    {"21", "Gifu"},      {"22", "Shizuoka"}, {"23", "Aichi"},    {"24", "Mie"},       {"25", "Shiga"},
    {"26", "Kyoto"},     {"27", "Osaka"},    {"28", "Hyogo"},    {"29", "Nara"},      {"30", "Wakayama"},
    {"31", "Tottori"},   {"32", "Shimane"},  {"33", "Okayama"},  {"34", "Hiroshima"}, {"35", "Yamaguchi"},
    {"36", "Tokushima"}, {"37", "Kagawa"},   {"38", "Ehime"},    {"39", "Kochi"},     {"40", "Fukuoka"},
    {"41", "Saga"},      {"42", "Nagasaki"}, {"43", "Kumamoto"}, {"44", "Oita"},      {"45", "Miyazaki"},
    {"46", "Kagoshima"}, {"47", "Okinawa"}};

const QStringList _WPX_IGNORE = {"A", "M", "P", "AM", "LH", "MM", "BCN", "QRP", "QRPP"};

// --- the model ---

namespace {

int indice_gruppo_vista(const QString& g) {
    static const QString nomi[4] = {QStringLiteral("mixed"), QStringLiteral("phone"), QStringLiteral("cw"),
                                    QStringLiteral("digital")};
    for (int i = 0; i < 4; ++i)
        if (g == nomi[i]) return i;
    return -1;
}

}  // namespace

AwardCell AwardModel::cella(int gruppo, qsizetype riga, qsizetype colonna) const {
    if (gruppo < 0 || gruppo > 3 || riga < 0 || riga >= rows.size() || colonna < 0 || colonna >= bands.size())
        return {};
    const size_t i = (size_t(riga) * 4 + size_t(gruppo)) * size_t(bands.size()) + size_t(colonna);
    return i < m_celle.size() ? m_celle[i] : AwardCell{};
}

AwardCell AwardModel::cella_sat(qsizetype riga, qsizetype colonna) const {
    if (riga < 0 || riga >= rows.size() || colonna < 0 || colonna >= sat_names.size()) return {};
    const size_t i = size_t(riga) * size_t(sat_names.size()) + size_t(colonna);
    return i < m_celle_sat.size() ? m_celle_sat[i] : AwardCell{};
}

AwardCell AwardModel::cella(const QString& gruppo, const QString& riga, const QString& banda) const {
    return cella(indice_gruppo_vista(gruppo), indice_riga(riga), bands.indexOf(banda));
}

AwardCell AwardModel::cella_sat(const QString& riga, const QString& satellite) const {
    return cella_sat(indice_riga(riga), sat_names.indexOf(satellite));
}

namespace {

constexpr int N_BANDE = 13;

struct RigaLavoro {
    QString id;
    QString label;
    bool notata = false;  // a QSO counted for it and noted its label
    int ordine = 0;       // order of first count
    std::array<std::array<AwardCell, N_BANDE>, 3> celle{};  // group, band
    QHash<int, AwardCell> sat;                              // satellite index to cell
    std::uint32_t n_voci = 0;                               // counted QSOs
    std::uint32_t inizio = 0;                               // first of them in the model's list
};

// A quick hash of a text, four characters at a time; never 0.
std::uint64_t hash_testo(QStringView t) {
    const char16_t* p = t.utf16();
    qsizetype n = t.size();
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ std::uint64_t(n);
    for (; n >= 4; n -= 4, p += 4) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, size_t(n) * 2);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
    }
    return h | 1;  // 0 marks a free place
}

bool uguali(QStringView a, QStringView b) {
    return a.size() == b.size() && std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * 2) == 0;
}

// Row id to its place among the rows being built. The keys are views into
// the rows' own ids, whose characters stay put while the rows move.
class TabellaRighe {
public:
    TabellaRighe() : m_voci(64) {}
    int cerca(QStringView id, std::uint64_t h) const {
        const size_t maschera = m_voci.size() - 1;
        for (size_t i = size_t(h) & maschera;; i = (i + 1) & maschera) {
            const Voce& e = m_voci[i];
            if (e.hash == 0) return -1;
            if (e.hash == h && uguali(e.chiave, id)) return e.posto;
        }
    }
    void inserisci(QStringView id, std::uint64_t h, int posto) {
        if ((m_usate + 1) * 2 > m_voci.size()) cresci();
        const size_t maschera = m_voci.size() - 1;
        size_t i = size_t(h) & maschera;
        while (m_voci[i].hash != 0) i = (i + 1) & maschera;
        m_voci[i] = Voce{h, id, posto};
        ++m_usate;
    }

private:
    struct Voce {
        std::uint64_t hash = 0;
        QStringView chiave;
        int posto = -1;
    };
    void cresci() {
        std::vector<Voce> vecchie(m_voci.size() * 2);
        vecchie.swap(m_voci);
        const size_t maschera = m_voci.size() - 1;
        for (const Voce& e : vecchie) {
            if (e.hash == 0) continue;
            size_t i = size_t(e.hash) & maschera;
            while (m_voci[i].hash != 0) i = (i + 1) & maschera;
            m_voci[i] = e;
        }
    }
    std::vector<Voce> m_voci;  // a power of two places
    size_t m_usate = 0;
};

// The texts of the stations (calls, dates, times, bands, modes) in their
// form: short ASCII ones packed into the number itself, so that most need no
// table and no copy; the longer ones kept once each in one buffer the model
// holds. The keys of the longer ones are views into the records, which do
// not change during the pass; a caller's reader gives views that do not last,
// and then every longer text is its own copy.
class Internati {
public:
    enum Forma { come_e, maiuscolo, minuscolo };
    Internati(Forma forma, bool viste_stabili, StazioniAward::Dati& dati)
        : m_forma(forma), m_stabili(viste_stabili), m_dati(dati), m_voci(64) {}

    std::uint64_t testo(QStringView v) {
        const QStringView t = rifila(v);
        if (std::uint64_t k; impacchetta_ascii(t, m_forma == come_e ? 0 : m_forma == maiuscolo ? 1 : 2, k)) return k;
        if (!m_stabili) return nuovo(t);
        // Open addressing on a small hash of the characters.
        const std::uint64_t h = hash_testo(t);
        const size_t maschera = m_voci.size() - 1;
        for (size_t i = size_t(h) & maschera;; i = (i + 1) & maschera) {
            Voce& e = m_voci[i];
            if (e.hash == 0) {
                e = Voce{h, t, nuovo(t)};
                const std::uint64_t out = e.posto;
                if (++m_usate * 2 > m_voci.size()) cresci();
                return out;
            }
            if (e.hash == h && uguali(e.chiave, t)) return e.posto;
        }
    }

private:
    struct Voce {
        std::uint64_t hash = 0;
        QStringView chiave;
        std::uint64_t posto = 0;
    };

    // Appends a longer text in its form to the shared buffer.
    std::uint64_t nuovo(QStringView t) {
        QString& b = m_dati.testo;
        const auto inizio = std::uint32_t(b.size());
        if (m_forma == come_e) b.append(t);
        else b.append(m_forma == maiuscolo ? t.toString().toUpper() : t.toString().toLower());
        m_dati.pezzi.push_back({inizio, std::uint32_t(b.size()) - inizio});
        return std::uint64_t(m_dati.pezzi.size() - 1) | StazioniAward::TESTO_LUNGO;
    }

    void cresci() {
        std::vector<Voce> vecchie(m_voci.size() * 2);
        vecchie.swap(m_voci);
        const size_t maschera = m_voci.size() - 1;
        for (Voce& e : vecchie) {
            if (e.hash == 0) continue;
            size_t i = size_t(e.hash) & maschera;
            while (m_voci[i].hash != 0) i = (i + 1) & maschera;
            m_voci[i] = std::move(e);
        }
    }

    Forma m_forma;
    bool m_stabili;
    StazioniAward::Dati& m_dati;
    std::vector<Voce> m_voci;  // a power of two places
    size_t m_usate = 0;
};

// The packed text of each band of BAND_ORDER.
const std::array<std::uint64_t, N_BANDE>& bande_impacchettate() {
    static const std::array<std::uint64_t, N_BANDE> a = [] {
        std::array<std::uint64_t, N_BANDE> k{};
        for (int b = 0; b < N_BANDE; ++b) impacchetta_ascii(BAND_ORDER[b], 2, k[size_t(b)]);
        return k;
    }();
    return a;
}

}  // namespace

QString StazioniAward::Dati::di(std::uint64_t t) const {
    if (t & TESTO_LUNGO) {
        const Pezzo& p = pezzi[size_t(t & ~TESTO_LUNGO)];
        return QStringView(testo).mid(p.inizio, p.lunghezza).toString();
    }
    char16_t c[8];
    int n = 0;
    for (; n < 8 && ((t >> (8 * n)) & 0xFF) != 0; ++n) c[n] = char16_t((t >> (8 * n)) & 0xFF);
    return QString(reinterpret_cast<const QChar*>(c), n);
}

qsizetype StazioniAward::conta(const QString& riga) const {
    const auto it = m_righe.constFind(riga);
    return it == m_righe.constEnd() ? 0 : qsizetype(it->second - it->first);
}

QList<AwardStation> StazioniAward::value(const QString& riga) const {
    static const QString GRUPPI[4] = {QStringLiteral("phone"), QStringLiteral("cw"), QStringLiteral("digital"),
                                      QStringLiteral("sat")};
    static const QString CONF[4] = {QStringLiteral("lotw"), QStringLiteral("paper"), QStringLiteral("eqsl"),
                                    QStringLiteral("work")};
    QList<AwardStation> out;
    const auto it = m_righe.constFind(riga);
    if (it == m_righe.constEnd() || !m_dati) return out;
    const Dati& d = *m_dati;
    out.reserve(qsizetype(it->second - it->first));
    for (std::uint32_t i = it->first; i < it->second; ++i) {
        const Voce& v = d.voci[i];
        out.append(AwardStation{d.di(v.call), d.di(v.date), d.di(v.time), d.di(v.band), d.di(v.mode), GRUPPI[v.grp],
                                CONF[v.conf]});
    }
    return out;
}

// The pass of the generic computation over a key that gives views.
template <class Chiave>
AwardModel generico(const QsoList& qsos, Chiave&& key, const FieldReader& lettore, const OpzioniAward& opz,
                    FiltroAward filtro) {
    // A reader of our own, so that each record is scanned once for all its fields.
    const FieldReader get = lettore;
    static const QString SCONOSCIUTO = QStringLiteral("(sconosciuto)");
    // The confirmation level as a place: 0 lotw, 1 paper, 2 eqsl, 3 work.
    auto livello = [](const FlagsQso& f) -> std::uint8_t { return f.lotw ? 0 : f.paper ? 1 : f.eqsl ? 2 : 3; };

    std::vector<RigaLavoro> righe;
    TabellaRighe indice_riga;
    QStringList nomi_sat;  // in order of first appearance
    QHash<QString, int> indice_sat;
    std::vector<int> conteggio_sat;
    std::array<bool, N_BANDE> banda_usata{};
    std::array<bool, N_BANDE> banda_ammessa{};
    for (int b = 0; b < N_BANDE; ++b)
        banda_ammessa[size_t(b)] = !opz.band_whitelist || opz.band_whitelist->contains(BAND_ORDER[b]);
    const bool stabili = get.viste_stabili();
    auto dati = std::make_shared<StazioniAward::Dati>();
    const std::array<std::uint64_t, N_BANDE>& bande_testo = bande_impacchettate();
    Internati call(Internati::maiuscolo, stabili, *dati), data(Internati::come_e, stabili, *dati),
        ora(Internati::come_e, stabili, *dati), modo(Internati::maiuscolo, stabili, *dati),
        banda_sat(Internati::minuscolo, stabili, *dati);
    // The counted QSOs in log order, each with its row.
    std::vector<StazioniAward::Voce> voci;
    std::vector<std::uint32_t> riga_voce;
    voci.reserve(size_t(qsos.size()));
    riga_voce.reserve(size_t(qsos.size()));
    AwardModel m;
    m.target = opz.target;
    m.total_log = int(qsos.size());

    int ordine = 0;
    // The row of an entity, made and noted with its label at its first counted QSO.
    // `posto` is the row's place when it exists, else -1.
    auto riga_di = [&](const ChiaveVista& k, int posto, std::uint64_t h) -> RigaLavoro& {
        if (posto >= 0) {
            riga_voce.push_back(std::uint32_t(posto));
            return righe[size_t(posto)];
        }
        riga_voce.push_back(std::uint32_t(righe.size()));
        righe.push_back(RigaLavoro{});
        RigaLavoro& r = righe.back();
        r.id = k.id.toString();
        indice_riga.inserisci(r.id, h, int(righe.size() - 1));
        r.label = k.label.toString();
        r.notata = true;
        r.ordine = ordine++;
        return r;
    };

    ChiaveVista k;
    const qsizetype n_qso = qsos.size();
    for (qsizetype i = 0; i < n_qso; ++i) {
        const QsoPtr& p = qsos[i];
#if defined(__GNUC__)
        // The records lie apart in memory: ask for the coming ones early.
        if (i + 8 < n_qso) __builtin_prefetch(qsos[i + 8].get());
#endif
        if (!p) continue;
        const QsoRecord& q = *p;
        // Most QSOs of some awards end at the award's quick test, before the
        // record is prepared.
        if (filtro && !filtro(q, get)) continue;
        get.prepara(q);
        const bool satellite = opz.include_sat && uguale_maiuscolo(get(q, CampoAward::prop_mode), QLatin1String("SAT"));
        // A terrestrial QSO off the counted bands is dropped before its entity
        // is worked out: the outcome is the same, and most QSOs of the VHF
        // awards end here.
        const int b = satellite ? -1 : indice_banda(get(q, CampoAward::band));
        if (!satellite && (b < 0 || !banda_ammessa[size_t(b)])) continue;
        if (!key(q, get, k)) continue;
        const std::uint64_t h = hash_testo(k.id);
        const int posto = indice_riga.cerca(k.id, h);
        // A row that exists has passed the fixed rows already.
        if (posto < 0 && opz.fixed_rows && !opz.fixed_rows->contains(k.id.toString())) continue;
        const FlagsQso f = _flags(get, q);

        if (satellite) {
            RigaLavoro& r = riga_di(k, posto, h);
            QString nome = rifila(get(q, CampoAward::sat_name)).toString().toUpper();
            if (nome.isEmpty()) nome = SCONOSCIUTO;
            auto it = indice_sat.constFind(nome);
            int s;
            if (it == indice_sat.constEnd()) {
                s = int(nomi_sat.size());
                indice_sat.insert(nome, s);
                nomi_sat << nome;
                conteggio_sat.push_back(0);
            } else {
                s = *it;
            }
            aggiungi_a_cella(r.sat[s], f.lotw, f.eqsl, f.paper);
            ++conteggio_sat[size_t(s)];
            ++m.total_sat;
            ++r.n_voci;
            voci.push_back(StazioniAward::Voce{call.testo(get(q, CampoAward::call)), data.testo(get(q, CampoAward::qso_date)),
                                               ora.testo(get(q, CampoAward::time_on)),
                                               banda_sat.testo(get(q, CampoAward::band)),
                                               modo.testo(get(q, CampoAward::mode)), 3, livello(f)});
            continue;
        }

        RigaLavoro& r = riga_di(k, posto, h);
        banda_usata[size_t(b)] = true;
        const int g = indice_gruppo(get(q, CampoAward::mode));
        aggiungi_a_cella(r.celle[size_t(g)][size_t(b)], f.lotw, f.eqsl, f.paper);
        ++m.total_terr;
        ++r.n_voci;
        voci.push_back(StazioniAward::Voce{call.testo(get(q, CampoAward::call)), data.testo(get(q, CampoAward::qso_date)),
                                           ora.testo(get(q, CampoAward::time_on)), bande_testo[size_t(b)],
                                           modo.testo(get(q, CampoAward::mode)), std::uint8_t(g), livello(f)});
    }

    get.rilascia();

    // Columns.
    std::vector<int> bande_idx;
    for (int b = 0; b < N_BANDE; ++b)
        if (banda_usata[size_t(b)]) {
            bande_idx.push_back(b);
            m.bands << BAND_ORDER[b];
        }
    std::vector<int> sat_idx(size_t(nomi_sat.size()));
    for (size_t i = 0; i < sat_idx.size(); ++i) sat_idx[i] = int(i);
    std::stable_sort(sat_idx.begin(), sat_idx.end(),
                     [&](int a, int b) { return conteggio_sat[size_t(a)] > conteggio_sat[size_t(b)]; });
    for (int s : sat_idx) m.sat_names << nomi_sat[s];

    // Rows.
    std::vector<RigaLavoro*> ordinate;
    std::vector<RigaLavoro> fisse_vuote;  // fixed rows without QSOs
    if (opz.fixed_rows) {
        QStringList ordine_fisso;
        if (opz.row_order) {
            ordine_fisso = *opz.row_order;
        } else {
            ordine_fisso = QStringList(opz.fixed_rows->cbegin(), opz.fixed_rows->cend());
            std::sort(ordine_fisso.begin(), ordine_fisso.end(),
                      [](const QString& a, const QString& b) { return minore_per_code_point(a, b); });
        }
        fisse_vuote.reserve(size_t(ordine_fisso.size()));
        for (const QString& id : ordine_fisso) {
            const int posto = indice_riga.cerca(id, hash_testo(id));
            RigaLavoro* r = nullptr;
            if (posto >= 0) {
                r = &righe[size_t(posto)];
            } else {
                fisse_vuote.push_back(RigaLavoro{});
                fisse_vuote.back().id = id;
                r = &fisse_vuote.back();
            }
            QString label = opz.row_labels.value(id);
            if (!opz.row_labels.contains(id)) label = r->notata ? r->label : id;
            m.rows.append(AwardRow{id, label});
            ordinate.push_back(r);
        }
    } else {
        for (RigaLavoro& r : righe) ordinate.push_back(&r);
        // Code-point order of the labels (the id for an empty label); equal
        // labels in the order the log first counted them.
        std::sort(ordinate.begin(), ordinate.end(), [](const RigaLavoro* a, const RigaLavoro* b) {
            const QString& la = a->label.isEmpty() ? a->id : a->label;
            const QString& lb = b->label.isEmpty() ? b->id : b->label;
            if (minore_per_code_point(la, lb)) return true;
            if (minore_per_code_point(lb, la)) return false;
            return a->ordine < b->ordine;
        });
        for (const RigaLavoro* r : ordinate) m.rows.append(AwardRow{r->id, r->label});
    }

    // Cells: every row and column present, empty ones included.
    const size_t nb = bande_idx.size(), ns = sat_idx.size();
    m.m_celle.resize(ordinate.size() * 4 * nb);
    m.m_celle_sat.resize(ordinate.size() * ns);
    m.m_indice_riga.reserve(qsizetype(ordinate.size()));
    for (size_t i = 0; i < ordinate.size(); ++i) {
        RigaLavoro& r = *ordinate[i];
        m.m_indice_riga.insert(m.rows[qsizetype(i)].id, qsizetype(i));
        AwardCell* base = m.m_celle.data() + i * 4 * nb;
        for (size_t c = 0; c < nb; ++c) {
            const size_t b = size_t(bande_idx[c]);
            AwardCell& u = base[c];
            for (size_t g = 0; g < 3; ++g) {
                const AwardCell& x = r.celle[g][b];
                base[(g + 1) * nb + c] = x;
                u.w += x.w;
                u.l |= x.l;
                u.e |= x.e;
                u.p |= x.p;
            }
        }
        for (size_t c = 0; c < ns; ++c) m.m_celle_sat[i * ns + c] = r.sat.value(sat_idx[c]);
    }

    // Stations: the rows' lists one after the other, in row order, each in log order.
    std::uint32_t posto = 0;
    for (size_t i = 0; i < ordinate.size(); ++i) {
        RigaLavoro& r = *ordinate[i];
        if (r.n_voci == 0) continue;
        r.inizio = posto;
        m.stations.m_righe.insert(m.rows[qsizetype(i)].id, {posto, posto + r.n_voci});
        posto += r.n_voci;
    }
    dati->voci.resize(voci.size());
    for (size_t i = 0; i < voci.size(); ++i) dati->voci[righe[riga_voce[i]].inizio++] = voci[i];
    m.stations.m_dati = std::move(dati);
    return m;
}

AwardModel _compute_generic(const QsoList& qsos, const KeyFn& key, const FieldReader& lettore, const OpzioniAward& opz) {
    return generico(
        qsos,
        [&key](const QsoRecord& q, const FieldReader& get, ChiaveVista& v) {
            std::optional<AwardKey> k = key(q, get);
            if (!k) return false;
            v.id_proprio(std::move(k->id));
            v.label_propria(std::move(k->label));
            return true;
        },
        lettore, opz, nullptr);
}

AwardModel compute_award(const QsoList& qsos, const QString& kind, const FieldReader& get) {
    OpzioniAward o;
    o.target = AWARD_INFO.value(kind).target;
    if (kind == u"WAS" || kind == u"WAS250") {
        o.fixed_rows = QSet<QString>(US_STATES.cbegin(), US_STATES.cend());
        o.row_order = US_STATES;
        o.row_labels = STATE_NAMES;
    } else if (kind == u"WAC") {
        o.fixed_rows = QSet<QString>(WAC_CONTS.cbegin(), WAC_CONTS.cend());
        o.row_order = WAC_CONTS;
        o.row_labels = CONT_NAMES;
    } else if (kind == u"WAZ") {
        o.fixed_rows = QSet<QString>(CQ_ZONES.cbegin(), CQ_ZONES.cend());
        o.row_order = CQ_ZONES;
        for (const QString& z : CQ_ZONES) o.row_labels.insert(z, QStringLiteral("Zona ") + z);
    } else if (kind == u"VUCC") {
        o.band_whitelist = QSet<QString>(VUCC_BANDS.cbegin(), VUCC_BANDS.cend());
        o.include_sat = false;
    }
    const ChiaveAward fn = chiave_vista_award(kind);
    if (!fn.chiave) {
        // Not an award of AWARDS: an empty model rather than a crash.
        AwardModel m;
        m.total_log = int(qsos.size());
        return m;
    }
    return generico(qsos, fn.chiave, get, o, fn.filtro);
}

}  // namespace zok
