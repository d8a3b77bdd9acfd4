#include "awards/awards.h"

#include <algorithm>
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
    QList<AwardStation> stations;
};

// Texts of the stations, shared between equal ones: dates, times, calls and
// modes repeat through a log, and one copy each keeps the model small and
// quick to build. The keys are views into the records, which do not change
// during the pass; a caller's reader gives views that do not last, and then
// every text is its own copy.
class Internati {
public:
    enum Forma { come_e, maiuscolo, minuscolo };
    Internati(Forma forma, bool viste_stabili) : m_forma(forma), m_stabili(viste_stabili), m_voci(64) {}

    QString testo(QStringView v) {
        const QStringView t = rifila(v);
        if (!m_stabili) return forma(t);
        // Open addressing on a small hash of the characters.
        std::uint64_t h = 1469598103934665603ull;
        for (QChar c : t) h = (h ^ c.unicode()) * 1099511628211ull;
        h |= 1;  // 0 marks a free place
        const size_t maschera = m_voci.size() - 1;
        for (size_t i = size_t(h) & maschera;; i = (i + 1) & maschera) {
            Voce& e = m_voci[i];
            if (e.hash == 0) {
                e = Voce{h, t, forma(t)};
                const QString out = e.testo;
                if (++m_usate * 2 > m_voci.size()) cresci();
                return out;
            }
            if (e.hash == h && e.chiave.size() == t.size() &&
                std::equal(e.chiave.utf16(), e.chiave.utf16() + t.size(), t.utf16()))
                return e.testo;
        }
    }

private:
    struct Voce {
        std::uint64_t hash = 0;
        QStringView chiave;
        QString testo;
    };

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

    QString forma(QStringView t) const {
        QString s = t.toString();
        if (m_forma == maiuscolo) return std::move(s).toUpper();
        if (m_forma == minuscolo) return std::move(s).toLower();
        return s;
    }
    Forma m_forma;
    bool m_stabili;
    std::vector<Voce> m_voci;  // a power of two places
    size_t m_usate = 0;
};

}  // namespace

AwardModel _compute_generic(const QsoList& qsos, const KeyFn& key, const FieldReader& lettore, const OpzioniAward& opz) {
    // A reader of our own, so that each record is scanned once for all its fields.
    const FieldReader get = lettore;
    static const QString G_SAT = QStringLiteral("sat"), SCONOSCIUTO = QStringLiteral("(sconosciuto)");
    static const QString NOMI_GRUPPO[3] = {QStringLiteral("phone"), QStringLiteral("cw"), QStringLiteral("digital")};

    std::vector<RigaLavoro> righe;
    QHash<QString, int> indice_riga;
    QStringList nomi_sat;  // in order of first appearance
    QHash<QString, int> indice_sat;
    std::vector<int> conteggio_sat;
    std::array<bool, N_BANDE> banda_usata{};
    std::array<bool, N_BANDE> banda_ammessa{};
    for (int b = 0; b < N_BANDE; ++b)
        banda_ammessa[size_t(b)] = !opz.band_whitelist || opz.band_whitelist->contains(BAND_ORDER[b]);
    const bool stabili = get.viste_stabili();
    Internati call(Internati::maiuscolo, stabili), data(Internati::come_e, stabili), ora(Internati::come_e, stabili),
        modo(Internati::maiuscolo, stabili), banda_sat(Internati::minuscolo, stabili);
    AwardModel m;
    m.target = opz.target;
    m.total_log = int(qsos.size());

    int ordine = 0;
    // The row of an entity, made and noted with its label at its first counted QSO.
    auto riga_di = [&](const AwardKey& k) -> RigaLavoro& {
        auto it = indice_riga.constFind(k.id);
        if (it != indice_riga.constEnd()) return righe[size_t(*it)];
        indice_riga.insert(k.id, int(righe.size()));
        righe.push_back(RigaLavoro{});
        RigaLavoro& r = righe.back();
        r.id = k.id;
        r.label = k.label;
        r.notata = true;
        r.ordine = ordine++;
        return r;
    };

    for (const QsoPtr& p : qsos) {
        if (!p) continue;
        const QsoRecord& q = *p;
        get.prepara(q);
        const bool satellite = opz.include_sat && uguale_maiuscolo(get(q, CampoAward::prop_mode), QLatin1String("SAT"));
        // A terrestrial QSO off the counted bands is dropped before its entity
        // is worked out: the outcome is the same, and most QSOs of the VHF
        // awards end here.
        const int b = satellite ? -1 : indice_banda(get(q, CampoAward::band));
        if (!satellite && (b < 0 || !banda_ammessa[size_t(b)])) continue;
        const std::optional<AwardKey> k = key(q, get);
        if (!k) continue;
        if (opz.fixed_rows && !opz.fixed_rows->contains(k->id)) continue;
        const FlagsQso f = _flags(get, q);

        if (satellite) {
            RigaLavoro& r = riga_di(*k);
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
            r.stations.append(AwardStation{call.testo(get(q, CampoAward::call)), data.testo(get(q, CampoAward::qso_date)),
                                           ora.testo(get(q, CampoAward::time_on)),
                                           banda_sat.testo(get(q, CampoAward::band)),
                                           modo.testo(get(q, CampoAward::mode)), G_SAT, livello_conferma(f)});
            continue;
        }

        RigaLavoro& r = riga_di(*k);
        banda_usata[size_t(b)] = true;
        const int g = indice_gruppo(get(q, CampoAward::mode));
        aggiungi_a_cella(r.celle[size_t(g)][size_t(b)], f.lotw, f.eqsl, f.paper);
        ++m.total_terr;
        r.stations.append(AwardStation{call.testo(get(q, CampoAward::call)), data.testo(get(q, CampoAward::qso_date)),
                                       ora.testo(get(q, CampoAward::time_on)), BAND_ORDER[b],
                                       modo.testo(get(q, CampoAward::mode)), NOMI_GRUPPO[g], livello_conferma(f)});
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
            const auto it = indice_riga.constFind(id);
            RigaLavoro* r = nullptr;
            if (it != indice_riga.constEnd()) {
                r = &righe[size_t(*it)];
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
        if (!r.stations.isEmpty()) m.stations.insert(m.rows[qsizetype(i)].id, std::move(r.stations));
    }
    return m;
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
    const KeyFn fn = _KEYFN.value(kind);
    if (!fn) {
        // Not an award of AWARDS: an empty model rather than a crash.
        AwardModel m;
        m.total_log = int(qsos.size());
        return m;
    }
    return _compute_generic(qsos, fn, get, o);
}

}  // namespace zok
