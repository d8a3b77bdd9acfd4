// File > Open of a large log as a whole process: a child program starts Qt
// and the main window, opens the log through the window's open command,
// shows its table and exits. Timed from the child's start to its end, with
// its peak memory against the same child opening an empty log, the log
// file's size and what the records hold once the file's bytes are gone.
#include "gui/main_window.h"
#include "utils/adif.h"

#include "banco_gui.h"
#include "log_realistico.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zok;

namespace {

QString g_programma;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM": now and at the peak
// of this program since it started).
double memoria_mb(const char* voce) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(voce)) return riga.mid(int(std::strlen(voce)) + 1).trimmed().split(' ')[0].toDouble() / 1e3;
    return 0;
}

// The child: opens `path` ("" for none) and writes on standard output the
// QSOs, its peak memory and its memory after the open. (The peak is read by
// the child itself: the kernel's figure for a child carries its parent's.)
int figlio(int argc, char** argv, const QString& path) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BancoGui b;
    QApplication::processEvents();
    if (!path.isEmpty()) b.w->_carica_adif_da_path(path);
    QApplication::processEvents();
    malloc_trim(0);
    std::printf("%lld %.1f %.1f\n", static_cast<long long>(b.w->qsos_caricati.size()), memoria_mb("VmHWM:"),
                memoria_mb("VmRSS:"));
    std::fflush(stdout);
    std::_Exit(0);  // the operator's close is not what is timed
}

struct Esito {
    double secondi = 0, picco_mb = 0, dopo_mb = 0;
    long long qso = 0;
};

Esito esegui_figlio(const QString& path) {
    const QByteArray prog = g_programma.toLocal8Bit();
    const QByteArray arg = path.toLocal8Bit();
    int tubo[2];
    if (pipe(tubo) != 0) return {};
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&azioni, tubo[0]);
    char* argv[] = {const_cast<char*>(prog.constData()), const_cast<char*>("--figlio"),
                    const_cast<char*>(arg.constData()), nullptr};
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int e = posix_spawn(&pid, prog.constData(), &azioni, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&azioni);
    close(tubo[1]);
    if (e != 0) {
        close(tubo[0]);
        return {};
    }
    QByteArray uscita;
    char buf[256];
    for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;) uscita.append(buf, n);
    close(tubo[0]);
    int stato = 0;
    waitpid(pid, &stato, 0);
    Esito r;
    r.secondi = double(t.nsecsElapsed()) / 1e9;
    const QList<QByteArray> v = uscita.trimmed().split(' ');
    if (v.size() == 3) {
        r.qso = v[0].toLongLong();
        r.picco_mb = v[1].toDouble();
        r.dopo_mb = v[2].toDouble();
    }
    return r;
}

void BM_ApriLogProcesso(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.adi"));
    scrivi_adif(path, bench::log_realistico(int(st.range(0))));
    const Esito vuoto = esegui_figlio({});
    Esito r;
    for (auto _ : st) {
        r = esegui_figlio(path);
        st.SetIterationTime(r.secondi);
    }
    const double file_mb = double(QFileInfo(path).size()) / 1e6;
    st.counters["secondi"] = r.secondi;
    st.counters["qso"] = double(r.qso);
    st.counters["file_MB"] = file_mb;
    st.counters["picco_MB"] = r.picco_mb;
    st.counters["vuoto_MB"] = vuoto.picco_mb;
    // What the open added at its peak, against what it holds afterwards
    // (the records, the table) plus the file's bytes.
    st.counters["aggiunto_al_picco_MB"] = r.picco_mb - vuoto.picco_mb;
    st.counters["record_e_file_MB"] = r.dopo_mb - vuoto.dopo_mb + file_mb;
}
BENCHMARK(BM_ApriLogProcesso)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--figlio") == 0) return figlio(1, argv, QString::fromLocal8Bit(argv[2]));
    g_programma = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
