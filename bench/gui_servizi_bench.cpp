// The UI thread while a service call waits: for each kind of call, a window
// starts it against a loopback service that never answers (or a tqsl that
// sleeps), the event loop runs for 200 ms under the latency probe, and the
// window is closed mid-call (the first paint of the windows is left out of
// the measure). The counter buco_max_ms is the longest gap
// between two events of the UI thread over every iteration (target: under
// 50 ms; a call waited for on the UI thread shows as the whole 200 ms).
// BM_LookupRisposta times a whole lookup against a service that answers at
// once: the request on a worker and the answer back on the UI thread.
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_dialogs_upload.h"
#include "gui/dialogs/satellite_dialog.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "net/hamqth.h"
#include "net/lookup.h"
#include "utils/lavori.h"

#include "../tests/support/attendi.h"
#include "../tests/support/http_server.h"
#include "../tests/support/sonda_latenza.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <functional>

#include "banco_gui.h"
#include "principale_qt.h"

using namespace zok;
using zok::test::ServerHttpLoopback;

namespace {

const QByteArray HQ_SESSIONE = "<HamQTH><session><session_id>abc</session_id></session></HamQTH>";
const QByteArray HQ_TROVATO = "<HamQTH><search><callsign>W1AW</callsign><nick>Hiram</nick></search></HamQTH>";

struct Banco : bench::BancoGui {
    BrannocApp& app = *w;
    bool blocca = true;
    ServerHttpLoopback srv{[this](const ServerHttpLoopback::Richiesta& r) {
        ServerHttpLoopback::Risposta x{200, "OK", {{"Content-Type", "text/xml"}},
                                       r.query.startsWith("u=") ? HQ_SESSIONE : HQ_TROVATO};
        x.blocca = blocca;
        return x;
    }};
    Banco() {
        Profili p = Profili::object();
        p["Casa"] = {{"hamqth_username", "ik1abc"}, {"hamqth_password", "pw"}};
        app.profili_path = file("profili.json");
        salva_profili(app.profili_path, p);
        app.profilo_attivo = QStringLiteral("Casa");
        app.qsos_caricati << nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "FT8"}});
        app._vista_segue_log();
        app._aggiorna_tree();
        imposta_fabbrica_lookup([this](ServizioLookup, const QString& u, const QString& pw) -> std::unique_ptr<ClientLookup> {
            return std::make_unique<HamQTHClient>(u, pw, srv.base() + "/xml.php");
        });
    }
    ~Banco() {
        imposta_fabbrica_lookup({});
        chiudi_lavori(5000);
    }
};

void gira(int ms) {
    QElapsedTimer t;
    t.start();
    test::attendi([&] { return t.elapsed() >= ms; }, ms + 1000);
}

// Each iteration: `avvia` starts the call and answers what to close.
void misura(benchmark::State& st, const std::function<std::function<void()>(Banco&)>& avvia) {
    Banco b;
    gira(100);  // the main window's first paint is not what is measured
    qint64 peggiore = 0;
    for (auto _ : st) {
        const std::function<void()> chiudi = avvia(b);
        test::attendi([&] { return lavori_in_corso() > 0; }, 2000);
        gira(20);  // nor the first paint of the window that makes the call
        test::SondaLatenza sonda;
        gira(200);
        peggiore = std::max(peggiore, sonda.peggiore_ms());
        chiudi();
        test::attendi([] { return lavori_in_corso() == 0; }, 5000);
        QCoreApplication::processEvents();
    }
    st.counters["buco_max_ms"] = double(peggiore);
}

void BM_LookupBloccato(benchmark::State& st) {
    misura(st, [](Banco& b) {
        cerca_hamqth(b.app, QStringLiteral("W1AW"), 0);
        return [] { annulla_lavori(); };
    });
}
BENCHMARK(BM_LookupBloccato)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UploadBloccato(benchmark::State& st) {
    misura(st, [](Banco& b) {
        auto* d = new CloudlogUploadDialog(&b.app, &b.app.qsos_caricati, {}, b.srv.base(), QStringLiteral("k"),
                                           QStringLiteral("7"));
        d->show();
        d->btn_carica->click();
        return [d] { d->close(); };
    });
}
BENCHMARK(BM_UploadBloccato)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DownloadBloccato(benchmark::State& st) {
    misura(st, [](Banco& b) {
        auto* d = new LotwDownloadDialog(&b.app, QStringLiteral("ik1abc"), QStringLiteral("pw"), QStringLiteral("IK1ABC"));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->downloader.base = b.srv.base();
        d->show();
        d->btn_scarica->click();
        return [d] { d->close(); };
    });
}
BENCHMARK(BM_DownloadBloccato)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TleBloccate(benchmark::State& st) {
    misura(st, [](Banco& b) {
        OpzioniCruscotto o;
        o.cache_dir = b.file("tle");
        SorgentiTle s;
        s.schema = QStringLiteral("http");
        s.host = b.srv.host();
        s.host_alt = s.host;
        o.sorgenti = s;
        o.timeout_s = 30;
        ContestoSatelliti c;
        c.profilo_attivo = [] { return nlohmann::ordered_json{{"locator", "JN61FW"}}; };
        c.dettagli = [] { return QString(); };
        auto* d = new SatellitiDialog(nullptr, c, o);
        d->show();
        d->_carica_e_calcola(false);
        return [d] { d->_chiudi(); };
    });
}
BENCHMARK(BM_TleBloccate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TqslCheDorme(benchmark::State& st) {
    misura(st, [](Banco& b) {
        const QString tqsl = b.file("tqsl");
        QFile f(tqsl);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexec sleep 30\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto* d = new LotwUploadDialog(&b.app, &b.app.qsos_caricati, {}, tqsl, QStringLiteral("Casa"));
        d->timeout_prova_ms = 60000;
        d->show();
        d->btn_carica->click();
        return [d] { d->close(); };
    });
}
BENCHMARK(BM_TqslCheDorme)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole lookup with a service that answers at once: login and lookup on a
// worker, the answer shown (its result window closed as soon as it opens).
void BM_LookupRisposta(benchmark::State& st) {
    Banco b;
    b.blocca = false;
    QTimer chiudi_finestra;
    QObject::connect(&chiudi_finestra, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    chiudi_finestra.start(0);
    for (auto _ : st) {
        cerca_hamqth(b.app, QStringLiteral("W1AW"), 0);
        test::attendi([&] { return !lookup_in_corso(b.app); }, 5000);
    }
}
BENCHMARK(BM_LookupRisposta)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
