#include "utils/dottore_sat.h"

#include "radio/sat_db.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace zok {

namespace {

const QString VUOTO = QStringLiteral("(vuoto)");

double leggi_freq(const QString& testo) {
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

bool e_qo100(const QString& nome) {
    if (nome.isEmpty()) return false;
    // A log repeats a handful of satellite names: each is matched once.
    thread_local QHash<QString, bool> visti;
    const auto it = visti.constFind(nome);
    if (it != visti.constEnd()) return *it;
    if (visti.size() > 4096) visti.clear();
    const bool si = _QO100_VARIANTI().match(nome).hasMatch();
    visti.insert(nome, si);
    return si;
}

}  // namespace

bool e_qso_satellite(const QsoRecord& q) {
    const Id& i = ids();
    if (!q.vista(i.sat).trimmed().isEmpty()) return true;
    return q.vista(i.prop).trimmed().compare(u"SAT", Qt::CaseInsensitive) == 0;
}

QString testo_freq_sat(double mhz) {
    QString s = QString::number(mhz, 'g', QLocale::FloatingPointShortest);
    if (s.contains(u'e')) s = QString::number(mhz, 'f', 1);
    if (!s.contains(u'.')) s += QStringLiteral(".0");
    return s;
}

QList<ProblemaSat> _analizza_qso_sat(const QsoRecord& q) {
    const Id& i = ids();
    const QString sat = q.vista(i.sat).trimmed().toString();
    const QString prop = q.vista(i.prop).trimmed().toString().toUpper();
    const QString band = q.vista(i.band).trimmed().toString().toUpper();
    const double freq = leggi_freq(q.get(i.freq));
    QList<ProblemaSat> out;
    if (!sat.isEmpty() && prop != u"SAT") {
        out << ProblemaSat{QStringLiteral("PROP_MODE manca o errato (attuale: '") +
                               (prop.isEmpty() ? VUOTO : prop) +
                               QStringLiteral("'). LoTW richiede PROP_MODE=SAT quando è presente SAT_NAME."),
                           QStringLiteral("prop_mode"), prop.isEmpty() ? VUOTO : prop, QStringLiteral("SAT"), true};
    }
    if (prop == u"SAT" && sat.isEmpty()) {
        out << ProblemaSat{QStringLiteral("PROP_MODE=SAT ma SAT_NAME è vuoto. LoTW rifiuterà questo QSO: compila il "
                                          "campo Satellite nel pannello di modifica."),
                           QStringLiteral("sat_name"), VUOTO, std::nullopt, false};
    }
    if (e_qo100(sat)) {
        if (sat != u"QO-100") {
            out << ProblemaSat{QStringLiteral("Nome satellite '") + sat +
                                   QStringLiteral("' non corrisponde alla grafia esatta richiesta da LoTW per QO-100 "
                                                  "('QO-100')."),
                               QStringLiteral("sat_name"), sat, QStringLiteral("QO-100"), true};
        }
        if (band != u"13CM") {
            const QString b_testo = band.isEmpty() ? QStringLiteral("(vuota)") : band;
            const QString attuale = band.isEmpty() ? VUOTO : band;
            const QString f = testo_freq_sat(freq);
            if (freq >= 2400.0 && freq <= 2410.0) {
                out << ProblemaSat{QStringLiteral("Banda '") + b_testo + QStringLiteral("' non coerente con la frequenza TX (") +
                                       f + QStringLiteral(" MHz, banda 13cm). LoTW richiede BAND=13CM per QO-100."),
                                   QStringLiteral("band"), attuale, QStringLiteral("13CM"), true};
            } else if (freq >= 10000.0 && freq <= 10500.0) {
                out << ProblemaSat{QStringLiteral("Frequenza ") + f + QStringLiteral(" MHz e banda '") + b_testo +
                                       QStringLiteral("' sembrano riferirsi al downlink (RX, 3cm). LoTW vuole la "
                                                      "frequenza/banda TX (13cm, ~2400 MHz). Correggi manualmente FREQ e "
                                                      "BAND nel pannello di modifica."),
                                   QStringLiteral("band"), attuale, std::nullopt, false};
            } else {
                out << ProblemaSat{QStringLiteral("Banda '") + b_testo +
                                       QStringLiteral("' non standard per QO-100. LoTW richiede BAND=13CM (uplink). "
                                                      "Verifica che sia corretto prima di applicare."),
                                   QStringLiteral("band"), attuale, QStringLiteral("13CM"), false};
            }
        }
    }
    return out;
}

bool SchedaSat::irrisolta() const {
    for (const ProblemaSat& p : problemi)
        if (!p.valore_proposto) return true;
    return false;
}

EsitoScanSat scansiona_sat(const QsoList& log) {
    EsitoScanSat e;
    for (int i = 0; i < log.size(); ++i) {
        const QsoPtr& q = log[i];
        if (!q || !e_qso_satellite(*q)) continue;
        ++e.n_satellite;
        QList<ProblemaSat> p = _analizza_qso_sat(*q);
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
