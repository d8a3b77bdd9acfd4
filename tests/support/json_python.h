#pragma once
// Reads a JSON file back with Python's own json module: the key order of the
// top object (and of one nested object), and whether the text is exactly
// what json.dumps(indent=2, ensure_ascii=False) makes of it.

#include "support/python_ref.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok::test {

struct LetturaPython {
    QStringList chiavi;         // top-level keys, in file order
    QStringList chiavi_interne; // keys of the object at `percorso`, in file order
    bool stessa_impaginazione = false;
    QJsonObject dati;           // the whole content (for values)
};

// `percorso`: keys leading to a nested object, e.g. {"profili", "Casa"}.
inline std::optional<LetturaPython> leggi_con_python(const QString& path, const QStringList& percorso = {}) {
    const QString script = QStringLiteral(R"(
import json, sys
testo = open(sys.argv[1], encoding="utf-8").read()
dati = json.loads(testo)
interno = dati
for k in sys.argv[2:]:
    interno = interno[k]
print(json.dumps({"chiavi": list(dati.keys()),
                  "interne": list(interno.keys()) if isinstance(interno, dict) else [],
                  "stessa": json.dumps(dati, indent=2, ensure_ascii=False) == testo.rstrip("\n"),
                  "dati": dati}))
)");
    QStringList args = {QStringLiteral("-c"), script, path};
    args += percorso;
    const auto e = esegui_python(args);
    if (!e || e->codice != 0) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(e->out).object();
    LetturaPython r;
    for (const auto& v : o.value(QStringLiteral("chiavi")).toArray()) r.chiavi << v.toString();
    for (const auto& v : o.value(QStringLiteral("interne")).toArray()) r.chiavi_interne << v.toString();
    r.stessa_impaginazione = o.value(QStringLiteral("stessa")).toBool();
    r.dati = o.value(QStringLiteral("dati")).toObject();
    return r;
}

}  // namespace zok::test
