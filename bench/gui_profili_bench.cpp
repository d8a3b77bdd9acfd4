// Operator profiles with 100 profiles carrying credentials: the manager's
// list drawn again from the file, the export and the import of the package,
// and applying a profile that opens no log.
#include "config.h"
#include "gui/dialogs/profili_dialog.h"
#include "gui/main_window.h"
#include "platform/clock.h"
#include "utils/pacchetto_profili.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "principale_qt.h"

using namespace zok;
using json = nlohmann::ordered_json;

namespace {

struct Banco : bench::BancoGui {
    Banco() : BancoGui(false) {
        Profili p = Profili::object();
        for (int i = 0; i < 100; ++i) {
            const std::string nome = "Profilo " + std::to_string(i);
            p[nome] = {{"nome", nome},
                       {"callsign", "IK" + std::to_string(i % 10) + "ABC"},
                       {"locator", "JN45"},
                       {"qth", "Pavia"},
                       {"cloudlog_api_key", "cl-" + std::to_string(i)},
                       {"clublog_password", "cb-" + std::to_string(i)},
                       {"lotw_password", "lw-" + std::to_string(i)},
                       {"eqsl_password", "eq-" + std::to_string(i)},
                       {"qrz_password", "qrz-" + std::to_string(i)},
                       {"toolbar1_ordine", {"apri_adif", "salva_adif"}}};
        }
        salva_profili(w->profili_path, p);
        w->profilo_attivo = QStringLiteral("Profilo 3");
    }
};

std::unique_ptr<Banco> g_banco;
Banco& banco() {
    if (!g_banco) g_banco = std::make_unique<Banco>();
    return *g_banco;
}

void BM_GestoreRidisegna(benchmark::State& st) {
    Banco& b = banco();
    ProfiliDialog d(*b.w);
    d.show();
    for (auto _ : st) {
        d.ricostruisci();
        QApplication::processEvents();
    }
}

void BM_EsportaConCredenziali(benchmark::State& st) {
    Banco& b = banco();
    const QString path = b.file("export.json");
    for (auto _ : st) {
        const Profili p = carica_profili(b.w->profili_path);
        scrivi_pacchetto(path, pacchetto_profili(p, true, adesso_locale()));
    }
}

void BM_ImportaConCredenziali(benchmark::State& st) {
    Banco& b = banco();
    const QString pacchetto = b.file("pacchetto.json");
    scrivi_pacchetto(pacchetto, pacchetto_profili(carica_profili(b.w->profili_path), true, adesso_locale()));
    const QString destinazione = b.file("importati.json");
    for (auto _ : st) {
        QFile f(pacchetto);
        f.open(QIODevice::ReadOnly);
        const QByteArray testo = f.readAll();
        const ContenutoImport c = riconosci_import(json::parse(testo.constData(), testo.constData() + testo.size()));
        Profili p = carica_profili(destinazione);
        unisci_import(p, c.profili, false);
        salva_profili(destinazione, p);
    }
}

void BM_ApplicaProfiloSenzaLog(benchmark::State& st) {
    Banco& b = banco();
    const ProfileRecord p = carica_profili(b.w->profili_path)["Profilo 3"];
    for (auto _ : st) b.w->_applica_profilo(p);
}

}  // namespace

BENCHMARK(BM_GestoreRidisegna)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EsportaConCredenziali)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportaConCredenziali)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplicaProfiloSenzaLog)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { g_banco.reset(); }); }
