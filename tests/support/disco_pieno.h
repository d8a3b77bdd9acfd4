#pragma once
// A disk with no room left: every write of the atomic writer finds it full;
// the other steps go to the system.
#include "utils/scrittura_atomica.h"

#include <cerrno>

namespace zok::test {

struct DiscoPieno : PassiFile {
    DiscoPieno() { imposta_passi_file(this); }
    ~DiscoPieno() override { imposta_passi_file(nullptr); }
    int apri(const QString& t, const QString& d, int& fd) override { return passi_sistema().apri(t, d, fd); }
    int scrivi(int, const char*, qint64, qint64&) override { return ENOSPC; }
    int sincronizza(int fd) override { return passi_sistema().sincronizza(fd); }
    int chiudi(int fd) override { return passi_sistema().chiudi(fd); }
    int rinomina(const QString& a, const QString& b) override { return passi_sistema().rinomina(a, b); }
    int sincronizza_cartella(const QString& c) override { return passi_sistema().sincronizza_cartella(c); }
    int rimuovi(const QString& p) override { return passi_sistema().rimuovi(p); }
};

}  // namespace zok::test
