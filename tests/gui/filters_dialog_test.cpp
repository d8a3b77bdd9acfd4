// The filter window: its choice lists and what Apply and No filter answer.
#include "gui/dialogs/filters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;

namespace {

QsoList log_prova() {
    return {nuovo_qso({{"call", "A"}, {"qso_date", "20240110"}, {"band", "2m"}, {"mode", "FM"}, {"sat_name", "AO-7"}, {"prop_mode", "SAT"}}),
            nuovo_qso({{"call", "B"}, {"qso_date", "20240220"}, {"band", "2m"}, {"mode", "FM"}, {"sat_name", "AO-73"}, {"prop_mode", "SAT"}}),
            nuovo_qso({{"call", "C"}, {"qso_date", "20240305"}, {"band", "20m"}, {"mode", "CW"}}),
            nuovo_qso({{"call", "D"}, {"qso_date", ""}, {"band", "40m"}, {"mode", "SSB"}, {"sat_name", "ZZ-9"}}),
            nuovo_qso({{"call", "E"}, {"qso_date", "240101"}, {"mode", "FT8"}})};
}


QStringList voci(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

}  // namespace

TEST(FinestraFiltri, ListeEDatePrecompilate) {
    const QsoList l = log_prova();
    FiltriDialog d(nullptr, l);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Filtri QSO"));
    EXPECT_EQ(d.size(), QSize(480, 520));
    EXPECT_EQ(d.entry_da->text(), QStringLiteral("10/01/2024"));
    EXPECT_EQ(d.entry_a->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(voci(d.var_banda), (QStringList{"Tutte", "20M", "2M", "40M"}));
    EXPECT_EQ(voci(d.var_modo), (QStringList{"Tutti", "CW", "FM", "FT8", "SSB"}));
    const QStringList sat = voci(d._opt_sat);
    EXPECT_EQ(sat.size(), 22);  // "Tutti" and the 21 known names; ZZ-9 is not a SAT QSO
    EXPECT_FALSE(sat.contains("ZZ-9"));
    EXPECT_FALSE(d.risultato.has_value());
    d.reject();
    EXPECT_FALSE(d.risultato.has_value());
}

TEST(FinestraFiltri, SenzaDateValideUsaGliEstremi) {
    FiltriDialog d(nullptr, {nuovo_qso({{"qso_date", "2024"}})});
    EXPECT_EQ(d.entry_da->text(), QStringLiteral("01/01/1900"));
    EXPECT_EQ(d.entry_a->text(), QStringLiteral("31/12/2999"));
}

TEST(FinestraFiltri, ApplicaCasi) {
    const QsoList l = log_prova();
    struct Caso {
        const char* da;
        const char* a;
        const char* banda;
        const char* sat_menu;
        const char* sat_scritto;
        QStringList attesi;
    };
    const Caso casi[] = {
        // The prefilled range keeps everything, undated records included.
        {nullptr, nullptr, nullptr, nullptr, "", {"A", "B", "C", "D", "E"}},
        {"01/02/2024", "20240305", nullptr, nullptr, "", {"B", "C", "D", "E"}},
        {"31/02/2024", "", nullptr, nullptr, "", {"A", "B", "C", "D", "E"}},  // unreadable: no bound
        {"", "", "2M", nullptr, "", {"A", "B"}},
        // The menu's satellite is matched exactly; a typed one is any part of the name and wins.
        {"", "", nullptr, "AO-7", "", {"A"}},
        {"", "", nullptr, "AO-7", "ao-7", {"A", "B"}},
        {"", "", nullptr, nullptr, "Z", {"D"}},
    };
    for (const Caso& c : casi) {
        FiltriDialog d(nullptr, l);
        if (c.da) d.entry_da->setText(c.da);
        if (c.a) d.entry_a->setText(c.a);
        if (c.banda) d.var_banda->setCurrentText(c.banda);
        if (c.sat_menu) d._opt_sat->setCurrentText(c.sat_menu);
        d.entry_sat->setText(c.sat_scritto);
        d.findChild<QPushButton*>("btn_applica")->click();
        ASSERT_TRUE(d.risultato.has_value());
        EXPECT_EQ(test::chiamate(*d.risultato), c.attesi) << c.da << " " << c.sat_scritto;
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
}

TEST(FinestraFiltri, NessunFiltroRispondeConTutti) {
    const QsoList l = log_prova();
    FiltriDialog d(nullptr, l);
    d.var_banda->setCurrentText("20M");
    d.findChild<QPushButton*>("btn_nessuno")->click();
    ASSERT_TRUE(d.risultato.has_value());
    ASSERT_EQ(d.risultato->size(), l.size());
    EXPECT_EQ((*d.risultato)[3].get(), l[3].get());
}

TEST(FinestraFiltri, LetturaDate) {
    EXPECT_EQ(FiltriDialog::_parse_data("20240305"), FiltriDialog::_parse_data("05/03/2024"));
    EXPECT_FALSE(FiltriDialog::_parse_data("31/02/2024"));
    EXPECT_FALSE(FiltriDialog::_parse_data("  "));
}
