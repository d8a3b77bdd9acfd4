#include "utils/cabrillo.h"

#include "config.h"
#include "utils/adif.h"
#include "utils/errore.h"
#include "utils/scrittura_atomica.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace zok {

namespace {

#ifdef Q_OS_WIN
constexpr char FINE_RIGA[] = "\r\n";
#else
constexpr char FINE_RIGA[] = "\n";
#endif

// Lower band edges (kHz) for a QSO without a usable frequency.
int bordo_banda(const QString& banda) {
    static const QHash<QString, int> bordi = {
        {"160m", 1800},   {"80m", 3500},     {"60m", 5357},    {"40m", 7000},   {"30m", 10100},
        {"20m", 14000},   {"17m", 18068},    {"15m", 21000},   {"12m", 24890},  {"10m", 28000},
        {"6m", 50000},    {"2m", 144000},    {"70cm", 432000}, {"23cm", 1296000}};
    return bordi.value(banda.trimmed().toLower(), 14000);
}

// Frequency designators for 50 MHz and up: they name a band, not a frequency.
QString banda_da_designatore(const QString& token) {
    static const QHash<QString, QString> d = {
        {"50", "6m"},      {"70", "4m"},       {"144", "2m"},     {"222", "1.25m"},  {"432", "70cm"},
        {"902", "33cm"},   {"1.2G", "23cm"},   {"2.3G", "13cm"},  {"3.4G", "9cm"},   {"5.7G", "6cm"},
        {"10G", "3cm"},    {"24G", "1.25cm"},  {"47G", "6mm"},    {"75G", "4mm"},    {"122G", "2.5mm"},
        {"134G", "2mm"},   {"241G", "1mm"},    {"LIGHT", "submm"}};
    return d.value(token.toUpper());
}

bool solo_cifre(QStringView s) {
    if (s.isEmpty() || s.size() > 12) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The value of a field, or `predefinito` when it is missing or blank.
QString valore(const QsoRecord& q, QStringView nome, const QString& predefinito) {
    const QString v = q.get(nome);
    return v.trimmed().isEmpty() ? predefinito : v;
}

// MHz text to whole kHz, exactly in decimal; -1 when it is not a plain number.
long long khz_da_mhz(const QString& testo) {
    const QString t = testo.trimmed();
    static const QRegularExpression re(QStringLiteral("^([0-9]{0,9})(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) return -1;
    const long long intera = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    const QString frazione = (m.captured(2) + QStringLiteral("000")).left(3);
    return intera * 1000 + frazione.toLongLong();
}

QString codice_modo(const QString& modo) {
    const QString m = modo.toUpper();
    static const QStringList dg = {"FT8", "FT4", "WSPR", "JT65", "JT9", "MFSK"};
    static const QStringList ry = {"PSK31", "PSK63", "RTTY"};
    if (dg.contains(m)) return QStringLiteral("DG");
    if (ry.contains(m)) return QStringLiteral("RY");
    if (m == u"SSB" || m == u"AM") return QStringLiteral("PH");
    return m;
}

// The sent (or received) exchange: the field, else the exchange text without
// its leading report, as the reader stores it.
QString scambio(const QsoRecord& q, QStringView campo, QStringView campo_testo, QStringView rapporto) {
    const QString v = q.get(campo).trimmed();
    if (!v.isEmpty()) return v;
    const QStringList t = q.get(campo_testo).simplified().split(u' ', Qt::SkipEmptyParts);
    if (t.isEmpty()) return QStringLiteral("001");
    const QString rst = q.get(rapporto).trimmed();
    if (!rst.isEmpty() && t.first() == rst) {
        if (t.size() == 1) return QStringLiteral("001");
        return t.mid(1).join(u' ');
    }
    return t.join(u' ');
}

QByteArray in_ascii(const QString& testo) {
    QByteArray out;
    out.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
        } else {
            out.append('?');
            if (c.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate()) ++i;
        }
    }
    return out;
}

}  // namespace

const QStringList& contest_list() {
    static const QStringList l = {"CQ-WW-CW",    "CQ-WW-SSB",   "CQ-WPX-CW",   "CQ-WPX-SSB", "IARU-HF",
                                  "CQ-VHF",      "ARRL-DX-CW",  "ARRL-DX-SSB", "ARRL-10",    "ARRL-160",
                                  "ARRL-SS-CW",  "ARRL-SS-SSB", "EU-HF",       "ARI-HF",     "ARI-DX",
                                  "ITALIA-40-80", "GENERIC",    "OTHER"};
    return l;
}

const QList<std::pair<int, QString>>& freq_map() {
    static const QList<std::pair<int, QString>> m = {
        {1800, "160m"},   {1900, "160m"},   {3500, "80m"},    {3600, "80m"},    {3700, "80m"},
        {5357, "60m"},    {7000, "40m"},    {7100, "40m"},    {7200, "40m"},    {10100, "30m"},
        {10130, "30m"},   {14000, "20m"},   {14100, "20m"},   {14225, "20m"},   {18068, "17m"},
        {18100, "17m"},   {21000, "15m"},   {21200, "15m"},   {21300, "15m"},   {24890, "12m"},
        {24940, "12m"},   {28000, "10m"},   {28500, "10m"},   {29000, "10m"},   {50000, "6m"},
        {51000, "6m"},    {144000, "2m"},   {144300, "2m"},   {432000, "70cm"}, {432200, "70cm"},
        {1296000, "23cm"}, {2320000, "13cm"}};
    return m;
}

const QList<std::pair<QString, QString>>& mode_map() {
    static const QList<std::pair<QString, QString>> m = {{"CW", "CW"},     {"SSB", "SSB"}, {"FM", "FM"},
                                                         {"AM", "AM"},     {"RTTY", "RTTY"}, {"DG", "FT8"},
                                                         {"RY", "RTTY"},   {"PH", "SSB"},  {"DIG", "FT8"}};
    return m;
}

// --- writer ------------------------------------------------------------------

QString riga_qso_cabrillo(const QsoRecord& q, const QString& mio_call) {
    long long khz = -1;
    const QString freq = q.get(u"freq");
    if (!freq.trimmed().isEmpty()) khz = khz_da_mhz(freq);
    if (khz < 0) khz = bordo_banda(q.get(u"band"));

    const QString data = valore(q, u"qso_date", QString());
    const QString data_txt = data.size() == 8 ? data.left(4) + u'-' + data.mid(4, 2) + u'-' + data.mid(6) : data;

    QStringList v;
    v.reserve(10);
    v << QString::number(khz).rightJustified(6, u' ');
    v << codice_modo(valore(q, u"mode", QStringLiteral("SSB"))).leftJustified(2, u' ');
    v << data_txt;
    v << valore(q, u"time_on", QStringLiteral("0000")).left(4);
    v << valore(q, u"station_callsign", mio_call).leftJustified(13, u' ');
    v << valore(q, u"rst_sent", QStringLiteral("59")).left(3);
    v << scambio(q, u"stx", u"stx_string", u"rst_sent").leftJustified(6, u' ');
    v << q.get(u"call").toUpper().leftJustified(13, u' ');
    v << valore(q, u"rst_rcvd", QStringLiteral("59")).left(3);
    v << scambio(q, u"srx", u"srx_string", u"rst_rcvd");
    return QStringLiteral("QSO: ") + v.join(u' ');
}

QByteArray cabrillo_bytes(const QsoList& qsos, const IntestazioneCabrillo& h) {
    QByteArray out;
    out.reserve(512 + qsos.size() * 90);
    auto riga = [&](const QString& s) {
        out += in_ascii(s);
        out += FINE_RIGA;
    };
    const QString call = h.callsign.trimmed().toUpper();
    riga(QStringLiteral("START-OF-LOG: 3.0"));
    riga(QStringLiteral("CONTEST: ") + h.contest);
    riga(QStringLiteral("CALLSIGN: ") + call);
    riga(QStringLiteral("CATEGORY-OPERATOR: ") + h.categoria_operatore.trimmed());
    riga(QStringLiteral("CATEGORY-BAND: ") + h.categoria_banda.trimmed());
    riga(QStringLiteral("CATEGORY-MODE: ") + h.categoria_modo.trimmed());
    riga(QStringLiteral("CATEGORY-POWER: ") + h.categoria_potenza.trimmed());
    if (!h.operatori.trimmed().isEmpty()) riga(QStringLiteral("OPERATORS: ") + h.operatori.trimmed());
    if (!h.club.trimmed().isEmpty()) riga(QStringLiteral("CLUB: ") + h.club.trimmed());
    if (!h.location.trimmed().isEmpty()) riga(QStringLiteral("LOCATION: ") + h.location.trimmed());
    const QString punti = h.punteggio.trimmed();
    riga(QStringLiteral("CLAIMED-SCORE: ") + (punti.isEmpty() ? QStringLiteral("0") : punti));
    riga(QStringLiteral("CREATED-BY: ADIF ZOK ") + VERSIONE);
    riga(QString());
    for (const QsoPtr& q : qsos)
        if (q) riga(riga_qso_cabrillo(*q, call));
    riga(QStringLiteral("END-OF-LOG:"));
    return out;
}

void genera_cbr(const QString& path, const QsoList& qsos, const IntestazioneCabrillo& h) {
    QString err;
    if (!scrivi_file_atomico(path, cabrillo_bytes(qsos, h), &err)) throw ErroreZok(err);
}

// --- reader ------------------------------------------------------------------

bool _is_grid(const QString& token) {
    const QString t = token.toUpper();
    if (t.size() != 4 && t.size() != 6) return false;
    auto tra = [](QChar c, char a, char b) { return c >= QChar(a) && c <= QChar(b); };
    if (!tra(t[0], 'A', 'R') || !tra(t[1], 'A', 'R') || !tra(t[2], '0', '9') || !tra(t[3], '0', '9')) return false;
    return t.size() == 4 || (tra(t[4], 'A', 'X') && tra(t[5], 'A', 'X'));
}

bool _is_rst(const QString& token) { return (token.size() == 2 || token.size() == 3) && solo_cifre(token); }

QString _pick(const QStringList& tokens, bool (*test)(const QString&), const QString& altrimenti) {
    for (const QString& t : tokens)
        if (test(t)) return t;
    return altrimenti;
}

namespace {

bool ha_lettera(const QString& s) {
    for (QChar c : s)
        if (c.isLetter()) return true;
    return false;
}

QString banda_da_token(const QString& token) {
    const QString d = banda_da_designatore(token);
    if (!d.isEmpty()) return d;
    if (!solo_cifre(token)) return QString();
    const long long k = token.toLongLong();
    for (const auto& [khz, banda] : freq_map())
        if (khz == k) return banda;
    for (const auto& [khz, banda] : freq_map())
        if (std::llabs(khz - k) < 200) return banda;
    return QString();
}

QsoPtr riga_in_record(const QStringList& tok_in, const QString& mio_call) {
    QStringList tok = tok_in;
    if (tok.size() < 6) return nullptr;
    int m = int(tok.size()) - 4;
    // A transmitter-ID column comes last, one digit.
    if (m % 2 == 1 && tok.last().size() == 1 && tok.last().at(0).isDigit()) {
        tok.removeLast();
        --m;
    }
    QString worked;
    QStringList inviato, ricevuto;
    if (m >= 2 && m % 2 == 0) {
        const int e = (m - 2) / 2;
        inviato = tok.mid(5, e);
        worked = tok.value(5 + e).toUpper();
        ricevuto = tok.mid(6 + e, e);
    } else {
        worked = tok.size() > 6 ? tok.at(6).toUpper() : QString();
        inviato = tok.mid(5, 1);
        if (tok.size() > 7) ricevuto = tok.mid(7, 1);
        if (!ha_lettera(worked)) return nullptr;
    }
    if (worked.size() < 3 || _is_grid(worked)) return nullptr;

    const QString freq_tok = tok.at(0);
    QString freq;
    if (banda_da_designatore(freq_tok).isEmpty() && solo_cifre(freq_tok)) {
        const long long k = freq_tok.toLongLong();
        freq = QStringLiteral("%1.%2").arg(k / 1000).arg(k % 1000, 3, 10, QChar(u'0'));
    }
    const QString modo_tok = tok.at(1).toUpper();
    QString modo = modo_tok;
    for (const auto& [c, a] : mode_map())
        if (c == modo_tok) modo = a;

    QString ora = tok.at(3);
    ora.remove(u':');

    auto r = nuovo_qso();
    r->set(u"call", worked);
    r->set(u"qso_date", QString(tok.at(2)).remove(u'-'));
    r->set(u"time_on", ora.left(4));
    r->set(u"band", banda_da_token(freq_tok));
    r->set(u"freq", freq);
    r->set(u"mode", modo);
    r->set(u"rst_sent", _pick(inviato, _is_rst, QStringLiteral("59")).left(3));
    r->set(u"rst_rcvd", _pick(ricevuto, _is_rst, QStringLiteral("59")).left(3));
    r->set(u"station_callsign", mio_call.isEmpty() ? tok.at(4).toUpper() : mio_call);
    const QString grid = _pick(ricevuto, _is_grid, QString());
    if (!grid.isEmpty()) r->set(u"gridsquare", grid.toUpper());
    if (!inviato.isEmpty()) r->set(u"stx_string", inviato.join(u' '));
    if (!ricevuto.isEmpty()) r->set(u"srx_string", ricevuto.join(u' '));
    return r;
}

}  // namespace

QsoList leggi_cabrillo_testo(const QString& testo) {
    QsoList out;
    QString mio_call;
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    qsizetype inizio = 0;
    const qsizetype n = testo.size();
    while (inizio <= n) {
        qsizetype fine = inizio;
        while (fine < n && testo.at(fine) != u'\n' && testo.at(fine) != u'\r') ++fine;
        const QString riga = testo.mid(inizio, fine - inizio).trimmed();
        if (fine < n && testo.at(fine) == u'\r' && fine + 1 < n && testo.at(fine + 1) == u'\n') ++fine;
        inizio = fine + 1;
        if (riga.startsWith(QLatin1String("CALLSIGN:"), Qt::CaseInsensitive)) {
            mio_call = riga.mid(riga.indexOf(u':') + 1).trimmed().toUpper();
            continue;
        }
        if (!riga.startsWith(QLatin1String("QSO:"), Qt::CaseInsensitive)) continue;
        try {
            const QStringList tok = riga.mid(4).split(spazi, Qt::SkipEmptyParts);
            if (QsoPtr r = riga_in_record(tok, mio_call)) out.append(std::move(r));
        } catch (...) {
            // A line that cannot be read is skipped; the others still count.
        }
    }
    return out;
}

QsoList _leggi_cabrillo(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    const QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ErroreZok(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    return leggi_cabrillo_testo(decodifica_utf8_ignora(dati));
}

}  // namespace zok
