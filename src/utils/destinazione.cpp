#include "utils/destinazione.h"

#include "config.h"
#include "platform/prompts.h"
#include "utils/file_log.h"

#include <QFileInfo>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace zok {

namespace {

std::mutex g_mutex;
const void* g_proprietario = nullptr;
std::function<LogProtetti()> g_fonte;

bool stesso_file(const QString& a, const QString& b) {
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
    if (stessi_percorsi(a, b)) return true;
    // Two names of one file (a hard link, another letter case on a
    // case-insensitive disk): only existing files can tell.
    if (!QFileInfo::exists(a) || !QFileInfo::exists(b)) return false;
    std::error_code ec;
    const bool uguali = std::filesystem::equivalent(std::filesystem::path(a.toStdU16String()),
                                                    std::filesystem::path(b.toStdU16String()), ec);
    return !ec && uguali;
}

}  // namespace

Bersaglio bersaglio_di(const QString& path, const LogProtetti& log) {
    if (stesso_file(path, log.aperto)) return Bersaglio::LogAperto;
    if (stesso_file(path, log.ufficiale)) return Bersaglio::LogUfficiale;
    return Bersaglio::Libero;
}

void imposta_fonte_log_protetti(const void* proprietario, std::function<LogProtetti()> fonte) {
    std::lock_guard lock(g_mutex);
    g_proprietario = proprietario;
    g_fonte = std::move(fonte);
}

void togli_fonte_log_protetti(const void* proprietario) {
    std::lock_guard lock(g_mutex);
    if (g_proprietario != proprietario) return;
    g_proprietario = nullptr;
    g_fonte = {};
}

LogProtetti log_protetti() {
    std::function<LogProtetti()> fonte;
    {
        std::lock_guard lock(g_mutex);
        fonte = g_fonte;
    }
    return fonte ? fonte() : LogProtetti{};
}

QString testo_rifiuto(Bersaglio b) {
    switch (b) {
    case Bersaglio::LogAperto: return T("dest_log_aperto");
    case Bersaglio::LogUfficiale: return T("dest_log_ufficiale");
    case Bersaglio::Libero: break;
    }
    return {};
}

bool destinazione_consentita(QObject* parent, const QString& path) {
    const Bersaglio b = bersaglio_di(path, log_protetti());
    if (b == Bersaglio::Libero) return true;
    prompter().avviso(parent, T("attenzione"), testo_rifiuto(b));
    return false;
}

}  // namespace zok
