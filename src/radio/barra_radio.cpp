#include "radio/barra_radio.h"

#include "radio/bandplan.h"
#include "theme.h"

#include <array>
#include <cstdlib>

namespace zok {

QString mhz_5(qint64 hz) { return QString::asprintf("%.5f", static_cast<double>(hz) / 1e6); }

HzOpt hz_di(const RigReading& r, const char* chiave) {
    const auto it = r.constFind(QString::fromLatin1(chiave));
    if (it == r.constEnd() || !it->isValid() || it->isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong v = it->toLongLong(&ok);
    if (!ok || v <= 0) return std::nullopt;
    return v;
}

StatoBarra stato_barra(const LetturaBarra& l) {
    StatoBarra s;
    // The idle look.
    s.colore_punto = RADIOBAR_GRIGIO;
    s.freq = RADIOBAR_FREQ_VUOTA;
    s.colore_freq = RADIOBAR_VERDE;
    s.modo = QStringLiteral("—");
    s.banda = QStringLiteral("—");
    s.nome_cache = l.nome_cache;
    bool ha_b = false;

    if (l.disponibile) {
        const HzOpt a = (l.a && *l.a > 0 && !l.guasto) ? l.a : std::nullopt;
        const HzOpt b = (l.b && *l.b > 0) ? l.b : std::nullopt;
        if (a) {
            const QString banda = _banda_da_freq(static_cast<double>(*a) / 1e6);
            s.freq = mhz_5(*a);
            s.modo = (l.modo && !l.modo->isEmpty()) ? *l.modo : QStringLiteral("—");
            s.banda = banda.isEmpty() ? QStringLiteral("—") : banda;
            s.colore_punto = RADIOBAR_VERDE;
            s.split = l.split ? *l.split : (b && std::llabs(*b - *a) > SPLIT_SOGLIA_HZ);
            if (l.backend == u"sdrconsole" && *a >= QO100_UP_MIN_HZ && *a <= QO100_UP_MAX_HZ) {
                s.b_testo = mhz_5(*a + QO100_OFFSET_HZ);
                s.rx_calc = true;
                ha_b = true;
            } else if (b) {
                s.b_testo = mhz_5(*b);
                ha_b = true;
            }
            RigReading r;
            r.insert(QStringLiteral("hz"), QVariant::fromValue<qlonglong>(*a));
            if (l.modo && !l.modo->isEmpty()) r.insert(QStringLiteral("modo"), *l.modo);
            r.insert(QStringLiteral("banda"), banda);
            if (b) r.insert(QStringLiteral("hz_b"), QVariant::fromValue<qlonglong>(*b));
            r.insert(QStringLiteral("split"), s.split);
            s.ultimo = r;
        } else {
            s.ultimo = RigReading{};
        }
    } else {
        s.colore_punto = RADIOBAR_GRIGIO;
        s.colore_freq = RADIOBAR_GRIGIO;
        s.nome_cache.reset();
    }

    s.nome = s.nome_cache && !s.nome_cache->isEmpty() ? *s.nome_cache : QStringLiteral("RADIO");
    if (s.split) {
        s.badge = QStringLiteral("SPLIT");
        s.badge_sfondo = RADIOBAR_ARANCIO;
        s.btn_split_sfondo = RADIOBAR_ARANCIO;
        s.btn_split_sotto = theme::WARNING_H.per(l.scuro);
    } else {
        s.btn_split_sfondo = QStringLiteral("#2D3748");
        s.btn_split_sotto = QStringLiteral("#4A5568");
    }
    s.mostra_b = ha_b;
    if (!ha_b) return s;
    if (s.rx_calc) {
        s.b_colore = s.b_colore_didascalia = theme::PRIMARY.per(l.scuro);
        s.b_didascalia = QStringLiteral("RX · downlink");
        s.a_didascalia = QStringLiteral("TX · uplink");
    } else if (s.split) {
        s.b_colore = s.b_colore_didascalia = RADIOBAR_ROSA;
        s.b_didascalia = QStringLiteral("VFO-B  ·  TX");
    } else {
        s.b_colore = QStringLiteral("#4A5568");
        s.b_didascalia = QStringLiteral("VFO-B");
        s.b_colore_didascalia = QStringLiteral("#3A4A5F");
    }
    return s;
}

// --- the Add QSO fill ---

QString mhz_aq(qint64 hz) {
    QString t = QString::asprintf("%.6f", static_cast<double>(hz) / 1e6);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

std::optional<QString> modo_aq(const QString& modo_radio, qint64 hz) {
    static const std::array<const char*, 15> AMMESSI = {"SSB",  "CW",  "FT8", "FT4",  "FT2", "RTTY", "PSK31", "MFSK",
                                                       "JT65", "JT9", "WSPR", "AM", "FM",  "SSTV", "PKT"};
    QString m = modo_radio;
    if (m == u"USB-D") {
        const std::optional<QString> bp = modo_da_bandplan(static_cast<double>(hz));
        static const std::array<const char*, 5> FONIA = {"USB", "LSB", "CW", "AM", "FM"};
        bool fonia = !bp || bp->isEmpty();
        for (const char* f : FONIA)
            if (bp && *bp == QLatin1String(f)) fonia = true;
        m = fonia ? QStringLiteral("FT8") : *bp;
    } else if (m == u"USB" || m == u"LSB") {
        m = QStringLiteral("SSB");
    }
    for (const char* a : AMMESSI)
        if (m == QLatin1String(a)) return m;
    return std::nullopt;
}

std::optional<RiempimentoAq> riempimento_aq(const RigReading& r) {
    const HzOpt hz = hz_di(r);
    if (!hz) return std::nullopt;
    RiempimentoAq f;
    f.freq = mhz_aq(*hz);
    const QString banda = r.value(QStringLiteral("banda")).toString();
    if (!banda.isEmpty()) f.banda = banda;
    const QString modo = r.value(QStringLiteral("modo")).toString();
    if (!modo.isEmpty()) f.modo = modo_aq(modo, *hz);
    return f;
}

}  // namespace zok
