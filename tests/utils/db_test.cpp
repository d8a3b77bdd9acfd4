// The SQLite safety copy: file names, the extra column, round trip, rotated
// copies, interrupted copies and the order of saves.
#include "support/temp_dir.h"
#include "utils/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include "qso_util.h"
#include <thread>

using namespace zok;

namespace {

QsoList log_di(int n, const QString& prefisso = QStringLiteral("K")) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", prefisso + QString::number(i)}, {"qso_date", "20240101"},
                        {"time_on", QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0'))},
                        {"band", "20m"}, {"mode", "SSB"}, {"comment", "n" + QString::number(i)}});
    return l;
}


}  // namespace

TEST(NomeFileDb, ProfiloOppureNomeDelLog) {
    struct Caso {
        std::optional<QString> profilo;
        QString adif;
        QString senza_marca;  // the name of old, the kept characters only
        bool marcato;         // characters were dropped: the name takes its mark
    };
    const Caso casi[] = {
        {QStringLiteral("Stazione Casa"), QStringLiteral("/x/a.adi"), QStringLiteral("StazioneCasa.sqlite"), true},
        {QStringLiteral("Casa"), QStringLiteral("/x/a.adi"), QStringLiteral("Casa.sqlite"), false},
        {QStringLiteral("Ωμέγα ☃"), {}, QStringLiteral("log.sqlite"), true},
        {QStringLiteral("IZ0abc_p-1!"), {}, QStringLiteral("IZ0abc_p-1.sqlite"), true},
        {QStringLiteral("IZ0abc_p-1"), {}, QStringLiteral("IZ0abc_p-1.sqlite"), false},
        {std::nullopt, QStringLiteral("/logs/mio log.v2.adi"), QStringLiteral("miologv2.sqlite"), true},
        {std::nullopt, QStringLiteral("/logs/mio_log.adi"), QStringLiteral("mio_log.sqlite"), false},
        {std::nullopt, QString(), QStringLiteral("log.sqlite"), true},
    };
    for (const Caso& c : casi) {
        const QString base = c.profilo ? *c.profilo : QFileInfo(c.adif).completeBaseName();
        QString atteso = c.senza_marca;
        if (c.marcato) atteso.insert(atteso.size() - 7, u'.' + marca_nome(base));
        EXPECT_EQ(nome_file_db(c.profilo, c.adif), atteso) << atteso.toStdString();
        EXPECT_EQ(nome_file_db_senza_marca(c.profilo, c.adif), c.senza_marca) << atteso.toStdString();
    }
    EXPECT_EQ(marca_nome(QStringLiteral("Città")).size(), 8);
}

// Names that shared one database: each has its own, and a profile whose old
// database only it could have written takes it over with its rotated copies.
TEST(NomeFileDb, NomiDiversiDatabaseDiversi) {
    const QStringList nomi = {"自宅", "移動", "Città", "Cittè", "Citt", "Stazione Casa", "StazioneCasa", "Stazione-Casa"};
    QSet<QString> file;
    for (const QString& n : nomi) file.insert(nome_file_db(n, {}));
    EXPECT_EQ(file.size(), nomi.size());

    test::CartellaTemp tmp;
    const QString vecchio = tmp.path("Citt.sqlite");
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(mirror_db(vecchio, log_di(i)));
    nlohmann::ordered_json profili = {{"Città", {{"callsign", "QA1AA"}}}, {"Casa", {{"callsign", "QA1BB"}}}};
    // Only "Città" led to Citt.sqlite: it takes it over.
    EXPECT_EQ(db_precedente_del_profilo(tmp.path(), "Città", profili), vecchio);
    // With "Cittè" too, either could have written it: neither does.
    profili["Cittè"] = {{"callsign", "QA1CC"}};
    EXPECT_EQ(db_precedente_del_profilo(tmp.path(), "Città", profili), QString());
    EXPECT_EQ(db_precedente_del_profilo(tmp.path(), "Citt", profili), QString());  // its own name, unchanged
    profili.erase("Cittè");

    MirrorLock lock;
    CopiaMirror c = prepara_mirror(lock, tmp.path(nome_file_db("Città", {})), log_di(4));
    c.precedente = db_precedente_del_profilo(tmp.path(), "Città", profili);
    EXPECT_EQ(esegui_mirror(lock, c), EsitoMirror::Ok);
    EXPECT_FALSE(QFileInfo::exists(vecchio));
    EXPECT_EQ(info_db(c.db_path).righe, 4);
    // Its history came along: the copies of the three earlier saves, then the new one.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(info_db(c.db_path + ".bak" + QString::number(n)).righe, 5 - n) << n;
    // Once the marked database exists nothing is taken over again.
    EXPECT_EQ(db_precedente_del_profilo(tmp.path(), "Città", profili), QString());
    EXPECT_TRUE(adotta_db(vecchio, c.db_path));
}

TEST(ExtraJson, CampiFuoriColonneInOrdine) {
    QsoRecord q{{"call", "IK1AAA"}, {"comment", "ciao"}, {"qso_date", "20240101"}, {"name", ""}};
    EXPECT_EQ(extra_json(q), QStringLiteral("{\"comment\": \"ciao\", \"name\": \"\"}"));

    QsoRecord solo_colonne{{"call", "IK1AAA"}, {"band", "20m"}};
    EXPECT_FALSE(extra_json(solo_colonne).has_value());

    // `id` is never kept; names differing in case: the later value counts;
    // non-ASCII and escapes kept as JSON wants them.
    QsoRecord q2{{"id", "7"}, {"NOTES", "a"}, {"qth", "Città \"alta\"\n"}, {"notes", "b"}};
    EXPECT_EQ(extra_json(q2), QStringLiteral("{\"notes\": \"b\", \"qth\": \"Città \\\"alta\\\"\\n\"}"));
}

TEST(LogDB, SostituisciELeggiRiportanoIRecord) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("sub/dir/Casa.sqlite"));
    {
        LogDB db(path);
        QsoList l;
        l << nuovo_qso({{"comment", "primo"}, {"call", "IK1AAA"}, {"qso_date", "20240102"}, {"time_on", "1200"},
                        {"band", "20m"}, {"mode", "SSB"}, {"id", "99"}, {"country", ""}});
        // Same key, another comment: a repeat.
        l << nuovo_qso({{"call", "IK1AAA"}, {"qso_date", "20240102"}, {"time_on", "1200"}, {"band", "20m"},
                        {"mode", "SSB"}, {"comment", "secondo"}});
        l << nuovo_qso({{"call", "DL1X"}, {"qso_date", "20240101"}, {"time_on", "0900"}, {"name", ""}});
        const auto [ins, salt] = db.sostituisci(l);
        EXPECT_EQ(ins, 2);
        EXPECT_EQ(salt, 1);
    }
    const QsoList r = leggi_qsos(path);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]->get(u"call"), u"DL1X");  // ordered by date
    EXPECT_EQ(r[0]->nomi(), QStringList({"call", "qso_date", "time_on", "name"}));
    EXPECT_EQ(r[1]->nomi(), QStringList({"call", "qso_date", "time_on", "band", "mode", "comment"}));
    EXPECT_EQ(r[1]->get(u"comment"), u"primo");
    EXPECT_EQ(info_db(path).righe, 2);
}

TEST(LogDB, QsoSenzaDataOOraNonSonoMaiDoppioni) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("b.sqlite"));
    QsoList l;
    for (int i = 0; i < 3; ++i)
        l << nuovo_qso({{"call", "IK1AAA"}, {"band", "20m"}, {"mode", "SSB"}, {"comment", QString::number(i)}});
    l << nuovo_qso({{"call", "IK1AAA"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "SSB"}});
    l << nuovo_qso({{"call", "IK1AAA"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "SSB"}});
    {
        LogDB db(path);
        EXPECT_EQ(db.sostituisci(l), std::make_pair(5, 0));
        EXPECT_EQ(db.importa(l), std::make_pair(5, 0));  // and never skipped against stored rows
    }
    const QsoList r = leggi_qsos(path);
    ASSERT_EQ(r.size(), 10);
    EXPECT_FALSE(r[0]->contiene(u"qso_date"));
}

TEST(LogDB, ImportaSaltaIDuplicatiGiaPresenti) {
    test::CartellaTemp tmp;
    LogDB db(tmp.path(QStringLiteral("a.sqlite")));
    EXPECT_EQ(db.importa(log_di(3)), std::make_pair(3, 0));
    EXPECT_EQ(db.importa(log_di(5)), std::make_pair(2, 3));
    EXPECT_THROW(db.importa(log_di(1), false), ErroreSqlite);
    db.svuota();
    db.close();
    EXPECT_EQ(info_db(tmp.path(QStringLiteral("a.sqlite"))).righe, 0);
}

TEST(LogDB, SeiSalvataggiLascianoCinqueCopie) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(mirror_db(path, log_di(i)));
    EXPECT_EQ(info_db(path).righe, 6);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(info_db(path + ".bak" + QString::number(n)).righe, 7 - n) << n;
    EXPECT_FALSE(QFileInfo::exists(path + ".bak6"));
    // The copies are single files: no journal files left beside them.
    const QStringList nomi = QDir(tmp.path()).entryList(QDir::Files);
    for (const QString& n : nomi) EXPECT_FALSE(n.contains(QLatin1String(".bak")) && n.contains(u'-')) << n.toStdString();

    const QList<VoceBackup> elenco = elenca_backup(tmp.path());
    QStringList trovati;
    for (const auto& v : elenco) trovati << v.nome;
    EXPECT_EQ(trovati.size(), 6);
    EXPECT_TRUE(trovati.contains(QStringLiteral("Casa.sqlite")));
    EXPECT_TRUE(trovati.contains(QStringLiteral("Casa.sqlite.bak5")));
}

TEST(LogDB, CopiaInterrottaLasciaIlDatabaseDiPrima) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    ASSERT_TRUE(mirror_db(path, log_di(4)));
    {
        // A fault in the middle of the inserts.
        Connessione c = Connessione::scrittura(path);
        c.esegui("CREATE TRIGGER guasto BEFORE INSERT ON qso WHEN NEW.call = 'BOOM' "
                 "BEGIN SELECT RAISE(ABORT, 'disk fault'); END");
    }
    QsoList nuovo = log_di(10, QStringLiteral("N"));
    nuovo.insert(5, nuovo_qso({{"call", "BOOM"}}));
    EXPECT_FALSE(mirror_db(path, nuovo));
    EXPECT_EQ(test::chiamate(leggi_qsos(path)), test::chiamate(log_di(4)));
}

TEST(LogDB, RotazioneFallitaEUnaCopiaFallita) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(mirror_db(path, log_di(i)));
    // The fifth copy's place is taken by a folder that cannot be replaced.
    QFile::remove(path + ".bak5");
    QDir().mkpath(path + ".bak5/pieno");
    EXPECT_FALSE(mirror_db(path, log_di(6)));
    EXPECT_EQ(info_db(path).righe, 6);  // the live database itself was written
    // Every older copy is still there and readable, and no temporary copy is left.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(info_db(path + ".bak" + QString::number(n)).righe, 5 - n + 1) << n;
    EXPECT_FALSE(QFileInfo::exists(copia_temporanea(path)));
}

TEST(LeggiQsos, FileNonDatabaseEErroreENonVieneToccato) {
    test::CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("finto.sqlite"), "questo non e' un database\n");
    EXPECT_THROW(leggi_qsos(p), ErroreSqlite);
    EXPECT_EQ(test::CartellaTemp::leggi(p), QByteArray("questo non e' un database\n"));
    EXPECT_FALSE(info_db(p).righe.has_value());
    EXPECT_GT(info_db(p).mtime, 0);

    const QString manca = tmp.path(QStringLiteral("manca.sqlite"));
    EXPECT_THROW(leggi_qsos(manca), ErroreSqlite);
    EXPECT_FALSE(QFileInfo::exists(manca));
    EXPECT_EQ(info_db(manca).mtime, 0);

    // A database without the table.
    {
        Connessione c = Connessione::scrittura(tmp.path(QStringLiteral("altro.sqlite")));
        c.esegui("CREATE TABLE t (x)");
    }
    try {
        leggi_qsos(tmp.path(QStringLiteral("altro.sqlite")));
        FAIL();
    } catch (const ErroreSqlite& e) {
        EXPECT_TRUE(e.testo().contains(QLatin1String("qso"))) << e.testo().toStdString();
    }
}

TEST(LeggiQsos, ExtraNonValidoVieneSaltato) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("a.sqlite"));
    {
        LogDB db(path);
        db.importa({nuovo_qso({{"call", "A1"}, {"comment", "x"}})});
    }
    {
        Connessione c = Connessione::scrittura(path);
        c.esegui("UPDATE qso SET extra = '{rotto'");
    }
    const QsoList r = leggi_qsos(path);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]->nomi(), QStringList({"call"}));
}

TEST(Mirror, IlSalvataggioPiuRecenteVinceSempre) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    MirrorLock lock;
    QsoList vecchio = log_di(3, QStringLiteral("OLD"));
    const CopiaMirror a = prepara_mirror(lock, path, vecchio);
    // The snapshot is a copy: a later edit of the log does not reach it.
    vecchio[0]->set(u"call", QStringLiteral("CAMBIATO"));
    const CopiaMirror b = prepara_mirror(lock, path, log_di(2, QStringLiteral("NEW")));
    EXPECT_EQ(a.snapshot[0]->get(u"call"), u"OLD0");
    // The newer copy gets the lock first; the older one must not overwrite it.
    EXPECT_EQ(esegui_mirror(lock, b), EsitoMirror::Ok);
    EXPECT_EQ(esegui_mirror(lock, a), EsitoMirror::Superata);
    EXPECT_EQ(test::chiamate(leggi_qsos(path)), QStringList({"NEW0", "NEW1"}));

    // Another database is not held up by this one's count.
    const CopiaMirror c = prepara_mirror(lock, tmp.path(QStringLiteral("Altro.sqlite")), log_di(1));
    EXPECT_EQ(esegui_mirror(lock, c), EsitoMirror::Ok);
}

TEST(Mirror, DueCopieInParalleloFinisconoConLoStatoNuovo) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    MirrorLock lock;
    const CopiaMirror a = prepara_mirror(lock, path, log_di(3000, QStringLiteral("OLD")));
    const CopiaMirror b = prepara_mirror(lock, path, log_di(5, QStringLiteral("NEW")));
    EsitoMirror ea{}, eb{};
    std::thread ta([&] { ea = esegui_mirror(lock, a); });
    std::thread tb([&] { eb = esegui_mirror(lock, b); });
    ta.join();
    tb.join();
    EXPECT_EQ(eb, EsitoMirror::Ok);
    EXPECT_NE(ea, EsitoMirror::Fallito);
    EXPECT_EQ(info_db(path).righe, 5);
}

TEST(Mirror, CartellaNonScrivibileFallisceSenzaEccezioni) {
    test::CartellaTemp tmp;
    const QString file = tmp.scrivi(QStringLiteral("file"), "x");
    MirrorLock lock;
    const CopiaMirror c = prepara_mirror(lock, file + QStringLiteral("/sotto/Casa.sqlite"), log_di(2));
    EXPECT_EQ(esegui_mirror(lock, c), EsitoMirror::Fallito);
}

TEST(LeggiQsos, ExtraConCaratteriSpecialiTornaUguale) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("a.sqlite"));
    const QString strano = QStringLiteral("Città \"alta\" \\ tab\t nl\n \x01 😀 /");
    {
        LogDB db(path);
        db.importa({nuovo_qso({{"call", "A1"}, {"qth", strano}, {"vuoto", ""}})});
    }
    {
        // A value written by another tool in another JSON form still reads.
        Connessione c = Connessione::scrittura(path);
        c.esegui("INSERT INTO qso (call, qso_date, time_on, band, mode, extra) "
                 "VALUES ('B2', '', '', '', '', '{\"N\":\"\\u00e8\",\"k\":7}')");
    }
    QsoList r = leggi_qsos(path);
    ASSERT_EQ(r.size(), 2);
    if (r[0]->get(u"call") != u"A1") std::swap(r[0], r[1]);
    EXPECT_EQ(r[0]->get(u"qth"), strano);
    EXPECT_TRUE(r[0]->contiene(u"vuoto"));
    EXPECT_EQ(r[1]->get(u"n"), QStringLiteral("è"));
    EXPECT_EQ(r[1]->get(u"k"), u"7");
}

TEST(Mirror, ValoriCheInizianoConFeffTornanoUguali) {
    test::CartellaTemp tmp;
    const QString path = tmp.path(QStringLiteral("Casa.sqlite"));
    const QString bom = QString(QChar(0xFEFF));
    QsoList l;
    l << nuovo_qso({{"call", bom + "IK1AAA"}, {"qso_date", "20240101"}, {"time_on", "1200"}, {"band", "20m"},
                    {"mode", "SSB"}, {"country", bom}, {"station_callsign", bom + bom + "X"},
                    {"comment", bom + "nota"}, {"name", bom}});
    ASSERT_TRUE(mirror_db(path, l));
    for (const QString& p : {path, path + ".bak1"}) {
        const QsoList r = leggi_qsos(p);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0]->get(u"call"), bom + "IK1AAA");
        EXPECT_EQ(r[0]->get(u"country"), bom);
        EXPECT_EQ(r[0]->get(u"station_callsign"), bom + bom + "X");
        EXPECT_EQ(r[0]->get(u"comment"), bom + "nota");
        EXPECT_EQ(r[0]->get(u"name"), bom);
    }
}
