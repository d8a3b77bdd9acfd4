#include "radio/cruscotto.h"

#include "platform/shell.h"
#include "utils/diagnostica.h"
#include "utils/maidenhead.h"
#include "utils/scrittura_atomica.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace zok {

namespace {

const QString TRATTINO = QStringLiteral("\u2014");

QString ora_locale(const QDateTime& t, const char* formato) {
    return t.toLocalTime().toString(QString::fromLatin1(formato));
}

}  // namespace

QString cache_dir_cruscotto() { return cartella_cache_tle(); }

void traccia_cruscotto(const QString& messaggio) {
    try {
        const QString path = QDir(shell().cartella_home()).filePath(QString::fromLatin1(FILE_TRACCIA_CRUSCOTTO));
        QByteArray dati;
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) return;  // never replace a trace we could not read
            dati = f.readAll();
            f.close();
        }
        dati += messaggio.toUtf8();
        dati += '\n';
        scrivi_file_atomico(path, dati);
    } catch (...) {
        nota_eccezione(zok_sat(), "dashboard trace file");
    }
}

// The C library's printf, not QString::asprintf, which rounds halves away from zero.
QString fmt0(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", v);
    return QString::fromLatin1(b);
}
QString fmt1(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.1f", v);
    return QString::fromLatin1(b);
}

void ordina_per_code_point(QStringList& nomi) {
    std::sort(nomi.begin(), nomi.end(), [](const QString& a, const QString& b) {
        return a.toUcs4() < b.toUcs4();
    });
}

// --- locator and observer ---

QString locatore_operatore(const nlohmann::ordered_json* profilo, const QString& dettagli) {
    try {
        if (profilo && profilo->is_object()) {
            for (const char* chiave : {"locator", "my_gridsquare", "gridsquare", "grid"}) {
                const auto it = profilo->find(chiave);
                if (it == profilo->end() || !it->is_string()) continue;
                const QString v = QString::fromStdString(it->get<std::string>()).trimmed();
                if (!v.isEmpty()) return v.toUpper();
            }
        }
        return estrai_locator_da_testo(dettagli).toUpper();
    } catch (...) {
        nota_eccezione(zok_sat(), "operator's locator");
        return QString();
    }
}

std::optional<std::pair<double, double>> coord_da_locatore(const QString& testo) {
    const QString loc = testo.trimmed().toUpper();
    if (loc.isEmpty()) return std::nullopt;
    try {
        return locator_to_latlon(loc);
    } catch (...) {
        return std::nullopt;
    }
}

// --- pass table, live box, pointing box ---

QString tag_elevazione(double el_max) {
    if (el_max >= 45) return QStringLiteral("top");
    if (el_max >= 25) return QStringLiteral("buono");
    return QString();
}

RigaPassaggio riga_passaggio(const Passaggio& p) {
    RigaPassaggio r;
    r.inizio = ora_locale(p.aos, "dd/MM HH:mm");
    r.durata = fmt0(p.durata_min) + QStringLiteral(" min");
    const double el = std::isfinite(p.el_max) ? p.el_max : 0.0;
    r.el_max = fmt0(el) + QStringLiteral("\u00b0");
    r.antenna = punto_cardinale(p.az_aos) + QStringLiteral("\u2192") + punto_cardinale(p.az_los);
    r.tag = tag_elevazione(el);
    return r;
}

QStringList righe_live(const QDateTime& ora_utc, const SottoPunto& sp, const PosizioneAttuale& pos, double raggio_km) {
    return {
        QStringLiteral("Posizione live (") + ora_locale(ora_utc, "HH:mm:ss") + QStringLiteral(")"),
        QStringLiteral("Sub-point: lat ") + fmt1(sp.lat) + QStringLiteral("\u00b0  lon ") + fmt1(sp.lon) +
            QStringLiteral("\u00b0   alt ") + fmt0(sp.alt_km) + QStringLiteral(" km"),
        QStringLiteral("Da te:  El ") + fmt1(pos.el) + QStringLiteral("\u00b0   Az ") + fmt0(pos.az) +
            QStringLiteral("\u00b0 ") + punto_cardinale(pos.az) + QStringLiteral("   Dist ") + fmt0(pos.dist_km) +
            QStringLiteral(" km"),
        QStringLiteral("Visibile ora: ") + (pos.el > 0 ? QStringLiteral("SI \u2713") : QStringLiteral("no")) +
            QStringLiteral("   \u00b7   Footprint ") + fmt0(raggio_km) + QStringLiteral(" km"),
    };
}

Puntamento puntamento_iniziale() {
    Puntamento p;
    p.stato = Puntamento::Stato::Nessuno;
    p.principale = TRATTINO;
    p.colore = QString::fromLatin1(colori_cruscotto::MUT);
    p.bordo = QStringLiteral("#2a3c5a");
    p.sfondo = QStringLiteral("#12233d");
    return p;
}

Puntamento puntamento(const PosizioneAttuale& pos, const QList<Passaggio>& passaggi, const QDateTime& ora_utc) {
    Puntamento p;
    if (pos.el > 0) {
        p.stato = Puntamento::Stato::Visibile;
        p.principale = QStringLiteral("Az ") + fmt0(pos.az) + QStringLiteral("\u00b0 ") + punto_cardinale(pos.az) +
                       QStringLiteral("   \u00b7   El ") + fmt0(pos.el) + QStringLiteral("\u00b0");
        p.colore = QString::fromLatin1(colori_cruscotto::VERDE);
        p.bordo = QStringLiteral("#2f9e5e");
        p.sfondo = QStringLiteral("#12281c");
        p.sotto = QStringLiteral("\U0001F7E2 VISIBILE ORA \u2014 punta l'antenna qui");
        return p;
    }
    for (const Passaggio& ps : passaggi) {
        if (!(ps.aos > ora_utc)) continue;
        p.stato = Puntamento::Stato::PrePunta;
        p.principale = QStringLiteral("Az ") + fmt0(ps.az_aos) + QStringLiteral("\u00b0 ") + punto_cardinale(ps.az_aos);
        p.colore = QString::fromLatin1(colori_cruscotto::AMBRA);
        p.bordo = QStringLiteral("#5a4a2a");
        p.sfondo = QStringLiteral("#241d10");
        const double minuti = ora_utc.msecsTo(ps.aos) / 60000.0;
        const double el = std::isfinite(ps.el_max) ? ps.el_max : 0.0;
        p.sotto = QStringLiteral("pre-punta \u00b7 sorge alle ") + ora_locale(ps.aos, "HH:mm") + QStringLiteral(" (tra ") +
                  fmt0(minuti) + QStringLiteral(" min)  \u00b7  El max ") + fmt0(el) + QStringLiteral("\u00b0");
        return p;
    }
    p = puntamento_iniziale();
    p.sotto = QStringLiteral("nessun passaggio in vista");
    return p;
}

PezziFootprint spezza(const QList<QPair<double, double>>& cerchio) {
    PezziFootprint out;
    QList<double> xs, ys;
    for (qsizetype i = 0; i < cerchio.size(); ++i) {
        const double lat = cerchio[i].first, lon = cerchio[i].second;
        if (!xs.isEmpty() && std::fabs(lon - xs.back()) > 180.0) {
            out.xs << xs;
            out.ys << ys;
            xs.clear();
            ys.clear();
        }
        xs << lon;
        ys << lat;
    }
    if (!xs.isEmpty()) {
        out.xs << xs;
        out.ys << ys;
    }
    return out;
}

// --- followed satellites ---

QStringList nomi_scelta(const MappaSatelliti& sats) {
    if (sats.isEmpty()) return sat_preferiti();
    QStringList nomi = sats.nomi();
    ordina_per_code_point(nomi);
    return nomi;
}

QSet<QString> spunta_preferiti(const QStringList& nomi) {
    const QStringList pref = sat_preferiti();
    QSet<QString> out;
    for (const QString& n : nomi)
        if (pref.contains(n)) out.insert(n);
    return out;
}

QByteArray testo_satelliti_scelti(const QSet<QString>& scelti) {
    QStringList nomi(scelti.begin(), scelti.end());
    ordina_per_code_point(nomi);
    return nomi.join(u'\n').toUtf8();
}

bool salva_satelliti_scelti(const QString& cache_dir, const QSet<QString>& scelti) {
    try {
        if (!QDir().mkpath(cache_dir)) return false;
        return scrivi_file_atomico(QDir(cache_dir).filePath(QString::fromLatin1(FILE_SATELLITI_SCELTI)),
                                   testo_satelliti_scelti(scelti));
    } catch (...) {
        nota_eccezione(zok_sat(), "saving the chosen satellites");
        return false;
    }
}

// --- the element load ---

EsitoCaricamentoTle carica_tle_cruscotto(const QString& cache_dir, bool forza, const std::optional<SorgentiTle>& sorgenti,
                                         ClientHttp* client, double timeout_s) {
    EsitoCaricamentoTle out;
    try {
        const EsitoScaricoTle s = scarica_tle(cache_dir, 6, forza, timeout_s, sorgenti, client);
        if (!s.errore.isEmpty()) {
            out.errore = s.errore;
            return out;
        }
        out.sats = carica_satelliti_e_manuali(cache_dir, s.path);
        out.messaggio = s.messaggio;
        if (const auto eta = eta_cache_ore(cache_dir))
            out.messaggio += QStringLiteral(" \u00b7 TLE di ") + fmt0(*eta) + QStringLiteral("h fa");
    } catch (const std::exception& e) {
        out = EsitoCaricamentoTle();
        out.errore = QString::fromUtf8(e.what());
    } catch (...) {
        out = EsitoCaricamentoTle();
        out.errore = QStringLiteral("errore sconosciuto");
    }
    return out;
}

bool CodaCaricamenti::richiedi(bool forza) {
    if (!m_in_corso) {
        m_in_corso = true;
        return true;
    }
    m_atteso = true;
    m_atteso_forza = m_atteso_forza || forza;
    return false;
}

std::optional<bool> CodaCaricamenti::concluso() {
    if (!m_atteso) {
        m_in_corso = false;
        return std::nullopt;
    }
    const bool forza = m_atteso_forza;
    m_atteso = false;
    m_atteso_forza = false;
    return forza;  // m_in_corso stays true: the next load starts at once
}

// --- Log QSO ---

EsitoLoggaQso logga_qso_satellite(const QString& nome_grezzo, const std::function<void(const QString&)>& logga,
                                  const std::function<void()>& rilascia) {
    const QString nome = nome_grezzo.trimmed();
    if (nome.isEmpty() || nome == TRATTINO)
        return {EsitoLoggaQso::Tipo::NessunSatellite, QStringLiteral("Satellite"),
                QStringLiteral("Seleziona prima un satellite.")};
    if (!logga)
        return {EsitoLoggaQso::Tipo::NonDisponibile, QStringLiteral("Logging non disponibile"),
                QStringLiteral("Impossibile raggiungere la finestra Aggiungi QSO.")};
    try {
        if (rilascia) rilascia();
    } catch (...) {
        nota_eccezione(zok_sat(), "release before logging a satellite QSO");
    }
    const QString prefisso = QStringLiteral("Apertura Aggiungi QSO fallita:\n");
    try {
        logga(nome);
    } catch (const std::exception& e) {
        return {EsitoLoggaQso::Tipo::Errore, QStringLiteral("Errore"), prefisso + QString::fromUtf8(e.what())};
    } catch (...) {
        return {EsitoLoggaQso::Tipo::Errore, QStringLiteral("Errore"), prefisso + QStringLiteral("errore sconosciuto")};
    }
    return {EsitoLoggaQso::Tipo::Chiamato, QString(), QString()};
}

Riquadri riquadri(const std::optional<TickLive>& t) {
    Riquadri r;
    r.tick = t;
    r.live = QString::fromUtf8(LIVE_INIZIALE);
    r.punt = puntamento_iniziale();
    r.didascalia = QString::fromUtf8(DIDASCALIA_INIZIALE);
    if (!t) return r;
    if (t->live) r.live = t->live->join(u'\n');
    if (t->punt) r.punt = *t->punt;
    r.didascalia = t->didascalia;
    return r;
}

// --- the dashboard's state ---

ModelloCruscotto::ModelloCruscotto(QString cache_dir) : m_cache_dir(std::move(cache_dir)) {
    const QStringList scelti = leggi_satelliti_scelti(m_cache_dir);
    selezionati = QSet<QString>(scelti.begin(), scelti.end());
}

QString ModelloCruscotto::nome_attivo() const { return sat_corrente.value_or(var_sat); }

void ModelloCruscotto::aggiorna_menu() {
    QStringList tutti = sats.nomi();
    ordina_per_code_point(tutti);
    QStringList valori;
    for (const QString& n : tutti)
        if (selezionati.contains(n)) valori << n;
    if (valori.isEmpty()) valori = tutti.mid(0, 30);
    if (valori.isEmpty()) valori << TRATTINO;
    valori_menu = valori;
    if (!valori.contains(var_sat)) {
        var_sat = valori.front();
        sat_corrente = var_sat;
    }
}

bool ModelloCruscotto::cambia_sat(const QString& nome) {
    sat_corrente = nome;
    var_sat = nome;
    return calcola();
}

bool ModelloCruscotto::calcola(const QString& msg) {
    const auto obs = coord_da_locatore(var_loc);
    if (!obs) {
        stato = QStringLiteral("Inserisci un locatore valido (es. JJ22CC)");
        return false;
    }
    const QString nome = nome_attivo();
    std::optional<QSet<QString>> solo;
    ricerca_tutti = !sats.contiene(nome);
    if (!ricerca_tutti) solo = QSet<QString>{nome};
    bool ok_ore = false, ok_el = false;
    const int ore = var_ore.trimmed().toInt(&ok_ore);
    const double elev = var_elev.trimmed().toDouble(&ok_el);
    passaggi = prossimi_passaggi(sats, obs->first, obs->second, 0.0, ok_ore ? ore : 24, ok_el ? elev : 10.0, solo, 200);
    stato = nome + QStringLiteral(": ") + QString::number(passaggi.size()) + QStringLiteral(" passaggi \u00b7 ") +
            QString::number(sats.size()) + QStringLiteral(" sat in memoria \u00b7 ") + msg;
    return true;
}

QList<RigaPassaggio> ModelloCruscotto::righe() const {
    QList<RigaPassaggio> out;
    out.reserve(passaggi.size());
    for (const Passaggio& p : passaggi) out << riga_passaggio(p);
    return out;
}

bool ModelloCruscotto::installa(const EsitoCaricamentoTle& esito) {
    if (!esito.errore.isEmpty()) {
        stato = QStringLiteral("Errore caricamento TLE: ") + esito.errore;
        return false;
    }
    sats = esito.sats;
    aggiorna_menu();
    return calcola(esito.messaggio);
}

QString ModelloCruscotto::stato_caricamento(bool forza) const {
    return forza ? QStringLiteral("Scarico TLE\u2026") : QStringLiteral("Carico TLE\u2026");
}

std::optional<TickLive> ModelloCruscotto::tick(const QDateTime& ora_utc) const {
    const QString nome = nome_attivo();
    const SatellitePtr sat = sats.trova(nome);
    const auto obs = coord_da_locatore(var_loc);
    if (!sat || !obs) return std::nullopt;
    const auto sp = subpoint(*sat, ora_utc);
    if (!sp) return std::nullopt;
    TickLive t;
    t.nome = nome;
    t.sp = *sp;
    t.raggio_km = raggio_footprint_km(sp->alt_km);
    t.pezzi = spezza(cerchio_footprint(sp->lat, sp->lon, t.raggio_km, PUNTI_FOOTPRINT));
    if (const auto pos = posizione_attuale(*sat, obs->first, obs->second)) {
        t.live = righe_live(ora_utc, *sp, *pos, t.raggio_km);
        t.punt = puntamento(*pos, passaggi, ora_utc);
    }
    t.didascalia = nome + QStringLiteral(" \u2014 posizione in tempo reale");
    return t;
}

bool ModelloCruscotto::applica_scelta(const QSet<QString>& spuntati) {
    selezionati = spuntati;
    salva_satelliti_scelti(m_cache_dir, selezionati);
    aggiorna_menu();
    return calcola();
}

EsitoTleManuale ModelloCruscotto::salva_manuale(const QString& testo) {
    EsitoTleManuale e;
    QStringList righe;
    for (const QString& r : testo.split(u'\n')) {
        const QString t = r.trimmed();
        if (!t.isEmpty()) righe << t;
    }
    if (righe.size() < 3) {
        e.messaggio = QStringLiteral("Servono 3 righe: nome, riga 1, riga 2.");
        e.colore = QString::fromLatin1(colori_cruscotto::AMBRA);
        return e;
    }
    const EsitoSalvaTle s = salva_tle_manuale(m_cache_dir, righe[0], righe[1], righe[2]);
    e.ok = s.ok;
    e.nome = righe[0];
    e.messaggio = s.messaggio.isEmpty() ? s.errore : s.messaggio;
    e.colore = QString::fromLatin1(s.ok ? colori_cruscotto::VERDE : colori_cruscotto::AMBRA);
    if (!s.ok) return e;
    selezionati.insert(e.nome);
    salva_satelliti_scelti(m_cache_dir, selezionati);
    var_sat = e.nome;
    sat_corrente = e.nome;
    return e;
}

}  // namespace zok
