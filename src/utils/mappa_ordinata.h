#pragma once
// A map that keeps its keys in the order they were first set.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zok {

template <class V>
class MappaOrdinata {
public:
    MappaOrdinata() = default;
    MappaOrdinata(std::initializer_list<std::pair<QString, V>> righe) {
        for (const auto& [k, v] : righe) imposta(k, v);
    }

    int size() const { return int(m_chiavi.size()); }
    bool isEmpty() const { return m_chiavi.isEmpty(); }
    bool contiene(const QString& k) const { return m_indice.contains(k); }
    const QStringList& chiavi() const { return m_chiavi; }
    const QList<V>& valori() const { return m_valori; }
    const QString& chiave_at(int i) const { return m_chiavi[i]; }
    const V& valore_at(int i) const { return m_valori[i]; }
    V& valore_at(int i) { return m_valori[i]; }
    int indice(const QString& k) const { return m_indice.value(k, -1); }

    V valore(const QString& k, const V& predefinito = V()) const {
        const auto it = m_indice.constFind(k);
        return it == m_indice.constEnd() ? predefinito : m_valori[*it];
    }
    // The value of `k`, added at the end with `iniziale` when missing.
    V& operator[](const QString& k) {
        const auto it = m_indice.constFind(k);
        if (it != m_indice.constEnd()) return m_valori[*it];
        m_indice.insert(k, int(m_chiavi.size()));
        m_chiavi.append(k);
        m_valori.append(V());
        return m_valori.back();
    }
    void imposta(const QString& k, const V& v) { (*this)[k] = v; }
    void clear() {
        m_chiavi.clear();
        m_valori.clear();
        m_indice.clear();
    }
    bool operator==(const MappaOrdinata& o) const { return m_chiavi == o.m_chiavi && m_valori == o.m_valori; }

private:
    QStringList m_chiavi;
    QList<V> m_valori;
    QHash<QString, int> m_indice;
};

}  // namespace zok
