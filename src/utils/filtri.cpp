#include "utils/filtri.h"

#include "config.h"
#include "utils/statistiche.h"

#include <QDate>
#include <QRegularExpression>
#include <vector>

namespace zok {

const QStringList CAMPI_RICERCA = {
    QStringLiteral("call"),       QStringLiteral("name"),       QStringLiteral("qth"),
    QStringLiteral("country"),    QStringLiteral("gridsquare"), QStringLiteral("comment"),
    QStringLiteral("notes"),      QStringLiteral("sat_name"),   QStringLiteral("contest_id"),
    QStringLiteral("state"),      QStringLiteral("cnty"),       QStringLiteral("operator"),
    QStringLiteral("station_callsign")};

const QStringList SAT_BASE_SIDEBAR = {
    QStringLiteral("QO-100"), QStringLiteral("RS-44"),  QStringLiteral("AO-91"), QStringLiteral("AO-92"),
    QStringLiteral("AO-7"),   QStringLiteral("FO-29"),  QStringLiteral("SO-50"), QStringLiteral("IO-117"),
    QStringLiteral("CAS-4A"), QStringLiteral("XW-2C"),  QStringLiteral("ISS")};

const QStringList SAT_NOTI = {
    QStringLiteral("QO-100"), QStringLiteral("RS-44"),    QStringLiteral("AO-91"),   QStringLiteral("AO-92"),
    QStringLiteral("AO-7"),   QStringLiteral("AO-73"),    QStringLiteral("SO-50"),   QStringLiteral("FO-29"),
    QStringLiteral("JO-97"),  QStringLiteral("IO-117"),   QStringLiteral("CAS-4A"),  QStringLiteral("CAS-4B"),
    QStringLiteral("XW-2A"),  QStringLiteral("XW-2B"),    QStringLiteral("XW-2C"),   QStringLiteral("XW-2D"),
    QStringLiteral("XW-2F"),  QStringLiteral("PO-101"),   QStringLiteral("DIWATA-2"), QStringLiteral("TEVEL-1"),
    QStringLiteral("ISS")};

namespace {

const CampoId C_SUBMODE = campi::id(u"submode");
const CampoId C_SAT_NAME = campi::id(u"sat_name");

struct VoceRapida {
    const char16_t* colonna;
    const char16_t* campo;
};
constexpr VoceRapida MAPPA_RAPIDA[] = {
    {u"banda", u"band"},     {u"modo", u"mode"},          {u"country", u"country"},
    {u"state", u"state"},    {u"sat", u"sat_name"},       {u"prop", u"prop_mode"},
    {u"contest", u"contest_id"}, {u"locator", u"gridsquare"}, {u"call", u"call"},
    {u"lotw", u"lotw_qsl_rcvd"}, {u"eqsl", u"eqsl_qsl_rcvd"}};

// yyyymmdd as a number when the text is a real date, else -1.
int numero_data(QStringView d) {
    if (d.size() != 8) return -1;
    int n = 0;
    for (QChar c : d) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (!QDate::isValid(n / 10000, (n / 100) % 100, n % 100)) return -1;
    return n;
}

int numero_data(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

bool e_maiuscolo_uguale(QStringView valore, const QString& atteso) {
    QString tmp;
    return maiuscolo_pulito(valore, tmp) == atteso;
}

}  // namespace

QString campo_filtro_rapido(const QString& colonna) {
    for (const VoceRapida& v : MAPPA_RAPIDA)
        if (colonna == QStringView(v.colonna)) return QString::fromUtf16(v.campo);
    return {};
}

bool e_valore_tutti(const QString& scelta) {
    const QString s = scelta.toLower();
    return s == u"all" || s == u"tutte" || s == u"tutti";
}

std::optional<QDate> leggi_data_filtro(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression gg_mm(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = gg_mm.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid()) return d;
    }
    const int n = numero_data(QStringView(t));
    if (n >= 0) return QDate(n / 10000, (n / 100) % 100, n % 100);
    return std::nullopt;
}

std::optional<QDate> data_qso(const QsoRecord& q) {
    const int n = numero_data(q.vista(campi::QSO_DATE).trimmed());
    if (n < 0) return std::nullopt;
    return QDate(n / 10000, (n / 100) % 100, n % 100);
}

QString testo_modo(const QsoRecord& q) {
    QString tm, ts;
    const QStringView modo = maiuscolo_pulito(q.vista(campi::MODE), tm);
    const QStringView sub = maiuscolo_pulito(q.vista(C_SUBMODE), ts);
    if (!sub.isEmpty() && sub != modo) return modo.toString() + QStringLiteral(" (") + sub.toString() + u')';
    return modo.toString();
}

bool contiene_minuscolo(QStringView testo, QStringView ago) {
    if (ago.isEmpty()) return true;
    const qsizetype n = testo.size(), m = ago.size();
    const char16_t* h = testo.utf16();
    const char16_t* a = ago.utf16();
    // Per-character lower case in one pass; İ (whose lower case is two
    // characters) and surrogate pairs send the text to the whole-text path.
    auto lento = [&] { return testo.toString().toLower().contains(ago); };
    auto basso = [](char16_t c) -> char16_t {
        if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        return char16_t(QChar::toLower(char32_t(c)));
    };
    const char16_t primo = a[0];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = h[i];
        if (c >= 0x80 && (c == 0x0130 || QChar::isSurrogate(c))) return lento();
        if (basso(c) != primo || i + m > n) continue;
        qsizetype j = 1;
        for (; j < m; ++j) {
            const char16_t d = h[i + j];
            if (d >= 0x80 && (d == 0x0130 || QChar::isSurrogate(d))) return lento();
            if (basso(d) != a[j]) break;
        }
        if (j == m) return true;
    }
    return false;
}

QsoList filtra_ricerca(const QsoList& tutti, const QString& testo, RaccoltaPanoramica* raccolta) {
    const QString ago = testo.trimmed().toLower();
    QsoList out;
    if (ago.isEmpty()) {
        if (raccolta)
            for (const QsoPtr& q : tutti) raccolta->aggiungi(*q);
        return tutti;
    }
    // Which field ids take part, as a lookup table by id.
    std::vector<char> cerca;
    for (const QString& nome : CAMPI_RICERCA) {
        const CampoId id = campi::id(nome);
        if (cerca.size() <= id) cerca.resize(size_t(id) + 1, 0);
        cerca[id] = 1;
    }
    for (const QsoPtr& q : tutti) {
        const int n = q->size();
        for (int i = 0; i < n; ++i) {
            const CampoId id = q->id_at(i);
            if (id < cerca.size() && cerca[id] && contiene_minuscolo(q->valore_at(i), ago)) {
                out.append(q);
                if (raccolta) raccolta->aggiungi(*q);
                break;
            }
        }
    }
    return out;
}

QsoList filtra_rapido(const QsoList& tutti, const QString& colonna, const QString& valore) {
    QsoList out;
    const QString campo = campo_filtro_rapido(colonna);
    if (campo.isEmpty()) return out;
    const QString atteso = valore.trimmed().toUpper();
    if (colonna == u"modo") {
        for (const QsoPtr& q : tutti)
            if (testo_modo(*q) == atteso) out.append(q);
    } else if (colonna == u"lotw" || colonna == u"eqsl") {
        const bool lotw = colonna == u"lotw";
        const bool voglio_si = atteso == u"Y";
        for (const QsoPtr& q : tutti)
            if ((lotw ? confermato_lotw(*q) : confermato_eqsl(*q)) == voglio_si) out.append(q);
    } else {
        const CampoId id = campi::id(campo);
        for (const QsoPtr& q : tutti)
            if (e_maiuscolo_uguale(q->vista(id), atteso)) out.append(q);
    }
    return out;
}

QsoList filtra_criteri(const QsoList& tutti, const CriteriFiltro& c) {
    const int da = c.da ? numero_data(*c.da) : -1;
    const int al = c.al ? numero_data(*c.al) : -1;
    const QString call = c.call.trimmed().toUpper();
    const QString banda = e_valore_tutti(c.banda) ? QString() : c.banda.trimmed().toUpper();
    const QString modo = e_valore_tutti(c.modo) ? QString() : c.modo.trimmed().toUpper();
    const QString sat = e_valore_tutti(c.sat) ? QString() : c.sat.trimmed().toUpper();
    QsoList out;
    QString tmp;
    for (const QsoPtr& q : tutti) {
        if (da >= 0 || al >= 0) {
            const int d = numero_data(q->vista(campi::QSO_DATE).trimmed());
            if (d >= 0 && ((da >= 0 && d < da) || (al >= 0 && d > al))) continue;
        }
        if (!call.isEmpty() && !maiuscolo_pulito(q->vista(campi::CALL), tmp).contains(call)) continue;
        if (!banda.isEmpty() && maiuscolo_pulito(q->vista(campi::BAND), tmp) != banda) continue;
        if (!modo.isEmpty() && maiuscolo_pulito(q->vista(campi::MODE), tmp) != modo) continue;
        if (!sat.isEmpty()) {
            const QStringView s = maiuscolo_pulito(q->vista(C_SAT_NAME), tmp);
            if (c.sat_parziale ? !s.contains(sat) : s != sat) continue;
        }
        out.append(q);
    }
    return out;
}

QsoList& lista_attiva(QsoList& caricati, QsoList& filtrati, bool filtro_attivo) {
    if (filtro_attivo) return filtrati;
    return filtrati.isEmpty() ? caricati : filtrati;
}

QString etichetta_ricerca(const QString& testo, int n, int tot) {
    return QStringLiteral("🔍 '%1'  %2/%3 QSO").arg(testo.trimmed()).arg(n).arg(tot);
}

QString etichetta_filtro_rapido(const QString& colonna, const QString& valore, int n, int tot) {
    return QStringLiteral("[%1=%2  %3/%4 QSO — Ctrl+Click per rimuovere]")
        .arg(colonna.toUpper(), valore)
        .arg(n)
        .arg(tot);
}

QString etichetta_conteggio_sidebar(int vis, int tot) {
    if (tot == 0 || vis == tot) return {};
    return QStringLiteral("▶ %1 / %2 QSO visibili").arg(vis).arg(tot);
}

QStringList satelliti_sidebar(const QStringList& sat_del_log) {
    QStringList out = SAT_BASE_SIDEBAR;
    for (const QString& s : sat_del_log)
        if (!SAT_BASE_SIDEBAR.contains(s)) out << s;
    return out;
}

QStringList satelliti_finestra(const QsoList& tutti) {
    QStringList out = SAT_NOTI;
    for (const QString& s : valori_distinti(tutti, C_SAT_NAME, true))
        if (!out.contains(s)) out << s;
    std::sort(out.begin(), out.end());
    return out;
}

std::pair<QString, QString> intervallo_date(const QsoList& tutti) {
    // Only dates that read as a day count: "00000000" or "2024XX01" would
    // otherwise open the window on 00/00/0000. A date is read only when it
    // would move a bound, so a long log is parsed a few times, not once a QSO.
    auto valida = [](QStringView d) { return QDate::fromString(d.toString(), QStringLiteral("yyyyMMdd")).isValid(); };
    QString min, max;
    for (const QsoPtr& q : tutti) {
        const QStringView d = q->vista(campi::QSO_DATE).trimmed();
        if (d.size() != 8) continue;
        const bool sotto = min.isEmpty() || d < QStringView(min), sopra = max.isEmpty() || d > QStringView(max);
        if ((!sotto && !sopra) || !valida(d)) continue;
        if (sotto) min = d.toString();
        if (sopra) max = d.toString();
    }
    auto gg = [](const QString& d) {
        return d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
    };
    if (min.isEmpty()) return {QStringLiteral("01/01/1900"), QStringLiteral("31/12/2999")};
    return {gg(min), gg(max)};
}

}  // namespace zok
