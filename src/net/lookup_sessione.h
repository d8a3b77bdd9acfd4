#pragma once
// What the HamQTH and QRZ XML clients share: the login, a session (or key)
// kept for the life of the client, the service address and the HTTP client.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

#include "net/http_get.h"
#include "net/lookup.h"

namespace zok {

class ClientLookupSessione : public ClientLookup {
public:
    // (session, error): exactly one is present. A session already held is
    // given back without asking the service.
    std::pair<std::optional<QString>, std::optional<QString>> _login();

    QString username;
    QString password;
    QString _session;
    QString base;
    int timeout_ms;

protected:
    // How a service's login is asked and answered.
    struct FormaLogin {
        QString par_utente, par_password, par_programma;  // query names, in order
        QString programma;                                // the program's name sent with them
        QByteArray user_agent;
        QString tag_sessione, tag_errore;  // matched in their exact case
        QString senza_risposta;    // neither tag in the answer
        QString radice;            // the answer's root element: an answer that never closes it is a failure
    };
    ClientLookupSessione(FormaLogin forma, const QString& username, const QString& password, const QString& base,
                         const QString& base_predefinita, int timeout_ms, ClientHttp* http);

    FormaLogin m_forma;
    ClientHttp* m_http;
};

}  // namespace zok
