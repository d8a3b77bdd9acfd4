#include "utils/file_log.h"

#include "utils/diagnostica.h"
#include "utils/recupero.h"

#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/errore.h"
#include "utils/scrittura_atomica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>
#include <nlohmann/json.hpp>

namespace zok {

namespace {

QByteArray byte_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    return dati;
}

std::string json_file(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll().toStdString() : std::string();
}

}  // namespace

QsoList leggi_log_rigoroso(const QString& path) {
    RisultatoAdifRigoroso r = leggi_log_rigoroso_byte(byte_file(path));
    if (!r.ok) throw ErroreZok(r.errore.isEmpty() ? QStringLiteral("ADIF non valido") : r.errore);
    return std::move(r.record);
}

QsoList leggi_log_tollerante(const QString& path) { return leggi_log_sicuro_byte(byte_file(path)); }

namespace {
// The first eight UTF-16 units of a text packed so that comparing the packs
// compares the texts' beginnings (a shorter text pads with zeros and sorts first).
struct Prefisso {
    quint64 alto = 0, basso = 0;
    explicit Prefisso(QStringView s) {
        for (qsizetype i = 0; i < 8; ++i) {
            const quint64 u = i < s.size() ? s[i].unicode() : 0;
            if (i < 4) alto |= u << (48 - 16 * i);
            else basso |= u << (48 - 16 * (i - 4));
        }
    }
};

int confronta(const Prefisso& pa, QStringView a, const Prefisso& pb, QStringView b) {
    if (pa.alto != pb.alto) return pa.alto < pb.alto ? -1 : 1;
    if (pa.basso != pb.basso) return pa.basso < pb.basso ? -1 : 1;
    if (a.size() <= 8 && b.size() <= 8) return int(a.size() - b.size()) < 0 ? -1 : (a.size() == b.size() ? 0 : 1);
    return a.compare(b);
}
}  // namespace

void ordina_per_data_ora(QsoList& qsos) {
    // The keys are taken once per record; logs usually arrive in order,
    // which one pass detects.
    struct Chiave {
        Prefisso pd, po;
        QStringView data, ora;
        qsizetype i;
    };
    std::vector<Chiave> k;
    k.reserve(size_t(qsos.size()));
    for (qsizetype i = 0; i < qsos.size(); ++i) {
        const QStringView d = qsos[i]->vista(campi::QSO_DATE);
        const QStringView o = qsos[i]->vista(campi::TIME_ON);
        k.push_back({Prefisso(d), Prefisso(o), d, o, i});
    }
    auto prima = [](const Chiave& a, const Chiave& b) {
        const int d = confronta(a.pd, a.data, b.pd, b.data);
        if (d != 0) return d < 0;
        return confronta(a.po, a.ora, b.po, b.ora) < 0;
    };
    if (std::is_sorted(k.begin(), k.end(), prima)) return;
    std::stable_sort(k.begin(), k.end(), prima);
    QsoList ordinati;
    ordinati.reserve(qsos.size());
    for (const Chiave& c : k) ordinati.append(std::move(qsos[c.i]));
    qsos = std::move(ordinati);
}

QStringList carica_storico(const QString& file) {
    bool ok = false;
    const std::string dati = json_file(file, &ok);
    QStringList out;
    if (!ok) return out;
    try {
        const auto j = nlohmann::json::parse(dati);
        if (!j.is_array()) return out;
        for (const auto& v : j)
            if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    } catch (...) {
        nota_eccezione(zok_log(), "reading the recent files list");
        out.clear();
    }
    return out;
}

bool salva_storico(const QString& file, const QStringList& paths) {
    nlohmann::json j = nlohmann::json::array();
    for (const QString& p : paths) j.push_back(p.toStdString());
    return scrivi_file_atomico(file, QByteArray::fromStdString(j.dump(-1, ' ', false)));
}

QStringList aggiungi_a_storico(QStringList storico, const QString& path) {
    const QString assoluto = QFileInfo(path).absoluteFilePath();
    storico.removeAll(assoluto);
    storico.prepend(assoluto);
    while (storico.size() > MAX_STORICO) storico.removeLast();
    return storico;
}

QStringList storico_esistenti(const QStringList& storico) {
    QStringList out;
    for (const QString& p : storico)
        if (QFileInfo::exists(p)) out << p;
    return out;
}

bool carica_flag_apertura(const QString& file) {
    bool ok = false;
    const std::string dati = json_file(file, &ok);
    if (!ok) return false;
    try {
        const auto j = nlohmann::json::parse(dati);
        if (!j.is_object() || !j.contains("controllo_post_apertura")) return false;
        const auto& v = j["controllo_post_apertura"];
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number()) return v.get<double>() != 0;
        if (v.is_string()) return !v.get<std::string>().empty();
        return false;
    } catch (...) {
        nota_eccezione(zok_log(), "reading the post-open check flag");
        return false;
    }
}

bool salva_flag_apertura(const QString& file, bool valore) {
    nlohmann::json j = nlohmann::json::object();
    j["controllo_post_apertura"] = valore;
    return scrivi_file_atomico(file, QByteArray::fromStdString(j.dump()));
}

namespace {
QString forma_canonica(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    if (!c.isEmpty()) return c;
    // A file not yet written: the canonical folder plus its name.
    const QString cartella = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (!cartella.isEmpty()) return QDir(cartella).filePath(fi.fileName());
    return QDir::cleanPath(fi.absoluteFilePath());
}
}  // namespace

bool stessi_percorsi(const QString& a, const QString& b) {
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return forma_canonica(a).compare(forma_canonica(b), cs) == 0;
}

QString cartella_del_log(const QString& filepath) {
    return log_con_file(filepath) ? QFileInfo(filepath).absolutePath() : QString();
}

QString nome_salvataggio_predefinito(const QString& filepath, bool filtrato, const QDate& oggi) {
    if (filepath.isEmpty())
        return QStringLiteral("ADIF_ZOK_") + oggi.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".adif");
    return QFileInfo(filepath).completeBaseName() +
           (filtrato ? QStringLiteral("_filtrato") : QStringLiteral("_QSL")) + QStringLiteral(".adif");
}

QString nome_export_predefinito(const QString& profilo, const QDate& oggi) {
    QString pulito;
    for (QChar c : profilo)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
            c == u'-')
            pulito += c;
    const QString prefisso = profilo.isEmpty() ? QString() : pulito + u'_';
    return prefisso + QStringLiteral("export_") + oggi.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".adif");
}

}  // namespace zok
