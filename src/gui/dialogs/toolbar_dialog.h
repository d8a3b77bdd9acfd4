#pragma once
// The toolbar customisation window: which buttons of each of the strip's two
// groups show, and in which order.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>

class QCheckBox;
class QTabWidget;
class QVBoxLayout;

namespace zok {

class ToolbarDialog : public QDialog {
    Q_OBJECT
public:
    // One group: its ids in the current order with their short texts, and the
    // hidden ones.
    struct Gruppo {
        QList<std::pair<QString, QString>> voci;  // id, short text
        QStringList nascosti;
    };
    // `applica` receives, for each group, the whole order and the hidden ids;
    // when it answers false the window stays open.
    using Applica = std::function<bool(const QStringList& ordine1, const QStringList& nascosti1,
                                       const QStringList& ordine2, const QStringList& nascosti2)>;
    ToolbarDialog(QWidget* parent, const Gruppo& riga1, const Gruppo& riga2, Applica applica);

    QStringList ordine(int riga) const;
    QStringList nascosti(int riga) const;
    QCheckBox* casella(int riga, const QString& id) const;
    void sposta(int riga, int i, int passo);  // swaps an id with its neighbour
    QTabWidget* schede() const { return m_schede; }
    void applica();

private:
    struct Lista {
        QList<std::pair<QString, QString>> voci;
        QHash<QString, bool> visibile;
        QHash<QString, QCheckBox*> caselle;
        QWidget* contenitore = nullptr;
        QVBoxLayout* righe = nullptr;
    };
    void ridisegna(int riga);
    Lista& lista(int riga) { return riga == 1 ? m_l1 : m_l2; }
    const Lista& lista(int riga) const { return riga == 1 ? m_l1 : m_l2; }

    Lista m_l1, m_l2;
    QTabWidget* m_schede = nullptr;
    Applica m_applica;
};

}  // namespace zok
