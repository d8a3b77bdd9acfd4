#include "net/swl.h"

#include "utils/adif.h"
#include "utils/file_log.h"
#include "utils/scrittura_atomica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zok {

const QString HEADER_SWL =
    QStringLiteral("<ADIF_VER:5>3.1.4 <PROGRAMID:8>ADIF_ZOK <PROGRAMVERSION:3>2.4 <EOH>\n");
const QString NOME_SWL_LOG = QStringLiteral("swl_log.adi");

bool _is_swl_call(const QString& call) {
    const QString c = call.trimmed().toUpper();
    if (c.isEmpty()) return false;
    if (c.contains(QLatin1String("/SWL")) || c.endsWith(QLatin1String("SWL"))) return true;
    static const QRegularExpression identificativo(QStringLiteral("^[A-Z]{1,3}-[0-9]{3,6}-[A-Z]{1,4}$"));
    if (identificativo.match(c).hasMatch()) return true;
    static const QRegularExpression cifre(QStringLiteral("^[0-9]{3}"));
    return cifre.match(c).hasMatch();
}

namespace {

// The pieces of a text between "<EOR>" marks (any letter case).
template <typename F>
void per_ogni_pezzo(const QString& testo, F&& f) {
    qsizetype da = 0;
    const QStringView v(testo);
    while (da <= testo.size()) {
        const qsizetype eor = testo.indexOf(QLatin1String("<eor>"), da, Qt::CaseInsensitive);
        if (eor < 0) {
            f(v.mid(da));
            return;
        }
        f(v.mid(da, eor - da));
        da = eor + 5;
    }
}

QString quattro(const QString& modo) { return modo.left(4); }

}  // namespace

QString _valore_campo_swl(QStringView pezzo, const QString& nome) {
    const QString apertura = u'<' + nome + u':';
    qsizetype da = 0;
    while ((da = pezzo.indexOf(apertura, da, Qt::CaseInsensitive)) >= 0) {
        qsizetype i = da + apertura.size();
        const qsizetype inizio_cifre = i;
        while (i < pezzo.size() && pezzo.at(i).isDigit() && pezzo.at(i).unicode() < 128) ++i;
        if (i == inizio_cifre || i >= pezzo.size() || pezzo.at(i) != u'>') {
            da += 1;
            continue;
        }
        ++i;
        qsizetype fine = pezzo.indexOf(u'<', i);
        if (fine < 0) fine = pezzo.size();
        QStringView valore = pezzo.mid(i, fine - i).trimmed();
        if (nome.compare(QLatin1String("call"), Qt::CaseInsensitive) == 0) {
            const qsizetype spazio = valore.indexOf(u' ');
            if (spazio >= 0) valore = valore.left(spazio);
        }
        return valore.toString();
    }
    return {};
}

QSet<QString> chiamate_swl_da_testo(const QString& testo) {
    QSet<QString> out;
    const QString CALL = QStringLiteral("CALL"), SWL = QStringLiteral("APP_EQSL_SWL");
    per_ogni_pezzo(testo, [&](QStringView pezzo) {
        const QString call = _valore_campo_swl(pezzo, CALL).toUpper();
        if (call.isEmpty()) return;
        if (_valore_campo_swl(pezzo, SWL).toUpper() == u"Y" || _is_swl_call(call)) out.insert(call);
    });
    return out;
}

QSet<QString> leggi_chiamate_swl(const QString& path) {
    QFile f(path);
    if (path.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    return chiamate_swl_da_testo(QString::fromUtf8(f.readAll()));
}

QString identita_swl(const QString& call, const QString& data, const QString& banda, const QString& modo) {
    return call.toUpper() + u'\x1f' + data.toUpper() + u'\x1f' + banda.toUpper() + u'\x1f' + quattro(modo).toUpper();
}

QString identita_swl(const QsoRecord& q) {
    return identita_swl(q.get(u"call").trimmed(), q.get(u"qso_date").trimmed(), q.get(u"band").trimmed(),
                        q.get(u"mode").trimmed());
}

QSet<QString> identita_da_testo(const QString& testo) {
    QSet<QString> out;
    const QString CALL = QStringLiteral("CALL"), DATA = QStringLiteral("QSO_DATE"), BANDA = QStringLiteral("BAND"),
                  MODO = QStringLiteral("MODE");
    per_ogni_pezzo(testo, [&](QStringView pezzo) {
        const QString call = _valore_campo_swl(pezzo, CALL);
        if (call.isEmpty()) return;
        out.insert(identita_swl(call, _valore_campo_swl(pezzo, DATA), _valore_campo_swl(pezzo, BANDA),
                                _valore_campo_swl(pezzo, MODO)));
    });
    return out;
}

QsoList righe_revisione(const QsoList& records) {
    QsoList out;
    QSet<QString> visti;
    for (const QsoPtr& q : records) {
        if (!q || q->get(u"call").trimmed().isEmpty()) continue;
        const QString id = identita_swl(*q);
        if (visti.contains(id)) continue;
        visti.insert(id);
        out << q;
    }
    return out;
}

bool e_rapporto_swl(const QsoRecord& q, const QSet<QString>& chiamate_note) {
    if (q.get(u"app_eqsl_swl").trimmed().toUpper() == u"Y") return true;
    const QString call = q.get(u"call");
    return _is_swl_call(call) || chiamate_note.contains(call.toUpper());
}

QString chiave_qso_swl(const QsoRecord& q) {
    return q.get(u"qso_date").trimmed() + u'\x1f' + q.get(u"band").trimmed().toUpper() + u'\x1f' +
           quattro(q.get(u"mode").trimmed()).toUpper();
}

QSet<QString> chiavi_log_swl(const QsoList& log, bool solo_complete) {
    QSet<QString> out;
    out.reserve(log.size());
    for (const QsoPtr& q : log) {
        if (!q) continue;
        if (solo_complete && (q->get(u"qso_date").trimmed().isEmpty() || q->get(u"band").trimmed().isEmpty()))
            continue;
        out.insert(chiave_qso_swl(*q));
    }
    return out;
}

QString riga_swl(const QsoRecord& q) {
    QString riga;
    for (int i = 0; i < q.size(); ++i) {
        const QString valore = q.valore_at(i).trimmed().toString();
        if (valore.isEmpty()) continue;
        riga += u'<' + q.nome_at(i).toUpper() + u':' + QString::number(lunghezza_caratteri(valore)) + u'>' + valore +
                u' ';
    }
    return riga + QStringLiteral("<EOR>\n");
}

QString percorso_swl_predefinito(const QString& filepath_log, const QString& home) {
    // A log not saved yet (a merged log) has no folder: the home folder then.
    const QString del_log = cartella_del_log(filepath_log);
    const QString cartella = del_log.isEmpty() ? home : del_log;
    return QDir(cartella).filePath(NOME_SWL_LOG);
}

EsitoSalvaSwl salva_swl_log(const QString& path, const QsoList& records) {
    EsitoSalvaSwl out;
    QByteArray vecchio;
    const QFileInfo info(path);
    if (info.exists()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out.errore = QStringLiteral("Impossibile leggere %1: %2").arg(info.fileName(), f.errorString());
            return out;
        }
        vecchio = f.readAll();
    }
    QSet<QString> note = identita_da_testo(QString::fromUtf8(vecchio));
    QString nuove;
    if (vecchio.isEmpty()) nuove = HEADER_SWL;
    // One record per line also after a file whose last line has no line break.
    const bool a_capo = !vecchio.isEmpty() && !vecchio.endsWith('\n');
    for (const QsoPtr& q : records) {
        if (!q) continue;
        const QString call = q->get(u"call").trimmed().toUpper();
        if (call.isEmpty()) continue;
        const QString id = identita_swl(*q);
        if (note.contains(id)) continue;
        note.insert(id);
        nuove += riga_swl(*q);
        ++out.scritti;
    }
    if (out.scritti == 0 && !vecchio.isEmpty()) {
        out.ok = true;  // nothing new: the file stays as it is
        return out;
    }
    if (a_capo) nuove.prepend(u'\n');
    if (!scrivi_file_atomico(path, vecchio + nuove.toUtf8(), &out.errore)) {
        out.scritti = 0;
        return out;
    }
    out.ok = true;
    return out;
}

QByteArray testo_non_swl(const QsoList& records) {
    QString testo = HEADER_SWL;
    for (const QsoPtr& q : records)
        if (q) testo += riga_swl(*q);
    return testo.toUtf8();
}

}  // namespace zok
