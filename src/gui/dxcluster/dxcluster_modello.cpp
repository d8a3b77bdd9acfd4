#include "gui/dxcluster/dxcluster_modello.h"

#include "config.h"
#include "gui/widgets.h"

namespace zok {

namespace {
const char* const CHIAVI_COLONNE[] = {"dxc_col_utc",  "dxc_col_dx",      "dxc_col_freq",    "dxc_col_banda",
                                      "dxc_col_modo", "dxc_col_spotter", "dxc_col_commento"};
const int LARGHEZZE[] = {55, 110, 85, 60, 60, 100, 330};
const bool CENTRATA[] = {true, false, true, true, true, false, false};
}  // namespace

ModelloSpot::ModelloSpot(QObject* parent) : QAbstractTableModel(parent) {}

int ModelloSpot::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloSpot::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

const QHash<QString, QColor>& ModelloSpot::colori_banda() {
    static const QHash<QString, QColor> c = {
        {"160M", QColor("#9F7AEA")}, {"80M", QColor("#B794F4")}, {"60M", QColor("#805AD5")},
        {"40M", QColor("#4299E1")},  {"30M", QColor("#63B3ED")}, {"20M", QColor("#48BB78")},
        {"17M", QColor("#68D391")},  {"15M", QColor("#F6AD55")}, {"12M", QColor("#ED8936")},
        {"10M", QColor("#FC8181")},  {"6M", QColor("#F56565")},  {"2M", QColor("#E53E3E")},
        {"70CM", QColor("#C53030")}, {"23CM", QColor("#9B2C2C")},
    };
    return c;
}

int ModelloSpot::larghezza(int colonna) { return colonna >= 0 && colonna < 7 ? LARGHEZZE[colonna] : 80; }

QVariant ModelloSpot::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 7) return {};
    const Riga& r = m_righe[size_t(index.row())];
    const dxcluster::DxSpot& s = r.spot;
    switch (role) {
    case Qt::ToolTipRole:
        // Text from the node, shown as it stands.
        return tooltip_semplice(data(index, Qt::DisplayRole).toString());
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return s.utc;
        case 1: return s.dx;
        case 2: return s.freq;
        case 3: return s.banda;
        case 4: return s.modo;
        case 5: return s.spotter;
        default: return s.commento;
        }
    case Qt::TextAlignmentRole:
        return int((CENTRATA[index.column()] ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const auto it = colori_banda().constFind(s.banda);
        if (it != colori_banda().constEnd()) return *it;
        if (r.marca == dxcluster::Marca::NuovoDxcc) return QColor("#9AE6B4");
        if (r.marca == dxcluster::Marca::NuovoSlot) return QColor("#F6C177");
        return QColor("#E2E8F0");
    }
    case Qt::BackgroundRole:
        if (r.marca == dxcluster::Marca::NuovoDxcc) return QColor("#2D3A1F");
        if (r.marca == dxcluster::Marca::NuovoSlot) return QColor("#3A2E12");
        return {};
    default:
        return {};
    }
}

QVariant ModelloSpot::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= 7) return {};
    if (role == Qt::DisplayRole) return T(CHIAVI_COLONNE[section]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void ModelloSpot::inserisci(const dxcluster::DxSpot& s, dxcluster::Marca m) {
    beginInsertRows({}, 0, 0);
    m_righe.push_front({s, m});
    endInsertRows();
    if (m_righe.size() > size_t(kMaxRighe)) {
        beginRemoveRows({}, kMaxRighe, int(m_righe.size()) - 1);
        m_righe.resize(size_t(kMaxRighe));
        endRemoveRows();
    }
}

void ModelloSpot::inserisci_blocco(const std::vector<Riga>& righe) {
    if (righe.empty()) return;
    // Only the newest 500 can stay.
    const size_t n = std::min(righe.size(), size_t(kMaxRighe));
    beginInsertRows({}, 0, int(n) - 1);
    for (size_t i = righe.size() - n; i < righe.size(); ++i) m_righe.push_front(righe[i]);
    endInsertRows();
    if (m_righe.size() > size_t(kMaxRighe)) {
        beginRemoveRows({}, kMaxRighe, int(m_righe.size()) - 1);
        m_righe.resize(size_t(kMaxRighe));
        endRemoveRows();
    }
}

void ModelloSpot::rimarca(const std::function<dxcluster::Marca(const dxcluster::DxSpot&, dxcluster::Marca)>& f) {
    int primo = -1, ultimo = -1;
    for (size_t r = 0; r < m_righe.size(); ++r) {
        const dxcluster::Marca m = f(m_righe[r].spot, m_righe[r].marca);
        if (m == m_righe[r].marca) continue;
        m_righe[r].marca = m;
        if (primo < 0) primo = int(r);
        ultimo = int(r);
    }
    if (primo >= 0) Q_EMIT dataChanged(index(primo, 0), index(ultimo, 6), {Qt::ForegroundRole, Qt::BackgroundRole});
}

void ModelloSpot::pulisci() {
    beginResetModel();
    m_righe.clear();
    endResetModel();
}

void ModelloSpot::aggiorna_intestazioni() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, 6); }

}  // namespace zok
