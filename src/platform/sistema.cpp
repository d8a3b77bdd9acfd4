#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace zok {

namespace {

std::filesystem::path percorso(const QString& p) {
#ifdef Q_OS_WIN
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(p.toStdString());
#endif
}

QString nome_di(const std::filesystem::path& p) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(p.filename().wstring());
#else
    return QString::fromStdString(p.filename().string());
#endif
}

class FileVeri final : public FileSistema {
public:
    bool esiste_file(const QString& path) const override { return !path.isEmpty() && QFileInfo(path).isFile(); }
    bool esiste_cartella(const QString& path) const override { return !path.isEmpty() && QFileInfo(path).isDir(); }
    ElencoCartella elenca(const QString& cartella) const override {
        ElencoCartella r;
        std::error_code ec;
        std::filesystem::directory_iterator it(percorso(cartella), ec);
        if (ec) {
            r.errore = QString::fromStdString(ec.message()) + QStringLiteral(": ") + cartella;
            return r;
        }
        for (const std::filesystem::directory_iterator fine; it != fine; it.increment(ec)) {
            if (ec) break;
            r.nomi << nome_di(it->path());
        }
        if (ec) {
            r.errore = QString::fromStdString(ec.message()) + QStringLiteral(": ") + cartella;
            return r;
        }
        r.ok = true;
        return r;
    }
    std::optional<QByteArray> leggi(const QString& path) const override {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray dati = f.readAll();
        if (f.error() != QFileDevice::NoError) return std::nullopt;
        return dati;
    }
};
FileVeri g_file;

class DormienteVero final : public Dormiente {
public:
    void dormi(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
DormienteVero g_dormiente;

}  // namespace

FileSistema& file_di_sistema() { return g_file; }
Dormiente& dormiente_di_sistema() { return g_dormiente; }

}  // namespace zok
