#include "utils/dottore_sat.h"

#include "radio/sat_db.h"

#include <QHash>
#include <QLocale>
#include <QStringBuilder>
#include <cmath>

namespace zok {

namespace {

const QString VUOTO = QStringLiteral("(vuoto)");

double leggi_freq(QStringView testo) {
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok);  // C locale: a decimal comma does not read
    return ok && std::isfinite(v) ? v : 0.0;
}

struct Id {
    CampoId sat = campi::id(u"sat_name"), prop = campi::id(u"prop_mode"), band = campi::id(u"band"),
            freq = campi::id(u"freq");
};
const Id& ids() {
    static const Id i;
    return i;
}

// The four fields the rules read, found in one scan of the record (the first
// field of each name, as `vista` finds it).
struct CampiSat {
    QStringView sat, prop, band, freq;
};
CampiSat leggi_campi(const QsoRecord& q) {
    const Id& id = ids();
    CampiSat c;
    unsigned trovati = 0;
    for (int k = 0; k < q.size() && trovati != 15u; ++k) {
        const CampoId x = q.id_at(k);
        if (x == id.sat && !(trovati & 1u)) {
            c.sat = q.valore_at(k);
            trovati |= 1u;
        } else if (x == id.prop && !(trovati & 2u)) {
            c.prop = q.valore_at(k);
            trovati |= 2u;
        } else if (x == id.band && !(trovati & 4u)) {
            c.band = q.valore_at(k);
            trovati |= 4u;
        } else if (x == id.freq && !(trovati & 8u)) {
            c.freq = q.valore_at(k);
            trovati |= 8u;
        }
    }
    return c;
}

bool e_satellite(const CampiSat& c) {
    return !c.sat.trimmed().isEmpty() || c.prop.trimmed().compare(u"SAT", Qt::CaseInsensitive) == 0;
}

// Upper-cased, without a copy when it is ASCII and upper-case already.
QString maiuscolo(QStringView t) {
    for (QChar ch : t)
        if (ch.unicode() >= 0x80 || (ch >= u'a' && ch <= u'z')) return t.toString().toUpper();
    return t.toString();
}

bool e_qo100(QStringView nome) {
    if (nome.isEmpty()) return false;
    // A log repeats a handful of satellite names: each is matched once.
    thread_local std::vector<std::pair<QString, bool>> visti;
    for (const auto& [n, si] : visti)
        if (n == nome) return si;
    const QString testo = nome.toString();
    const bool si = _QO100_VARIANTI().match(testo).hasMatch();
    if (visti.size() >= 64) visti.erase(visti.begin());
    visti.emplace_back(testo, si);
    return si;
}

// True when `t` upper-cased is `maiuscolo` (ASCII upper-case); no copy for ASCII text.
bool maiuscolo_e(QStringView t, QLatin1String maiuscolo) {
    bool ascii = true;
    for (QChar c : t) ascii = ascii && c.unicode() < 0x80;
    if (!ascii) return t.toString().toUpper() == maiuscolo;
    return t.compare(maiuscolo, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool e_qso_satellite(const QsoRecord& q) { return e_satellite(leggi_campi(q)); }

namespace {

QList<ProblemaSat> analizza(const CampiSat& c) {
    // Texts are made only for a problem found: a clean QSO costs no copy.
    const QStringView sat = c.sat.trimmed();
    const QStringView propv = c.prop.trimmed();
    const bool prop_sat = maiuscolo_e(propv, QLatin1String("SAT"));
    QList<ProblemaSat> out;
    if (!sat.isEmpty() && !prop_sat) {
        const QString prop = maiuscolo(propv);
        const QString attuale = prop.isEmpty() ? VUOTO : prop;
        out << ProblemaSat{u"PROP_MODE manca o errato (attuale: '" % attuale %
                               u"'). LoTW richiede PROP_MODE=SAT quando è presente SAT_NAME.",
                           QStringLiteral("prop_mode"), attuale, QStringLiteral("SAT"), true};
    }
    if (prop_sat && sat.isEmpty()) {
        out << ProblemaSat{QStringLiteral("PROP_MODE=SAT ma SAT_NAME è vuoto. LoTW rifiuterà questo QSO: compila il "
                                          "campo Satellite nel pannello di modifica."),
                           QStringLiteral("sat_name"), VUOTO, std::nullopt, false};
    }
    if (e_qo100(sat)) {
        if (sat != u"QO-100") {
            out << ProblemaSat{u"Nome satellite '" % sat %
                                   u"' non corrisponde alla grafia esatta richiesta da LoTW per QO-100 ('QO-100').",
                               QStringLiteral("sat_name"), sat.toString(), QStringLiteral("QO-100"), true};
        }
        if (!maiuscolo_e(c.band.trimmed(), QLatin1String("13CM"))) {
            const QString band = maiuscolo(c.band.trimmed());
            const double freq = leggi_freq(c.freq);
            static const QString VUOTA = QStringLiteral("(vuota)");
            const QString& b_testo = band.isEmpty() ? VUOTA : band;
            const QString& attuale = band.isEmpty() ? VUOTO : band;
            if (freq >= 2400.0 && freq <= 2410.0) {
                out << ProblemaSat{u"Banda '" % b_testo % u"' non coerente con la frequenza TX (" %
                                       testo_freq_sat(freq) % u" MHz, banda 13cm). LoTW richiede BAND=13CM per QO-100.",
                                   QStringLiteral("band"), attuale, QStringLiteral("13CM"), true};
            } else if (freq >= 10000.0 && freq <= 10500.0) {
                out << ProblemaSat{u"Frequenza " % testo_freq_sat(freq) % u" MHz e banda '" % b_testo %
                                       u"' sembrano riferirsi al downlink (RX, 3cm). LoTW vuole la frequenza/banda TX "
                                       u"(13cm, ~2400 MHz). Correggi manualmente FREQ e BAND nel pannello di modifica.",
                                   QStringLiteral("band"), attuale, std::nullopt, false};
            } else {
                out << ProblemaSat{u"Banda '" % b_testo %
                                       u"' non standard per QO-100. LoTW richiede BAND=13CM (uplink). Verifica che sia "
                                       u"corretto prima di applicare.",
                                   QStringLiteral("band"), attuale, QStringLiteral("13CM"), false};
            }
        }
    }
    return out;
}

}  // namespace

QString testo_freq_sat(double mhz) {
    QString s = QString::number(mhz, 'g', QLocale::FloatingPointShortest);
    if (s.contains(u'e')) s = QString::number(mhz, 'f', 1);
    if (!s.contains(u'.')) s += QStringLiteral(".0");
    return s;
}

QList<ProblemaSat> _analizza_qso_sat(const QsoRecord& q) { return analizza(leggi_campi(q)); }

bool SchedaSat::irrisolta() const {
    for (const ProblemaSat& p : problemi)
        if (!p.valore_proposto) return true;
    return false;
}

EsitoScanSat scansiona_sat(const QsoList& log) {
    EsitoScanSat e;
    for (int i = 0; i < log.size(); ++i) {
        const QsoPtr& q = log[i];
#if defined(__GNUC__)
        // The records lie apart in memory: ask for the next ones early.
        if (i + 8 < log.size()) __builtin_prefetch(log[i + 8].get());
#endif
        if (!q) continue;
        const CampiSat c = leggi_campi(*q);
        if (!e_satellite(c)) continue;
        ++e.n_satellite;
        QList<ProblemaSat> p = analizza(c);
        if (!p.isEmpty()) e.schede.append(SchedaSat{i, q, std::move(p)});
    }
    return e;
}

QString titolo_scheda_sat(const SchedaSat& s) {
    const QString data = s.qso->get(u"qso_date");
    const QString data_t = data.size() == 8 ? data.mid(6, 2) + u'/' + data.mid(4, 2) + u'/' + data.left(4) : data;
    const QString sat = s.qso->get(u"sat_name");
    return QStringLiteral("QSO #%1 — ").arg(s.indice + 1) + s.qso->get(u"call").toUpper() + QStringLiteral("  ") +
           data_t + QStringLiteral("  —  SAT: ") + (sat.isEmpty() ? QStringLiteral("—") : sat);
}

QString testo_proposta_sat(const ProblemaSat& p) {
    return p.testo + QStringLiteral("  →  ") + p.campo.toUpper() + QStringLiteral(": '") + p.valore_attuale +
           QStringLiteral("' ⟹ '") + p.valore_proposto.value_or(QString()) + u'\'';
}

int applica_correzioni_sat(const QList<CorrezioneSat>& correzioni) {
    int n = 0;
    for (const CorrezioneSat& c : correzioni) {
        if (!c.qso) continue;
        c.qso->set(c.campo.toLower(), c.valore);
        ++n;
    }
    return n;
}

}  // namespace zok
