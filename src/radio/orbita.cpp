#include "radio/orbita.h"

#include "config.h"
#include "net/http_get.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "utils/diagnostica.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace zok {

namespace {

constexpr double PI = std::numbers::pi;

// The propagator answers a known set as it should.
bool verifica_propagatore() {
    try {
        sgp4::Satrec s;
        if (!sgp4::da_tle(
                QStringLiteral("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753"),
                QStringLiteral("2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"), s))
            return false;
        double r[3], v[3];
        if (sgp4::propaga(s, 360.0, r, v) != 0) return false;
        return std::fabs(r[0] + 7154.03120202) < 1e-3 && std::fabs(v[2] + 2.093935425) < 1e-6;
    } catch (...) {
        nota_eccezione(zok_sat(), "propagator self-check");
        return false;
    }
}

double arrotonda(double v, double scala) { return std::nearbyint(v * scala) / scala; }

QStringList righe_non_vuote(const QString& testo) {
    static const QRegularExpression fine_riga(QStringLiteral("\r\n|\r|\n"));
    QStringList out;
    for (const QString& r : testo.split(fine_riga))
        if (!r.trimmed().isEmpty()) out << r;
    return out;
}

// Reads a whole file as UTF-8 with replacement; false when it cannot be read.
bool leggi_testo(const QString& path, QString& testo, QString* errore = nullptr) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore) *errore = f.errorString();
        return false;
    }
    const QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (errore) *errore = f.errorString();
        return false;
    }
    testo = QString::fromUtf8(dati);
    return true;
}

// Creates the folder with its parents; the system's reason on failure.
bool crea_cartella(const QString& cartella, QString& errore) {
    std::error_code ec;
    const std::filesystem::path p(cartella.toStdU16String());
    if (std::filesystem::is_directory(p, ec)) return true;
    std::filesystem::create_directories(p, ec);
    if (ec || !std::filesystem::is_directory(p)) {
        errore = QStringLiteral("Impossibile creare la cartella %1: %2")
                     .arg(QDir::toNativeSeparators(cartella),
                          ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("non è una cartella"));
        return false;
    }
    return true;
}

QString nel(const QString& cartella, const char* nome) { return QDir(cartella).filePath(QString::fromLatin1(nome)); }

// Hours from the file's modification time to the program's "now".
std::optional<double> eta_file_ore(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.isFile()) return std::nullopt;
    const qint64 ms = fi.lastModified().toUTC().msecsTo(adesso_utc());
    return double(ms) / 3600000.0;
}

QString host_di(const QUrl& url) { return url.host(); }

}  // namespace

const bool PROPAGATORE_OK = verifica_propagatore();

QStringList sat_preferiti() {
    QStringList out;
    for (const char* n : SAT_PREFERITI) out << QString::fromUtf8(n);
    return out;
}

// --- satellite maps ---

void MappaSatelliti::inserisci(SatellitePtr s) {
    if (!s) return;
    const auto it = m_indice.constFind(s->nome);
    if (it != m_indice.constEnd()) {
        m_lista[*it] = std::move(s);
        return;
    }
    m_indice.insert(s->nome, m_lista.size());
    m_lista.append(std::move(s));
}

SatellitePtr MappaSatelliti::trova(const QString& nome) const {
    const auto it = m_indice.constFind(nome);
    return it == m_indice.constEnd() ? nullptr : m_lista.at(*it);
}

QStringList MappaSatelliti::nomi() const {
    QStringList out;
    out.reserve(m_lista.size());
    for (const auto& s : m_lista) out << s->nome;
    return out;
}

int cifra_controllo_tle(QStringView riga) {
    int somma = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(68, riga.size()); ++i) {
        const QChar c = riga[i];
        if (c >= u'0' && c <= u'9') somma += c.unicode() - u'0';
        else if (c == u'-') somma += 1;
    }
    return somma % 10;
}

bool riga_tle_integra(QStringView riga) {
    if (riga.size() != 69) return false;
    const QChar c = riga[68];
    return c >= u'0' && c <= u'9' && c.unicode() - u'0' == cifra_controllo_tle(riga);
}

LetturaTle leggi_testo_tle(const QString& testo) {
    LetturaTle out;
    const QStringList righe = righe_non_vuote(testo);
    const auto elemento = [](const QString& r) {
        const QString t = r.trimmed();
        return t.startsWith(QLatin1String("1 ")) || t.startsWith(QLatin1String("2 "));
    };
    qsizetype i = 0;
    bool ultimo_guasto = false;  // the last set read ends the text and was cut short
    while (i + 2 < righe.size()) {
        const QString nome = righe[i].trimmed();
        const QString l1 = righe[i + 1].trimmed();
        const QString l2 = righe[i + 2].trimmed();
        if (!l1.startsWith(QLatin1String("1 ")) || !l2.startsWith(QLatin1String("2 "))) {
            i += 1;
            continue;
        }
        i += 3;
        if (!riga_tle_integra(l1) || !riga_tle_integra(l2)) {
            ++out.scartati;
            ultimo_guasto = i == righe.size() && (l1.size() < 69 || l2.size() < 69);
            continue;
        }
        ultimo_guasto = false;
        ++out.set_validi;
        if (PROPAGATORE_OK)
            if (auto sat = crea_satellite(nome, l1, l2)) out.mappa.inserisci(std::move(sat));
    }
    // Lines left after the last set: an element line among them, or a text
    // that stops without its line feed, is a set cut short.
    bool resto_elemento = false;
    for (qsizetype k = i; k < righe.size(); ++k) resto_elemento = resto_elemento || elemento(righe[k]);
    qsizetype fine = testo.size();
    while (fine > 0 && (testo[fine - 1] == u' ' || testo[fine - 1] == u'\t')) --fine;
    const bool fine_riga = fine > 0 && (testo[fine - 1] == u'\n' || testo[fine - 1] == u'\r');
    out.ultimo_troncato = ultimo_guasto || resto_elemento || (i < righe.size() && !fine_riga);
    return out;
}

MappaSatelliti satelliti_da_testo(const QString& testo) {
    if (!PROPAGATORE_OK) return {};
    return leggi_testo_tle(testo).mappa;
}

QString difetto_set_tle(const QString& l1, const QString& l2) {
    for (const auto& [riga, n] : {std::pair{&l1, 1}, std::pair{&l2, 2}}) {
        if (riga->size() != 69)
            return QStringLiteral("la riga %1 ha %2 caratteri invece di 69").arg(n).arg(riga->size());
        if (!riga_tle_integra(*riga))
            return QStringLiteral("la cifra di controllo della riga %1 non torna (attesa %2, trovata %3)")
                .arg(n)
                .arg(cifra_controllo_tle(*riga))
                .arg(riga->at(68));
    }
    if (l1.mid(2, 5) != l2.mid(2, 5))
        return QStringLiteral("le due righe hanno numeri di catalogo diversi (%1 e %2)").arg(l1.mid(2, 5), l2.mid(2, 5));
    bool ok = false;
    const double inclinazione = l2.mid(8, 8).trimmed().toDouble(&ok);
    if (!ok || inclinazione < 0.0 || inclinazione > 180.0)
        return QStringLiteral("inclinazione fuori da 0-180° (%1)").arg(l2.mid(8, 8).trimmed());
    static const QRegularExpression sette_cifre(QStringLiteral("^\\d{7}$"));
    if (!sette_cifre.match(l2.mid(26, 7)).hasMatch())
        return QStringLiteral("eccentricità non valida (%1): servono 7 cifre, una frazione sotto 1")
            .arg(l2.mid(26, 7).trimmed());
    const double moto = l2.mid(52, 11).trimmed().toDouble(&ok);
    if (!ok || !(moto > 0.0) || !(moto < 17.0))
        return QStringLiteral("moto medio fuori da 0-17 giri al giorno (%1)").arg(l2.mid(52, 11).trimmed());
    return {};
}

// --- the element cache ---

QUrl SorgentiTle::url() const {
    return QUrl(schema + QStringLiteral("://") + host + QString::fromLatin1(TLE_PERCORSO));
}

QUrl SorgentiTle::url_alt() const {
    return QUrl(schema + QStringLiteral("://") + host_alt + QString::fromLatin1(TLE_PERCORSO_ALT));
}

SorgentiTle sorgenti_tle() {
    SorgentiTle s;
    try {
        const Impostazioni imp = carica_impostazioni();
        auto leggi = [&](const char* chiave, QString& dove) {
            const auto it = imp.find(chiave);
            if (it != imp.end() && it->is_string()) {
                const QString v = QString::fromStdString(it->get<std::string>()).trimmed();
                if (!v.isEmpty()) dove = v;
            }
        };
        leggi("tle_host", s.host);
        leggi("tle_host_alt", s.host_alt);
    } catch (...) {
        nota_eccezione(zok_sat(), "TLE hosts from the settings");
        // defaults stay
    }
    return s;
}

QString cartella_cache_tle() { return QDir(shell().cartella_home()).filePath(QString::fromLatin1(TLE_CARTELLA)); }

EsitoScaricoTle scarica_tle(const QString& cache_dir, double max_age_ore, bool forza, double timeout_s,
                            const std::optional<SorgentiTle>& sorgenti, ClientHttp* client) {
    EsitoScaricoTle esito;
    try {
        QString errore;
        if (!crea_cartella(cache_dir, errore)) {
            esito.errore = errore;
            return esito;
        }
        const QString path = nel(cache_dir, TLE_FILE_SCARICATO);
        const std::optional<double> eta = eta_file_ore(path);
        // a modification time in the future counts as old
        if (!forza && eta && *eta >= 0.0 && *eta < max_age_ore) {
            esito.path = path;
            esito.messaggio = T("tle_in_cache");
            return esito;
        }

        const SorgentiTle src = sorgenti ? *sorgenti : sorgenti_tle();
        ClientHttp& http = client ? *client : client_http_predefinito();
        const QList<QPair<QByteArray, QByteArray>> intestazioni = {{"User-Agent", TLE_USER_AGENT}};
        // The sets of the cache an answer would replace (none when missing or unreadable).
        int set_cache = 0;
        if (QFileInfo(path).isFile()) {
            QString vecchio;
            if (leggi_testo(path, vecchio)) set_cache = leggi_testo_tle(vecchio).set_validi;
        }
        QString ultimo_errore;
        QString rifiuto;  // why the last answer that arrived was not taken
        for (const QUrl& url : {src.url(), src.url_alt()}) {
            const RispostaHttp r = http.get(url, intestazioni, int(std::lround(timeout_s * 1000)),
                                            OpzioniHttp{false, LIMITE_RISPOSTA_TLE});
            if (!r.ok) {
                ultimo_errore = r.errore.isEmpty() ? QStringLiteral("HTTP %1").arg(r.stato) : r.errore;
                // An answer that came cut short or too large is not taken either: say so.
                if (r.tipo == TipoErroreHttp::Incompleta || r.tipo == TipoErroreHttp::TroppoGrande)
                    rifiuto = r.errore;
                continue;
            }
            const QString testo = QString::fromUtf8(r.corpo);
            const QString host = host_di(url);
            QString motivo;
            LetturaTle lettura;
            if (testo.isEmpty() || !testo.contains(QLatin1Char('\n')) || testo.toUcs4().size() <= 100) {
                motivo = T("tle_motivo_corta", {{"host", host}});
            } else {
                lettura = leggi_testo_tle(testo);
                if (lettura.set_validi == 0)
                    motivo = T("tle_motivo_nessun_set", {{"host", host}});
                else if (lettura.ultimo_troncato)
                    motivo = T("tle_motivo_troncata", {{"host", host}});
                else if (lettura.set_validi * 2 < set_cache)
                    motivo = T("tle_motivo_poche", {{"host", host}, {"n", lettura.set_validi}, {"m", set_cache}});
            }
            if (!motivo.isEmpty()) {
                ultimo_errore = rifiuto = motivo;
                continue;
            }
            QString errore_scrittura;
            if (!scrivi_file_atomico(path, testo.toUtf8(), &errore_scrittura)) {
                ultimo_errore = errore_scrittura;
                continue;
            }
            esito.path = path;
            esito.aggiornate = true;
            qCDebug(zok_sat).noquote() << "TLE downloaded from" << host;
            esito.messaggio = lettura.scartati > 0
                                  ? T("tle_scaricate_scarti", {{"host", host}, {"n", lettura.scartati}})
                                  : T("tle_scaricate", {{"host", host}});
            return esito;
        }
        // Every source failed: the reason goes to the diagnostics as well.
        const QString perche = !rifiuto.isEmpty() ? rifiuto : ultimo_errore;
        nota_guasto(zok_sat(), "TLE download", perche.isEmpty() ? T("tle_rete_assente") : perche);
        if (QFileInfo(path).isFile()) {
            esito.path = path;
            esito.messaggio = rifiuto.isEmpty() ? T("tle_uso_vecchie") : T("tle_uso_vecchie_motivo", {{"motivo", rifiuto}});
            return esito;
        }
        const QString motivo = !rifiuto.isEmpty() ? rifiuto : ultimo_errore;
        esito.messaggio = T("tle_impossibile", {{"motivo", motivo.isEmpty() ? T("tle_rete_assente") : motivo}});
    } catch (const std::exception& e) {
        esito = EsitoScaricoTle{};
        esito.messaggio = T("tle_impossibile", {{"motivo", QString::fromUtf8(e.what())}});
    } catch (...) {
        esito = EsitoScaricoTle{};
        esito.messaggio = T("tle_impossibile", {{"motivo", T("tle_rete_assente")}});
    }
    return esito;
}

MappaSatelliti carica_satelliti(const QString& tle_path) {
    if (!PROPAGATORE_OK || tle_path.isEmpty() || !QFileInfo::exists(tle_path)) return {};
    try {
        QString testo;
        if (!leggi_testo(tle_path, testo)) return {};
        return satelliti_da_testo(testo);
    } catch (...) {
        nota_eccezione(zok_sat(), "reading the TLE file");
        return {};
    }
}

EsitoSalvaTle salva_tle_manuale(const QString& cache_dir, const QString& nome_in, const QString& l1_in,
                                const QString& l2_in) {
    EsitoSalvaTle esito;
    try {
        const QString nome = nome_in.trimmed();
        const QString l1 = l1_in.trimmed();
        const QString l2 = l2_in.trimmed();
        if (nome.isEmpty()) {
            esito.messaggio = QStringLiteral("Nome satellite mancante.");
            return esito;
        }
        if (!l1.startsWith(QLatin1String("1 ")) || !l2.startsWith(QLatin1String("2 "))) {
            esito.messaggio =
                QStringLiteral("Le due righe elementi devono iniziare con '1 ' e '2 ' (formato TLE).");
            return esito;
        }
        // The same checks as a downloaded set, and the ranges an orbit has.
        if (const QString difetto = difetto_set_tle(l1, l2); !difetto.isEmpty()) {
            esito.messaggio = QStringLiteral("TLE non valido: ") + difetto;
            return esito;
        }
        if (PROPAGATORE_OK) {
            QString errore;
            if (!crea_satellite(nome, l1, l2, &errore)) {
                esito.messaggio = QStringLiteral("TLE non valido: ") + errore;
                return esito;
            }
        }
        QString errore;
        if (!crea_cartella(cache_dir, errore)) {
            esito.errore = errore;
            esito.messaggio = errore;
            return esito;
        }
        const QString path = nel(cache_dir, TLE_FILE_MANUALI);
        QStringList tenute;
        if (QFileInfo::exists(path)) {
            QString testo;
            if (!leggi_testo(path, testo, &errore)) {
                // never rewrite a manual file that could not be read: its sets would be lost
                esito.errore = QStringLiteral("Impossibile leggere %1: %2").arg(QDir::toNativeSeparators(path), errore);
                esito.messaggio = esito.errore;
                return esito;
            }
            const QStringList righe = righe_non_vuote(testo);
            for (qsizetype i = 0; i + 2 < righe.size(); i += 3) {
                if (righe[i].trimmed().compare(nome, Qt::CaseInsensitive) == 0) continue;
                tenute << righe[i] << righe[i + 1] << righe[i + 2];
            }
        }
        tenute << nome << l1 << l2;
        QByteArray dati;
        for (const QString& r : tenute) dati += r.toUtf8() + '\n';
        if (!scrivi_file_atomico(path, dati, &errore)) {
            esito.errore = QStringLiteral("Impossibile scrivere %1: %2").arg(QDir::toNativeSeparators(path), errore);
            esito.messaggio = esito.errore;
            return esito;
        }
        esito.ok = true;
        esito.messaggio = QStringLiteral("TLE salvato per ") + nome;
    } catch (const std::exception& e) {
        esito = EsitoSalvaTle{};
        esito.errore = QString::fromUtf8(e.what());
        esito.messaggio = esito.errore;
    }
    return esito;
}

MappaSatelliti carica_satelliti_e_manuali(const QString& cache_dir, const std::optional<QString>& path_celestrak) {
    MappaSatelliti mappa;
    if (path_celestrak && !path_celestrak->isEmpty()) mappa = carica_satelliti(*path_celestrak);
    const MappaSatelliti manuali = carica_satelliti(nel(cache_dir, TLE_FILE_MANUALI));
    for (const auto& s : manuali) mappa.inserisci(s);
    return mappa;
}

std::optional<double> eta_cache_ore(const QString& cache_dir) { return eta_file_ore(nel(cache_dir, TLE_FILE_SCARICATO)); }

QStringList leggi_satelliti_scelti(const QString& cache_dir) {
    QString testo;
    if (!leggi_testo(nel(cache_dir, FILE_SATELLITI_SCELTI), testo)) return sat_preferiti();
    QStringList out;
    for (const QString& r : righe_non_vuote(testo)) out << r.trimmed();
    return out.isEmpty() ? sat_preferiti() : out;
}

// --- passes and positions ---

QList<Passaggio> prossimi_passaggi(const MappaSatelliti& sats, double lat, double lon, double elev_m, double ore,
                                   double elev_min, const std::optional<QSet<QString>>& solo, int max_passaggi) {
    QList<Passaggio> passaggi;
    if (!PROPAGATORE_OK || sats.isEmpty()) return passaggi;
    try {
        const Osservatore oss = Osservatore::da_gradi(lat, lon, elev_m);
        const Istante t0 = Istante::adesso();
        const Istante t1 = t0.piu_secondi(ore * 3600.0);
        struct Trovato {
            Istante aos;
            Passaggio p;
        };
        std::vector<Trovato> trovati;
        for (const SatellitePtr& sat : sats) {
            if (solo && !solo->contains(sat->nome)) continue;
            const auto eventi = trova_eventi(*sat, oss, t0, t1, elev_min);
            if (!eventi) continue;
            std::optional<Istante> aos, culmine;
            Passaggio p;
            p.sat = sat->nome;
            bool guasto = false;
            for (const Evento& e : *eventi) {
                const auto v = vista(*sat, oss, e.t);
                if (!v) {
                    guasto = true;
                    break;
                }
                if (e.tipo == EVENTO_ALBA) {
                    p = Passaggio{};
                    p.sat = sat->nome;
                    aos = e.t;
                    culmine.reset();
                    p.az_aos = v->az;
                    p.aos = e.t.in_datetime();
                } else if (e.tipo == EVENTO_CULMINE) {
                    culmine = e.t;
                    p.max = e.t.in_datetime();
                    p.el_max = v->el;
                    p.az_max = v->az;
                } else {
                    if (aos) {
                        Passaggio out = p;
                        out.los = e.t.in_datetime();
                        out.az_los = arrotonda(v->az, 10);
                        out.az_aos = arrotonda(out.az_aos, 10);
                        out.az_max = arrotonda(out.az_max, 10);
                        out.el_max = arrotonda(out.el_max, 10);
                        out.durata_min = arrotonda(e.t.secondi_da(*aos) / 60.0, 10);
                        if (!culmine) {
                            out.max = QDateTime();
                            out.el_max = out.az_max = 0;
                        }
                        trovati.push_back({*aos, out});
                    }
                    aos.reset();
                    culmine.reset();
                    p = Passaggio{};
                    p.sat = sat->nome;
                }
            }
            if (guasto) continue;
        }
        std::stable_sort(trovati.begin(), trovati.end(),
                         [](const Trovato& a, const Trovato& b) { return a.aos.secondi_da(b.aos) < 0; });
        const qsizetype n = std::min<qsizetype>(qsizetype(trovati.size()), std::max(0, max_passaggi));
        passaggi.reserve(n);
        for (qsizetype i = 0; i < n; ++i) passaggi << trovati[size_t(i)].p;
    } catch (...) {
        nota_eccezione(zok_sat(), "pass prediction");
        passaggi.clear();
    }
    return passaggi;
}

std::optional<PosizioneAttuale> posizione_attuale(const SatelliteOrbita& sat, double lat, double lon, double elev_m) {
    if (!PROPAGATORE_OK) return std::nullopt;
    const auto v = vista(sat, Osservatore::da_gradi(lat, lon, elev_m), Istante::adesso());
    if (!v || !std::isfinite(v->el) || !std::isfinite(v->az) || !std::isfinite(v->dist_km)) return std::nullopt;
    return PosizioneAttuale{arrotonda(v->el, 10), arrotonda(v->az, 10), std::nearbyint(v->dist_km)};
}

std::optional<SottoPunto> subpoint(const SatelliteOrbita& sat, const QDateTime& quando_dt) {
    if (!PROPAGATORE_OK || !quando_dt.isValid()) return std::nullopt;
    const auto g = geodetico(sat, Istante::da_datetime(quando_dt));
    if (!g || !std::isfinite(g->lat) || !std::isfinite(g->lon) || !std::isfinite(g->alt_km)) return std::nullopt;
    return SottoPunto{g->lat, g->lon, g->alt_km};
}

double raggio_footprint_km(double alt_km) {
    if (!std::isfinite(alt_km) || alt_km <= 0.0) return 0.0;
    const double c = R_TERRA_KM / (R_TERRA_KM + alt_km);
    const double r = R_TERRA_KM * std::acos(c);
    return std::isfinite(r) ? r : 0.0;
}

QList<QPair<double, double>> cerchio_footprint(double lat0, double lon0, double raggio_km, int punti) {
    QList<QPair<double, double>> out;
    if (!(raggio_km > 0.0) || punti <= 0 || !std::isfinite(lat0) || !std::isfinite(lon0)) return out;
    const double d = raggio_km / R_TERRA_KM;
    const double la0 = lat0 * PI / 180.0, lo0 = lon0 * PI / 180.0;
    out.reserve(punti + 1);
    for (int i = 0; i <= punti; ++i) {
        const double b = 2.0 * PI * i / punti;
        const double s = std::clamp(std::sin(la0) * std::cos(d) + std::cos(la0) * std::sin(d) * std::cos(b), -1.0, 1.0);
        const double la = std::asin(s);
        const double lo = lo0 + std::atan2(std::sin(b) * std::sin(d) * std::cos(la0), std::cos(d) - std::sin(la0) * std::sin(la));
        double lon = std::fmod(lo * 180.0 / PI + 540.0, 360.0);
        if (lon < 0) lon += 360.0;
        out.append({la * 180.0 / PI, lon - 180.0});
    }
    return out;
}

QString punto_cardinale(std::optional<double> azimut) {
    static const char* const NOMI[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                         "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    if (!azimut || !std::isfinite(*azimut)) return {};
    double a = std::fmod(*azimut, 360.0);
    if (a < 0) a += 360.0;
    const long long k = (long long)(a / 22.5 + 0.5);  // halves go up
    return QString::fromLatin1(NOMI[k % 16]);
}

}  // namespace zok
