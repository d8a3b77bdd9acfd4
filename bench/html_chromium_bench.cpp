// The exported HTML page in headless Chromium at 10k and 100k QSOs: the first
// paint after opening, a filter typed and cleared, a band chosen, the reset, a
// sort by date and by call (each up to the frame that shows it). Targets at
// 100k: first paint under 3 s, every step under 500 ms. Chromium is driven
// over its DevTools pipe; the times are the page's own (performance.now()).
#include "log_realistico.h"
#include "reports/html_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zok;
using json = nlohmann::json;

namespace {

// A headless Chromium of its own (fresh profile), spoken to over
// --remote-debugging-pipe: JSON messages ended by a NUL byte.
class Chromium {
public:
    explicit Chromium(const QString& profilo) {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (exe.isEmpty()) return;
        int verso[2], ritorno[2];
        if (pipe(verso) != 0 || pipe(ritorno) != 0) return;
        std::vector<std::string> arg = {exe.toStdString(), "--headless", "--disable-gpu", "--no-first-run",
                                        "--disable-background-networking", "--disable-component-update",
                                        "--disable-sync", "--remote-debugging-pipe",
                                        "--user-data-dir=" + profilo.toStdString(), "about:blank"};
        if (geteuid() == 0) arg.insert(arg.begin() + 1, "--no-sandbox");
        std::vector<char*> argv;
        for (std::string& a : arg) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The browser reads from fd 3 and writes to fd 4.
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, verso[0], 3);
        posix_spawn_file_actions_adddup2(&fa, ritorno[1], 4);
        const int nulla = open("/dev/null", O_WRONLY);
        // Nothing of the browser's reaches our output (its children would keep it open).
        posix_spawn_file_actions_adddup2(&fa, nulla, 1);
        posix_spawn_file_actions_adddup2(&fa, nulla, 2);
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(nulla);
        close(verso[0]);
        close(ritorno[1]);
        m_scrivi = verso[1];
        m_leggi = ritorno[0];
    }
    ~Chromium() {
        if (m_pid > 0) {
            comando("Browser.close", json::object());
            int st = 0;
            for (int i = 0; i < 50 && waitpid(m_pid, &st, WNOHANG) == 0; ++i) usleep(100000);
            if (waitpid(m_pid, &st, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &st, 0);
            }
        }
        if (m_scrivi >= 0) close(m_scrivi);
        if (m_leggi >= 0) close(m_leggi);
    }
    bool ok() const { return m_pid > 0; }

    // Sends a command and waits for its answer (events on the way are kept
    // for `attendi_evento`).
    json comando(const std::string& metodo, const json& parametri, const std::string& sessione = {}) {
        json m = {{"id", ++m_id}, {"method", metodo}, {"params", parametri}};
        if (!sessione.empty()) m["sessionId"] = sessione;
        const std::string s = m.dump() + '\0';
        if (qEnvironmentVariableIsSet("ZOK_CDP_TRACCIA")) fprintf(stderr, "-> %s\n", m.dump().substr(0, 200).c_str());
        if (write(m_scrivi, s.data(), s.size()) != ssize_t(s.size())) return json();
        for (;;) {
            const json r = messaggio();
            if (r.is_null()) return r;
            if (qEnvironmentVariableIsSet("ZOK_CDP_TRACCIA")) fprintf(stderr, "<- %s\n", r.dump().substr(0, 200).c_str());
            if (r.contains("id") && r["id"] == m_id) return r;
            m_eventi.push_back(r);
        }
    }
    bool attendi_evento(const std::string& metodo) {
        for (;;) {
            for (auto it = m_eventi.begin(); it != m_eventi.end(); ++it)
                if (it->value("method", "") == metodo) {
                    m_eventi.erase(it);
                    return true;
                }
            const json r = messaggio();
            if (r.is_null()) return false;
            m_eventi.push_back(r);
        }
    }
    // The value of a script run in the page (a promise is awaited).
    json valuta(const std::string& sessione, const std::string& codice) {
        const json r = comando("Runtime.evaluate", {{"expression", codice}, {"awaitPromise", true}, {"returnByValue", true}},
                               sessione);
        return r.is_null() ? r : r["result"]["result"].value("value", json());
    }

private:
    json messaggio() {
        std::string s;
        for (;;) {
            const auto fine = m_buffer.find('\0');
            if (fine != std::string::npos) {
                s = m_buffer.substr(0, fine);
                m_buffer.erase(0, fine + 1);
                return json::parse(s, nullptr, false);
            }
            // Every answer within two minutes, or the browser is taken as gone.
            pollfd pf{m_leggi, POLLIN, 0};
            if (poll(&pf, 1, 120000) <= 0) return json();
            char b[65536];
            const ssize_t n = read(m_leggi, b, sizeof b);
            if (n <= 0) return json();
            m_buffer.append(b, size_t(n));
        }
    }
    pid_t m_pid = -1;
    int m_scrivi = -1, m_leggi = -1;
    int m_id = 0;
    std::string m_buffer;
    std::vector<json> m_eventi;
};

// Up to the second frame after a step: the step's style, layout and paint are done.
const char* DUE_FRAME = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))";

std::string passo(const std::string& azione) {
    return std::string("(async () => { const t = performance.now(); ") + azione + "; await " + DUE_FRAME +
           "; return performance.now() - t; })()";
}

std::string scrivi(const char* id, const char* testo) {
    return std::string("{ const e = document.getElementById('") + id + "'); e.value = '" + testo +
           "'; e.dispatchEvent(new Event('input')); }";
}

const QString& pagina(int n) {
    static QHash<int, QString> pagine;
    auto it = pagine.find(n);
    if (it == pagine.end()) {
        const QsoList l = bench::log_realistico(n);
        it = pagine.insert(n, _build_html(QStringLiteral("IK2ZOK"), int(l.size()), righe_html_json(l),
                                          opzioni_html(valori_distinti_html(l, u"band")),
                                          opzioni_html(valori_distinti_html(l, u"mode"))));
    }
    return *it;
}

void BM_PaginaHtmlInChromium(benchmark::State& st) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("log.html"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(pagina(int(st.range(0))).toUtf8()) < 0) {
            st.SkipWithError("the page could not be written");
            return;
        }
    }
    std::map<std::string, double> somma;
    for (auto _ : st) {
        Chromium c(QDir(dir.path()).filePath(QStringLiteral("profilo")));
        if (!c.ok()) {
            st.SkipWithError("chromium is not installed (Debian package chromium)");
            return;
        }
        // The browser's own first tab (a tab made later counts as hidden and
        // draws no frames); it appears shortly after the start.
        std::string target;
        for (int prova = 0; prova < 100 && target.empty(); ++prova) {
            const json r = c.comando("Target.getTargets", json::object());
            if (r.is_null()) break;
            for (const json& t : r["result"]["targetInfos"])
                if (t.value("type", "") == "page") target = t.value("targetId", "");
            if (target.empty()) usleep(100000);
        }
        if (target.empty()) {
            st.SkipWithError("chromium opened no page");
            return;
        }
        const json a = c.comando("Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
        const std::string s = a["result"].value("sessionId", "");
        c.comando("Page.enable", json::object(), s);
        c.comando("Page.navigate", {{"url", "file://" + file.toStdString()}}, s);
        if (!c.attendi_evento("Page.loadEventFired")) {
            st.SkipWithError("chromium stopped while loading the page");
            return;
        }
        std::map<std::string, double> tempi;
        tempi["prima_pittura_ms"] = c.valuta(s, std::string("(async () => { await ") + DUE_FRAME +
                                                   "; return performance.now(); })()").get<double>();
        // The page builds the rows out of sight in the background: the steps
        // are timed once every row exists.
        tempi["tutte_le_righe_ms"] =
            c.valuta(s, "new Promise(r => { const f = () => typeof righe === 'undefined' || righe.length === DATA.length"
                        " ? r(performance.now()) : setTimeout(f, 20); f(); })").get<double>();
        tempi["filtro_ms"] = c.valuta(s, passo(scrivi("fCall", "K"))).get<double>();
        tempi["filtro_vuoto_ms"] = c.valuta(s, passo(scrivi("fCall", ""))).get<double>();
        tempi["banda_ms"] = c.valuta(s, passo("{ const e = document.getElementById('fBand'); e.value = '20M';"
                                              " e.dispatchEvent(new Event('change')); }")).get<double>();
        tempi["reset_ms"] = c.valuta(s, passo("document.getElementById('btnReset').click()")).get<double>();
        tempi["ordina_data_ms"] = c.valuta(s, passo("document.querySelector('th[data-col=date]').click()")).get<double>();
        tempi["ordina_call_ms"] = c.valuta(s, passo("document.querySelector('th[data-col=call]').click()")).get<double>();
        tempi["righe_nella_pagina"] =
            c.valuta(s, "document.querySelectorAll('#righe tr, #parcheggio tr').length").get<double>();
        double peggiore = 0;
        for (const auto& [k, v] : tempi) {
            somma[k] += v;
            if (k.ends_with("_ms") && k != "prima_pittura_ms" && k != "tutte_le_righe_ms") peggiore = std::max(peggiore, v);
        }
        somma["passo_peggiore_ms"] += peggiore;
        st.SetIterationTime(tempi["prima_pittura_ms"] / 1000.0);
    }
    for (const auto& [k, v] : somma) st.counters[k] = v / double(st.iterations());
    st.counters["MB_pagina"] = double(pagina(int(st.range(0))).toUtf8().size()) / 1e6;
}
BENCHMARK(BM_PaginaHtmlInChromium)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
