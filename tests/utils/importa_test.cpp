// Log imports: duplicate slots, the preview figures, add and replace, and the
// Log4OM and Ham Radio Deluxe database readers.
#include "support/temp_dir.h"
#include "utils/adif.h"
#include "utils/db.h"
#include "utils/importa.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

const QString FIXTURE = QStringLiteral(ZOK_TEST_DATA "/import_blocchi.adi");

QsoPtr qso(const char* call, const char* data, const char* ora, const char* banda = "20m", const char* modo = "SSB") {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

QStringList ore(const QsoList& l) {
    QStringList o;
    for (const auto& q : l) o << q->get(u"call") + u'@' + q->get(u"qso_date") + u'/' + q->get(u"time_on");
    return o;
}

// A database the test builds; values go in through bound parameters.
void crea_db(const QString& path, const QString& tabella, const QStringList& colonne,
             const QList<QStringList>& righe) {
    Connessione c = Connessione::scrittura(path);
    QStringList def;
    for (const QString& col : colonne) def << quota_identificatore(col);
    c.esegui(QStringLiteral("CREATE TABLE %1 (%2)").arg(quota_identificatore(tabella), def.join(u',')).toUtf8().constData());
    QStringList segnaposti(colonne.size(), QStringLiteral("?"));
    Istruzione s = c.prepara(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                 .arg(quota_identificatore(tabella), segnaposti.join(u',')));
    for (const QStringList& r : righe) {
        for (int i = 0; i < r.size(); ++i)
            if (r[i] != u"<null>") s.lega(i + 1, r[i]);
        s.passo();
        s.azzera();
    }
}

}  // namespace

TEST(ChiaveDup, BlocchiDiDueMinutiAiBordi) {
    struct Caso {
        const char* ora1;
        const char* ora2;
        bool stesso;
    };
    const Caso casi[] = {
        {"120001", "120159", true},   // one slot 12:00:00-12:01:59
        {"120159", "120200", false},  // slots start on even minutes
        {"1200", "120000", true},     // four digits gain two zeros
        {"1201", "120159", true},
        {"1202", "120159", false},
        {"235959", "235800", true},
    };
    for (const Caso& c : casi) {
        const auto a = chiave_dup(*qso("IK1AAA", "20240301", c.ora1));
        const auto b = chiave_dup(*qso("ik1aaa ", "20240301", c.ora2, " 20M", "ssb"));
        EXPECT_TRUE(a.valida && b.valida);
        EXPECT_EQ(a == b, c.stesso) << c.ora1 << " " << c.ora2;
    }
    EXPECT_EQ(blocco_due_minuti(u"19700101", u"000200"), 1);
    EXPECT_EQ(blocco_due_minuti(u"19700101", u"000159"), 0);
    EXPECT_EQ(blocco_due_minuti(u"20240301", u"120001"), (qint64(1709294400) + 1) / 120);
    // No valid date-time: no key to match.
    for (const char* d : {"", "2024030", "20241301", "2024-03-01", "20240230"})
        EXPECT_FALSE(chiave_dup(*qso("A", d, "1200")).valida) << d;
    EXPECT_FALSE(chiave_dup(*qso("A", "20240301", "")).valida);
    EXPECT_FALSE(chiave_dup(*qso("A", "20240301", "1261")).valida);
}

TEST(FiltraDuplicati, SoloIlPrimoDelloStessoBlocco) {
    const QsoList file = leggi_adif_puro(FIXTURE);
    ASSERT_EQ(file.size(), 9);
    const EsitoImport e = filtra_duplicati({}, file, false, true);
    // Skipped: the second IK1AAA (same slot). Both DL1X are kept (two slots);
    // records without a date or a time never count as duplicates.
    EXPECT_EQ(e.saltati, 1);
    EXPECT_EQ(e.tenuti.size(), 8);
    EXPECT_FALSE(e.tenuti.contains(file[1]));

    const EsitoImport senza = filtra_duplicati({}, file, false, false);
    EXPECT_EQ(senza.saltati, 0);
    EXPECT_EQ(senza.tenuti.size(), 9);
}

TEST(FiltraDuplicati, AggiungiConfrontaColLogSostituisciNo) {
    const QsoList log = {qso("IK1AAA", "20240301", "120100"), qso("ZZ9Z", "", "")};
    const QsoList cand = {qso("IK1AAA", "20240301", "1200", "20M", "ssb"), qso("ZZ9Z", "", ""),
                          qso("IK1AAA", "20240301", "120130")};
    const EsitoImport agg = filtra_duplicati(log, cand, true, true);
    EXPECT_EQ(agg.saltati, 2);
    EXPECT_EQ(agg.tenuti, QsoList({cand[1]}));
    // Replace: the log's keys do not count, repeats inside the file still do.
    const EsitoImport sost = filtra_duplicati(log, cand, false, true);
    EXPECT_EQ(sost.saltati, 1);
    EXPECT_EQ(sost.tenuti, QsoList({cand[0], cand[1]}));
}

TEST(ApplicaImport, AggiungeOSostituisceEOrdina) {
    QsoList log = {qso("B", "20240102", "0100"), qso("A", "20240101", "1234")};
    const QsoPtr log0 = log[0];
    const QsoList nuovi = {qso("C", "20240101", "010000"), qso("D", "20240101", "123400"), qso("E", "", "")};
    applica_import(log, nuovi, true);
    // HHMM sorts as HHMM00 and equal keys keep their order.
    EXPECT_EQ(ore(log), QStringList({"E@/", "C@20240101/010000", "A@20240101/1234", "D@20240101/123400",
                                     "B@20240102/0100"}));
    applica_import(log, {nuovi[1]}, false);
    EXPECT_EQ(log, QsoList({nuovi[1]}));
    EXPECT_EQ(log0->get(u"call"), u"B");
}

TEST(Anteprima, CifreDelFile) {
    const QsoList file = leggi_adif_puro(FIXTURE);
    const AnteprimaImport a = calcola_anteprima(file, FIXTURE);
    EXPECT_EQ(a.totali, 9);
    EXPECT_EQ(a.data_min, u"20231231");
    EXPECT_EQ(a.data_max, u"20240301");
    EXPECT_EQ(a.stazioni, 4);
    EXPECT_EQ(a.con_loc, 2);
    EXPECT_EQ(a.perc_loc, 22);
    EXPECT_EQ(a.lotw, 2);
    EXPECT_EQ(a.bande, u"20m(5), 40m(2), 15m(2)");
    EXPECT_EQ(a.modi, u"FT8(5), SSB(2), CW(2)");
    EXPECT_EQ(a.origine, u"Log4OM 2");
    EXPECT_EQ(fmtd(a.data_min), u"31/12/2023");
    EXPECT_EQ(fmtd(QStringLiteral("2024")), u"?");

    const RigaAnteprima r = riga_anteprima(*file[1]);
    EXPECT_EQ(r.call, u"IK1AAA");
    EXPECT_EQ(r.data, u"01/03/2024");
    EXPECT_EQ(r.ora, u"120159");
    EXPECT_EQ(r.banda, u"20m");

    test::CartellaTemp tmp;
    EXPECT_EQ(origine_file(tmp.scrivi("x.adi", "<EOH><CALL:1>A<EOR>")), QString());
    EXPECT_EQ(origine_file(tmp.path("manca.adi")), QString());
    EXPECT_EQ(piu_frequenti({}, u"band", false), u"—");
}

TEST(NormKeyL4o, PrefissiEAlias) {
    EXPECT_EQ(norm_key_l4o("col_l4o_band"), u"band");
    EXPECT_EQ(norm_key_l4o("L4O_Band"), u"band");
    EXPECT_EQ(norm_key_l4o("APP_LOG4OM_StartDate"), u"startdate");
    EXPECT_EQ(campo_l4o("startdate"), u"qso_date");
    EXPECT_EQ(campo_l4o("rstsnt"), u"rst_sent");
    EXPECT_EQ(campo_l4o("power"), u"tx_pwr");
    EXPECT_EQ(campo_l4o("sconosciuto"), QString());
    EXPECT_EQ(trova_col_call({"id", "dx_call", "dxcall"}), QStringLiteral("dxcall"));
    EXPECT_FALSE(trova_col_call({"id", "calls"}).has_value());
    EXPECT_EQ(campo_hrd("col_qsl_rcvd_date"), u"qslrdate");
    EXPECT_EQ(campo_hrd("col_cnty"), u"cnty");
}

TEST(LeggiLog4om, TabellaPiuGrandeEColonne) {
    test::CartellaTemp tmp;
    const QString p = tmp.path("log4om.sqlite");
    // An odd name, with a quote and a statement in it, for the table chosen.
    const QString strano = QStringLiteral("Log \"QSO\"; DROP TABLE Piccola; --");
    crea_db(p, "Piccola", {"Call", "Band"}, {{"X1X", "20m"}});
    crea_db(p, "Senza", {"Nominativo"}, {{"A"}, {"B"}, {"C"}, {"D"}});
    crea_db(p, strano, {"DXCall", "StartDate", "StartTime", "col_band", "L4O_Band", "QSLSDate", "RSTSnt", "Nota"},
            {{" IK1AAA ", "2023-05-01T12:34:56", "0900", "20M", "17M", "2023-05-09", "59", "x"},
             {"DL1X", "2023-05-02 08:15", "<null>", "40m", "", "2023-5-9", "  ", "y"},
             {"", "2023-05-03", "1000", "20m", "", "", "", ""},
             {"F5AB", "2023-05-04", "10:11", "", "", "", "", ""}});
    const LetturaDb r = leggi_log4om(p);
    ASSERT_EQ(r.stato, LetturaDb::Stato::Ok);
    EXPECT_EQ(r.tabella, strano);
    EXPECT_EQ(r.righe, 4);
    ASSERT_EQ(r.qsos.size(), 3);  // the row without a call is dropped
    const QsoRecord& a = *r.qsos[0];
    EXPECT_EQ(a.get(u"call"), u"IK1AAA");
    EXPECT_EQ(a.get(u"qso_date"), u"20230501");
    EXPECT_EQ(a.get(u"time_on"), u"123456");  // StartTime does not replace it
    EXPECT_EQ(a.get(u"band"), u"17m");         // the later band column counts
    EXPECT_EQ(a.get(u"qslsdate"), u"20230509");
    EXPECT_EQ(a.get(u"rst_sent"), u"59");
    EXPECT_FALSE(a.contiene(u"nota"));
    const QsoRecord& b = *r.qsos[1];
    EXPECT_EQ(b.get(u"time_on"), u"0815");
    EXPECT_FALSE(b.contiene(u"qslsdate"));  // fewer than 8 digits
    EXPECT_FALSE(b.contiene(u"rst_sent"));
    EXPECT_EQ(r.qsos[2]->get(u"time_on"), u"1011");
    QStringList diag = r.diagnosi;
    EXPECT_EQ(diag.size(), 3);
    EXPECT_TRUE(diag.contains(QStringLiteral("  Piccola: 1 righe, 2 colonne [call=call]")));
    EXPECT_TRUE(diag.contains(QStringLiteral("  Senza: 4 righe, 1 colonne [no call]")));
    // Nothing was written: the small table is still there.
    Connessione c = Connessione::sola_lettura(p);
    EXPECT_TRUE(c.tabelle().contains(QStringLiteral("Piccola")));
}

TEST(LeggiLog4om, NessunaTabellaONessunQso) {
    test::CartellaTemp tmp;
    const QString p = tmp.path("a.sqlite");
    crea_db(p, "Contatti", {"Nominativo"}, {{"A"}});
    LetturaDb r = leggi_log4om(p);
    EXPECT_EQ(r.stato, LetturaDb::Stato::NessunaTabella);
    EXPECT_EQ(r.diagnosi, QStringList({"  Contatti: 1 righe, 1 colonne [no call]"}));

    const QString q = tmp.path("b.sqlite");
    crea_db(q, "Log", {"Callsign", "Band"}, {{"", "20m"}, {"<null>", "40m"}});
    r = leggi_log4om(q);
    EXPECT_EQ(r.stato, LetturaDb::Stato::NessunQso);
    EXPECT_EQ(r.tabella, u"Log");
    EXPECT_EQ(r.righe, 2);
    EXPECT_EQ(r.colonne, QStringList({"Callsign", "Band"}));
}

TEST(LeggiHrd, TabellaContattiEDate) {
    test::CartellaTemp tmp;
    const QString p = tmp.path("log.hrdsql");
    crea_db(p, "Altro", {"col_call"}, {{"NO1NO"}});
    crea_db(p, "TABLE_HRD_CONTACTS_V01",
            {"COL_CALL", "COL_QSO_DATE", "COL_TIME_ON", "COL_BAND", "COL_QSL_SENT_DATE", "COL_FREQ", "COL_XYZ"},
            {{"IK1AAA", "2023-05-01 00:00:00", "12:34:56", "20M", "2023-5-1", "14.074", "z"},
             {"  ", "2023-05-01", "", "", "", "", ""}});
    const LetturaDb r = leggi_hrd(p);
    ASSERT_EQ(r.stato, LetturaDb::Stato::Ok);
    EXPECT_EQ(r.tabella, u"TABLE_HRD_CONTACTS_V01");
    ASSERT_EQ(r.qsos.size(), 1);
    EXPECT_EQ(r.qsos[0]->nomi(), QStringList({"call", "qso_date", "time_on", "band", "freq"}));
    EXPECT_EQ(r.qsos[0]->get(u"qso_date"), u"20230501");
    EXPECT_EQ(r.qsos[0]->get(u"time_on"), u"123456");
    EXPECT_EQ(r.qsos[0]->get(u"band"), u"20m");

    const QString q = tmp.path("vuoto.sqlite");
    crea_db(q, "Log", {"col_call"}, {});
    EXPECT_EQ(leggi_hrd(q).stato, LetturaDb::Stato::NessunaTabella);
}

TEST(LeggiDatabase, FileNonDatabaseSollevaErroreSqlite) {
    test::CartellaTemp tmp;
    const QString p = tmp.scrivi("finto.sqlite", QByteArray(4096, 'x'));
    EXPECT_THROW(leggi_log4om(p), ErroreSqlite);
    EXPECT_THROW(leggi_hrd(p), ErroreSqlite);
    EXPECT_EQ(test::CartellaTemp::leggi(p), QByteArray(4096, 'x'));
    EXPECT_THROW(leggi_hrd(tmp.path("manca.sqlite")), ErroreSqlite);
}
