#include "utils/contest_file.h"

#include "platform/adif_strict.h"
#include "utils/adif.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace zok {

namespace {

QString rendi_sicuro(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const bool ok = c.isLetter() || c.isDigit() || c == u' ' || c == u'_' || c == u'-';
        out += ok ? c : QChar(u'_');
    }
    return out.trimmed().replace(u' ', u'_');
}

QMutex g_mutex;
QHash<QString, QsoList>& in_attesa() {
    static QHash<QString, QsoList> h;
    return h;
}

QString chiave(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QString nome_sicuro_contest(const QString& nome) { return rendi_sicuro(nome); }

std::optional<QString> percorso_contest(const QString& cartella, const QString& nome_contest,
                                        const QString& mio_call) {
    const QString nome = nome_contest.trimmed();
    if (nome.isEmpty() || cartella.isEmpty()) return std::nullopt;
    const QString safe = rendi_sicuro(nome);
    QString call = rendi_sicuro(mio_call.trimmed().toUpper());
    if (call.isEmpty()) call = QStringLiteral("NOCALL");
    const QDir dir(cartella);
    const QString path = dir.absoluteFilePath(QStringLiteral("contest_%1_%2.adi").arg(safe, call));
    if (QFileInfo(path).absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath()) return std::nullopt;
    return path;
}

EsitoContest aggiungi_a_file_contest(const QString& path, const QsoPtr& qso) {
    EsitoContest esito;
    QMutexLocker l(&g_mutex);
    QsoList& attesa = in_attesa()[chiave(path)];
    if (qso) attesa.append(qso);
    QsoList tutti;
    if (QFileInfo::exists(path)) {
        QFile f(path);
        bool leggibile = false;
        QString motivo;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            if (f.error() != QFileDevice::NoError) {
                motivo = f.errorString();
            } else if (b.trimmed().isEmpty()) {
                leggibile = true;
            } else if (!utf8_valido(b)) {
                motivo = QStringLiteral("testo non UTF-8");
            } else {
                const RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(QString::fromUtf8(b));
                if (r.ok) {
                    leggibile = true;
                    tutti = r.record;
                } else {
                    motivo = r.errore;
                }
            }
        } else {
            motivo = f.errorString();
        }
        if (!leggibile) {
            // Never written over: kept whole beside itself before a new file starts.
            esito.copia = conserva_file_illeggibile(path);
            if (esito.copia.isEmpty()) {
                esito.errore = QStringLiteral("file contest illeggibile (%1): %2").arg(motivo, path);
                esito.in_attesa = int(attesa.size());
                return esito;
            }
            esito.errore = QStringLiteral("file contest illeggibile (%1), conservato in %2; nuovo file avviato")
                               .arg(motivo, QFileInfo(esito.copia).fileName());
            tutti.clear();
        }
    }
    tutti.append(attesa);
    QString err;
    if (!scrivi_file_atomico(path, adif_bytes(tutti), &err)) {
        esito.errore = err;
        esito.in_attesa = int(attesa.size());
        return esito;
    }
    attesa.clear();
    in_attesa().remove(chiave(path));
    esito.ok = true;
    return esito;
}

int qso_in_attesa_contest(const QString& path) {
    QMutexLocker l(&g_mutex);
    return int(in_attesa().value(chiave(path)).size());
}

}  // namespace zok
