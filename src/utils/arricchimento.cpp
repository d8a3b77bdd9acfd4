#include "utils/arricchimento.h"

#include "config.h"
#include "utils/campi_ci.h"
#include "utils/dxcc.h"
#include "utils/dxcc_countries.h"

#include <QSet>
#include <algorithm>

namespace zok {

namespace {

bool solo_spazi(QStringView s) { return s.trimmed().isEmpty(); }

struct CampiCountry {
    CampoCi country{QStringLiteral("country")};
    CampoCi call{QStringLiteral("call")};
    CampoCi dxcc{QStringLiteral("dxcc")};
    CampoCi cont{QStringLiteral("cont")};
    CampoCi grid{QStringLiteral("gridsquare")};

    void scrivi(QsoRecord& q, const DxccMatch& m) {
        country.scrivi(q, QString(m.entita));
        dxcc.scrivi(q, QString(m.dxcc));
        cont.scrivi(q, QString(m.continente));
    }
};

}  // namespace

bool manca_country(const QsoRecord& q) {
    CampoCi c(QStringLiteral("country"));
    return solo_spazi(c.vista(q));
}

int arricchisci_country_qsos(const QsoList& qsos) {
    CampiCountry f;
    int n = 0;
    for (const QsoPtr& q : qsos) {
        if (!q || !solo_spazi(f.country.vista(*q))) continue;
        const auto m = dxcc_da_nominativo(f.call.vista(*q));
        if (!m) continue;
        f.scrivi(*q, *m);
        ++n;
    }
    return n;
}

EsitoDeduci deduci_country_qsos(const QsoList& qsos) {
    CampiCountry f;
    EsitoDeduci e;
    QSet<QString> prefissi;
    for (const QsoPtr& q : qsos) {
        if (!q || !solo_spazi(f.country.vista(*q))) continue;
        const QStringView call = f.call.vista(*q);
        if (call.isEmpty()) continue;
        const auto m = dxcc_da_nominativo(call);
        if (!m) {
            ++e.non_risolti;
            const QString base = call.trimmed().toString().toUpper().section(u'/', 0, 0);
            prefissi.insert(base.left(3));
            continue;
        }
        f.scrivi(*q, *m);
        ++e.compilati;
    }
    e.prefissi = QStringList(prefissi.begin(), prefissi.end());
    std::sort(e.prefissi.begin(), e.prefissi.end());
    return e;
}

QString testo_esito_deduci(const EsitoDeduci& e) {
    QString testo = T("deduci_risultato", {{"n", e.compilati}});
    if (e.non_risolti > 0) {
        const QString esempio = e.prefissi.mid(0, 8).join(QStringLiteral(", "));
        const QString etc = e.prefissi.size() > 8 ? QStringLiteral("…") : QString();
        testo += T("deduci_non_risolti", {{"n", e.non_risolti}, {"esempio", esempio}, {"etc", etc}});
    }
    return testo;
}

QList<RigaConferma> righe_conferma(const QsoList& qsos) {
    CampiCountry f;
    QList<RigaConferma> righe;
    for (const QsoPtr& q : qsos) {
        if (!q || !solo_spazi(f.country.vista(*q))) continue;
        RigaConferma r;
        r.record = q;
        r.call = f.call.leggi(*q).toUpper();
        r.grid = f.grid.leggi(*q).toUpper();
        if (const auto m = dxcc_da_nominativo(r.call)) {
            r.country = QString(m->entita);
            r.dxcc = QString(m->dxcc);
            r.cont = QString(m->continente);
            r.risolta = true;
        } else {
            r.country = QStringLiteral("?");
            r.cont = _cont_da_grid(r.grid);
            r.risolta = !r.cont.isEmpty();
        }
        r.inclusa = r.risolta;
        righe.append(std::move(r));
    }
    return righe;
}

int applica_conferma(const QList<RigaConferma>& righe) {
    CampiCountry f;
    int n = 0;
    for (const RigaConferma& r : righe) {
        if (!r.risolta || !r.inclusa || !r.record) continue;
        QsoRecord& q = *r.record;
        if (!r.country.isEmpty() && r.country != u"?") f.country.scrivi(q, r.country);
        if (!r.dxcc.isEmpty()) f.dxcc.scrivi(q, r.dxcc);
        if (!r.cont.isEmpty()) f.cont.scrivi(q, r.cont);
        ++n;
    }
    return n;
}

void modifica_riga_conferma(RigaConferma& r, const QString& country, const QString& dxcc, const QString& cont) {
    const QString c = country.trimmed();
    r.dxcc = dxcc.trimmed();
    r.cont = cont.trimmed().toUpper();
    r.country = c.isEmpty() ? QStringLiteral("?") : c;
    r.risolta = !c.isEmpty() || !r.dxcc.isEmpty() || !r.cont.isEmpty();
    r.inclusa = r.risolta;
}

std::pair<int, int> conteggio_conferma(const QList<RigaConferma>& righe) {
    int n = 0, m = 0;
    for (const RigaConferma& r : righe) {
        if (!r.risolta) continue;
        ++m;
        if (r.inclusa) ++n;
    }
    return {n, m};
}

PaesiDxcc costruisci_paesi_dxcc() {
    PaesiDxcc p;
    for (const EntitaDxcc& e : DXCC_ENTITIES) {
        const QString nome(e.nome);
        if (!p.valori.contains(nome)) p.nomi << nome;
        p.valori.insert(nome, {QString(e.numero), QString(e.continente)});
    }
    if (p.valori.isEmpty()) {
        for (const PrefissoDxcc& r : DXCC_PREFIX_TABLE) {
            const QString nome(r.match.entita);
            if (p.valori.contains(nome)) continue;
            p.nomi << nome;
            p.valori.insert(nome, {QString(r.match.dxcc), QString(r.match.continente)});
        }
    }
    std::sort(p.nomi.begin(), p.nomi.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return p;
}

QStringList filtra_paesi(const QStringList& nomi, const QString& testo) {
    const QString t = testo.trimmed().toLower();
    if (t.isEmpty()) return nomi;
    QStringList out;
    for (const QString& n : nomi)
        if (n.toLower().contains(t)) out << n;
    return out;
}

std::optional<std::pair<double, double>> _grid_to_latlon(const QString& grid) {
    const QString g = grid.trimmed().toUpper();
    if (g.size() < 4) return std::nullopt;
    const QChar a = g[0], b = g[1], c = g[2], d = g[3];
    if (a < u'A' || a > u'R' || b < u'A' || b > u'R') return std::nullopt;
    if (c < u'0' || c > u'9' || d < u'0' || d > u'9') return std::nullopt;
    const double lon = (a.unicode() - u'A') * 20 - 180 + (c.unicode() - u'0') * 2 + 1;
    const double lat = (b.unicode() - u'A') * 10 - 90 + (d.unicode() - u'0') + 0.5;
    return std::make_pair(lat, lon);
}

QString _cont_da_grid(const QString& grid) {
    const auto p = _grid_to_latlon(grid);
    return p ? continente_da_posizione(p->first, p->second) : QString();
}

QString continente_da_posizione(double lat, double lon) {
    if (lat < -60) return {};
    if (lat >= 0 && lon >= -170 && lon < -30) return QStringLiteral("NA");
    if (lat < 15 && lon >= -90 && lon < -30) return QStringLiteral("SA");
    if (lat >= 35 && lon >= -30 && lon < 40) return QStringLiteral("EU");
    if (lat >= -40 && lat < 37 && lon >= -30 && lon < 60) return QStringLiteral("AF");
    if (lat >= -50 && lat < 12 && lon >= 110 && lon <= 180) return QStringLiteral("OC");
    if (lon >= 40 || lon < -170) return QStringLiteral("AS");
    return {};
}

}  // namespace zok
