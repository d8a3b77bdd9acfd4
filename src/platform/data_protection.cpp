#include "platform/data_protection.h"

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif
#else
#include "platform/shell.h"
#include "utils/scrittura_atomica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace zok {

namespace {

#ifdef Q_OS_WIN

// The system's user-scoped protection: only this account on this computer opens it.
class ProtezioneSistema final : public ProtezioneDati {
public:
    std::optional<QByteArray> proteggi(const QByteArray& chiaro) override {
        DATA_BLOB in{DWORD(chiaro.size()), reinterpret_cast<BYTE*>(const_cast<char*>(chiaro.constData()))};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, L"ADIF ZOK", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        QByteArray r(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
        LocalFree(out.pbData);
        return r;
    }
    std::optional<QByteArray> sproteggi(const QByteArray& protetto) override {
        DATA_BLOB in{DWORD(protetto.size()), reinterpret_cast<BYTE*>(const_cast<char*>(protetto.constData()))};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        QByteArray r(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return r;
    }
};

#else

constexpr qsizetype LUNGHEZZA_CHIAVE = crypto_secretbox_KEYBYTES;

// The key of this user, wiped from memory when it goes out of scope.
struct Chiave {
    unsigned char byte[crypto_secretbox_KEYBYTES];
    bool valida = false;
    ~Chiave() { sodium_memzero(byte, sizeof byte); }
};

bool leggi_chiave(const QByteArray& path, Chiave& k) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size == LUNGHEZZA_CHIAVE &&
              ::read(fd, k.byte, sizeof k.byte) == LUNGHEZZA_CHIAVE;
    ::close(fd);
    k.valida = ok;
    return ok;
}

// Creates the key file at once and whole: written under a temporary name and
// linked into place, so a concurrent first use never reads half a key.
bool crea_chiave(const QByteArray& path) {
    const QFileInfo fi(QFile::decodeName(path));
    QByteArray tmp = QFile::encodeName(fi.dir().filePath(prefisso_temporaneo(fi.fileName()))) + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    unsigned char nuova[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(nuova);
    const bool scritta = ::write(fd, nuova, sizeof nuova) == LUNGHEZZA_CHIAVE && ::fsync(fd) == 0;
    sodium_memzero(nuova, sizeof nuova);
    ::close(fd);
    const bool collegata = scritta && ::link(tmp.constData(), path.constData()) == 0;
    const int err = errno;
    ::unlink(tmp.constData());
    return collegata || (scritta && err == EEXIST);
}

// The key of this user, created on first use. An existing key file that cannot
// be read is never replaced: values protected with it must stay openable.
bool chiave_utente(Chiave& k, bool crea) {
    const QString p = percorso_chiave_protezione();
    if (p.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(p);
    if (leggi_chiave(path, k)) return true;
    if (!crea || QFile::exists(p)) return false;
    const QString cartella = QFileInfo(p).absolutePath();
    if (!QDir().mkpath(cartella)) return false;
    ::chmod(QFile::encodeName(cartella).constData(), S_IRWXU);
    if (!crea_chiave(path)) return false;
    return leggi_chiave(path, k);
}

class ProtezioneSodium final : public ProtezioneDati {
public:
    std::optional<QByteArray> proteggi(const QByteArray& chiaro) override {
        if (sodium_init() < 0) return std::nullopt;
        Chiave k;
        if (!chiave_utente(k, true)) return std::nullopt;
        QByteArray r(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + chiaro.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(r.data());
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(chiaro.constData()),
                              static_cast<unsigned long long>(chiaro.size()), nonce, k.byte);
        return r;
    }
    std::optional<QByteArray> sproteggi(const QByteArray& protetto) override {
        constexpr qsizetype minimo = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
        if (protetto.size() < minimo || sodium_init() < 0) return std::nullopt;
        Chiave k;
        if (!chiave_utente(k, false)) return std::nullopt;
        const auto* nonce = reinterpret_cast<const unsigned char*>(protetto.constData());
        QByteArray r(protetto.size() - minimo, '\0');
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(r.data()), nonce + crypto_secretbox_NONCEBYTES,
                                       static_cast<unsigned long long>(protetto.size() - crypto_secretbox_NONCEBYTES),
                                       nonce, k.byte) != 0)
            return std::nullopt;
        return r;
    }
};

#endif

#ifdef Q_OS_WIN
ProtezioneSistema g_sistema;
#else
ProtezioneSodium g_sistema;
#endif
std::atomic<ProtezioneDati*> g_protezione{nullptr};

}  // namespace

#ifndef Q_OS_WIN
QString percorso_chiave_protezione() {
    const QString appdata = shell().cartella_appdata();
    if (appdata.trimmed().isEmpty()) return {};
    return QDir(QDir(appdata).filePath(QStringLiteral("ADIF_ZOK_protezione"))).filePath(QStringLiteral("chiave"));
}
#endif

ProtezioneDati& protezione_dati() {
    ProtezioneDati* p = g_protezione.load();
    return p ? *p : g_sistema;
}

void imposta_protezione_dati(ProtezioneDati* p) { g_protezione.store(p); }

bool e_protetto(const QString& valore) { return valore.startsWith(QLatin1String(MARCATORE_PROTETTO)); }

std::optional<QString> proteggi_testo(const QString& chiaro) {
    const auto p = protezione_dati().proteggi(chiaro.toUtf8());
    if (!p) return std::nullopt;
    return QLatin1String(MARCATORE_PROTETTO) + QString::fromLatin1(p->toBase64());
}

std::optional<QString> sproteggi_testo(const QString& valore) {
    if (!e_protetto(valore)) return valore;
    const auto dati = QByteArray::fromBase64Encoding(valore.mid(int(qstrlen(MARCATORE_PROTETTO))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!dati) return std::nullopt;
    const auto chiaro = protezione_dati().sproteggi(*dati);
    if (!chiaro) return std::nullopt;
    return QString::fromUtf8(*chiaro);
}

}  // namespace zok
