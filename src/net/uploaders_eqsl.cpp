#include "net/uploaders_eqsl.h"

#include <QRegularExpression>

namespace zok {

EqslUploader::EqslUploader(const QString& u, const QString& p, const QString& nick, const QString& b,
                           ClientHttp* http)
    : AccessoEqsl(u, p, nick, b, http) {}

std::optional<QByteArray> EqslUploader::corpo(const QString& adif_text, QString* errore) const {
    QList<uploaders::ParteMultipart> parti{{QStringLiteral("EQSL_USER"), username},
                                           {QStringLiteral("EQSL_PSWD"), password}};
    if (!qth_nickname.isEmpty()) parti.append({QStringLiteral("QTHNickname"), qth_nickname});
    return uploaders::corpo_multipart(BOUNDARY, parti, QStringLiteral("Filename"), uploaders::NOME_FILE_ADIF,
                                      adif_text.toUtf8(), errore);
}

namespace {

// The page's lines as clean text: a line break, <BR> or the end of a block
// ends a line, every other tag becomes a blank, runs of blanks collapse.
QStringList righe_pagina(QString pagina) {
    static const QRegularExpression fine_riga(
        QStringLiteral("<\\s*br\\s*/?\\s*>|</?\\s*(?:p|div|tr|li|center|table|h[1-6])(?:\\s[^>]*)?>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spazi(QStringLiteral("[ \\t\\f\\v\\x{00A0}]+"));
    pagina.replace(fine_riga, QStringLiteral("\n"));
    pagina.replace(tag, QStringLiteral(" "));
    QStringList out;
    for (QString r : pagina.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        r.replace(spazi, QStringLiteral(" "));
        r = r.trimmed();
        if (!r.isEmpty()) out << r;
    }
    return out;
}

}  // namespace

EsitoImportEqsl EqslUploader::leggi_risposta(const QString& pagina) {
    // eQSL's answer is sparse and meant for programs: "Result: x out of y
    // records added" when the import ran, "Error: ..." for a refusal (of the
    // whole upload, or of a record and those after it), "Warning: ..." for a
    // record not imported, "Caution: ..." for one imported anyway. Each of
    // them runs to the end of its line or to the next of them.
    static const QRegularExpression parola(
        QStringLiteral("\\b(Result|Error|Warning|Caution|Information)\\s*:"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression risultato(
        QStringLiteral("^Result:\\s*(\\d+)\\s*out\\s*of\\s*(\\d+)\\s*records?\\s*added"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bad(QStringLiteral("^Bad [A-Za-z/_]+:?[^.]*\\.?"),
                                        QRegularExpression::CaseInsensitiveOption);
    EsitoImportEqsl e;
    QStringList errori, avvisi, cautele;
    for (const QString& riga : righe_pagina(pagina)) {
        QList<qsizetype> inizi;
        for (auto it = parola.globalMatch(riga); it.hasNext();) inizi << it.next().capturedStart();
        // Text before the first of them: a "Bad ..." sentence is a record refused.
        const QString prima = riga.left(inizi.isEmpty() ? riga.size() : inizi.first()).trimmed();
        const QRegularExpressionMatch b = bad.match(prima);
        if (b.hasMatch()) avvisi << b.captured(0).trimmed();
        for (qsizetype i = 0; i < inizi.size(); ++i) {
            const qsizetype fine = i + 1 < inizi.size() ? inizi[i + 1] : riga.size();
            const QString pezzo = riga.mid(inizi[i], fine - inizi[i]).trimmed();
            const QString tipo = pezzo.left(pezzo.indexOf(QLatin1Char(':'))).trimmed().toLower();
            if (tipo == QLatin1String("result")) {
                const QRegularExpressionMatch m = risultato.match(pezzo);
                bool ok1 = false, ok2 = false;
                const int a = m.captured(1).toInt(&ok1);
                const int t = m.captured(2).toInt(&ok2);
                if (m.hasMatch() && ok1 && ok2 && !e.added) {
                    e.added = a;
                    e.total = t;
                }
            } else if (tipo == QLatin1String("error")) {
                errori << pezzo;
            } else if (tipo == QLatin1String("warning")) {
                avvisi << pezzo;
            } else if (tipo == QLatin1String("caution")) {
                cautele << pezzo;
            }
        }
    }
    // Only a Result line tells that the import ran; an error stops it.
    e.ok = e.added && errori.isEmpty() && (*e.added > 0 || *e.total == 0);
    QStringList righe;
    if (e.added) righe << QStringLiteral("Result: %1 out of %2 records added").arg(*e.added).arg(*e.total);
    for (const QString& c : std::as_const(cautele)) righe << c + QStringLiteral("  (non bloccante)");
    righe << errori << avvisi;
    if (righe.isEmpty()) {
        const QString pulito = uploaders::pulisci_html(pagina);
        e.msg = pulito.isEmpty() ? QStringLiteral("Nessun esito nella risposta di eQSL: la pagina è vuota.")
                                 : QStringLiteral("Nessun esito nella risposta di eQSL:\n") + pulito.left(400);
    } else {
        e.msg = righe.join(QLatin1Char('\n'));
    }
    return e;
}

EsitoImportEqsl EqslUploader::upload_adif(const QString& adif_text) {
    const QStringList segreti{password, username};
    QString errore;
    const std::optional<QByteArray> body = corpo(adif_text, &errore);
    if (!body) return {false, errore, std::nullopt, std::nullopt};
    const QUrl url(URL());
    const RispostaHttp r = m_http->post(
        url, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data; boundary=") + BOUNDARY}},
        *body, timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_MS);
    if (r.ok) {
        EsitoImportEqsl e = leggi_risposta(uploaders::testo_utf8(r.corpo));
        e.msg = uploaders::maschera_segreti(e.msg, segreti);
        return e;
    }
    const QString msg =
        r.tipo == TipoErroreHttp::Stato
            ? QStringLiteral("HTTP %1: %2").arg(r.stato).arg(uploaders::estratto(uploaders::testo_utf8(r.corpo), segreti))
            : uploaders::descrizione_fallimento(r, url, segreti);
    return {false, msg, std::nullopt, std::nullopt};
}

}  // namespace zok
