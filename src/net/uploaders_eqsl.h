#pragma once
// The eQSL ADIF import: a whole ADIF text as a multipart form, and the Result
// line, cautions and error sentences read from the HTML answer.

#include <QString>

#include "net/uploaders_comune.h"

namespace zok {

class EqslUploader : public AccessoEqsl {
public:
    static inline const QString PERCORSO = QStringLiteral("/qslcard/ImportADIF.cfm");
    static inline const QByteArray BOUNDARY = QByteArrayLiteral("----VIRARIZBoundaryEQSL9b3c");
    static constexpr int TIMEOUT_MS = 120000;

    // No network traffic here. `base` replaces the eQSL address (empty: the
    // setting "eqsl_url", else the real site).
    EqslUploader(const QString& username, const QString& password, const QString& qth_nickname = {},
                 const QString& base = {}, ClientHttp* http = nullptr);

    QString URL() const { return base + PERCORSO; }
    EsitoImportEqsl upload_adif(const QString& adif_text);

    std::optional<QByteArray> corpo(const QString& adif_text, QString* errore) const;
    // The result of a success answer's page.
    static EsitoImportEqsl leggi_risposta(const QString& pagina);
};

}  // namespace zok
