// The SWL log file's upload to eQSL's ADIF import.
#include "net/swl.h"

#include "net/http_get.h"
#include "net/uploaders_comune.h"
#include "net/uploaders_eqsl.h"

namespace zok {

EsitoUploadSwl upload_swl_log(const QString& user, const QString& password, const QString& adif,
                              const QString& base, ClientHttp* http) {
    EsitoUploadSwl out;
    ClientHttpQt proprio;
    ClientHttp& client = http ? *http : static_cast<ClientHttp&>(proprio);
    const QStringList segreti{password, user};
    const QUrl url(base_servizio(base, ServizioOnline::Eqsl) + EqslUploader::PERCORSO);
    const QByteArray corpo = uploaders::corpo_form({{QStringLiteral("Callsign"), user},
                                                    {QStringLiteral("Password"), password},
                                                    {QStringLiteral("ADIFData"), adif},
                                                    {QStringLiteral("Compete"), QStringLiteral("Y")}});
    const RispostaHttp r = client.post(url,
                                       {{QByteArrayLiteral("Content-Type"),
                                         QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")},
                                        {QByteArrayLiteral("User-Agent"), QByteArrayLiteral("ADIF-ZOK/2.4")}},
                                       corpo, TIMEOUT_UPLOAD_SWL_MS);
    const QString pagina = uploaders::testo_utf8(r.corpo);
    if (r.tipo == TipoErroreHttp::Stato) {
        out.messaggio =
            QStringLiteral("HTTP %1: %2").arg(r.stato).arg(uploaders::estratto(uploaders::pulisci_html(pagina), segreti));
        return out;
    }
    if (!r.ok) {
        out.messaggio = uploaders::descrizione_fallimento(r, url, segreti);
        return out;
    }
    out.risposta = uploaders::estratto(uploaders::pulisci_html(pagina), segreti);
    // Judged as the eQSL import judges its answer: a refusal is a failure.
    const EsitoImportEqsl giudizio = EqslUploader::leggi_risposta(pagina);
    out.ok = giudizio.ok;
    if (!out.ok) out.messaggio = uploaders::maschera_segreti(giudizio.msg, segreti);
    return out;
}

}  // namespace zok
