#include "utils/aggiungi_qso.h"

#include "config.h"
#include "radio/bandplan.h"
#include "utils/dxcc.h"
#include "utils/dxcc_countries.h"
#include "utils/maidenhead.h"
#include "utils/modifica_qso.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zok {

namespace {

QString campo(const QsoRecord& q, const char* nome) { return get_campo_qso(q, QString::fromLatin1(nome)); }

qint64 floor_div(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

namespace aq {
const QStringList BANDE = {"160m", "80m", "60m",  "40m",  "30m", "20m", "17m", "15m",    "12m", "10m", "6m", "4m",
                           "2m",   "1.25m", "70cm", "33cm", "23cm", "13cm", "9cm", "6cm", "3cm", "1.25cm", "6mm"};
const QStringList MODI = {"SSB", "CW",  "FT8", "FT4", "FT2", "RTTY", "PSK31", "MFSK",   "JT65",
                          "JT9", "WSPR", "AM", "FM",  "SSTV", "PKT", "OLIVIA", "DOMINO", "THOR"};
const QList<RigaRst> RST_DEFAULT = {
    {{"SSB", "AM", "FM", "SSTV"}, "59"},
    {{"CW", "RTTY", "PSK31", "PKT", "OLIVIA", "DOMINO", "THOR"}, "599"},
    {{"FT8", "FT4", "FT2", "MFSK", "JT65", "JT9"}, "+01"},
    {{"WSPR"}, "-10"},
};
}  // namespace aq

QString rst_default(const QString& modo) {
    const QString m = modo.trimmed().toUpper();
    for (const aq::RigaRst& r : aq::RST_DEFAULT)
        if (r.modi.contains(m)) return r.rst;
    return QStringLiteral("59");
}

QString modo_aq_da_profilo(const QString& valore) {
    const QString v = valore.toLower();
    if (v.startsWith(u"man")) return QStringLiteral("manuale");
    if (v.startsWith(u"con")) return QStringLiteral("contest");
    return QStringLiteral("live");
}

QString testo_geometria(int w, int h, int x, int y) {
    return QStringLiteral("%1x%2+%3+%4").arg(w).arg(h).arg(x).arg(y);
}

QString aq_geometria_iniziale(const QString& aq_geom, QSize schermo) {
    const QString predefinita = QStringLiteral("1280x760");
    if (aq_geom.isEmpty()) return predefinita;
    static const QRegularExpression completa(QStringLiteral("^(\\d+)x(\\d+)([+-]\\d+)([+-]\\d+)$"));
    static const QRegularExpression solo_misure(QStringLiteral("^\\d+x\\d+$"));
    const auto m = completa.match(aq_geom);
    if (m.hasMatch()) {
        bool ok[4];
        qint64 w = m.captured(1).toLongLong(&ok[0]);
        qint64 h = m.captured(2).toLongLong(&ok[1]);
        qint64 x = m.captured(3).toLongLong(&ok[2]);
        qint64 y = m.captured(4).toLongLong(&ok[3]);
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3]) return predefinita;
        const qint64 sw = schermo.width(), sh = schermo.height();
        w = std::max<qint64>(std::min<qint64>(w, sw), 700);
        h = std::max<qint64>(std::min<qint64>(h, sh), 460);
        if (x < -50 || x > sw - 100) x = std::max<qint64>(0, floor_div(sw - w, 2));
        if (y < -30 || y > sh - 100) y = std::max<qint64>(0, floor_div(sh - h, 2));
        return QStringLiteral("%1x%2+%3+%4").arg(w).arg(h).arg(x).arg(y);
    }
    if (solo_misure.match(aq_geom).hasMatch()) return aq_geom;
    return predefinita;
}

std::optional<GeometriaAq> leggi_geometria(const QString& testo) {
    static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)(?:\\+(-?\\d+)\\+(-?\\d+))?$"));
    const auto m = re.match(testo);
    if (!m.hasMatch()) return std::nullopt;
    GeometriaAq g;
    g.w = m.captured(1).toInt();
    g.h = m.captured(2).toInt();
    if (m.hasCaptured(3)) {
        g.x = m.captured(3).toInt();
        g.y = m.captured(4).toInt();
    }
    return g;
}

// --- call assistance ---

QString marchi_conferma(const QsoRecord& q) {
    auto data_vera = [](const QString& d) { return !d.trimmed().isEmpty() && d.trimmed() != u"00000000"; };
    QString out;
    const QString lotw = campo(q, "lotw_qsl_rcvd").trimmed().toUpper();
    if (lotw == u"Y" || lotw == u"V" || (lotw.isEmpty() && data_vera(campo(q, "lotw_qslrdate"))))
        out += QStringLiteral("[LoTW]");
    const QString eqsl = campo(q, "eqsl_qsl_rcvd").trimmed().toUpper();
    if (eqsl == u"Y" || (eqsl.isEmpty() && data_vera(campo(q, "eqsl_qslrdate")))) out += QStringLiteral("[eQSL]");
    if (campo(q, "qsl_rcvd").trimmed().toUpper() == u"Y") out += QStringLiteral("[QSL]");
    return out;
}

QString riga_precedente(const QsoRecord& q) {
    const QString d = campo(q, "qso_date");
    const QString data = d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.mid(2, 2) : d;
    const QString rs = campo(q, "rst_sent"), rr = campo(q, "rst_rcvd");
    QString riga = data + QStringLiteral("  ") + campo(q, "band").leftJustified(4) + u' ' +
                   campo(q, "mode").leftJustified(5) + u' ' + (rs.isEmpty() ? QStringLiteral("--") : rs) + u'/' +
                   (rr.isEmpty() ? QStringLiteral("--") : rr);
    const QString marchi = marchi_conferma(q);
    if (!marchi.isEmpty()) riga += QStringLiteral("  ") + marchi;
    return riga;
}

PannelloPrecedenti pannello_precedenti(const QString& call, const QsoList& della_stazione, const QString& banda,
                                       const QString& modo) {
    PannelloPrecedenti p;
    const QString c = call.trimmed().toUpper();
    if (c.size() < 3) {
        p.stato = PannelloPrecedenti::Stato::Corto;
        p.titolo = T("aq_b4_titolo");
        p.colore_titolo = QStringLiteral("#8794a3");
        return p;
    }
    QsoList trovati;
    for (const QsoPtr& q : della_stazione) {
        if (!q) continue;
        const QString qc = campo(*q, "call").toUpper();
        if (qc.trimmed().isEmpty()) continue;
        if (qc == c || _call_base(qc) == _call_base(c)) trovati.append(q);
    }
    if (trovati.isEmpty()) {
        p.stato = PannelloPrecedenti::Stato::Nuovo;
        p.titolo = T("aq_b4_nuovo");
        p.colore_titolo = QStringLiteral("#eaf2fb");
        return p;
    }
    {
        // Newest first by (date, time) as texts; the keys are read once.
        struct Chiave {
            QString data, ora;
            QsoPtr q;
        };
        std::vector<Chiave> chiavi;
        chiavi.reserve(size_t(trovati.size()));
        for (const QsoPtr& q : trovati) chiavi.push_back({campo(*q, "qso_date"), campo(*q, "time_on"), q});
        std::stable_sort(chiavi.begin(), chiavi.end(), [](const Chiave& a, const Chiave& b) {
            if (a.data != b.data) return a.data > b.data;
            return a.ora > b.ora;
        });
        for (qsizetype i = 0; i < trovati.size(); ++i) trovati[i] = chiavi[size_t(i)].q;
    }
    p.stato = PannelloPrecedenti::Stato::Trovati;
    p.trovati = int(trovati.size());
    p.titolo = T("aq_b4_titolo_n", {{"n", p.trovati}});
    p.colore_titolo = QStringLiteral("#F6AD55");

    static const QStringList ORDINE = {"160m", "80m", "60m", "40m", "30m", "20m", "17m",
                                       "15m",  "12m", "10m", "6m",  "2m",  "70cm", "23cm"};
    QSet<QString> bande_set, modi_set;
    QSet<std::pair<QString, QString>> coppie;
    for (const QsoPtr& q : trovati) {
        const QString b = campo(*q, "band").trimmed().toLower();
        const QString m = campo(*q, "mode").trimmed().toUpper();
        if (!b.isEmpty()) bande_set.insert(b);
        if (!m.isEmpty()) modi_set.insert(m);
        coppie.insert({b, m});
    }
    QStringList bande;
    for (const QString& b : ORDINE)
        if (bande_set.contains(b)) bande << b;
    QStringList altre;
    for (const QString& b : bande_set)
        if (!ORDINE.contains(b)) altre << b;
    std::sort(altre.begin(), altre.end());
    bande += altre;
    QStringList modi(modi_set.begin(), modi_set.end());
    std::sort(modi.begin(), modi.end());
    p.riepilogo = T("aq_b4_bande") + u' ' + (bande.isEmpty() ? QStringLiteral("—") : bande.join(QStringLiteral(", "))) +
                  u'\n' + T("aq_b4_modi") + u' ' + (modi.isEmpty() ? QStringLiteral("—") : modi.join(QStringLiteral(", ")));

    const QString bsel = banda.trimmed().toLower();
    const QString msel = modo.trimmed().toUpper();
    if (!bsel.isEmpty() && !msel.isEmpty()) {
        if (coppie.contains({bsel, msel})) {
            p.slot = PannelloPrecedenti::Slot::Doppio;
            p.testo_slot = T("aq_b4_dupe", {{"b", bsel.toUpper()}, {"m", msel}});
        } else {
            p.slot = PannelloPrecedenti::Slot::Nuovo;
            p.testo_slot = T("aq_b4_slot_nuovo", {{"b", bsel.toUpper()}, {"m", msel}});
            QStringList note;
            if (!bande_set.contains(bsel)) note << T("aq_b4_banda_nuova", {{"b", bsel}});
            if (!modi_set.contains(msel)) note << T("aq_b4_modo_nuovo", {{"m", msel}});
            if (!note.isEmpty()) p.testo_slot += QStringLiteral("   ") + note.join(QStringLiteral("  "));
        }
    }
    for (qsizetype i = 0; i < trovati.size() && i < 15; ++i) {
        p.righe << riga_precedente(*trovati[i]);
        p.rows << trovati[i];
    }
    return p;
}

std::pair<QString, QString> _zone_da_paese(const QString& country, const QString& dxcc) {
    const QString nome = country.trimmed();
    if (nome.isEmpty()) return {};
    const EntitaDxcc* e = cerca_entita_dxcc(nome);
    if (!e) {
        for (const EntitaDxcc& x : DXCC_ENTITIES)
            if (QString(x.nome).compare(nome, Qt::CaseInsensitive) == 0) {
                e = &x;
                break;
            }
    }
    if (!e && !dxcc.trimmed().isEmpty()) {
        bool ok = false;
        const int n = dxcc.trimmed().toInt(&ok);
        if (ok)
            for (const EntitaDxcc& x : DXCC_ENTITIES)
                if (x.numero == QString::number(n)) {
                    e = &x;
                    break;
                }
    }
    if (!e) return {};
    return {QString(e->cq), QString(e->itu)};
}

RiempimentoPaese riempi_paese(const CampiPaese& ora, const CampiPaese& scritti,
                              const std::optional<CampiPaese>& trovato) {
    RiempimentoPaese r{ora, {}};
    // One entry: `nuovo` when it is the fill's to change, kept otherwise.
    const auto campo = [](const QString& attuale, const QString& proprio, const std::optional<QString>& nuovo,
                          bool sempre, QString& esito, QString& tenuto) {
        const bool del_riempimento = !proprio.isEmpty() && attuale == proprio;
        if (!sempre && !del_riempimento && !(nuovo && attuale.isEmpty())) {
            esito = attuale;
            return;
        }
        esito = nuovo.value_or(QString());
        tenuto = esito;
    };
    const auto da = [&](QString CampiPaese::*f) -> std::optional<QString> {
        return trovato ? std::optional<QString>((*trovato).*f) : std::nullopt;
    };
    campo(ora.country, scritti.country, da(&CampiPaese::country), trovato.has_value(), r.campi.country,
          r.scritti.country);
    campo(ora.cqz, scritti.cqz, da(&CampiPaese::cqz), false, r.campi.cqz, r.scritti.cqz);
    campo(ora.ituz, scritti.ituz, da(&CampiPaese::ituz), false, r.campi.ituz, r.scritti.ituz);
    return r;
}

EsitoSatellite verifica_satellite(const QString& testo, const QString& sat_ultimo) {
    EsitoSatellite r;
    const QString t = testo.trimmed();
    if (t.isEmpty()) return r;
    const std::optional<QString> canonico = _normalizza_nome_satellite(t);
    const QString nome = canonico ? *canonico : t.toUpper();
    if (canonico && *canonico != t) r.nuovo_testo = *canonico;
    const bool diverso = nome.toUpper() != sat_ultimo.trimmed().toUpper();
    if (const auto info = _info_satellite(nome)) {
        r.tipo = EsitoSatellite::Tipo::Tabella;
        if (diverso) {
            r.banda = info->up_band;
            r.freq = info->up_freq;
        }
        r.rx = *info;
        r.stato = QStringLiteral("✓ ") + nome + QStringLiteral(" · ") + info->mode + QStringLiteral(" · ") + info->tipo;
        return r;
    }
    const QString banda = _banda_da_satellite(nome);
    if (!banda.isEmpty()) {
        r.tipo = EsitoSatellite::Tipo::Noto;
        r.stato = QStringLiteral("✓ ") + nome + QStringLiteral(" riconosciuto (") + banda + u')';
        if (diverso) {
            r.banda = banda;
            const QString f = _freq_da_banda(banda);
            if (!f.isEmpty()) r.freq = f;
        }
        return r;
    }
    r.tipo = EsitoSatellite::Tipo::Sconosciuto;
    r.stato = T("addqso_sat_sconosciuto");
    return r;
}

// --- insertion ---

QsoPtr costruisci_qso(const ModuloQso& m) {
    auto q = nuovo_qso();
    const QString call = m.call.trimmed().toUpper();
    q->set(u"call", call);
    q->set(u"qso_date", m.data.trimmed());
    q->set(u"time_on", m.ora.trimmed());
    q->set(u"band", m.banda.trimmed());
    if (!m.freq.trimmed().isEmpty()) q->set(u"freq", m.freq.trimmed());
    q->set(u"mode", m.modo.trimmed().toUpper());
    const QString sat = m.sat.trimmed().toUpper();
    if (!sat.isEmpty()) {
        q->set(u"sat_name", sat);
        q->set(u"prop_mode", QStringLiteral("SAT"));
        if (!m.banda_rx.trimmed().isEmpty()) q->set(u"band_rx", m.banda_rx.trimmed());
        if (!m.freq_rx.trimmed().isEmpty()) q->set(u"freq_rx", m.freq_rx.trimmed());
        if (!m.sat_mode.trimmed().isEmpty()) q->set(u"sat_mode", m.sat_mode.trimmed().toUpper());
    }
    if (!m.locator.trimmed().isEmpty()) q->set(u"gridsquare", m.locator.trimmed().toUpper());
    const QString country = m.country.trimmed();
    if (!country.isEmpty()) {
        q->set(u"country", country);
        if (const auto match = dxcc_da_nominativo(QStringView(call)); match && QString(match->entita) == country) {
            q->set(u"dxcc", QString(match->dxcc));
            q->set(u"cont", QString(match->continente));
        }
    }
    q->set(u"rst_sent", m.rst_tx.trimmed());
    q->set(u"rst_rcvd", m.rst_rx.trimmed());
    const std::pair<const char16_t*, const QString*> extra[] = {
        {u"name", &m.nome}, {u"qth", &m.qth}, {u"cqz", &m.cqz}, {u"ituz", &m.ituz}, {u"state", &m.state}};
    for (const auto& [nome, valore] : extra)
        if (!valore->trimmed().isEmpty()) q->set(QStringView(nome), valore->trimmed());
    const QString mio = m.mio_call.trimmed().toUpper();
    if (!mio.isEmpty()) {
        q->set(u"station_callsign", mio);
        q->set(u"operator", mio);
    }
    const QString mio_loc = estrai_locator_da_testo(m.dettagli);
    if (!mio_loc.isEmpty()) q->set(u"my_gridsquare", mio_loc);
    if (m.contest) {
        q->set(u"contest_id", m.contest_id);
        q->set(u"stx", m.stx);
        q->set(u"srx", m.srx);
    }
    return q;
}

void inserisci_nel_log(QsoList& log, QsoList& filtrati, bool filtro_attivo, bool& modificato, const QsoPtr& qso) {
    if (!qso) return;
    const bool anche_vista = filtro_attivo || !filtrati.isEmpty();
    log.append(qso);
    modificato = true;
    if (anche_vista) filtrati.append(qso);
}

}  // namespace zok
