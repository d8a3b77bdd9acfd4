#include "qsl/qsl_template.h"

#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zok;
using namespace zok::qsl;

namespace {

QsoRecord qso(std::initializer_list<std::pair<QString, QString>> campi) { return QsoRecord(campi); }

}  // namespace

TEST(QslTemplate, CampiNellOrdineDeiBottoni) {
    QStringList chiavi;
    for (const CampoCard& c : CAMPI()) chiavi << c.chiave;
    EXPECT_EQ(chiavi, QStringList({"call", "my_call", "qso_date", "time_on", "band", "mode", "rst_sent", "freq",
                                   "gridsquare", "name", "country", "my_gridsquare", "__static__"}));
    EXPECT_EQ(nome_campo("call"), "Callsign DX");
    EXPECT_EQ(nome_campo("__static__"), "Testo fisso…");
}

TEST(QslTemplate, ValoreStampatoDiOgniCampo) {
    const QsoRecord q = qso({{"call", " ik0aaa/p "}, {"qso_date", "20240131"}, {"time_on", "0905"},
                             {"band", "20m"}, {"mode", "ssb"}, {"rst_sent", " 59 "}, {"freq", " 14.200 "},
                             {"gridsquare", "jn61"}, {"name", " Mario "}, {"country", "Italy"},
                             {"my_locator", "jj00aa"}});
    struct Caso {
        const char* campo;
        const char* atteso;
    };
    const Caso casi[] = {
        {"call", "IK0AAA/P"},  {"my_call", "IZ1ZZZ/M"}, {"qso_date", "31/01/2024"}, {"time_on", "09:05 UTC"},
        {"band", "20M"},       {"mode", "SSB"},         {"rst_sent", "59"},         {"freq", "14.200"},
        {"gridsquare", "JN61"}, {"name", "Mario"},      {"country", "ITALY"},       {"my_gridsquare", "JJ00AA"},
    };
    for (const Caso& c : casi) EXPECT_EQ(valore_campo(c.campo, q, "IZ1ZZZ/M"), c.atteso) << c.campo;
    // Dates and times of other lengths stand as they are; my_gridsquare wins over my_locator.
    const QsoRecord corto = qso({{"qso_date", "2024013"}, {"time_on", "095"}, {"my_gridsquare", "jn45"},
                                 {"my_locator", "jj00aa"}});
    EXPECT_EQ(valore_campo("qso_date", corto, {}), "2024013");
    EXPECT_EQ(valore_campo("time_on", corto, {}), "095");
    EXPECT_EQ(valore_campo("my_gridsquare", corto, {}), "JN45");
    EXPECT_EQ(valore_campo("time_on", qso({{"time_on", "123456"}}), {}), "12:34 UTC");
    // A QSO without a name prints nothing for it.
    EXPECT_EQ(valore_campo("name", qso({{"call", "K1A"}}), {}), "");
}

TEST(QslTemplate, NuovoElementoERegoleDiAggiunta) {
    const CardElement c = nuovo_elemento("call", 0);
    EXPECT_EQ(c.font_size, 14);
    EXPECT_TRUE(c.bold);
    EXPECT_DOUBLE_EQ(c.x_mm, 10.0);
    EXPECT_DOUBLE_EQ(c.y_mm, 10.0);
    const CardElement n = nuovo_elemento("name", 11);
    EXPECT_EQ(n.font_size, 10);
    EXPECT_FALSE(n.bold);
    EXPECT_FALSE(n.italic);
    EXPECT_DOUBLE_EQ(n.y_mm, 98.0);  // the twelfth starts below the card
    EXPECT_EQ(n.color, "#000000");
    EXPECT_EQ(n.align, "left");
    EXPECT_EQ(n.testo_statico, "Testo fisso");
    EXPECT_TRUE(nuovo_elemento("my_call", 1).bold);

    const QList<CardElement> card = {c, nuovo_elemento("__static__", 1)};
    EXPECT_TRUE(campo_gia_sulla_card(card, "call"));
    EXPECT_FALSE(campo_gia_sulla_card(card, "name"));
    EXPECT_FALSE(campo_gia_sulla_card(card, "__static__"));  // fixed texts any number of times
}

TEST(QslTemplate, DimensioneDigitata) {
    const std::pair<const char*, std::optional<int>> casi[] = {
        {"12", 12}, {"100", 48}, {"3", 6}, {"6", 6}, {"48", 48}, {" 20 ", 20}, {"-5", 6},
        {"12.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt},
        {"99999999999999999999999", 48},
    };
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(dimensione_da_testo(testo), atteso) << testo;
}

TEST(QslTemplate, TrascinamentoRestaSullaCard) {
    CardElement e = nuovo_elemento("call", 0);
    sposta_elemento(e, 40, -8);  // 10 mm right, 2 mm up
    EXPECT_DOUBLE_EQ(e.x_mm, 20.0);
    EXPECT_DOUBLE_EQ(e.y_mm, 8.0);
    sposta_elemento(e, 10000, 10000);
    EXPECT_DOUBLE_EQ(e.x_mm, 140.0);
    EXPECT_DOUBLE_EQ(e.y_mm, 90.0);
    sposta_elemento(e, -10000, -10000);
    EXPECT_DOUBLE_EQ(e.x_mm, 0.0);
    EXPECT_DOUBLE_EQ(e.y_mm, 0.0);
}

TEST(QslTemplate, RettangoloSullaLineaDiBase) {
    // The anchor is the baseline's start, centre or end.
    const QRectF l = rettangolo_testo({100, 50}, "left", 40, 10, 3);
    EXPECT_EQ(l, QRectF(100, 40, 40, 13));
    EXPECT_EQ(rettangolo_testo({100, 50}, "center", 40, 10, 3).left(), 80);
    EXPECT_EQ(rettangolo_testo({100, 50}, "right", 40, 10, 3).right(), 100);
}

TEST(QslTemplate, HitTestDallAltoInGiu) {
    const QList<QRectF> r = {QRectF(10, 10, 50, 10), QRectF(30, 12, 50, 10)};
    EXPECT_EQ(elemento_sotto(r, std::nullopt, {35, 15}), 1);  // topmost of two overlapping
    EXPECT_EQ(elemento_sotto(r, std::nullopt, {12, 12}), 0);
    EXPECT_EQ(elemento_sotto(r, std::nullopt, {200, 200}), std::nullopt);
    // The 8 × 8 square reaches 4 px around the pointer.
    EXPECT_EQ(elemento_sotto(r, std::nullopt, {6, 15}), 0);
    EXPECT_EQ(elemento_sotto(r, std::nullopt, {5.5, 15}), std::nullopt);
    // The selection frame, 2 px outside, belongs to its element.
    EXPECT_EQ(elemento_sotto(r, 0, {4.5, 15}), 0);
    EXPECT_EQ(elemento_sotto(r, 1, {4.5, 15}), std::nullopt);
}

TEST(QslTemplate, AndataERitornoConChiaviSconosciute) {
    const QByteArray testo = R"({
  "bg_image_path": "/home/op/sfondo àè.png",
  "elementi": [
    {
      "campo": "__static__",
      "x_mm": 12.5,
      "y_mm": 30,
      "font_size": 11,
      "bold": false,
      "italic": true,
      "color": "#1A2B3C",
      "align": "center",
      "testo_statico": "73 de Ñandú ✓",
      "rotazione": 15,
      "nota": {"a": [1, 2]}
    },
    {
      "campo": "call",
      "x_mm": 70.0,
      "y_mm": 45.0,
      "font_size": 14,
      "bold": true,
      "italic": false,
      "color": "#000000",
      "align": "left",
      "testo_statico": "Testo fisso"
    }
  ]
})";
    const LetturaTemplate l = template_da_json(testo);
    ASSERT_FALSE(l.errore) << l.errore->toStdString();
    ASSERT_EQ(l.dati.elementi.size(), 2);
    EXPECT_EQ(l.dati.bg_image_path, "/home/op/sfondo àè.png");
    const CardElement& s = l.dati.elementi[0];
    EXPECT_EQ(s.testo_statico, "73 de Ñandú ✓");
    EXPECT_DOUBLE_EQ(s.x_mm, 12.5);
    EXPECT_TRUE(s.italic);
    EXPECT_EQ(s.align, "center");
    // Written again: the same keys in the same order, unknown ones kept, non-ASCII as it is.
    const QByteArray scritto = template_in_json(l.dati);
    const auto a = nlohmann::ordered_json::parse(testo.toStdString());
    const auto b = nlohmann::ordered_json::parse(scritto.toStdString());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(scritto.contains("\"testo_statico\": \"73 de Ñandú ✓\""));
    EXPECT_TRUE(scritto.startsWith("{\n  \"bg_image_path\""));
    std::vector<std::string> chiavi;
    for (auto it = b["elementi"][0].begin(); it != b["elementi"][0].end(); ++it) chiavi.push_back(it.key());
    EXPECT_EQ(chiavi, (std::vector<std::string>{"campo", "x_mm", "y_mm", "font_size", "bold", "italic", "color",
                                                "align", "testo_statico", "rotazione", "nota"}));
}

TEST(QslTemplate, SenzaSfondoENuovoElemento) {
    CardTemplate t;
    t.elementi << nuovo_elemento("call", 0);
    const QByteArray s = template_in_json(t);
    EXPECT_TRUE(s.contains("\"bg_image_path\": null"));
    const LetturaTemplate l = template_da_json(s);
    ASSERT_TRUE(l.json_valido);
    EXPECT_FALSE(l.dati.bg_image_path);
    ASSERT_EQ(l.dati.elementi.size(), 1);
    EXPECT_EQ(l.dati.elementi[0].font_size, 14);
}

TEST(QslTemplate, FileRottoOIncompleto) {
    // Not JSON: nothing read.
    LetturaTemplate l = template_da_json("{ non json");
    EXPECT_FALSE(l.json_valido);
    EXPECT_TRUE(l.errore);
    // A bad second element: the others are read, it is kept as it was and named.
    l = template_da_json(R"({"bg_image_path": null, "elementi": [{"campo": "call"}, {"campo": 5}, {"campo": "band"}]})");
    EXPECT_TRUE(l.json_valido);
    EXPECT_FALSE(l.errore);
    ASSERT_EQ(l.non_letti.size(), 1);
    EXPECT_TRUE(l.non_letti[0].contains("2"));
    ASSERT_EQ(l.dati.elementi.size(), 2);
    EXPECT_EQ(l.dati.elementi[0].campo, "call");
    EXPECT_EQ(l.dati.elementi[1].campo, "band");
    EXPECT_FALSE(l.dati.elementi[0].font_size);  // no size: the PDF prints it at 10
    ASSERT_EQ(l.dati.elementi_non_letti.size(), 1);
    EXPECT_EQ(l.dati.elementi_non_letti[0], nlohmann::ordered_json::parse(R"({"campo": 5})"));
    l = template_da_json(R"({"elementi": [{"campo": "call", "x_mm": "dieci"}]})");
    EXPECT_EQ(l.non_letti.size(), 1);
    EXPECT_TRUE(l.dati.elementi.isEmpty());
    // 'elementi' that is no list stops the reading.
    l = template_da_json(R"({"elementi": {"campo": "call"}})");
    EXPECT_TRUE(l.errore);
    l = template_da_json("[1, 2]");
    EXPECT_FALSE(l.json_valido);
}

TEST(QslTemplate, ChiaviEdElementiIgnotiRiscrittiComeLetti) {
    const QByteArray testo = R"({
  "bg_image_path": null,
  "elementi": [
    {"campo": "call", "x_mm": 10, "y_mm": 10, "font_size": 14, "bold": true, "italic": false,
     "color": "#000000", "align": "left", "testo_statico": "Testo fisso"},
    {"campo": "qrcode", "x_mm": "in basso", "dati": [1, 2]},
    {"campo": "band", "x_mm": 20, "y_mm": 20, "font_size": 10, "bold": false, "italic": false,
     "color": "#000000", "align": "left", "testo_statico": "Testo fisso"}
  ],
  "versione": 3,
  "pagina": {"formato": "A6"}
})";
    const LetturaTemplate l = template_da_json(testo);
    ASSERT_EQ(l.dati.elementi.size(), 2);
    ASSERT_EQ(l.non_letti.size(), 1);
    CardTemplate t = l.dati;
    t.elementi.removeLast();  // the operator deletes the band, then saves
    const auto scritto = nlohmann::ordered_json::parse(template_in_json(t).toStdString());
    std::vector<std::string> chiavi;
    for (auto it = scritto.begin(); it != scritto.end(); ++it) chiavi.push_back(it.key());
    EXPECT_EQ(chiavi, (std::vector<std::string>{"bg_image_path", "elementi", "versione", "pagina"}));
    EXPECT_EQ(scritto["pagina"], nlohmann::ordered_json::parse(R"({"formato": "A6"})"));
    ASSERT_EQ(scritto["elementi"].size(), 2u);
    EXPECT_EQ(scritto["elementi"][0]["campo"], "call");
    EXPECT_EQ(scritto["elementi"][1], nlohmann::ordered_json::parse(R"({"campo": "qrcode", "x_mm": "in basso", "dati": [1, 2]})"));
}

TEST(QslTemplate, SalvataggioSopraUnFileIlleggibileLoMetteDaParte) {
    test::CartellaTemp tmp;
    test::PrompterFinto prompt;
    CardTemplate t;
    t.elementi << nuovo_elemento("call", 0);
    const struct {
        const char* nome;
        QByteArray in_posto;
        bool da_parte;
    } casi[] = {
        {"not JSON", "{ rotto", true},
        {"elements that are no list", R"({"elementi": 5})", true},
        {"an element this version cannot read", R"({"elementi": [{"campo": 5}]})", false},
        {"no file", QByteArray(), false},
    };
    int n = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString path = tmp.path(QStringLiteral("tpl_%1.json").arg(++n));
        if (!c.in_posto.isNull()) tmp.scrivi(QFileInfo(path).fileName(), c.in_posto);
        const int avvisi = prompt.conta("avviso");
        const EsitoSalvaTemplate e = salva_template(path, t, nullptr);
        ASSERT_TRUE(e.ok) << e.errore.toStdString();
        EXPECT_EQ(!e.copia.isEmpty(), c.da_parte);
        EXPECT_EQ(prompt.conta("avviso"), avvisi + (c.da_parte ? 1 : 0));
        if (c.da_parte) EXPECT_EQ(test::CartellaTemp::leggi(e.copia), c.in_posto);
        EXPECT_EQ(template_da_json(test::CartellaTemp::leggi(path)).dati.elementi.size(), 1);
    }
}

TEST(QslTemplate, PercorsoNellaHome) {
    test::CartellaTemp tmp;
    EXPECT_EQ(template_path(), tmp.shell.cartella_home() + "/.adif_zok_qslcard_template.json");
}

TEST(QslTemplate, NomeFileSicuro) {
    EXPECT_EQ(nome_file_sicuro("IK0AAA/P_QSL_cards.pdf"), "IK0AAA_P_QSL_cards.pdf");
    EXPECT_EQ(nome_file_sicuro(R"(a\b:c*d?e"f<g>h|i)"), "a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(nome_file_sicuro("IZ1ZZZ_QSL_cards.pdf"), "IZ1ZZZ_QSL_cards.pdf");
}
