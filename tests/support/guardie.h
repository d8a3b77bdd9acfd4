#pragma once
// Global seams a test installs, put back to the program's own on any exit of
// the test (a failed assertion included).
#include "platform/clock.h"
#include "platform/udp.h"
#include "radio/omnirig.h"

#include <utility>

namespace zok::test {

// The rig platform (COM, processes, registry) of the OmniRig source.
struct PiattaformaRigInstallata {
    explicit PiattaformaRigInstallata(const PiattaformaRig* p) { imposta_piattaforma_rig(p); }
    ~PiattaformaRigInstallata() { imposta_piattaforma_rig(nullptr); }
    PiattaformaRigInstallata(const PiattaformaRigInstallata&) = delete;
    PiattaformaRigInstallata& operator=(const PiattaformaRigInstallata&) = delete;
};

// The maker of UDP sockets of the WSJT-X receivers.
struct FabbricaUdpInstallata {
    explicit FabbricaUdpInstallata(FabbricaSocketUdp f) { imposta_fabbrica_socket_udp(std::move(f)); }
    ~FabbricaUdpInstallata() { imposta_fabbrica_socket_udp({}); }
    FabbricaUdpInstallata(const FabbricaUdpInstallata&) = delete;
    FabbricaUdpInstallata& operator=(const FabbricaUdpInstallata&) = delete;
};

// "Now" of the whole program.
struct OrologioInstallato {
    explicit OrologioInstallato(const Orologio* o) { imposta_orologio(o); }
    ~OrologioInstallato() { imposta_orologio(nullptr); }
    OrologioInstallato(const OrologioInstallato&) = delete;
    OrologioInstallato& operator=(const OrologioInstallato&) = delete;
};

}  // namespace zok::test
