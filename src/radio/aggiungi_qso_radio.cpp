#include "radio/aggiungi_qso_radio.h"

#include "radio/bandplan.h"
#include "radio/omnirig.h"
#include "utils/aggiungi_qso.h"
#include "utils/diagnostica.h"

#include <QStringList>
#include <cstdlib>

namespace zok {

QString testo_mhz(qint64 hz) {
    const bool neg = hz < 0;
    const quint64 a = neg ? quint64(-(hz + 1)) + 1 : quint64(hz);
    QString s = QString::number(a / 1000000) + u'.' + QStringLiteral("%1").arg(a % 1000000, 6, 10, QLatin1Char('0'));
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return neg ? u'-' + s : s;
}

std::optional<QString> modo_da_radio(const QString& modo_radio, qint64 hz) {
    const QString m = modo_radio.trimmed().toUpper();
    if (m.isEmpty()) return std::nullopt;
    QString r = m;
    if (m == u"USB-D") {
        const auto bp = modo_da_bandplan(double(hz));
        static const QStringList FONIA = {"USB", "LSB", "CW", "AM", "FM"};
        r = (bp && !FONIA.contains(*bp)) ? *bp : QStringLiteral("FT8");
    } else if (m == u"DIG") {
        r = QStringLiteral("FT8");
    } else if (m == u"USB" || m == u"LSB") {
        r = QStringLiteral("SSB");
    }
    if (aq::MODI.contains(r)) return r;
    return std::nullopt;
}

namespace {
HzOpt vero_hz(const HzOpt& h) { return (h && *h != 0) ? h : HzOpt{}; }
}  // namespace

EsitoPoll esito_poll_offline() {
    EsitoPoll r;
    r.cat = QStringLiteral("○ CAT: OFFLINE • valori QSO");
    r.split = QStringLiteral("SIMPLEX");
    return r;
}

EsitoPoll esito_poll(const LetturaRig& l, CoppiaRig& ultima, bool live) {
    EsitoPoll r;
    if (l.guasto_freq || l.guasto_modo) {
        r.cat = QStringLiteral("○ CAT: non disponibile");
        return r;
    }
    const HzOpt a = vero_hz(l.a), b = vero_hz(l.b);
    const QString modo = l.modo.value_or(QString()).trimmed().toUpper();
    if (!a) {
        r.cat = QStringLiteral("● CAT: ONLINE • nessuna frequenza");
        return r;
    }
    r.freq = testo_mhz(*a);
    const QString banda = _banda_da_freq(double(*a) / 1e6).toUpper();
    if (!banda.isEmpty()) r.banda = banda;
    if (!modo.isEmpty()) r.modo = modo;
    const std::pair<QString, QString> coppia{banda, modo};
    if (!ultima || *ultima != coppia) {
        ultima = coppia;
        if (live && (!banda.isEmpty() || !modo.isEmpty())) r.riempi = true;
    }
    // A failed split query: the VFOs decide; no answer: simplex.
    const bool split = l.guasto_split ? (b && std::llabs(*b - *a) > 100) : l.split.value_or(false);
    r.split = split ? QStringLiteral("SPLIT") : QStringLiteral("SIMPLEX");
    r.cat = QStringLiteral("● CAT: ONLINE") + (split ? QStringLiteral("  •  SPLIT") : QStringLiteral("  •  SIMPLEX"));
    return r;
}

EsitoPoll poll_radio(RigControl* rig, CoppiaRig& ultima, bool live) {
    bool disponibile = false;
    try {
        disponibile = rig && rig->disponibile();
    } catch (...) {
        nota_eccezione(zok_rig(), "rig availability check");
        EsitoPoll r;
        r.cat = QStringLiteral("○ CAT: non disponibile");
        return r;
    }
    if (!disponibile) return esito_poll_offline();
    return esito_poll(leggi_rig(*rig, false), ultima, live);
}

LetturaRadio leggi_radio(RigControl* rig) {
    LetturaRadio r;
    if (!rig || !rig->disponibile()) return r;
    const HzOpt hz = vero_hz(rig->get_freq());
    if (!hz) {
        r.esito = LetturaRadio::Esito::NessunaFrequenza;
        if (OmniRigControl* o = rig->come_omnirig()) r.diagnostica = o->diagnostica();
        return r;
    }
    r.esito = LetturaRadio::Esito::Ok;
    r.mhz = testo_mhz(*hz);
    r.banda = _banda_da_freq(r.mhz);
    const QString modo = rig->get_modo().value_or(QString()).trimmed();
    r.cat = QStringLiteral("CAT: OmniRig  •  ") + r.mhz + QStringLiteral(" MHz");
    if (!modo.isEmpty()) {
        r.cat += QStringLiteral("  •  ") + modo;
        r.modo = modo_da_radio(modo, *hz);
    }
    return r;
}

}  // namespace zok
