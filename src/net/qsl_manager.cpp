#include "net/qsl_manager.h"

#include <QRegularExpression>

#include "net/lookup_xml.h"
#include "utils/diagnostica.h"
#include <chrono>
#include <thread>

namespace zok::qsl_manager {

namespace {

QString impostazione(const Impostazioni& imp, const char* chiave, const char* predefinito) {
    if (imp.is_object()) {
        const auto it = imp.find(chiave);
        if (it != imp.end() && it->is_string()) {
            const QString s = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!s.isEmpty()) return s;
        }
    }
    return QString::fromLatin1(predefinito);
}

}  // namespace

QString sito(const Impostazioni& imp) { return impostazione(imp, "qsl_manager_url", SITO_PREDEFINITO); }
QString contatto(const Impostazioni& imp) { return impostazione(imp, "qsl_manager_contatto", CONTATTO_PREDEFINITO); }

QByteArray call_in_query(const QString& call) {
    // toPercentEncoding keeps ALPHA, DIGIT, "-", ".", "_" and "~"; "/" is added.
    return QUrl::toPercentEncoding(call.trimmed().toUpper(), QByteArrayLiteral("/"));
}

QUrl url_richiesta(const QString& sito, const QString& call) {
    QString base = sito.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    QUrl u(base + QStringLiteral("/manager/man_result.php"));
    // Already encoded: StrictMode keeps every byte as it stands on the wire.
    u.setQuery(QStringLiteral("call=") + QString::fromLatin1(call_in_query(call)), QUrl::StrictMode);
    return u;
}

QByteArray user_agent_batch() { return QByteArrayLiteral("ADIF-ZOK/2.3"); }

QByteArray user_agent_singolo(const QString& contatto) {
    return QByteArrayLiteral("ADIF-ZOK/2.3 (+") + contatto.toUtf8() + ')';
}

QList<RigaManager> leggi_pagina(const QString& pagina, const QString& call) {
    // Call and manager cells: blanks, opening tags, one run of letters, digits
    // and "/", closing tags, blanks. Year: four digits. Note: up to </td>.
    static const QString cella_call =
        QStringLiteral(R"(<td(?:\s[^>]*)?>\s*(?:<[^>]+>)*([A-Za-z0-9/]+)(?:</[^>]+>)*\s*</td\s*>)");
    static const QRegularExpression re(
        cella_call + QStringLiteral(R"(\s*)") + cella_call +
            QStringLiteral(R"(\s*<td(?:\s[^>]*)?>\s*(\d{4})\s*</td\s*>\s*<td(?:\s[^>]*)?>(.*?)</td\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A tag left open ("<img src=..." up to the end of the cell) goes too.
    static const QRegularExpression tag(QStringLiteral("<[^>]*(?:>|$)"));
    const QString cercato = call.trimmed().toUpper();
    QList<RigaManager> out;
    auto it = re.globalMatch(pagina);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toUpper() != cercato) continue;
        QString nota = m.captured(4).trimmed();
        nota.remove(tag);
        // The page's entities, decoded once: the note is plain text from here on.
        nota = lookup_xml::decodifica_entita(nota.trimmed()).trimmed();
        out << RigaManager{m.captured(2), m.captured(3), nota};
    }
    return out;
}

EsitoManager cerca(ClientHttp& http, const QString& sito, const QString& call, const QByteArray& user_agent,
                   int timeout_ms) {
    EsitoManager e;
    e.url = url_richiesta(sito, call);
    const RispostaHttp r = http.get(e.url, {{QByteArrayLiteral("User-Agent"), user_agent}}, timeout_ms,
                                    OpzioniHttp{false, LIMITE_RISPOSTA_SERVIZIO});
    if (!r.ok) {
        if (!r.errore.isEmpty()) e.errore = r.errore;
        else e.errore = r.stato ? QStringLiteral("HTTP %1").arg(r.stato) : QStringLiteral("errore di rete");
        return e;
    }
    e.righe = leggi_pagina(QString::fromLatin1(r.corpo), call);
    return e;
}

RisultatiBatch cerca_batch(ClientHttp& http, const QString& sito, const QStringList& calls,
                           const std::atomic<bool>& annulla, const std::function<void(int, const QString&)>& passo,
                           int pausa_ms) {
    RisultatiBatch out;
    for (int i = 0; i < calls.size(); ++i) {
        if (annulla.load()) break;
        const QString& call = calls[i];
        std::optional<RigaManager> riga;
        try {
            const EsitoManager e = cerca(http, sito, call, user_agent_batch(), TIMEOUT_BATCH_MS);
            if (!e.errore && !e.righe.isEmpty()) riga = e.righe.last();
        } catch (...) {
            nota_eccezione(zok_net(), "QSL manager lookup");
        }
        out << qMakePair(call, riga);
        if (passo) passo(i, call);
        if (pausa_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms));
    }
    return out;
}

}  // namespace zok::qsl_manager
