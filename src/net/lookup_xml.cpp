#include "net/lookup_xml.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace zok::lookup_xml {

QString decodifica_entita(const QString& testo) {
    if (!testo.contains(QLatin1Char('&'))) return testo;
    // XML's five names, then HTML's Latin-1 letters and signs and the few
    // typographic ones that pages use.
    static const QHash<QString, QString> nomi = [] {
        QHash<QString, QString> h = {
            {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
            {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
            {QStringLiteral("apos"), QStringLiteral("'")},
        };
        static const struct {
            const char* nome;
            char16_t cp;
        } html[] = {
            {"nbsp", 0x00A0},   {"iexcl", 0x00A1},  {"cent", 0x00A2},   {"pound", 0x00A3},  {"curren", 0x00A4},
            {"yen", 0x00A5},    {"brvbar", 0x00A6}, {"sect", 0x00A7},   {"uml", 0x00A8},    {"copy", 0x00A9},
            {"ordf", 0x00AA},   {"laquo", 0x00AB},  {"not", 0x00AC},    {"shy", 0x00AD},    {"reg", 0x00AE},
            {"macr", 0x00AF},   {"deg", 0x00B0},    {"plusmn", 0x00B1}, {"sup2", 0x00B2},   {"sup3", 0x00B3},
            {"acute", 0x00B4},  {"micro", 0x00B5},  {"para", 0x00B6},   {"middot", 0x00B7}, {"cedil", 0x00B8},
            {"sup1", 0x00B9},   {"ordm", 0x00BA},   {"raquo", 0x00BB},  {"frac14", 0x00BC}, {"frac12", 0x00BD},
            {"frac34", 0x00BE}, {"iquest", 0x00BF}, {"Agrave", 0x00C0}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2},
            {"Atilde", 0x00C3}, {"Auml", 0x00C4},   {"Aring", 0x00C5},  {"AElig", 0x00C6},  {"Ccedil", 0x00C7},
            {"Egrave", 0x00C8}, {"Eacute", 0x00C9}, {"Ecirc", 0x00CA},  {"Euml", 0x00CB},   {"Igrave", 0x00CC},
            {"Iacute", 0x00CD}, {"Icirc", 0x00CE},  {"Iuml", 0x00CF},   {"ETH", 0x00D0},    {"Ntilde", 0x00D1},
            {"Ograve", 0x00D2}, {"Oacute", 0x00D3}, {"Ocirc", 0x00D4},  {"Otilde", 0x00D5}, {"Ouml", 0x00D6},
            {"times", 0x00D7},  {"Oslash", 0x00D8}, {"Ugrave", 0x00D9}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},
            {"Uuml", 0x00DC},   {"Yacute", 0x00DD}, {"THORN", 0x00DE},  {"szlig", 0x00DF},  {"agrave", 0x00E0},
            {"aacute", 0x00E1}, {"acirc", 0x00E2},  {"atilde", 0x00E3}, {"auml", 0x00E4},   {"aring", 0x00E5},
            {"aelig", 0x00E6},  {"ccedil", 0x00E7}, {"egrave", 0x00E8}, {"eacute", 0x00E9}, {"ecirc", 0x00EA},
            {"euml", 0x00EB},   {"igrave", 0x00EC}, {"iacute", 0x00ED}, {"icirc", 0x00EE},  {"iuml", 0x00EF},
            {"eth", 0x00F0},    {"ntilde", 0x00F1}, {"ograve", 0x00F2}, {"oacute", 0x00F3}, {"ocirc", 0x00F4},
            {"otilde", 0x00F5}, {"ouml", 0x00F6},   {"divide", 0x00F7}, {"oslash", 0x00F8}, {"ugrave", 0x00F9},
            {"uacute", 0x00FA}, {"ucirc", 0x00FB},  {"uuml", 0x00FC},   {"yacute", 0x00FD}, {"thorn", 0x00FE},
            {"yuml", 0x00FF},   {"OElig", 0x0152},  {"oelig", 0x0153},  {"Scaron", 0x0160}, {"scaron", 0x0161},
            {"Yuml", 0x0178},   {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
            {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bull", 0x2022},   {"hellip", 0x2026}, {"euro", 0x20AC},
            {"trade", 0x2122},
        };
        for (const auto& e : html) h.insert(QString::fromLatin1(e.nome), QString(QChar(e.cp)));
        return h;
    }();
    QString out;
    out.reserve(testo.size());
    qsizetype i = 0;
    while (i < testo.size()) {
        const QChar c = testo[i];
        const qsizetype fine = c == QLatin1Char('&') ? testo.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (fine < 0 || fine - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QString nome = testo.mid(i + 1, fine - i - 1);
        QString sostituto;
        if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint cp = (nome.size() > 1 && (nome[1] == QLatin1Char('x') || nome[1] == QLatin1Char('X')))
                                ? nome.mid(2).toUInt(&ok, 16)
                                : nome.mid(1).toUInt(&ok, 10);
            if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                const char32_t u = char32_t(cp);
                sostituto = QString::fromUcs4(&u, 1);
            }
        } else {
            sostituto = nomi.value(nome);
        }
        if (sostituto.isEmpty()) {
            out += c;
            ++i;
            continue;
        }
        out += sostituto;
        i = fine + 1;
    }
    return out;
}

QString valore_tag(const QString& corpo, const QString& tag, bool ignora_maiuscole) {
    const QString t = QRegularExpression::escape(tag);
    QRegularExpression re(QStringLiteral("<%1(?:\\s[^>]*)?>([^<]*)</%1\\s*>").arg(t),
                          ignora_maiuscole ? QRegularExpression::CaseInsensitiveOption
                                           : QRegularExpression::NoPatternOption);
    const QRegularExpressionMatch m = re.match(corpo);
    if (!m.hasMatch()) return {};
    return decodifica_entita(m.captured(1).trimmed()).trimmed();
}

QUrl url_con_query(const QString& base, const QList<QPair<QString, QString>>& parametri) {
    QByteArray query;
    for (const auto& [nome, valore] : parametri) {
        if (!query.isEmpty()) query += '&';
        query += QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valore);
    }
    QUrl url(base);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString maschera(QString testo, const QStringList& segreti) {
    for (const QString& s : segreti) {
        if (s.isEmpty()) continue;
        testo.replace(s, QStringLiteral("***"));
        const QString codificato = QString::fromLatin1(QUrl::toPercentEncoding(s));
        if (codificato != s) testo.replace(codificato, QStringLiteral("***"));
    }
    return testo;
}

namespace {

// `corpo` opens `radice`, or stops before it could: nothing but blanks, an
// XML declaration and the start of "<radice".
bool taglio_prima_della_fine(const QString& corpo, const QString& radice) {
    const QString apertura = QLatin1Char('<') + radice;
    if (corpo.contains(apertura, Qt::CaseInsensitive)) return true;
    QStringView resto = QStringView(corpo).trimmed();
    if (resto.startsWith(QLatin1String("<?"))) {
        const qsizetype fine = resto.indexOf(QLatin1String("?>"));
        if (fine < 0) return true;  // cut inside the declaration
        resto = resto.mid(fine + 2).trimmed();
    }
    return QStringView(apertura).startsWith(resto, Qt::CaseInsensitive);
}

}  // namespace

EsitoGet esegui_get(ClientHttp& http, const QUrl& url, const QByteArray& user_agent, int timeout_ms,
                    const QStringList& segreti, const QString& radice) {
    EsitoGet e;
    const RispostaHttp r = http.get(url, {{QByteArrayLiteral("User-Agent"), user_agent}}, timeout_ms,
                                    OpzioniHttp{true, LIMITE_RISPOSTA_SERVIZIO});
    if (r.ok) {
        e.corpo = QString::fromUtf8(r.corpo);
        // An answer cut short (a connection closed without a length) would
        // read as a nearly empty record, and so would a page that is not the
        // service's answer at all.
        if (!radice.isEmpty() && !e.corpo.contains(QStringLiteral("</") + radice, Qt::CaseInsensitive)) {
            const QString ricevuti = testo_dimensione(r.corpo.size());
            if (taglio_prima_della_fine(e.corpo, radice)) {
                e.corpo.clear();
                e.errore = QStringLiteral("Risposta incompleta da %1: la risposta si interrompe prima della fine "
                                          "(%2 ricevuti)")
                               .arg(url.host(), ricevuti);
            } else {
                e.non_riconosciuta = QStringLiteral("Risposta non riconosciuta da %1: manca l'elemento <%2> "
                                                    "(%3 ricevuti)")
                                         .arg(url.host(), radice, ricevuti);
            }
        }
        return e;
    }
    QString testo;
    if (r.stato != 0) {
        // Masked before the cut: a secret across the cut would show its start.
        QString corpo = maschera(QString::fromUtf8(r.corpo).trimmed(), segreti);
        if (corpo.size() > 500) corpo = corpo.left(500) + QStringLiteral("…");
        testo = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(corpo);
    } else if (r.tipo == TipoErroreHttp::TimeOut) {
        testo = QStringLiteral("Nessuna risposta da %1: %2").arg(url.host(), r.errore);
    } else if (r.tipo == TipoErroreHttp::Tls || r.tipo == TipoErroreHttp::Incompleta ||
               r.tipo == TipoErroreHttp::TroppoGrande || r.tipo == TipoErroreHttp::Rinvio) {
        testo = r.errore;
    } else {
        testo = QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(url.host());
    }
    e.errore = maschera(testo, segreti);
    return e;
}

}  // namespace zok::lookup_xml
