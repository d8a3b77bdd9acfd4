#include "radio/sat_db.h"

#include <QList>
#include <QStringList>

namespace zok {

using namespace std::string_view_literals;

namespace sat_db {

constexpr std::array<RigaSat, 11> SAT_DB = {{
    {"SO-50"sv, "2m"sv, "145.850"sv, "70cm"sv, "436.795"sv, "V/U"sv, "FM"sv},
    {"AO-91"sv, "70cm"sv, "435.250"sv, "2m"sv, "145.960"sv, "U/V"sv, "FM"sv},
    {"PO-101"sv, "70cm"sv, "437.500"sv, "2m"sv, "145.900"sv, "U/V"sv, "FM"sv},
    {"ISS"sv, "2m"sv, "145.990"sv, "70cm"sv, "437.800"sv, "V/U"sv, "FM"sv},
    {"RS-44"sv, "2m"sv, "145.965"sv, "70cm"sv, "435.640"sv, "V/U"sv, "Lineare"sv},
    {"FO-29"sv, "2m"sv, "145.950"sv, "70cm"sv, "435.850"sv, "V/U"sv, "Lineare"sv},
    {"CAS-4A"sv, "70cm"sv, "435.220"sv, "2m"sv, "145.855"sv, "U/V"sv, "Lineare"sv},
    {"CAS-4B"sv, "70cm"sv, "435.280"sv, "2m"sv, "145.915"sv, "U/V"sv, "Lineare"sv},
    {"JO-97"sv, "70cm"sv, "435.100"sv, "2m"sv, "145.855"sv, "U/V"sv, "Lineare"sv},
    {"AO-7"sv, "70cm"sv, "432.150"sv, "2m"sv, "145.950"sv, "U/V"sv, "Lineare"sv},
    {"QO-100"sv, "13cm"sv, "2400.175"sv, "3cm"sv, "10489.675"sv, "S/X"sv, "Lineare"sv},
}};

constexpr std::array<AliasSat, 11> _ALIAS = {{
    {"ESHAIL-2"sv, "QO-100"sv},
    {"ES-HAIL-2"sv, "QO-100"sv},
    {"ESHAIL2"sv, "QO-100"sv},
    {"ISS(ZARYA)"sv, "ISS"sv},
    {"ZARYA"sv, "ISS"sv},
    {"ARISS"sv, "ISS"sv},
    {"RADFXSAT"sv, "AO-91"sv},
    {"FOX-1B"sv, "AO-91"sv},
    {"JY1SAT"sv, "JO-97"sv},
    {"AO7"sv, "AO-7"sv},
    {"AO-07"sv, "AO-7"sv},
}};

namespace {

QString testo(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

const RigaSat* riga(const QString& nome_canonico) {
    for (const auto& r : SAT_DB)
        if (nome_canonico == QLatin1String(r.nome.data(), static_cast<qsizetype>(r.nome.size()))) return &r;
    return nullptr;
}

// Compact forms of the table names and the alternative names, built once.
struct Compatti {
    QStringList sat;
    QStringList alias;
    Compatti() {
        for (const auto& r : SAT_DB) sat << _compatta(testo(r.nome));
        for (const auto& a : _ALIAS) alias << _compatta(testo(a.alias));
    }
};
const Compatti& compatti() {
    static const Compatti c;
    return c;
}

std::optional<QString> prova_token(const QString& token) {
    const QString k = _compatta(token);
    if (k.isEmpty()) return std::nullopt;
    const Compatti& c = compatti();
    for (qsizetype i = 0; i < c.sat.size(); ++i)
        if (c.sat[i] == k) return testo(SAT_DB[static_cast<size_t>(i)].nome);
    for (qsizetype i = 0; i < c.alias.size(); ++i)
        if (c.alias[i] == k) return testo(_ALIAS[static_cast<size_t>(i)].nome);
    return std::nullopt;
}

}  // namespace

QString _compatta(const QString& nome) {
    const QString t = nome.trimmed().toUpper();
    QString out;
    out.reserve(t.size());
    for (QChar ch : t)
        if (!ch.isSpace() && ch != u'-') out.append(ch);
    return out;
}

const QRegularExpression& _QO100_RE() {
    static const QRegularExpression re(
        QStringLiteral("\\A\\s*(?:QO[ -]?100|ES['`]?HAIL[ -]?2A?|ESHAILSAT[ -]?2)(?:\\s*\\(.*\\))?\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

std::optional<QString> normalizza(const QString& nome) {
    if (nome.isEmpty()) return std::nullopt;
    const QString raw = nome.trimmed();
    if (_QO100_RE().match(raw).hasMatch()) return QStringLiteral("QO-100");
    if (auto hit = prova_token(raw)) return hit;

    static const QRegularExpression parentesi(QStringLiteral("\\(([^)]+)\\)"));
    static const QRegularExpression designatore(QStringLiteral("[A-Za-z]{1,5}-?[0-9]{1,3}[A-Za-z]?"));
    static const QRegularExpression separatori(QStringLiteral("[^A-Za-z0-9-]+"));

    for (auto it = parentesi.globalMatch(raw); it.hasNext();)
        if (auto hit = prova_token(it.next().captured(1))) return hit;
    for (auto it = designatore.globalMatch(raw); it.hasNext();)
        if (auto hit = prova_token(it.next().captured(0))) return hit;
    for (const QString& pezzo : raw.split(separatori))
        if (auto hit = prova_token(pezzo)) return hit;
    return std::nullopt;
}

std::optional<SatelliteInfo> info(const QString& nome) {
    const auto n = normalizza(nome);
    if (!n) return std::nullopt;
    const RigaSat* r = riga(*n);
    if (!r) return std::nullopt;
    return SatelliteInfo{testo(r->up_band), testo(r->up_freq), testo(r->dn_band), testo(r->dn_freq),
                         testo(r->mode),    testo(r->tipo),    testo(r->nome)};
}

QString banda_uplink(const QString& nome) {
    const auto i = info(nome);
    return i ? i->up_band : QString();
}

}  // namespace sat_db

constexpr std::array<SatBanda, 11> _SAT_BAND = {{
    {"QO-100"sv, "13cm"sv},
    {"ES-HAIL-2"sv, "13cm"sv},
    {"RS-44"sv, "2m"sv},
    {"VO-52"sv, "2m"sv},
    {"AO-7"sv, "2m"sv},
    {"AO-91"sv, "2m"sv},
    {"AO-92"sv, "2m"sv},
    {"SO-50"sv, "2m"sv},
    {"FO-29"sv, "2m"sv},
    {"PO-101"sv, "2m"sv},
    {"ISS"sv, "2m"sv},
}};

const QHash<QString, QString>& _SAT_NOME_CANONICO() {
    static const QHash<QString, QString> mappa = [] {
        QHash<QString, QString> m;
        for (const auto& r : _SAT_BAND) {
            const QString nome = QString::fromLatin1(r.nome.data(), static_cast<qsizetype>(r.nome.size()));
            m.insert(sat_db::_compatta(nome), nome);
        }
        return m;
    }();
    return mappa;
}

const QRegularExpression& _QO100_VARIANTI() { return sat_db::_QO100_RE(); }

std::optional<QString> _normalizza_nome_satellite(const QString& sat_name) {
    const QString nome = sat_name.trimmed();
    if (nome.isEmpty()) return std::nullopt;
    if (auto n = sat_db::normalizza(nome)) return n;
    if (_QO100_VARIANTI().match(nome).hasMatch()) return QStringLiteral("QO-100");
    QString chiave;
    for (QChar ch : nome)
        if (!ch.isSpace() && ch != u'-') chiave.append(ch);
    const auto it = _SAT_NOME_CANONICO().constFind(chiave.toUpper());
    if (it != _SAT_NOME_CANONICO().constEnd()) return *it;
    return std::nullopt;
}

std::optional<SatelliteInfo> _info_satellite(const QString& sat_name) { return sat_db::info(sat_name); }

QString _banda_da_satellite(const QString& sat_name) {
    const QString b = sat_db::banda_uplink(sat_name);
    if (!b.isEmpty()) return b;
    const QString nome = sat_name.toUpper().trimmed();
    for (const auto& r : _SAT_BAND)
        if (nome == QLatin1String(r.nome.data(), static_cast<qsizetype>(r.nome.size())))
            return QString::fromLatin1(r.banda.data(), static_cast<qsizetype>(r.banda.size()));
    return {};
}

}  // namespace zok
