#include "platform/clock.h"

#include <atomic>

namespace zok {

namespace {
const Orologio g_sistema;
std::atomic<const Orologio*> g_orologio{nullptr};
}  // namespace

const Orologio& orologio() {
    const Orologio* o = g_orologio.load();
    return o ? *o : g_sistema;
}

void imposta_orologio(const Orologio* o) { g_orologio.store(o); }

}  // namespace zok
