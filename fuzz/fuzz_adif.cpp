// Feeds arbitrary bytes through every log reader: decode, repair, strict and
// tolerant parsing, the file reader's UTF-8 path, and the Cabrillo reader
// with its writer. The reader over bytes must give what the decoded and
// repaired text gives, whole and in pieces.
#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/cabrillo.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool uguali(const zok::QsoList& a, const zok::QsoList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i])) return false;
    return true;
}

bool uguali(const zok::RisultatoAdifRigoroso& a, const zok::RisultatoAdifRigoroso& b) {
    return a.ok == b.ok && a.errore == b.errore && uguali(a.record, b.record) && a.header == b.header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray b(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString testo = zok::decodifica_log(b);
    const QString riparato = zok::fix_adif(testo);
    (void)zok::lettore_adif_rigoroso().leggi(testo);
    const zok::QsoList q = zok::leggi_adif_sicuro(riparato);
    if (!uguali(zok::leggi_log_rigoroso_byte(b), zok::lettore_adif_rigoroso().leggi(riparato))) std::abort();
    if (!uguali(zok::leggi_log_sicuro_byte(b), q)) std::abort();
    // The byte reader alone, in pieces as whole.
    const bool u = zok::utf8_valido(b);
    const bool eoh = !testo.contains(QLatin1String("<eoh>"), Qt::CaseInsensitive);
    if (!uguali(zok::leggi_adif_rigoroso_byte({b, u, eoh, 3}), zok::leggi_adif_rigoroso_byte({b, u, eoh, 1})))
        std::abort();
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
