// Feeds arbitrary bytes through both WSJT-X decoders and the record builder;
// whatever a decode gives must also encode as a Reply.
#include "net/wsjtx.h"

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView b(reinterpret_cast<const char*>(data), qsizetype(size));
    const zok::wsjtx::EsitoMonitor e = zok::wsjtx::decodifica_monitor(b);
    if (e.messaggio) {
        if (const auto* q = std::get_if<zok::wsjtx::QsoLogged>(&e.messaggio->corpo))
            (void)zok::wsjtx::record_monitor(*q, QStringLiteral("20m"));
        if (const auto* d = std::get_if<zok::wsjtx::Decode>(&e.messaggio->corpo))
            (void)zok::wsjtx::codifica_reply(e.id.value_or(QString()), d->ms, d->snr, d->dt, d->df, d->modo,
                                             d->messaggio);
    }
    (void)zok::wsjtx::decodifica_listener(b);
    return 0;
}
