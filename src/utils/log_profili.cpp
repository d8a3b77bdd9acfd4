#include "utils/log_profili.h"

#include "config.h"
#include "platform/data_protection.h"
#include "platform/prompts.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace zok {

using json = nlohmann::ordered_json;

namespace {

QString testo(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// --- where the file lives ---

QString percorso_profili(const QString& program_dir) {
    return QDir(cartella_dati(program_dir)).filePath(QStringLiteral("adif_zok_profili.json"));
}

QString percorso_profili_vecchio() {
    return QDir(shell().cartella_home()).filePath(QStringLiteral(".adif_zok_profili.json"));
}

bool migra_profili(const QString& nuovo_path, const QString& vecchio_path) {
    const QString vecchio = vecchio_path.isEmpty() ? percorso_profili_vecchio() : vecchio_path;
    if (nuovo_path.isEmpty() || QFileInfo::exists(nuovo_path) || !QFileInfo(vecchio).isFile()) return false;
    QFile sorgente(vecchio);
    if (!sorgente.open(QIODevice::ReadOnly)) return false;
    const QByteArray dati = sorgente.readAll();
    if (sorgente.error() != QFileDevice::NoError) return false;
    const QDateTime modificato = QFileInfo(vecchio).lastModified();
    if (!scrivi_file_atomico(nuovo_path, dati)) return false;
    QFile copia(nuovo_path);
    if (copia.open(QIODevice::ReadWrite)) copia.setFileTime(modificato, QFileDevice::FileModificationTime);
    return true;
}

// --- credentials ---

bool _profilo_e_sensibile(std::string_view chiave) {
    std::string k(chiave);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return k.find("password") != std::string::npos || k.find("api_key") != std::string::npos ||
           k.find("apikey") != std::string::npos || (k.size() >= 4 && k.compare(k.size() - 4, 4, "_key") == 0);
}

bool _profilo_e_sensibile(const QString& chiave) { return _profilo_e_sensibile(chiave.toStdString()); }

void sproteggi_profilo(ProfileRecord& profilo) {
    if (!profilo.is_object()) return;
    for (auto it = profilo.begin(); it != profilo.end(); ++it) {
        if (!it->is_string() || !_profilo_e_sensibile(it.key())) continue;
        const QString v = testo(it->get<std::string>());
        if (!e_protetto(v)) continue;
        *it = sproteggi_testo(v).value_or(QString()).toStdString();
    }
}

void sproteggi_profili(Profili& profili) {
    if (!profili.is_object()) return;
    for (auto& p : profili) sproteggi_profilo(p);
}

namespace {

// The write step: every non-empty plain credential protected; an empty one
// takes the stored value when that is protected and this user cannot open it,
// so one account's writes never erase another account's credentials.
bool proteggi_per_scrittura(Profili& profili, const Profili& su_disco, QString* errore) {
    for (auto p = profili.begin(); p != profili.end(); ++p) {
        if (!p->is_object()) continue;
        const json* disco = nullptr;
        if (auto d = su_disco.find(p.key()); d != su_disco.end() && d->is_object()) disco = &*d;
        for (auto it = p->begin(); it != p->end(); ++it) {
            if (!it->is_string() || !_profilo_e_sensibile(it.key())) continue;
            const QString v = testo(it->get<std::string>());
            if (v.isEmpty()) {
                if (!disco) continue;
                auto d = disco->find(it.key());
                if (d == disco->end() || !d->is_string()) continue;
                const QString stored = testo(d->get<std::string>());
                if (e_protetto(stored) && !sproteggi_testo(stored)) *it = *d;
                continue;
            }
            if (e_protetto(v)) continue;  // already protected: never twice
            const auto protetto = proteggi_testo(v);
            if (!protetto) {
                if (errore) *errore = T("err_protezione_credenziali");
                return false;
            }
            *it = protetto->toStdString();
        }
    }
    return true;
}

}  // namespace

// --- reading and writing ---

LetturaProfili leggi_profili(const QString& path) {
    LetturaJson l = leggi_json_oggetto(path);
    LetturaProfili r;
    r.illeggibile = l.illeggibile;
    r.profili = std::move(l.dati);
    sproteggi_profili(r.profili);
    return r;
}

Profili carica_profili(const QString& path) { return leggi_profili(path).profili; }

EsitoScrittura scrivi_profili(const QString& path, const Profili& profili, QObject* parent) {
    EsitoScrittura e;
    Profili da_scrivere = profili.is_object() ? profili : Profili::object();
    const Profili su_disco = leggi_json_oggetto(path).dati;
    if (!proteggi_per_scrittura(da_scrivere, su_disco, &e.errore)) return e;
    return scrivi_json(path, da_scrivere, parent);
}

bool salva_profili(const QString& path, const Profili& profili, QString* errore, QObject* parent) {
    const EsitoScrittura e = scrivi_profili(path, profili, parent);
    if (!e.ok && errore) *errore = e.errore;
    return e.ok;
}

bool salva_profili_o_segnala(QObject* parent, const QString& path, const Profili& profili) {
    QString errore;
    if (salva_profili(path, profili, &errore, parent)) return true;
    prompter().errore(parent, QStringLiteral("Errore"), QStringLiteral("Impossibile salvare profili:\n") + errore);
    return false;
}

std::optional<EsitoScrittura> aggiorna_profilo(const QString& path, const QString& nome,
                                               const std::function<void(ProfileRecord&)>& modifica,
                                               QObject* parent) {
    Profili profili = carica_profili(path);
    auto it = profili.find(nome.toStdString());
    if (it == profili.end() || !it->is_object()) return std::nullopt;
    modifica(*it);
    return scrivi_profili(path, profili, parent);
}

// --- profile values ---

QString testo_profilo(const ProfileRecord& p, const char* chiave, const QString& predefinito) {
    if (!p.is_object()) return predefinito;
    auto it = p.find(chiave);
    if (it == p.end() || it->is_null()) return predefinito;
    if (it->is_string()) return testo(it->get<std::string>());
    if (it->is_boolean()) return it->get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return testo(it->dump());
}

bool bool_profilo(const ProfileRecord& p, const char* chiave, bool predefinito) {
    if (!p.is_object()) return predefinito;
    auto it = p.find(chiave);
    if (it == p.end() || it->is_null()) return predefinito;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) {
        const QString s = testo(it->get<std::string>()).trimmed().toLower();
        return !(s.isEmpty() || s == u"false" || s == u"0" || s == u"no");
    }
    return predefinito;
}

bool e_logger(const ProfileRecord& dati) {
    const QString tipo = testo_profilo(dati, "tipo").trimmed().toLower();
    if (!tipo.isEmpty()) return tipo == u"logger";
    return !testo_profilo(dati, "log_path").trimmed().isEmpty();
}

ProfileRecord& assicura_campi(ProfileRecord& profilo) {
    if (!profilo.is_object()) return profilo;
    if (!profilo.contains("log_path")) profilo["log_path"] = "";
    if (!profilo.contains("last_qsl")) profilo["last_qsl"] = "";
    return profilo;
}

// --- cloning ---

Profili _profili_dict(const json& profili) {
    if (profili.is_object()) return profili;
    Profili r = Profili::object();
    if (!profili.is_array()) return r;
    for (const auto& rec : profili) {
        const QString nome = testo_profilo(rec, "nome").trimmed();
        if (!nome.isEmpty()) r[nome.toStdString()] = rec;
    }
    return r;
}

QString _nome_univoco(const QString& base, const QSet<QString>& esistenti) {
    QString nome = base + QStringLiteral(" (copia)");
    for (int i = 2; esistenti.contains(nome); ++i) nome = base + QStringLiteral(" (copia %1)").arg(i);
    return nome;
}

std::pair<Profili, QString> clona_profilo(const json& profili, const QString& nome_sorgente,
                                          const std::optional<QString>& nuovo_nome) {
    Profili mappa = _profili_dict(profili);
    auto sorgente = mappa.find(nome_sorgente.toStdString());
    if (sorgente == mappa.end()) throw std::out_of_range("profile not found");
    json copia = *sorgente;
    QSet<QString> nomi;
    for (auto it = mappa.begin(); it != mappa.end(); ++it) nomi.insert(testo(it.key()));
    QString nome;
    if (!nuovo_nome || nuovo_nome->isEmpty()) nome = _nome_univoco(nome_sorgente, nomi);
    else if (nomi.contains(*nuovo_nome)) nome = _nome_univoco(*nuovo_nome, nomi);
    else nome = *nuovo_nome;
    if (!copia.is_object()) copia = json::object();
    copia["nome"] = nome.toStdString();
    copia["log_path"] = "";
    copia["last_qsl"] = "";
    mappa[nome.toStdString()] = std::move(copia);
    return {std::move(mappa), nome};
}

}  // namespace zok
