#include "net/conferme.h"

#include "net/lotw_align.h"

#include <QRegularExpression>
#include <QSet>

namespace zok {

using lotw_align::Chiave;

QString _banda_da_freq_merge(const QString& freq) { return lotw_align::_banda_da_freq(freq); }

QString _normalizza_modo_merge(const QString& modo, const QString& submode) {
    return lotw_align::_norm_modo(modo, submode);
}

bool _date_vicine(const QString& d1, const QString& d2) { return lotw_align::_date_vicine(d1, d2, 1); }

namespace {

// Sets a field, telling whether its value changed.
// Sets a field to a non-empty value, telling whether it changed.
bool imposta(QsoRecord& q, CampoId campo, const QString& valore) {
    if (q.vista(campo) == valore) return false;
    q.set(campo, valore);
    return true;
}

}  // namespace

EsitoMerge _merge_download_in_log(const QsoList& log, const QsoList& scaricati, const QString& campo_rcvd,
                                  const QString& campo_date) {
    EsitoMerge out;
    const lotw_align::LettoreChiave lettore;
    const CampoId id_rcvd = campi::id(campo_rcvd), id_date = campi::id(campo_date);
    const lotw_align::NomeRisolto date[] = {lotw_align::NomeRisolto::di(QStringLiteral("qslrdate")),
                                            lotw_align::NomeRisolto::di(QStringLiteral("lotw_qslrdate")),
                                            lotw_align::NomeRisolto::di(QStringLiteral("eqsl_qslrdate"))};
    const QString Y = QStringLiteral("Y");
    const lotw_align::IndiceAbbinamento indice(log, lettore);

    for (const QsoPtr& r : scaricati) {
        if (!r) continue;
        const Chiave k = lettore.chiave(*r);
        const lotw_align::IndiceAbbinamento::Trovati trovati = indice.abbinati(k);
        if (trovati.isEmpty()) {
            out.senza_match << r;
            continue;
        }
        QString data_conferma;
        for (const lotw_align::NomeRisolto& nome : date) {
            data_conferma = nome.leggi(*r).trimmed().toString();
            if (!data_conferma.isEmpty()) break;
        }
        const bool con_data = !data_conferma.isEmpty() && data_conferma != u"00000000";
        for (const lotw_align::IndiceAbbinamento::Voce* v : trovati) {
            if (imposta(*v->qso, id_rcvd, Y)) out.modificato = true;
            if (con_data && imposta(*v->qso, id_date, data_conferma)) out.modificato = true;
        }
        ++out.abbinati;
    }
    return out;
}

QString _normalizza_data_download(const QString& valore, FormaData forma) {
    const QString t = valore.trimmed();
    if (t.isEmpty()) return t;
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/](\\d{2})[-/](\\d{2})$"));
    static const QRegularExpression europea(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    static const QRegularExpression compatta(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})"));
    QString a, m, g;
    QRegularExpressionMatch x = iso.match(t);
    if (x.hasMatch()) {
        a = x.captured(1), m = x.captured(2), g = x.captured(3);
    } else if ((x = europea.match(t)).hasMatch()) {
        g = x.captured(1), m = x.captured(2), a = x.captured(3);
    } else if ((x = compatta.match(t)).hasMatch()) {
        a = x.captured(1), m = x.captured(2), g = x.captured(3);
    } else {
        return t;
    }
    return forma == FormaData::LoTW ? a + u'-' + m + u'-' + g : a + m + g;
}

int conta_eor(const QString& testo) {
    int n = 0;
    qsizetype da = 0;
    while ((da = testo.indexOf(QLatin1String("<eor>"), da, Qt::CaseInsensitive)) >= 0) {
        ++n;
        da += 5;
    }
    return n;
}

void minuscola_campi(QsoList& records) {
    for (QsoPtr& q : records) {
        if (!q) continue;
        bool serve = false;
        for (int i = 0; i < q->size() && !serve; ++i) {
            const QString& n = q->nome_at(i);
            serve = n != n.toLower();
        }
        if (!serve) continue;
        auto m = nuovo_qso();
        for (int i = 0; i < q->size(); ++i) m->set(q->nome_at(i).toLower(), q->valore_at(i).toString());
        q = m;
    }
}

QsoList senza_ripetizioni_eqsl(const QsoList& records) {
    QsoList out;
    QSet<QString> visti;
    for (const QsoPtr& q : records) {
        if (!q) continue;
        const QString call = q->get(u"call").trimmed().toUpper();
        if (call.isEmpty()) continue;
        const QString chiave = call + u'\x1f' + q->get(u"qso_date").trimmed() + u'\x1f' +
                               q->get(u"time_on").trimmed() + u'\x1f' + q->get(u"band").trimmed().toUpper() +
                               u'\x1f' + q->get(u"mode").trimmed().toUpper();
        if (visti.contains(chiave)) continue;
        visti.insert(chiave);
        out << q;
    }
    return out;
}

QsoList eqsl_non_confermati(const QsoList& records) {
    QsoList tenuti;
    for (const QsoPtr& q : records)
        if (q && q->get(u"qsl_rcvd").trimmed().toUpper() != u"Y") tenuti << q;
    return senza_ripetizioni_eqsl(tenuti);
}

}  // namespace zok
