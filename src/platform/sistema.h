#pragma once
// Files and folders as the rig sources look them up, and a sleeper, behind
// small interfaces so that tests can put a virtual Windows folder tree and a
// clock that does not wait in their place.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

struct ElencoCartella {
    bool ok = false;
    QStringList nomi;  // entry names in the system's listing order
    QString errore;
};

class FileSistema {
public:
    virtual ~FileSistema() = default;
    virtual bool esiste_file(const QString& path) const = 0;
    virtual bool esiste_cartella(const QString& path) const = 0;
    virtual ElencoCartella elenca(const QString& cartella) const = 0;
    virtual std::optional<QByteArray> leggi(const QString& path) const = 0;
};

class Dormiente {
public:
    virtual ~Dormiente() = default;
    virtual void dormi(int ms) = 0;
};

FileSistema& file_di_sistema();
Dormiente& dormiente_di_sistema();

}  // namespace zok
