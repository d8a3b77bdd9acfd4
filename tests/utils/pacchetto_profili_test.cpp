// The export package, the recognition and merge of an import, the default
// mark, and the title and badge of a profile.
#include "utils/pacchetto_profili.h"

#include "support/fake_prompter.h"
#include "support/json_python.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zok;
using json = nlohmann::ordered_json;

namespace {

std::vector<std::string> chiavi(const json& o) {
    std::vector<std::string> r;
    for (auto it = o.begin(); it != o.end(); ++it) r.push_back(it.key());
    return r;
}

const char* TUTTE_LE_CREDENZIALI[] = {"cloudlog_api_key", "clublog_password", "clublog_api_key", "lotw_password",
                                      "eqsl_password",    "hamqth_password",  "qrz_password",    "qo100_api_key",
                                      "cluster_Password", "servizio_apikey",  "hmac_key"};

Profili due_profili() {
    Profili p = Profili::object();
    p["Zeta"] = {{"nome", "Zeta"}, {"callsign", "IZ0ZZZ"}, {"qth", "Città"}};
    for (const char* k : TUTTE_LE_CREDENZIALI) p["Zeta"][k] = std::string("v-") + k;
    p["Zeta"]["toolbar1_ordine"] = {"apri_adif"};
    p["Alfa"] = {{"callsign", "IK1ABC"}, {"default", true}};
    return p;
}

}  // namespace

TEST(PacchettoProfili, ChiaviInOrdineECredenzialiSoloSeChieste) {
    const QDateTime quando(QDate(2026, 3, 5), QTime(14, 7, 31));
    for (bool con : {true, false}) {
        const json p = pacchetto_profili(due_profili(), con, quando);
        EXPECT_EQ(chiavi(p), (std::vector<std::string>{"_adif_zok_export", "tipo", "versione", "data",
                                                       "con_credenziali", "profili"}));
        EXPECT_EQ(p["_adif_zok_export"], true);
        EXPECT_EQ(p["tipo"], "profili");
        EXPECT_EQ(p["versione"], "2.6");
        EXPECT_EQ(p["data"], "2026-03-05 14:07");
        EXPECT_EQ(p["con_credenziali"], con);
        EXPECT_EQ(chiavi(p["profili"]), (std::vector<std::string>{"Zeta", "Alfa"}));
        const json& z = p["profili"]["Zeta"];
        for (const char* k : TUTTE_LE_CREDENZIALI) {
            EXPECT_EQ(z.contains(k), con) << k;
            if (con) EXPECT_EQ(z[k], std::string("v-") + k);
        }
        EXPECT_EQ(chiavi(z).front(), "nome");
        EXPECT_EQ(z["qth"], "Città");
        EXPECT_EQ(z["toolbar1_ordine"], json::array({"apri_adif"}));
    }
    EXPECT_EQ(nome_file_esportazione(quando), "adif_zok_profili_20260305.json");
}

TEST(PacchettoProfili, ScritturaLettaDaPythonEModoSoloProprietario) {
    test::CartellaTemp tmp;
    const QDateTime quando(QDate(2026, 1, 2), QTime(9, 5));
    for (bool con : {true, false}) {
        const QString path = tmp.path(con ? "con.json" : "senza.json");
        // A file already there, readable by all, is replaced by an owner-only one.
        tmp.scrivi(QFileInfo(path).fileName(), "{}");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                        QFileDevice::ReadGroup);
        QString errore;
        ASSERT_TRUE(scrivi_pacchetto(path, pacchetto_profili(due_profili(), con, quando), &errore)) << errore.toStdString();
        const auto py = test::leggi_con_python(path, {"profili", "Zeta"});
        ASSERT_TRUE(py) << "python3 could not read the package";
        EXPECT_TRUE(py->stessa_impaginazione);
        EXPECT_EQ(py->chiavi, (QStringList{"_adif_zok_export", "tipo", "versione", "data", "con_credenziali", "profili"}));
        EXPECT_EQ(py->chiavi_interne.contains("qrz_password"), con);
        EXPECT_EQ(py->chiavi_interne.first(), "nome");
        const auto perm = QFileInfo(path).permissions();
        const bool altri = perm & (QFileDevice::ReadOther | QFileDevice::ReadGroup);
        if (con) {
            EXPECT_FALSE(altri);
            EXPECT_TRUE(perm & QFileDevice::ReadOwner);
        }
    }
}

TEST(ImportProfili, RiconoscimentoDelContenuto) {
    struct Caso {
        const char* testo;
        FormaImport forma;
        std::vector<std::string> nomi;
    };
    const Caso casi[] = {
        {R"({"_adif_zok_export": true, "profili": {"A": {"callsign": "K1A"}, "B": 5, "C": {}}})", FormaImport::Pacchetto,
         {"A", "C"}},
        {R"({"profili": {}})", FormaImport::Pacchetto, {}},
        {R"({"Casa": {"callsign": "K1A"}, "Mobile": {"callsign": "K1A/M"}})", FormaImport::FileProfili,
         {"Casa", "Mobile"}},
        {R"([{"callsign": "K1A"}])", FormaImport::NonRiconosciuta, {}},
        {R"({"Casa": {"callsign": "K1A"}, "versione": "2.6"})", FormaImport::NonRiconosciuta, {}},
        {R"({"profili": ["A"], "Casa": {}})", FormaImport::NonRiconosciuta, {}},
        {R"({})", FormaImport::NonRiconosciuta, {}},
        {R"("testo")", FormaImport::NonRiconosciuta, {}},
    };
    for (const Caso& c : casi) {
        const ContenutoImport r = riconosci_import(json::parse(c.testo));
        EXPECT_EQ(r.forma, c.forma) << c.testo;
        EXPECT_EQ(chiavi(r.profili), c.nomi) << c.testo;
    }
}

TEST(ImportProfili, CredenzialiProtetteTornanoInChiaro) {
    test::CartellaTemp tmp;
    test::PrompterFinto prompt;
    const QString path = percorso_profili();
    ASSERT_TRUE(salva_profili(path, due_profili()));
    const json su_disco = json::parse(test::CartellaTemp::leggi(path).toStdString());
    ASSERT_NE(su_disco["Zeta"]["qrz_password"], "v-qrz_password");  // protected at rest
    const ContenutoImport r = riconosci_import(su_disco);
    EXPECT_EQ(r.forma, FormaImport::FileProfili);
    EXPECT_EQ(r.profili["Zeta"]["qrz_password"], "v-qrz_password");
    EXPECT_EQ(r.profili["Zeta"]["clublog_password"], "v-clublog_password");
}

TEST(ImportProfili, UnioneSovrascriviOSaltaDoppioni) {
    const json esistenti = json::parse(R"({"A": {"nome": "A", "qth": "vecchio"}, "B": {"nome": "B"}})");
    const json importati = json::parse(R"({"B": {"qth": "nuovo"}, "C": {"nome": "Cx"}, "A": {"qth": "nuovo"}, "D": {"nome": ""}})");
    EXPECT_EQ(nomi_in_conflitto(esistenti, importati), (QStringList{"B", "A"}));
    {
        json p = esistenti;
        EXPECT_EQ(unisci_import(p, importati, false), 4);
        EXPECT_EQ(chiavi(p), (std::vector<std::string>{"A", "B", "C", "D"}));  // replaced ones keep their place
        EXPECT_EQ(p["A"]["qth"], "nuovo");
        EXPECT_EQ(p["A"]["nome"], "A");  // a record without a name takes its key
        EXPECT_EQ(p["C"]["nome"], "Cx");
        EXPECT_EQ(p["D"]["nome"], "D");
    }
    {
        json p = esistenti;
        EXPECT_EQ(unisci_import(p, importati, true), 2);
        EXPECT_EQ(p["A"]["qth"], "vecchio");
        EXPECT_EQ(chiavi(p), (std::vector<std::string>{"A", "B", "C", "D"}));
    }
    {
        json p = esistenti;
        EXPECT_EQ(unisci_import(p, json::parse(R"({"A": {}, "B": {}})"), true), 0);
        EXPECT_EQ(p, esistenti);
    }
}

TEST(ImportProfili, TestoDellaDomandaSuiDoppioni) {
    EXPECT_TRUE(testo_conflitto_import({"A", "B"}).startsWith("2 profili hanno un nome già presente (A, B).\n\n• Sì  → "));
    const QString sette = testo_conflitto_import({"1", "2", "3", "4", "5", "6", "7"});
    EXPECT_TRUE(sette.startsWith("7 profili hanno un nome già presente (1, 2, 3, 4, 5…).")) << sette.toStdString();
    EXPECT_TRUE(sette.endsWith("• Annulla → non importare nulla"));
}

TEST(DefaultProfilo, UnoSoloSegnato) {
    json p = json::parse(R"({"A": {"default": true}, "B": {}, "C": {"default": true}})");
    segna_default(p, "B");
    EXPECT_EQ(p["A"]["default"], false);
    EXPECT_EQ(p["B"]["default"], true);
    EXPECT_EQ(p["C"]["default"], false);
}

TEST(TitoloModalita, NomeMostratoEColoriDelBadge) {
    struct Caso {
        const char* record;  // nullptr: reading failed
        const char* attivo;
        const char* titolo;
        const char* badge;
        const char* colore;
        const char* sfondo;
    };
    const Caso casi[] = {
        {R"({"callsign": "IK1ABC", "tipo": "Logger"})", "Casa", "ADIF ZOK 2.6  ·  Casa  —  LOGGER", "● LOGGER",
         "#ffffff", "#1f7a4d"},
        {R"({"callsign": "IK1ABC", "log_path": "/x.adi"})", "", "ADIF ZOK 2.6  ·  IK1ABC  —  LOGGER", "● LOGGER",
         "#ffffff", "#1f7a4d"},
        {R"({"callsign": "IK1ABC", "tipo": "Editor", "log_path": "/x.adi"})", "", "ADIF ZOK 2.6  ·  IK1ABC  —  EDITOR",
         "● EDITOR", "#e8edf2", "#4A5568"},
        {R"({})", "", "ADIF ZOK 2.6  ·  QD4TLV  —  EDITOR", "● EDITOR", "#e8edf2", "#4A5568"},
        {nullptr, "Casa", "ADIF ZOK 2.6  ·  Casa  —  EDITOR", "● EDITOR", "#e8edf2", "#4A5568"},
    };
    for (const Caso& c : casi) {
        const std::optional<ProfileRecord> r = c.record ? std::optional(json::parse(c.record)) : std::nullopt;
        const TitoloModalita t = titolo_modalita(r, QString::fromUtf8(c.attivo));
        EXPECT_EQ(t.titolo, QString::fromUtf8(c.titolo));
        EXPECT_EQ(t.badge, QString::fromUtf8(c.badge));
        EXPECT_EQ(t.colore, c.colore);
        EXPECT_EQ(t.sfondo, c.sfondo);
    }
}

TEST(ImportProfili, ProfonditaContataFuoriDalleStringhe) {
    struct Caso {
        const char* testo;
        int profondita;
    } casi[] = {
        {R"("solo testo")", 0},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"({"a": "[[[[{{{{"})", 1},
        {R"({"a": "virgolette \" e [[[ dentro", "b": [[]]})", 3},
        {R"({"a": "barra \\", "b": [[]]})", 3},
        {R"(]]]]{"a": 1})", 1},
    };
    for (const Caso& c : casi) EXPECT_EQ(profondita_json(c.testo, 100), c.profondita) << c.testo;
    // Counting stops past the limit.
    EXPECT_EQ(profondita_json(QByteArray(1000, '['), 32), 33);
}

// A package whose values nest `livelli` deep below one profile's key.
QByteArray pacchetto_annidato(int livelli) {
    QByteArray b = R"({"_adif_zok_export": true, "tipo": "profili", "profili": {"Fondo": {"callsign": "QA1AA", "x": )";
    b += QByteArray(livelli, '[') + "1" + QByteArray(livelli, ']');
    b += "}}}";
    return b;
}

TEST(ImportProfili, FileTroppoProfondiOTroppoGrandiRifiutati) {
    test::CartellaTemp tmp;
    struct Caso {
        const char* nome;
        QByteArray testo;
        const char* motivo;  // empty: read
    } casi[] = {
        {"profondità 10", pacchetto_annidato(10), ""},
        {"profondità 1.000", pacchetto_annidato(1000), "annidati oltre 32 livelli"},
        {"profondità 100.000", pacchetto_annidato(100000), "annidati oltre 32 livelli"},
        {"50 MB", QByteArray(R"({"profili": {"Grande": {"nome_op": ")") + QByteArray(50 * 1024 * 1024, 'x') + "\"}}}",
         "il file è di 50.0 MB"},
        {"JSON rotto", QByteArray(R"({"profili": {"A": {"qrz_password": "segreto"})"), "JSON non valido (byte"},
    };
    for (const Caso& c : casi) {
        const LetturaImportProfili r = leggi_file_import_profili(tmp.scrivi("imp.json", c.testo));
        if (*c.motivo == 0) {
            ASSERT_TRUE(r.dati) << c.nome << ": " << r.errore.toStdString();
            EXPECT_EQ(riconosci_import(*r.dati).profili["Fondo"]["callsign"], "QA1AA") << c.nome;
            continue;
        }
        EXPECT_FALSE(r.dati) << c.nome;
        EXPECT_TRUE(r.errore.contains(QString::fromUtf8(c.motivo))) << c.nome << ": " << r.errore.toStdString();
        EXPECT_TRUE(r.errore.size() < 200) << c.nome;  // no text of the file in it
        EXPECT_FALSE(r.errore.contains("segreto")) << c.nome;
    }
    EXPECT_FALSE(leggi_file_import_profili(tmp.path("manca.json")).dati);
}
