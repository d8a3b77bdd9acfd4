#pragma once
// The satellite checker's list as one model and view: a row for each card
// title, each proposal (a tick box) and each problem only the operator can
// fix (an entry), painted as cards by a delegate, so that thousands of
// problem QSOs open at once.

#include "utils/dottore_sat.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

namespace zok {

class ModelloDottoreSat : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Tipo : std::uint8_t { titolo, proposta, manuale };
    enum Ruolo {
        RuoloTipo = Qt::UserRole + 1,  // Tipo as int
        RuoloSicuro,                   // a proposal marked safe
        RuoloCampo,                    // the field upper-cased, for an entry's caption
        RuoloUltima,                   // the last row of its card
    };

    explicit ModelloDottoreSat(const EsitoScanSat& esito, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& i, int ruolo) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

    // Proposals and entries by their number, in card order.
    int n_proposte() const { return int(m_proposte.size()); }
    int n_manuali() const { return int(m_manuali.size()); }
    bool spuntata(int n) const { return m_proposte[size_t(n)].spuntata; }
    QString valore_manuale(int n) const { return m_manuali[size_t(n)].valore; }
    QModelIndex indice_proposta(int n) const;
    QModelIndex indice_manuale(int n) const;

    // What Apply writes: the ticked proposals, and the trimmed text of every
    // entry that is not empty.
    QList<CorrezioneSat> spuntate() const;
    QList<CorrezioneSat> scritte() const;

private:
    struct Riga {
        Tipo tipo;
        int scheda;
        int problema;  // in its card; -1 for the title
        int numero;    // the proposal's or entry's number; -1 for the title
        bool ultima;
    };
    struct Proposta {
        int riga;
        bool spuntata;
    };
    struct Manuale {
        int riga;
        QString valore;
    };
    const ProblemaSat& problema(const Riga& r) const;

    const EsitoScanSat& m_esito;
    std::vector<Riga> m_righe;
    std::vector<Proposta> m_proposte;
    std::vector<Manuale> m_manuali;
};

// Paints the rows as cards: the title bold, a proposal with its tick box and
// mark, an entry's problem with the field caption and a box for the value,
// which opens a line editor when clicked.
class DelegatoDottoreSat : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegatoDottoreSat(QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void setEditorData(QWidget* editor, const QModelIndex& i) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;

    // Where things sit inside a row's rectangle.
    static QRect rettangolo_spunta(const QRect& riga);
    QRect rettangolo_entry(const QRect& riga, const QModelIndex& i) const;

private:
    int altezza_testo(const QString& t, int punti, int larghezza) const;
    mutable std::vector<int> m_altezze;  // by row, -1 until measured
};

}  // namespace zok
