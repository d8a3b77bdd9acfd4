// DX cluster client rules: node table, grammars, reader protocol, commands,
// options, worked index and marks, band map geometry, tuning values.
#include "net/dxcluster.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::dxcluster;
using json = nlohmann::ordered_json;

namespace {
const QDateTime kAdesso(QDate(2026, 12, 26), QTime(9, 7), Qt::UTC);
}

TEST(DxClusterNodi, TabellaPredefinita) {
    const auto& s = server_predefiniti();
    ASSERT_EQ(s.size(), 23u);
    std::map<int, int> porte;
    QSet<QString> etichette;
    for (const Nodo& n : s) {
        ++porte[n.porta];
        etichette.insert(n.etichetta);
        EXPECT_FALSE(n.host.isEmpty());
    }
    EXPECT_EQ(etichette.size(), 23);
    EXPECT_EQ(porte, (std::map<int, int>{{8000, 8}, {7300, 8}, {7373, 5}, {7000, 1}, {9001, 1}}));
}

TEST(DxClusterNodi, UtenteSostituisceOAccoda) {
    const QString primo = server_predefiniti()[0].etichetta;
    json p = json::parse(R"({"callsign":"IK1ABC","dxc_server_custom":{
        "Mio":["mio.example.org",7300],
        ")" + primo.toStdString() + R"(":["altro.example.org",23],
        "Rotto":["solo host"],
        "Strano":"testo"}})");
    const auto custom = carica_server_custom(p);
    ASSERT_EQ(custom.size(), 2u);
    const auto tutti = tutti_server(custom);
    ASSERT_EQ(tutti.size(), 24u);
    EXPECT_EQ(tutti[0], (Nodo{primo, "altro.example.org", 23}));
    EXPECT_EQ(tutti.back(), (Nodo{"Mio", "mio.example.org", 7300}));
    EXPECT_EQ(server_iniziale(tutti, "Mio"), "Mio");
    EXPECT_EQ(server_iniziale(tutti, "Sparito"), primo);

    // Round trip through the stored form.
    json q = json::object();
    q["dxc_server_custom"] = server_custom_json(custom);
    EXPECT_EQ(carica_server_custom(q), custom);
}

TEST(DxClusterNodi, PortaNonNumericaScartaTutti) {
    const json p = json::parse(
        R"({"dxc_server_custom":{"A":["a.example.org",7300],"B":["b.example.org","x73"]}})");
    EXPECT_TRUE(carica_server_custom(p).empty());
    EXPECT_EQ(tutti_server(carica_server_custom(p)).size(), 23u);
    EXPECT_TRUE(carica_server_custom(json::parse(R"({"dxc_server_custom":[1,2]})")).empty());
    EXPECT_TRUE(carica_server_custom(json::object()).empty());
}

TEST(DxClusterNodi, DialogoNuovoNodo) {
    struct Caso {
        const char *nome, *host, *porta;
        EsitoNodoNuovo esito;
    } casi[] = {
        {" Mio ", " h.example.org ", " 7300 ", EsitoNodoNuovo::Ok},
        {"", "h", "7300", EsitoNodoNuovo::DatiMancanti},
        {"Mio", "  ", "7300", EsitoNodoNuovo::DatiMancanti},
        {"Mio", "h", "", EsitoNodoNuovo::DatiMancanti},
        {"Mio", "h", "73a", EsitoNodoNuovo::PortaInvalida},
        {"Mio", "h", "7300.5", EsitoNodoNuovo::PortaInvalida},
    };
    for (const auto& c : casi) {
        Nodo n;
        EXPECT_EQ(valida_nodo_nuovo(c.nome, c.host, c.porta, &n), c.esito) << c.nome << c.porta;
        if (c.esito == EsitoNodoNuovo::Ok) EXPECT_EQ(n, (Nodo{"Mio", "h.example.org", 7300}));
    }
    std::vector<Nodo> custom{{"Mio", "a", 1}};
    metti_server_custom(custom, {"Mio", "b", 2});
    metti_server_custom(custom, {"Tuo", "c", 3});
    EXPECT_EQ(custom, (std::vector<Nodo>{{"Mio", "b", 2}, {"Tuo", "c", 3}}));
}

TEST(DxClusterBande, BordiEBuchi) {
    struct Caso {
        double khz;
        const char* banda;
    } casi[] = {
        {1800, "160M"},  {2000, "160M"},   {2000.1, "?"},     {3500, "80M"},   {5357, "60M"},
        {7074, "40M"},   {10150, "30M"},   {14074.0, "20M"},  {14350, "20M"},  {14350.1, "?"},
        {18000, "?"},    {18068, "17M"},   {21450, "15M"},    {24890, "12M"},  {28000, "10M"},
        {29700, "10M"},  {50313, "6M"},    {144300, "2M"},    {432100, "70CM"},
        {1296000, "23CM"}, {0, "?"},       {-14074, "?"},     {1799.9, "?"},
    };
    for (const auto& c : casi) EXPECT_EQ(freq_to_banda(c.khz), c.banda) << c.khz;
    EXPECT_EQ(bande_filtro().size(), 14);
    for (const QString& b : bande_filtro()) EXPECT_TRUE(intervallo_banda(b)) << b.toStdString();
}

TEST(DxClusterModi, OrdineEParole) {
    struct Caso {
        const char *commento, *modo;
    } casi[] = {
        {"ft8 -12 dB", "FT8"},   {"CW up FT8", "FT8"},  {"CW and SSB", "CW"},
        {"tnx qso", ""},          {"", ""},              {"hamburger", "AM"},
        {"NFM repeater", "FM"},  {"AM FM", "AM"},       {"msk144 meteor", "MSK144"},
        {"RTTY contest", "RTTY"}, {"PSK31", "PSK"},      {"JT65A", "JT65"},
        {"SSTV pic", "SSTV"},    {"FT4 and FT8", "FT8"},
    };
    for (const auto& c : casi) EXPECT_EQ(deduci_modo(c.commento), c.modo) << c.commento;
}

TEST(DxClusterGrammatica, RigheDxDe) {
    struct Caso {
        const char* riga;
        bool spot;
        DxSpot atteso;
    } casi[] = {
        {"DX de IK1ABC:     14074.0  K1XYZ        FT8 -12dB                     1234Z", true,
         {"12:34", "K1XYZ", "14074.0", "20M", "FT8", "IK1ABC", "FT8 -12dB"}},
        {"DX de ik1abc-#:  7012.5 ja1zzz cw 599 0912", true,
         {"09:12", "JA1ZZZ", "7012.5", "40M", "CW", "IK1ABC-#", "cw 599"}},
        {"DX de W1AW::: 18000 VP8/G3ABC  QSX up 5   2301Z   ", true,
         {"23:01", "VP8/G3ABC", "18000", "?", "", "W1AW", "QSX up 5"}},
        // No time at the end: the current UTC time, the whole rest is the comment.
        {"DX de EA4XX: 50313 CT1ZZZ FT8 1234Z JN45", true,
         {"09:07", "CT1ZZZ", "50313", "6M", "FT8", "EA4XX", "FT8 1234Z JN45"}},
        // A tab after the spotter is a blank like the others.
        {"DX de IK1ABC:\t14074.0\tK1XYZ\tFT8 -12dB\t1234Z", true,
         {"12:34", "K1XYZ", "14074.0", "20M", "FT8", "IK1ABC", "FT8 -12dB"}},
        {"DX de IK1ABC\t14074.0 K1XYZ FT8 1234Z", true, {"12:34", "K1XYZ", "14074.0", "20M", "FT8", "IK1ABC", "FT8"}},
        {"DX de EA4XX 5357 G4ABC ", false, {}},  // nothing after the call
        {"DX de EA4XX: 14.0.74 K1ABC ssb 1200Z", false, {}},
        {"DX de EA4XX: abc K1ABC ssb 1200Z", false, {}},
        {"DX de : 14074 K1ABC ssb 1200Z", false, {}},
        {"DX de", false, {}},
    };
    for (const auto& c : casi) {
        const auto r = parse_riga(c.riga, kAdesso);
        if (!c.spot) {
            EXPECT_EQ(r.tipo, RigaAnalizzata::Tipo::Niente) << c.riga;
            continue;
        }
        ASSERT_EQ(r.tipo, RigaAnalizzata::Tipo::Spot) << c.riga;
        EXPECT_EQ(r.spot, c.atteso) << c.riga << " -> " << r.spot.utc.toStdString() << "|"
                                    << r.spot.spotter.toStdString() << "|"
                                    << r.spot.commento.toStdString();
    }
}

TEST(DxClusterGrammatica, RigheTabella) {
    struct Caso {
        const char* riga;
        bool spot;
        DxSpot atteso;
    } casi[] = {
        {"  14074.0  K1XYZ       26-Dec-2026 1234Z  FT8 loud <IK1ABC>", true,
         {"12:34", "K1XYZ", "14074.0", "20M", "FT8", "IK1ABC", "FT8 loud"}},
        {"7012.5 ja1zzz 6-Dec-26 0912 cw   ", true,
         {"09:12", "JA1ZZZ", "7012.5", "40M", "CW", "", "cw"}},
        {"3505 OH2XX 1-jan-2026 0000Z  <W1AW>  ", true,
         {"00:00", "OH2XX", "3505", "80M", "", "W1AW", ""}},
        {"14074.0  K1XYZ  26-Dec-2026 1234Z", false, {}},  // ends after the time
        {"14074.0  K1XYZ  26-12-2026 1234Z x", false, {}},
        {"14.0.74  K1XYZ  26-Dec-2026 1234Z x", false, {}},
        {"login: ", false, {}},
        {"", false, {}},
    };
    for (const auto& c : casi) {
        const auto s = parse_tabella(c.riga);
        EXPECT_EQ(s.has_value(), c.spot) << c.riga;
        if (s && c.spot) EXPECT_EQ(*s, c.atteso) << c.riga;
        // Reached through the line grammar as well.
        const auto r = parse_riga(c.riga, kAdesso);
        EXPECT_EQ(r.tipo == RigaAnalizzata::Tipo::Spot, c.spot) << c.riga;
    }
}

TEST(DxClusterGrammatica, Annunci) {
    struct Caso {
        const char* riga;
        bool annuncio;
    } casi[] = {
        {"WWV de W0MU <18>:   SFI=150, A=5, K=2, No Storms", true},
        {"wcy de DK0WCY-1 <21> : K=3 expK=2 A=10 R=80 SFI=160", true},
        {"WX de IK1ABC: rain", true},
        {"WWV 12 Dec", true},
        {"To ALL de IK1ABC: hello", true},
        {"IK1ABC: something to local users", true},
        {"aurora warning", true},
        {"Sunspot count high", true},
        {"IK1ABC de IZ2XYZ: ciao", true},
        {"de IK1ABC de IZ2XYZ : ciao", true},
        {"de IK1ABC: ciao", true},
        {"IK1ABC : ciao a tutti", true},
        {"K1A: x", true},
        {"LOGIN: x", false},
        {"Callsign: x", false},
        {"ERROR: bad command", false},
        {"USERS: 12", false},
        {"IK1ABC:nospace", false},
        {"AB: ok", false},  // run too short
        {"WWV", false},     // under five characters
        {"    ", false},
        {"Please enter your call:", false},
        {"14074.0  K1XYZ  26-Dec-2026 1234Z x", false},
    };
    for (const auto& c : casi) EXPECT_EQ(e_annuncio(c.riga), c.annuncio) << c.riga;

    EXPECT_EQ(pulisci_annuncio("  WWV  de\tW0MU   <18>:\r\n  SFI=150  "),
              "WWV de W0MU <18>: SFI=150");
    EXPECT_EQ(pulisci_annuncio(QString(300, u'x')).size(), 200);
    const auto r = parse_riga("  to all de IK1ABC:   hello   world", kAdesso);
    EXPECT_EQ(r.tipo, RigaAnalizzata::Tipo::Annuncio);
    EXPECT_EQ(r.annuncio, "to all de IK1ABC: hello world");
}

TEST(DxClusterComandi, UltimiSpot) {
    struct Caso {
        const char *n, *filtro, *cmd;
    } casi[] = {
        {"10", "", "SH/DX 10"},         {"20", "ik*", "SH/DX 20 IK"},
        {"150", "", "SH/DX 99"},        {"0", "", "SH/DX 1"},
        {"-5", "", "SH/DX 1"},          {"abc", "", "SH/DX 10"},
        {"12.5", "", "SH/DX 10"},       {" 30 ", " k1abc ", "SH/DX 30 K1ABC"},
        {"10", "IK*,DL?", "SH/DX 10"},  {"10", "IK*, ,", "SH/DX 10 IK"},
        {"10", "*?*", "SH/DX 10"},      {"10", ",,", "SH/DX 10"},
    };
    for (const auto& c : casi) EXPECT_EQ(cmd_ultimi(c.n, c.filtro), c.cmd) << c.n << c.filtro;
}

TEST(DxClusterComandi, ByteSulFilo) {
    EXPECT_EQ(riga_comando(cmd_spot("14074.0", "K1XYZ", "FT8 loud")),
              QByteArray("DX 14074.0 K1XYZ FT8 loud\r\n"));
    EXPECT_EQ(riga_comando(cmd_spot("14074.0", "K1XYZ", "")), QByteArray("DX 14074.0 K1XYZ\r\n"));
    EXPECT_EQ(riga_comando("IK1ÀBC"), QByteArray("IK1\xC3\x80" "BC\r\n"));
    EXPECT_EQ(riga_comando("sh/dx\r\nbye"), QByteArray("sh/dx  bye\r\n"));
}

TEST(DxClusterComandi, RitardiRiconnessione) {
    const int attesi[] = {5, 10, 20, 30, 30, 30};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(ritardo_riconnessione(k), attesi[k - 1]) << k;
    EXPECT_EQ(ritardo_riconnessione(1000), 30);
}

TEST(DxClusterLettore, PromptSenzaFineRigaFaPartireIlLogin) {
    ProtocolloLettore p(0);
    auto e = p.ricevi("Welcome to the node\r\nlogin: ", 100);
    EXPECT_TRUE(e.invia_login);
    EXPECT_EQ(e.righe, QStringList{"Welcome to the node"});
    // The prompt line, once ended, is parsed like any other line.
    e = p.ricevi("IK1ABC\r\nHello IK1ABC\n", 200);
    EXPECT_FALSE(e.invia_login);
    EXPECT_EQ(e.righe, (QStringList{"login: IK1ABC", "Hello IK1ABC"}));
    EXPECT_FALSE(p.scadenza_lettura(99999));
    EXPECT_FALSE(p.richiesta_dovuta(1600));
    EXPECT_TRUE(p.richiesta_dovuta(1601));
    EXPECT_FALSE(p.richiesta_dovuta(5000));
}

TEST(DxClusterLettore, TreInneschiUnSoloLogin) {
    struct Caso {
        const char* nome;
        QList<QByteArray> pezzi;
        bool per_scadenza;
    } casi[] = {
        {"coda", {"Please enter your call: "}, false},
        {"riga", {"Enter your callsign\n"}, false},
        {"riga a pezzi", {"Your ca", "ll please\r", "\n"}, false},
        {"scadenza", {"Welcome\r\n"}, true},
    };
    for (const auto& c : casi) {
        ProtocolloLettore p(1000);
        int login = 0;
        qint64 t = 1000;
        for (const QByteArray& b : c.pezzi) login += p.ricevi(b, t += 10).invia_login;
        EXPECT_EQ(login, c.per_scadenza ? 0 : 1) << c.nome;
        EXPECT_FALSE(p.scadenza_lettura(4000)) << c.nome;  // not yet past 3 s
        const bool scad = p.scadenza_lettura(4001);
        EXPECT_EQ(scad, c.per_scadenza) << c.nome;
        login += scad;
        // Later prompts never send it again.
        login += p.ricevi("login: \nyour call\n", 5000).invia_login;
        login += p.scadenza_lettura(9000);
        EXPECT_EQ(login, 1) << c.nome;
    }
}

TEST(DxClusterLettore, RigaPromptNonAnalizzataEUtf8Sostituito) {
    ProtocolloLettore p(0);
    auto e = p.ricevi("WWV de W0MU: SFI=150\nlogin please\n\xff\xfe bad\r\n", 10);
    EXPECT_TRUE(e.invia_login);
    ASSERT_EQ(e.righe.size(), 2);
    EXPECT_EQ(e.righe[0], "WWV de W0MU: SFI=150");
    EXPECT_TRUE(e.righe[1].contains(QChar(0xFFFD)));
}

TEST(DxClusterLettore, RigaSenzaFineLimitata) {
    ProtocolloLettore p(0);
    p.ricevi("login: \n", 0);
    const QByteArray blocco(4096, 'x');
    for (int i = 0; i < 40; ++i) p.ricevi(blocco, i);
    EXPECT_LE(p.in_attesa(), ProtocolloLettore::kMaxRigaAperta + 4096);
    // Dropped up to the next line end; the lines after it come through.
    const auto e = p.ricevi(blocco + "tail\nDX de A1B: 14074 K1X FT8 1200Z\n", 50);
    EXPECT_EQ(e.righe, QStringList{"DX de A1B: 14074 K1X FT8 1200Z"});
    EXPECT_EQ(p.in_attesa(), 0);
}

TEST(DxClusterOpzioni, DefaultCaricamentoEGiro) {
    const Opzioni def;
    EXPECT_EQ(carica_opzioni(json::object()), def);
    EXPECT_EQ(carica_opzioni(json::parse(R"({"dxc_opzioni":"rotto"})")), def);

    const json p = json::parse(R"({"callsign":"X","dxc_opzioni":{
        "evidenzia_nuovi":1,"evidenzia_slot":false,"notifica_dxcc":"","suono_dxcc":true,
        "autostart":"yes","filtro_modo":"CW","filtro_call":"IK*","n_last_spot":25,
        "filtri_banda":["6M","20M","4M"],"server":"Mio"}})");
    const Opzioni o = carica_opzioni(p);
    EXPECT_TRUE(o.evidenzia_nuovi);
    EXPECT_FALSE(o.evidenzia_slot);
    EXPECT_FALSE(o.notifica_dxcc);
    EXPECT_TRUE(o.autostart);
    EXPECT_TRUE(o.auto_riconnetti);  // absent keeps its default
    EXPECT_EQ(o.filtro_modo, "CW");
    EXPECT_EQ(o.n_last_spot, "25");
    EXPECT_EQ(o.filtri_banda, (QStringList{"20M", "6M", "4M"}));
    EXPECT_EQ(o.server, "Mio");

    const json j = opzioni_json(o);
    EXPECT_EQ(j.size(), 14u);
    EXPECT_EQ(j.begin().key(), "evidenzia_nuovi");
    EXPECT_TRUE(j["filtri_banda"].is_array());
    json q = json::object();
    q["dxc_opzioni"] = j;
    EXPECT_EQ(carica_opzioni(q), o);
}

TEST(DxClusterOpzioni, FiltriDiVisualizzazione) {
    const DxSpot cw{"12:00", "IK1ABC", "7012", "40M", "CW", "W1AW", ""};
    const DxSpot ignoto{"12:00", "DL1ABC", "18000", "?", "", "W1AW", ""};
    struct Caso {
        QStringList bande;
        const char* modo;
        const char* call;
        bool cw, ignoto;
    } casi[] = {
        {{}, "Tutti", "", true, true},
        {{}, "All", "", true, true},  // saved from the English interface
        {{"40M"}, "Tutti", "", true, false},
        {{"20M"}, "Tutti", "", false, false},
        {{"?"}, "Tutti", "", false, true},
        {{}, "CW", "", true, false},
        {{}, "cw", "", false, false},
        {{}, "Tutti", " ik* ", true, false},
        {{}, "Tutti", "DL", false, true},
        {{}, "Tutti", "K1,DL1?BC", false, true},
    };
    for (const auto& c : casi) {
        Opzioni o;
        o.filtri_banda = c.bande;
        o.filtro_modo = c.modo;
        o.filtro_call = c.call;
        EXPECT_EQ(spot_visibile(cw, o), c.cw) << c.modo << c.call;
        EXPECT_EQ(spot_visibile(ignoto, o), c.ignoto) << c.modo << c.call;
    }
}

TEST(DxClusterLavorati, Prefisso) {
    struct Caso {
        const char *call, *pre;
    } casi[] = {
        {"ik1abc", "IK"}, {"K1ABC", "K"},   {"4X1AB", "4X"},  {"3DA0XX", "3DA"},
        {"9A1A", "9A"},   {"2E0ABC", "2E"}, {"ABCDE", "AB"},  {"K/W1AW", "K/"},
        {"X", "X"},       {"", ""},         {"1A0KM", "1A"},  {"ABCD1", "AB"},
    };
    for (const auto& c : casi) EXPECT_EQ(prefisso(c.call), c.pre) << c.call;
}

// The worked index follows the log record by record: a record added again
// (edited in place) moves its band and mode, a removed record takes its
// prefix away with the last of its records.
namespace {
QsoPtr qso_lavorato(const char* call, const char* banda, const char* modo) {
    return nuovo_qso({{"call", call}, {"band", banda}, {"mode", modo}});
}
}  // namespace

TEST(DxClusterLavorati, IndiceSegueIlLog) {
    QsoList log = {qso_lavorato("IK1ABC", "20m", "SSB"), qso_lavorato("IK2XYZ", "40m", "CW"),
                   qso_lavorato("JA1ZZZ", "20m", "FT8")};
    IndiceLavorati ind = carica_dxcc_log(log);
    EXPECT_EQ(ind.prefissi, (QSet<QString>{"IK", "JA"}));
    log[1]->set(u"band", QStringLiteral("20m"));
    ind.aggiungi(*log[1]);
    EXPECT_EQ(ind.entita["IK"].bande, (QSet<QString>{"20m"}));
    EXPECT_EQ(ind.entita["IK"].modi, (QSet<QString>{"SSB", "CW"}));
    ind.rimuovi(log[0].get());
    EXPECT_EQ(ind.entita["IK"].modi, (QSet<QString>{"CW"}));
    EXPECT_EQ(ind.entita["IK"].bande, (QSet<QString>{"20m"}));
    ind.rimuovi(log[1].get());
    EXPECT_EQ(ind.prefissi, (QSet<QString>{"JA"}));
    EXPECT_FALSE(ind.entita.contains("IK"));
    const QsoPtr nuovo = qso_lavorato("IK3AAA", "15m", "");
    ind.aggiungi(*nuovo);
    Opzioni o;
    o.evidenzia_nuovi = true;
    EXPECT_EQ(marca_di(ind, "IK1ABC", "15M", "", o), Marca::Nessuna);
    EXPECT_EQ(marca_di(ind, "IK1ABC", "20M", "", o), Marca::NuovoSlot);
    EXPECT_EQ(marca_di(ind, "VK2AA", "20M", "", o), Marca::NuovoDxcc);
}

TEST(DxClusterLavorati, MatchCall) {
    struct Caso {
        const char *call, *pat;
        bool esito;
    } casi[] = {
        {"ik1abc", "IK", true},    {"IK1ABC", "ik*", true},    {"IK1ABC", "*ABC", true},
        {"IK1ABC", "*AB", false},  {"IK1ABC", "IK?ABC", true}, {"IK1ABC", "IK?AB", false},
        {"IK1ABC", "DL, IK1", true}, {"IK1ABC", "DL,,", false}, {"IK1ABC", "", false},
        {"IK1ABC", "K1", false},   {"IK1ABC", "*", true},      {"IK1[A]BC", "IK1[A]*", true},
        {"IK1ABC", "I*K*C", true},
    };
    for (const auto& c : casi) EXPECT_EQ(match_call(c.call, c.pat), c.esito) << c.call << c.pat;
    EXPECT_EQ(watch_list(" ik*, ,DL1ABC,"), (QStringList{"IK*", "DL1ABC"}));
}

TEST(DxClusterLavorati, MarcheENotificheUnaVolta) {
    const QsoList log = {
        nuovo_qso({{"call", "IK1ABC"}, {"band", " 20m "}, {"mode", "ssb"}}),
        nuovo_qso({{"call", "IK2XYZ"}, {"band", "40M"}, {"mode", "CW"}}),
        nuovo_qso({{"call", ""}, {"band", "10m"}}),
    };
    IndiceLavorati ind = carica_dxcc_log(log);
    EXPECT_EQ(ind.prefissi, (QSet<QString>{"IK"}));
    EXPECT_EQ(ind.entita["IK"].bande, (QSet<QString>{"20m", "40m"}));
    EXPECT_EQ(ind.entita["IK"].modi, (QSet<QString>{"SSB", "CW"}));

    Opzioni o;
    o.evidenzia_nuovi = true;
    struct Caso {
        DxSpot spot;
        Marca marca;
        bool notifica;
    } casi[] = {
        {{"", "IK3AAA", "14200", "20M", "SSB", "", ""}, Marca::Nessuna, false},
        {{"", "IK3AAA", "14074", "20M", "FT8", "", ""}, Marca::NuovoSlot, false},
        {{"", "IK3AAA", "7074", "15M", "", "", ""}, Marca::NuovoSlot, false},
        {{"", "IK3AAA", "18000", "?", "CW", "", ""}, Marca::NuovoSlot, false},
        {{"", "JA1ZZZ", "14074", "20M", "FT8", "", ""}, Marca::NuovoDxcc, true},
        {{"", "JA2ZZZ", "14010", "20M", "CW", "", ""}, Marca::NuovoDxcc, false},
        {{"", "JA2ZZZ", "7010", "40M", "CW", "", ""}, Marca::NuovoDxcc, true},
    };
    for (const auto& c : casi) {
        const auto e = marca_spot(ind, c.spot, o);
        EXPECT_EQ(e.marca, c.marca) << c.spot.dx.toStdString() << c.spot.banda.toStdString();
        EXPECT_EQ(e.notifica, c.notifica) << c.spot.dx.toStdString();
    }
    Opzioni spento;
    spento.evidenzia_slot = false;
    EXPECT_EQ(marca_spot(ind, casi[1].spot, spento).marca, Marca::Nessuna);
    Opzioni solo_slot;  // defaults: slot on, new off
    const auto e = marca_spot(ind, {"", "VK2AAA", "14074", "20M", "FT8", "", ""}, solo_slot);
    EXPECT_EQ(e.marca, Marca::Nessuna);
    EXPECT_FALSE(e.notifica);
}

TEST(DxClusterBandmap, VociInvecchiamentoEPotatura) {
    Bandmap bm;
    VoceBandmap v;
    ASSERT_TRUE(voce_da_spot({"12:00", "K1ABC", "14074.5", "20M", "FT8", "", ""}, Marca::NuovoSlot,
                             1000, &v));
    EXPECT_EQ(v.status, "slot");
    EXPECT_DOUBLE_EQ(v.freq_khz, 14074.5);
    bm[chiave_bandmap(v.dx, v.banda)] = v;
    ASSERT_TRUE(voce_da_spot({"12:01", "K1ABC", "14076", "20M", "FT8", "", ""}, Marca::Nessuna,
                             1100, &v));
    bm[chiave_bandmap(v.dx, v.banda)] = v;  // same call and band replaces
    ASSERT_TRUE(voce_da_spot({"12:01", "K1ABC", "7074", "40M", "", "", ""}, Marca::NuovoDxcc,
                             1000, &v));
    bm[chiave_bandmap(v.dx, v.banda)] = v;
    EXPECT_EQ(bm.size(), 2u);
    EXPECT_EQ(bm.at("K1ABC|20M").freq_khz, 14076);
    EXPECT_FALSE(voce_da_spot({"", "X", "abc", "?", "", "", ""}, Marca::Nessuna, 0, &v));

    const auto g = geometria_bandmap(0);
    EXPECT_EQ(disegno_voce(g, 0, bm.at("K1ABC|40M"), 1000 + 2376).fondo, QColor("#2e9e5b"));
    EXPECT_EQ(disegno_voce(g, 0, bm.at("K1ABC|40M"), 1000 + 2377).fondo, QColor("#141b24"));
    EXPECT_EQ(disegno_voce(g, 0, bm.at("K1ABC|40M"), 1000 + 2377).colore_testo, QColor("#6b7787"));
    pota_bandmap(bm, 1000 + 3600);
    EXPECT_EQ(bm.size(), 2u);
    pota_bandmap(bm, 1000 + 3601);
    EXPECT_EQ(bm.size(), 1u);
    EXPECT_TRUE(bm.count("K1ABC|20M"));
}

// The band's entries by frequency follow every replacement and removal; an
// hour's pruning drops by age, however the entries arrived.
TEST(DxClusterBandmap, IndiciPerFrequenzaEPerEta) {
    Bandmap bm;
    auto voce = [](const char* dx, double khz, const char* banda, qint64 ts) {
        return VoceBandmap{QString::fromLatin1(dx), khz, QString::fromLatin1(banda), "", "", ts, "norm"};
    };
    auto calls = [&](const char* banda) {
        QStringList out;
        for (const auto& [khz, voce] : bm.della_banda(QString::fromLatin1(banda))) out << voce->second.dx;
        return out;
    };
    bm["A1A|20M"] = voce("A1A", 14070, "20M", 100);
    bm["B2B|20M"] = voce("B2B", 14010, "20M", 300);
    bm["C3C|20M"] = voce("C3C", 14200, "20M", 200);
    bm["D4D|40M"] = voce("D4D", 7020, "40M", 50);
    EXPECT_EQ(calls("20M"), QStringList({"B2B", "A1A", "C3C"}));
    bm["A1A|20M"] = voce("A1A", 14300, "20M", 4000);  // moved up the band, and newer
    EXPECT_EQ(calls("20M"), QStringList({"B2B", "C3C", "A1A"}));
    EXPECT_EQ(bm.size(), 4u);
    bm.pota(3651);  // older than an hour: D4D (50); B2B (300) and C3C (200) stay
    EXPECT_EQ(calls("40M"), QStringList());
    EXPECT_EQ(bm.size(), 3u);
    bm.pota(3900);  // C3C (200) goes; B2B (300) is an hour old to the second and stays
    EXPECT_EQ(calls("20M"), QStringList({"B2B", "A1A"}));
    bm.pota(3901);
    EXPECT_EQ(calls("20M"), QStringList({"A1A"}));
    EXPECT_EQ(bm.size(), 1u);
    bm.togli("A1A|20M");
    EXPECT_TRUE(bm.empty());
    EXPECT_TRUE(bm.della_banda("20M").empty());
}

TEST(DxClusterBandmap, Geometria) {
    EXPECT_EQ(bandmap_bande({}), bande_filtro());
    EXPECT_EQ(bandmap_bande({"6M", "20M", "4M"}), (QStringList{"20M", "6M"}));
    EXPECT_TRUE(bandmap_bande({"4M"}).isEmpty());

    const auto g = geometria_bandmap(720);
    EXPECT_EQ(g.altezza_plot, 672);
    EXPECT_EQ(geometria_bandmap(100).altezza, 320);
    struct Caso {
        int indice;
        const char* banda;
        double khz;
        QRect box;
        const char* etichetta;
    } casi[] = {
        {0, "20M", 14000, QRect(6, 34 + 672 - 10, 160, 20), "K1ABC 14000"},
        {1, "20M", 14350, QRect(174, 34 - 10, 160, 20), "K1ABC 14350"},
        {2, "20M", 14175, QRect(342, 34 + 672 - 336 - 10, 160, 20), "K1ABC 14175"},
        {0, "20M", 13000, QRect(6, 34 + 672 - 10, 160, 20), "K1ABC 13000"},  // clamped
        {0, "40M", 7074.5, QRect(6, 34 + 672 - int(74.5 / 300 * 672) - 10, 160, 20),
         "K1ABC 7074"},  // half to even
    };
    for (const auto& c : casi) {
        VoceBandmap v{"K1ABC", c.khz, c.banda, "", "", 0, "norm"};
        const auto d = disegno_voce(g, c.indice, v, 0);
        EXPECT_EQ(d.box, c.box) << c.khz;
        EXPECT_EQ(d.testo, QPoint(d.box.left() + 4, d.box.top() + 10));
        EXPECT_EQ(d.etichetta, c.etichetta);
        EXPECT_EQ(d.fondo, QColor("#243141"));
    }
    const auto scala = scala_banda(g, *intervallo_banda("40M"));
    ASSERT_EQ(scala.size(), 7u);
    EXPECT_EQ(scala.front(), (std::pair<int, QString>{706, "7.000"}));
    EXPECT_EQ(scala[3], (std::pair<int, QString>{370, "7.150"}));
    EXPECT_EQ(scala.back(), (std::pair<int, QString>{34, "7.300"}));
}

TEST(DxClusterSintonia, HzEMhz) {
    struct Caso {
        const char* khz;
        std::optional<qint64> hz;
    } casi[] = {
        {"7074.0005", 7074000}, {"7074.0015", 7074002}, {"7074.00051", 7074001},
        {"7074.0025", 7074002}, {"14074", 14074000},    {"14074.", 14074000},
        {".5", 500},            {" 7074.1 ", 7074100},  {"7074.0004999", 7074000},
        {"abc", std::nullopt},  {"", std::nullopt},     {"1.2.3", std::nullopt},
        {"1e4", 10000000},
    };
    for (const auto& c : casi) EXPECT_EQ(khz_a_hz(c.khz), c.hz) << c.khz;

    struct CasoMhz {
        const char *khz, *mhz;
    } mhz[] = {{"14074.0", "14.074"}, {"7000", "7"}, {"144300.25", "144.30025"},
               {"1296000", "1296"}, {"0.5", "0.0005"}};
    for (const auto& c : mhz) EXPECT_EQ(khz_a_mhz_testo(c.khz), QString(c.mhz)) << c.khz;
    EXPECT_FALSE(khz_a_mhz_testo("x"));
}
