#include "utils/cabrillo.h"

#include "config.h"
#include "utils/adif.h"
#include "utils/diagnostica.h"
#include "utils/errore.h"
#include "utils/scrittura_atomica.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace zok {

namespace {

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
long long khz_da_mhz(QStringView testo) {
    const QStringView t = testo.trimmed();
    long long intera = 0;
    int frazione = 0, cifre_frazione = 0, cifre_intere = 0;
    bool punto = false;
    for (QChar c : t) {
        if (c == u'.' && !punto) {
            punto = true;
            continue;
        }
        if (c < u'0' || c > u'9') return -1;
        const int d = c.unicode() - u'0';
        if (!punto) {
            if (++cifre_intere > 9) return -1;
            intera = intera * 10 + d;
        } else if (cifre_frazione < 3) {
            frazione = frazione * 10 + d;
            ++cifre_frazione;
        }
    }
    if (cifre_intere == 0 && cifre_frazione == 0) return -1;
    for (; cifre_frazione < 3; ++cifre_frazione) frazione *= 10;
    return intera * 1000 + frazione;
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
    const QStringView freq = q.vista(campi::FREQ);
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

struct IdCampi {
    CampoId call = campi::id(u"call"), data = campi::id(u"qso_date"), ora = campi::id(u"time_on"),
            banda = campi::id(u"band"), freq = campi::id(u"freq"), modo = campi::id(u"mode"),
            rst_s = campi::id(u"rst_sent"), rst_r = campi::id(u"rst_rcvd"), stazione = campi::id(u"station_callsign"),
            grid = campi::id(u"gridsquare"), stx = campi::id(u"stx_string"), srx = campi::id(u"srx_string");
};

const IdCampi& id_campi() {
    static const IdCampi ids;
    return ids;
}

bool e_grid(QStringView t) {
    if (t.size() != 4 && t.size() != 6) return false;
    auto tra = [](QChar c, char a, char b) {
        const QChar u = c.toUpper();
        return u >= QChar(a) && u <= QChar(b);
    };
    if (!tra(t[0], 'A', 'R') || !tra(t[1], 'A', 'R') || !tra(t[2], '0', '9') || !tra(t[3], '0', '9')) return false;
    return t.size() == 4 || (tra(t[4], 'A', 'X') && tra(t[5], 'A', 'X'));
}

bool e_rst(QStringView t) { return (t.size() == 2 || t.size() == 3) && solo_cifre(t); }

QString unisci(const QList<QStringView>& t, qsizetype da, qsizetype n) {
    QString out;
    for (qsizetype i = da; i < da + n; ++i) {
        if (i > da) out += u' ';
        out += t[i];
    }
    return out;
}

QStringView primo(const QList<QStringView>& t, qsizetype da, qsizetype n, bool (*test)(QStringView)) {
    for (qsizetype i = da; i < da + n; ++i)
        if (test(t[i])) return t[i];
    return {};
}

QsoPtr riga_in_record(QList<QStringView>& tok, const QString& mio_call) {
    if (tok.size() < 6) return nullptr;
    qsizetype m = tok.size() - 4;
    // A transmitter-ID column comes last, one digit.
    if (m % 2 == 1 && tok.last().size() == 1 && tok.last().at(0).isDigit()) {
        tok.removeLast();
        --m;
    }
    QString worked;
    qsizetype da_s = 5, n_s = 0, da_r = 0, n_r = 0;
    if (m >= 2 && m % 2 == 0) {
        const qsizetype e = (m - 2) / 2;
        n_s = e;
        worked = tok[5 + e].toString().toUpper();
        da_r = 6 + e;
        n_r = e;
    } else {
        worked = tok.size() > 6 ? tok[6].toString().toUpper() : QString();
        n_s = 1;
        if (tok.size() > 7) {
            da_r = 7;
            n_r = 1;
        }
        if (!ha_lettera(worked)) return nullptr;
    }
    if (worked.size() < 3 || e_grid(worked)) return nullptr;

    const QString freq_tok = tok[0].toString();
    QString freq;
    if (banda_da_designatore(freq_tok).isEmpty() && solo_cifre(freq_tok)) {
        const long long k = freq_tok.toLongLong();
        freq = QString::number(k / 1000) + u'.' + QString::number(k % 1000).rightJustified(3, u'0');
    }
    const QString modo_tok = tok[1].toString().toUpper();
    QString modo = modo_tok;
    for (const auto& [c, a] : mode_map())
        if (c == modo_tok) modo = a;

    QString data = tok[2].toString();
    data.remove(u'-');
    QString ora = tok[3].toString();
    ora.remove(u':');

    const IdCampi& id = id_campi();
    auto r = nuovo_qso();
    r->riserva(12, 96);
    r->aggiungi(id.call, worked);
    r->aggiungi(id.data, data);
    r->aggiungi(id.ora, QStringView(ora).left(4));
    r->aggiungi(id.banda, banda_da_token(freq_tok));
    r->aggiungi(id.freq, freq);
    r->aggiungi(id.modo, modo);
    const QStringView rs = primo(tok, da_s, n_s, e_rst), rr = primo(tok, da_r, n_r, e_rst);
    r->aggiungi(id.rst_s, rs.isEmpty() ? QStringView(u"59") : rs.left(3));
    r->aggiungi(id.rst_r, rr.isEmpty() ? QStringView(u"59") : rr.left(3));
    r->aggiungi(id.stazione, mio_call.isEmpty() ? tok[4].toString().toUpper() : mio_call);
    const QStringView grid = primo(tok, da_r, n_r, e_grid);
    if (!grid.isEmpty()) r->aggiungi(id.grid, grid.toString().toUpper());
    if (n_s > 0) r->aggiungi(id.stx, unisci(tok, da_s, n_s));
    if (n_r > 0) r->aggiungi(id.srx, unisci(tok, da_r, n_r));
    return r;
}

}  // namespace

QsoList leggi_cabrillo_testo(const QString& testo) {
    QsoList out;
    QString mio_call;
    QList<QStringView> tok;
    const QStringView tutto(testo);
    qsizetype inizio = 0;
    const qsizetype n = testo.size();
    while (inizio <= n) {
        qsizetype fine = inizio;
        while (fine < n && tutto[fine] != u'\n' && tutto[fine] != u'\r') ++fine;
        const QStringView riga = tutto.mid(inizio, fine - inizio).trimmed();
        if (fine < n && tutto[fine] == u'\r' && fine + 1 < n && tutto[fine + 1] == u'\n') ++fine;
        inizio = fine + 1;
        if (riga.startsWith(QLatin1String("CALLSIGN:"), Qt::CaseInsensitive)) {
            mio_call = riga.mid(riga.indexOf(u':') + 1).trimmed().toString().toUpper();
            continue;
        }
        if (!riga.startsWith(QLatin1String("QSO:"), Qt::CaseInsensitive)) continue;
        try {
            tok.clear();
            const QStringView resto = riga.mid(4);
            qsizetype i = 0;
            while (i < resto.size()) {
                while (i < resto.size() && resto[i].isSpace()) ++i;
                const qsizetype a = i;
                while (i < resto.size() && !resto[i].isSpace()) ++i;
                if (i > a) tok.append(resto.mid(a, i - a));
            }
            if (QsoPtr r = riga_in_record(tok, mio_call)) out.append(std::move(r));
        } catch (...) {
            nota_eccezione(zok_log(), "reading a Cabrillo line");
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
