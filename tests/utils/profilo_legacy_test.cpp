// The legacy settings file: its object read back by Python, the load order
// and where a bad value stops it, the window state, and malformed colours.
#include "utils/profilo_legacy.h"

#include "reports/report_settings.h"

#include "support/json_python.h"
#include "support/temp_dir.h"
#include "utils/scrittura_atomica.h"
#include "utils/settings.h"

#include <gtest/gtest.h>

using namespace zok;
using json = nlohmann::ordered_json;

namespace {

// Records what the load hands over, in order.
struct Registro : DestinazioneLegacy {
    QStringList passi;
    ReportSettings rs;
    void callsign(const QString& c) override { passi << "callsign=" + c; }
    void note_op(const QString& n) override { passi << "note_op=" + n; }
    void tema(const QString& t) override { passi << "tema=" + t; }
    bool report(const nlohmann::ordered_json& file) override {
        passi << "report";
        return leggi_chiavi_report(rs, file);
    }
    void lingua(const QString& l) override { passi << "lingua=" + l; }
};

const QStringList CHIAVI = {"callsign",          "lingua",        "note_op", "tema",      "colori_pdf",
                            "colori_html",       "ordine_campi_pdf", "width_pdf", "titolo_pdf_custom", "font_size_pdf",
                            "campi",             "dxcc_page",     "formato_pdf", "window_state"};

}  // namespace

TEST(ProfiloLegacy, AndataERitornoLettaDaPython) {
    test::CartellaTemp tmp;
    ReportSettings a;
    a.colori_pdf.imposta("primario", "#112233");
    a.titolo_pdf_custom = "Log è mio";
    a.font_size_pdf = 9;
    a.flag("NAME")->imposta(true);
    a.var_formato_pdf.imposta("US Letter");
    const ValoriLegacy v{"  ik1abc ", "EN", " JN45 note ", "Dark", "zoomed"};
    const QString path = tmp.path(".brannoc_profilo.json");
    ASSERT_TRUE(scrivi_file_atomico(path, json_in_testo(oggetto_legacy(v, chiavi_report_legacy(a)))));

    const auto py = test::leggi_con_python(path);
    ASSERT_TRUE(py) << "python3 could not read the file";
    EXPECT_EQ(py->chiavi, CHIAVI);
    EXPECT_TRUE(py->stessa_impaginazione);
    EXPECT_EQ(py->dati.value("callsign").toString(), "ik1abc");  // trimmed, case as typed
    EXPECT_EQ(py->dati.value("note_op").toString(), "JN45 note");
    EXPECT_EQ(py->dati.value("titolo_pdf_custom").toString(), "Log è mio");

    Registro r;
    const EsitoLegacy e = carica_legacy(path, false, r);
    EXPECT_TRUE(e.completo);
    EXPECT_EQ(e.finestra, StatoFinestraLegacy::Massimizza);
    EXPECT_EQ(r.passi, (QStringList{"callsign=ik1abc", "note_op=JN45 note", "tema=Dark", "report", "lingua=EN"}));
    EXPECT_EQ(r.rs.colori_pdf.valore("primario"), "#112233");
    EXPECT_EQ(r.rs.font_size_pdf, 9);
    EXPECT_TRUE(r.rs.incluso("NAME"));
    EXPECT_EQ(r.rs.var_formato_pdf.valore(), "US Letter");
}

TEST(ProfiloLegacy, UnValoreSbagliatoFermaIlCaricamento) {
    test::CartellaTemp tmp;
    const QString path = tmp.scrivi(".brannoc_profilo.json", R"({"callsign": "K1A", "lingua": "EN", "tema": "Dark",
        "titolo_pdf_custom": "T", "font_size_pdf": "grande", "campi": {"NAME": true}, "dxcc_page": false,
        "formato_pdf": "US Letter", "window_state": "zoomed"})");
    Registro r;
    const EsitoLegacy e = carica_legacy(path, false, r);
    EXPECT_TRUE(e.letto);
    EXPECT_FALSE(e.completo);
    EXPECT_EQ(e.finestra, StatoFinestraLegacy::NonLetto);
    EXPECT_EQ(r.passi, (QStringList{"callsign=K1A", "tema=Dark", "report"}));  // no language
    EXPECT_EQ(r.rs.titolo_pdf_custom, "T");
    EXPECT_FALSE(r.rs.incluso("NAME"));
    EXPECT_TRUE(r.rs.var_dxcc_page.valore());
    EXPECT_EQ(r.rs.var_formato_pdf.valore(), "A4");

    struct Caso {
        const char* testo;
        QStringList passi;
    };
    const Caso altri[] = {
        {R"({"callsign": 5, "tema": "Dark"})", {}},
        {R"({"callsign": "K1A", "note_op": ["x"], "tema": "Dark"})", {"callsign=K1A"}},
        {R"({"tema": true, "lingua": "EN"})", {}},
        {R"({"lingua": 1, "window_state": "zoomed"})", {"report"}},
        {R"(non json)", {}},
        {R"(["callsign"])", {}},
    };
    for (const Caso& c : altri) {
        Registro r2;
        const EsitoLegacy e2 = carica_legacy(tmp.scrivi("f.json", c.testo), false, r2);
        EXPECT_EQ(r2.passi, c.passi) << c.testo;
        EXPECT_FALSE(e2.completo) << c.testo;
    }
}

TEST(ProfiloLegacy, StatoDellaFinestra) {
    test::CartellaTemp tmp;
    const std::pair<const char*, StatoFinestraLegacy> casi[] = {
        {R"({})", StatoFinestraLegacy::Massimizza},
        {R"({"window_state": "zoomed"})", StatoFinestraLegacy::Massimizza},
        {R"({"window_state": "normal"})", StatoFinestraLegacy::Normale},
        {R"({"window_state": "iconic"})", StatoFinestraLegacy::Altro},
    };
    for (const auto& [testo, atteso] : casi) {
        Registro r;
        EXPECT_EQ(carica_legacy(tmp.scrivi("w.json", testo), false, r).finestra, atteso) << testo;
    }
    Registro r;
    EXPECT_EQ(carica_legacy(tmp.path("manca.json"), false, r).finestra, StatoFinestraLegacy::NonLetto);
    EXPECT_TRUE(r.passi.isEmpty());
}

TEST(ProfiloLegacy, ConFileProfiliCallENoteIgnorati) {
    test::CartellaTemp tmp;
    const QString path = tmp.scrivi("l.json", R"({"callsign": "K1A", "note_op": "JN45", "lingua": "EN"})");
    Registro r;
    carica_legacy(path, true, r);
    EXPECT_EQ(r.passi, (QStringList{"report", "lingua=EN"}));
    EXPECT_EQ(leggi_identita_legacy(path), std::make_pair(QString("K1A"), QString("JN45")));
    EXPECT_EQ(leggi_identita_legacy(tmp.path("manca.json")), std::make_pair(QString(), QString()));
}

TEST(ProfiloLegacy, ColoreMalformatoLasciaIlColoreDelRuolo) {
    test::CartellaTemp tmp;
    const QString path = tmp.scrivi("c.json", R"({"colori_pdf": {"primario": "#123456\"><script>", "riga_pari": "#ABCDEF"},
        "colori_html": {"bg_chiaro": "red", "secondario": "#00ff00"}})");
    Registro r;
    r.rs.colori_pdf.imposta("primario", "#010101");
    r.rs.colori_html.imposta("bg_chiaro", "#020202");
    carica_legacy(path, false, r);
    EXPECT_EQ(r.rs.colori_pdf.valore("primario"), "#010101");
    EXPECT_EQ(r.rs.colori_pdf.valore("riga_pari"), "#ABCDEF");
    EXPECT_EQ(r.rs.colori_html.valore("bg_chiaro"), "#020202");
    EXPECT_EQ(r.rs.colori_html.valore("secondario"), "#00ff00");
}
