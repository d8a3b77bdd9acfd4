#include "utils/recupero.h"

#include "config.h"
#include "utils/adif_strict.h"
#include "platform/clock.h"
#include "utils/adif.h"
#include "utils/area_log.h"
#include "utils/contest.h"
#include "utils/diagnostica.h"
#include "utils/file_log.h"
#include "utils/qso_da_fuori.h"
#include "utils/scrittura_atomica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace zok {

namespace {

const QString PREFISSO = QStringLiteral("recupero_");
const QString PREFISSO_CONTEST = QStringLiteral("recupero_contest_");
const QString SENZA_FILE = QStringLiteral("recupero_nuovo_log.adi");
const QByteArray CAMPO_LOG = "APP_ADIF_ZOK_LOG";

// The form of a log's path that names its recovery file.
QString chiave_percorso(const QString& percorso) {
    QString p = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
#ifdef Q_OS_WIN
    p = p.toLower();
#endif
    return p;
}

QString nome_sicuro(const QString& nome) {
    QString out;
    for (const QChar c : nome) {
        if (out.size() >= 40) break;
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_';
        out += ok ? c : QChar(u'_');
    }
    return out.isEmpty() ? QStringLiteral("log") : out;
}

QByteArray intestazione(const QString& percorso_log) {
    const QString p = log_con_file(percorso_log) ? QDir::cleanPath(QFileInfo(percorso_log).absoluteFilePath())
                                                 : QString();
    QByteArray h = "ADIF ZOK: QSO registrati e non ancora salvati / QSOs logged and not yet saved";
    h += FINE_RIGA;
    h += "<ADIF_VER:5>3.1.4";
    h += FINE_RIGA;
    h += "<PROGRAMID:" + QByteArray::number(lunghezza_caratteri(PROGRAMID_ADIF)) + ">" + QString(PROGRAMID_ADIF).toUtf8();
    h += FINE_RIGA;
    h += "<" + CAMPO_LOG + ":" + QByteArray::number(lunghezza_caratteri(p)) + ">" + p.toUtf8();
    h += FINE_RIGA;
    h += "<EOH>";
    h += FINE_RIGA;
    return h;
}

// The records' lines as the ADIF writer makes them, without its header.
QByteArray righe_record(const QsoList& qsos) {
    const QByteArray tutto = adif_bytes(qsos);
    qsizetype i = tutto.indexOf("<EOH>");
    if (i < 0) return {};
    i += 5;
    while (i < tutto.size() && (tutto[i] == '\r' || tutto[i] == '\n')) ++i;
    return tutto.mid(i);
}

// Where the last whole record ends in the file's bytes (after its <EOR> and
// the line end), or where the header ends when there is none; -1 without a
// header.
qsizetype fine_ultimo_record(const QByteArray& b) {
    auto cerca_ultimo = [&b](const char* tag) {
        const QByteArray t(tag);
        for (qsizetype i = b.size() - t.size(); i >= 0; --i)
            if (qstrnicmp(b.constData() + i, t.constData(), size_t(t.size())) == 0) return i;
        return qsizetype(-1);
    };
    qsizetype i = cerca_ultimo("<EOR>");
    qsizetype fine = i >= 0 ? i + 5 : -1;
    if (fine < 0) {
        const qsizetype h = cerca_ultimo("<EOH>");
        if (h < 0) return -1;
        fine = h + 5;
    }
    while (fine < b.size() && (b[fine] == '\r' || b[fine] == '\n')) ++fine;
    return fine;
}

// A record cut by a crash would run into the next one appended: the file is
// cut back to its last whole record first. Only the file's end is read when
// it ends as it should.
void ripara_coda(const QString& file) {
    QFile f(file);
    if (!f.exists() || !f.open(QIODevice::ReadWrite)) return;
    const qint64 n = f.size();
    if (n == 0) return;
    f.seek(std::max<qint64>(0, n - 16));
    const QByteArray coda = f.read(16).trimmed().toUpper();
    if (coda.endsWith("<EOR>") || coda.endsWith("<EOH>")) return;
    f.seek(0);
    const QByteArray b = f.readAll();
    const qsizetype fine = fine_ultimo_record(b);
    if (fine >= 0 && fine < b.size()) f.resize(fine);
}

}  // namespace

QStringList cartelle_recupero(const QString& backup, const QString& dati) {
    QStringList out;
    if (!backup.isEmpty()) out << backup;
    if (!dati.isEmpty()) out << QDir(dati).filePath(QStringLiteral("Recupero"));
    return out;
}

bool log_con_file(const QString& percorso_log) {
    return !percorso_log.trimmed().isEmpty() && QFileInfo(percorso_log).isAbsolute();
}

QString file_recupero(const QString& cartella, const QString& percorso_log) {
    if (!log_con_file(percorso_log)) return QDir(cartella).filePath(SENZA_FILE);
    const QByteArray h = QCryptographicHash::hash(chiave_percorso(percorso_log).toUtf8(), QCryptographicHash::Sha1);
    const QString nome = nome_sicuro(QFileInfo(percorso_log).completeBaseName());
    return QDir(cartella).filePath(PREFISSO + nome + u'_' + QString::fromLatin1(h.toHex().left(8)) +
                                   QStringLiteral(".adi"));
}

QString file_recupero_contest(const QString& cartella, const QString& percorso_contest) {
    const QByteArray h =
        QCryptographicHash::hash(chiave_percorso(percorso_contest).toUtf8(), QCryptographicHash::Sha1);
    const QString nome = nome_sicuro(QFileInfo(percorso_contest).completeBaseName());
    return QDir(cartella).filePath(PREFISSO_CONTEST + nome + u'_' + QString::fromLatin1(h.toHex().left(8)) +
                                   QStringLiteral(".adi"));
}

bool aggiungi_a_recupero(const QString& file, const QString& percorso_log, const QsoList& qsos, QString* errore) {
    QsoList presi;
    for (const QsoPtr& q : qsos)
        if (q) presi << q;
    if (presi.isEmpty()) return true;
    QByteArray dati;
    if (!QFileInfo::exists(file) || QFileInfo(file).size() == 0) dati = intestazione(percorso_log);
    dati += righe_record(presi);
    return aggiungi_a_file_sincronizzato(file, dati, errore);
}

LetturaRecupero leggi_recupero(const QString& file, const std::optional<QString>& percorso_atteso) {
    LetturaRecupero r;
    r.file = file;
    r.contest = QFileInfo(file).fileName().startsWith(PREFISSO_CONTEST);
    QFile f(file);
    if (!f.exists()) return r;
    r.stato = LetturaRecupero::Stato::Danneggiato;
    if (!f.open(QIODevice::ReadOnly)) {
        r.errore = f.errorString();
        return r;
    }
    const QByteArray b = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.errore = f.errorString();
        return r;
    }
    if (!utf8_valido(b)) {
        r.errore = QStringLiteral("testo non UTF-8");
        return r;
    }
    const qsizetype fine = fine_ultimo_record(b);
    if (fine < 0) {
        r.errore = QStringLiteral("intestazione assente");
        return r;
    }
    r.ultimo_tagliato = !b.mid(fine).trimmed().isEmpty();
    const QString testo = QString::fromUtf8(b.left(fine));
    // The header names the log: "<APP_ADIF_ZOK_LOG:n>" and n characters.
    static const QRegularExpression tag(QStringLiteral("<APP_ADIF_ZOK_LOG:(\\d+)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    const qsizetype eoh = testo.indexOf(QStringLiteral("<EOH>"), 0, Qt::CaseInsensitive);
    const QRegularExpressionMatch m = tag.match(QStringView(testo).left(eoh));
    if (eoh < 0 || !m.hasMatch()) {
        r.errore = QStringLiteral("non è un file di recupero");
        return r;
    }
    const qsizetype n = m.captured(1).toLongLong();
    const QList<uint> cp = QStringView(testo).mid(m.capturedEnd()).left(qsizetype(eoh - m.capturedEnd())).toUcs4();
    if (n > cp.size()) {
        r.errore = QStringLiteral("intestazione incompleta");
        return r;
    }
    r.percorso_log = QString::fromUcs4(reinterpret_cast<const char32_t*>(cp.constData()), n);
    const RisultatoAdifRigoroso letto = lettore_adif_rigoroso().leggi(testo);
    if (!letto.ok) {
        r.errore = letto.errore;
        return r;
    }
    r.qsos = letto.record;
    r.stato = LetturaRecupero::Stato::Valido;
    if (percorso_atteso) {
        const bool stesso = log_con_file(*percorso_atteso)
                                ? log_con_file(r.percorso_log) &&
                                      chiave_percorso(r.percorso_log) == chiave_percorso(*percorso_atteso)
                                : !log_con_file(r.percorso_log);
        if (!stesso) r.stato = LetturaRecupero::Stato::AltroLog;
    }
    return r;
}

QList<LetturaRecupero> recuperi_in_cartella(const QString& cartella) {
    QList<LetturaRecupero> out;
    const QStringList nomi =
        QDir(cartella).entryList({PREFISSO + QStringLiteral("*.adi")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : nomi) out << leggi_recupero(QDir(cartella).filePath(n));
    return out;
}

bool scrivi_recupero_contest(const QStringList& cartelle, const QString& percorso_contest, const QsoList& qsos,
                             QString* errore) {
    QsoList presi;
    for (const QsoPtr& q : qsos)
        if (q) presi << q;
    bool scritto = false;
    for (const QString& c : cartelle) {
        const QString f = file_recupero_contest(c, percorso_contest);
        if (presi.isEmpty() || scritto) {
            svuota_recupero(f);
            continue;
        }
        scritto = scrivi_file_atomico(f, intestazione(percorso_contest) + righe_record(presi), errore);
    }
    return presi.isEmpty() || scritto;
}

void segui_attese_contest(std::function<QStringList()> cartelle) {
    imposta_osservatore_attesa_contest([cartelle](const QString& path, const QsoList& qsos) {
        try {
            scrivi_recupero_contest(cartelle ? cartelle() : QStringList(), path, qsos);
        } catch (...) {
            nota_eccezione(zok_log(), "recovery file of waiting contest QSOs");
        }
    });
}

QsoList qso_da_recuperare(const QsoList& log, const QsoList& recuperati) {
    QsoList out;
    for (const QsoPtr& q : recuperati) {
        if (!q || qso_gia_nel_log(log, *q)) continue;
        bool doppio = false;
        for (const QsoPtr& g : std::as_const(out)) doppio = doppio || stesso_qso(*g, *q);
        if (!doppio) out << q;
    }
    return out;
}

QString metti_da_parte(const QString& file) {
    const QString base =
        file + QStringLiteral(".da_parte-") + adesso_locale().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString dest = base;
    for (int i = 2; QFileInfo::exists(dest) && i < 1000; ++i) dest = base + u'-' + QString::number(i);
    if (QFileInfo::exists(dest) || !QFile::rename(file, dest)) return {};
    return dest;
}

bool svuota_recupero(const QString& file) {
    return !QFileInfo::exists(file) || QFile::remove(file);
}

GiornaleRecupero::GiornaleRecupero(AreaLog& area, std::function<QStringList()> cartelle, QObject* parent)
    : QObject(parent), m_area(area), m_cartelle(std::move(cartelle)), m_percorso_seguito(area.percorso()) {
    connect(&area, &AreaLog::cambiato, this, [this](const CambioLog& c) {
        m_percorso_seguito = m_area.percorso();
        if (c.tipo == CambioLog::Tipo::Inserimento) aggiungi(c.record);
    });
    connect(&area, &AreaLog::salvato, this, [this] { svuota(); });
    connect(&area, &AreaLog::scartato, this, [this] { svuota(); });
}

QStringList GiornaleRecupero::file_correnti() const {
    QStringList out;
    for (const QString& c : m_cartelle ? m_cartelle() : QStringList()) out << file_recupero(c, m_area.percorso());
    return out;
}

QString GiornaleRecupero::file_corrente() const {
    const QStringList f = file_correnti();
    return f.isEmpty() ? QString() : f.first();
}

void GiornaleRecupero::aggiungi(const QsoList& qsos) {
    if (m_sospeso) return;
    try {
        // The first folder that takes the records; a later one only while the
        // first cannot be written.
        QString errore;
        for (const QString& file : file_correnti()) {
            ripara_coda(file);
            QString e;
            if (aggiungi_a_recupero(file, m_area.percorso(), qsos, &e)) {
                m_ultimo_errore.clear();
                return;
            }
            if (errore.isEmpty()) errore = e;
        }
        if (errore == m_ultimo_errore) return;
        m_ultimo_errore = errore;
        Q_EMIT scrittura_fallita(errore);
    } catch (const std::exception& e) {
        nota_eccezione(zok_log(), "recovery file append");
        Q_EMIT scrittura_fallita(QString::fromUtf8(e.what()));
    }
}

void GiornaleRecupero::svuota() {
    if (m_sospeso) return;
    try {
        QStringList file = file_correnti();
        if (m_percorso_seguito != m_area.percorso())
            for (const QString& c : m_cartelle ? m_cartelle() : QStringList())
                file << file_recupero(c, m_percorso_seguito);
        for (const QString& f : std::as_const(file)) svuota_recupero(f);
        m_percorso_seguito = m_area.percorso();
    } catch (...) {
        // a file left behind is offered again and found already in the log
        nota_eccezione(zok_log(), "recovery file removal");
    }
    m_ultimo_errore.clear();
}

}  // namespace zok
