#pragma once
// The QSL-manager lookup on the QB2NWE list's site: the request, the reading
// of its result page (rows of four table cells: call, manager, year, note),
// and the batch loop the label window runs on a worker thread.

#include "net/http_get.h"
#include "utils/settings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>

namespace zok {

struct RigaManager {
    QString manager;  // as the page gives it
    QString anno;     // four digits
    QString nota;     // possibly empty
    bool operator==(const RigaManager&) const = default;
};

namespace qsl_manager {

// Defaults of the two settings "qsl_manager_url" (the site) and
// "qsl_manager_contatto" (the contact address in the single lookup's User-Agent).
inline constexpr const char* SITO_PREDEFINITO = "https://www.qb2nwe.com";
inline constexpr const char* CONTATTO_PREDEFINITO = "https://adif-zok.it";
inline constexpr int TIMEOUT_BATCH_MS = 10000;
inline constexpr int TIMEOUT_SINGOLO_MS = 15000;
inline constexpr int PAUSA_BATCH_MS = 250;

QString sito(const Impostazioni& impostazioni);
QString contatto(const Impostazioni& impostazioni);

// The call as it goes into the query: upper-cased, trimmed, percent-encoded
// with letters, digits, "/", "_", ".", "-" and "~" left as they are.
QByteArray call_in_query(const QString& call);
// <sito>/manager/man_result.php?call=<call>
QUrl url_richiesta(const QString& sito, const QString& call);
QByteArray user_agent_batch();
QByteArray user_agent_singolo(const QString& contatto);

// The manager rows of `call` on a result page, in page order.
QList<RigaManager> leggi_pagina(const QString& pagina, const QString& call);

// One lookup: the rows, or the failure's text (an error status, a time-out,
// a network failure), and the request's full address.
struct EsitoManager {
    QList<RigaManager> righe;
    std::optional<QString> errore;
    QUrl url;
};
EsitoManager cerca(ClientHttp& http, const QString& sito, const QString& call, const QByteArray& user_agent,
                   int timeout_ms);

// The batch loop over `calls`: before each call it stops when `annulla` is
// set; each call gets the last row of its reply, or none. After each call
// `passo(i, call)` runs (on this thread), then `attendi(pausa_ms)`.
// The result keeps the order in which the calls were looked up.
using RisultatiBatch = QList<QPair<QString, std::optional<RigaManager>>>;
RisultatiBatch cerca_batch(ClientHttp& http, const QString& sito, const QStringList& calls,
                           const std::atomic<bool>& annulla, const std::function<void(int, const QString&)>& passo,
                           int pausa_ms = PAUSA_BATCH_MS);

}  // namespace qsl_manager
}  // namespace zok
