#include "utils/qso_record.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <mutex>
#include <shared_mutex>

namespace zok {

namespace {

struct HashNome {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
struct UgualeNome {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};

inline std::u16string_view vista16(QStringView s) { return {s.utf16(), size_t(s.size())}; }

// The name as the writer writes it: in upper case where reading it back
// (which lower-cases) gives the same name, else as it is. "straße" would
// come back as "strasse" and "µ" as Greek "μ". ASCII names always go up.
QString nome_da_scrivere(QStringView n) {
    const QString su = n.toString().toUpper();
    if (su.toLower() == n.toString().toLower()) return su;
    return n.toString();
}

// Names are looked up by view, so a lookup allocates nothing.
struct TabellaNomi {
    std::shared_mutex mutex;
    std::unordered_map<std::u16string, CampoId, HashNome, UgualeNome> per_nome;
    std::deque<QString> nomi;  // deque: references stay valid as it grows
    std::deque<QString> maiuscoli;

    CampoId aggiungi_locked(QStringView n) {
        const auto id = CampoId(nomi.size());
        nomi.push_back(n.toString());
        maiuscoli.push_back(nome_da_scrivere(n));
        per_nome.emplace(std::u16string(vista16(n)), id);
        return id;
    }
};

TabellaNomi& tabella() {
    static TabellaNomi t;
    return t;
}

CampoId registra(const char* n) { return campi::id(QString::fromLatin1(n)); }

}  // namespace

namespace campi {

CampoId id(QStringView nome) {
    TabellaNomi& t = tabella();
    {
        std::shared_lock lock(t.mutex);
        auto it = t.per_nome.find(vista16(nome));
        if (it != t.per_nome.end()) return it->second;
    }
    std::unique_lock lock(t.mutex);
    auto it = t.per_nome.find(vista16(nome));
    if (it != t.per_nome.end()) return it->second;
    return t.aggiungi_locked(nome);
}

bool trova(QStringView nome, CampoId& out) {
    TabellaNomi& t = tabella();
    std::shared_lock lock(t.mutex);
    auto it = t.per_nome.find(vista16(nome));
    if (it == t.per_nome.end()) return false;
    out = it->second;
    return true;
}

const QString& nome(CampoId id) {
    TabellaNomi& t = tabella();
    std::shared_lock lock(t.mutex);
    static const QString vuoto;
    return id < t.nomi.size() ? t.nomi[id] : vuoto;
}

const QString& nome_maiuscolo(CampoId id) {
    TabellaNomi& t = tabella();
    std::shared_lock lock(t.mutex);
    static const QString vuoto;
    return id < t.maiuscoli.size() ? t.maiuscoli[id] : vuoto;
}

const CampoId CALL = registra("call");
const CampoId QSO_DATE = registra("qso_date");
const CampoId TIME_ON = registra("time_on");
const CampoId BAND = registra("band");
const CampoId MODE = registra("mode");
const CampoId FREQ = registra("freq");

}  // namespace campi

QsoRecord::QsoRecord(std::initializer_list<std::pair<QString, QString>> lista) {
    for (const auto& [n, v] : lista) set(n, v);
}

int QsoRecord::indice(CampoId id) const {
    for (size_t i = 0; i < m_slot.size(); ++i)
        if (m_slot[i].id == id) return int(i);
    return -1;
}

QString QsoRecord::get(QStringView nome) const { return vista(nome).toString(); }

QString QsoRecord::get(CampoId id) const { return vista(id).toString(); }

QStringView QsoRecord::vista(CampoId id) const {
    const int i = indice(id);
    if (i < 0) return {};
    return valore_at(i);
}

QStringView QsoRecord::vista(QStringView nome) const {
    CampoId id;
    if (!campi::trova(nome, id)) return {};
    return vista(id);
}

bool QsoRecord::contiene(QStringView nome) const {
    CampoId id;
    return campi::trova(nome, id) && indice(id) >= 0;
}

void QsoRecord::set(QStringView nome, const QString& valore) { set(campi::id(nome), valore); }

void QsoRecord::set(CampoId id, QStringView valore) {
    const int i = indice(id);
    if (i < 0) {
        aggiungi(id, valore);
        return;
    }
    Slot& s = m_slot[size_t(i)];
    if (valore.size() <= qsizetype(s.len)) {
        // Fits where the old value was.
        for (qsizetype k = 0; k < valore.size(); ++k) m_buf[s.off + k] = valore[k];
        m_scarto += qsizetype(s.len) - valore.size();
        s.len = std::uint32_t(valore.size());
        return;
    }
    m_scarto += s.len;
    s.off = std::uint32_t(m_buf.size());
    s.len = std::uint32_t(valore.size());
    m_buf.append(valore);
    compatta_se_serve();
}

void QsoRecord::aggiungi(CampoId id, QStringView valore) {
    m_slot.push_back(Slot{std::uint32_t(m_buf.size()), std::uint32_t(valore.size()), id});
    m_buf.append(valore);
}

char16_t* QsoRecord::apri_valori(int campi, qsizetype unita) {
    m_slot.reserve(size_t(campi));
    m_buf.resize(unita);
    return reinterpret_cast<char16_t*>(m_buf.data());
}

bool QsoRecord::rimuovi(QStringView nome) {
    CampoId id;
    if (!campi::trova(nome, id)) return false;
    const int i = indice(id);
    if (i < 0) return false;
    m_scarto += m_slot[size_t(i)].len;
    m_slot.erase(m_slot.begin() + i);
    compatta_se_serve();
    return true;
}

void QsoRecord::compatta_se_serve() {
    if (m_scarto < 64 || m_scarto * 2 < m_buf.size()) return;
    QString nuovo;
    nuovo.reserve(m_buf.size() - m_scarto);
    for (Slot& s : m_slot) {
        const auto off = std::uint32_t(nuovo.size());
        nuovo.append(QStringView(m_buf).mid(s.off, s.len));
        s.off = off;
    }
    m_buf = std::move(nuovo);
    m_scarto = 0;
}

QStringList QsoRecord::nomi() const {
    QStringList out;
    out.reserve(qsizetype(m_slot.size()));
    for (const Slot& s : m_slot) out << campi::nome(s.id);
    return out;
}

std::vector<std::pair<QString, QString>> QsoRecord::coppie() const {
    std::vector<std::pair<QString, QString>> out;
    out.reserve(m_slot.size());
    for (int i = 0; i < size(); ++i) out.emplace_back(nome_at(i), valore_at(i).toString());
    return out;
}

void QsoRecord::riserva(int n, qsizetype caratteri) {
    m_slot.reserve(size_t(n));
    m_buf.reserve(caratteri);
}

bool QsoRecord::operator==(const QsoRecord& o) const {
    if (size() != o.size()) return false;
    for (int i = 0; i < size(); ++i)
        if (id_at(i) != o.id_at(i) || valore_at(i) != o.valore_at(i)) return false;
    return true;
}

qsizetype lunghezza_caratteri(QStringView s) {
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

}  // namespace zok
