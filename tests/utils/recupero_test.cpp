#include "utils/recupero.h"

#include "utils/area_log.h"
#include "utils/contest.h"
#include "utils/scrittura_atomica.h"
#include "support/qso_util.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;
using zok::test::chiamate;

namespace {

QsoPtr contatto(const char* call, const char* ora) {
    return nuovo_qso({{"call", call}, {"qso_date", "20240314"}, {"time_on", ora}, {"band", "20m"}, {"mode", "FT8"},
                      {"name", QStringLiteral("José Müller")}, {"comment", QStringLiteral("riga 1\nriga 2 <tag>")}});
}

QStringList file_in(const QString& cartella) {
    return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(Recupero, OgniLogHaIlSuoFileEQuelloSenzaFileUnoSolo) {
    const QString c = QStringLiteral("/backup");
    const QString a = file_recupero(c, QStringLiteral("/logs/casa.adi"));
    EXPECT_EQ(QFileInfo(a).path(), c);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("recupero_casa_")));
    EXPECT_EQ(a, file_recupero(c, QStringLiteral("/logs/./casa.adi")));  // one log, one file
    EXPECT_NE(a, file_recupero(c, QStringLiteral("/altri/casa.adi")));    // same name elsewhere
    EXPECT_NE(a, file_recupero(c, QStringLiteral("/logs/casa.adif")));
    // A merged or new log has no folder: one recovery file serves every such log.
    EXPECT_EQ(file_recupero(c, QString()), QStringLiteral("/backup/recupero_nuovo_log.adi"));
    EXPECT_EQ(file_recupero(c, QStringLiteral("MERGED_20240314.adif")), file_recupero(c, QString()));
    EXPECT_TRUE(QFileInfo(file_recupero(c, QStringLiteral("/l/日本 ☃.adi"))).fileName().startsWith("recupero_"));
}

// What comes back is what was logged, field by field, in order.
TEST(Recupero, IRecordTornanoCampoPerCampo) {
    CartellaTemp tmp;
    const QString log = tmp.path(QStringLiteral("casa.adi"));
    const QString f = file_recupero(tmp.path(QStringLiteral("Backup")), log);
    const QsoList scritti = {contatto("DL1ABC", "1200"), contatto("EA8/DL1ABC/P", "1201")};
    ASSERT_TRUE(aggiungi_a_recupero(f, log, {scritti[0]}));
    ASSERT_TRUE(aggiungi_a_recupero(f, log, {scritti[1]}));
    const LetturaRecupero r = leggi_recupero(f, log);
    EXPECT_EQ(r.stato, LetturaRecupero::Stato::Valido);
    EXPECT_EQ(r.percorso_log, QDir::cleanPath(log));
    EXPECT_FALSE(r.ultimo_tagliato);
    ASSERT_EQ(r.qsos.size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(r.qsos[i]->coppie(), scritti[i]->coppie()) << i;
}

// The states a recovery file can be found in after a crash, a disk fault or a mix-up.
TEST(Recupero, StatiDelFile) {
    CartellaTemp tmp;
    const QString log = tmp.path(QStringLiteral("casa.adi"));
    const QString f = file_recupero(tmp.path(), log);
    ASSERT_TRUE(aggiungi_a_recupero(f, log, {contatto("K1A", "1200")}));
    const QByteArray uno = CartellaTemp::leggi(f);
    ASSERT_TRUE(aggiungi_a_recupero(f, QStringLiteral("/altro/log.adi"), {contatto("K1B", "1201")}));
    const QByteArray due = CartellaTemp::leggi(f);
    const qsizetype inizio_secondo = uno.size();
    const QByteArray solo_intestazione = uno.left(uno.indexOf("<CALL"));

    struct Caso {
        const char* nome;
        QByteArray dati;  // empty: no file
        LetturaRecupero::Stato stato;
        QStringList chiamate;
        bool tagliato;
    } casi[] = {
        {"assente", {}, LetturaRecupero::Stato::Assente, {}, false},
        {"solo intestazione", solo_intestazione, LetturaRecupero::Stato::Valido, {}, false},
        {"un record", uno, LetturaRecupero::Stato::Valido, {"K1A"}, false},
        {"due record", due, LetturaRecupero::Stato::Valido, {"K1A", "K1B"}, false},
        {"ultimo tagliato", due.left(inizio_secondo + 12), LetturaRecupero::Stato::Valido, {"K1A"}, true},
        {"ultimo senza EOR", due.left(due.lastIndexOf("<EOR>")), LetturaRecupero::Stato::Valido, {"K1A"}, true},
        {"file estraneo", "questo non è un file di recupero\n", LetturaRecupero::Stato::Danneggiato, {}, false},
        {"record illeggibile", uno.left(uno.indexOf("<CALL")) + "<CALL:9>K1<EOR>\n", LetturaRecupero::Stato::Danneggiato,
         {}, false},
        {"non UTF-8", uno + "\xff\xfe<EOR>\n", LetturaRecupero::Stato::Danneggiato, {}, false},
    };
    for (const Caso& c : casi) {
        QFile::remove(f);
        if (!c.dati.isEmpty()) tmp.scrivi(QFileInfo(f).fileName(), c.dati);
        const LetturaRecupero r = leggi_recupero(f, log);
        EXPECT_EQ(r.stato, c.stato) << c.nome;
        EXPECT_EQ(chiamate(r.qsos), c.chiamate) << c.nome;
        EXPECT_EQ(r.ultimo_tagliato, c.tagliato) << c.nome;
        if (c.stato == LetturaRecupero::Stato::Danneggiato) EXPECT_FALSE(r.errore.isEmpty()) << c.nome;
    }
    // Another log's file under this log's name.
    QFile::remove(f);
    ASSERT_TRUE(aggiungi_a_recupero(f, QStringLiteral("/altro/log.adi"), {contatto("K1C", "1202")}));
    EXPECT_EQ(leggi_recupero(f, log).stato, LetturaRecupero::Stato::AltroLog);
    EXPECT_EQ(leggi_recupero(f, QStringLiteral("/altro/log.adi")).stato, LetturaRecupero::Stato::Valido);
    EXPECT_EQ(leggi_recupero(f, QString()).stato, LetturaRecupero::Stato::AltroLog);
}

TEST(Recupero, DaRecuperareSoloCioCheIlLogNonHa) {
    const QsoList log = {contatto("K1A", "1200"), contatto("K1B", "1201")};
    const QsoList file = {contatto("K1A", "120000"), contatto("K1C", "1202"), contatto("K1C", "1202"),
                          contatto("K1D", "1203")};
    EXPECT_EQ(chiamate(qso_da_recuperare(log, file)), QStringList({"K1C", "K1D"}));
}

TEST(Recupero, MettereDaParteNonCancellaMai) {
    CartellaTemp tmp;
    const QString f = tmp.scrivi(QStringLiteral("recupero_x.adi"), "dati");
    const QString uno = metti_da_parte(f);
    ASSERT_FALSE(uno.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_EQ(CartellaTemp::leggi(uno), QByteArray("dati"));
    tmp.scrivi(QStringLiteral("recupero_x.adi"), "altri");
    const QString due = metti_da_parte(f);  // the same second: a name of its own
    ASSERT_FALSE(due.isEmpty());
    EXPECT_NE(uno, due);
    EXPECT_EQ(CartellaTemp::leggi(uno), QByteArray("dati"));
    EXPECT_EQ(CartellaTemp::leggi(due), QByteArray("altri"));
    // What is set aside is not a recovery file any more.
    EXPECT_TRUE(recuperi_in_cartella(tmp.path()).isEmpty());
}

// The follower writes what is logged, not what is read or imported, and
// empties the file when the whole log is saved or its changes are given up.
TEST(Recupero, IlGiornaleSegueLArea) {
    CartellaTemp tmp;
    const QString backup = tmp.path(QStringLiteral("Backup"));
    AreaLog area;
    GiornaleRecupero g(area, [&] { return QStringList{backup}; });
    area.apri({contatto("OLD", "0900")}, tmp.path(QStringLiteral("casa.adi")));
    const QString f = g.file_corrente();
    area.aggiungi({contatto("IMP", "1000")}, false);  // an import
    EXPECT_FALSE(QFileInfo::exists(f));
    area.aggiungi({contatto("K1A", "1200")}, true);
    area.aggiungi({contatto("K1B", "1201")}, true);
    EXPECT_EQ(chiamate(leggi_recupero(f).qsos), QStringList({"K1A", "K1B"}));
    area.segna_salvato(tmp.path(QStringLiteral("copia.adi")));
    EXPECT_FALSE(QFileInfo::exists(f));
    area.aggiungi({contatto("K1C", "1202")}, true);
    EXPECT_TRUE(QFileInfo::exists(f));
    area.scarta_modifiche();
    EXPECT_FALSE(QFileInfo::exists(f));

    // A new log with no file writes the recovery file of such logs.
    area.apri({}, QString());
    area.aggiungi({contatto("K1D", "1203")}, true);
    EXPECT_EQ(g.file_corrente(), file_recupero(backup, QString()));
    EXPECT_EQ(chiamate(leggi_recupero(g.file_corrente()).qsos), QStringList({"K1D"}));
}

// A save that gives the log another file (the whole log written onto the
// profile's official log) leaves nothing behind under the old name: neither a
// new log's file nor the file of the log that was open. Another log opened
// without a save keeps its file.
TEST(Recupero, UnSalvataggioSuUnAltroFileSvuotaIlVecchio) {
    CartellaTemp tmp;
    const QString backup = tmp.path(QStringLiteral("Backup"));
    const QString ufficiale = tmp.path(QStringLiteral("ufficiale.adi"));
    for (const QString& aperto : {QString(), tmp.path(QStringLiteral("casa.adi"))}) {
        SCOPED_TRACE(aperto.toStdString());
        AreaLog area;
        GiornaleRecupero g(area, [&] { return QStringList{backup}; });
        area.apri({}, aperto);
        area.aggiungi({contatto("K1A", "1200")}, true);
        const QString vecchio = g.file_corrente();
        ASSERT_TRUE(QFileInfo::exists(vecchio));
        area.imposta_percorso(ufficiale);
        area.segna_salvato(ufficiale);
        EXPECT_FALSE(QFileInfo::exists(vecchio));
        EXPECT_EQ(file_in(backup), QStringList());
        // From now on the QSOs go to the official log's file.
        area.aggiungi({contatto("K1B", "1201")}, true);
        EXPECT_EQ(chiamate(leggi_recupero(file_recupero(backup, ufficiale)).qsos), QStringList({"K1B"}));
        area.segna_salvato(ufficiale);
        EXPECT_EQ(file_in(backup), QStringList());
    }
    AreaLog area;
    GiornaleRecupero g(area, [&] { return QStringList{backup}; });
    area.apri({}, tmp.path(QStringLiteral("casa.adi")));
    area.aggiungi({contatto("K1C", "1202")}, true);
    const QString casa = g.file_corrente();
    area.apri({}, tmp.path(QStringLiteral("altro.adi")));
    area.aggiungi({contatto("K1D", "1203")}, true);
    area.segna_salvato(area.percorso());
    EXPECT_EQ(chiamate(leggi_recupero(casa).qsos), QStringList({"K1C"}));
}

// A record cut by a killed program is cut off before the next one goes in,
// so the two never run into each other.
TEST(Recupero, UnRecordTagliatoNonSporcaIlSuccessivo) {
    CartellaTemp tmp;
    AreaLog area;
    GiornaleRecupero g(area, [&] { return QStringList{tmp.path()}; });
    area.apri({}, tmp.path(QStringLiteral("casa.adi")));
    area.aggiungi({contatto("K1A", "1200")}, true);
    QFile f(g.file_corrente());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<CALL:6>K1CUT<QSO_DATE");
    f.close();
    area.aggiungi({contatto("K1B", "1201")}, true);
    const LetturaRecupero r = leggi_recupero(g.file_corrente());
    EXPECT_EQ(r.stato, LetturaRecupero::Stato::Valido);
    EXPECT_EQ(chiamate(r.qsos), QStringList({"K1A", "K1B"}));
    EXPECT_FALSE(r.ultimo_tagliato);
}

// A failed append leaves the file as it was and is said once, not at every QSO.
TEST(Recupero, UnaScritturaFallitaSiDiceUnaVolta) {
    CartellaTemp tmp;
    const QString un_file = tmp.scrivi(QStringLiteral("un_file"), "x");
    AreaLog area;
    GiornaleRecupero g(area, [&] { return QStringList{un_file + QStringLiteral("/Backup")}; });  // never a folder
    QStringList errori;
    QObject::connect(&g, &GiornaleRecupero::scrittura_fallita, [&](const QString& e) { errori << e; });
    area.apri({}, tmp.path(QStringLiteral("casa.adi")));
    area.aggiungi({contatto("K1A", "1200")}, true);
    area.aggiungi({contatto("K1B", "1201")}, true);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_FALSE(errori[0].isEmpty());
    EXPECT_EQ(area.caricati().size(), 2);  // the QSOs are in the log all the same
}

// A backup folder that cannot be written (a drive that has gone) sends the
// records to the second folder; a save empties both.
TEST(Recupero, SenzaCartellaDiBackupUsaLaSeconda) {
    CartellaTemp tmp;
    const QString un_file = tmp.scrivi(QStringLiteral("un_file"), "x");
    const QStringList cartelle = cartelle_recupero(un_file + QStringLiteral("/Backup"), tmp.path(QStringLiteral("dati")));
    ASSERT_EQ(cartelle.size(), 2);
    AreaLog area;
    GiornaleRecupero g(area, [&] { return cartelle; });
    int errori = 0;
    QObject::connect(&g, &GiornaleRecupero::scrittura_fallita, [&] { ++errori; });
    area.apri({}, tmp.path(QStringLiteral("casa.adi")));
    area.aggiungi({contatto("K1A", "1200")}, true);
    EXPECT_EQ(errori, 0);
    const QString riserva = file_recupero(cartelle[1], area.percorso());
    EXPECT_EQ(chiamate(leggi_recupero(riserva).qsos), QStringList({"K1A"}));
    area.segna_salvato(area.percorso());
    EXPECT_FALSE(QFileInfo::exists(riserva));
}

// Contest QSOs that could not reach their contest file wait in a recovery
// file of their own until a write takes them.
TEST(Recupero, IQsoDiContestInAttesaHannoIlLoroFile) {
    CartellaTemp tmp;
    const QString backup = tmp.path(QStringLiteral("Backup"));
    segui_attese_contest([&] { return QStringList{backup}; });
    const QString un_file = tmp.scrivi(QStringLiteral("un_file"), "x");
    const QString contest = un_file + QStringLiteral("/contest_CQWW_IK1ABC.adi");  // cannot be written
    EXPECT_FALSE(aggiungi_a_file_contest(contest, contatto("K1A", "1200")).ok);
    EXPECT_FALSE(aggiungi_a_file_contest(contest, contatto("K1B", "1201")).ok);
    const QString f = file_recupero_contest(backup, contest);
    LetturaRecupero r = leggi_recupero(f);
    EXPECT_TRUE(r.contest);
    EXPECT_EQ(r.percorso_log, contest);
    EXPECT_EQ(chiamate(r.qsos), QStringList({"K1A", "K1B"}));
    // Saved elsewhere by the operator: they wait no more, and neither does their file.
    ASSERT_TRUE(salva_qso_contest_in_attesa(tmp.path(QStringLiteral("salvati.adi")), qso_contest_in_attesa()));
    EXPECT_FALSE(QFileInfo::exists(f));
    imposta_osservatore_attesa_contest({});
}
