#include "platform/processes.h"

#include "utils/lavori.h"

#ifdef Q_OS_WIN
#include "platform/win32/processes_win32.h"
#else
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#endif

namespace zok {

EsitoProcesso Processi::esegui_separato(const QString& programma, const QStringList& argomenti, int timeout_ms) {
    EsitoProcesso r = esegui(programma, argomenti, timeout_ms);
    r.errori = std::move(r.uscita);
    r.uscita.clear();
    return r;
}

namespace {

#ifdef Q_OS_WIN

std::vector<std::wstring> argomenti_w(const QStringList& a) {
    std::vector<std::wstring> r;
    for (const QString& s : a) r.push_back(s.toStdWString());
    return r;
}

class ProcessiDiSistema final : public Processi {
public:
    EsitoProcesso esegui(const QString& programma, const QStringList& argomenti, int timeout_ms) override {
        const win32::EsitoEsecuzione e =
            win32::esegui(programma.toStdWString(), argomenti_w(argomenti), timeout_ms < 0 ? 0u : unsigned(timeout_ms),
                          [] { return lavoro_annullato(); });  // a cancelled job ends the program at once
        EsitoProcesso r;
        r.avviato = e.avviato;
        r.concluso = e.concluso;
        r.codice = int(e.codice);
        r.uscita = QByteArray::fromStdString(e.uscita);
        r.errore = QString::fromStdWString(e.errore);
        return r;
    }
    bool avvia(const QString& programma, const QStringList& argomenti, const QString& cartella) override {
        return win32::avvia_staccato(programma.toStdWString(), argomenti_w(argomenti), cartella.toStdWString(), nullptr);
    }
};

#else

class ProcessiDiSistema final : public Processi {
public:
    EsitoProcesso esegui(const QString& programma, const QStringList& argomenti, int timeout_ms) override {
        return esegui_con(programma, argomenti, timeout_ms, false);
    }
    EsitoProcesso esegui_separato(const QString& programma, const QStringList& argomenti, int timeout_ms) override {
        return esegui_con(programma, argomenti, timeout_ms, true);
    }
    bool avvia(const QString& programma, const QStringList& argomenti, const QString& cartella) override {
        return QProcess::startDetached(programma, argomenti, cartella);
    }

private:
    static EsitoProcesso esegui_con(const QString& programma, const QStringList& argomenti, int timeout_ms,
                                    bool separati) {
        EsitoProcesso r;
        QElapsedTimer orologio;
        orologio.start();
        QProcess p;
        p.setProcessChannelMode(separati ? QProcess::SeparateChannels : QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(programma, argomenti, QIODevice::ReadOnly);
        if (!p.waitForStarted(timeout_ms)) {
            r.errore = p.errorString();
            return r;
        }
        r.avviato = true;
        // One time-out for the start and the run together; a cancelled job
        // (the window closed, the program closing) ends the program at once.
        bool finito = false, annullato = false;
        for (;;) {
            const qint64 resto = timeout_ms - orologio.elapsed();
            if (resto <= 0) break;
            if (p.waitForFinished(int(std::min<qint64>(resto, 20)))) {
                finito = true;
                break;
            }
            if (p.state() == QProcess::NotRunning) {
                finito = true;
                break;
            }
            if (lavoro_annullato()) {
                annullato = true;
                break;
            }
        }
        if (!finito) {
            p.kill();
            p.waitForFinished(1000);
            r.uscita = p.readAllStandardOutput();
            if (separati) r.errori = p.readAllStandardError();
            r.errore = annullato ? QStringLiteral("annullato") : QStringLiteral("time-out");
            return r;
        }
        r.uscita = p.readAllStandardOutput();
        if (separati) r.errori = p.readAllStandardError();
        r.concluso = p.exitStatus() == QProcess::NormalExit;
        r.codice = p.exitCode();
        if (!r.concluso) r.errore = p.errorString();
        return r;
    }
};

#endif

ProcessiDiSistema g_processi;

}  // namespace

Processi& processi_di_sistema() { return g_processi; }

}  // namespace zok
