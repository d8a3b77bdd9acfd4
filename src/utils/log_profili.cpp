#include "utils/log_profili.h"

#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zok {

QString percorso_profili() { return QDir(cartella_dati()).filePath(QStringLiteral("adif_zok_profili.json")); }

void migra_profili(const QString&) {}

Profili carica_profili(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Profili::object();
    try {
        Profili p = Profili::parse(f.readAll().toStdString());
        if (!p.is_object()) return Profili::object();
        return p;
    } catch (...) {
        return Profili::object();
    }
}

bool salva_profili(const QString& path, const Profili& profili) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const std::string s = profili.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    f.write(s.data(), qint64(s.size()));
    return f.commit();
}

bool e_logger(const ProfileRecord& dati) {
    return dati.is_object() && testo_profilo(dati, "tipo").toLower() == u"logger";
}

QString testo_profilo(const ProfileRecord& p, const char* chiave, const QString& predefinito) {
    if (!p.is_object()) return predefinito;
    auto it = p.find(chiave);
    if (it == p.end() || it->is_null()) return predefinito;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_boolean()) return it->get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromStdString(it->dump());
}

bool bool_profilo(const ProfileRecord& p, const char* chiave, bool predefinito) {
    if (!p.is_object()) return predefinito;
    auto it = p.find(chiave);
    if (it == p.end() || it->is_null()) return predefinito;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) {
        const QString s = QString::fromStdString(it->get<std::string>()).trimmed().toLower();
        return !(s.isEmpty() || s == u"false" || s == u"0" || s == u"no");
    }
    return predefinito;
}

}  // namespace zok
