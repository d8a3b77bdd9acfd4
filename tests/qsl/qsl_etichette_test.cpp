#include "qsl/qsl_etichette.h"

#include "fake_prompter.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zok;
using Qt::StringLiterals::operator""_s;

namespace {

QsoPtr q(std::initializer_list<std::pair<QString, QString>> c) { return nuovo_qso(c); }

const LabelFormat& fmt(const QString& nome) {
    static QHash<QString, LabelFormat> cache;
    if (!cache.contains(nome)) cache.insert(nome, formati_predefiniti().valore(nome));
    return cache[nome];
}

const LabelFormat CUSTOM_GAP{40, 20, 4, 5, 10, 8, 5, 3, u"A4"_s};

}  // namespace

TEST(FormatiQsl, SeiPredefinitiNellOrdine) {
    const FormatiQsl& f = formati_predefiniti();
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f.chiave_at(0), u"Personalizzato  51x27mm  — 4x11 = 44/A4"_s);
    EXPECT_EQ(f.chiave_at(5), u"Avery 5160      66.7x25.4mm — 3x10 = 30/Letter"_s);
    EXPECT_EQ(f.indice(DEFAULT_FORMATO), 1);
    EXPECT_EQ(f.valore(DEFAULT_FORMATO), (LabelFormat{70, 36, 3, 8, 5, 11, 0, 0, u"A4"_s}));
    EXPECT_EQ(f.valore_at(5).pagina, u"LETTER"_s);
    EXPECT_EQ(f.valore_at(5).nome_pagina(), u"Letter"_s);
    EXPECT_NEAR(f.valore_at(5).pagina_mm().width(), 215.9, 1e-9);
}

struct CasoPosto {
    QString formato;  // empty: the custom format with gaps
    int k, offset;
    int pagina, col, riga;
    double x, y;
};

class PostoEtichettaTest : public ::testing::TestWithParam<CasoPosto> {};

TEST_P(PostoEtichettaTest, PaginaERettangolo) {
    const CasoPosto& c = GetParam();
    const LabelFormat& f = c.formato.isEmpty() ? CUSTOM_GAP : fmt(c.formato);
    const PostoEtichetta p = posto_etichetta(f, c.k, c.offset);
    EXPECT_EQ(p.pagina, c.pagina);
    EXPECT_EQ(p.colonna, c.col);
    EXPECT_EQ(p.riga, c.riga);
    EXPECT_NEAR(p.mm.x(), c.x, 1e-9);
    EXPECT_NEAR(p.mm.y(), c.y, 1e-9);
    EXPECT_NEAR(p.mm.width(), f.larghezza, 1e-9);
    EXPECT_NEAR(p.mm.height(), f.altezza, 1e-9);
}

const QString F51 = u"Personalizzato  51x27mm  — 4x11 = 44/A4"_s;
const QString F70 = u"Personalizzato  70x36mm  — 3x8 = 24/A4"_s;
const QString L7159 = u"Avery L7159     63.5x33.9mm — 3x8 = 24/A4"_s;
const QString L7160 = u"Avery L7160     63.5x38.1mm — 3x7 = 21/A4"_s;
const QString L7163 = u"Avery L7163     99.1x38.1mm — 2x7 = 14/A4"_s;
const QString A5160 = u"Avery 5160      66.7x25.4mm — 3x10 = 30/Letter"_s;

INSTANTIATE_TEST_SUITE_P(
    Tabella, PostoEtichettaTest,
    ::testing::Values(CasoPosto{F51, 0, 0, 0, 0, 0, 3, 0}, CasoPosto{F51, 5, 0, 0, 1, 1, 54, 27},
                      CasoPosto{F51, 43, 0, 0, 3, 10, 156, 270}, CasoPosto{F51, 44, 0, 1, 0, 0, 3, 0},
                      CasoPosto{F70, 0, 0, 0, 0, 0, 5, 11}, CasoPosto{F70, 0, 4, 0, 1, 1, 75, 47},
                      CasoPosto{F70, 23, 0, 0, 2, 7, 145, 263}, CasoPosto{F70, 24, 0, 1, 0, 0, 5, 11},
                      CasoPosto{F70, 20, 4, 1, 0, 0, 5, 11}, CasoPosto{F70, 19, 4, 0, 2, 7, 145, 263},
                      CasoPosto{L7159, 2, 0, 0, 2, 0, 139.2, 13.5}, CasoPosto{L7159, 3, 0, 0, 0, 1, 7.2, 47.4},
                      CasoPosto{L7160, 20, 0, 0, 2, 6, 139.2, 243.7}, CasoPosto{L7160, 21, 0, 1, 0, 0, 7.2, 15.1},
                      CasoPosto{L7163, 1, 0, 0, 1, 0, 106.3, 15.1}, CasoPosto{L7163, 13, 0, 0, 1, 6, 106.3, 243.7},
                      CasoPosto{L7163, 1, 13, 1, 0, 0, 4.7, 15.1}, CasoPosto{A5160, 4, 0, 0, 1, 1, 74.7, 38.1},
                      CasoPosto{A5160, 29, 0, 0, 2, 9, 144.6, 241.3}, CasoPosto{A5160, 30, 0, 1, 0, 0, 4.8, 12.7},
                      // The custom format's vertical gap lies above every row, the first included.
                      CasoPosto{{}, 0, 0, 0, 0, 0, 10, 11}, CasoPosto{{}, 5, 0, 0, 1, 1, 55, 34},
                      CasoPosto{{}, 19, 0, 0, 3, 4, 145, 103}, CasoPosto{{}, 20, 0, 1, 0, 0, 10, 11},
                      CasoPosto{{}, 2, 2, 0, 0, 1, 10, 34}, CasoPosto{{}, 18, 2, 1, 0, 0, 10, 11}));

TEST(FormatiQsl, PosizioneDiPartenzaEFogli) {
    const LabelFormat& f = fmt(F70);
    EXPECT_EQ(offset_da_posizione("5", f), 4);
    EXPECT_EQ(offset_da_posizione(" 1 ", f), 0);
    EXPECT_EQ(offset_da_posizione("0", f), 0);
    EXPECT_EQ(offset_da_posizione("-3", f), 0);
    EXPECT_EQ(offset_da_posizione("abc", f), 0);
    EXPECT_EQ(offset_da_posizione("2.5", f), 0);
    EXPECT_EQ(offset_da_posizione("24", f), 23);
    EXPECT_EQ(offset_da_posizione("99", f), 23);  // clamped to the last place: no empty first page
    EXPECT_EQ(fogli_necessari(f, 0, 0), 0);
    EXPECT_EQ(fogli_necessari(f, 24, 0), 1);
    EXPECT_EQ(fogli_necessari(f, 24, 1), 2);
    EXPECT_EQ(fogli_necessari(f, 1, 23), 1);
    EXPECT_EQ(fogli_necessari(f, 2, 23), 2);
}

TEST(FormatiQsl, EtichetteOltreIlFoglio) {
    // The default format's third column ends at 215 mm and its eighth row at 299 mm.
    EXPECT_EQ(etichette_fuori_pagina(fmt(F70), 24, 0), 10);
    EXPECT_EQ(etichette_fuori_pagina(fmt(F70), 2, 0), 0);
    EXPECT_EQ(etichette_fuori_pagina(fmt(F70), 1, 2), 1);
    EXPECT_EQ(etichette_fuori_pagina(fmt(F51), 44, 0), 0);  // ends exactly at 297 mm
    EXPECT_EQ(etichette_fuori_pagina(fmt(L7159), 48, 0), 0);
    EXPECT_EQ(etichette_fuori_pagina(fmt(A5160), 30, 0), 0);
    EXPECT_EQ(etichette_fuori_pagina(formato_effettivo(fmt(L7159), "11", "0", "x"), 24, 0), 0);
    EXPECT_EQ(etichette_fuori_pagina(formato_effettivo(fmt(F70), "0", "0", "0"), 24, 0), 0);
}

TEST(FormatiQsl, MarginiDalleCaselle) {
    const LabelFormat e = formato_effettivo(CUSTOM_GAP, " 2.5", "abc", "1");
    EXPECT_DOUBLE_EQ(e.margine_sup, 2.5);
    EXPECT_DOUBLE_EQ(e.margine_sin, 10);  // unreadable: the format's
    EXPECT_DOUBLE_EQ(e.gap_vert, 1);
    EXPECT_DOUBLE_EQ(e.gap_oriz, 5);
    EXPECT_EQ(testo_mm(5), u"5.0"_s);
    EXPECT_EQ(testo_mm(13.5), u"13.5"_s);
    EXPECT_EQ(testo_mm(-2), u"-2.0"_s);
}

TEST(FormatiQsl, DialogoPersonalizzato) {
    auto e = leggi_formato_custom(" My labels ", "51", "27", "4", "11", "3.0", "0", "0", "0");
    ASSERT_TRUE(e.formato);
    EXPECT_EQ(e.nome, u"My labels  (51.0×27.0mm — 4×11 = 44/A4)"_s);
    EXPECT_EQ(*e.formato, (LabelFormat{51, 27, 4, 11, 3, 0, 0, 0, u"A4"_s}));
    EXPECT_TRUE(leggi_formato_custom("x", "100", "50", "1", "1", "-2", "-1", "-0.5", "0").formato);  // negatives ok

    struct Caso {
        QStringList v;
    };
    const QString invalidi = u"Inserisci valori numerici validi per tutti i campi."_s;
    for (const QStringList& v : {QStringList{"0", "27", "4", "11"}, QStringList{"51", "-1", "4", "11"},
                                 QStringList{"51", "27", "4.0", "11"}, QStringList{"51", "27", "0", "11"},
                                 QStringList{"51", "27", "4", ""}, QStringList{"a", "27", "4", "11"}}) {
        const auto r = leggi_formato_custom("n", v[0], v[1], v[2], v[3], "0", "0", "0", "0");
        EXPECT_FALSE(r.formato) << v.join(',').toStdString();
        EXPECT_EQ(r.avviso, invalidi);
    }
    EXPECT_EQ(leggi_formato_custom("n", "51", "27", "4", "11", "x", "0", "0", "0").avviso, invalidi);
    const auto senza_nome = leggi_formato_custom("  ", "51", "27", "4", "11", "0", "0", "0", "0");
    EXPECT_FALSE(senza_nome.formato);
    EXPECT_TRUE(senza_nome.nome_mancante);
    EXPECT_EQ(senza_nome.avviso, u"Inserisci un nome per il formato."_s);

    EXPECT_EQ(riga_info_formato("51", "27", "4", "11"), u"4×11 = 44 etichette/foglio  |  51.0×27.0mm"_s);
    EXPECT_EQ(riga_info_formato("51", "27", "4", ""), QString());
    EXPECT_EQ(riga_info_formato("51", "27.25", "2", "3"), u"2×3 = 6 etichette/foglio  |  51.0×27.25mm"_s);
}

TEST(FormatiQsl, FileDeiFormati) {
    test::CartellaTemp dir;
    const QString path = dir.path(".adif_zok_formati_qsl.json");
    EXPECT_TRUE(_carica_formati_qsl(path).isEmpty());  // missing
    dir.scrivi(".adif_zok_formati_qsl.json", "{ not json");
    EXPECT_TRUE(_carica_formati_qsl(path).isEmpty());  // unreadable

    dir.scrivi(".adif_zok_formati_qsl.json",
               R"J({"Rotto": [1, 2, 3],
                   "Mie  (40.0×20.0mm — 4×5 = 20/A4)": [40, 20, 4, 5, 10, 8, 5, 3, "A4"],
                   "Testo": [40, "20", 4, 5, 10, 8, 5, 3, "A4"],
                   "Personalizzato  51x27mm  — 4x11 = 44/A4": [10, 10, 1, 1, 0, 0, 0, 0, "A4"],
                   "Zero colonne": [40, 20, 0, 5, 10, 8, 5, 3, "A4"]})J");
    const FormatiQsl c = _carica_formati_qsl(path);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c.valore_at(0), CUSTOM_GAP);

    // The window's list: customs first (a built-in name takes the built-in's values), then the built-ins.
    const FormatiQsl l = lista_formati(c);
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(l.chiave_at(0), c.chiave_at(0));
    EXPECT_EQ(l.chiave_at(1), F51);
    EXPECT_EQ(l.valore_at(1), fmt(F51));
    EXPECT_EQ(l.chiave_at(2), F70);
    EXPECT_EQ(voci_menu_formati(l).back(), VOCE_FORMATO_PERSONALIZZATO);
    EXPECT_EQ(lista_formati({}).chiavi(), formati_predefiniti().chiavi());

    // A new format: saved with the other customs, built-in names never; what did not read stays.
    FormatiQsl lista = l;
    lista.imposta(u"Nuove  (10.0×10.0mm — 1×1 = 1/A4)"_s, LabelFormat{10, 10, 1, 1, 0, 0, 0, 0, u"A4"_s});
    EXPECT_EQ(voci_menu_dopo_nuovo(lista, u"Nuove  (10.0×10.0mm — 1×1 = 1/A4)"_s).first(),
              u"Nuove  (10.0×10.0mm — 1×1 = 1/A4)"_s);
    FormatiQsl custom;
    for (int i = 0; i < lista.size(); ++i)
        if (!nome_predefinito(lista.chiave_at(i))) custom.imposta(lista.chiave_at(i), lista.valore_at(i));
    ASSERT_TRUE(_salva_formati_qsl(path, custom));
    const auto j = nlohmann::ordered_json::parse(test::CartellaTemp::leggi(path).toStdString());
    std::vector<std::string> chiavi;
    for (auto it = j.begin(); it != j.end(); ++it) chiavi.push_back(it.key());
    ASSERT_EQ(chiavi.size(), 5u);
    EXPECT_EQ(chiavi[0], "Mie  (40.0×20.0mm — 4×5 = 20/A4)");
    EXPECT_EQ(chiavi[1], "Nuove  (10.0×10.0mm — 1×1 = 1/A4)");
    EXPECT_EQ(j["Rotto"], nlohmann::ordered_json::array({1, 2, 3}));
    EXPECT_EQ(j["Testo"][1], "20");
    EXPECT_TRUE(j.contains("Zero colonne"));
    EXPECT_FALSE(j.contains("Personalizzato  51x27mm  — 4x11 = 44/A4"));
    EXPECT_EQ(j["Mie  (40.0×20.0mm — 4×5 = 20/A4)"].dump(), R"([40.0,20.0,4,5,10.0,8.0,5.0,3.0,"A4"])");
    // Indented by two, non-ASCII kept.
    const QString testo = QString::fromUtf8(test::CartellaTemp::leggi(path));
    EXPECT_TRUE(testo.contains(u"\n  \"Mie  (40.0×20.0mm"_s));
    EXPECT_EQ(_carica_formati_qsl(path).size(), 2);

    // A write that cannot happen answers false and leaves nothing.
    dir.scrivi("file", "x");
    EXPECT_FALSE(_salva_formati_qsl(dir.path("file/sotto.json"), custom));
}

TEST(FormatiQsl, UnFileIlleggibileMessoDaParteUnaVolta) {
    test::CartellaTemp dir;
    test::PrompterFinto prompt;
    const QString path = dir.path(".adif_zok_formati_qsl.json");
    const QByteArray rotto = "{ \"Mie (40x20)\": [40, 20, 4, 5, 10, 8, 5, 3, \"A4\"], troncato";
    dir.scrivi(".adif_zok_formati_qsl.json", rotto);
    EXPECT_TRUE(_carica_formati_qsl(path).isEmpty());  // read as no custom formats
    FormatiQsl nuovi;
    nuovi.imposta(u"Nuove  (10.0×10.0mm — 1×1 = 1/A4)"_s, LabelFormat{10, 10, 1, 1, 0, 0, 0, 0, u"A4"_s});
    ASSERT_TRUE(_salva_formati_qsl(path, nuovi));
    // The unreadable file was kept beside itself, and the operator told once.
    const QStringList copie = QDir(dir.path()).entryList({".adif_zok_formati_qsl.json.corrupt-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(copie.size(), 1);
    EXPECT_EQ(test::CartellaTemp::leggi(dir.path(copie[0])), rotto);
    ASSERT_EQ(prompt.conta("avviso"), 1);
    EXPECT_TRUE(prompt.ultima("avviso")->testo.contains(copie[0]));
    EXPECT_EQ(_carica_formati_qsl(path).chiavi(), nuovi.chiavi());
    // The next save finds its own file: no copy, no word.
    nuovi.imposta(u"Altre  (20.0×10.0mm — 1×1 = 1/A4)"_s, LabelFormat{20, 10, 1, 1, 0, 0, 0, 0, u"A4"_s});
    ASSERT_TRUE(_salva_formati_qsl(path, nuovi));
    EXPECT_EQ(prompt.conta("avviso"), 1);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.corrupt-*"}, QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(_carica_formati_qsl(path).size(), 2);
}

TEST(EtichetteQsl, Contatore) {
    QsoList sel;
    for (int i = 0; i < 7; ++i) sel << q({{"call", "IK1AAA"}});
    for (int i = 0; i < 3; ++i) sel << q({{"call", " ik1bbb"}});
    EXPECT_EQ(testo_contatore(sel, 250, 24, true), u"10 QSO = 4 etichette / 250 vis.  |  1 foglio — mancano 20"_s);
    EXPECT_EQ(testo_contatore(sel, 250, 24, false), u"10 etichette / 250 vis.  |  1 foglio — mancano 14"_s);
    EXPECT_EQ(testo_contatore({}, 5, 24, true), u"0 etichette / 5 vis.  |  24/foglio"_s);
    QsoList tante;
    for (int i = 0; i < 24; ++i) tante << q({{"call", QString("K%1").arg(i)}});
    EXPECT_EQ(testo_contatore(tante, 30, 24, false), u"24 etichette / 30 vis.  |  1 foglio completi"_s);
    tante << q({{"call", "K99"}});
    EXPECT_EQ(testo_contatore(tante, 30, 24, true), u"25 QSO = 25 etichette / 30 vis.  |  2 fogli — mancano 23"_s);
}

TEST(EtichetteQsl, DateIniziali) {
    EXPECT_EQ(date_iniziali({q({{"qso_date", "20240105"}}), q({{"qso_date", "2023"}}), q({{"qso_date", " 20221231 "}})}),
              std::make_pair(u"31/12/2022"_s, u"05/01/2024"_s));
    EXPECT_EQ(date_iniziali({q({{"call", "X"}})}), std::make_pair(u"01/01/1900"_s, u"31/12/2999"_s));
    EXPECT_EQ(date_iniziali({q({{"qso_date", "00000000"}}), q({{"qso_date", "20221231"}})}),
              std::make_pair(u"31/12/2022"_s, u"31/12/2022"_s));
    EXPECT_EQ(_parse_data("5/1/2024"), QDate(2024, 1, 5));
    EXPECT_EQ(_parse_data("20240105"), QDate(2024, 1, 5));
    EXPECT_FALSE(_parse_data("32/01/2024"));
    EXPECT_FALSE(_parse_data(""));
}

TEST(EtichetteQsl, FiltroDateECall) {
    const QsoList t = {q({{"call", "IK1AAA"}, {"qso_date", "20240101"}}), q({{"call", "ik1bbb "}, {"qso_date", "20240301"}}),
                       q({{"call", "IK2CCC"}, {"qso_date", "20240201"}}), q({{"call", "IK1DDD"}}),
                       q({{"call", "IK1EEE"}, {"qso_date", "2024XX01"}}), q({{"call", "K1*X"}, {"qso_date", "20240201"}})};
    EXPECT_EQ(filtra_posizioni(t, "", "", "IK1*"), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(filtra_posizioni(t, "", "", " ik1 "), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(filtra_posizioni(t, "", "", "K1*X"), (std::vector<int>{5}));  // an inner asterisk is a character
    // Bounds inclusive; QSOs without a readable date pass.
    EXPECT_EQ(filtra_posizioni(t, "01/02/2024", "20240201", ""), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(filtra_posizioni(t, "rubbish", "01/01/2024", ""), (std::vector<int>{0, 3, 4}));
}

TEST(EtichetteQsl, TestDeiFiltriIntelligenti) {
    struct Caso {
        QsoPtr qso;
        bool lotw, eqsl, vhf, digi;
    };
    const std::vector<Caso> casi = {
        {q({{"lotw_qsl_rcvd", " v"}}), true, false, false, false},
        {q({{"lotw_qslrdate", "20240101"}}), true, false, false, false},
        {q({{"lotw_qslrdate", "00000000"}}), false, false, false, false},
        {q({{"lotw_qsl_rcvd", "N"}, {"lotw_qslrdate", "20240101"}}), false, false, false, false},
        {q({{"eqsl_qsl_rcvd", "y"}}), false, true, false, false},
        {q({{"eqsl_qslrdate", "20240101"}}), false, true, false, false},
        {q({{"band", " 70cm"}}), false, false, true, false},
        {q({{"band", "10m"}, {"freq", "50.0"}}), false, false, true, false},
        {q({{"band", "10m"}, {"freq", "28.074"}, {"mode", "ft8"}}), false, false, false, true},
        {q({{"freq", "xx"}, {"mode", "MFSK"}, {"submode", "FT4"}}), false, false, false, true},
        {q({{"mode", "SSB"}, {"submode", "USB"}}), false, false, false, false},
    };
    for (size_t i = 0; i < casi.size(); ++i) {
        EXPECT_EQ(_is_lotw(*casi[i].qso), casi[i].lotw) << i;
        EXPECT_EQ(_is_eqsl(*casi[i].qso), casi[i].eqsl) << i;
        EXPECT_EQ(_band_is_vhf(*casi[i].qso), casi[i].vhf) << i;
        EXPECT_EQ(_is_digi(*casi[i].qso), casi[i].digi) << i;
    }
}

TEST(EtichetteQsl, FiltriIntelligentiTolgonoSoltanto) {
    const QsoList t = {q({{"call", "A"}, {"lotw_qsl_rcvd", "Y"}}), q({{"call", "B"}, {"band", "20m"}}),
                       q({{"call", "C"}, {"band", "20m"}, {"sat_name", "QO-100"}}), q({{"call", "D"}, {"mode", "FT8"}, {"band", "2m"}}),
                       q({{"call", "E"}, {"qsl_sent", "Y"}, {"band", "6m"}}), q({{"call", "F"}, {"band", "2m"}})};
    SelezioneQsl s(t);
    for (int i = 0; i < 5; ++i) s.imposta(i, true);
    s.imposta_visibili({1, 2});  // hidden ticked QSOs are tested too
    EXPECT_EQ(s.applica_smart(FiltriSmart{}), 0);
    FiltriSmart f;
    f.escludi_lotw = f.solo_vhf_sat = f.escludi_digi = f.solo_non_sent = true;
    EXPECT_EQ(s.applica_smart(f), 4);  // A (LoTW), B (HF), D (digital), E (sent)
    EXPECT_EQ(s.n_selezionati(), 1);
    EXPECT_TRUE(s.selezionato(2));
    EXPECT_FALSE(s.selezionato(5));  // never ticks
}

TEST(EtichetteQsl, ComandiDiSelezione) {
    QsoList t;
    for (int i = 0; i < 10; ++i) t << q({{"call", QString("K%1").arg(i)}, {"qsl_sent", i == 3 ? "y " : ""}});
    SelezioneQsl s(t);
    for (int i = 0; i < 5; ++i) s.imposta(i, true);
    s.imposta_visibili({5, 6, 7});
    s.sel_nessuno();
    EXPECT_EQ(s.n_selezionati(), 5);  // the hidden ticks stay
    s.sel_tutti();
    EXPECT_EQ(s.n_selezionati(), 3);  // only the visible ones now
    EXPECT_FALSE(s.selezionato(0));
    s.imposta_visibili({2, 3, 4, 5});
    s.inverti();
    EXPECT_EQ(s.selezionati().size(), 5);  // 2 3 4 ticked, 5 unticked, 6 7 stay
    EXPECT_FALSE(s.selezionato(5));
    s.sel_non_sent();
    EXPECT_TRUE(s.selezionato(2));
    EXPECT_FALSE(s.selezionato(3));  // sent
    EXPECT_TRUE(s.selezionato(5));
    EXPECT_TRUE(s.selezionato(6));
    EXPECT_EQ(s.n_selezionati(), int(s.selezionati().size()));
}

TEST(EtichetteQsl, ClickEShiftClick) {
    QsoList t;
    for (int i = 0; i < 8; ++i) t << q({{"call", QString("K%1").arg(i)}, {"qsl_sent", i == 4 || i == 6 ? "Y" : "N"}});
    SelezioneQsl s(t);
    int domande = 0;
    int sent_visti = -1;
    bool risposta = false;
    auto chiedi = [&](const QsoRecord& r, int n) {
        ++domande;
        sent_visti = n;
        EXPECT_EQ(r.get(u"call"), u"K4"_s);
        return risposta;
    };
    s.shift_click(2);  // without an anchor: only the anchor
    EXPECT_EQ(s.n_selezionati(), 0);
    EXPECT_EQ(s.ancora(), 2);

    s.toggle_click(1, chiedi);
    EXPECT_TRUE(s.selezionato(1));
    s.toggle_click(4, chiedi);  // sent: asks, No leaves it
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(sent_visti, 0);
    EXPECT_FALSE(s.selezionato(4));
    EXPECT_EQ(s.ancora(), 4);
    risposta = true;
    s.toggle_click(4, chiedi);
    EXPECT_TRUE(s.selezionato(4));

    // Anchor 0 unticked: ticking 0..7 skips the unticked sent QSO 6 and asks nothing.
    s.toggle_click(0, chiedi);
    s.toggle_click(0, chiedi);
    s.shift_click(7);
    EXPECT_EQ(domande, 2);
    EXPECT_FALSE(s.selezionato(6));
    EXPECT_EQ(s.n_selezionati(), 7);
    // A clicked (ticked) row, then shift-click: the range, anchor included, is unticked.
    s.toggle_click(2, chiedi);
    s.toggle_click(2, chiedi);
    EXPECT_TRUE(s.selezionato(2));
    s.shift_click(5);
    for (int i = 2; i <= 5; ++i) EXPECT_FALSE(s.selezionato(i)) << i;
    EXPECT_TRUE(s.selezionato(1));
    // With the anchor hidden nothing happens.
    s.imposta_visibili({0, 1, 2});
    s.toggle_click(7, chiedi);
    s.shift_click(0);
    EXPECT_TRUE(s.selezionato(0));
}

TEST(EtichetteQsl, Raggruppamento) {
    QsoList l;
    for (int i = 0; i < 5; ++i) l << q({{"call", i % 2 ? "ik1aaa" : "IK1AAA "}, {"n", QString::number(i)}});
    l.insert(1, q({{"call", "K1X"}}));
    l << q({{"call", ""}}) << q({{"call", " "}});
    const QList<QsoList> g = _raggruppa_per_call(l);
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[0].size(), 3);
    EXPECT_EQ(g[1].size(), 2);
    EXPECT_EQ(g[1][1]->get(u"n"), u"4"_s);
    EXPECT_EQ(g[2][0]->get(u"call"), u"K1X"_s);
    EXPECT_EQ(g[3].size(), 2);  // empty calls are one call of their own

    QsoList sette;
    for (int i = 0; i < 7; ++i) sette << q({{"call", "W1AW"}});
    EXPECT_EQ(_raggruppa_per_call(sette).size(), 3);
}

TEST(EtichetteQsl, ContenutoDellEtichetta) {
    const auto it = contenuto_etichetta({q({{"call", "i1abc"}, {"country", " Italy "}, {"gridsquare", "jn45"},
                                            {"qso_date", "20240105"}, {"time_on", "1234"}, {"band", "2m"},
                                            {"mode", "fm"}, {"rst_sent", "59"}, {"lotw_qsl_rcvd", "v"}})},
                                        "", true);
    EXPECT_EQ(it.stazione, u"STATION"_s);
    EXPECT_EQ(it.call, u"I1ABC"_s);
    EXPECT_EQ(it.via, u"(bureau)"_s);
    EXPECT_TRUE(it.via_bureau);
    EXPECT_TRUE(it.paese.isEmpty());  // a route is drawn: no country
    EXPECT_EQ(it.locatore, u"LOC: JN45"_s);
    ASSERT_EQ(it.righe.size(), 1);
    EXPECT_EQ(it.righe[0].sinistra, u"05/01/2024  12:34UTC"_s);
    EXPECT_EQ(it.righe[0].destra, u"2M  FM  RST:59/599"_s);
    EXPECT_TRUE(it.lotw);
    EXPECT_FALSE(it.eqsl);

    const auto us = contenuto_etichetta({q({{"call", "W1AW"}, {"country", "United States"}, {"state", " ca"}})}, "IK1X", true);
    EXPECT_TRUE(us.via.isEmpty());
    EXPECT_EQ(us.paese, u"USA (CA)"_s);
    EXPECT_EQ(contenuto_etichetta({q({{"call", "W1AW"}, {"country", "USA"}})}, "X", true).paese, u"USA"_s);
    EXPECT_TRUE(contenuto_etichetta({q({{"call", "W1AW"}, {"country", "USA"}})}, "X", false).paese.isEmpty());

    const auto via = contenuto_etichetta(
        {q({{"call", "3Y0J"}, {"qsl_via", " la7gia "}, {"country", "Bouvet"}, {"band", "20m"}, {"sat_name", " qo-100"},
            {"mode", "MFSK"}, {"submode", "ft4"}, {"rst_sent", ""}, {"rst_rcvd", "-10"}, {"eqsl_qsl_rcvd", "Y"}}),
         q({{"call", "3Y0J"}, {"mode", "SSB"}, {"submode", "ssb"}})},
        "IK1X", true);
    EXPECT_EQ(via.via, u"LA7GIA"_s);
    EXPECT_FALSE(via.via_bureau);
    EXPECT_TRUE(via.paese.isEmpty());
    ASSERT_EQ(via.righe.size(), 2);
    EXPECT_EQ(via.righe[0].destra, u"20M (QO-100)  MFSK/FT4  RST:/-10"_s);
    EXPECT_EQ(via.righe[1].destra, u"  SSB  RST:599/599"_s);
    EXPECT_TRUE(via.eqsl);
    // A country without a bureau and without a route is shown.
    EXPECT_EQ(contenuto_etichetta({q({{"call", "P5X"}, {"country", "North Korea"}})}, "X", true).paese, u"NORTH KOREA"_s);
}

TEST(EtichetteQsl, Marcatura) {
    const QsoList sel = {q({{"call", "A"}}), q({{"call", "B"}, {"qslsdate", ""}}), q({{"call", "C"}, {"qsl_sent", " y"}}),
                         q({{"call", "D"}, {"qsl_sent", "N"}, {"qslsdate", "20200101"}})};
    EXPECT_EQ(marca_stampati(sel, "20240601"), 3);
    EXPECT_EQ(sel[0]->get(u"qsl_sent"), u"Y"_s);
    EXPECT_EQ(sel[0]->get(u"qslsdate"), u"20240601"_s);
    EXPECT_TRUE(sel[1]->contiene(u"qslsdate"));
    EXPECT_EQ(sel[1]->get(u"qslsdate"), QString());  // an existing date, even empty, stays
    EXPECT_EQ(sel[2]->get(u"qsl_sent"), u" y"_s);  // sent already: untouched
    EXPECT_FALSE(sel[2]->contiene(u"qslsdate"));
    EXPECT_EQ(sel[3]->get(u"qslsdate"), u"20200101"_s);
    EXPECT_EQ(marca_stampati(sel, "20240601"), 0);  // twice: nothing

    int cambiati = -1;
    EXPECT_EQ(marca_aggiornati(sel, "20240602", &cambiati), 4);
    EXPECT_EQ(cambiati, 1);  // only C changes (value and date)
    EXPECT_EQ(sel[2]->get(u"qsl_sent"), u"Y"_s);
    EXPECT_EQ(sel[2]->get(u"qslsdate"), u"20240602"_s);
    EXPECT_EQ(marca_aggiornati(sel, "20240603", &cambiati), 4);
    EXPECT_EQ(cambiati, 0);

    EXPECT_EQ(conta_inviati(sel), 4);
    EXPECT_EQ(azzera_inviati(sel), 4);
    EXPECT_EQ(sel[0]->get(u"qsl_sent"), u"N"_s);
    EXPECT_EQ(sel[0]->get(u"qslsdate"), u"20240601"_s);
    EXPECT_EQ(conta_inviati(sel), 0);
}

TEST(EtichetteQsl, NomiDiFile) {
    EXPECT_EQ(nome_file_sicuro("QSL_IK1ABC/P_etichette.pdf"), u"QSL_IK1ABC_P_etichette.pdf"_s);
    EXPECT_EQ(nome_file_sicuro("a\\b:c*d?e\"f<g>h|i"), u"a_b_c_d_e_f_g_h_i"_s);
    EXPECT_EQ(nome_file_sicuro("IK1ABC"), u"IK1ABC"_s);
}
