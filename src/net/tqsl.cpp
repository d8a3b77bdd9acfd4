#include "net/tqsl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/clock.h"
#include "utils/scrittura_atomica.h"

namespace zok {

const QMap<int, QString>& _TQSL_EXIT_CODES_IT() {
    static const QMap<int, QString> t = {
        {0, QStringLiteral("Successo: tutti i QSO sono stati firmati e caricati.")},
        {1, QStringLiteral("Operazione annullata dall'utente.")},
        {2, QStringLiteral("Il log è stato rifiutato dal server LoTW.")},
        {3, QStringLiteral("Risposta inattesa dal server LoTW.")},
        {4, QStringLiteral("Si è verificato un errore in tqsl.")},
        {5, QStringLiteral("Errore in tqsllib (nome file o formato non valido).")},
        {6, QStringLiteral("Impossibile aprire il file di input.")},
        {7, QStringLiteral("Impossibile aprire il file di output.")},
        {8, QStringLiteral("Nessun QSO processato: erano tutti duplicati o fuori intervallo date.")},
        {9, QStringLiteral("Alcuni QSO sono stati processati, altri ignorati perché duplicati o fuori intervallo date.")},
        {10, QStringLiteral("Errore di sintassi nel comando.")},
        {11, QStringLiteral("Connessione di rete a LoTW fallita.")},
        {12, QStringLiteral("Errore sconosciuto.")},
        {13, QStringLiteral("Il database dei duplicati di TQSL è bloccato (un'altra istanza di tqsl è in esecuzione?).")},
    };
    return t;
}

QString messaggio_codice_tqsl(int codice) {
    const auto& t = _TQSL_EXIT_CODES_IT();
    const auto it = t.constFind(codice);
    return it != t.constEnd() ? *it : QStringLiteral("Codice di uscita sconosciuto: %1").arg(codice);
}

QString LotwUploader::percorso_tqsl(const QString& dato) {
    QString p = dato.trimmed();
    while (p.startsWith(QLatin1Char('"'))) p.remove(0, 1);
    while (p.endsWith(QLatin1Char('"'))) p.chop(1);
    return p;
}

bool LotwUploader::tqsl_presente(const QString& dato) {
    const QString p = percorso_tqsl(dato);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

LotwUploader::LotwUploader(const QString& path, const QString& location, const QString& pwd, Processi* processi)
    : tqsl_path(percorso_tqsl(path)), station_location(location.trimmed()), password(pwd),
      m_processi(processi ? processi : &processi_di_sistema()) {}

QStringList LotwUploader::argomenti(const QString& file) const {
    QStringList a{QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-a"), QStringLiteral("compliant"),
                  QStringLiteral("-x"), QStringLiteral("-l"), station_location};
    if (!password.isEmpty()) a << QStringLiteral("-p") << password;
    a << file;
    return a;
}

namespace {

// A new file name in `cartella`: the prefix, a random part, ".adi".
QString nome_libero(const QString& cartella) {
    for (;;) {
        const QString nome = LotwUploader::PREFISSO_FILE +
                             QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".adi");
        const QString path = QDir(cartella).absoluteFilePath(nome);
        if (!QFileInfo::exists(path)) return path;
    }
}

// Removes the file on every way out of upload().
struct FileTemporaneo {
    QString path;
    ~FileTemporaneo() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

}  // namespace

EsitoTqsl LotwUploader::upload(const QsoList& qsos) {
    EsitoTqsl e;
    QByteArray dati = testo_upload_adif(qsos).toUtf8();
#ifdef Q_OS_WIN
    dati.replace("\n", "\r\n");
#endif
    const QString cartella = cartella_temporanea.isEmpty() ? QDir::tempPath() : cartella_temporanea;
    FileTemporaneo file{nome_libero(cartella)};
    ultimo_file = file.path;
    QString errore;
    if (!scrivi_file_atomico(file.path, dati, &errore)) {
        e.fallimento = EsitoTqsl::Fallimento::File;
        e.descrizione = QStringLiteral("Impossibile scrivere il file temporaneo per tqsl: %1").arg(errore);
        return e;
    }
    const EsitoProcesso p = m_processi->esegui_separato(tqsl_path, argomenti(file.path), timeout_ms);
    e.stderr_text = QString::fromUtf8(p.errori);
    if (!p.avviato) {
        e.fallimento = EsitoTqsl::Fallimento::Avvio;
        e.descrizione = QStringLiteral("Impossibile avviare tqsl (%1): %2")
                            .arg(QDir::toNativeSeparators(tqsl_path), p.errore.isEmpty() ? QStringLiteral("errore di avvio") : p.errore);
        return e;
    }
    if (!p.concluso) {
        if (p.errore == QLatin1String("annullato")) {
            e.fallimento = EsitoTqsl::Fallimento::Annullato;
            e.descrizione = QStringLiteral("tqsl è stato fermato.");
        } else if (p.errore == QLatin1String("time-out")) {
            e.fallimento = EsitoTqsl::Fallimento::TimeOut;
            e.descrizione = QStringLiteral("tqsl non ha risposto entro %1 s ed è stato fermato.").arg(timeout_ms / 1000.0, 0, 'g', 4);
        } else {
            e.fallimento = EsitoTqsl::Fallimento::Interrotto;
            e.descrizione = QStringLiteral("tqsl si è interrotto in modo anomalo.");
        }
        return e;
    }
    e.exit_code = p.codice;
    e.msg = messaggio_codice_tqsl(p.codice);
    return e;
}

int rimuovi_file_tqsl_rimasti(const QString& cartella_data) {
    const QString cartella = cartella_data.isEmpty() ? QDir::tempPath() : cartella_data;
    const QDateTime limite = adesso_utc().addMSecs(-qint64(LotwUploader::TIMEOUT_MS));
    int rimossi = 0;
    const QFileInfoList file = QDir(cartella).entryInfoList({LotwUploader::PREFISSO_FILE + QStringLiteral("*.adi")},
                                                            QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : file) {
        if (f.lastModified().toUTC() >= limite) continue;
        if (QFile::remove(f.absoluteFilePath())) ++rimossi;
    }
    return rimossi;
}

}  // namespace zok
