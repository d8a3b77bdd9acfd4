#include "utils/unisci.h"

#include "utils/adif.h"
#include "utils/data_utc.h"
#include "utils/errore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace zok {

namespace {

int due_cifre(QStringView s, qsizetype i) {
    const char16_t a = s[i].unicode(), b = s[i + 1].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
    return (a - u'0') * 10 + (b - u'0');
}

}  // namespace

std::optional<qint64> _utc_sec(const QsoRecord& q) {
    const auto giorni = giorni_da_data(q.vista(campi::QSO_DATE).trimmed());
    if (!giorni) return std::nullopt;
    const QStringView v = q.vista(campi::TIME_ON).trimmed();
    char16_t t[6];
    for (int i = 0; i < 6; ++i) t[i] = i < v.size() ? v[i].unicode() : u'0';
    const QStringView tv(t, 6);
    const int hh = due_cifre(tv, 0), mm = due_cifre(tv, 2), ss = due_cifre(tv, 4);
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
    return *giorni * 86400 + hh * 3600 + mm * 60 + ss;
}

namespace {

// Call, date, band and mode: the records the time-window step compares.
QString chiave_giorno(const QsoRecord& q) {
    const QStringView c = q.vista(campi::CALL).trimmed(), d = q.vista(campi::QSO_DATE).trimmed(),
                      b = q.vista(campi::BAND).trimmed(), m = q.vista(campi::MODE).trimmed();
    QString k;
    k.reserve(c.size() + d.size() + b.size() + m.size() + 3);
    k.append(c).append(u'\x1f').append(d).append(u'\x1f').append(b).append(u'\x1f').append(m);
    for (QChar ch : d)
        if (ch.isLower()) {
            // A date with lower-case letters keeps them.
            return c.toString().toUpper() + u'\x1f' + d.toString() + u'\x1f' + b.toString().toUpper() + u'\x1f' +
                   m.toString().toUpper();
        }
    return std::move(k).toUpper();
}

}  // namespace

QString chiave_esatta(const QsoRecord& q) {
    // The minute of time_on: padded on the right with "0", its first four characters.
    QString minuto = q.vista(campi::TIME_ON).trimmed().left(4).toString();
    while (minuto.size() < 4) minuto += u'0';
    return chiave_giorno(q) + u'\x1f' + minuto;
}

int tolleranza_secondi(const QString& testo) {
    bool ok = false;
    const int v = testo.trimmed().toInt(&ok);
    return ok ? v : 60;
}

QString callsign_dei_record(const QsoList& qsos) {
    static const CampoId id = campi::id(u"station_callsign");
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        const QStringView v = q->vista(id).trimmed();
        if (!v.isEmpty()) return v.toString().toUpper();
    }
    return QStringLiteral("?");
}

namespace {

// Whether a file that gave no records still reads as a log: text (no NUL
// byte) with an ADIF header or record end, or a Cabrillo start. A binary
// file, or a text of another kind, is not one.
bool sembra_un_log(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray dati = f.readAll();
    if (dati.contains('\0')) return false;
    const QByteArray maiuscolo = dati.toUpper();
    return maiuscolo.contains("<EOH>") || maiuscolo.contains("<EOR>") || maiuscolo.contains("START-OF-LOG");
}

}  // namespace

QList<FileUnione> leggi_file_unione(const QStringList& paths, QStringList* righe) {
    QList<FileUnione> out;
    for (const QString& p : paths) {
        FileUnione f;
        f.nome = QFileInfo(p).fileName();
        try {
            f.qsos = leggi_adif(p);
            if (f.qsos.isEmpty() && !sembra_un_log(p))
                throw ErroreZok(QStringLiteral("%1: non è un file ADIF o Cabrillo").arg(f.nome));
            f.callsign = callsign_dei_record(f.qsos);
            if (righe)
                *righe << QStringLiteral("OK %1: %2 QSO  STATION=%3").arg(f.nome).arg(f.qsos.size()).arg(f.callsign);
        } catch (const std::exception& e) {
            f.qsos.clear();
            f.errore = testo_errore(e);
            if (righe) *righe << QStringLiteral("ERRORE %1: %2").arg(f.nome, *f.errore);
        }
        out << std::move(f);
    }
    return out;
}

QStringList scelte_callsign(const QStringList& calls) {
    QStringList out;
    for (const QString& c : calls)
        if (!c.isEmpty() && c != u"?" && !out.contains(c)) out << c;
    return out;
}

EsitoUnione unisci_file(const QList<FileUnione>& files, const OpzioniUnione& o, const DomandaCallsign& chiedi) {
    EsitoUnione e;
    QList<const FileUnione*> letti;
    QStringList calls;
    qsizetype totale = 0;
    for (const FileUnione& f : files) {
        if (f.errore) continue;
        letti << &f;
        calls << f.callsign;
        totale += f.qsos.size();
    }
    QsoList tutti;
    tutti.reserve(totale);
    for (const FileUnione* f : std::as_const(letti)) tutti << f->qsos;

    const bool difformi = calls.contains(QStringLiteral("?")) || QSet<QString>(calls.begin(), calls.end()).size() > 1;
    if (difformi) {
        e.righe << QStringLiteral("ATTENZIONE callsign difformi: ") + calls.join(QStringLiteral(" | "));
        const RispostaCallsign r = chiedi ? chiedi(letti) : RispostaCallsign{};
        if (r.annullata) {
            // Closed without an answer: no merge, and no record changed.
            e.annullata = true;
            e.righe << QStringLiteral("Unione annullata: nessun STATION_CALLSIGN scelto.");
            return e;
        }
        if (r.callsign) {
            e.righe << QStringLiteral("  Callsign scelto: ") + *r.callsign;
            const CampoId id = campi::id(u"station_callsign");
            for (const QsoPtr& q : std::as_const(tutti)) q->set(id, *r.callsign);
        }
    } else {
        e.righe << QStringLiteral("STATION_CALLSIGN uniforme: ") + (calls.isEmpty() ? QStringLiteral("?") : calls[0]);
    }
    e.righe << QStringLiteral("QSO totali: %1").arg(tutti.size());
    e.originali = int(tutti.size());

    if (o.esatti) {
        // Call, date, minute, band and mode: two contacts with one station on
        // one day, band and mode at different times are both real.
        QSet<QString> visti;
        visti.reserve(tutti.size());
        QsoList tenuti;
        tenuti.reserve(tutti.size());
        for (const QsoPtr& q : std::as_const(tutti)) {
            const qsizetype prima = visti.size();
            visti.insert(chiave_esatta(*q));
            if (visti.size() != prima) tenuti << q;
        }
        const int tolti = int(tutti.size() - tenuti.size());
        if (tolti > 0) e.righe << QStringLiteral("Dupe esatti rimossi: %1").arg(tolti);
        e.rimossi += tolti;
        tutti = std::move(tenuti);
    }

    if (o.finestra) {
        const int tol = tolleranza_secondi(o.tolleranza);
        // The kept starts by call, band, mode and date.
        QHash<QString, std::vector<qint64>> indice;
        indice.reserve(tutti.size());
        QsoList tenuti;
        tenuti.reserve(tutti.size());
        for (qsizetype i = 0; i < tutti.size(); ++i) {
            const QsoPtr& q = tutti[i];
            const auto s = _utc_sec(*q);
            if (!s) {
                tenuti << q;
                continue;
            }
            std::vector<qint64>& inizi = indice[chiave_giorno(*q)];
            const bool doppio = std::any_of(inizi.begin(), inizi.end(),
                                            [&](qint64 x) { return std::llabs(x - *s) <= qint64(tol); });
            if (doppio) continue;
            inizi.push_back(*s);
            tenuti << q;
        }
        const int tolti = int(tutti.size() - tenuti.size());
        if (tolti > 0) e.righe << QStringLiteral("Dupe ±%1s rimossi: %2").arg(tol).arg(tolti);
        e.rimossi += tolti;
        tutti = std::move(tenuti);
    }

    if (o.ordina) {
        // Date and time read once per record, then a stable sort on them.
        struct Voce {
            QStringView data, ora;
            QsoPtr q;
        };
        std::vector<Voce> v;
        v.reserve(size_t(tutti.size()));
        for (const QsoPtr& q : std::as_const(tutti)) v.push_back({q->vista(campi::QSO_DATE), q->vista(campi::TIME_ON), q});
        std::stable_sort(v.begin(), v.end(), [](const Voce& a, const Voce& b) {
            const int c = a.data.compare(b.data);
            if (c != 0) return c < 0;
            return a.ora.compare(b.ora) < 0;
        });
        for (qsizetype i = 0; i < tutti.size(); ++i) tutti[i] = std::move(v[size_t(i)].q);
    }
    e.righe << QStringLiteral("RISULTATO: %1 QSO finali (rimossi: %2)").arg(tutti.size()).arg(e.rimossi);
    e.qsos = std::move(tutti);
    return e;
}

QByteArray adif_unito_bytes(const QsoList& qsos) {
    const QByteArray tutto = adif_bytes(qsos);
    const QByteArray fine_header = QByteArray("<EOH>") + FINE_RIGA + FINE_RIGA;
    const qsizetype i = tutto.indexOf(fine_header);
    QByteArray out;
    out.reserve(tutto.size());
    out += "<ADIF_VER:5>3.1.4";
    out += FINE_RIGA;
    out += "<PROGRAMID:17>ADIF_ZOK_2.3_BETA";
    out += FINE_RIGA;
    out += fine_header;
    out.append(tutto.constData() + (i < 0 ? 0 : i + fine_header.size()), tutto.size() - (i < 0 ? 0 : i + fine_header.size()));
    return out;
}

}  // namespace zok
