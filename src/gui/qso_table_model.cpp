#include "gui/qso_table_model.h"

#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <QFont>
#include <algorithm>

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

QString maiuscolo(QStringView v) {
    for (QChar c : v)
        if ((c >= u'a' && c <= u'z') || c.unicode() >= 0x80) return v.toString().toUpper();
    return v.toString();
}

QString pulito_maiuscolo(QStringView v) {
    QString tmp;
    return maiuscolo_pulito(v, tmp).toString();
}

bool in_lista(QStringView v, std::initializer_list<const char16_t*> l) {
    for (const char16_t* s : l)
        if (v == QStringView(s)) return true;
    return false;
}

// Sort key of a cell: numeric when it is digits with at most one decimal point.
bool e_numero(const QString& s, double& v) {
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
    if (!cifra) return false;
    v = s.toDouble();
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

QString testo_cella(const QsoRecord& q, int colonna, int indice, bool coda) {
    switch (colonna) {
    case K_N: return coda ? QStringLiteral("✓") : QString::number(indice + 1);
    case K_DATA: {
        const QStringView d = q.vista(campi::QSO_DATE);
        if (d.size() == 8)
            return d.mid(6, 2).toString() + u'/' + d.mid(4, 2).toString() + u'/' + d.left(4).toString();
        return d.toString();
    }
    case K_UTC: {
        const QStringView t = q.vista(campi::TIME_ON);
        if (t.size() >= 4) return t.left(2).toString() + u':' + t.mid(2, 2).toString();
        return t.toString();
    }
    case K_CALL: return maiuscolo(q.vista(campi::CALL));
    case K_NOME: return q.get(F_NAME);
    case K_BANDA: return maiuscolo(q.vista(campi::BAND));
    case K_SAT: return q.vista(F_SAT_NAME).trimmed().toString();
    case K_PROP: return pulito_maiuscolo(q.vista(F_PROP_MODE));
    case K_MODO: return testo_modo(q);
    case K_CONTEST: return q.vista(F_CONTEST_ID).trimmed().toString();
    case K_FREQ: return q.get(campi::FREQ);
    case K_RST_S: return q.get(F_RST_SENT);
    case K_RST_R: return q.get(F_RST_RCVD);
    case K_COUNTRY: return q.get(F_COUNTRY);
    case K_STATE: return maiuscolo(q.vista(F_STATE));
    case K_LOCATOR: return maiuscolo(q.vista(F_GRIDSQUARE));
    case K_LOTW: return confermato_lotw(q) ? QStringLiteral("Y") : QStringLiteral("—");
    case K_EQSL: return confermato_eqsl(q) ? QStringLiteral("Y") : QStringLiteral("—");
    case K_BANDA_RX: return maiuscolo(q.vista(F_BAND_RX));
    case K_FREQ_RX: return q.get(F_FREQ_RX);
    case K_SAT_MODE: return maiuscolo(q.vista(F_SAT_MODE));
    default: return {};
    }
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

void QsoTableModel::aggiorna(const QsoList& attiva, bool inverso, int limite, const QsoList& coda, bool colora) {
    beginResetModel();
    m_lista = attiva;
    m_colora = colora;
    const int n = int(m_lista.size());
    int quanti = n;
    if (limite > 0 && quanti > limite) quanti = limite;
    m_righe.resize(size_t(quanti));
    for (int i = 0; i < quanti; ++i) m_righe[size_t(i)] = inverso ? n - 1 - i : i;
    m_coda.clear();
    for (const QsoPtr& q : coda) m_coda.insert(q.get());
    // Optional columns: shown when any record of the active list has data for them.
    m_con_dati.clear();
    static const CampoId opz[] = {F_SAT_NAME, F_PROP_MODE, F_STATE, F_CONTEST_ID};
    static const QString opz_id[] = {QStringLiteral("sat"), QStringLiteral("prop"), QStringLiteral("state"),
                                     QStringLiteral("contest")};
    for (int k = 0; k < 4; ++k)
        for (const QsoPtr& q : m_lista)
            if (!q->vista(opz[k]).trimmed().isEmpty()) {
                m_con_dati.insert(opz_id[k]);
                break;
            }
    endResetModel();
}

void QsoTableModel::imposta_coda(const QsoList& coda) {
    m_coda.clear();
    for (const QsoPtr& q : coda) m_coda.insert(q.get());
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
    return testo_cella(*q, colonna, i, m_coda.contains(q));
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
    struct Chiave {
        int indice;
        QString testo;
        double numero = 0;
    };
    std::vector<Chiave> k;
    k.reserve(m_righe.size());
    bool numeri = false, testi = false;
    for (int i : m_righe) {
        const QsoRecord* q = m_lista[i].get();
        Chiave c{i, testo_cella(*q, colonna, i, m_coda.contains(q))};
        if (e_numero(c.testo, c.numero)) numeri = true;
        else testi = true;
        k.push_back(std::move(c));
    }
    if (numeri && testi) {
        // Mixed column: plain text, ties broken by the row id as text.
        for (Chiave& c : k) c.numero = 0;
        std::vector<QString> id(m_lista.size());
        auto id_testo = [&](int i) -> const QString& {
            if (id[size_t(i)].isEmpty()) id[size_t(i)] = QString::number(i);
            return id[size_t(i)];
        };
        std::sort(k.begin(), k.end(), [&](const Chiave& a, const Chiave& b) {
            const int c = QString::compare(a.testo, b.testo);
            const int r = c != 0 ? c : QString::compare(id_testo(a.indice), id_testo(b.indice));
            return discendente ? r > 0 : r < 0;
        });
    } else if (numeri) {
        std::stable_sort(k.begin(), k.end(), [&](const Chiave& a, const Chiave& b) {
            return discendente ? a.numero > b.numero : a.numero < b.numero;
        });
    } else {
        for (Chiave& c : k) c.testo = c.testo.toLower();
        std::stable_sort(k.begin(), k.end(), [&](const Chiave& a, const Chiave& b) {
            const int c = QString::compare(a.testo, b.testo);
            return discendente ? c > 0 : c < 0;
        });
    }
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
