#include "net/uploaders_comune.h"

#include <QRegularExpression>

#include "utils/settings.h"

namespace zok {

const char* chiave_indirizzo_servizio(ServizioOnline servizio) {
    switch (servizio) {
    case ServizioOnline::ClubLog: return "clublog_url";
    case ServizioOnline::Eqsl: return "eqsl_url";
    case ServizioOnline::Lotw: return "lotw_url";
    case ServizioOnline::Qo100: return "qo100_url";
    }
    return "";
}

QString indirizzo_predefinito_servizio(ServizioOnline servizio) {
    switch (servizio) {
    case ServizioOnline::ClubLog: return QStringLiteral("https://clublog.org");
    case ServizioOnline::Eqsl: return QStringLiteral("https://www.eqsl.cc");
    case ServizioOnline::Lotw: return QStringLiteral("https://lotw.arrl.org");
    case ServizioOnline::Qo100: return QStringLiteral("https://qo100dx.club");
    }
    return {};
}

QString indirizzo_servizio_online(ServizioOnline servizio) {
    const Impostazioni imp = carica_impostazioni();
    if (imp.is_object()) {
        const auto it = imp.find(chiave_indirizzo_servizio(servizio));
        if (it != imp.end() && it->is_string()) {
            const QString s = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!s.isEmpty()) return s;
        }
    }
    return indirizzo_predefinito_servizio(servizio);
}

QString base_servizio(const QString& base, ServizioOnline servizio) {
    QString b = base.trimmed();
    if (b.isEmpty()) b = indirizzo_servizio_online(servizio);
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return b;
}

AccessoEqsl::AccessoEqsl(const QString& u, const QString& p, const QString& nick, const QString& b, ClientHttp* http)
    : username(u.trimmed()), password(p.trimmed()), qth_nickname(nick.trimmed()),
      base(base_servizio(b, ServizioOnline::Eqsl)), m_http(http ? http : &client_http_predefinito()) {}

namespace uploaders {

QByteArray codifica_form(const QString& valore) {
    const QByteArray utf8 = valore.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    static const char esa[] = "0123456789ABCDEF";
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += esa[c >> 4];
            out += esa[c & 15];
        }
    }
    return out;
}

QByteArray corpo_form(const QList<QPair<QString, QString>>& campi) {
    QByteArray out;
    for (const auto& [nome, valore] : campi) {
        if (!out.isEmpty()) out += '&';
        out += codifica_form(nome) + '=' + codifica_form(valore);
    }
    return out;
}

QUrl url_con_query_form(const QString& indirizzo, const QList<QPair<QString, QString>>& campi) {
    QUrl url(indirizzo);
    url.setQuery(QString::fromLatin1(corpo_form(campi)), QUrl::StrictMode);
    return url;
}

namespace {

// A value that could break out of its part or its header line.
bool valore_sicuro(const QString& v, const QString& boundary) {
    return !v.contains(QLatin1Char('\r')) && !v.contains(QLatin1Char('\n')) && !v.contains(boundary);
}

}  // namespace

std::optional<QByteArray> corpo_multipart(const QByteArray& boundary, const QList<ParteMultipart>& parti,
                                          const QString& nome_file_campo, const QString& nome_file,
                                          const QByteArray& dati, QString* errore) {
    const QString b = QString::fromLatin1(boundary);
    for (const ParteMultipart& p : parti) {
        if (!valore_sicuro(p.valore, b)) {
            if (errore)
                *errore = QStringLiteral("Il valore di %1 contiene un a capo o il separatore del modulo "
                                         "e non può essere inviato.")
                              .arg(p.nome);
            return std::nullopt;
        }
    }
    if (!valore_sicuro(nome_file, b) || nome_file.contains(QLatin1Char('"'))) {
        if (errore) *errore = QStringLiteral("Nome del file non valido per l'invio.");
        return std::nullopt;
    }
    if (dati.contains(boundary)) {
        if (errore) *errore = QStringLiteral("Il testo ADIF contiene il separatore del modulo e non può essere inviato.");
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(dati.size() + 512);
    for (const ParteMultipart& p : parti) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + p.nome.toUtf8() + "\"\r\n\r\n";
        out += p.valore.toUtf8() + "\r\n";
    }
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + nome_file_campo.toUtf8() + "\"; filename=\"" +
           nome_file.toUtf8() + "\"\r\n";
    out += "Content-Type: application/octet-stream\r\n\r\n";
    out += dati;
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

void aggiungi_numero(QString& out, qsizetype n) {
    char cifre[24];
    int k = 0;
    do {
        cifre[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0) out += QLatin1Char(cifre[--k]);
}

QString maschera_segreti(QString testo, const QStringList& segreti) {
    for (const QString& s : segreti) {
        if (s.isEmpty()) continue;
        testo.replace(s, QStringLiteral("***"));
        const QString pct = QString::fromLatin1(QUrl::toPercentEncoding(s));
        if (pct != s) testo.replace(pct, QStringLiteral("***"));
        const QString form = QString::fromLatin1(codifica_form(s));
        if (form != s) testo.replace(form, QStringLiteral("***"));
    }
    return testo;
}

QString estratto(const QString& testo, const QStringList& segreti) {
    QString t = maschera_segreti(testo, segreti);
    if (t.size() > LUNGHEZZA_ESTRATTO) {
        qsizetype n = LUNGHEZZA_ESTRATTO;
        if (t[n - 1].isHighSurrogate()) --n;
        t = t.left(n) + QStringLiteral("…");
    }
    return t;
}

QString per_riquadro(const QString& testo) {
    QString t = testo;
    bool tagliato = false;
    int righe = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != QLatin1Char('\n') || ++righe < RIGHE_RIQUADRO) continue;
        if (i + 1 < t.size()) {
            t.truncate(i);
            tagliato = true;
        }
        break;
    }
    if (t.size() > LUNGHEZZA_RIQUADRO) {
        qsizetype n = LUNGHEZZA_RIQUADRO;
        if (t[n - 1].isHighSurrogate()) --n;
        t.truncate(n);
        tagliato = true;
    }
    if (tagliato) t += QStringLiteral("\n…");
    return t;
}

QString descrizione_fallimento(const RispostaHttp& r, const QUrl& url, const QStringList& segreti) {
    QString testo;
    switch (r.tipo) {
    case TipoErroreHttp::TimeOut:
        testo = QStringLiteral("Nessuna risposta da %1: %2").arg(url.host(), r.errore);
        break;
    case TipoErroreHttp::Tls:
    case TipoErroreHttp::Rete:
        testo = r.errore.isEmpty() ? QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(url.host())
                                   : r.errore;
        break;
    default:
        testo = r.errore.isEmpty() ? QStringLiteral("Errore di rete") : r.errore;
    }
    return maschera_segreti(testo, segreti);
}

QString pulisci_html(const QString& pagina) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    QString t = pagina;
    t.replace(tag, QStringLiteral(" "));
    t.replace(spazi, QStringLiteral(" "));
    return t.trimmed();
}

}  // namespace uploaders

namespace {

bool escluso_upload(CampoId id) {
    static const CampoId esclusi[] = {campi::id(u"adif_ver"), campi::id(u"programid"), campi::id(u"programversion"),
                                      campi::id(u"created_timestamp")};
    for (CampoId e : esclusi)
        if (e == id) return true;
    return false;
}

}  // namespace

QString testo_upload_adif(const QsoList& qsos) {
    QString out = QStringLiteral("<ADIF_VER:5>3.1.4\n<PROGRAMID:17>ADIF_ZOK_2.3_BETA\n<EOH>\n");
    qsizetype stima = out.size();
    for (const QsoPtr& q : qsos)
        if (q) stima += 16 + q->size() * 24;
    out.reserve(stima);
    bool primo = true;
    for (const QsoPtr& q : qsos) {
        if (!primo) out += QLatin1Char('\n');
        primo = false;
        if (!q) {
            out += QStringLiteral("<EOR>");
            continue;
        }
        for (int i = 0; i < q->size(); ++i) {
            if (escluso_upload(q->id_at(i))) continue;
            const QStringView v = q->valore_at(i);
            if (v.trimmed().isEmpty()) continue;
            out += QLatin1Char('<');
            out += campi::nome_maiuscolo(q->id_at(i));
            out += QLatin1Char(':');
            uploaders::aggiungi_numero(out, lunghezza_caratteri(v));
            out += QLatin1Char('>');
            out += v;
            out += QLatin1Char(' ');
        }
        out += QStringLiteral("<EOR>");
    }
    return out;
}

}  // namespace zok
