#include "awards/award_export.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zok;

namespace {

QsoPtr qso(const char* call, const char* dxcc, const char* paese, const char* banda, const char* modo,
           const char* data, std::initializer_list<std::pair<QString, QString>> altri = {}) {
    QsoPtr q = nuovo_qso({{"call", call}, {"dxcc", dxcc}, {"country", paese}, {"band", banda}, {"mode", modo},
                          {"qso_date", data}, {"time_on", "1200"}});
    for (const auto& [k, v] : altri) q->set(k, v);
    return q;
}

const QString LUNGA = QStringLiteral("Republic of the Very Long Name");  // 30 characters

// Italy: LoTW 2021 and paper 2019 on 20m, an eQSL on 40m, a satellite QSO.
// Germany: eQSL only on 20m. France: two LoTW QSOs, the older second in the log.
// A long name with an ampersand, an angle bracket and a date holding markup.
QsoList log_export() {
    return {
        qso("I1AAA", "248", "Italy", "20m", "SSB", "20210605", {{"lotw_qsl_rcvd", "Y"}}),
        qso("I1BBB", "248", "Italy", "20m", "CW", "20190101", {{"qsl_rcvd", "Y"}}),
        qso("I1CCC", "248", "Italy", "40m", "FT8", "20200101", {{"eqsl_qsl_rcvd", "Y"}}),
        qso("I1SAT", "248", "Italy", "2m", "FM", "20180101",
            {{"prop_mode", "SAT"}, {"sat_name", "SO-50"}, {"lotw_qsl_rcvd", "Y"}}),
        qso("I1SAU", "248", "Italy", "70cm", "FM", "20170101", {{"prop_mode", "SAT"}, {"sat_name", "AO-91"}}),
        qso("DL1AAA", "230", "Germany", "20m", "FT8", "20220101", {{"eqsl_qsl_rcvd", "Y"}}),
        qso("F1AAA", "227", "France", "40m", "CW", "20230101", {{"lotw_qsl_rcvd", "Y"}}),
        qso("F1BBB", "227", "France", "40m", "CW", "20220101", {{"lotw_qsl_rcvd", "Y"}}),
        qso("QX1AAA", "999", "", "20m", "SSB", "<b>1</b>"),
        qso("QY1AAA", "998", "A&B <Isles>", "40m", "SSB", "20240101"),
        qso("QZ1AAA", "997", LUNGA.toUtf8().constData(), "20m", "CW", "20240101", {{"qsl_rcvd", "Y"}}),
    };
}

QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool poppler_presente() { return QFileInfo::exists("/usr/bin/pdftotext") && QFileInfo::exists("/usr/bin/pdfinfo"); }

}  // namespace

TEST(AwardVista, LaRegolaUfficialeCambiaIColoriNonIlConteggio) {
    const AwardModel m = compute_award(log_export(), "DXCC");
    EXPECT_EQ(_award_valid(m, "mixed", false), _award_valid(m, "mixed", true));
    EXPECT_EQ(_award_valid(m, "mixed", false), 3);  // Italy, France, the long name
    const DatiTabella libero = _table_data(m, "mixed", false);
    const DatiTabella ufficiale = _table_data(m, "mixed", true);
    ASSERT_EQ(libero.colonne, QStringList({"40m", "20m"}));
    // Rows by label: A&B, DXCC 999, France, Germany, Italy, Republic...
    ASSERT_EQ(libero.righe[3].id, "230");
    EXPECT_EQ(libero.righe[3].celle[1].stato, AwardStatus::eqsl);
    EXPECT_EQ(ufficiale.righe[3].celle[1].stato, AwardStatus::work);
    EXPECT_EQ(ufficiale.righe[3].all.stato, AwardStatus::work);

    const QString pagina = build_award_html("DXCC", "mixed", m, true, "x");
    EXPECT_TRUE(pagina.contains("<td class=\"c\" style=\"background:#38455c\" title=\"1 QSO\">\u00b7</td>"));
    EXPECT_FALSE(pagina.contains("style=\"background:#b5732a\" title"));
    EXPECT_TRUE(pagina.contains("<div class=\"big\">3/100</div>"));
    // The extract still names the eQSL confirmation of Germany's reference QSO.
    EXPECT_TRUE(pagina.contains("<td style=\"color:#b5732a;font-weight:700\">eQSL</td>"));
    EXPECT_TRUE(pagina.contains("vista Mixed \u00b7 regola ufficiale</p>"));
    const QString libera = build_award_html("DXCC", "mixed", m, false, "x");
    EXPECT_TRUE(libera.contains("<td class=\"c\" style=\"background:#b5732a\" title=\"1 QSO\">e</td>"));
    EXPECT_TRUE(libera.contains("<div class=\"big\">3/100</div>"));
}

TEST(AwardVista, UnaBandaRestringeColonneConteggioEdEstratto) {
    const AwardModel m = compute_award(log_export(), "DXCC");
    const DatiTabella t = _table_data(m, "mixed", false, "20m");
    EXPECT_EQ(t.colonne, QStringList({"20m"}));
    // France was confirmed only on 40m.
    EXPECT_EQ(_award_valid(m, "mixed", false, "20m"), 2);
    const QList<VoceEstratto> e = entity_extract(m, "mixed", "20m");
    QStringList righe;
    for (const VoceEstratto& v : e) righe << v.id;
    EXPECT_EQ(righe, QStringList({"999", "230", "248", "997"}));
    for (const VoceEstratto& v : e) EXPECT_EQ(v.riferimento.band, "20m");
    EXPECT_EQ(e[2].qso, 2);  // Italy's two 20m QSOs, not its 40m or satellite ones
    const QString pagina = build_award_html("DXCC", "mixed", m, false, "x", "20m");
    EXPECT_TRUE(pagina.contains("vista Mixed \u00b7 20m</p>"));
    EXPECT_TRUE(pagina.contains("<th>Riga</th><th>Nome</th><th>20m</th><th>ALL</th></tr>"));
    // A band that is not a column leaves all of them.
    EXPECT_EQ(_table_data(m, "mixed", false, "6m").colonne, QStringList({"40m", "20m"}));
}

TEST(AwardVista, UnSatelliteRestringeLeColonneMaNonLEstratto) {
    const AwardModel m = compute_award(log_export(), "DXCC");
    const DatiTabella t = _table_data(m, "sat", false, "AO-91");
    EXPECT_EQ(t.colonne, QStringList({"AO-91"}));
    EXPECT_EQ(_award_valid(m, "sat", false, "AO-91"), 0);
    EXPECT_EQ(_award_valid(m, "sat", false), 1);
    const QList<VoceEstratto> e = entity_extract(m, "sat", "AO-91");
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].riferimento.call, "I1SAT");  // the LoTW QSO on SO-50
    EXPECT_EQ(e[0].qso, 2);
    const QString pagina = build_award_html("DXCC", "sat", m, false, "x", "AO-91");
    EXPECT_TRUE(pagina.contains("<th>AO-91</th><th>SAT</th>"));
    EXPECT_TRUE(pagina.contains("vista Satellite \u00b7 AO-91</p>"));
}

TEST(AwardVista, QsoDiRiferimentoMiglioreConfermaPoiIlPiuVecchio) {
    const AwardModel m = compute_award(log_export(), "DXCC");
    const QList<VoceEstratto> e = entity_extract(m, "mixed");
    QHash<QString, VoceEstratto> per_id;
    for (const VoceEstratto& v : e) per_id.insert(v.id, v);
    EXPECT_EQ(per_id["248"].riferimento.call, "I1AAA");  // LoTW 2021 over paper 2019
    EXPECT_EQ(per_id["248"].riferimento.conf, "lotw");
    EXPECT_EQ(per_id["248"].qso, 3);                     // never the satellite QSOs
    EXPECT_EQ(per_id["227"].riferimento.call, "F1BBB");  // two LoTW: the older
    EXPECT_EQ(per_id["230"].riferimento.conf, "eqsl");
    for (const VoceEstratto& v : e) EXPECT_NE(v.riferimento.grp, "sat");
    EXPECT_EQ(entity_extract(m, "cw").size(), 3);
    EXPECT_TRUE(entity_extract(compute_award({}, "DXCC"), "mixed").isEmpty());
}

TEST(AwardVista, VuccSenzaColonneSatelliteEConIlSatelliteSullaBanda) {
    const QsoList log = {nuovo_qso({{"gridsquare", "JN45"}, {"band", "2m"}, {"mode", "FM"}, {"prop_mode", "SAT"},
                                    {"sat_name", "SO-50"}, {"lotw_qsl_rcvd", "Y"}, {"qso_date", "20240101"}})};
    const AwardModel m = compute_award(log, "VUCC");
    const DatiTabella t = _table_data(m, "sat", false);
    EXPECT_TRUE(t.colonne.isEmpty());
    ASSERT_EQ(t.righe.size(), 1);
    EXPECT_TRUE(t.righe[0].celle.isEmpty());
    EXPECT_EQ(t.righe[0].all.stato, AwardStatus::none);
    const QList<VoceEstratto> mixed = entity_extract(m, "mixed");
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].riferimento.grp, "phone");
    EXPECT_EQ(_award_valid(m, "mixed", false), 1);
    const QString pagina = build_award_html("VUCC", "sat", m, false, "");
    EXPECT_TRUE(pagina.contains("<th>Riga</th><th>Nome</th><th>SAT</th></tr>"));
    EXPECT_FALSE(pagina.contains("class=\"xt\""));
}

TEST(AwardPagina, StrutturaTestiEdEscape) {
    const AwardModel m = compute_award(log_export(), "DXCC");
    const QString p = build_award_html("DXCC", "mixed", m, false, "log <1> & co");
    EXPECT_TRUE(p.startsWith("<!DOCTYPE html>\n<html lang=\"it\">"));
    EXPECT_TRUE(p.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(p.contains("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    EXPECT_TRUE(p.contains("<title>DXCC \u2014 DX Century Club</title>"));
    EXPECT_TRUE(p.contains("<h1><b>DXCC</b> \u00b7 DX Century Club</h1>"));
    EXPECT_TRUE(p.contains("<p class=\"sub\">entit\u00e0 DXCC confermate \u2014 vista Mixed</p>"));
    EXPECT_TRUE(p.contains("<td class=\"id\">998</td><td class=\"nm\">A&amp;B &lt;Isles&gt;</td>"));
    EXPECT_FALSE(p.contains("<Isles>"));
    // The label is whole on the page; the date holding markup is escaped.
    EXPECT_TRUE(p.contains(">" + LUNGA + "<"));
    EXPECT_TRUE(p.contains("<td>&lt;b&gt;1&lt;/b&gt;</td>"));
    EXPECT_FALSE(p.contains("<b>1</b>"));
    EXPECT_TRUE(p.contains("<td class=\"c\" style=\"background:#0f1826\" title=\"non lavorato\"></td>"));
    EXPECT_TRUE(p.contains("<td class=\"c all\" style=\"background:#1f7a3f\">L</td></tr>"));
    EXPECT_TRUE(p.contains("<span class=\"lg\"><i style=\"background:#1f7a3f\"></i>LoTW (valido)</span>"
                           "<span class=\"lg\"><i style=\"background:#2f8a52\"></i>Cartacea (valido)</span>"
                           "<span class=\"lg\"><i style=\"background:#b5732a\"></i>eQSL (non valido award)</span>"
                           "<span class=\"lg\"><i style=\"background:#38455c\"></i>Lavorato</span>"
                           "<span class=\"lg\"><i style=\"background:#0f1826\"></i>Non lavorato</span>"));
    EXPECT_TRUE(p.contains("<h2 class=\"xh\">Estratto log &mdash; stazione di riferimento per entita' "
                           "<span class=\"xn\">(6 entita')</span></h2>"));
    EXPECT_TRUE(p.contains("<th>Riga</th><th>Nome</th><th>Call</th><th>Data</th><th>Banda</th><th>Modo</th>"
                           "<th>Conferma</th><th>QSO</th>"));
    EXPECT_TRUE(p.contains("<tr><td class=\"id\">227</td><td class=\"nm\">France</td><td class=\"cs\">F1BBB</td>"
                           "<td>2022-01-01</td><td>40m</td><td>CW</td>"
                           "<td style=\"color:#1f7a3f;font-weight:700\">LoTW</td><td class=\"ct\">2</td></tr>"));
    EXPECT_TRUE(p.contains("<div class=\"meta\">log &lt;1&gt; &amp; co</div>"));
    // Key rules of the style sheet.
    for (const char* regola : {"print-color-adjust:exact", "-webkit-print-color-adjust:exact",
                               "@page{size:A4 landscape;margin:8mm}", "background:#0a111e", "padding:26px",
                               "h1 b{color:#4aa3ff}", "font-size:34px;font-weight:700;color:#5fd08f",
                               "td.c.all{border-left:2px solid #213048}", "border-radius:3px",
                               "td.ct{color:#93a6c4;text-align:right}"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(regola))) << regola;
}

TEST(AwardPagina, VistaVuotaSoloTestata) {
    const AwardModel m = compute_award({}, "IOTA");
    const QString p = build_award_html("IOTA", "mixed", m, false, "");
    EXPECT_TRUE(p.contains("<div class=\"big\">0/100</div>"));
    EXPECT_TRUE(p.contains("<tbody>\n</tbody>"));
    EXPECT_FALSE(p.contains("Estratto log"));
}

TEST(AwardTestiExport, DataNomeFileEPiePagina) {
    struct Caso {
        const char *in, *out;
    };
    const Caso casi[] = {{"20240105", "2024-01-05"}, {" 20240105 ", "2024-01-05"}, {"2024-01-05", "2024-01-05"},
                         {"2024015", "2024015"},     {"", ""},                    {"2024010a", "2024010a"}};
    for (const Caso& c : casi) EXPECT_EQ(_fmt_date(c.in), c.out) << c.in;
    EXPECT_EQ(nome_file_award("WAS", "mixed", "", "html"), "WAS_mixed.html");
    EXPECT_EQ(nome_file_award("DXCC", "cw", "20m", "pdf"), "DXCC_cw_20m.pdf");
    AwardModel m;
    m.total_terr = 10;
    m.total_sat = 2;
    m.total_log = 13;
    const QDateTime t = QDateTime(QDate(2026, 1, 5), QTime(14, 30, 59));
    EXPECT_EQ(_meta_text(m, t), QString::fromUtf8("ADIF ZOK \u00b7 cruscotto Award \u00b7 generato il 2026-01-05 14:30 "
                                                  "\u00b7 log: 10 QSO terrestri + 2 sat (13 totali)"));
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^ADIF ZOK \u00b7 cruscotto Award \u00b7 generato il "
                                                     "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d \u00b7 log: "))
                    .match(_meta_text(m, QDateTime::currentDateTimeUtc()))
                    .hasMatch());
}

TEST(AwardPdf, PaginaA4OrizzontaleTestiETroncature) {
    if (!poppler_presente()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("DXCC_mixed_20m.pdf");
    const AwardModel m = compute_award(log_export(), "DXCC");
    const EsitoExport e = build_award_pdf(path, "DXCC", "mixed", m, true, "piede di pagina", "20m");
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    EXPECT_EQ(e.path, path);
    const QString info = esegui("/usr/bin/pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+841.89 x 595.276 pts|Page size:\\s+842 x 595 pts")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b")));
    const QString testo = esegui("/usr/bin/pdftotext", {"-raw", path, "-"});
    EXPECT_TRUE(testo.contains(QString::fromUtf8("DXCC \u00b7 DX Century Club \u2014 2/100"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QString::fromUtf8("entit\u00e0 DXCC confermate \u2014 vista Mixed \u00b7 regola "
                                                 "ufficiale (solo LoTW e cartacea)")));
    EXPECT_FALSE(testo.contains(QString::fromUtf8("Mixed \u00b7 20m")));  // the slice is not named
    EXPECT_TRUE(testo.contains("Estratto log"));
    EXPECT_TRUE(testo.contains("(4 entita')"));
    EXPECT_TRUE(testo.contains("piede di pagina"));
    // 22 characters in the matrix, 20 in the extract, never the whole label.
    EXPECT_TRUE(testo.contains(LUNGA.left(22) + "\n") || testo.contains(LUNGA.left(22) + " "));
    EXPECT_TRUE(testo.contains(LUNGA.left(20) + " ") || testo.contains(LUNGA.left(20) + "\n"));
    EXPECT_FALSE(testo.contains(LUNGA.left(23)));
    EXPECT_TRUE(testo.contains("A&B <Isles>"));  // plain text in the PDF, not entities
    EXPECT_TRUE(testo.contains("<b>1</b>"));
}

TEST(AwardPdf, LaTestataSiRipeteSuOgniPagina) {
    if (!poppler_presente()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    QsoList log;
    for (int i = 1; i <= 120; ++i)
        log << qso("QA1A", QByteArray::number(i).constData(), QStringLiteral("Entity %1").arg(i, 3, 10, QChar('0')).toUtf8().constData(),
                   "20m", "CW", "20240101", {{"lotw_qsl_rcvd", i % 2 ? "Y" : "N"}});
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("DXCC_cw.pdf");
    const EsitoExport e = build_award_pdf(path, "DXCC", "cw", compute_award(log, "DXCC"), false, "", {});
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    const QString info = esegui("/usr/bin/pdfinfo", {path});
    const QRegularExpressionMatch pagine = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pagine.hasMatch());
    const int n = pagine.captured(1).toInt();
    EXPECT_GE(n, 4);
    for (int p = 1; p <= n; ++p) {
        const QString testo = esegui("/usr/bin/pdftotext", {"-f", QString::number(p), "-l", QString::number(p), "-raw", path, "-"});
        EXPECT_TRUE(testo.contains("Riga Nome 20m ALL") || testo.contains("Riga Nome Call Data")) << "page " << p;
    }
    const QString tutto = esegui("/usr/bin/pdftotext", {"-raw", path, "-"});
    EXPECT_TRUE(tutto.contains("Entity 001"));
    EXPECT_TRUE(tutto.contains("Entity 120"));
    EXPECT_TRUE(tutto.contains("60/100"));
}

TEST(AwardPdf, UnPercorsoNonScrivibileDaUnErroreSenzaEccezioni) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("un_file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString path = file + "/sotto/DXCC_mixed.pdf";
    const EsitoExport e = build_award_pdf(path, "DXCC", "mixed", compute_award(log_export(), "DXCC"), false, "x");
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.errore.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}
