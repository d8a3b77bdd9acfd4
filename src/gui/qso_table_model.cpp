#include "gui/qso_table_model.h"

#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <QFont>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace zok {

namespace {

constexpr Qt::Alignment CENTRO = Qt::AlignCenter;
constexpr Qt::Alignment SINISTRA = Qt::AlignLeft | Qt::AlignVCenter;

enum Col {
    K_N, K_DATA, K_UTC, K_CALL, K_NOME, K_BANDA, K_SAT, K_PROP, K_MODO, K_CONTEST, K_FREQ,
    K_RST_S, K_RST_R, K_COUNTRY, K_STATE, K_LOCATOR, K_LOTW, K_EQSL, K_BANDA_RX, K_FREQ_RX, K_SAT_MODE,
    K_NUM
};

const CampoId F_NAME = campi::id(u"name");
const CampoId F_SAT_NAME = campi::id(u"sat_name");
const CampoId F_PROP_MODE = campi::id(u"prop_mode");
const CampoId F_CONTEST_ID = campi::id(u"contest_id");
const CampoId F_RST_SENT = campi::id(u"rst_sent");
const CampoId F_RST_RCVD = campi::id(u"rst_rcvd");
const CampoId F_COUNTRY = campi::id(u"country");
const CampoId F_STATE = campi::id(u"state");
const CampoId F_GRIDSQUARE = campi::id(u"gridsquare");
const CampoId F_BAND_RX = campi::id(u"band_rx");
const CampoId F_FREQ_RX = campi::id(u"freq_rx");
const CampoId F_SAT_MODE = campi::id(u"sat_mode");
const CampoId F_SUBMODE = campi::id(u"submode");

bool in_lista(QStringView v, std::initializer_list<const char16_t*> l) {
    for (const char16_t* s : l)
        if (v == QStringView(s)) return true;
    return false;
}

// Sort key of a cell: numeric when it is digits with at most one decimal point.
bool e_numero(QStringView s, double& v) {
    if (s.isEmpty()) return false;
    bool punto = false, cifra = false;
    for (QChar c : s) {
        if (c == u'.') {
            if (punto) return false;
            punto = true;
        } else if (c >= u'0' && c <= u'9') {
            cifra = true;
        } else {
            return false;
        }
    }
    if (!cifra || s.size() > 60) return false;
    char buf[64];
    for (qsizetype i = 0; i < s.size(); ++i) buf[i] = char(s[i].unicode());
    const char* fine = buf + s.size();
    // from_chars does not take a leading point: ".5" reads as "0.5".
    if (buf[0] == '.') {
        std::memmove(buf + 1, buf, size_t(s.size()));
        buf[0] = '0';
        ++fine;
    }
    v = 0;
    std::from_chars(buf, fine, v);
    return true;
}

}  // namespace

const QList<ColonnaDef>& COLONNE_DEF() {
    static const QList<ColonnaDef> def = {
        {QStringLiteral("n"), QStringLiteral("#"), 38, CENTRO},
        {QStringLiteral("data"), QStringLiteral("Data"), 75, CENTRO},
        {QStringLiteral("utc"), QStringLiteral("UTC"), 52, CENTRO},
        {QStringLiteral("call"), QStringLiteral("Callsign"), 90, SINISTRA},
        {QStringLiteral("nome"), QStringLiteral("Nome Op."), 100, SINISTRA},
        {QStringLiteral("banda"), QStringLiteral("Banda"), 55, CENTRO},
        {QStringLiteral("sat"), QStringLiteral("Satellite"), 80, SINISTRA},
        {QStringLiteral("prop"), QStringLiteral("Prop."), 55, CENTRO},
        {QStringLiteral("modo"), QStringLiteral("Mode"), 55, CENTRO},
        {QStringLiteral("contest"), QStringLiteral("Contest"), 80, SINISTRA},
        {QStringLiteral("freq"), QStringLiteral("Freq."), 65, CENTRO},
        {QStringLiteral("rst_s"), QStringLiteral("RST TX"), 52, CENTRO},
        {QStringLiteral("rst_r"), QStringLiteral("RST RX"), 52, CENTRO},
        {QStringLiteral("country"), QStringLiteral("Country"), 150, SINISTRA},
        {QStringLiteral("state"), QStringLiteral("Stato"), 55, CENTRO},
        {QStringLiteral("locator"), QStringLiteral("Locator"), 65, CENTRO},
        {QStringLiteral("lotw"), QStringLiteral("LoTW"), 42, CENTRO},
        {QStringLiteral("eqsl"), QStringLiteral("eQSL"), 42, CENTRO},
        {QStringLiteral("banda_rx"), QStringLiteral("Banda RX"), 60, CENTRO},
        {QStringLiteral("freq_rx"), QStringLiteral("Freq. RX"), 70, CENTRO},
        {QStringLiteral("sat_mode"), QStringLiteral("SAT Mode"), 60, CENTRO},
    };
    return def;
}

const QStringList COLONNE_HIDDEN_DEFAULT = {QStringLiteral("sat"), QStringLiteral("prop"),
                                            QStringLiteral("state"), QStringLiteral("contest")};

int colonna_da_id(const QString& id) {
    const auto& def = COLONNE_DEF();
    for (int i = 0; i < def.size(); ++i)
        if (def[i].id == id) return i;
    return -1;
}

QString campo_colonna_opzionale(const QString& id) {
    if (id == u"sat") return QStringLiteral("sat_name");
    if (id == u"prop") return QStringLiteral("prop_mode");
    if (id == u"state") return QStringLiteral("state");
    if (id == u"contest") return QStringLiteral("contest_id");
    return {};
}

int larghezza_colonna_opzionale(const QString& id) {
    if (id == u"sat") return 80;
    if (id == u"contest") return 90;
    return 55;
}

namespace {

// Upper case into `app` only when the text needs it.
QStringView maiuscolo_in(QStringView v, QString& app) {
    bool serve = false;
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            app = v.toString().toUpper();  // full mapping (ß becomes SS)
            return app;
        }
        if (u >= u'a' && u <= u'z') serve = true;
    }
    if (!serve) return v;
    app.resize(v.size());
    char16_t* d = reinterpret_cast<char16_t*>(app.data());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t u = v[i].unicode();
        d[i] = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    }
    return app;
}

QStringView numero_in(int n, QString& app) {
    char16_t buf[16];
    int k = 16;
    unsigned v = unsigned(n);
    do {
        buf[--k] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    app.resize(16 - k);
    std::copy(buf + k, buf + 16, reinterpret_cast<char16_t*>(app.data()));
    return app;
}

}  // namespace

QStringView vista_cella(const QsoRecord& q, int colonna, int indice, bool coda, QString& app) {
    switch (colonna) {
    case K_N:
        if (coda) return u"✓";
        return numero_in(indice + 1, app);
    case K_DATA: {
        const QStringView d = q.vista(campi::QSO_DATE);
        if (d.size() != 8) return d;
        app.resize(10);
        char16_t* o = reinterpret_cast<char16_t*>(app.data());
        const char16_t* i = d.utf16();
        const char16_t r[10] = {i[6], i[7], u'/', i[4], i[5], u'/', i[0], i[1], i[2], i[3]};
        std::copy(r, r + 10, o);
        return app;
    }
    case K_UTC: {
        const QStringView t = q.vista(campi::TIME_ON);
        if (t.size() < 4) return t;
        app.resize(5);
        char16_t* o = reinterpret_cast<char16_t*>(app.data());
        const char16_t* i = t.utf16();
        o[0] = i[0];
        o[1] = i[1];
        o[2] = u':';
        o[3] = i[2];
        o[4] = i[3];
        return app;
    }
    case K_CALL: return maiuscolo_in(q.vista(campi::CALL), app);
    case K_NOME: return q.vista(F_NAME);
    case K_BANDA: return maiuscolo_in(q.vista(campi::BAND), app);
    case K_SAT: return q.vista(F_SAT_NAME).trimmed();
    case K_PROP: return maiuscolo_pulito(q.vista(F_PROP_MODE), app);
    case K_MODO: {
        QString ts;
        const QStringView sub = maiuscolo_pulito(q.vista(F_SUBMODE), ts);
        if (sub.isEmpty()) return maiuscolo_pulito(q.vista(campi::MODE), app);
        app = testo_modo(q);
        return app;
    }
    case K_CONTEST: return q.vista(F_CONTEST_ID).trimmed();
    case K_FREQ: return q.vista(campi::FREQ);
    case K_RST_S: return q.vista(F_RST_SENT);
    case K_RST_R: return q.vista(F_RST_RCVD);
    case K_COUNTRY: return q.vista(F_COUNTRY);
    case K_STATE: return maiuscolo_in(q.vista(F_STATE), app);
    case K_LOCATOR: return maiuscolo_in(q.vista(F_GRIDSQUARE), app);
    case K_LOTW: return confermato_lotw(q) ? u"Y" : u"—";
    case K_EQSL: return confermato_eqsl(q) ? u"Y" : u"—";
    case K_BANDA_RX: return maiuscolo_in(q.vista(F_BAND_RX), app);
    case K_FREQ_RX: return q.vista(F_FREQ_RX);
    case K_SAT_MODE: return maiuscolo_in(q.vista(F_SAT_MODE), app);
    default: return {};
    }
}

QString testo_cella(const QsoRecord& q, int colonna, int indice, bool coda) {
    QString app;
    const QStringView v = vista_cella(q, colonna, indice, coda, app);
    if (static_cast<const void*>(v.utf16()) == static_cast<const void*>(app.constData()) && v.size() == app.size()) return app;
    return v.toString();
}

QString tag_riga(const QsoRecord& q, int p, bool colora) {
    const QString righe = (p % 2 == 0) ? QStringLiteral("even") : QStringLiteral("odd");
    if (!colora) return righe;
    if (!q.vista(F_SAT_NAME).trimmed().isEmpty()) return QStringLiteral("sat_row");
    QString tmp;
    const QStringView prop = maiuscolo_pulito(q.vista(F_PROP_MODE), tmp);
    if (in_lista(prop, {u"EME", u"MS", u"METEOR", u"AURORA", u"FAI", u"SPORADIC-E", u"ES"}))
        return QStringLiteral("eme");
    QString tm, ts;
    QStringView modo = maiuscolo_pulito(q.vista(campi::MODE), tm);
    const QStringView sub = maiuscolo_pulito(q.vista(F_SUBMODE), ts);
    if (modo == u"MFSK" && !sub.isEmpty()) modo = sub;
    if (modo == u"FT8") return QStringLiteral("ft8");
    if (modo == u"FT4" || modo == u"FT2") return QStringLiteral("ft4");
    if (modo == u"CW") return QStringLiteral("cw");
    if (in_lista(modo, {u"SSB", u"USB", u"LSB", u"AM", u"FM"})) return QStringLiteral("ssb");
    if (in_lista(modo, {u"RTTY", u"PSK", u"PSK31", u"PSK63", u"PSK125", u"JT65", u"JT9", u"MFSK", u"OLIVIA",
                        u"DOMINO", u"THOR", u"CONTESTIA", u"HELL", u"ROS", u"FSK441", u"JT6M", u"QRA64",
                        u"FST4", u"FST4W", u"DIGITAL", u"DATA", u"DG", u"DIGITALVOICE"}))
        return QStringLiteral("digi");
    return righe;
}

ColoriTag colori_tag(const QString& tag, bool scuro) {
    struct Voce {
        const char16_t* tag;
        const char* sf_l;
        const char* tx_l;
        const char* sf_d;
        const char* tx_d;
    };
    static const Voce voci[] = {
        {u"even", "#F1F5FA", nullptr, "#1A222B", nullptr},
        {u"odd", "#FFFFFF", nullptr, "#12181F", nullptr},
        {u"ft8", "#E6F4EA", "#166534", "#12261A", "#4ADE80"},
        {u"ft4", "#E6F4EA", "#166534", "#12261A", "#4ADE80"},
        {u"cw", "#EBF4FF", "#1A4480", "#12202E", "#90CDF4"},
        {u"ssb", "#FFF6E6", "#92400E", "#3A2E1A", "#F6C177"},
        {u"digi", "#F1ECFF", "#5B21B6", "#25203A", "#C4B5FD"},
        {u"sat_row", "#FAF0FF", "#6B21A8", "#1E122E", "#D8B4FE"},
        {u"eme", "#FFF0F0", "#991B1B", "#2A1212", "#FCA5A5"},
    };
    for (const Voce& v : voci) {
        if (tag != QStringView(v.tag)) continue;
        const char* sf = scuro ? v.sf_d : v.sf_l;
        const char* tx = scuro ? v.tx_d : v.tx_l;
        return {QColor(QLatin1String(sf)), tx ? QColor(QLatin1String(tx)) : QColor()};
    }
    return {};
}

ColoriTabella colori_tabella(bool scuro) {
    if (scuro)
        return {QColor("#12181F"), QColor("#DCE3EC"), QColor("#1E2A38"), QColor("#9FB3C8"),
                QColor("#2B3B4E"), QColor("#2B6CB0"), QColor("#FFFFFF")};
    return {QColor("#FFFFFF"), QColor("#1F2A37"), QColor("#EDF2F7"), QColor("#3A4A61"),
            QColor("#DCE6F0"), QColor("#2B6CB0"), QColor("#FFFFFF")};
}

QsoTableModel::QsoTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QsoTableModel::aggiorna(const QsoList& attiva, bool inverso, int limite, const CodaExport& coda, bool colora,
                             const QSet<QString>* campi_attivi) {
    beginResetModel();
    m_lista = attiva;
    m_colora = colora;
    const int n = int(m_lista.size());
    int quanti = n;
    if (limite > 0 && quanti > limite) quanti = limite;
    m_righe.resize(size_t(quanti));
    for (int i = 0; i < quanti; ++i) m_righe[size_t(i)] = inverso ? n - 1 - i : i;
    m_coda = coda;
    // Optional columns: shown when any record of the active list has data for them.
    const QSet<QString> trovati = campi_attivi ? QSet<QString>() : campi_presenti(m_lista);
    const QSet<QString>& campi = campi_attivi ? *campi_attivi : trovati;
    m_con_dati.clear();
    for (const QString& id : COLONNE_HIDDEN_DEFAULT)
        if (campi.contains(campo_colonna_opzionale(id))) m_con_dati.insert(id);
    endResetModel();
}

void QsoTableModel::imposta_coda(const CodaExport& coda) {
    m_coda = coda;
    if (!m_righe.empty()) Q_EMIT dataChanged(index(0, K_N), index(int(m_righe.size()) - 1, K_N));
}

void QsoTableModel::imposta_scuro(bool scuro) {
    m_scuro = scuro;
    if (!m_righe.empty()) Q_EMIT dataChanged(index(0, 0), index(int(m_righe.size()) - 1, K_NUM - 1));
}

void QsoTableModel::imposta_colora(bool colora) {
    m_colora = colora;
    if (!m_righe.empty()) Q_EMIT dataChanged(index(0, 0), index(int(m_righe.size()) - 1, K_NUM - 1));
}

int QsoTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_righe.size());
}

int QsoTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : K_NUM; }

int QsoTableModel::numero_massimo() const {
    int m = 0;
    for (int i : m_righe) m = std::max(m, i + 1);
    return m;
}

int QsoTableModel::indice(int riga) const {
    if (riga < 0 || riga >= int(m_righe.size())) return -1;
    return m_righe[size_t(riga)];
}

QsoPtr QsoTableModel::record(int riga) const {
    const int i = indice(riga);
    return i < 0 ? QsoPtr() : m_lista[i];
}

int QsoTableModel::riga_di(const QsoRecord* q) const {
    for (size_t r = 0; r < m_righe.size(); ++r)
        if (m_lista[m_righe[r]].get() == q) return int(r);
    return -1;
}

QString QsoTableModel::testo(int riga, int colonna) const {
    const int i = indice(riga);
    if (i < 0) return {};
    const QsoRecord* q = m_lista[i].get();
    return testo_cella(*q, colonna, i, m_coda.contiene(q));
}

QString QsoTableModel::tag(int riga) const {
    const int i = indice(riga);
    if (i < 0) return {};
    return tag_riga(*m_lista[i], riga, m_colora);
}

QVariant QsoTableModel::data(const QModelIndex& ix, int role) const {
    if (!ix.isValid()) return {};
    const int riga = ix.row(), col = ix.column();
    switch (role) {
    case Qt::DisplayRole: return testo(riga, col);
    case Qt::TextAlignmentRole: return QVariant::fromValue(COLONNE_DEF()[col].allineamento);
    case Qt::BackgroundRole: {
        const ColoriTag c = colori_tag(tag(riga), m_scuro);
        return c.sfondo.isValid() ? QVariant(c.sfondo) : QVariant();
    }
    case Qt::ForegroundRole: {
        const ColoriTag c = colori_tag(tag(riga), m_scuro);
        return QVariant(c.testo.isValid() ? c.testo : colori_tabella(m_scuro).testo);
    }
    case RuoloIndice: return indice(riga);
    case RuoloTag: return tag(riga);
    default: return {};
    }
}

QVariant QsoTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= K_NUM) return {};
    if (role == Qt::DisplayRole) return COLONNE_DEF()[section].intestazione;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(COLONNE_DEF()[section].allineamento);
    return {};
}

void QsoTableModel::ordina(int colonna, bool discendente) {
    if (colonna < 0 || colonna >= K_NUM || m_righe.empty()) return;
    // The keys of every shown row, side by side in one buffer.
    const size_t n = m_righe.size();
    std::vector<char16_t> pool;
    pool.reserve(n * 8);
    std::vector<uint32_t> inizio(n), lung(n);
    std::vector<double> numero(n, 0.0);
    bool numeri = false, testi = false;
    const bool guarda_coda = colonna == K_N && !m_coda.isEmpty();
    // Date and time sort by the record's own date and start time, whatever
    // the cell shows: (qso_date, time_on) and time_on, as text, with HHMM
    // read as HHMM00.
    const bool per_data = colonna == K_DATA, per_ora = colonna == K_UTC;
    QString app;
    for (size_t r = 0; r < n; ++r) {
        const int i = m_righe[r];
        const QsoRecord* q = m_lista[i].get();
        QStringView v;
        char16_t chiave_tempo[64];
        if (per_data || per_ora) {
            size_t k = 0;
            auto metti = [&](QStringView t, size_t almeno, char16_t riempi) {
                const size_t da = k;
                for (QChar c : t.trimmed())
                    if (k < 64) chiave_tempo[k++] = c.unicode();
                while (k - da < almeno && k < 64) chiave_tempo[k++] = riempi;
            };
            if (per_data) metti(q->vista(campi::QSO_DATE), 10, u'\0');
            metti(q->vista(campi::TIME_ON), 6, u'0');
            v = QStringView(chiave_tempo, qsizetype(k));
            testi = true;
        } else {
            v = vista_cella(*q, colonna, i, guarda_coda && m_coda.contiene(q), app);
            if (e_numero(v, numero[r])) numeri = true;
            else testi = true;
        }
        inizio[r] = uint32_t(pool.size());
        lung[r] = uint32_t(v.size());
        pool.insert(pool.end(), v.utf16(), v.utf16() + v.size());
    }
    auto chiave = [&](uint32_t r) { return std::u16string_view(pool.data() + inizio[r], lung[r]); };
    std::vector<uint32_t> ordine(n);
    for (size_t r = 0; r < n; ++r) ordine[r] = uint32_t(r);
    if (per_data || per_ora) numeri = false;
    if (numeri && testi) {
        // Mixed column: plain text, ties broken by the row id as text.
        auto id_testo = [](int i, char* buf) {
            auto res = std::to_chars(buf, buf + 16, i);
            return std::string_view(buf, size_t(res.ptr - buf));
        };
        std::sort(ordine.begin(), ordine.end(), [&](uint32_t a, uint32_t b) {
            int c = chiave(a).compare(chiave(b));
            if (c == 0) {
                char ba[16], bb[16];
                c = id_testo(m_righe[a], ba).compare(id_testo(m_righe[b], bb));
            }
            return discendente ? c > 0 : c < 0;
        });
    } else if (numeri) {
        std::stable_sort(ordine.begin(), ordine.end(), [&](uint32_t a, uint32_t b) {
            return discendente ? numero[a] > numero[b] : numero[a] < numero[b];
        });
    } else {
        for (char16_t& c : pool) {
            if (c < 0x80) {
                if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
            } else if (!QChar::isSurrogate(c)) {
                c = char16_t(QChar::toLower(char32_t(c)));
            }
        }
        std::stable_sort(ordine.begin(), ordine.end(), [&](uint32_t a, uint32_t b) {
            return discendente ? chiave(b) < chiave(a) : chiave(a) < chiave(b);
        });
    }
    struct Chiave {
        int indice;
    };
    std::vector<Chiave> k(n);
    for (size_t r = 0; r < n; ++r) k[r].indice = m_righe[ordine[r]];
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the selection) follow their records to the new rows.
    std::vector<int> riga_vecchia(m_lista.size(), -1);
    for (size_t r = 0; r < m_righe.size(); ++r) riga_vecchia[size_t(m_righe[r])] = int(r);
    std::vector<int> nuova(m_righe.size());
    for (size_t r = 0; r < k.size(); ++r) {
        m_righe[r] = k[r].indice;
        nuova[size_t(riga_vecchia[size_t(k[r].indice)])] = int(r);
    }
    const QModelIndexList vecchi = persistentIndexList();
    QModelIndexList nuovi;
    nuovi.reserve(vecchi.size());
    for (const QModelIndex& ix : vecchi) nuovi << index(nuova[size_t(ix.row())], ix.column());
    changePersistentIndexList(vecchi, nuovi);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace zok
