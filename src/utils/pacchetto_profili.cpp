#include "utils/pacchetto_profili.h"

#include "config.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace zok {

using json = nlohmann::ordered_json;

// --- export package ---

ProfileRecord senza_credenziali(const ProfileRecord& profilo) {
    if (!profilo.is_object()) return profilo;
    ProfileRecord r = ProfileRecord::object();
    for (auto it = profilo.begin(); it != profilo.end(); ++it)
        if (!_profilo_e_sensibile(std::string_view(it.key()))) r[it.key()] = *it;
    return r;
}

json pacchetto_profili(const Profili& profili, bool con_credenziali, const QDateTime& quando) {
    json p = json::object();
    p["_adif_zok_export"] = true;
    p["tipo"] = "profili";
    p["versione"] = VERSIONE.toStdString();
    p["data"] = quando.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    p["con_credenziali"] = con_credenziali;
    json elenco = json::object();
    if (profili.is_object())
        for (auto it = profili.begin(); it != profili.end(); ++it)
            elenco[it.key()] = con_credenziali ? *it : senza_credenziali(*it);
    p["profili"] = std::move(elenco);
    return p;
}

QString nome_file_esportazione(const QDateTime& quando) {
    return QStringLiteral("adif_zok_profili_%1.json").arg(quando.toString(QStringLiteral("yyyyMMdd")));
}

bool scrivi_pacchetto(const QString& path, const json& pacchetto, QString* errore) {
    const bool segreto = pacchetto.value("con_credenziali", false);
    if (!segreto) return scrivi_file_atomico(path, json_in_testo(pacchetto), errore);
    // Plain credentials: the file is never readable by others, not even while
    // it is written. A file replaced passes its mode to the new one, so it is
    // narrowed first; a new one takes the process mask, narrowed meanwhile.
    const QFileDevice::Permissions solo_proprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFileInfo(path).isFile()) QFile::setPermissions(path, solo_proprietario);
#ifdef Q_OS_UNIX
    const mode_t maschera = ::umask(077);
#endif
    const bool ok = scrivi_file_atomico(path, json_in_testo(pacchetto), errore);
#ifdef Q_OS_UNIX
    ::umask(maschera);
#endif
    if (ok) QFile::setPermissions(path, solo_proprietario);
    return ok;
}

// --- import ---

int profondita_json(const QByteArray& testo, int limite) {
    int livello = 0, massimo = 0;
    bool in_stringa = false, escape = false;
    for (const char c : testo) {
        if (in_stringa) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                in_stringa = false;
            continue;
        }
        if (c == '"') {
            in_stringa = true;
        } else if (c == '[' || c == '{') {
            massimo = std::max(massimo, ++livello);
            if (massimo > limite) return massimo;
        } else if ((c == ']' || c == '}') && livello > 0) {
            --livello;
        }
    }
    return massimo;
}

LetturaImportProfili leggi_file_import_profili(const QString& path) {
    LetturaImportProfili r;
    auto mb = [](qint64 n) { return QString::number(double(n) / (1024 * 1024), 'f', 1); };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.errore = f.errorString();
        return r;
    }
    // Read with the bound, so a file that grows meanwhile is refused too.
    const QByteArray testo = f.read(MAX_BYTE_IMPORT_PROFILI + 1);
    if (f.error() != QFileDevice::NoError) {
        r.errore = f.errorString();
        return r;
    }
    if (testo.size() > MAX_BYTE_IMPORT_PROFILI) {
        r.errore = QStringLiteral("il file è di %1 MB, più di quanto possa essere un pacchetto di profili (al massimo "
                                  "%2 MB). Non è stato importato nulla.")
                       .arg(mb(std::max(f.size(), qint64(testo.size()))), mb(MAX_BYTE_IMPORT_PROFILI));
        return r;
    }
    if (profondita_json(testo, MAX_PROFONDITA_IMPORT_PROFILI) > MAX_PROFONDITA_IMPORT_PROFILI) {
        r.errore = QStringLiteral("i valori sono annidati oltre %1 livelli, e quelli di un profilo non lo sono mai. "
                                  "Non è stato importato nulla.")
                       .arg(MAX_PROFONDITA_IMPORT_PROFILI);
        return r;
    }
    // The parser's own message quotes the text around the fault, which may be
    // a credential: only the position is shown.
    try {
        r.dati = json::parse(testo.constData(), testo.constData() + testo.size());
    } catch (const json::parse_error& e) {
        r.errore = QStringLiteral("JSON non valido (byte %1)").arg(qulonglong(e.byte));
    } catch (const std::exception&) {
        r.errore = QStringLiteral("JSON non valido");
    }
    return r;
}

ContenutoImport riconosci_import(const json& dati) {
    ContenutoImport c;
    if (!dati.is_object()) return c;
    if (auto it = dati.find("profili"); it != dati.end() && it->is_object()) {
        c.forma = FormaImport::Pacchetto;
        for (auto p = it->begin(); p != it->end(); ++p)
            if (p->is_object()) c.profili[p.key()] = *p;
    } else {
        if (dati.empty()) return c;
        for (const auto& v : dati)
            if (!v.is_object()) return c;
        c.forma = FormaImport::FileProfili;
        c.profili = dati;
    }
    sproteggi_profili(c.profili);
    return c;
}

QStringList nomi_in_conflitto(const Profili& esistenti, const Profili& importati) {
    QStringList r;
    if (!esistenti.is_object() || !importati.is_object()) return r;
    for (auto it = importati.begin(); it != importati.end(); ++it)
        if (esistenti.contains(it.key())) r << QString::fromStdString(it.key());
    return r;
}

QString testo_conflitto_import(const QStringList& conflitti) {
    QString nomi = conflitti.mid(0, 5).join(QStringLiteral(", "));
    if (conflitti.size() > 5) nomi += QStringLiteral("…");
    return QStringLiteral("%1 profili hanno un nome già presente (%2).\n\n"
                          "• Sì  → sovrascrivi gli esistenti con la versione importata\n"
                          "• No  → salta i doppioni, importa solo i profili nuovi\n"
                          "• Annulla → non importare nulla")
        .arg(conflitti.size())
        .arg(nomi);
}

int unisci_import(Profili& esistenti, const Profili& importati, bool salta_doppioni) {
    if (!esistenti.is_object()) esistenti = Profili::object();
    if (!importati.is_object()) return 0;
    int n = 0;
    for (auto it = importati.begin(); it != importati.end(); ++it) {
        if (salta_doppioni && esistenti.contains(it.key())) continue;
        ProfileRecord r = *it;
        if (r.is_object() && testo_profilo(r, "nome").isEmpty()) r["nome"] = it.key();
        esistenti[it.key()] = std::move(r);
        ++n;
    }
    return n;
}

// --- default mark ---

void segna_default(Profili& profili, const QString& nome) {
    if (!profili.is_object()) return;
    const std::string k = nome.toStdString();
    for (auto it = profili.begin(); it != profili.end(); ++it)
        if (it->is_object()) (*it)["default"] = it.key() == k;
}

// --- title and badge ---

TitoloModalita titolo_modalita(const std::optional<ProfileRecord>& profilo, const QString& profilo_attivo) {
    TitoloModalita t;
    t.logger = profilo && e_logger(*profilo);
    QString nome = profilo_attivo;
    if (nome.isEmpty() && profilo) nome = testo_profilo(*profilo, "callsign");
    if (nome.isEmpty()) nome = QStringLiteral("QD4TLV");
    const QString modo = t.logger ? QStringLiteral("LOGGER") : QStringLiteral("EDITOR");
    t.titolo = APP_TITOLO + QStringLiteral("  ·  ") + nome + QStringLiteral("  —  ") + modo;
    t.badge = QStringLiteral("● ") + modo;
    t.colore = t.logger ? QStringLiteral("#ffffff") : QStringLiteral("#e8edf2");
    t.sfondo = t.logger ? QStringLiteral("#1f7a4d") : QStringLiteral("#4A5568");
    return t;
}

}  // namespace zok
