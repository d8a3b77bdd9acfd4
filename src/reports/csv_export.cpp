#include "reports/csv_export.h"

#include "utils/statistiche.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zok {

bool avvia_formula(const QString& v) {
    if (v.isEmpty()) return false;
    const QChar c = v.front();
    if (c == u'=' || c == u'@' || c == u'\t' || c == u'\r') return true;
    if (c != u'+' && c != u'-') return false;
    if (v.size() == 1) return false;  // a lone sign is text to every spreadsheet (our own "-" mark)
    static const QRegularExpression numero(QStringLiteral("^[+-](?:\\d+(?:[.,]\\d*)?|[.,]\\d+)(?:[eE][+-]?\\d+)?$"));
    return !numero.match(v).hasMatch();
}

QString campo_csv(const QString& valore) {
    const QString v = avvia_formula(valore) ? QLatin1Char('\'') + valore : valore;
    for (QChar c : v) {
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            QString out = v;
            out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            return u'"' + out + u'"';
        }
    }
    return v;
}

QByteArray csv_log(const QsoList& qsos, const QList<ColonnaScelta>& colonne) {
    const CampoId sat = campi::id(u"sat_name");
    QString testo;
    testo.reserve(qsizetype(qsos.size()) * 80 + 64);
    testo += QChar(0xFEFF);
    auto riga = [&](const QStringList& campi_riga) {
        for (int i = 0; i < campi_riga.size(); ++i) {
            if (i) testo += u';';
            testo += campo_csv(campi_riga[i]);
        }
        testo += QStringLiteral("\r\n");
    };
    QStringList intestazione;
    for (const ColonnaScelta& c : colonne) intestazione << c.nome;
    intestazione << QStringLiteral("SAT_NAME") << QStringLiteral("CONT");
    riga(intestazione);
    QList<FormatoColonna> formati;
    for (const ColonnaScelta& c : colonne) formati << prepara_formato(c.tag);
    QStringList r;
    for (const QsoPtr& q : qsos) {
        r.clear();
        for (const FormatoColonna& f : formati) r << _formatta_valore(f, *q, false);
        r << q->get(sat).trimmed() << continente_export(*q);
        riga(r);
    }
    return testo.toUtf8();
}

QString nome_base_export(const QString& filepath, const QDate& oggi) {
    if (filepath.isEmpty()) return QStringLiteral("ADIF_ZOK_") + oggi.toString(QStringLiteral("yyyyMMdd"));
    const QString nome = QFileInfo(filepath).fileName();
    const qsizetype p = nome.lastIndexOf(u'.');
    return p > 0 ? nome.left(p) : nome;
}

}  // namespace zok
