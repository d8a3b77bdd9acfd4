#include "radio/lettura_rig.h"
#include "utils/diagnostica.h"

namespace zok {

LetturaRig leggi_rig(RigControl& rig, bool con_nome) {
    LetturaRig l;
    try {
        std::tie(l.a, l.b) = rig.get_freq_ab();
    } catch (...) {
        nota_eccezione(zok_rig(), "reading the frequency");
        l.a.reset();
        l.b.reset();
        l.guasto_freq = true;
        return l;
    }
    try {
        std::tie(l.modo, l.modo_b) = rig.get_modo_ab();
    } catch (...) {
        nota_eccezione(zok_rig(), "reading the mode");
        l.modo.reset();
        l.modo_b.reset();
        l.guasto_modo = true;
        return l;
    }
    if (!l.a || *l.a <= 0) return l;
    if (con_nome) {
        l.nome_chiesto = true;
        try {
            l.nome = rig.nome_radio();
        } catch (...) {
            nota_eccezione(zok_rig(), "reading the rig name");
            l.nome.reset();
        }
    }
    l.split_chiesto = true;
    try {
        l.split = rig.is_split();
    } catch (...) {
        nota_eccezione(zok_rig(), "reading the split");
        l.split.reset();
        l.guasto_split = true;
    }
    return l;
}

}  // namespace zok
