#pragma once
// Protection of credentials at rest, bound to the current user on this computer.
// Linux: libsodium secretbox with a per-user random key kept in a 0600 file under
// the user's config folder. Windows: the system's user-scoped data protection.
// Tests may install their own.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zok {

class ProtezioneDati {
public:
    virtual ~ProtezioneDati() = default;
    // The protected form of `chiaro`; no value when protection is not available.
    virtual std::optional<QByteArray> proteggi(const QByteArray& chiaro) = 0;
    // The plain bytes; no value when `protetto` cannot be opened by this user.
    virtual std::optional<QByteArray> sproteggi(const QByteArray& protetto) = 0;
};

ProtezioneDati& protezione_dati();
void imposta_protezione_dati(ProtezioneDati* p);  // not owned; nullptr restores the platform one

// The prefix that marks a stored value as protected.
inline constexpr const char* MARCATORE_PROTETTO = "zokp1:";

// Text form of a protected value: the marker followed by Base64. No value
// when protection is not available.
std::optional<QString> proteggi_testo(const QString& chiaro);
// Whether a stored text carries the marker.
bool e_protetto(const QString& valore);
// The plain text of a marked value; no value when it cannot be opened here.
// A value without the marker is answered as it is.
std::optional<QString> sproteggi_testo(const QString& valore);

#ifndef Q_OS_WIN
// Where the Linux key lives: ADIF_ZOK_protezione/chiave in the user's config folder.
QString percorso_chiave_protezione();
#endif

}  // namespace zok
