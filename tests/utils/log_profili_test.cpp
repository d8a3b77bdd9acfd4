#include "utils/log_profili.h"

#include "platform/clock.h"
#include "platform/data_protection.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;
using zok::test::PrompterFinto;

namespace {

struct Store {
    CartellaTemp tmp;
    PrompterFinto prompter;
    QString path = percorso_profili();
    QByteArray disco() const { return CartellaTemp::leggi(path); }
    Profili su_disco() const { return Profili::parse(disco().toStdString()); }
    void scrivi(const QByteArray& testo) const { tmp.scrivi(QStringLiteral("prog/adif_zok_profili.json"), testo); }
    // Another account on the same computer: a key of its own.
    void cambia_utente() const { QFile::remove(percorso_chiave_protezione()); }
};

const char* FILE_IN_CHIARO = R"({
  "Zeta": {
    "nome": "Zeta",
    "callsign": "IZ0ZZZ",
    "qrz_password": "segreto-qrz",
    "campo_futuro": {"x": [1, "è"]},
    "cloudlog_api_key": ""
  },
  "Alfa": {
    "nome": "Alfa",
    "qth": "Città di Castello",
    "lotw_password": "pw-lotw",
    "toolbar1_ordine": ["a", "b"]
  }
})";

}  // namespace

TEST(StoreProfili, PercorsoNellaCartellaDati) {
    CartellaTemp tmp;
    EXPECT_EQ(percorso_profili(), tmp.shell.cartella_programma() + QStringLiteral("/adif_zok_profili.json"));
    EXPECT_EQ(percorso_profili(tmp.path(QStringLiteral("x"))), tmp.path(QStringLiteral("x/adif_zok_profili.json")));
}

TEST(StoreProfili, MancanteVuotoOIlleggibileDaNessunProfilo) {
    Store s;
    EXPECT_TRUE(carica_profili(s.path).empty());
    EXPECT_FALSE(leggi_profili(s.path).illeggibile);
    for (const char* testo : {"", "  \n", "{}"}) {
        s.scrivi(testo);
        EXPECT_TRUE(carica_profili(s.path).empty()) << testo;
        EXPECT_FALSE(leggi_profili(s.path).illeggibile) << testo;
    }
    for (const char* testo : {"{\"A\": ", "[{\"nome\": \"A\"}]", "42", "{\"A\": \"\xff\"}"}) {
        s.scrivi(testo);
        EXPECT_TRUE(carica_profili(s.path).is_object()) << testo;
        EXPECT_TRUE(carica_profili(s.path).empty()) << testo;
        EXPECT_TRUE(leggi_profili(s.path).illeggibile) << testo;
    }
    EXPECT_EQ(s.prompter.domande.size(), 0);
}

TEST(StoreProfili, OrdineChiaviIgnoteEFormatoConservati) {
    Store s;
    Profili p = Profili::parse(R"({"Zeta": {"nome": "Zeta", "qth": "Forlì", "futuro": [1, {"b": null}]},
                                   "Alfa": {"nome": "Alfa", "default": true}})");
    ASSERT_TRUE(salva_profili(s.path, p));
    EXPECT_EQ(s.disco(), QByteArray(R"({
  "Zeta": {
    "nome": "Zeta",
    "qth": "Forlì",
    "futuro": [
      1,
      {
        "b": null
      }
    ]
  },
  "Alfa": {
    "nome": "Alfa",
    "default": true
  }
})"));
    EXPECT_EQ(carica_profili(s.path), p);
}

TEST(StoreProfili, CredenzialiInChiaroLetteERiscrittoProtette) {
    Store s;
    s.scrivi(FILE_IN_CHIARO);
    Profili p = carica_profili(s.path);
    EXPECT_EQ(p["Zeta"]["qrz_password"], "segreto-qrz");
    EXPECT_EQ(p["Alfa"]["lotw_password"], "pw-lotw");

    ASSERT_TRUE(salva_profili(s.path, p));
    const QByteArray disco = s.disco();
    EXPECT_FALSE(disco.contains("segreto-qrz"));
    EXPECT_FALSE(disco.contains("pw-lotw"));
    const Profili d = s.su_disco();
    EXPECT_TRUE(e_protetto(QString::fromStdString(d["Zeta"]["qrz_password"].get<std::string>())));
    EXPECT_EQ(d["Zeta"]["cloudlog_api_key"], "");  // empty stays empty
    EXPECT_EQ(d["Zeta"]["campo_futuro"], p["Zeta"]["campo_futuro"]);
    EXPECT_EQ(d["Alfa"]["qth"], "Città di Castello");
    EXPECT_EQ(carica_profili(s.path), p);  // handed out plain again

    // A value already protected is written as it is, never protected twice.
    const std::string protetto = d["Alfa"]["lotw_password"].get<std::string>();
    Profili grezzo = d;
    ASSERT_TRUE(salva_profili(s.path, grezzo));
    EXPECT_EQ(s.su_disco()["Alfa"]["lotw_password"], protetto);
}

TEST(StoreProfili, CredenzialiDiUnAltroUtenteLetteVuoteEConservate) {
    Store s;
    s.scrivi(FILE_IN_CHIARO);
    ASSERT_TRUE(salva_profili(s.path, carica_profili(s.path)));
    const Profili originale = s.su_disco();

    s.cambia_utente();
    Profili p = carica_profili(s.path);
    EXPECT_EQ(p["Zeta"]["qrz_password"], "");
    EXPECT_EQ(p["Alfa"]["lotw_password"], "");
    EXPECT_EQ(p["Zeta"]["callsign"], "IZ0ZZZ");

    // This account moves a toolbar button and sets a password of its own.
    p["Alfa"]["toolbar1_ordine"] = {"b", "a"};
    p["Zeta"]["cloudlog_api_key"] = "mia-chiave";
    ASSERT_TRUE(salva_profili(s.path, p));
    const Profili d = s.su_disco();
    EXPECT_EQ(d["Zeta"]["qrz_password"], originale["Zeta"]["qrz_password"]);
    EXPECT_EQ(d["Alfa"]["lotw_password"], originale["Alfa"]["lotw_password"]);
    EXPECT_EQ(carica_profili(s.path)["Zeta"]["cloudlog_api_key"], "mia-chiave");

    // A new value of its own replaces the unreadable one.
    p["Zeta"]["qrz_password"] = "nuova";
    ASSERT_TRUE(salva_profili(s.path, p));
    EXPECT_EQ(carica_profili(s.path)["Zeta"]["qrz_password"], "nuova");
}

TEST(StoreProfili, CancellareUnaPropriaCredenzialeLaCancella) {
    Store s;
    s.scrivi(FILE_IN_CHIARO);
    Profili p = carica_profili(s.path);
    ASSERT_TRUE(salva_profili(s.path, p));
    p["Zeta"]["qrz_password"] = "";
    ASSERT_TRUE(salva_profili(s.path, p));
    EXPECT_EQ(s.su_disco()["Zeta"]["qrz_password"], "");
}

namespace {
struct ProtezioneGuasta : ProtezioneDati {
    std::optional<QByteArray> proteggi(const QByteArray&) override { return std::nullopt; }
    std::optional<QByteArray> sproteggi(const QByteArray&) override { return std::nullopt; }
};
}  // namespace

TEST(StoreProfili, SenzaProtezioneNienteInChiaroEFileIntatto) {
    Store s;
    s.scrivi(FILE_IN_CHIARO);
    ProtezioneGuasta guasta;
    imposta_protezione_dati(&guasta);
    Profili p = carica_profili(s.path);
    p["Zeta"]["qrz_password"] = "nuovo-segreto";
    EXPECT_FALSE(salva_profili_o_segnala(nullptr, s.path, p));
    imposta_protezione_dati(nullptr);
    EXPECT_EQ(s.disco(), QByteArray(FILE_IN_CHIARO));
    ASSERT_EQ(s.prompter.conta(QStringLiteral("errore")), 1);
    const auto* e = s.prompter.ultima(QStringLiteral("errore"));
    EXPECT_EQ(e->titolo, "Errore");
    EXPECT_TRUE(e->testo.startsWith(QStringLiteral("Impossibile salvare profili:\n")));
    EXPECT_FALSE(e->testo.contains(QStringLiteral("segreto")));
}

TEST(StoreProfili, ScritturaFallitaSegnalata) {
    Store s;
    const QString file = s.tmp.scrivi(QStringLiteral("un_file"), "x");
    QString errore;
    EXPECT_FALSE(salva_profili(file + QStringLiteral("/adif_zok_profili.json"), Profili::object(), &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(salva_profili_o_segnala(nullptr, file + QStringLiteral("/p.json"), Profili::object()));
    EXPECT_EQ(s.prompter.conta(QStringLiteral("errore")), 1);
}

TEST(StoreProfili, FileIlleggibileConservatoUnaVoltaPrimaDellaScrittura) {
    Store s;
    OrologioFisso ora(QDateTime(QDate(2026, 12, 21), QTime(13, 45, 0), Qt::UTC));
    imposta_orologio(&ora);
    const QByteArray rotto = "{\"Casa\": {\"nome\": \"Casa\", \"qrz_password\": \"zokp1:abc\"";
    s.scrivi(rotto);
    EXPECT_TRUE(carica_profili(s.path).empty());  // the program starts with no profile

    Profili nuovo = Profili::parse(R"({"Nuovo": {"nome": "Nuovo"}})");
    ASSERT_TRUE(salva_profili(s.path, nuovo));
    const QString copia = s.path + QStringLiteral(".corrupt-20261221-134500");
    EXPECT_EQ(CartellaTemp::leggi(copia), rotto);
    EXPECT_EQ(carica_profili(s.path), nuovo);
    ASSERT_EQ(s.prompter.conta(QStringLiteral("avviso")), 1);
    EXPECT_TRUE(s.prompter.ultima(QStringLiteral("avviso"))->testo.contains(copia));

    ASSERT_TRUE(salva_profili(s.path, nuovo));
    EXPECT_EQ(s.prompter.conta(QStringLiteral("avviso")), 1);

    // A second unreadable file in the same second gets a name of its own.
    s.scrivi("rotto di nuovo");
    const EsitoScrittura e = scrivi_profili(s.path, nuovo);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.copia_illeggibile, copia + QStringLiteral("-2"));
    EXPECT_EQ(CartellaTemp::leggi(copia), rotto);
    imposta_orologio(nullptr);
}

TEST(StoreProfili, AggiornaSoloIlProfiloPresente) {
    Store s;
    s.scrivi(FILE_IN_CHIARO);
    const auto e = aggiorna_profilo(s.path, QStringLiteral("Alfa"), [](ProfileRecord& r) { r["tema"] = "Dark"; });
    ASSERT_TRUE(e && e->ok);
    const Profili p = carica_profili(s.path);
    EXPECT_EQ(p["Alfa"]["tema"], "Dark");
    EXPECT_EQ(p["Zeta"]["qrz_password"], "segreto-qrz");
    EXPECT_EQ(p.begin().key(), "Zeta");
    const QByteArray prima = s.disco();
    EXPECT_FALSE(aggiorna_profilo(s.path, QStringLiteral("Manca"), [](ProfileRecord& r) { r["x"] = 1; }));
    EXPECT_EQ(s.disco(), prima);
}

TEST(StoreProfili, ChiaviSensibili) {
    for (const char* k : {"cloudlog_api_key", "clublog_password", "clublog_api_key", "lotw_password", "eqsl_password",
                          "hamqth_password", "qrz_password", "qo100_api_key", "MY_APIKEY_X", "Password", "x_KEY"})
        EXPECT_TRUE(_profilo_e_sensibile(k)) << k;
    for (const char* k : {"clublog_email", "lotw_username", "key", "keyboard", "_keys", "qo100_my_grid", "monkey"})
        EXPECT_FALSE(_profilo_e_sensibile(k)) << k;
}

TEST(StoreProfili, LoggerOEditor) {
    struct Caso {
        const char* json;
        bool logger;
    };
    for (const Caso& c : {Caso{R"({"tipo": "  LoGgEr "})", true}, Caso{R"({"tipo": "Editor", "log_path": "/a.adi"})", false},
                          Caso{R"({"log_path": " /a.adi "})", true}, Caso{R"({"log_path": "   "})", false},
                          Caso{R"({"tipo": "", "log_path": "/a.adi"})", true}, Caso{R"({"tipo": "altro"})", false},
                          Caso{"{}", false}, Caso{"null", false}})
        EXPECT_EQ(e_logger(ProfileRecord::parse(c.json)), c.logger) << c.json;
}

TEST(StoreProfili, MigrazioneUnaVoltaSola) {
    CartellaTemp tmp;
    const QString vecchio = tmp.scrivi(QStringLiteral("home/.adif_zok_profili.json"), "{\"A\": {}}");
    const QDateTime quando(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
    {
        QFile f(vecchio);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    const QString nuovo = tmp.path(QStringLiteral("dati/nuova/adif_zok_profili.json"));
    EXPECT_TRUE(migra_profili(nuovo));
    EXPECT_EQ(CartellaTemp::leggi(nuovo), "{\"A\": {}}");
    EXPECT_EQ(QFileInfo(nuovo).lastModified().toUTC(), quando);

    tmp.scrivi(QStringLiteral("home/.adif_zok_profili.json"), "{\"B\": {}}");
    EXPECT_FALSE(migra_profili(nuovo));
    EXPECT_EQ(CartellaTemp::leggi(nuovo), "{\"A\": {}}");
    EXPECT_EQ(CartellaTemp::leggi(vecchio), "{\"B\": {}}");

    EXPECT_FALSE(migra_profili(tmp.path(QStringLiteral("altro.json")), tmp.path(QStringLiteral("manca.json"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.path(QStringLiteral("altro.json"))));
    const QString file = tmp.scrivi(QStringLiteral("un_file"), "x");
    EXPECT_FALSE(migra_profili(file + QStringLiteral("/p.json"), vecchio));
}

TEST(StoreProfili, NomeUnivoco) {
    const QSet<QString> nomi = {QStringLiteral("Home"), QStringLiteral("Home (copia)"), QStringLiteral("Home (copia 2)")};
    EXPECT_EQ(_nome_univoco(QStringLiteral("Home"), nomi), "Home (copia 3)");
    EXPECT_EQ(_nome_univoco(QStringLiteral("Home (copia)"), nomi), "Home (copia) (copia)");
    EXPECT_EQ(_nome_univoco(QStringLiteral("Base"), nomi), "Base (copia)");
}

TEST(StoreProfili, ClonaProfilo) {
    const Profili p = Profili::parse(R"j({
        "Home": {"nome": "Home", "tipo": "Logger", "log_path": "/log.adi", "last_qsl": "2024-01-01",
                 "default": true, "qrz_password": "pw", "altro": [1]},
        "Home (copia)": {"nome": "Home (copia)"},
        "Home (copia 2)": {"nome": "Home (copia 2)"},
        "Portatile": {"nome": "Portatile"}})j");
    auto [m, nome] = clona_profilo(p, QStringLiteral("Home"));
    EXPECT_EQ(nome, "Home (copia 3)");
    EXPECT_EQ(std::prev(m.end()).key(), "Home (copia 3)");
    const ProfileRecord& c = m["Home (copia 3)"];
    EXPECT_EQ(c["nome"], "Home (copia 3)");
    EXPECT_EQ(c["log_path"], "");
    EXPECT_EQ(c["last_qsl"], "");
    EXPECT_EQ(c["tipo"], "Logger");
    EXPECT_EQ(c["default"], true);
    EXPECT_EQ(c["qrz_password"], "pw");
    EXPECT_EQ(c["altro"], p["Home"]["altro"]);
    EXPECT_EQ(m["Home"], p["Home"]);  // the source is untouched

    EXPECT_EQ(clona_profilo(p, QStringLiteral("Home"), QStringLiteral("Nuovo")).second, "Nuovo");
    EXPECT_EQ(clona_profilo(p, QStringLiteral("Home"), QStringLiteral("Portatile")).second, "Portatile (copia)");
    EXPECT_EQ(clona_profilo(p, QStringLiteral("Home (copia)")).second, "Home (copia) (copia)");
    EXPECT_THROW(clona_profilo(p, QStringLiteral("Manca")), std::out_of_range);

    // From a list of records: keyed by trimmed name, nameless left out, the later one wins in place.
    const auto lista = nlohmann::ordered_json::parse(
        R"([{"nome": " A ", "v": 1}, {"v": 2}, {"nome": "B"}, {"nome": "A", "v": 3}])");
    const Profili d = _profili_dict(lista);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.begin().key(), "A");
    EXPECT_EQ(d["A"]["v"], 3);
    EXPECT_EQ(clona_profilo(lista, QStringLiteral("B")).second, "B (copia)");
}

TEST(StoreProfili, AssicuraCampi) {
    ProfileRecord r = ProfileRecord::parse(R"({"nome": "X", "log_path": "/a"})");
    assicura_campi(r);
    EXPECT_EQ(r, ProfileRecord::parse(R"({"nome": "X", "log_path": "/a", "last_qsl": ""})"));
}
