#pragma once
// The spot table of the DX cluster window: seven columns, newest row on top,
// at most 500 rows. A row keeps its spot and its mark; the colours follow the
// band and the mark.

#include "net/dxcluster.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <deque>
#include <functional>
#include <vector>

namespace zok {

class ModelloSpot : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxRighe = 500;

    struct Riga {
        dxcluster::DxSpot spot;
        dxcluster::Marca marca = dxcluster::Marca::Nessuna;
    };

    explicit ModelloSpot(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // On top; the rows after the first 500 go.
    void inserisci(const dxcluster::DxSpot& s, dxcluster::Marca m);
    // Several at once, oldest first: the last ends on top.
    void inserisci_blocco(const std::vector<Riga>& righe);
    void pulisci();
    // Gives every row the mark `f` answers for it; the rows whose mark
    // changed are redrawn.
    void rimarca(const std::function<dxcluster::Marca(const dxcluster::DxSpot&, dxcluster::Marca)>& f);
    const Riga& riga(int r) const { return m_righe[size_t(r)]; }
    // The column headings in the current language.
    void aggiorna_intestazioni();

    static const QHash<QString, QColor>& colori_banda();
    // Width and alignment of each column.
    static int larghezza(int colonna);

private:
    std::deque<Riga> m_righe;
};

}  // namespace zok
