#include "utils/unisci.h"

#include "utils/adif.h"
#include "utils/data_utc.h"
#include "utils/errore.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace zok {

namespace {

#ifdef Q_OS_WIN
constexpr const char* FINE_RIGA = "\r\n";
#else
constexpr const char* FINE_RIGA = "\n";
#endif

QString maiuscolo(const QsoRecord& q, CampoId id) { return q.vista(id).trimmed().toString().toUpper(); }

int due_cifre(QStringView s, qsizetype i) {
    const char16_t a = s[i].unicode(), b = s[i + 1].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
    return (a - u'0') * 10 + (b - u'0');
}

}  // namespace

std::optional<qint64> _utc_sec(const QsoRecord& q) {
    const auto giorni = giorni_da_data(q.vista(campi::QSO_DATE).trimmed());
    if (!giorni) return std::nullopt;
    QString t = q.vista(campi::TIME_ON).trimmed().toString();
    t = t.leftJustified(6, u'0', true);
    const int hh = due_cifre(t, 0), mm = due_cifre(t, 2), ss = due_cifre(t, 4);
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
    return *giorni * 86400 + hh * 3600 + mm * 60 + ss;
}

QString chiave_esatta(const QsoRecord& q) {
    return maiuscolo(q, campi::CALL) + u'\x1f' + q.vista(campi::QSO_DATE).trimmed().toString() + u'\x1f' +
           maiuscolo(q, campi::BAND) + u'\x1f' + maiuscolo(q, campi::MODE);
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

QList<FileUnione> leggi_file_unione(const QStringList& paths, QStringList* righe) {
    QList<FileUnione> out;
    for (const QString& p : paths) {
        FileUnione f;
        f.nome = QFileInfo(p).fileName();
        try {
            f.qsos = leggi_adif(p);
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
        const std::optional<QString> scelto = chiedi ? chiedi(letti) : std::nullopt;
        if (scelto) {
            e.righe << QStringLiteral("  Callsign scelto: ") + *scelto;
            const CampoId id = campi::id(u"station_callsign");
            for (const QsoPtr& q : std::as_const(tutti)) q->set(id, *scelto);
        }
    } else {
        e.righe << QStringLiteral("STATION_CALLSIGN uniforme: ") + (calls.isEmpty() ? QStringLiteral("?") : calls[0]);
    }
    e.righe << QStringLiteral("QSO totali: %1").arg(tutti.size());
    e.originali = int(tutti.size());

    if (o.esatti) {
        QSet<QString> visti;
        visti.reserve(tutti.size());
        QsoList tenuti;
        tenuti.reserve(tutti.size());
        for (const QsoPtr& q : std::as_const(tutti)) {
            const QString k = chiave_esatta(*q);
            if (visti.contains(k)) continue;
            visti.insert(k);
            tenuti << q;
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
        for (const QsoPtr& q : std::as_const(tutti)) {
            const auto s = _utc_sec(*q);
            if (!s) {
                tenuti << q;
                continue;
            }
            const QString k = maiuscolo(*q, campi::CALL) + u'\x1f' + maiuscolo(*q, campi::BAND) + u'\x1f' +
                              maiuscolo(*q, campi::MODE) + u'\x1f' + q->vista(campi::QSO_DATE).trimmed().toString();
            std::vector<qint64>& inizi = indice[k];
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
        std::stable_sort(tutti.begin(), tutti.end(), [](const QsoPtr& a, const QsoPtr& b) {
            const int c = a->vista(campi::QSO_DATE).compare(b->vista(campi::QSO_DATE));
            if (c != 0) return c < 0;
            return a->vista(campi::TIME_ON).compare(b->vista(campi::TIME_ON)) < 0;
        });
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
