#include "utils/aggiungi_qso.h"
#include "utils/indice_nominativi.h"

#include "config.h"
#include "radio/bandplan.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

QsoPtr qso(const char* call, const char* data, const char* ora, const char* banda, const char* modo,
           std::initializer_list<std::pair<QString, QString>> altro = {}) {
    auto q = nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
    for (const auto& [k, v] : altro) q->set(k, v);
    return q;
}

PannelloPrecedenti pannello(const QsoList& log, const QString& call, const QString& banda, const QString& modo) {
    IndiceNominativi idx;
    idx.ricostruisci(log);
    return pannello_precedenti(call, idx.trova(call), banda, modo);
}

}  // namespace

TEST(AggiungiQsoTabelle, BandeModiERapporti) {
    ASSERT_EQ(aq::BANDE.size(), 23);
    EXPECT_EQ(aq::BANDE.first(), "160m");
    EXPECT_EQ(aq::BANDE.last(), "6mm");
    EXPECT_EQ(aq::BANDE.indexOf("1.25m"), 13);
    ASSERT_EQ(aq::MODI.size(), 18);
    EXPECT_EQ(aq::MODI.first(), "SSB");
    EXPECT_EQ(aq::MODI.last(), "THOR");
    const std::pair<const char*, const char*> casi[] = {
        {"SSB", "59"},  {"am", "59"},   {"SSTV", "59"}, {"CW", "599"},  {"thor", "599"}, {"PKT", "599"},
        {"FT8", "+01"}, {"JT9", "+01"}, {"MFSK", "+01"}, {"WSPR", "-10"}, {"XYZ", "59"},  {"", "59"},
    };
    for (const auto& [m, r] : casi) EXPECT_EQ(rst_default(QString::fromLatin1(m)), r) << m;
}

TEST(AggiungiQsoTabelle, ModoSalvato) {
    const std::pair<const char*, const char*> casi[] = {
        {"Manuale", "manuale"}, {"MANUAL", "manuale"}, {"contest", "contest"}, {"Contest", "contest"},
        {"xyz", "live"},        {"", "live"},          {"live", "live"},       {"ma", "live"},
    };
    for (const auto& [v, m] : casi) EXPECT_EQ(modo_aq_da_profilo(QString::fromLatin1(v)), m) << v;
}

TEST(AggiungiQsoGeometria, Casi) {
    struct Caso {
        const char* salvata;
        QSize schermo;
        const char* attesa;
    };
    const Caso casi[] = {
        {"", {1920, 1080}, "1280x760"},
        {"900x500+3000+200", {1920, 1080}, "900x500+510+200"},
        {"400x300+10+10", {1920, 1080}, "700x460+10+10"},
        {"1000x700", {1920, 1080}, "1000x700"},
        {"1280x760+-1500+10", {1920, 1080}, "1280x760"},
        {"1280x760-1500+10", {1920, 1080}, "1280x760+320+10"},
        {"1280x760-40-20", {1920, 1080}, "1280x760+-40+-20"},
        {"1280x760+100+2000", {1920, 1080}, "1280x760+100+160"},
        {"3000x2000+0+0", {1920, 1080}, "1920x1080+0+0"},
        {"3000x2000+5000+5000", {1366, 768}, "1366x768+0+0"},
        {"900x500+1300+200", {1366, 768}, "900x500+233+200"},
        {"900x500+1266+668", {1366, 768}, "900x500+1266+668"},
        {"600x400+10+10", {640, 480}, "700x460+10+10"},
        {"abc", {1920, 1080}, "1280x760"},
        {"1280 x 760", {1920, 1080}, "1280x760"},
        {"99999999999999999999x1+0+0", {1920, 1080}, "1280x760"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(aq_geometria_iniziale(QString::fromLatin1(c.salvata), c.schermo), c.attesa) << c.salvata;
    const auto g = leggi_geometria(QStringLiteral("900x500+-5+20"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->w, 900);
    EXPECT_EQ(*g->x, -5);
    EXPECT_EQ(testo_geometria(900, 500, -5, 20), "900x500+-5+20");
    EXPECT_FALSE(leggi_geometria(QStringLiteral("zzz")));
}

TEST(AggiungiQsoNominativo, CallBase) {
    const std::pair<const char*, const char*> casi[] = {
        {"QA1AA/P", "QA1AA"}, {"QE7/QA1AA", "QA1AA"}, {"QA1AA/QE7", "QA1AA"}, {"QE7/QA1", "QE7"},
        {"AB/CD", "AB/CD"},   {"", ""},               {"  qa1aa/p ", "QA1AA"}, {"QA1AA", "QA1AA"},
        {"/", "/"},           {"QA1AA//P", "QA1AA"},  {"EA8/QA1AA/MM", "QA1AA"},
    };
    for (const auto& [c, b] : casi) EXPECT_EQ(_call_base(QString::fromLatin1(c)), b) << c;
}

TEST(AggiungiQsoPannello, PocheLettereNessunoEPiuDiQuindici) {
    Lingua it("IT");
    QsoList log;
    for (int i = 0; i < 20; ++i)
        log << qso("QA1AA", QStringLiteral("202401%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                   "1200", "20m", "SSB");
    log << qso("QB2BB", "20240101", "1000", "40m", "CW");
    const auto corto = pannello(log, "QA", "20m", "SSB");
    EXPECT_EQ(corto.stato, PannelloPrecedenti::Stato::Corto);
    EXPECT_EQ(corto.titolo, "QSO precedenti");
    EXPECT_TRUE(corto.testo_slot.isEmpty());
    EXPECT_TRUE(corto.riepilogo.isEmpty());
    EXPECT_TRUE(corto.rows.isEmpty());

    const auto nuovo = pannello(log, "QZ9ZZ", "20m", "SSB");
    EXPECT_EQ(nuovo.stato, PannelloPrecedenti::Stato::Nuovo);
    EXPECT_EQ(nuovo.titolo, "★ Stazione nuova (mai lavorata)");
    EXPECT_TRUE(nuovo.righe.isEmpty());

    const auto tanti = pannello(log, "qa1aa", "20m", "SSB");
    EXPECT_EQ(tanti.titolo, "QSO precedenti: 20");
    ASSERT_EQ(tanti.righe.size(), 15);
    ASSERT_EQ(tanti.rows.size(), 15);
    EXPECT_TRUE(tanti.righe.first().startsWith("20/01/24")) << tanti.righe.first().toStdString();
    EXPECT_TRUE(tanti.righe.last().startsWith("06/01/24"));
    EXPECT_EQ(tanti.rows.first(), log[19]);
}

TEST(AggiungiQsoPannello, StazionePortatileDoppioESlotNuovo) {
    Lingua it("IT");
    const QsoList log = {qso("QA1AA/P", "20240101", "1200", "20m", "SSB"), qso("QB1BB", "20240101", "1300", "20m", "SSB")};
    const auto dupe = pannello(log, "QA1AA", "20m", "SSB");
    EXPECT_EQ(dupe.titolo, "QSO precedenti: 1");
    EXPECT_EQ(dupe.slot, PannelloPrecedenti::Slot::Doppio);
    EXPECT_EQ(dupe.testo_slot, "⛔  GIA' LAVORATO: 20M SSB");
    const auto nuovo = pannello(log, "QA1AA", "40m", "SSB");
    EXPECT_EQ(nuovo.slot, PannelloPrecedenti::Slot::Nuovo);
    EXPECT_EQ(nuovo.testo_slot, "★ Slot nuovo: 40M SSB   ● 40m: banda NUOVA");
    const auto entrambi = pannello(log, "QE7/QA1AA", "40m", "CW");
    EXPECT_EQ(entrambi.testo_slot, "★ Slot nuovo: 40M CW   ● 40m: banda NUOVA  ● CW: modo NUOVO");
    const auto stesso_slot_altro_modo = pannello(log, "QA1AA", "20m", "CW");
    EXPECT_EQ(stesso_slot_altro_modo.testo_slot, "★ Slot nuovo: 20M CW   ● CW: modo NUOVO");
    EXPECT_EQ(pannello(log, "QA1AA", "", "SSB").slot, PannelloPrecedenti::Slot::Vuoto);
    Lingua en("EN");
    EXPECT_EQ(pannello(log, "QA1AA", "20m", "SSB").testo_slot, "⛔  ALREADY WORKED: 20M SSB");
}

TEST(AggiungiQsoPannello, BandeMaiuscoleNelLogSonoDoppioni) {
    Lingua it("IT");
    const QsoList log = {qso("QA1AA", "20240101", "1200", "20M", "ssb "), qso("QA1AA", "20240102", "1200", " 40M", "CW")};
    const auto p = pannello(log, "QA1AA", "20m", "SSB");
    EXPECT_EQ(p.slot, PannelloPrecedenti::Slot::Doppio) << p.testo_slot.toStdString();
    EXPECT_EQ(pannello(log, "QA1AA", "40M", "cw").slot, PannelloPrecedenti::Slot::Doppio);
}

TEST(AggiungiQsoPannello, OrdineBandeSenzaDoppioni) {
    Lingua it("IT");
    const QsoList log = {
        qso("QA1AA", "20240101", "1200", "1.25m", "SSB"), qso("QA1AA", "20240102", "1200", "23cm", "FM"),
        qso("QA1AA", "20240103", "1200", "20M", "cw"),    qso("QA1AA", "20240104", "1200", "160m", "CW"),
        qso("QA1AA", "20240105", "1200", "20m", "FT8"),   qso("QA1AA", "20240106", "1200", "4m", ""),
        qso("QA1AA", "20240107", "1200", "", "SSB"),
    };
    const auto p = pannello(log, "QA1AA", "20m", "SSB");
    EXPECT_EQ(p.riepilogo, "Bande: 160m, 20m, 23cm, 1.25m, 4m\nModi: CW, FM, FT8, SSB");
    EXPECT_EQ(pannello({qso("QA1AA", "20240101", "1200", "", "")}, "QA1AA", "", "").riepilogo, "Bande: —\nModi: —");
}

TEST(AggiungiQsoPannello, RigaEMarchiDiConferma) {
    struct Caso {
        std::initializer_list<std::pair<QString, QString>> campi;
        const char* marchi;
    };
    const Caso casi[] = {
        {{}, ""},
        {{{"lotw_qsl_rcvd", "Y"}}, "[LoTW]"},
        {{{"lotw_qsl_rcvd", "v"}}, "[LoTW]"},
        {{{"lotw_qsl_rcvd", "N"}, {"lotw_qslrdate", "20240101"}}, ""},
        {{{"lotw_qslrdate", "20240101"}}, "[LoTW]"},
        {{{"lotw_qslrdate", "00000000"}}, ""},
        {{{"eqsl_qsl_rcvd", "Y"}}, "[eQSL]"},
        {{{"eqsl_qslrdate", "20240101"}}, "[eQSL]"},
        {{{"eqsl_qsl_rcvd", "R"}, {"eqsl_qslrdate", "20240101"}}, ""},
        {{{"qsl_rcvd", "Y"}}, "[QSL]"},
        {{{"qsl_rcvd", "N"}}, ""},
        {{{"qsl_rcvd", "Y"}, {"lotw_qsl_rcvd", "Y"}, {"eqsl_qsl_rcvd", "Y"}}, "[LoTW][eQSL][QSL]"},
    };
    for (const Caso& c : casi) {
        auto q = qso("QA1AA", "20240315", "1200", "20m", "SSB", c.campi);
        EXPECT_EQ(marchi_conferma(*q), c.marchi);
    }
    auto q = qso("QA1AA", "20240315", "1200", "20m", "SSB", {{"rst_sent", "59"}, {"qsl_rcvd", "Y"}});
    EXPECT_EQ(riga_precedente(*q), "15/03/24  20m  SSB   59/--  [QSL]");
    auto breve = qso("QA1AA", "2024", "1200", "160m", "OLIVIA");
    EXPECT_EQ(riga_precedente(*breve), "2024  160m OLIVIA --/--");
}

TEST(AggiungiQsoZone, PerNomeEPerNumero) {
    struct Caso {
        const char* paese;
        const char* dxcc;
        const char* cq;
        const char* itu;
    };
    const Caso casi[] = {
        {"Italy", "", "15", "28"},
        {"  italy ", "", "15", "28"},
        {"Fed. Rep. of Germany", "", "", ""},
        {"Fed. Rep. of Germany", "230", "14", "28"},
        {"Canary Is.", "029", "33", "36"},
        {"Nowhere", "", "", ""},
        {"Nowhere", "xx", "", ""},
        {"", "248", "", ""},
        {"United States of America", "291", "", ""},  // the entity has no single zone
    };
    for (const Caso& c : casi) {
        const auto [cq, itu] = _zone_da_paese(QString::fromLatin1(c.paese), QString::fromLatin1(c.dxcc));
        EXPECT_EQ(cq, c.cq) << c.paese;
        EXPECT_EQ(itu, c.itu) << c.paese;
    }
}

TEST(AggiungiQsoPaese, IlRiempimentoRiprendeSoloCiòCheHaScritto) {
    const CampiPaese germania{"Fed. Rep. of Germany", "14", "28"};
    const CampiPaese francia{"France", "14", "27"};
    const struct {
        const char* nome;
        CampiPaese ora, scritti;
        std::optional<CampiPaese> trovato;
        CampiPaese campi, tenuti;
    } casi[] = {
        {"first fill", {}, {}, germania, germania, germania},
        {"unknown prefix after its own fill", germania, germania, std::nullopt, {}, {}},
        {"unknown prefix, a zone typed over the fill", {"Fed. Rep. of Germany", "5", "28"}, germania, std::nullopt,
         {"", "5", ""}, {}},
        {"unknown prefix, everything typed", {"Germania", "5", "6"}, {}, std::nullopt, {"Germania", "5", "6"}, {}},
        {"another entity replaces its own zones", germania, germania, francia, francia, francia},
        {"another entity keeps a typed zone", {"Fed. Rep. of Germany", "99", ""}, germania, francia,
         {"France", "99", "27"}, {"France", "", "27"}},
        {"an entity without zones empties the fill's", germania, germania, CampiPaese{"Nowhere", "", ""},
         {"Nowhere", "", ""}, {"Nowhere", "", ""}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const RiempimentoPaese r = riempi_paese(c.ora, c.scritti, c.trovato);
        EXPECT_EQ(r.campi.country, c.campi.country);
        EXPECT_EQ(r.campi.cqz, c.campi.cqz);
        EXPECT_EQ(r.campi.ituz, c.campi.ituz);
        EXPECT_EQ(r.scritti.country, c.tenuti.country);
        EXPECT_EQ(r.scritti.cqz, c.tenuti.cqz);
        EXPECT_EQ(r.scritti.ituz, c.tenuti.ituz);
    }
}

TEST(AggiungiQsoSatellite, Esiti) {
    Lingua it("IT");
    const auto vuoto = verifica_satellite("  ", "");
    EXPECT_EQ(vuoto.tipo, EsitoSatellite::Tipo::Vuoto);
    EXPECT_TRUE(vuoto.stato.isEmpty());

    const auto rs = verifica_satellite("rs44", "");
    EXPECT_EQ(rs.tipo, EsitoSatellite::Tipo::Tabella);
    EXPECT_EQ(rs.nuovo_testo.value_or(""), "RS-44");
    EXPECT_EQ(rs.banda.value_or(""), "2m");
    EXPECT_EQ(rs.freq.value_or(""), "145.965");
    ASSERT_TRUE(rs.rx);
    EXPECT_EQ(rs.rx->dn_band, "70cm");
    EXPECT_EQ(rs.stato, "✓ RS-44 · V/U · Lineare");

    const auto ancora = verifica_satellite("RS-44", "rs-44");
    EXPECT_FALSE(ancora.nuovo_testo);
    EXPECT_FALSE(ancora.banda);
    EXPECT_FALSE(ancora.freq);
    EXPECT_TRUE(ancora.rx);

    const auto vecchio = verifica_satellite("vo52", "");
    EXPECT_EQ(vecchio.tipo, EsitoSatellite::Tipo::Noto);
    EXPECT_EQ(vecchio.nuovo_testo.value_or(""), "VO-52");
    EXPECT_EQ(vecchio.stato, "✓ VO-52 riconosciuto (2m)");
    EXPECT_EQ(vecchio.banda.value_or(""), "2m");
    EXPECT_EQ(vecchio.freq.value_or(""), _freq_da_banda("2m"));
    EXPECT_FALSE(vecchio.rx);
    EXPECT_FALSE(verifica_satellite("VO-52", "VO-52").banda);

    const auto ignoto = verifica_satellite("XX-99", "");
    EXPECT_EQ(ignoto.tipo, EsitoSatellite::Tipo::Sconosciuto);
    EXPECT_EQ(ignoto.stato, "⚠ Satellite non in elenco — verifica il nome");
    EXPECT_FALSE(ignoto.banda);
    EXPECT_FALSE(ignoto.rx);
}

TEST(AggiungiQsoRecord, OrdineDeiCampiCompletoEMinimo) {
    ModuloQso m;
    m.call = " qa1aa ";
    m.data = "20240102";
    m.ora = "123456";
    m.banda = "2m";
    m.freq = "145.965";
    m.modo = "ssb";
    m.sat = "rs-44";
    m.banda_rx = "70cm";
    m.freq_rx = "435.640";
    m.sat_mode = "v/u";
    m.locator = "jn45ab";
    m.country = "Italy";
    m.rst_tx = "59";
    m.rst_rx = "57";
    m.nome = "Mario";
    m.qth = "Roma";
    m.cqz = "15";
    m.ituz = "28";
    m.state = "RM";
    m.mio_call = "iz0zzz ";
    m.dettagli = "Station at JN61fv, 100 W";
    auto q = costruisci_qso(m);
    EXPECT_EQ(q->nomi(), QStringList({"call", "qso_date", "time_on", "band", "freq", "mode", "sat_name", "prop_mode",
                                      "band_rx", "freq_rx", "sat_mode", "gridsquare", "country", "rst_sent",
                                      "rst_rcvd", "name", "qth", "cqz", "ituz", "state", "station_callsign",
                                      "operator", "my_gridsquare"}));
    EXPECT_EQ(q->get(u"call"), "QA1AA");
    EXPECT_EQ(q->get(u"mode"), "SSB");
    EXPECT_EQ(q->get(u"sat_name"), "RS-44");
    EXPECT_EQ(q->get(u"sat_mode"), "V/U");
    EXPECT_EQ(q->get(u"gridsquare"), "JN45AB");
    EXPECT_EQ(q->get(u"station_callsign"), "IZ0ZZZ");
    EXPECT_EQ(q->get(u"my_gridsquare"), "JN61FV");
    EXPECT_FALSE(q->contiene(u"dxcc"));  // QA is not in the prefix table

    ModuloQso b;
    b.call = "IK2ABC";
    b.data = "2024";
    b.ora = "12";
    b.banda = "20m";
    b.modo = "cw";
    auto q2 = costruisci_qso(b);
    EXPECT_EQ(q2->nomi(), QStringList({"call", "qso_date", "time_on", "band", "mode", "rst_sent", "rst_rcvd"}));
    EXPECT_EQ(q2->get(u"time_on"), "12");

    b.country = "Italy";
    b.contest = true;
    b.contest_id = "TEST";
    b.stx = "001";
    b.srx = "005";
    auto q3 = costruisci_qso(b);
    EXPECT_EQ(q3->get(u"dxcc"), "248");
    EXPECT_EQ(q3->get(u"cont"), "EU");
    EXPECT_EQ(q3->nomi().mid(5), QStringList({"country", "dxcc", "cont", "rst_sent", "rst_rcvd", "contest_id", "stx", "srx"}));
    b.country = "Italia";  // typed by hand, not the match's name
    b.contest = false;
    auto q4 = costruisci_qso(b);
    EXPECT_EQ(q4->get(u"country"), "Italia");
    EXPECT_FALSE(q4->contiene(u"dxcc"));
    EXPECT_FALSE(q4->contiene(u"cont"));
    b.sat.clear();
    b.banda_rx = "70cm";  // no satellite: no downlink
    EXPECT_FALSE(costruisci_qso(b)->contiene(u"band_rx"));
}

TEST(AggiungiQsoRecord, InserimentoConESenzaFiltro) {
    QsoList log = {qso("A", "20240101", "1200", "20m", "SSB")};
    QsoList vista;
    bool mod = false;
    auto q = qso("B", "20200101", "0000", "20m", "SSB");
    inserisci_nel_log(log, vista, false, mod, q);
    EXPECT_TRUE(mod);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.last(), q);  // at the end, unsorted
    EXPECT_TRUE(vista.isEmpty());

    QsoList filtrati = {log[0]};
    inserisci_nel_log(log, filtrati, true, mod, qso("C", "", "", "", ""));
    EXPECT_EQ(filtrati.size(), 2);
    QsoList nessuno;  // a filter that matched nothing
    inserisci_nel_log(log, nessuno, true, mod, qso("D", "", "", "", ""));
    EXPECT_EQ(nessuno.size(), 1);
    EXPECT_EQ(log.size(), 4);
}
