// The SQLite safety copy: store, rotated copies, read-only readers and the
// mirror run after a save.
#include "utils/db.h"

#include "platform/clock.h"
#include "utils/diagnostica.h"
#include "utils/scrittura_atomica.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace zok {

// --- sqlite3 wrapper -------------------------------------------------------

namespace {

QString testo_db(sqlite3* db, int rc) {
    if (db) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// UTF-8 to text keeping every character: QString::fromUtf8 drops a leading
// U+FEFF as if it were a byte-order mark, and SQLite's UTF-16 conversion
// does the same.
QString testo_utf8(const char* p, qsizetype n) {
    qsizetype bom = 0;
    while (n - 3 * bom >= 3 && std::memcmp(p + 3 * bom, "\xEF\xBB\xBF", 3) == 0) ++bom;
    if (bom == 0) return QString::fromUtf8(p, n);
    return QString(bom, QChar(0xFEFF)) + QString::fromUtf8(p + 3 * bom, n - 3 * bom);
}

std::filesystem::path percorso_fs(const QString& p) {
    return std::filesystem::path(p.toStdU16String());
}

}  // namespace

Connessione::~Connessione() { chiudi(); }

void Connessione::chiudi() noexcept {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connessione::solleva(int rc) const { throw ErroreSqlite(testo_db(m_db, rc), rc); }

bool ErroreSqlite::danneggiato() const {
    if (m_codice == ESTRANEO) return false;
    const int primario = m_codice & 0xff;
    return primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB;
}

Connessione Connessione::sola_lettura(const QString& path) {
    Connessione c;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &c.m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString t = testo_db(c.m_db, rc);
        c.chiudi();
        throw ErroreSqlite(t, rc);
    }
    sqlite3_busy_timeout(c.m_db, 5000);
    // Opening is lazy: reading the schema tells a database from any other file.
    c.esegui("SELECT count(*) FROM sqlite_master");
    return c;
}

Connessione Connessione::scrittura(const QString& path) {
    Connessione c;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &c.m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString t = testo_db(c.m_db, rc);
        c.chiudi();
        throw ErroreSqlite(t, rc);
    }
    sqlite3_busy_timeout(c.m_db, 5000);
    return c;
}

void Connessione::esegui(const char* sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString t = msg ? QString::fromUtf8(msg) : testo_db(m_db, rc);
        sqlite3_free(msg);
        throw ErroreSqlite(t, rc);
    }
}

Istruzione Connessione::prepara(const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const QByteArray b = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, b.constData(), int(b.size()), &s, nullptr);
    if (rc != SQLITE_OK) solleva(rc);
    return Istruzione(*this, s);
}

QStringList Connessione::tabelle() {
    QStringList out;
    Istruzione s = prepara(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (s.passo()) out << s.testo(0);
    return out;
}

QStringList Connessione::colonne(const QString& tabella) {
    if (!tabelle().contains(tabella)) throw ErroreSqlite(QStringLiteral("no such table: ") + tabella);
    Istruzione s = prepara(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quota_identificatore(tabella)));
    QStringList out;
    for (int i = 0; i < s.numero_colonne(); ++i) out << s.nome_colonna(i);
    return out;
}

Istruzione::~Istruzione() {
    if (m_s) sqlite3_finalize(m_s);
}

void Istruzione::lega(int i, QStringView t) {
    const int rc = sqlite3_bind_text16(m_s, i, t.isNull() ? u"" : t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) m_c->solleva(rc);
}

bool Istruzione::passo() {
    const int rc = sqlite3_step(m_s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_c->solleva(rc);
}

void Istruzione::azzera() {
    sqlite3_reset(m_s);
    sqlite3_clear_bindings(m_s);
}

int Istruzione::numero_colonne() const { return sqlite3_column_count(m_s); }

QString Istruzione::nome_colonna(int i) const { return QString::fromUtf8(sqlite3_column_name(m_s, i)); }

bool Istruzione::nullo(int i) const { return sqlite3_column_type(m_s, i) == SQLITE_NULL; }

QString Istruzione::testo(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, i));
    if (!p) return {};
    return testo_utf8(p, sqlite3_column_bytes(m_s, i));
}

qint64 Istruzione::intero(int i) const { return sqlite3_column_int64(m_s, i); }

int Istruzione::modifiche() const { return sqlite3_changes(m_c->handle()); }

QString quota_identificatore(const QString& nome) {
    QString q = nome;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// --- safety copy -----------------------------------------------------------

const QStringList& colonne_qso() {
    static const QStringList c = {
        QStringLiteral("call"),          QStringLiteral("qso_date"),      QStringLiteral("time_on"),
        QStringLiteral("band"),          QStringLiteral("mode"),          QStringLiteral("freq"),
        QStringLiteral("dxcc"),          QStringLiteral("country"),       QStringLiteral("cont"),
        QStringLiteral("cqz"),           QStringLiteral("ituz"),          QStringLiteral("state"),
        QStringLiteral("cnty"),          QStringLiteral("gridsquare"),    QStringLiteral("iota"),
        QStringLiteral("lotw_qsl_rcvd"), QStringLiteral("lotw_qslrdate"), QStringLiteral("qsl_rcvd"),
        QStringLiteral("eqsl_qsl_rcvd"), QStringLiteral("station_callsign")};
    return c;
}

namespace {

struct NomeDb {
    QString base, pulito;
};
NomeDb nome_db(const std::optional<QString>& profilo, const QString& adif_path) {
    NomeDb n;
    n.base = profilo ? *profilo : QFileInfo(adif_path).completeBaseName();
    for (QChar ch : n.base) {
        const char16_t u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            n.pulito += ch;
    }
    return n;
}

}  // namespace

QString marca_nome(const QString& nome) {
    return QString::fromLatin1(QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

QString nome_file_db_senza_marca(const std::optional<QString>& profilo, const QString& adif_path) {
    const NomeDb n = nome_db(profilo, adif_path);
    return (n.pulito.isEmpty() ? QStringLiteral("log") : n.pulito) + QStringLiteral(".sqlite");
}

QString nome_file_db(const std::optional<QString>& profilo, const QString& adif_path) {
    const NomeDb n = nome_db(profilo, adif_path);
    if (!n.base.isEmpty() && n.pulito == n.base) return n.pulito + QStringLiteral(".sqlite");
    // A "." never survives the cleaning, so a marked name never equals a whole one.
    return (n.pulito.isEmpty() ? QStringLiteral("log") : n.pulito) + u'.' + marca_nome(n.base) +
           QStringLiteral(".sqlite");
}

QString db_precedente_del_profilo(const QString& cartella, const QString& profilo, const nlohmann::ordered_json& profili) {
    const QString vecchio = nome_file_db_senza_marca(profilo, {});
    const QString nuovo = nome_file_db(profilo, {});
    if (vecchio == nuovo || QFileInfo::exists(QDir(cartella).filePath(nuovo))) return {};
    const QString path = QDir(cartella).filePath(vecchio);
    if (!QFileInfo::exists(path)) return {};
    if (profili.is_object())
        for (auto it = profili.begin(); it != profili.end(); ++it) {
            const QString altro = QString::fromStdString(it.key());
            if (altro != profilo && nome_file_db_senza_marca(altro, {}) == vecchio) return {};
        }
    return path;
}

bool adotta_db(const QString& da, const QString& a) {
    if (QFileInfo::exists(a)) return true;
    if (da.isEmpty() || !QFileInfo::exists(da)) return false;
    QStringList compagni;
    for (int n = 5; n >= 1; --n) compagni << QStringLiteral(".bak%1").arg(n);
    compagni << QStringLiteral("-wal") << QStringLiteral("-shm") << QStringLiteral("-journal") << QString();
    std::error_code ec;
    QStringList giornali;  // moved with the database or not at all
    for (const QString& c : compagni) {
        if (!QFileInfo::exists(da + c) || QFileInfo::exists(a + c)) continue;
        std::filesystem::rename(percorso_fs(da + c), percorso_fs(a + c), ec);
        if (ec) {
            for (const QString& g : giornali) std::filesystem::rename(percorso_fs(a + g), percorso_fs(da + g), ec);
            return false;
        }
        if (c.startsWith(u'-')) giornali << c;
    }
    passi_file().sincronizza_cartella(QFileInfo(a).absolutePath());
    return QFileInfo::exists(a);
}

namespace {

// Where each field id goes: a column (0..19), `extra` (-1) or nowhere (-2, `id`).
// Field names are interned process-wide, so the answer is cached per id; an
// entry is written once under the lock and read freely afterwards.
struct MappaCampi {
    static constexpr int IGNOTO = -3;
    std::unique_ptr<std::atomic<int>[]> dest{new std::atomic<int>[65536]};
    std::unique_ptr<QString[]> minuscolo{new QString[65536]};
    std::mutex m;

    MappaCampi() {
        for (int i = 0; i < 65536; ++i) dest[i].store(IGNOTO, std::memory_order_relaxed);
    }

    // Ids past the cached range (a process that has met very many field
    // names) are answered under the lock.
    std::unordered_map<CampoId, std::pair<int, QString>> oltre;

    int destinazione(CampoId id, const QString*& nome_min) {
        if (id >= 65536) {
            std::lock_guard g(m);
            auto it = oltre.find(id);
            if (it == oltre.end()) {
                QString basso = campi::nome(id).toLower();
                const int c = int(colonne_qso().indexOf(basso));
                const int d = c >= 0 ? c : (basso == u"id" ? -2 : -1);
                it = oltre.emplace(id, std::make_pair(d, std::move(basso))).first;
            }
            nome_min = &it->second.second;
            return it->second.first;
        }
        int d = dest[id].load(std::memory_order_acquire);
        if (d == IGNOTO) {
            std::lock_guard g(m);
            d = dest[id].load(std::memory_order_relaxed);
            if (d == IGNOTO) {
                minuscolo[id] = campi::nome(id).toLower();
                const int c = int(colonne_qso().indexOf(minuscolo[id]));
                d = c >= 0 ? c : (minuscolo[id] == u"id" ? -2 : -1);
                dest[id].store(d, std::memory_order_release);
            }
        }
        nome_min = &minuscolo[id];
        return d;
    }
};

MappaCampi& mappa_campi() {
    static MappaCampi m;
    return m;
}

// A JSON string in UTF-8, non-ASCII characters written as themselves.
void json_stringa(std::string& out, QStringView s) {
    out.push_back('"');
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const char16_t u = s[i].unicode();
        if (u >= 0x80) {
            qsizetype j = i + 1;
            while (j < n && s[j].unicode() >= 0x80) ++j;
            const QByteArray b = s.mid(i, j - i).toUtf8();
            out.append(b.constData(), size_t(b.size()));
            i = j;
            continue;
        }
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(u));
                out += esc;
            } else {
                out.push_back(char(u));
            }
        }
        ++i;
    }
    out.push_back('"');
}

struct RigaQso {
    QStringView col[20];
    std::vector<std::pair<const QString*, QStringView>> extra;
};

void componi_riga(const QsoRecord& q, RigaQso& r) {
    for (auto& c : r.col) c = QStringView();
    r.extra.clear();
    MappaCampi& m = mappa_campi();
    const QString* nome = nullptr;
    for (int i = 0; i < q.size(); ++i) {
        const int d = m.destinazione(q.id_at(i), nome);
        if (d >= 0) {
            r.col[d] = q.valore_at(i);
        } else if (d == -1) {
            // Names differing only in case: the later value counts, in the
            // place of the first.
            auto it = std::find_if(r.extra.begin(), r.extra.end(), [&](const auto& e) { return *e.first == *nome; });
            if (it != r.extra.end()) it->second = q.valore_at(i);
            else r.extra.emplace_back(nome, q.valore_at(i));
        }
    }
}

void serializza_extra(std::string& out, const std::vector<std::pair<const QString*, QStringView>>& extra) {
    out.clear();
    out += '{';
    bool primo = true;
    for (const auto& [k, v] : extra) {
        if (!primo) out += ", ";
        primo = false;
        json_stringa(out, *k);
        out += ": ";
        json_stringa(out, v);
    }
    out += '}';
}

}  // namespace

std::optional<QString> extra_json(const QsoRecord& q) {
    RigaQso r;
    componi_riga(q, r);
    if (r.extra.empty()) return std::nullopt;
    std::string out;
    serializza_extra(out, r.extra);
    return QString::fromStdString(out);
}

namespace {

// Empty, this store's own, or foreign; raises ErroreSqlite when the file
// is not a database or its schema cannot be read.
StatoDb schema_di(Connessione& c) {
    QStringList tabelle;
    for (const QString& t : c.tabelle())
        if (!t.startsWith(QLatin1String("sqlite_"))) tabelle << t;
    if (tabelle.isEmpty()) return StatoDb::Vuoto;
    if (tabelle != QStringList{QStringLiteral("qso")}) return StatoDb::Estraneo;
    QStringList attese{QStringLiteral("id")};
    attese << colonne_qso() << QStringLiteral("extra");
    if (c.colonne(QStringLiteral("qso")) != attese) return StatoDb::Estraneo;
    // The schema reads; a damaged page elsewhere shows when the copy
    // writes, which then sets the file aside as well.
    return StatoDb::Nostro;
}

}  // namespace

LogDB::LogDB(const QString& path) : m_path(path) {
    const QString cartella = QFileInfo(path).absolutePath();
    if (!cartella.isEmpty()) QDir().mkpath(cartella);
    m_c = Connessione::scrittura(path);
    // Nothing is changed in a database of another schema: no journal mode, no table.
    if (schema_di(m_c) == StatoDb::Estraneo) {
        m_c.chiudi();
        throw ErroreSqlite(QStringLiteral("not a safety copy of this program: ") + path, ErroreSqlite::ESTRANEO);
    }
    // Larger pages for a new file (an existing one keeps its own): fewer
    // pages to write and to walk for a whole log.
    try {
        m_c.esegui("PRAGMA page_size=16384");
    } catch (const ErroreSqlite&) {
        nota_eccezione(zok_log(), "PRAGMA page_size of the safety copy");
    }
    try {
        m_c.esegui("PRAGMA journal_mode=WAL");
    } catch (const ErroreSqlite&) {
        nota_eccezione(zok_log(), "PRAGMA journal_mode of the safety copy");
    }
    try {
        m_c.esegui("PRAGMA synchronous=NORMAL");
    } catch (const ErroreSqlite&) {
        nota_eccezione(zok_log(), "PRAGMA synchronous of the safety copy");
    }
    // A page cache that holds the indexes of a large log keeps the refill of
    // the whole table quick.
    try {
        m_c.esegui("PRAGMA cache_size=-32768");
        // Worker threads for the sorts that rebuild the indexes.
        m_c.esegui("PRAGMA threads=4");
    } catch (const ErroreSqlite&) {
        nota_eccezione(zok_log(), "PRAGMA cache_size of the safety copy");
    }
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS qso (id INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const QString& c : colonne_qso()) sql += QStringLiteral(", %1 TEXT").arg(c);
    sql += QStringLiteral(", extra TEXT);");
    static const char* indici[] = {"call", "qso_date", "band", "mode", "dxcc", "state", "gridsquare", "cqz"};
    for (const char* c : indici) sql += QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1 ON qso(%1);").arg(QLatin1String(c));
    sql += QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_dedup ON qso(call, qso_date, time_on, band, mode);");
    m_c.esegui("BEGIN");
    try {
        m_c.esegui(sql.toUtf8().constData());
        m_c.esegui("COMMIT");
    } catch (...) {
        try {
            m_c.esegui("ROLLBACK");
        } catch (...) {
            nota_eccezione(zok_log(), "rollback of the safety copy schema");
        }
        throw;
    }
}

LogDB::~LogDB() { close(); }

void LogDB::close() { m_c.chiudi(); }

namespace {

// UTF-8 of a value into a buffer that is reused from row to row.
void in_utf8(std::string& out, QStringView v) {
    out.clear();
    for (QChar c : v) {
        if (c.unicode() >= 0x80) {
            const QByteArray b = v.toUtf8();
            out.assign(b.constData(), size_t(b.size()));
            return;
        }
        out.push_back(char(c.unicode()));
    }
}

}  // namespace

namespace {

// The texts of the unique key (call, qso_date, time_on, band, mode) of a row.
struct ChiaveRiga {
    QStringView v[5];
    bool operator==(const ChiaveRiga& o) const {
        for (int i = 0; i < 5; ++i)
            if (v[i] != o.v[i]) return false;
        return true;
    }
};
size_t qHash(const ChiaveRiga& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.v[0], k.v[1], k.v[2], k.v[3], k.v[4]);
}

}  // namespace

int LogDB::inserisci(const QsoList& qsos, bool salta_dup, bool dedup_in_memoria) {
    // With repeats already skipped in memory the rows go in groups, several
    // rows per execution of the statement; otherwise one row at a time, so
    // that "insert or ignore" can skip repeats of stored rows.
    const int gruppo = dedup_in_memoria ? 64 : 1;
    auto sql_per = [&](int righe) {
        QString sql = salta_dup && !dedup_in_memoria ? QStringLiteral("INSERT OR IGNORE INTO qso (")
                                                     : QStringLiteral("INSERT INTO qso (");
        sql += colonne_qso().join(QStringLiteral(", ")) + QStringLiteral(", extra) VALUES ");
        for (int r = 0; r < righe; ++r) {
            sql += r ? QStringLiteral(", (") : QStringLiteral("(");
            for (int i = 0; i < 21; ++i) sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            sql += u')';
        }
        return sql;
    };
    Istruzione per_gruppo = m_c.prepara(sql_per(gruppo));
    std::optional<Istruzione> singola;
    RigaQso r;
    // The buffers outlive each step, so SQLite reads them in place.
    std::vector<std::string> buf(static_cast<size_t>(gruppo) * 21);
    std::vector<char> ha_extra(static_cast<size_t>(gruppo));
    QSet<ChiaveRiga> visti;
    if (dedup_in_memoria) visti.reserve(qsos.size());
    int inseriti = 0;
    int in_gruppo = 0;

    auto esegui = [&](Istruzione& s, int righe) {
        sqlite3_stmt* st = s.handle();
        for (int g = 0; g < righe; ++g)
            for (int c = 0; c < 21; ++c) {
                // Without extra fields the parameter stays unbound: NULL.
                if (c == 20 && !ha_extra[size_t(g)]) continue;
                const std::string& v = buf[size_t(g) * 21 + size_t(c)];
                // An empty date or time is stored as NULL, which the unique
                // index never counts as equal: QSOs without a date or time
                // are never dropped as repeats of each other.
                if ((c == 1 || c == 2) && v.empty()) continue;
                if (sqlite3_bind_text(st, g * 21 + c + 1, v.data(), int(v.size()), SQLITE_STATIC) != SQLITE_OK)
                    m_c.solleva(sqlite3_errcode(m_c.handle()));
            }
        s.passo();
        inseriti += s.modifiche();
        s.azzera();
    };

    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        componi_riga(*q, r);
        if (dedup_in_memoria && !r.col[1].isEmpty() && !r.col[2].isEmpty()) {
            // Columns 0-4 are the key's fields; the views live as long as the records.
            const ChiaveRiga k{{r.col[0], r.col[1], r.col[2], r.col[3], r.col[4]}};
            if (visti.contains(k)) continue;
            visti.insert(k);
        }
        std::string* riga = &buf[size_t(in_gruppo) * 21];
        for (int c = 0; c < 20; ++c) in_utf8(riga[c], r.col[c]);
        ha_extra[size_t(in_gruppo)] = !r.extra.empty();
        if (!r.extra.empty()) serializza_extra(riga[20], r.extra);
        if (++in_gruppo == gruppo) {
            esegui(per_gruppo, gruppo);
            in_gruppo = 0;
        }
    }
    if (in_gruppo > 0) {
        // The rest of the last group, one row at a time, in order.
        singola.emplace(m_c.prepara(sql_per(1)));
        for (int g = 0; g < in_gruppo; ++g) {
            if (g > 0) {
                for (int c = 0; c < 21; ++c) buf[size_t(c)].swap(buf[size_t(g) * 21 + size_t(c)]);
                ha_extra[0] = ha_extra[size_t(g)];
            }
            esegui(*singola, 1);
        }
    }
    return inseriti;
}

template <typename F>
auto LogDB::in_transazione(F&& passi) {
    m_c.esegui("BEGIN IMMEDIATE");
    try {
        auto r = passi();
        m_c.esegui("COMMIT");
        return r;
    } catch (...) {
        try {
            m_c.esegui("ROLLBACK");
        } catch (...) {
            nota_eccezione(zok_log(), "rollback of a safety copy transaction");
        }
        throw;
    }
}

std::pair<int, int> LogDB::importa(const QsoList& qsos, bool salta_dup) {
    return in_transazione([&] {
        const int n = inserisci(qsos, salta_dup);
        return std::pair<int, int>(n, int(qsos.size()) - n);
    });
}

void LogDB::svuota() { m_c.esegui("DELETE FROM qso"); }

std::pair<int, int> LogDB::sostituisci(const QsoList& qsos) {
    return in_transazione([&] {
        m_c.esegui("DELETE FROM qso");
        // Refilling the whole table: the indexes are built once from the
        // finished table (far quicker than row by row), and repeats of the
        // unique key are skipped in memory, the first one kept, as the unique
        // index would. All inside the one transaction.
        std::vector<std::pair<QString, QString>> indici;
        {
            Istruzione s = m_c.prepara(QStringLiteral(
                "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'qso' AND sql IS NOT NULL"));
            while (s.passo()) indici.emplace_back(s.testo(0), s.testo(1));
        }
        for (const auto& [nome, ddl] : indici)
            m_c.esegui(QStringLiteral("DROP INDEX %1").arg(quota_identificatore(nome)).toUtf8().constData());
        const int n = inserisci(qsos, true, true);
        for (const auto& [nome, ddl] : indici) m_c.esegui(ddl.toUtf8().constData());
        return std::pair<int, int>(n, int(qsos.size()) - n);
    });
}

namespace {

std::function<void(const QString&)>& punti_rotazione() {
    static std::function<void(const QString&)> f;
    return f;
}

void punto(const QString& passo) {
    if (punti_rotazione()) punti_rotazione()(passo);
}

// Temporary copies (and their journals) that an interrupted rotation left.
void rimuovi_copie_temporanee(const QString& db_path) {
    const QFileInfo fi(db_path);
    const QDir cartella = fi.absoluteDir();
    const QString prefisso = prefisso_temporaneo(fi.fileName());
    for (const QString& a : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (a.startsWith(prefisso)) QFile::remove(cartella.filePath(a));
}

}  // namespace

QString copia_temporanea(const QString& db_path) {
    const QFileInfo fi(db_path);
    return fi.absoluteDir().filePath(prefisso_temporaneo(fi.fileName()) + QStringLiteral("copia"));
}

void imposta_punti_rotazione(std::function<void(const QString& passo)> f) { punti_rotazione() = std::move(f); }

std::optional<QString> LogDB::backup_rotante(int copie) {
    auto nome_copia = [this](int n) { return m_path + QStringLiteral(".bak") + QString::number(n); };
    const QString cartella = QFileInfo(m_path).absolutePath();
    const QString temp = copia_temporanea(m_path);
    try {
        rimuovi_copie_temporanee(m_path);
        // 1. The new copy, complete and on the disk, under a name that no
        // listing of copies matches.
        {
            Connessione dest = Connessione::scrittura(temp);
            dest.esegui("PRAGMA synchronous=FULL");
            sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", m_c.handle(), "main");
            if (!b) return std::nullopt;
            int rc = sqlite3_backup_step(b, 1024);
            if (rc == SQLITE_OK || rc == SQLITE_DONE) punto(QStringLiteral("copia_in_corso"));
            while (rc == SQLITE_OK) rc = sqlite3_backup_step(b, 1024);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) {
                dest.chiudi();
                rimuovi_copie_temporanee(m_path);
                return std::nullopt;
            }
            // A plain single file: no journal beside it once closed. The
            // change is committed with a full sync.
            dest.esegui("PRAGMA journal_mode=DELETE");
            dest.chiudi();
        }
        punto(QStringLiteral("copia_completa"));
        // 2. The older copies one place down; each rename is whole, so a stop
        // between two leaves every copy readable.
        std::error_code ec;
        for (int n = copie; n >= 2; --n) {
            const QString da = nome_copia(n - 1);
            if (!QFileInfo::exists(da)) continue;
            std::filesystem::rename(percorso_fs(da), percorso_fs(nome_copia(n)), ec);
            if (ec) {
                rimuovi_copie_temporanee(m_path);
                return std::nullopt;
            }
            punto(QStringLiteral("ruotata_%1").arg(n));
        }
        // 3. The new copy into place, and the folder's entries to the disk.
        const QString prima = nome_copia(1);
        std::filesystem::rename(percorso_fs(temp), percorso_fs(prima), ec);
        if (ec) {
            rimuovi_copie_temporanee(m_path);
            return std::nullopt;
        }
        punto(QStringLiteral("rinominata"));
        if (passi_file().sincronizza_cartella(cartella) != 0) return std::nullopt;
        return prima;
    } catch (...) {
        nota_eccezione(zok_log(), "rotating backup of the safety copy");
        rimuovi_copie_temporanee(m_path);
        return std::nullopt;
    }
}

StatoDb stato_db(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return StatoDb::Mancante;
    if (fi.isFile() && fi.size() == 0) return StatoDb::Vuoto;
    try {
        Connessione c = Connessione::sola_lettura(path);
        return schema_di(c);
    } catch (const ErroreSqlite& e) {
        return e.danneggiato() ? StatoDb::Danneggiato : StatoDb::Illeggibile;
    }
}

QString metti_da_parte_db(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") + adesso_utc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nuovo = base;
    for (int i = 2; QFileInfo::exists(nuovo); ++i) nuovo = base + QStringLiteral("-%1").arg(i);
    // The journals go with it: a write-ahead log left beside a fresh file of
    // the same name would be read into it.
    // The database itself goes last: a stop half-way leaves it in its
    // place, to be set aside again, and never a fresh file beside its old
    // write-ahead log (SQLite would delete that log).
    const QStringList compagni = {QStringLiteral("-wal"), QStringLiteral("-journal"), QStringLiteral("-shm"), QString()};
    QStringList spostati;
    std::error_code ec;
    for (const QString& c : compagni) {
        if (!QFileInfo::exists(path + c)) continue;
        std::filesystem::rename(percorso_fs(path + c), percorso_fs(nuovo + c), ec);
        if (ec) {
            for (const QString& s : spostati) std::filesystem::rename(percorso_fs(nuovo + s), percorso_fs(path + s), ec);
            return {};
        }
        spostati << c;
    }
    passi_file().sincronizza_cartella(QFileInfo(path).absolutePath());
    return nuovo;
}

namespace {

// A JSON text as this store writes `extra`: an object whose values are all
// strings. Fills `coppie` and answers true; false for any other form.
bool extra_semplice(QStringView t, std::vector<std::pair<QString, QString>>& coppie) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto spazi = [&] {
        while (i < n && (t[i] == u' ' || t[i] == u'\n' || t[i] == u'\t' || t[i] == u'\r')) ++i;
    };
    auto stringa = [&](QString& out) {
        if (i >= n || t[i] != u'"') return false;
        ++i;
        out.clear();
        while (i < n) {
            const QChar c = t[i++];
            if (c == u'"') return true;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (i >= n) return false;
            const QChar e = t[i++];
            switch (e.unicode()) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                if (i + 4 > n) return false;
                bool ok = false;
                const uint cp = t.mid(i, 4).toUInt(&ok, 16);
                if (!ok) return false;
                out += QChar(char16_t(cp));
                i += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    };
    coppie.clear();
    spazi();
    if (i >= n || t[i] != u'{') return false;
    ++i;
    spazi();
    if (i < n && t[i] == u'}') return (++i, spazi(), i == n);
    QString k, v;
    while (true) {
        spazi();
        if (!stringa(k)) return false;
        spazi();
        if (i >= n || t[i] != u':') return false;
        ++i;
        spazi();
        if (!stringa(v)) return false;
        coppie.emplace_back(k, v);
        spazi();
        if (i < n && t[i] == u',') {
            ++i;
            continue;
        }
        if (i < n && t[i] == u'}') {
            ++i;
            spazi();
            return i == n;
        }
        return false;
    }
}

// The fields of `extra` appended to a restored record, in their stored order;
// a text that is not valid JSON is skipped.
void leggi_extra(const QString& testo, QsoRecord& q) {
    std::vector<std::pair<QString, QString>> coppie;
    if (extra_semplice(testo, coppie)) {
        for (const auto& [k, v] : coppie) q.set(k.toLower(), v);
        return;
    }
    try {
        const auto j = nlohmann::ordered_json::parse(testo.toStdString());
        if (!j.is_object()) return;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const QString nome = QString::fromStdString(it.key()).toLower();
            const std::string* sv = it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
            const QString v = sv ? testo_utf8(sv->data(), qsizetype(sv->size()))
                              : it->is_null() ? QString()
                                              : QString::fromStdString(it->dump());
            q.set(nome, v);
        }
    } catch (const nlohmann::json::exception&) {
        nota_eccezione(zok_log(), "extra fields of a safety copy row");
    }
}

}  // namespace

QsoList leggi_qsos(const QString& path) {
    Connessione c = Connessione::sola_lettura(path);
    const QStringList& cols = colonne_qso();
    Istruzione s = c.prepara(QStringLiteral("SELECT %1, extra FROM qso ORDER BY qso_date, time_on")
                                 .arg(cols.join(QStringLiteral(", "))));
    std::vector<CampoId> ids;
    for (const QString& n : cols) ids.push_back(campi::id(n));
    QsoList out;
    while (s.passo()) {
        QsoPtr q = nuovo_qso();
        for (int i = 0; i < 20; ++i) {
            if (s.nullo(i)) continue;
            const QString v = s.testo(i);
            if (!v.isEmpty()) q->aggiungi(ids[size_t(i)], v);
        }
        if (!s.nullo(20)) leggi_extra(s.testo(20), *q);
        out.append(std::move(q));
    }
    return out;
}

InfoDb info_db(const QString& path) {
    InfoDb r;
    const QFileInfo fi(path);
    if (!fi.exists()) return r;
    r.mtime = fi.lastModified().toSecsSinceEpoch();
    try {
        Connessione c = Connessione::sola_lettura(path);
        Istruzione s = c.prepara(QStringLiteral("SELECT COUNT(*) FROM qso"));
        if (s.passo()) r.righe = s.intero(0);
    } catch (const ErroreSqlite&) {
        nota_eccezione(zok_log(), "row count of a safety copy");
    }
    return r;
}

QList<VoceBackup> elenca_backup(const QString& cartella) {
    QList<VoceBackup> out;
    const QDir d(cartella);
    const QFileInfoList files =
        d.entryInfoList({QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite.bak*")}, QDir::Files | QDir::Hidden);
    QSet<QString> visti;
    for (const QFileInfo& fi : files) {
        const QString nome = fi.fileName();
        // A live database's journal files are not copies of their own.
        if (nome.endsWith(QLatin1String("-wal")) || nome.endsWith(QLatin1String("-shm")) ||
            nome.endsWith(QLatin1String("-journal")))
            continue;
        if (visti.contains(nome)) continue;
        visti.insert(nome);
        const InfoDb info = info_db(fi.absoluteFilePath());
        out.append({fi.absoluteFilePath(), nome, info.righe, info.mtime});
    }
    std::stable_sort(out.begin(), out.end(), [](const VoceBackup& a, const VoceBackup& b) { return a.mtime > b.mtime; });
    return out;
}

// --- the mirror after a save -----------------------------------------------

void MirrorLock::inizia_copia() {
    std::lock_guard g(m_attivi_m);
    ++m_attivi;
}

void MirrorLock::fine_copia() {
    {
        std::lock_guard g(m_attivi_m);
        --m_attivi;
    }
    m_attivi_cv.notify_all();
}

bool MirrorLock::attendi_copie(std::chrono::milliseconds limite) {
    std::unique_lock g(m_attivi_m);
    return m_attivi_cv.wait_for(g, limite, [this] { return m_attivi <= 0; });
}

CopiaMirror prepara_mirror(MirrorLock& lock, const QString& db_path, const QsoList& qsos) {
    CopiaMirror c;
    c.db_path = db_path;
    c.snapshot.reserve(qsos.size());
    for (const QsoPtr& q : qsos)
        if (q) c.snapshot.append(std::make_shared<QsoRecord>(*q));
    std::lock_guard g(lock.stato);
    c.numero = ++lock.ultima_richiesta[db_path];
    return c;
}

bool mirror_db(const QString& db_path, const QsoList& snapshot, QString* messo_da_parte) {
    auto da_parte = [&]() {
        const QString p = metti_da_parte_db(db_path);
        if (!p.isEmpty() && messo_da_parte) *messo_da_parte = p;
        return !p.isEmpty();
    };
    try {
        // Never write into a file that is not this store's own.
        const StatoDb stato = stato_db(db_path);
        if ((stato == StatoDb::Estraneo || stato == StatoDb::Danneggiato) && !da_parte()) return false;
        for (int tentativo = 0;; ++tentativo) {
            try {
                LogDB db(db_path);
                db.sostituisci(snapshot);
                const bool ruotato = db.backup_rotante(5).has_value();
                db.close();
                return ruotato;
            } catch (const ErroreSqlite& e) {
                nota_eccezione(zok_log(), "safety copy write");
                // Damage that only the writing met: set aside, then a fresh copy.
                if (tentativo == 0 && (e.danneggiato() || e.codice() == ErroreSqlite::ESTRANEO) && da_parte())
                    continue;
                return false;
            }
        }
    } catch (...) {
        nota_eccezione(zok_log(), "safety copy");
        return false;
    }
}

EsitoMirror esegui_mirror(MirrorLock& lock, const CopiaMirror& copia, QString* messo_da_parte) {
    try {
        std::lock_guard g(lock.scrittura);
        {
            std::lock_guard s(lock.stato);
            if (copia.numero < lock.ultima_richiesta[copia.db_path]) return EsitoMirror::Superata;
        }
        // A failed take-over leaves the old database where it was; a new one starts.
        if (!copia.precedente.isEmpty()) adotta_db(copia.precedente, copia.db_path);
        return mirror_db(copia.db_path, copia.snapshot, messo_da_parte) ? EsitoMirror::Ok : EsitoMirror::Fallito;
    } catch (...) {
        nota_eccezione(zok_log(), "safety copy run");
        return EsitoMirror::Fallito;
    }
}

}  // namespace zok
