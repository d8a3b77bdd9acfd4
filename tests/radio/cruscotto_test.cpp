#include "radio/cruscotto.h"

#include "platform/clock.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

using namespace zok;
using namespace zok::test;

namespace {

const QString TRATTINO = QStringLiteral("\u2014");

QByteArray tle_prova() { return CartellaTemp::leggi(QStringLiteral(ZOK_TEST_DATA "/tle_amateur_prova.txt")); }

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Local-time texts read in a fixed zone one hour east of UTC, no summer time.
class FusoFisso {
public:
    FusoFisso() {
        const char* v = std::getenv("TZ");
        if (v) m_prima = v;
        m_aveva = v != nullptr;
        setenv("TZ", "ZZZ-1", 1);
        tzset();
    }
    ~FusoFisso() {
        if (m_aveva) setenv("TZ", m_prima.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string m_prima;
    bool m_aveva = false;
};

MappaSatelliti mappa(const QStringList& nomi) {
    // Every name gets the ISS elements: only the names matter here.
    MappaSatelliti m;
    const QString l1 = QStringLiteral("1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995");
    const QString l2 = QStringLiteral("2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198");
    for (const QString& n : nomi) m.inserisci(crea_satellite(n, l1, l2));
    return m;
}

Passaggio passo(const QDateTime& aos, double el_max, double az_aos = 200, double az_los = 40, double durata = 9.6) {
    Passaggio p;
    p.sat = QStringLiteral("ISS (ZARYA)");
    p.aos = aos;
    p.max = aos.addSecs(300);
    p.los = aos.addSecs(600);
    p.durata_min = durata;
    p.el_max = el_max;
    p.az_aos = az_aos;
    p.az_los = az_los;
    return p;
}

}  // namespace

TEST(Cruscotto, ArrotondamentiComePrintf) {
    // Halves of the binary value go to even; 0.35 is stored a hair below.
    EXPECT_EQ(fmt0(0.5), "0");
    EXPECT_EQ(fmt0(1.5), "2");
    EXPECT_EQ(fmt0(2.5), "2");
    EXPECT_EQ(fmt0(-0.4), "-0");
    EXPECT_EQ(fmt1(0.35), "0.3");
    EXPECT_EQ(fmt1(0.25), "0.2");
    EXPECT_EQ(fmt1(-12.36), "-12.4");
}

TEST(Cruscotto, LocatoreOperatore) {
    struct Caso {
        const char* nome;
        const char* profilo;  // JSON, or nullptr for no active profile
        const char* dettagli;
        const char* atteso;
    } casi[] = {
        {"locator in lower case", R"({"locator":"jj00aa"})", "", "JJ00AA"},
        {"blank locator, my_gridsquare", R"({"locator":"  ","my_gridsquare":" jn61fw "})", "", "JN61FW"},
        {"gridsquare", R"({"gridsquare":"JN45"})", "", "JN45"},
        {"grid last", R"({"grid":"io91wm"})", "", "IO91WM"},
        {"not a text is skipped", R"({"locator":12,"grid":"FN31"})", "", "FN31"},
        {"details text", R"({"nome":"x"})", "Mario, Roma JJ00AA 100 W", "JJ00AA"},
        {"no profile, details", nullptr, "qth jn61fw", "JN61FW"},
        {"nothing", R"({})", "Mario Rossi", ""},
    };
    for (const Caso& c : casi) {
        std::optional<nlohmann::ordered_json> p;
        if (c.profilo) p = nlohmann::ordered_json::parse(c.profilo);
        EXPECT_EQ(locatore_operatore(p ? &*p : nullptr, QString::fromUtf8(c.dettagli)), QString::fromUtf8(c.atteso))
            << c.nome;
    }
}

TEST(Cruscotto, CoordinateDelLocatore) {
    const auto q = coord_da_locatore(QStringLiteral(" jj00 "));
    ASSERT_TRUE(q);
    EXPECT_DOUBLE_EQ(q->first, 0.5);
    EXPECT_DOUBLE_EQ(q->second, 1.0);
    EXPECT_TRUE(coord_da_locatore(QStringLiteral("JN61fw")));
    for (const char* cattivo : {"", "   ", "ZZ99", "JJ0", "HELLO"})
        EXPECT_FALSE(coord_da_locatore(QString::fromLatin1(cattivo))) << cattivo;
}

TEST(Cruscotto, Selettore) {
    CartellaTemp tmp;
    struct Caso {
        const char* nome;
        QStringList caricati;
        QStringList seguiti;
        QString mostrato;
        QStringList valori;
        QString mostrato_dopo;
    };
    QStringList quaranta;
    for (int i = 0; i < 40; ++i) quaranta << QStringLiteral("SAT-%1").arg(i, 2, 10, QLatin1Char('0'));
    const Caso casi[] = {
        {"nothing loaded", {}, {"SO-50"}, TRATTINO, {TRATTINO}, TRATTINO},
        {"followed ones, by code point", {"SO-50", "AO-91", "ISS (ZARYA)", "RS-44"}, {"SO-50", "ISS (ZARYA)", "AO-91"},
         TRATTINO, {"AO-91", "ISS (ZARYA)", "SO-50"}, "AO-91"},
        {"shown one kept", {"SO-50", "AO-91"}, {"SO-50", "AO-91"}, "SO-50", {"AO-91", "SO-50"}, "SO-50"},
        {"none followed is loaded: first 30", quaranta, {"XX-1"}, TRATTINO, quaranta.mid(0, 30), "SAT-00"},
        {"code point, not letter case", {"so-50", "SO-51", "Éa"}, {"so-50", "SO-51", "Éa"}, TRATTINO,
         {"SO-51", "so-50", "Éa"}, "SO-51"},
    };
    for (const Caso& c : casi) {
        ModelloCruscotto m(tmp.path("cache"));
        m.sats = mappa(c.caricati);
        m.selezionati = QSet<QString>(c.seguiti.begin(), c.seguiti.end());
        m.var_sat = c.mostrato;
        m.aggiorna_menu();
        EXPECT_EQ(m.valori_menu, c.valori) << c.nome;
        EXPECT_EQ(m.var_sat, c.mostrato_dopo) << c.nome;
        EXPECT_EQ(m.nome_attivo(), c.mostrato_dopo) << c.nome;
    }
}

TEST(Cruscotto, TestiDiStato) {
    CartellaTemp tmp;
    OrologioFisso ora(utc(2025, 3, 1, 12, 0));
    imposta_orologio(&ora);
    {
        ModelloCruscotto m(tmp.path("cache"));
        EXPECT_EQ(m.stato_caricamento(false), QStringLiteral("Carico TLE\u2026"));
        EXPECT_EQ(m.stato_caricamento(true), QStringLiteral("Scarico TLE\u2026"));
        // No locator: nothing computed.
        EsitoCaricamentoTle e;
        e.sats = satelliti_da_testo(QString::fromUtf8(tle_prova()));
        e.messaggio = QStringLiteral("TLE in cache");
        EXPECT_FALSE(m.installa(e));
        EXPECT_EQ(m.stato, QStringLiteral("Inserisci un locatore valido (es. JJ22CC)"));
        EXPECT_TRUE(m.passaggi.isEmpty());
        // With a locator: the followed ISS is shown and its passes counted.
        m.var_loc = QStringLiteral("jn61");
        EXPECT_TRUE(m.installa(e));
        EXPECT_EQ(m.var_sat, QStringLiteral("ISS (ZARYA)"));
        EXPECT_FALSE(m.ricerca_tutti);
        ASSERT_FALSE(m.passaggi.isEmpty());
        for (const Passaggio& p : m.passaggi) EXPECT_EQ(p.sat, QStringLiteral("ISS (ZARYA)"));
        EXPECT_EQ(m.stato, QStringLiteral("ISS (ZARYA): %1 passaggi \u00b7 2 sat in memoria \u00b7 TLE in cache")
                               .arg(m.passaggi.size()));
        // A name that is not loaded searches every satellite.
        m.var_elev = QStringLiteral("0");
        m.var_ore = QStringLiteral("12");
        EXPECT_TRUE(m.cambia_sat(QStringLiteral("NONE")));
        EXPECT_TRUE(m.ricerca_tutti);
        QSet<QString> di_chi;
        for (const Passaggio& p : m.passaggi) {
            di_chi.insert(p.sat);
            EXPECT_LE(p.aos, ora.adesso_utc().addSecs(12 * 3600));
        }
        EXPECT_EQ(di_chi, (QSet<QString>{QStringLiteral("ISS (ZARYA)"), QStringLiteral("SO-50")}));
    }
    {
        // No element sets at all.
        ModelloCruscotto m(tmp.path("cache"));
        m.var_loc = QStringLiteral("JN61");
        EsitoCaricamentoTle e;
        e.messaggio = QStringLiteral("Impossibile scaricare le TLE: rete assente");
        EXPECT_TRUE(m.installa(e));
        EXPECT_EQ(m.valori_menu, QStringList{TRATTINO});
        EXPECT_EQ(m.stato, TRATTINO + QStringLiteral(": 0 passaggi \u00b7 0 sat in memoria \u00b7 Impossibile scaricare le "
                                                     "TLE: rete assente"));
        EXPECT_FALSE(m.tick(ora.adesso_utc()));
        // The worker itself failed: its reason, the selector unchanged.
        ModelloCruscotto m2(tmp.path("cache"));
        m2.var_loc = QStringLiteral("JN61");
        EsitoCaricamentoTle f;
        f.errore = QStringLiteral("cartella non creata");
        EXPECT_FALSE(m2.installa(f));
        EXPECT_EQ(m2.stato, QStringLiteral("Errore caricamento TLE: cartella non creata"));
        EXPECT_EQ(m2.var_sat, TRATTINO);
    }
    imposta_orologio(nullptr);
}

TEST(Cruscotto, RigheDellaTabellaEEtichette) {
    FusoFisso fuso;
    struct Caso {
        double el;
        const char* el_txt;
        const char* tag;
    } casi[] = {{45.0, "45°", "top"}, {44.9, "45°", "buono"}, {25.0, "25°", "buono"}, {24.9, "25°", ""},
                {0.4, "0°", ""},      {89.5, "90°", "top"},   {std::nan(""), "0°", ""}};
    for (const Caso& c : casi) {
        const RigaPassaggio r = riga_passaggio(passo(utc(2025, 12, 31, 23, 5, 40), c.el, 11.25, 355.0, 12.5));
        EXPECT_EQ(r.inizio, QStringLiteral("01/01 00:05")) << c.el;  // local time, one hour east
        EXPECT_EQ(r.durata, QStringLiteral("12 min"));
        EXPECT_EQ(r.el_max, QString::fromUtf8(c.el_txt)) << c.el;
        EXPECT_EQ(r.antenna, QStringLiteral("NNE\u2192N"));
        EXPECT_EQ(r.tag, QString::fromLatin1(c.tag)) << c.el;
    }
}

TEST(Cruscotto, RigheLive) {
    FusoFisso fuso;
    const QStringList r = righe_live(utc(2025, 3, 1, 9, 7, 3), SottoPunto{41.86, -12.25, 418.6},
                                     PosizioneAttuale{-3.4, 247.5, 2512}, 2291.7);
    EXPECT_EQ(r, (QStringList{
                     QStringLiteral("Posizione live (10:07:03)"),
                     QStringLiteral("Sub-point: lat 41.9\u00b0  lon -12.2\u00b0   alt 419 km"),
                     QStringLiteral("Da te:  El -3.4\u00b0   Az 248\u00b0 WSW   Dist 2512 km"),
                     QStringLiteral("Visibile ora: no   \u00b7   Footprint 2292 km"),
                 }));
    EXPECT_EQ(righe_live(utc(2025, 3, 1, 9, 7, 3), SottoPunto{0, 0, 400}, PosizioneAttuale{12.0, 0.0, 900}, 2000)[3],
              QStringLiteral("Visibile ora: SI \u2713   \u00b7   Footprint 2000 km"));
}

TEST(Cruscotto, TreStatiDelPuntamento) {
    FusoFisso fuso;
    const QDateTime ora = utc(2025, 3, 1, 12, 0);
    const QList<Passaggio> passati_e_futuri = {passo(ora.addSecs(-120), 30), passo(ora, 20),
                                               passo(ora.addSecs(754), 44.6, 123.4)};

    const Puntamento v = puntamento(PosizioneAttuale{35.5, 181.6, 700}, passati_e_futuri, ora);
    EXPECT_EQ(v.stato, Puntamento::Stato::Visibile);
    EXPECT_EQ(v.principale, QStringLiteral("Az 182\u00b0 S   \u00b7   El 36\u00b0"));
    EXPECT_EQ(v.sotto, QStringLiteral("\U0001F7E2 VISIBILE ORA \u2014 punta l'antenna qui"));
    EXPECT_EQ(v.colore, "#5fd08f");
    EXPECT_EQ(v.bordo, "#2f9e5e");
    EXPECT_EQ(v.sfondo, "#12281c");

    // Below the horizon: the first pass rising after now (not the one rising now).
    const Puntamento p = puntamento(PosizioneAttuale{0.0, 10, 5000}, passati_e_futuri, ora);
    EXPECT_EQ(p.stato, Puntamento::Stato::PrePunta);
    EXPECT_EQ(p.principale, QStringLiteral("Az 123\u00b0 ESE"));
    EXPECT_EQ(p.sotto, QStringLiteral("pre-punta \u00b7 sorge alle 13:12 (tra 13 min)  \u00b7  El max 45\u00b0"));
    EXPECT_EQ(p.colore, "#e0a44a");
    EXPECT_EQ(p.bordo, "#5a4a2a");
    EXPECT_EQ(p.sfondo, "#241d10");

    const Puntamento n = puntamento(PosizioneAttuale{-20, 10, 9000}, passati_e_futuri.mid(0, 2), ora);
    EXPECT_EQ(n.stato, Puntamento::Stato::Nessuno);
    EXPECT_EQ(n.principale, TRATTINO);
    EXPECT_EQ(n.sotto, QStringLiteral("nessun passaggio in vista"));
    EXPECT_EQ(n.colore, "#8fa2c0");
    EXPECT_EQ(n.bordo, "#2a3c5a");
    EXPECT_EQ(n.sfondo, "#12233d");
    EXPECT_TRUE(puntamento_iniziale().sotto.isEmpty());
}

TEST(Cruscotto, RiquadriDelTickODelloStatoIniziale) {
    const Riquadri vuoti = riquadri(std::nullopt);
    EXPECT_FALSE(vuoti.tick);
    EXPECT_EQ(vuoti.live, QStringLiteral("Posizione live: \u2014"));
    EXPECT_EQ(vuoti.punt.principale, TRATTINO);
    EXPECT_EQ(vuoti.punt.bordo, puntamento_iniziale().bordo);
    EXPECT_EQ(vuoti.didascalia, QStringLiteral("Seleziona un satellite per vederne la posizione"));
    // A position without look angles: the map moves, the boxes start over.
    TickLive t;
    t.nome = QStringLiteral("SO-50");
    t.didascalia = QStringLiteral("SO-50 \u2014 posizione in tempo reale");
    Riquadri r = riquadri(t);
    ASSERT_TRUE(r.tick);
    EXPECT_EQ(r.live, vuoti.live);
    EXPECT_EQ(r.punt.principale, TRATTINO);
    EXPECT_EQ(r.didascalia, t.didascalia);
    t.live = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    t.punt = puntamento(PosizioneAttuale{35.5, 181.6, 700}, {}, QDateTime::currentDateTimeUtc());
    r = riquadri(t);
    EXPECT_EQ(r.live, QStringLiteral("a\nb"));
    EXPECT_EQ(r.punt.stato, Puntamento::Stato::Visibile);
}

TEST(Cruscotto, SpezzaAlCentoottantesimoMeridiano) {
    struct Caso {
        const char* nome;
        double lat, lon;
        int pezzi;
    } casi[] = {// The circle starts due north: crossing twice leaves a first and a last
                // piece that meet at the start, so two shapes on the map.
                {"Pacific, across 180", 10, 178, 3}, {"Europe", 45, 12, 1}, {"just east of -180", -20, -179, 3},
                // Around the pole the longitudes run once round the world.
                {"over the pole", 80, 0, 2}};
    for (const Caso& c : casi) {
        const auto cerchio = cerchio_footprint(c.lat, c.lon, 2500, 120);
        ASSERT_EQ(cerchio.size(), 121) << c.nome;
        const PezziFootprint p = spezza(cerchio);
        EXPECT_EQ(p.xs.size(), c.pezzi) << c.nome;
        ASSERT_EQ(p.xs.size(), p.ys.size());
        qsizetype punti = 0;
        for (qsizetype k = 0; k < p.xs.size(); ++k) {
            ASSERT_EQ(p.xs[k].size(), p.ys[k].size());
            punti += p.xs[k].size();
            for (qsizetype i = 1; i < p.xs[k].size(); ++i)
                EXPECT_LE(std::fabs(p.xs[k][i] - p.xs[k][i - 1]), 180.0) << c.nome;
        }
        EXPECT_EQ(punti, 121) << c.nome;  // no point lost or added
        if (c.pezzi == 3) {
            EXPECT_NEAR(p.xs.front().front(), p.xs.back().back(), 1e-9) << c.nome;
            EXPECT_NEAR(p.ys.front().front(), p.ys.back().back(), 1e-9) << c.nome;
        }
    }
    const PezziFootprint a = spezza({{1, 170}, {2, -170}, {3, -160}, {4, 175}});
    EXPECT_EQ(a.xs, (QList<QList<double>>{{170}, {-170, -160}, {175}}));
    EXPECT_EQ(a.ys, (QList<QList<double>>{{1}, {2, 3}, {4}}));
    EXPECT_TRUE(spezza({}).xs.isEmpty());
}

TEST(Cruscotto, SceltaDeiSatelliti) {
    CartellaTemp tmp;
    const QString cache = tmp.path("home/.adif_zok_tle");
    // Nothing loaded: the 18 default names; "Preferiti" ticks all of them.
    const QStringList nomi = nomi_scelta(MappaSatelliti());
    EXPECT_EQ(nomi, sat_preferiti());
    EXPECT_EQ(spunta_preferiti(nomi).size(), 18);
    const MappaSatelliti m = mappa({"SO-50", "ZZ-1", "AO-91", "ISS (ZARYA)"});
    EXPECT_EQ(nomi_scelta(m), (QStringList{"AO-91", "ISS (ZARYA)", "SO-50", "ZZ-1"}));
    EXPECT_EQ(spunta_preferiti(nomi_scelta(m)), (QSet<QString>{"AO-91", "ISS (ZARYA)", "SO-50"}));

    // OK: the followed set becomes exactly the ticked names, written sorted.
    ModelloCruscotto mod(cache);
    EXPECT_TRUE(mod.selezionati.contains(QStringLiteral("TEVEL-8")));  // no file yet: the defaults
    mod.sats = m;
    mod.var_loc = QStringLiteral("JN61");
    EXPECT_TRUE(mod.applica_scelta({"ZZ-1", "AO-91", "Ñandú"}));
    EXPECT_EQ(CartellaTemp::leggi(cache + "/satelliti_scelti.txt"), QByteArray("AO-91\nZZ-1\n\xc3\x91" "and\xc3\xba"));
    EXPECT_EQ(mod.valori_menu, (QStringList{"AO-91", "ZZ-1"}));
    EXPECT_EQ(ModelloCruscotto(cache).selezionati, (QSet<QString>{"ZZ-1", "AO-91", "Ñandú"}));

    // A failed write is ignored: the choice holds for the session.
    tmp.scrivi("file", "x");
    ModelloCruscotto sotto_file(tmp.path("file/cache"));
    sotto_file.sats = m;
    sotto_file.var_loc = QStringLiteral("JN61");
    EXPECT_TRUE(sotto_file.applica_scelta({"SO-50"}));
    EXPECT_EQ(sotto_file.valori_menu, QStringList{"SO-50"});
    EXPECT_EQ(testo_satelliti_scelti({}), QByteArray());
}

TEST(Cruscotto, TleManuale) {
    CartellaTemp tmp;
    const QString cache = tmp.path("home/.adif_zok_tle");
    const QString l1 = QStringLiteral("1 27607U 02058C   25060.25000000  .00000512  00000-0  78311-4 0  9999");
    const QString l2 = QStringLiteral("2 27607  64.5532 112.3456 0044982 201.2345 158.6789 14.81057623112235");
    ModelloCruscotto m(cache);

    for (const QString& testo : {QStringLiteral("MIO-1\n\n   \n") + l1, QString(), QStringLiteral("a\nb")}) {
        const EsitoTleManuale e = m.salva_manuale(testo);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.messaggio, QStringLiteral("Servono 3 righe: nome, riga 1, riga 2."));
        EXPECT_EQ(e.colore, "#e0a44a");
    }
    EXPECT_FALSE(QFile::exists(cache + "/tle_manuali.txt"));

    // Four lines, blank ones and blanks around: the first three are used.
    const EsitoTleManuale ok = m.salva_manuale(QStringLiteral("  MIO-1 \n\n") + l1 + "\n  " + l2 + "  \nresto\n");
    EXPECT_TRUE(ok.ok) << ok.messaggio.toStdString();
    EXPECT_EQ(ok.colore, "#5fd08f");
    EXPECT_EQ(ok.nome, QStringLiteral("MIO-1"));
    EXPECT_EQ(m.var_sat, QStringLiteral("MIO-1"));
    EXPECT_EQ(m.sat_corrente, QStringLiteral("MIO-1"));
    EXPECT_TRUE(m.selezionati.contains(QStringLiteral("MIO-1")));
    EXPECT_TRUE(leggi_satelliti_scelti(cache).contains(QStringLiteral("MIO-1")));
    const MappaSatelliti s = carica_satelliti_e_manuali(cache);
    EXPECT_EQ(s.nomi(), QStringList{QStringLiteral("MIO-1")});
    EXPECT_FALSE(CartellaTemp::leggi(cache + "/tle_manuali.txt").contains("resto"));

    // A refused set: the engine's message, nothing followed.
    const EsitoTleManuale no = m.salva_manuale(QStringLiteral("ROTTO\n") + l1 + "\n2 27607  xx");
    EXPECT_FALSE(no.ok);
    EXPECT_FALSE(no.messaggio.isEmpty());
    EXPECT_EQ(no.colore, "#e0a44a");
    EXPECT_FALSE(m.selezionati.contains(QStringLiteral("ROTTO")));
}

TEST(Cruscotto, LoggaQso) {
    int rilasci = 0;
    QStringList chiamate;
    QStringList ordine;
    const auto rilascia = [&] { ++rilasci; ordine << "grab"; };
    const auto logga = [&](const QString& n) { chiamate << n; ordine << "logga"; };

    for (const QString& nome : {QString(), QStringLiteral("  "), TRATTINO, QStringLiteral(" \u2014 ")}) {
        const EsitoLoggaQso e = logga_qso_satellite(nome, logga, rilascia);
        EXPECT_EQ(e.tipo, EsitoLoggaQso::Tipo::NessunSatellite);
        EXPECT_EQ(e.titolo, QStringLiteral("Satellite"));
        EXPECT_EQ(e.testo, QStringLiteral("Seleziona prima un satellite."));
    }
    const EsitoLoggaQso nd = logga_qso_satellite(QStringLiteral("SO-50"), {}, rilascia);
    EXPECT_EQ(nd.tipo, EsitoLoggaQso::Tipo::NonDisponibile);
    EXPECT_EQ(nd.titolo, QStringLiteral("Logging non disponibile"));
    EXPECT_EQ(nd.testo, QStringLiteral("Impossibile raggiungere la finestra Aggiungi QSO."));
    EXPECT_EQ(rilasci, 0);
    EXPECT_TRUE(chiamate.isEmpty());

    const EsitoLoggaQso ok = logga_qso_satellite(QStringLiteral(" ISS (ZARYA) "), logga, rilascia);
    EXPECT_EQ(ok.tipo, EsitoLoggaQso::Tipo::Chiamato);
    EXPECT_EQ(chiamate, QStringList{QStringLiteral("ISS (ZARYA)")});
    EXPECT_EQ(ordine, (QStringList{"grab", "logga"}));

    // A grab that cannot be released is ignored; an error of the call is shown.
    const EsitoLoggaQso err = logga_qso_satellite(
        QStringLiteral("SO-50"), [](const QString&) { throw std::runtime_error("finestra chiusa"); },
        [] { throw std::runtime_error("grab"); });
    EXPECT_EQ(err.tipo, EsitoLoggaQso::Tipo::Errore);
    EXPECT_EQ(err.titolo, QStringLiteral("Errore"));
    EXPECT_EQ(err.testo, QStringLiteral("Apertura Aggiungi QSO fallita:\nfinestra chiusa"));
}

TEST(Cruscotto, UnCaricamentoAllaVolta) {
    CodaCaricamenti c;
    EXPECT_TRUE(c.richiedi(false));
    EXPECT_FALSE(c.richiedi(false));
    EXPECT_FALSE(c.richiedi(true));
    EXPECT_FALSE(c.richiedi(false));
    const auto dopo = c.concluso();
    ASSERT_TRUE(dopo);
    EXPECT_TRUE(*dopo);  // one more, forced because one request was
    EXPECT_TRUE(c.in_corso());
    EXPECT_FALSE(c.concluso());
    EXPECT_FALSE(c.in_corso());
    EXPECT_TRUE(c.richiedi(true));
    EXPECT_FALSE(c.richiedi(false));
    EXPECT_EQ(c.concluso(), std::optional<bool>(false));
    EXPECT_FALSE(c.concluso());
}

TEST(Cruscotto, CaricamentoDalServerEEtaDellaCache) {
    CartellaTemp tmp;
    const QByteArray corpo = tle_prova();
    ServerHttpLoopback srv([&](const ServerHttpLoopback::Richiesta&) {
        return ServerHttpLoopback::Risposta{200, "OK", {}, corpo};
    });
    SorgentiTle sorgenti;
    sorgenti.schema = QStringLiteral("http");
    sorgenti.host = srv.base().mid(srv.base().indexOf("://") + 3);
    sorgenti.host_alt = sorgenti.host;
    const QString cache = tmp.path("home/.adif_zok_tle");

    const EsitoCaricamentoTle e = carica_tle_cruscotto(cache, false, sorgenti, nullptr, 5);
    EXPECT_TRUE(e.errore.isEmpty());
    EXPECT_EQ(e.sats.nomi(), (QStringList{QStringLiteral("ISS (ZARYA)"), QStringLiteral("SO-50")}));
    EXPECT_TRUE(e.messaggio.endsWith(QStringLiteral(" \u00b7 TLE di 0h fa"))) << e.messaggio.toStdString();

    // Three and a half hours later, the cached file is used and its age said.
    OrologioFisso dopo(QDateTime::currentDateTimeUtc().addSecs(3 * 3600 + 1800 + 10));
    imposta_orologio(&dopo);
    const int richieste = srv.richieste().size();
    const EsitoCaricamentoTle c = carica_tle_cruscotto(cache, false, sorgenti, nullptr, 5);
    imposta_orologio(nullptr);
    EXPECT_EQ(srv.richieste().size(), richieste);
    EXPECT_TRUE(c.messaggio.endsWith(QStringLiteral(" \u00b7 TLE di 4h fa"))) << c.messaggio.toStdString();

    // The folder cannot be made: the worker's failure, no satellites.
    tmp.scrivi("file", "x");
    const EsitoCaricamentoTle f = carica_tle_cruscotto(tmp.path("file/cache"), false, sorgenti, nullptr, 5);
    EXPECT_FALSE(f.errore.isEmpty());
    EXPECT_TRUE(f.sats.isEmpty());
}

TEST(Cruscotto, TickLive) {
    CartellaTemp tmp;
    OrologioFisso ora(utc(2025, 3, 1, 12, 0));
    imposta_orologio(&ora);
    ModelloCruscotto m(tmp.path("cache"));
    m.sats = satelliti_da_testo(QString::fromUtf8(tle_prova()));
    m.aggiorna_menu();
    EXPECT_FALSE(m.tick(ora.adesso_utc()));  // no locator: nothing drawn
    m.var_loc = QStringLiteral("JN61");
    ASSERT_TRUE(m.calcola());
    const auto t = m.tick(ora.adesso_utc());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nome, QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(t->didascalia, QStringLiteral("ISS (ZARYA) \u2014 posizione in tempo reale"));
    EXPECT_NEAR(t->raggio_km, raggio_footprint_km(t->sp.alt_km), 1e-9);
    ASSERT_TRUE(t->live);
    EXPECT_EQ(t->live->size(), 4);
    ASSERT_TRUE(t->punt);
    EXPECT_NE(t->punt->stato, Puntamento::Stato::Nessuno);  // ISS passes within the day
    m.var_loc = QStringLiteral("nope");
    EXPECT_FALSE(m.tick(ora.adesso_utc()));
    imposta_orologio(nullptr);
}

TEST(Cruscotto, TracciaAccodata) {
    CartellaTemp tmp;
    traccia_cruscotto(QStringLiteral("=== apertura cruscotto ==="));
    traccia_cruscotto(QStringLiteral("1: toplevel creato"));
    EXPECT_EQ(CartellaTemp::leggi(tmp.path("home/adif_zok_sat_log.txt")),
              QByteArray("=== apertura cruscotto ===\n1: toplevel creato\n"));
}
