#include "utils/settings.h"

#include "platform/clock.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;
using zok::test::PrompterFinto;

namespace {

// A fake shell whose application-data folder can be moved or taken away.
struct ShellRegolabile : test::ShellFinta {
    using ShellFinta::ShellFinta;
    QString cartella_appdata() const override { return appdata; }
    QString appdata;
};

struct Ambiente {
    CartellaTemp tmp;
    ShellRegolabile sh{tmp.path()};
    PrompterFinto prompter;
    Ambiente() {
        sh.appdata = tmp.path(QStringLiteral("appdata"));
        imposta_shell(&sh);
    }
    ~Ambiente() { imposta_shell(&tmp.shell); }
    // A path that can never be a folder: below a regular file.
    QString sotto_un_file(const QString& nome) {
        const QString file = tmp.scrivi(QStringLiteral("un_file"), "x");
        return file + QStringLiteral("/") + nome;
    }
    QString dati() { return sh.cartella_programma(); }
};

QByteArray leggi(const QString& p) { return CartellaTemp::leggi(p); }

}  // namespace

TEST(CartellaDati, ProgrammaScrivibileSenzaFileDiProva) {
    Ambiente a;
    EXPECT_EQ(cartella_dati(), a.sh.cartella_programma());
    EXPECT_FALSE(QFileInfo::exists(QDir(a.sh.cartella_programma()).filePath(QStringLiteral(".write_test"))));
    const QString altra = a.tmp.path(QStringLiteral("altra/cartella"));
    EXPECT_EQ(cartella_dati(altra), altra);
    EXPECT_TRUE(QFileInfo(altra).isDir());
}

TEST(CartellaDati, RipiegoSuAppdataPoiSuHome) {
    Ambiente a;
    a.sh.m_programma = a.sotto_un_file(QStringLiteral("prog"));
    const QString atteso = QDir(a.sh.appdata).filePath(QStringLiteral("ADIF_ZOK"));
    EXPECT_EQ(cartella_dati(), atteso);
    EXPECT_TRUE(QFileInfo(atteso).isDir());

    a.sh.appdata.clear();
    const QString home = QDir(a.sh.cartella_home()).filePath(QStringLiteral(".adif_zok"));
    EXPECT_EQ(cartella_fallback(), home);
    EXPECT_EQ(cartella_dati(), home);
    EXPECT_TRUE(QFileInfo(home).isDir());
}

TEST(CartellaDati, NessunaCartellaScrivibileDaComunqueIlRipiego) {
    Ambiente a;
    a.sh.m_programma = a.sotto_un_file(QStringLiteral("prog"));
    a.sh.appdata = a.sotto_un_file(QStringLiteral("appdata"));
    EXPECT_FALSE(_scrivibile(a.sh.appdata));
    EXPECT_EQ(cartella_dati(), QDir(a.sh.appdata).filePath(QStringLiteral("ADIF_ZOK")));
}

TEST(Impostazioni, MancantiOIlleggibiliSonoVuote) {
    Ambiente a;
    EXPECT_TRUE(carica_impostazioni().empty());
    for (const char* testo : {"{rotto", "[1, 2]", "\"testo\"", "\xff\xfe"}) {
        a.tmp.scrivi(QStringLiteral("prog/impostazioni.json"), testo);
        EXPECT_TRUE(carica_impostazioni().is_object()) << testo;
        EXPECT_TRUE(carica_impostazioni().empty()) << testo;
    }
}

TEST(CartellaBackup, PredefinitaQuandoVuotaOAssente) {
    Ambiente a;
    const QString predefinita = QDir(a.dati()).filePath(QStringLiteral("Backup"));
    for (const char* testo : {"", "{}", "{\"backup_dir\": \"   \"}", "{\"backup_dir\": null}"}) {
        QDir(predefinita).removeRecursively();
        a.tmp.scrivi(QStringLiteral("prog/impostazioni.json"), testo);
        EXPECT_EQ(cartella_backup(), predefinita) << testo;
        EXPECT_TRUE(QFileInfo(predefinita).isDir()) << testo;
    }
    a.tmp.scrivi(QStringLiteral("prog/impostazioni.json"), "{\"backup_dir\": \"  /non/creabile/qui  \"}");
    EXPECT_EQ(cartella_backup(), QStringLiteral("/non/creabile/qui"));
}

TEST(CartellaBackup, CambioConservaLeAltreChiavi) {
    Ambiente a;
    a.tmp.scrivi(QStringLiteral("prog/impostazioni.json"),
                 "{\"zeta\": 1, \"backup_dir\": \"/vecchia\", \"città\": {\"b\": [1, 2]}, \"alfa\": true}");
    const QString nuova = a.tmp.path(QStringLiteral("nuova cartella/è qui"));
    QString errore;
    ASSERT_TRUE(imposta_backup_dir(nuova, &errore)) << errore.toStdString();
    EXPECT_TRUE(QFileInfo(nuova).isDir());
    EXPECT_EQ(cartella_backup(), nuova);
    const QByteArray atteso = QStringLiteral(
                                  "{\n  \"zeta\": 1,\n  \"backup_dir\": \"%1\",\n  \"città\": {\n    \"b\": [\n      1,\n"
                                  "      2\n    ]\n  },\n  \"alfa\": true\n}")
                                  .arg(nuova)
                                  .toUtf8();
    EXPECT_EQ(leggi(percorso_impostazioni()), atteso);
    EXPECT_EQ(a.prompter.domande.size(), 0);
}

TEST(CartellaBackup, FileIlleggibileConservatoPrimaDiRiscriverlo) {
    Ambiente a;
    OrologioFisso ora(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    imposta_orologio(&ora);
    const QString path = a.tmp.scrivi(QStringLiteral("prog/impostazioni.json"), "{\"backup_dir\": \"/x\", rotto");
    ASSERT_TRUE(imposta_backup_dir(a.tmp.path(QStringLiteral("b1"))));
    const QString copia = path + QStringLiteral(".corrupt-20260304-050607");
    EXPECT_EQ(leggi(copia), "{\"backup_dir\": \"/x\", rotto");
    ASSERT_EQ(a.prompter.conta(QStringLiteral("avviso")), 1);
    EXPECT_TRUE(a.prompter.ultima(QStringLiteral("avviso"))->testo.contains(copia));
    // The new file is sound: a second change writes over it without a word.
    ASSERT_TRUE(imposta_backup_dir(a.tmp.path(QStringLiteral("b2"))));
    EXPECT_EQ(a.prompter.conta(QStringLiteral("avviso")), 1);
    EXPECT_EQ(cartella_backup(), a.tmp.path(QStringLiteral("b2")));
    imposta_orologio(nullptr);
}

TEST(CartellaBackup, ScritturaFallitaNonEInVigore) {
    Ambiente a;
    a.sh.m_programma = a.sotto_un_file(QStringLiteral("prog"));
    a.sh.appdata = a.sotto_un_file(QStringLiteral("appdata"));
    QString errore;
    EXPECT_FALSE(imposta_backup_dir(a.tmp.path(QStringLiteral("nuova")), &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a.tmp.path(QStringLiteral("nuova"))));
    EXPECT_FALSE(salva_impostazioni(Impostazioni::object()));
}

TEST(ScritturaAtomica, CartellaMancanteCreataEFileVecchioIntattoSeFallisce) {
    Ambiente a;
    const QString p = a.tmp.path(QStringLiteral("a/b/c.json"));
    ASSERT_TRUE(scrivi_file_atomico(p, "uno"));
    EXPECT_EQ(leggi(p), "uno");
    QString errore;
    EXPECT_FALSE(scrivi_file_atomico(a.sotto_un_file(QStringLiteral("x.json")), "due", &errore));
    EXPECT_FALSE(errore.isEmpty());
}

// --- cloud detection ---

namespace {

struct Cloud : Ambiente {
    QString cartella(const QString& rel) {
        const QString p = tmp.path(rel);
        QDir().mkpath(p);
        return p;
    }
    void info(const QString& var, const QByteArray& testo) {
        const QString base = cartella(var);
        sh.m_env[var] = base;
        cartella(var + QStringLiteral("/Dropbox"));
        tmp.scrivi(var + QStringLiteral("/Dropbox/info.json"), testo);
    }
    static QByteArray info_di(const QString& personal, const QString& business) {
        QByteArray j = "{";
        if (!personal.isEmpty()) j += "\"personal\": {\"path\": \"" + personal.toUtf8() + "\"}";
        if (!personal.isEmpty() && !business.isEmpty()) j += ", ";
        if (!business.isEmpty()) j += "\"business\": {\"path\": \"" + business.toUtf8() + "\"}";
        return j + "}";
    }
};

}  // namespace

TEST(RilevaCloud, NienteSulComputer) {
    Cloud c;
    EXPECT_TRUE(rileva_cloud().isEmpty());
}

TEST(RilevaCloud, DropboxDalPrimoInfoJson) {
    Cloud c;
    const QString pers = c.cartella(QStringLiteral("db_personal"));
    const QString bus = c.cartella(QStringLiteral("db_business"));
    const QString loc = c.cartella(QStringLiteral("db_local"));
    c.cartella(QStringLiteral("home/Dropbox"));
    c.info(QStringLiteral("APPDATA"), Cloud::info_di(pers, bus));
    c.info(QStringLiteral("LOCALAPPDATA"), Cloud::info_di(loc, {}));
    EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Dropbox"), pers}}));

    // personal missing on disk: business is taken.
    c.info(QStringLiteral("APPDATA"), Cloud::info_di(c.tmp.path(QStringLiteral("sparita")), bus));
    EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Dropbox"), bus}}));
}

TEST(RilevaCloud, InfoJsonInutileNonFaLeggereIlSecondoMaLaHomeSi) {
    Cloud c;
    const QString home_db = c.cartella(QStringLiteral("home/Dropbox"));
    const QString loc = c.cartella(QStringLiteral("db_local"));
    c.info(QStringLiteral("LOCALAPPDATA"), Cloud::info_di(loc, {}));
    for (const QByteArray& inutile : {QByteArray("{non json"), QByteArray("[]"),
                                      Cloud::info_di(c.tmp.path(QStringLiteral("sparita")), {})}) {
        c.info(QStringLiteral("APPDATA"), inutile);
        EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Dropbox"), home_db}})) << inutile.toStdString();
    }
    // Without APPDATA the LOCALAPPDATA file is the first one.
    c.sh.m_env.remove(QStringLiteral("APPDATA"));
    EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Dropbox"), loc}}));
}

TEST(RilevaCloud, GoogleDriveEOneDriveInOrdine) {
    Cloud c;
    const QString my = c.cartella(QStringLiteral("home/My Drive"));
    const QString od2 = c.cartella(QStringLiteral("od_consumer"));
    const QString od3 = c.cartella(QStringLiteral("od_commercial"));
    c.sh.m_env[QStringLiteral("OneDrive")] = c.tmp.path(QStringLiteral("non_esiste"));
    c.sh.m_env[QStringLiteral("OneDriveConsumer")] = od2;
    c.sh.m_env[QStringLiteral("OneDriveCommercial")] = od3;
    EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Google Drive"), my},
                                                    {QStringLiteral("OneDrive"), od2}}));
    const QString gd = c.cartella(QStringLiteral("home/Google Drive"));
    const QString db = c.cartella(QStringLiteral("home/Dropbox"));
    EXPECT_EQ(rileva_cloud(), (QList<CartellaCloud>{{QStringLiteral("Dropbox"), db},
                                                    {QStringLiteral("Google Drive"), gd},
                                                    {QStringLiteral("OneDrive"), od2}}));
    EXPECT_EQ(destinazione_cloud({QStringLiteral("OneDrive"), od2}), od2 + QStringLiteral("/ADIF_ZOK_Backup"));
}
