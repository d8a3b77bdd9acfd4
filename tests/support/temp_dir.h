#pragma once
// A temporary folder for one test, and a fake shell whose home, application-data
// and program folders live inside it, so no test touches the real home folder.

#include "platform/shell.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zok::test {

class ShellFinta : public Shell {
public:
    explicit ShellFinta(const QString& base) : m_base(base) {
        QDir().mkpath(cartella_home());
        QDir().mkpath(cartella_appdata());
        QDir().mkpath(cartella_programma());
    }
    QString cartella_home() const override { return m_base + QStringLiteral("/home"); }
    QString cartella_appdata() const override { return m_base + QStringLiteral("/appdata"); }
    QString cartella_programma() const override { return m_programma.isEmpty() ? m_base + QStringLiteral("/prog") : m_programma; }
    QString variabile(const QString& nome) const override { return m_env.value(nome); }
    bool apri_file(const QString& p) override { aperti << p; return true; }
    bool apri_url(const QString& u) override { aperti << u; return true; }
    void copia_appunti(const QString& t) override { appunti = t; }
    QString leggi_appunti() const override { return appunti; }
    void suono() override { ++suoni; }

    QString m_base;
    QString m_programma;
    QHash<QString, QString> m_env;
    QStringList aperti;
    QString appunti;
    int suoni = 0;
};

// Installs a fake shell on a fresh temporary folder for the life of the object.
class CartellaTemp {
public:
    CartellaTemp() : shell(dir.path()) { imposta_shell(&shell); }
    ~CartellaTemp() { imposta_shell(nullptr); }
    QString path(const QString& nome = {}) const { return nome.isEmpty() ? dir.path() : dir.filePath(nome); }
    QString scrivi(const QString& nome, const QByteArray& dati) const {
        const QString p = dir.filePath(nome);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(dati);
        return p;
    }
    static QByteArray leggi(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    ShellFinta shell;
};

}  // namespace zok::test
