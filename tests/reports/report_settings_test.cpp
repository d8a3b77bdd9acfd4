#include "reports/report_settings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zok;
using json = nlohmann::ordered_json;

namespace {

QStringList nomi(const QList<ColonnaScelta>& c) {
    QStringList out;
    for (const ColonnaScelta& x : c) out << x.nome;
    return out;
}

int somma(const QList<ColonnaScelta>& c) {
    int n = 0;
    for (const ColonnaScelta& x : c) n += x.width;
    return n;
}

}  // namespace

TEST(ReportSettings, ColonneScelteDiDefault) {
    ReportSettings rs;
    const QList<ColonnaScelta> c = rs.colonne_scelte();
    EXPECT_EQ(nomi(c), (QStringList{"Data", "UTC", "Callsign", "Banda", "Mode", "RST TX", "RST RX", "Locator",
                                    "Country", "LoTW", "eQSL"}));
    EXPECT_EQ(somma(c), 725);
    int tutte = 0;
    for (const CampoReport& x : CAMPI_REPORT) tutte += x.width_base;
    EXPECT_EQ(tutte, 875);
    EXPECT_EQ(rs.font_size_pdf, 7);
    EXPECT_TRUE(rs.var_dxcc_page.valore());
    EXPECT_EQ(rs.var_formato_pdf.valore(), "A4");
    EXPECT_EQ(rs.colori_pdf.chiavi(), (QStringList{"primario", "secondario", "riga_pari"}));
    EXPECT_EQ(rs.colori_html.valore("bg_scuro"), "#0D1117");
}

TEST(ReportSettings, OrdineSenzaUnTagEscludeLaColonnaAncheSpuntata) {
    ReportSettings rs;
    rs.ordine_campi_pdf = {"CALL", "BOGUS", "FREQ", "QSO_DATE", "CALL"};
    rs.flag("FREQ")->imposta(true);
    rs.width_pdf.imposta("CALL", 99);
    const QList<ColonnaScelta> c = rs.colonne_scelte();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].tag, "CALL");
    EXPECT_EQ(c[0].width, 99);
    EXPECT_EQ(c[1].tag, "FREQ");
    EXPECT_EQ(c[1].width, 65);
    EXPECT_EQ(c[2].tag, "QSO_DATE");
    rs.flag("CALL")->imposta(false);
    rs.flag("FREQ")->imposta(false);
    rs.flag("QSO_DATE")->imposta(false);
    EXPECT_TRUE(rs.colonne_scelte().isEmpty());
}

TEST(ReportSettings, FlagCondivisoAvvisaSoloAlCambio) {
    ReportSettings rs;
    QList<bool> visti;
    QObject::connect(rs.flag("NAME"), &VariabileBool::cambiato, [&](bool v) { visti << v; });
    rs.flag("NAME")->imposta(true);
    rs.flag("NAME")->imposta(true);
    rs.flag("NAME")->imposta(false);
    EXPECT_EQ(visti, (QList<bool>{true, false}));
    EXPECT_EQ(rs.flag("NOPE"), nullptr);
}

TEST(ReportSettings, InterpretaLarghezzaEFontSize) {
    struct Caso {
        const char* testo;
        std::optional<int> atteso;
    };
    const Caso larghezze[] = {
        {"80", 80},  {" 80 ", 80},       {"80.7", 80},          {" 80.7", std::nullopt}, {"0", 0},
        {"", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt}, {"8a", std::nullopt},
        {"1.2.3", std::nullopt}, {".5", 0}, {"80.", 80}, {".", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const Caso& c : larghezze) EXPECT_EQ(interpreta_larghezza(QString::fromUtf8(c.testo)), c.atteso) << c.testo;
    const std::pair<const char*, int> font[] = {{"9", 9}, {" 9 ", 9}, {"4", 5}, {"15", 14}, {"-3", 5},
                                                {"9.5", 7}, {"", 7}, {"abc", 7}, {"99999999999999", 14}};
    for (const auto& [t, n] : font) EXPECT_EQ(interpreta_font_size(QString::fromUtf8(t)), n) << t;
}

TEST(ReportSettings, ChiaviDelFileLegacyAndataERitorno) {
    ReportSettings a;
    a.colori_pdf.imposta("primario", "#aa00FF");
    a.colori_html.imposta("bg_chiaro", "#FFFFFF");
    a.ordine_campi_pdf = {"CALL", "QSO_DATE"};
    a.width_pdf.imposta("CALL", 120);
    a.titolo_pdf_custom = "Log IK1ABC è 2024";
    a.font_size_pdf = 9;
    a.flag("NAME")->imposta(true);
    a.flag("CALL")->imposta(false);
    a.var_dxcc_page.imposta(false);
    a.var_formato_pdf.imposta("US Letter");
    json obj = {{"callsign", "IK1ABC"}};
    scrivi_chiavi_report(a, obj);
    std::vector<std::string> chiavi;
    for (const auto& [k, v] : obj.items()) chiavi.push_back(k);
    EXPECT_EQ(chiavi, (std::vector<std::string>{"callsign", "colori_pdf", "colori_html", "ordine_campi_pdf", "width_pdf",
                                                "titolo_pdf_custom", "font_size_pdf", "campi", "dxcc_page",
                                                "formato_pdf"}));
    ReportSettings b;
    leggi_chiavi_report(b, json::parse(obj.dump(2)));
    EXPECT_EQ(b.colori_pdf, a.colori_pdf);
    EXPECT_EQ(b.colori_html, a.colori_html);
    EXPECT_EQ(b.ordine_campi_pdf, a.ordine_campi_pdf);
    EXPECT_EQ(b.width_pdf, a.width_pdf);
    EXPECT_EQ(b.titolo_pdf_custom, a.titolo_pdf_custom);
    EXPECT_EQ(b.font_size_pdf, 9);
    for (const QString& t : tag_report()) EXPECT_EQ(b.incluso(t), a.incluso(t)) << t.toStdString();
    EXPECT_FALSE(b.var_dxcc_page.valore());
    EXPECT_EQ(b.var_formato_pdf.valore(), "US Letter");
}

TEST(ReportSettings, LetturaLegacyCorreggeColoriEFontSize) {
    struct Caso {
        const char* json;
        int font;
        const char* primario;
        const char* riga_pari;
    };
    const Caso casi[] = {
        {R"({"font_size_pdf": 40})", 14, "#1A365D", "#F7FAFC"},
        {R"({"font_size_pdf": 2})", 5, "#1A365D", "#F7FAFC"},
        {R"({"font_size_pdf": "9"})", 9, "#1A365D", "#F7FAFC"},
        {R"({"font_size_pdf": 8.9})", 8, "#1A365D", "#F7FAFC"},
        {R"({"colori_pdf": {"primario": "red", "riga_pari": "#12345g"}})", 7, "#1A365D", "#F7FAFC"},
        {R"({"colori_pdf": {"primario": "#123456;x", "riga_pari": "#abcdef"}})", 7, "#1A365D", "#abcdef"},
        {R"({"colori_pdf": {"primario": "", "secondario": "#000000"}})", 7, "#1A365D", "#F7FAFC"},
        // A value of the wrong kind stops the reading: what follows keeps its default.
        {R"({"colori_pdf": {"primario": "#111111"}, "ordine_campi_pdf": 5, "font_size_pdf": 9})", 7, "#111111",
         "#F7FAFC"},
        {R"({"font_size_pdf": "nove", "colori_pdf": {"primario": "#111111"}})", 7, "#111111", "#F7FAFC"},
    };
    for (const Caso& c : casi) {
        ReportSettings rs;
        rs.colori_pdf.imposta("primario", "#1A365D");
        leggi_chiavi_report(rs, json::parse(c.json));
        EXPECT_EQ(rs.font_size_pdf, c.font) << c.json;
        EXPECT_EQ(rs.colori_pdf.valore("primario"), c.primario) << c.json;
        EXPECT_EQ(rs.colori_pdf.valore("riga_pari"), c.riga_pari) << c.json;
    }
}

TEST(ReportSettings, LetturaLegacyCampiOrdineLarghezze) {
    ReportSettings rs;
    leggi_chiavi_report(rs, json::parse(R"({"ordine_campi_pdf": [], "width_pdf": {"CALL": 90, "NAME": "x", "BAND": -3},
        "campi": {"FREQ": true, "CALL": false, "ZZZ": true}, "titolo_pdf_custom": "", "formato_pdf": "",
        "dxcc_page": false})"));
    EXPECT_EQ(rs.ordine_campi_pdf, tag_report());  // an empty order keeps the current one
    EXPECT_EQ(rs.width_pdf.chiavi(), QStringList{"CALL"});
    EXPECT_TRUE(rs.incluso("FREQ"));
    EXPECT_FALSE(rs.incluso("CALL"));
    EXPECT_EQ(rs.var_formato_pdf.valore(), "A4");
    EXPECT_FALSE(rs.var_dxcc_page.valore());
    EXPECT_FALSE(rs.incluso("ZZZ"));
}

TEST(ReportSettings, ColoreValido) {
    EXPECT_TRUE(colore_valido("#a1B2c3"));
    EXPECT_FALSE(colore_valido("a1B2c3"));
    EXPECT_FALSE(colore_valido("#a1B2c"));
    EXPECT_FALSE(colore_valido("#a1B2c3 "));
    EXPECT_FALSE(colore_valido("#ggg000"));
    MappaColori m{{"primario", "oops"}};
    EXPECT_EQ(colore_o_default(m, "primario", colori_pdf_default()), "#1A365D");
}
