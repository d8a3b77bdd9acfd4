#include "utils/normalizza.h"

#include "radio/bandplan.h"
#include "radio/sat_db.h"
#include "utils/campi_ci.h"
#include "utils/maidenhead.h"

#include <algorithm>
#include <vector>

namespace zok {

int correggi_banda_satellite(const QsoList& qsos) {
    CampoCi sat(QStringLiteral("sat_name")), prop(QStringLiteral("prop_mode")), band(QStringLiteral("band")),
        freq(QStringLiteral("freq"));
    int n = 0;
    for (const QsoPtr& p : qsos) {
        if (!p) continue;
        QsoRecord& q = *p;
        const QString nome_sat = sat.leggi(q);
        if (nome_sat.isEmpty() && prop.vista(q).toString().toUpper() != u"SAT") continue;
        if (!_banda_non_valida(band.leggi(q))) continue;
        const QString nuova = _banda_da_satellite(nome_sat);
        if (nuova.isEmpty()) continue;
        band.scrivi(q, nuova.size() <= 4 ? nuova.toUpper() : nuova);
        if (freq.vista(q).trimmed().isEmpty()) freq.scrivi(q, _freq_da_banda(nuova));
        ++n;
    }
    return n;
}

const QStringList& normalizza_escludi() {
    static const QStringList l{"adif_ver", "programid", "programversion", "created_timestamp",
                               "app_v4eri_qso_confirmations", "app_v4eri_qso_award_references"};
    return l;
}

const QStringList& normalizza_campi_critici() {
    static const QStringList l{"country"};
    return l;
}

bool freq_zero(QStringView freq) {
    const QStringView t = freq.trimmed();
    return t == u"0" || t == u"0.0" || t == u"0.000" || t == u"0.000000";
}

EsitoFase1 normalizza_fase1(const QsoList& qsos) {
    EsitoFase1 e;
    // The union of lower-case names, found once per distinct field id.
    std::vector<signed char> visto;
    QStringList ordine;
    const QSet<QString> escludi(normalizza_escludi().begin(), normalizza_escludi().end());
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        for (int i = 0; i < q->size(); ++i) {
            const CampoId id = q->id_at(i);
            if (id >= visto.size()) visto.resize(size_t(id) + 64, 0);
            if (visto[id]) continue;
            visto[id] = 1;
            const QString nome = campi::nome(id).toLower();
            if (escludi.contains(nome) || e.campi.contains(nome)) continue;
            e.campi.insert(nome);
            ordine << nome;
        }
    }
    for (const QString& c : normalizza_campi_critici())
        if (!e.campi.contains(c)) e.critici_assenti << c;
    std::sort(e.critici_assenti.begin(), e.critici_assenti.end());

    // The names to add, as ids; each QSO is checked against them in any case.
    std::vector<std::pair<CampoId, CampoCi>> da_aggiungere;
    for (const QString& nome : ordine)
        if (nome != u"freq" && nome != u"band") da_aggiungere.emplace_back(campi::id(nome), CampoCi(nome));
    CampoCi freq(QStringLiteral("freq")), band(QStringLiteral("band"));
    for (const QsoPtr& p : qsos) {
        if (!p) continue;
        QsoRecord& q = *p;
        for (auto& [id, ci] : da_aggiungere) {
            if (ci.presente(q)) continue;
            q.aggiungi(id, QStringView());
            ++e.n;
        }
        const int i_freq = freq.indice(q);
        const int i_band = band.indice(q);
        const QString f = i_freq < 0 ? QString() : q.valore_at(i_freq).trimmed().toString();
        const QString b = i_band < 0 ? QString() : q.valore_at(i_band).trimmed().toString();
        if (!b.isEmpty()) {
            if (i_freq < 0) {
                q.set(freq.nome(), _freq_da_banda(b));
                ++e.n;
            } else if (f.isEmpty() || freq_zero(f)) {
                const QString predef = _freq_da_banda(b);
                if (!predef.isEmpty()) {
                    q.set(q.id_at(i_freq), predef);
                    ++e.n;
                }
            }
        }
        if (!f.isEmpty()) {
            const QString trovata = freq_zero(f) ? QString() : _banda_da_freq(f);
            if (i_band < 0) {
                if (!trovata.isEmpty()) {
                    q.set(band.nome(), trovata.toUpper());
                    ++e.n;
                }
            } else if (b.isEmpty() && !trovata.isEmpty()) {
                q.set(q.id_at(i_band), trovata.toUpper());
                ++e.n;
            }
        }
    }
    e.campi.insert(QStringLiteral("freq"));
    e.campi.insert(QStringLiteral("band"));
    return e;
}

// Defaults: "@call" is the own call, "@loc" the own locator.
const QList<CampoSchema> SCHEMA{
    {"STATION_CALLSIGN", "@call", "Callsign TX"},
    {"OPERATOR", "@call", "Operatore"},
    {"OWNER_CALLSIGN", "@call", "Owner"},
    {"MY_GRIDSQUARE", "@loc", "Locator"},
    {"MY_NAME", "", "Nome"},
    {"MY_COUNTRY", "", "Paese"},
    {"MY_CQ_ZONE", "", "CQ Zone"},
    {"MY_ITU_ZONE", "", "ITU Zone"},
    {"MY_DXCC", "", "DXCC"},
    {"MY_CITY", "", "Citta"},
    {"MY_STATE", "", "Provincia"},
    {"MY_POSTAL_CODE", "", "CAP"},
    {"MY_LAT", "", "Lat"},
    {"MY_LON", "", "Lon"},
    {"QSL_SENT", "N", "QSL inv"},
    {"QSL_RCVD", "N", "QSL ric"},
    {"QSL_SENT_VIA", "D", "Via"},
    {"QSL_RCVD_VIA", "D", "Via"},
    {"EQSL_QSL_SENT", "N", "eQSL inv"},
    {"EQSL_QSL_RCVD", "N", "eQSL ric"},
    {"LOTW_QSL_SENT", "N", "LoTW inv"},
    {"LOTW_QSL_RCVD", "N", "LoTW ric"},
    {"CLUBLOG_QSO_UPLOAD_STATUS", "N", "ClubLog"},
    {"HRDLOG_QSO_UPLOAD_STATUS", "N", "HRDLog"},
    {"QRZCOM_QSO_UPLOAD_STATUS", "N", "QRZ"},
    {"HAMQTH_QSO_UPLOAD_STATUS", "N", "HamQTH"},
    {"QSO_COMPLETE", "Y", "Completo"},
    {"QSO_RANDOM", "N", "Casuale"},
    {"SWL", "N", "SWL"},
    {"APP_V4ERI_CONTEST", "N", "Contest"},
    {"APP_V4ERI_SATELLITE_QSO", "N", "Satellite"},
};

QList<CampoAssente> campi_assenti(const QSet<QString>& campi, const QString& propria_call,
                                  const QString& dettagli_stazione) {
    const QString call = propria_call.trimmed().toUpper();
    const QString loc = estrai_locator_da_testo(dettagli_stazione);
    QList<CampoAssente> out;
    for (const CampoSchema& s : SCHEMA) {
        const QString nome = QString::fromLatin1(s.nome);
        if (campi.contains(nome.toLower())) continue;
        CampoAssente a;
        a.nome = nome;
        const QByteArray p(s.predefinito);
        a.predefinito = p == "@call" ? call : p == "@loc" ? loc : QString::fromLatin1(p);
        a.descrizione = QString::fromUtf8(s.descrizione);
        a.spuntato = !a.predefinito.isEmpty();
        out << a;
    }
    return out;
}

int applica_fase2(const QsoList& qsos, const QList<std::pair<QString, QString>>& scelti) {
    std::vector<std::pair<CampoCi, QString>> campi;
    qsizetype caratteri = 0;
    for (const auto& [nome, valore] : scelti) {
        const QString v = valore.trimmed();
        if (v.isEmpty()) continue;
        campi.emplace_back(CampoCi(nome.toLower()), v);
        caratteri += v.size();
    }
    int n = 0;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        qsizetype usati = 0;
        for (int i = 0; i < q->size(); ++i) usati += q->valore_at(i).size();
        q->riserva(q->size() + int(campi.size()), usati + caratteri);
        for (auto& [campo, v] : campi) {
            campo.scrivi(*q, v);
            ++n;
        }
    }
    return n;
}

QString riga_satellite(int n_sat) {
    if (n_sat == 0) return {};
    return QStringLiteral("Banda satellite corretta: %1 QSO\n").arg(n_sat);
}

QString avviso_critici(const QStringList& critici) {
    if (critici.isEmpty()) return {};
    QStringList su;
    for (const QString& c : critici) su << c.toUpper();
    return QStringLiteral("⚠ Attenzione: il campo ") + su.join(QStringLiteral(", ")) +
           QStringLiteral(" è assente da TUTTI i QSO del log.\n") +
           QStringLiteral("Non viene compilato automaticamente (richiederebbe una tabella prefissi→DXCC). "
                          "Verifica prima di stampare etichette/PDF.\n");
}

}  // namespace zok
