// Reading a log for opening, the log order, the recent-files history, the
// post-open flag file, default names and path comparison.
#include "utils/file_log.h"

#include "utils/errore.h"

#include "temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zok;

TEST(LeggiLog, RigorosoRifiutaUnCampoRipetutoIlTolleranteNo) {
    test::CartellaTemp tmp;
    const QString p = tmp.scrivi("doppio.adi", "<EOH>\n<call:4>K1AB<call:4>W1AW<qso_date:8>20240101<EOR>\n");
    EXPECT_THROW(leggi_log_rigoroso(p), ErroreZok);
    const QsoList q = leggi_log_tollerante(p);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0]->get(u"qso_date"), "20240101");
}

TEST(LeggiLog, Utf8EWindows1252) {
    test::CartellaTemp tmp;
    const QString utf8 = tmp.scrivi("u.adi", QString("<EOH><call:3>K1A<name:6>Müller<EOR>").toUtf8());
    QByteArray cp = "<EOH><call:3>K1A<name:6>M\xFCller<comment:3>\x80\x81x<EOR>";
    const QString w1252 = tmp.scrivi("w.adi", cp);
    EXPECT_EQ(leggi_log_rigoroso(utf8)[0]->get(u"name"), "Müller");
    const QsoList q = leggi_log_rigoroso(w1252);
    EXPECT_EQ(q[0]->get(u"name"), "Müller");
    EXPECT_EQ(q[0]->get(u"comment"), QString::fromUtf8("€\uFFFDx"));
}

TEST(LeggiLog, FileMancanteDaErroreConIlNome) {
    test::CartellaTemp tmp;
    try {
        leggi_log_rigoroso(tmp.path("manca.adi"));
        FAIL();
    } catch (const ErroreZok& e) {
        EXPECT_TRUE(e.testo().startsWith("manca.adi: "));
    }
}

TEST(OrdineLog, DataPoiOraStabileCampoMancanteVuoto) {
    QsoList q = {nuovo_qso({{"call", "A"}, {"qso_date", "20240102"}, {"time_on", "0900"}}),
                 nuovo_qso({{"call", "B"}, {"qso_date", "20240101"}, {"time_on", "2300"}}),
                 nuovo_qso({{"call", "C"}}),
                 nuovo_qso({{"call", "D"}, {"qso_date", "20240102"}, {"time_on", "0900"}}),
                 nuovo_qso({{"call", "G"}, {"qso_date", "202401021"}}),
                 nuovo_qso({{"call", "F"}, {"qso_date", "20240102"}, {"time_on", "090000"}}),
                 nuovo_qso({{"call", "E"}, {"qso_date", "20240102"}})};
    ordina_per_data_ora(q);
    QString ordine;
    for (const auto& r : q) ordine += r->get(u"call");
    EXPECT_EQ(ordine, "CBEADFG");
    ordina_per_data_ora(q);  // already in order: unchanged
    ordine.clear();
    for (const auto& r : q) ordine += r->get(u"call");
    EXPECT_EQ(ordine, "CBEADFG");
}

TEST(Storico, DieciVociPiuRecentiInTestaSenzaDoppioni) {
    test::CartellaTemp tmp;
    QStringList s;
    for (int i = 0; i < 11; ++i) s = aggiungi_a_storico(s, tmp.path(QString("f%1.adi").arg(i)));
    ASSERT_EQ(s.size(), 10);
    EXPECT_EQ(s.first(), tmp.path("f10.adi"));
    EXPECT_FALSE(s.contains(tmp.path("f0.adi")));  // the oldest went
    s = aggiungi_a_storico(s, tmp.path("f5.adi"));
    EXPECT_EQ(s.size(), 10);
    EXPECT_EQ(s.first(), tmp.path("f5.adi"));
    EXPECT_EQ(s.count(tmp.path("f5.adi")), 1);
}

TEST(Storico, FileJsonSenzaRientriENonAscii) {
    test::CartellaTemp tmp;
    const QString f = tmp.path("storico.json");
    ASSERT_TRUE(salva_storico(f, {"/a/città.adi", "/b/log.adi"}));
    EXPECT_EQ(test::CartellaTemp::leggi(f), QString(R"(["/a/città.adi","/b/log.adi"])").toUtf8());
    EXPECT_EQ(carica_storico(f), QStringList({"/a/città.adi", "/b/log.adi"}));
    tmp.scrivi("rotto.json", "[\"/a\",");
    EXPECT_TRUE(carica_storico(tmp.path("rotto.json")).isEmpty());
    EXPECT_TRUE(carica_storico(tmp.path("manca.json")).isEmpty());
    tmp.scrivi("x.adi", "");
    EXPECT_EQ(storico_esistenti({tmp.path("x.adi"), tmp.path("via.adi")}), QStringList({tmp.path("x.adi")}));
}

TEST(FlagApertura, LetturaEScrittura) {
    test::CartellaTemp tmp;
    const QString f = tmp.path("apertura.json");
    EXPECT_FALSE(carica_flag_apertura(f));
    ASSERT_TRUE(salva_flag_apertura(f, true));
    EXPECT_EQ(test::CartellaTemp::leggi(f), R"({"controllo_post_apertura":true})");
    EXPECT_TRUE(carica_flag_apertura(f));
    tmp.scrivi("altro.json", R"({"altro": true})");
    EXPECT_FALSE(carica_flag_apertura(tmp.path("altro.json")));
    tmp.scrivi("rotto.json", "{");
    EXPECT_FALSE(carica_flag_apertura(tmp.path("rotto.json")));
}

TEST(Percorsi, StessoFileAncheScrittoDiversamente) {
    test::CartellaTemp tmp;
    QDir().mkpath(tmp.path("sub"));
    const QString uff = tmp.scrivi("sub/uff.adi", "x");
    EXPECT_TRUE(stessi_percorsi(uff, tmp.path("sub/../sub/./uff.adi")));
    ASSERT_TRUE(QFile::link(tmp.path("sub"), tmp.path("collegamento")));
    EXPECT_TRUE(stessi_percorsi(uff, tmp.path("collegamento/uff.adi")));
    EXPECT_FALSE(stessi_percorsi(uff, tmp.path("sub/altro.adi")));
    EXPECT_TRUE(stessi_percorsi(tmp.path("sub/nuovo.adi"), tmp.path("collegamento/nuovo.adi")));
#ifndef Q_OS_WIN
    EXPECT_FALSE(stessi_percorsi(uff, tmp.path("sub/UFF.adi")));
#endif
    EXPECT_FALSE(stessi_percorsi("", uff));
}

TEST(NomiPredefiniti, SalvataggioEdExport) {
    const QDate oggi(2024, 3, 5);
    EXPECT_EQ(nome_salvataggio_predefinito("", false, oggi), "ADIF_ZOK_20240305.adif");
    EXPECT_EQ(nome_salvataggio_predefinito("/x/mio.log.adi", true, oggi), "mio.log_filtrato.adif");
    EXPECT_EQ(nome_salvataggio_predefinito("/x/mio.adi", false, oggi), "mio_QSL.adif");
    EXPECT_EQ(nome_export_predefinito("", oggi), "export_20240305.adif");
    EXPECT_EQ(nome_export_predefinito("IK1 Casa/è-2_x", oggi), "IK1Casa-2_x_export_20240305.adif");
}
