#include "utils/scrittura_atomica.h"

#include "config.h"
#include "utils/diagnostica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zok {

namespace {

#ifdef Q_OS_WIN

int errno_da_windows(DWORD e) {
    switch (e) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

class PassiWindows : public PassiFile {
public:
    int apri(const QString& temp, const QString&, int& fd) override {
        const std::wstring p = QDir::toNativeSeparators(temp).toStdWString();
        const errno_t rc = _wsopen_s(&fd, p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                     _SH_DENYRW, _S_IREAD | _S_IWRITE);
        return rc == 0 ? 0 : int(rc);
    }
    int scrivi(int fd, const char* dati, qint64 n, qint64& scritti) override {
        const unsigned pezzo = unsigned(std::min<qint64>(n, 1 << 30));
        const int w = _write(fd, dati, pezzo);
        if (w < 0) return errno ? errno : EIO;
        scritti = w;
        return 0;
    }
    int sincronizza(int fd) override { return _commit(fd) == 0 ? 0 : (errno ? errno : EIO); }
    int chiudi(int fd) override { return _close(fd) == 0 ? 0 : (errno ? errno : EIO); }
    int rinomina(const QString& da, const QString& a) override {
        const std::wstring d = QDir::toNativeSeparators(da).toStdWString();
        const std::wstring b = QDir::toNativeSeparators(a).toStdWString();
        if (MoveFileExW(d.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        return errno_da_windows(GetLastError());
    }
    // MOVEFILE_WRITE_THROUGH already waited for the rename to reach the disk.
    int sincronizza_cartella(const QString&) override { return 0; }
    int rimuovi(const QString& path) override {
        const std::wstring p = QDir::toNativeSeparators(path).toStdWString();
        return DeleteFileW(p.c_str()) ? 0 : errno_da_windows(GetLastError());
    }
};
using PassiDelSistema = PassiWindows;

#else

class PassiPosix : public PassiFile {
public:
    int apri(const QString& temp, const QString& destinazione, int& fd) override {
        const QByteArray p = QFile::encodeName(temp);
        do {
            fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno;
        // A file replaced keeps its permissions; a new one takes the umask's.
        struct stat st;
        if (::stat(QFile::encodeName(destinazione).constData(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        return 0;
    }
    int scrivi(int fd, const char* dati, qint64 n, qint64& scritti) override {
        ssize_t w;
        do {
            w = ::write(fd, dati, size_t(std::min<qint64>(n, qint64(1) << 30)));
        } while (w < 0 && errno == EINTR);
        if (w < 0) return errno;
        scritti = w;
        return 0;
    }
    int sincronizza(int fd) override {
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc < 0 && errno == EINTR);
        return rc == 0 ? 0 : errno;
    }
    int chiudi(int fd) override { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }
    int rinomina(const QString& da, const QString& a) override {
        return ::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0 ? 0 : errno;
    }
    int sincronizza_cartella(const QString& cartella) override {
        const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        int rc = sincronizza(fd);
        ::close(fd);
        // Some file systems cannot sync a folder at all: nothing more can be done there.
        if (rc == EINVAL || rc == ENOTSUP || rc == EOPNOTSUPP) rc = 0;
        return rc;
    }
    int rimuovi(const QString& path) override {
        return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
    }
};
using PassiDelSistema = PassiPosix;

#endif

std::atomic<PassiFile*> g_passi{nullptr};

// Temporary files being written by this process, which the clean-up of
// leftovers must not take.
QMutex g_in_corso_mutex;
QSet<QString> g_in_corso;

// This run's start, fixed when the program is loaded.
QMutex g_avvio_mutex;
QDateTime& avvio() {
    static QDateTime t = QDateTime::currentDateTimeUtc();
    return t;
}
[[maybe_unused]] const bool g_avvio_fissato = (avvio(), true);
QSet<QString>& cartelle_pulite() {
    static QSet<QString> s;
    return s;
}

bool in_corso(const QString& path) {
    QMutexLocker l(&g_in_corso_mutex);
    return g_in_corso.contains(path);
}

QString nome_temporaneo(const QString& cartella, const QString& nome) {
    const quint32 r = QRandomGenerator::global()->generate();
    return QDir(cartella).filePath(prefisso_temporaneo(nome) + QString::number(r, 36));
}

// Temporary files of `nome` left by a write that never finished.
void rimuovi_avanzi(PassiFile& p, const QString& cartella, const QString& nome) {
    // Compared by prefix, not as a pattern: a name may hold "[" or "*".
    const QString prefisso = prefisso_temporaneo(nome);
    const QStringList tutti = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& a : tutti) {
        if (!a.startsWith(prefisso)) continue;
        const QString path = QDir(cartella).filePath(a);
        if (!in_corso(path)) p.rimuovi(path);
    }
}

}  // namespace

QString messaggio_errore_scrittura(const QString& path, int codice) {
    return T("err_scrittura_file", {{"f", QFileInfo(path).fileName()}, {"motivo", motivo_errore_file(codice)}});
}

int PassiFile::apri_in_coda(const QString& path, int& fd) {
#ifdef Q_OS_WIN
    const std::wstring p = QDir::toNativeSeparators(path).toStdWString();
    const errno_t rc = _wsopen_s(&fd, p.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                                 _SH_DENYWR, _S_IREAD | _S_IWRITE);
    return rc == 0 ? 0 : int(rc);
#else
    const QByteArray p = QFile::encodeName(path);
    do {
        fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
#endif
}

int PassiFile::sincronizza_dati(int fd) {
#if defined(Q_OS_WIN)
    return _commit(fd) == 0 ? 0 : (errno ? errno : EIO);
#elif defined(Q_OS_LINUX)
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
#else
    return sincronizza(fd);
#endif
}

namespace {

// The size of an open file, or -1.
qint64 dimensione(int fd) {
#ifdef Q_OS_WIN
    return _lseeki64(fd, 0, SEEK_END);
#else
    return qint64(::lseek(fd, 0, SEEK_END));
#endif
}

void tronca(int fd, qint64 n) {
    if (n < 0) return;
#ifdef Q_OS_WIN
    _chsize_s(fd, n);
#else
    [[maybe_unused]] const int rc = ::ftruncate(fd, off_t(n));
#endif
}

// Every byte must reach the file: a short write goes on from where it
// stopped, and a write that takes nothing is a failure (0, or the error).
int scrivi_tutto(PassiFile& p, int fd, const QByteArray& dati) {
    const char* d = dati.constData();
    qint64 resto = dati.size();
    while (resto > 0) {
        qint64 scritti = 0;
        if (const int rc = p.scrivi(fd, d, resto, scritti); rc != 0) return rc;
        if (scritti <= 0 || scritti > resto) return ENOSPC;
        d += scritti;
        resto -= scritti;
    }
    return 0;
}

}  // namespace

bool aggiungi_a_file_sincronizzato(const QString& path, const QByteArray& dati, QString* errore) {
    PassiFile& p = passi_file();
    auto fallito = [&](int codice) {
        if (errore) *errore = messaggio_errore_scrittura(path, codice);
        return false;
    };
    if (path.isEmpty()) return fallito(ENOENT);
    if (QFileInfo(path).isDir()) return fallito(EISDIR);
    const bool nuovo = !QFileInfo::exists(path);
    QDir().mkpath(QFileInfo(path).absolutePath());  // a failure shows in the open below
    int fd = -1;
    int rc = p.apri_in_coda(path, fd);
    if (rc != 0) return fallito(rc);
    const qint64 prima = dimensione(fd);
    auto annulla = [&](int codice) {
        tronca(fd, prima);
        p.sincronizza_dati(fd);
        p.chiudi(fd);
        return fallito(codice);
    };
    if ((rc = scrivi_tutto(p, fd, dati)) != 0) return annulla(rc);
    if ((rc = p.sincronizza_dati(fd)) != 0) return annulla(rc);
    if ((rc = p.chiudi(fd)) != 0) return fallito(rc);
    // A new file's name must reach the disk as well.
    if (nuovo && (rc = p.sincronizza_cartella(QFileInfo(path).absolutePath())) != 0) return fallito(rc);
    return true;
}

PassiFile& passi_sistema() {
    static PassiDelSistema p;
    return p;
}

PassiFile& passi_file() {
    PassiFile* p = g_passi.load(std::memory_order_acquire);
    return p ? *p : passi_sistema();
}

void imposta_passi_file(PassiFile* p) { g_passi.store(p, std::memory_order_release); }

QString motivo_errore_file(int codice) {
    switch (codice) {
    case ENOSPC: return T("err_file_disco_pieno");
#ifdef EDQUOT
    case EDQUOT: return T("err_file_quota");
#endif
    case EACCES:
    case EPERM: return T("err_file_permesso");
    case EROFS: return T("err_file_sola_lettura");
    case EIO: return T("err_file_io");
    case ENOENT:
    case ENOTDIR: return T("err_file_cartella");
    case EISDIR: return T("err_file_e_cartella");
    case ENAMETOOLONG: return T("err_file_nome_lungo");
    case EMFILE:
    case ENFILE: return T("err_file_troppi_aperti");
    default: return T("err_file_sistema", {{"n", codice}, {"e", QString::fromLocal8Bit(std::strerror(codice))}});
    }
}

QString prefisso_temporaneo(const QString& nome) { return u'.' + nome + QStringLiteral(".zok-tmp-"); }

bool e_file_temporaneo(const QString& nome_file) {
    const qsizetype i = nome_file.indexOf(QLatin1String(".zok-tmp-"));
    return nome_file.startsWith(u'.') && i > 1;
}

QDateTime avvio_programma() {
    QMutexLocker l(&g_avvio_mutex);
    return avvio();
}

void imposta_avvio_programma(const QDateTime& quando) {
    QMutexLocker l(&g_avvio_mutex);
    avvio() = quando;
    cartelle_pulite().clear();
}

int pulisci_temporanei(const QString& cartella) {
    if (cartella.isEmpty()) return 0;
    const QString c = QFileInfo(cartella).absoluteFilePath();
    QDateTime prima;
    {
        QMutexLocker l(&g_avvio_mutex);
        if (cartelle_pulite().contains(c)) return 0;
        // A folder that cannot be listed now (a drive not there) is tried again later.
        if (!QFileInfo(c).isDir()) return 0;
        cartelle_pulite().insert(c);
        prima = avvio();
    }
    int n = 0;
    const QDir dir(c);
    for (const QString& a : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!e_file_temporaneo(a)) continue;
        const QString path = dir.filePath(a);
        // Newer ones may be another write of this run, or of another copy of the program.
        if (in_corso(path) || QFileInfo(path).lastModified().toUTC() >= prima) continue;
        if (passi_file().rimuovi(path) == 0) ++n;
    }
    return n;
}

void pulisci_temporanei_in_sottofondo(const QStringList& cartelle) {
    // The shared pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([cartelle] {
        for (const QString& c : cartelle) {
            try {
                pulisci_temporanei(c);
            } catch (...) {
                nota_eccezione(zok_log(), "clean-up of temporary files");
            }
        }
    });
}

FileTemporaneoAccanto::FileTemporaneoAccanto(const QString& destinazione) {
    const QFileInfo fi(QFileInfo(destinazione).absoluteFilePath());
    pulisci_temporanei(fi.absolutePath());
    QMutexLocker l(&g_in_corso_mutex);
    do {
        m_path = nome_temporaneo(fi.absolutePath(), fi.fileName());
    } while (g_in_corso.contains(m_path) || QFileInfo::exists(m_path));
    g_in_corso.insert(m_path);
}

FileTemporaneoAccanto::~FileTemporaneoAccanto() {
    if (QFileInfo::exists(m_path)) passi_file().rimuovi(m_path);
    QMutexLocker l(&g_in_corso_mutex);
    g_in_corso.remove(m_path);
}

bool scrivi_file_atomico(const QString& path, const QByteArray& dati, QString* errore) {
    PassiFile& p = passi_file();
    auto fallito = [&](int codice) {
        if (errore) *errore = messaggio_errore_scrittura(path, codice);
        return false;
    };
    if (path.isEmpty()) return fallito(ENOENT);

    // A link is followed: its target is the file replaced.
    QString destinazione = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(destinazione);
    if (info.isSymLink()) {
        const QString bersaglio = info.symLinkTarget();
        if (!bersaglio.isEmpty()) destinazione = bersaglio;
    }
    if (QFileInfo(destinazione).isDir()) return fallito(EISDIR);
    const QString cartella = QFileInfo(destinazione).absolutePath();
    const QString nome = QFileInfo(destinazione).fileName();
    QDir().mkpath(cartella);  // a failure shows in the open below
    pulisci_temporanei(cartella);

    QString temp;
    int fd = -1;
    int rc = EEXIST;
    for (int tentativo = 0; tentativo < 16 && rc == EEXIST; ++tentativo) {
        temp = nome_temporaneo(cartella, nome);
        rc = p.apri(temp, destinazione, fd);
    }
    if (rc != 0) return fallito(rc);
    {
        QMutexLocker l(&g_in_corso_mutex);
        g_in_corso.insert(temp);
    }
    auto annulla = [&](int codice, bool aperto) {
        if (aperto) p.chiudi(fd);
        p.rimuovi(temp);
        {
            QMutexLocker l(&g_in_corso_mutex);
            g_in_corso.remove(temp);
        }
        return fallito(codice);
    };

    if ((rc = scrivi_tutto(p, fd, dati)) != 0) return annulla(rc, true);
    if ((rc = p.sincronizza(fd)) != 0) return annulla(rc, true);
    if ((rc = p.chiudi(fd)) != 0) return annulla(rc, false);
    if ((rc = p.rinomina(temp, destinazione)) != 0) return annulla(rc, false);
    {
        QMutexLocker l(&g_in_corso_mutex);
        g_in_corso.remove(temp);
    }
    rimuovi_avanzi(p, cartella, nome);
    // The new file is in place; without the folder's sync a power loss could
    // still bring the old one back, so the operator is told.
    if ((rc = p.sincronizza_cartella(cartella)) != 0) {
        if (errore)
            *errore = T("err_scrittura_non_sincronizzata",
                        {{"f", QFileInfo(path).fileName()}, {"motivo", motivo_errore_file(rc)}});
        return false;
    }
    return true;
}

}  // namespace zok
