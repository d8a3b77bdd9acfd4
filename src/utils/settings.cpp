#include "utils/settings.h"

#include "config.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zok {

using json = nlohmann::ordered_json;

namespace {

QString nuovo_testo(const std::string& s) { return QString::fromStdString(s); }

bool e_cartella(const QString& p) { return !p.isEmpty() && QFileInfo(p).isDir(); }

}  // namespace

// --- data folder ---

QString cartella_programma() { return shell().cartella_programma(); }

bool _scrivibile(const QString& cartella) {
    if (cartella.isEmpty() || !QDir().mkpath(cartella)) return false;
    QFile probe(QDir(cartella).filePath(QStringLiteral(".write_test")));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    const bool scritto = probe.write("ok") == 2;
    probe.close();
    const bool rimosso = probe.remove();
    return scritto && rimosso;
}

QString cartella_fallback() {
    const QString appdata = shell().cartella_appdata();
    if (!appdata.trimmed().isEmpty()) return QDir(appdata).filePath(QStringLiteral("ADIF_ZOK"));
    return QDir(shell().cartella_home()).filePath(QStringLiteral(".adif_zok"));
}

QString cartella_dati(const QString& program_dir) {
    const QString primo = program_dir.isEmpty() ? cartella_programma() : program_dir;
    if (_scrivibile(primo)) return primo;
    const QString fallback = cartella_fallback();
    _scrivibile(fallback);  // creates it when it can; the answer is the same either way
    return fallback;
}

// --- JSON files ---

LetturaJson leggi_json_oggetto(const QString& path) {
    LetturaJson r;
    QFile f(path);
    if (!f.exists()) return r;
    r.esiste = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.illeggibile = true;
        return r;
    }
    const QByteArray testo = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.illeggibile = true;
        return r;
    }
    if (testo.trimmed().isEmpty()) return r;  // an empty file holds nothing
    try {
        json v = json::parse(testo.constBegin(), testo.constEnd());
        if (v.is_object()) {
            r.dati = std::move(v);
            return r;
        }
    } catch (const json::exception&) {
    }
    r.illeggibile = true;
    return r;
}

QByteArray json_in_testo(const json& dati) {
    const std::string s = dati.dump(2, ' ', false, json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString conserva_file_illeggibile(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") + adesso_utc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copia = base;
    for (int i = 2; QFileInfo::exists(copia); ++i) copia = base + QStringLiteral("-%1").arg(i);
    return QFile::rename(path, copia) ? copia : QString();
}

EsitoScrittura scrivi_json(const QString& path, const json& dati, QObject* parent) {
    return scrivi_conservando(path, json_in_testo(dati), leggi_json_oggetto(path).illeggibile, parent);
}

EsitoScrittura scrivi_conservando(const QString& path, const QByteArray& dati, bool illeggibile, QObject* parent) {
    EsitoScrittura e;
    // An unreadable file is never overwritten: it may be the only copy of what it held.
    if (illeggibile) {
        e.copia_illeggibile = conserva_file_illeggibile(path);
        if (e.copia_illeggibile.isEmpty()) {
            e.errore = T("file_illeggibile_non_conservato", {{"f", QDir::toNativeSeparators(path)}});
            return e;
        }
        prompter().avviso(parent, T("attenzione"),
                          T("file_illeggibile_conservato", {{"f", QDir::toNativeSeparators(path)},
                                                             {"copia", QDir::toNativeSeparators(e.copia_illeggibile)}}));
    }
    e.ok = scrivi_file_atomico(path, dati, &e.errore);
    return e;
}

// --- settings file ---

QString percorso_impostazioni() { return QDir(cartella_dati()).filePath(QStringLiteral("impostazioni.json")); }

Impostazioni carica_impostazioni() { return leggi_json_oggetto(percorso_impostazioni()).dati; }

bool salva_impostazioni(const Impostazioni& impostazioni, QObject* parent) {
    return scrivi_json(percorso_impostazioni(), impostazioni.is_object() ? impostazioni : json::object(), parent).ok;
}

// --- backup folder ---

QString cartella_backup() {
    const Impostazioni imp = carica_impostazioni();
    QString c;
    if (auto it = imp.find("backup_dir"); it != imp.end() && !it->is_null())
        c = (it->is_string() ? nuovo_testo(it->get<std::string>()) : nuovo_testo(it->dump())).trimmed();
    if (c.isEmpty()) c = QDir(cartella_dati()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(c);
    return c;
}

bool imposta_backup_dir(const QString& path, QString* errore, QObject* parent) {
    Impostazioni imp = carica_impostazioni();
    imp["backup_dir"] = path.toStdString();
    const EsitoScrittura e = scrivi_json(percorso_impostazioni(), imp, parent);
    if (!e.ok) {
        if (errore) *errore = e.errore;
        return false;
    }
    QDir().mkpath(path);
    return true;
}

// --- cloud folders ---

namespace {

// Dropbox's own record of its folders: the first info.json found is the only one read.
QString dropbox_da_info() {
    for (const char* var : {"APPDATA", "LOCALAPPDATA"}) {
        const QString base = shell().variabile(QString::fromLatin1(var));
        if (base.trimmed().isEmpty()) continue;
        const QString info = QDir(QDir(base).filePath(QStringLiteral("Dropbox"))).filePath(QStringLiteral("info.json"));
        if (!QFileInfo::exists(info)) continue;
        const LetturaJson l = leggi_json_oggetto(info);
        for (const char* tipo : {"personal", "business"}) {
            auto it = l.dati.find(tipo);
            if (it == l.dati.end() || !it->is_object()) continue;
            auto p = it->find("path");
            if (p == it->end() || !p->is_string()) continue;
            const QString path = nuovo_testo(p->get<std::string>());
            if (e_cartella(path)) return path;
        }
        return {};
    }
    return {};
}

}  // namespace

QList<CartellaCloud> rileva_cloud() {
    QList<CartellaCloud> r;
    const QDir home(shell().cartella_home());

    QString dropbox = dropbox_da_info();
    if (dropbox.isEmpty() && e_cartella(home.filePath(QStringLiteral("Dropbox"))))
        dropbox = home.filePath(QStringLiteral("Dropbox"));
    if (!dropbox.isEmpty()) r.append({QStringLiteral("Dropbox"), dropbox});

    QStringList google = {home.filePath(QStringLiteral("Google Drive")), home.filePath(QStringLiteral("My Drive"))};
#ifdef Q_OS_WIN
    google << QStringLiteral("G:\\My Drive") << QStringLiteral("G:\\Il mio Drive");
#endif
    for (const QString& g : google)
        if (e_cartella(g)) {
            r.append({QStringLiteral("Google Drive"), g});
            break;
        }

    for (const char* var : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
        const QString p = shell().variabile(QString::fromLatin1(var));
        if (e_cartella(p)) {
            r.append({QStringLiteral("OneDrive"), p});
            break;
        }
    }
    return r;
}

QString destinazione_cloud(const CartellaCloud& c) { return QDir(c.path).filePath(QStringLiteral("ADIF_ZOK_Backup")); }

}  // namespace zok
