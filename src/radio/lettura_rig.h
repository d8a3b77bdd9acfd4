#pragma once
// One reading of a rig source, as its worker makes it once a second and the
// rig bar, the live display and the Add QSO rig card share it: both VFOs,
// both modes, and, when VFO A was read, the split state and (when asked)
// the rig's name. Each step that failed is marked, and the steps after a
// failed frequency or mode read are not made, so every window draws from
// one reading what it drew from its own calls.

#include "radio/rig_control.h"

namespace zok {

struct LetturaRig {
    HzOpt a, b;                 // get_freq_ab()
    bool guasto_freq = false;   // get_freq_ab() failed: nothing else was read
    ModoOpt modo, modo_b;       // get_modo_ab()
    bool guasto_modo = false;   // get_modo_ab() failed: no split, no name
    // Made only when A is above 0.
    bool split_chiesto = false;
    std::optional<bool> split;  // is_split()'s answer
    bool guasto_split = false;  // is_split() failed
    bool nome_chiesto = false;
    std::optional<QString> nome;  // nome_radio() (a failure reads as no value)

    // VFO A above 0, read without failure.
    HzOpt a_valida() const { return (!guasto_freq && !guasto_modo && a && *a > 0) ? a : std::nullopt; }
};

// The calls of one reading on `rig`, in this order: get_freq_ab, get_modo_ab,
// then with VFO A above 0 nome_radio (only when `con_nome`) and is_split.
// Blocks while the rig answers; never throws.
LetturaRig leggi_rig(RigControl& rig, bool con_nome);

}  // namespace zok
