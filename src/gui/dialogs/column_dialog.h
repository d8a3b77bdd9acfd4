#pragma once
// The column customisation window: which table columns show, in which order.

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

class QVBoxLayout;
class QCheckBox;

namespace zok {

class ColonneDialog : public QDialog {
    Q_OBJECT
public:
    // `salva` receives the order and the hidden ids on Apply; when it answers
    // false the window stays open.
    using Salva = std::function<bool(const QStringList& ordine, const QStringList& nascoste)>;
    ColonneDialog(QWidget* parent, const QStringList& ordine, const QSet<QString>& nascoste, Salva salva);

    const QStringList& ordine() const { return m_ordine; }
    QStringList nascoste() const;
    QCheckBox* casella(const QString& id) const { return m_caselle.value(id); }
    void sposta(int i, int passo);  // swaps a column with its neighbour
    void applica();

private:
    void ridisegna();

    QStringList m_ordine;
    QHash<QString, bool> m_visibile;
    QHash<QString, QCheckBox*> m_caselle;
    QWidget* m_lista = nullptr;
    QVBoxLayout* m_righe = nullptr;
    Salva m_salva;
};

}  // namespace zok
