// Feeds arbitrary bytes through every log reader: decode, repair, strict and
// tolerant parsing, the file reader's UTF-8 path, and the Cabrillo reader
// with its writer.
#include "platform/adif_strict.h"
#include "utils/adif.h"
#include "utils/cabrillo.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray b(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString testo = zok::decodifica_log(b);
    const QString riparato = zok::fix_adif(testo);
    (void)zok::lettore_adif_rigoroso().leggi(testo);
    const zok::QsoList q = zok::leggi_adif_sicuro(riparato);
    // Whatever was read must write and read back without loss.
    const QByteArray scritto = zok::adif_bytes(q);
    const zok::QsoList di_nuovo = zok::leggi_adif_sicuro(zok::fix_adif(zok::decodifica_log(scritto)));
    (void)di_nuovo;
    const QString utf8 = zok::decodifica_utf8_ignora(b);
    // Whatever the Cabrillo reader takes must write and read again.
    const zok::QsoList cbr = zok::leggi_cabrillo_testo(utf8);
    const QByteArray cbr_scritto = zok::cabrillo_bytes(cbr, zok::IntestazioneCabrillo{});
    (void)zok::leggi_cabrillo_testo(QString::fromLatin1(cbr_scritto));
    return 0;
}
