#pragma once
// What the HamQTH and QRZ clients share: the text of an XML element of an
// answer (entities decoded), the query built by hand, and one GET whose
// failure text names the status and the body, never the address or the login.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "net/http_get.h"

namespace zok::lookup_xml {

// The character entities of `testo` decoded once: XML's named ones, HTML's
// Latin-1 names and the numeric forms; an unknown or malformed entity is kept
// as it stands.
QString decodifica_entita(const QString& testo);

// The text between the first opening tag `tag` of `corpo` and its closing tag,
// holding no "<", trimmed and with entities decoded; empty when missing.
QString valore_tag(const QString& corpo, const QString& tag, bool ignora_maiuscole);

// `base` with the query of these (name, value) pairs, each value percent-encoded
// (only unreserved characters stay as they are).
QUrl url_con_query(const QString& base, const QList<QPair<QString, QString>>& parametri);

// The answer's body read as UTF-8 (undecodable bytes replaced), or the failure:
// "HTTP <status>: <body>", a time-out or a network error in our own words.
// An answer that stops before or inside its `radice` element was cut short and
// is a failure; any other answer that never closes that element is not the
// service's own and comes with `non_riconosciuta` set. Every occurrence of a non-empty `segreti` entry in the
// text is masked.
struct EsitoGet {
    QString corpo;
    std::optional<QString> errore;
    QString non_riconosciuta;  // the failure text for a caller that needs the service's answer
};
EsitoGet esegui_get(ClientHttp& http, const QUrl& url, const QByteArray& user_agent, int timeout_ms,
                    const QStringList& segreti, const QString& radice = {});

// `testo` with every non-empty secret replaced by "***".
QString maschera(QString testo, const QStringList& segreti);

}  // namespace zok::lookup_xml
