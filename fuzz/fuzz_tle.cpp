// Feeds arbitrary bytes through the element-file reader and the two-line
// parser; whatever builds must propagate without crashing.
#include "radio/orbita.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray b(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString testo = QString::fromUtf8(b);
    const zok::MappaSatelliti m = zok::satelliti_da_testo(testo);
    for (const auto& s : m) {
        double r[3], v[3];
        for (double t : {-1440.0, 0.0, 90.0, 10000.0}) (void)zok::sgp4::propaga(s->rec, t, r, v);
    }
    const QStringList righe = testo.split(QLatin1Char('\n'));
    zok::sgp4::Satrec s;
    for (qsizetype i = 0; i + 1 < righe.size(); ++i) (void)zok::sgp4::da_tle(righe[i], righe[i + 1], s);
    return 0;
}
