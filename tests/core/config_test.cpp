#include "config.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {
struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};
}  // namespace

TEST(Config, Costanti) {
    EXPECT_EQ(VERSIONE, "2.6");
    EXPECT_EQ(BUILD_DATE, "2026-09-01-1");
    EXPECT_EQ(APP_TITOLO, "ADIF ZOK 2.6");
    EXPECT_EQ(PROGRAMID_ADIF, "ADIF_ZOK_2.6");
}

TEST(Config, LinguaEFallback) {
    EXPECT_EQ(LINGUA(), "IT");
    EXPECT_EQ(T("nessun_filtro"), "Nessun filtro attivo");
    {
        Lingua en("EN");
        EXPECT_EQ(LINGUA(), "EN");
        EXPECT_EQ(T("nessun_filtro"), "No active filter");
    }
    {
        Lingua de("DE");  // unknown code: Italian
        EXPECT_EQ(LINGUA(), "DE");
        EXPECT_EQ(T("nessun_filtro"), "Nessun filtro attivo");
    }
}

TEST(Config, ChiaveMancanteDaLaChiave) {
    EXPECT_EQ(T("chiave_che_non_esiste"), "chiave_che_non_esiste");
    EXPECT_EQ(T("chiave_che_non_esiste", {{"n", 3}}), "chiave_che_non_esiste");
}

TEST(Config, Segnaposti) {
    EXPECT_EQ(T("filtro_attivo", {{"n", 3}, {"tot", 10}}), "Filtro attivo: 3 / 10 QSO selezionati");
    EXPECT_EQ(T("filtro_attivo"), "Filtro attivo: {n} / {tot} QSO selezionati");
    EXPECT_EQ(T("nessun_file", {{"n", 5}}), "Nessun file ADIF caricato");
    // A value whose text looks like a placeholder is not filled again.
    EXPECT_EQ(T("filtro_attivo", {{"n", "{tot}"}, {"tot", 2}}), "Filtro attivo: {tot} / 2 QSO selezionati");
    Lingua en("EN");
    EXPECT_EQ(T("salva_adif_ok", {{"f", "/tmp/a.adi"}}), "ADIF file saved:\n/tmp/a.adi");
}

TEST(Config, ListaMesi) {
    const QStringList it = T_lista("nomi_mesi_it");
    ASSERT_EQ(it.size(), 12);
    EXPECT_EQ(it[0], "Gen");
    EXPECT_EQ(it[11], "Dic");
    Lingua en("EN");
    const QStringList en_mesi = T_lista("nomi_mesi_it");
    ASSERT_EQ(en_mesi.size(), 12);
    EXPECT_EQ(en_mesi[4], "May");
}

TEST(Config, VociDelMenuDopoLaCostruzione) {
    EXPECT_EQ(T("menu_radio_sub"), "menu_radio_sub");
    const int prima = numero_testi();
    aggiungi_testi_menu();
    EXPECT_EQ(T("menu_cascade_impostazioni"), "Impostazioni");
    EXPECT_EQ(numero_testi(), prima + 2);
    aggiungi_testi_menu();
    EXPECT_EQ(numero_testi(), prima + 2);
}
