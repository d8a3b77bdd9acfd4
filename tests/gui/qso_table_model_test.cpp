// The QSO table's model: cell texts, row tags, view switches, sorting and the
// optional columns.
#include "gui/qso_table_model.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

int col(const char* id) { return colonna_da_id(QString::fromLatin1(id)); }

QsoList log_numerato(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i) l << nuovo_qso({{"call", QStringLiteral("K%1").arg(i)}});
    return l;
}

QStringList colonna(const QsoTableModel& m, const char* id) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.testo(r, col(id));
    return out;
}

}  // namespace

TEST(ColonneTabella, VentunoColonneNellOrdinePredefinito) {
    QStringList id, intest;
    for (const ColonnaDef& d : COLONNE_DEF()) {
        id << d.id;
        intest << d.intestazione;
    }
    EXPECT_EQ(id, (QStringList{"n", "data", "utc", "call", "nome", "banda", "sat", "prop", "modo", "contest", "freq",
                               "rst_s", "rst_r", "country", "state", "locator", "lotw", "eqsl", "banda_rx", "freq_rx",
                               "sat_mode"}));
    EXPECT_EQ(intest[4], QStringLiteral("Nome Op."));
    EXPECT_EQ(COLONNE_DEF()[col("country")].larghezza, 150);
    EXPECT_EQ(COLONNE_DEF()[col("call")].allineamento, Qt::AlignLeft | Qt::AlignVCenter);
}

TEST(CelleTabella, TestiDeiCasiLimite) {
    struct Caso {
        std::initializer_list<std::pair<QString, QString>> campi;
        const char* colonna;
        QString atteso;
    };
    const Caso casi[] = {
        {{{"time_on", "0930"}}, "utc", "09:30"},
        {{{"time_on", "093015"}}, "utc", "09:30"},
        {{{"time_on", "930"}}, "utc", "930"},
        {{{"qso_date", "20240501"}}, "data", "01/05/2024"},
        {{{"qso_date", "2024-05-01"}}, "data", "2024-05-01"},
        {{{"call", "ik1abc"}}, "call", "IK1ABC"},
        {{{"name", "Mario rossi"}}, "nome", "Mario rossi"},
        {{{"mode", "MFSK"}, {"submode", "FT4"}}, "modo", "MFSK (FT4)"},
        {{{"mode", "FT8"}, {"submode", "ft8"}}, "modo", "FT8"},
        {{{"mode", " ssb "}}, "modo", "SSB"},
        {{{"lotw_qsl_rcvd", "V"}}, "lotw", "Y"},
        {{{"lotw_qslrdate", "00000000"}}, "lotw", "—"},
        {{{"eqsl_qslrdate", "20240101"}}, "eqsl", "Y"},
        {{{"eqsl_qsl_rcvd", "V"}}, "eqsl", "—"},
        {{{"sat_name", " AO-7 "}}, "sat", "AO-7"},
        {{{"prop_mode", " sat"}}, "prop", "SAT"},
        {{{"gridsquare", "jn45"}}, "locator", "JN45"},
        {{{"freq", "14.074"}}, "freq", "14.074"},
        {{}, "country", ""},
    };
    for (const Caso& c : casi) {
        const QsoRecord q(c.campi);
        EXPECT_EQ(testo_cella(q, col(c.colonna), 4, false), c.atteso) << c.colonna;
    }
    EXPECT_EQ(testo_cella(QsoRecord{}, col("n"), 4, false), QStringLiteral("5"));
    EXPECT_EQ(testo_cella(QsoRecord{}, col("n"), 4, true), QStringLiteral("✓"));
}

TEST(TagRighe, RegoleNellOrdine) {
    struct Caso {
        std::initializer_list<std::pair<QString, QString>> campi;
        const char* tag;
    };
    const Caso casi[] = {
        {{{"mode", "CW"}, {"sat_name", "AO-7"}}, "sat_row"},
        {{{"mode", "FT8"}, {"prop_mode", "es"}}, "eme"},
        {{{"mode", "MFSK"}, {"submode", "FT4"}}, "ft4"},
        {{{"mode", "MFSK"}}, "digi"},
        {{{"mode", "FT2"}}, "ft4"},
        {{{"mode", "ft8"}}, "ft8"},
        {{{"mode", "USB"}}, "ssb"},
        {{{"mode", "CW"}}, "cw"},
        {{{"mode", "DIGITALVOICE"}}, "digi"},
        {{{"mode", "XYZ"}}, "odd"},
        {{{"mode", "SSB"}, {"prop_mode", "TR"}}, "ssb"},
    };
    for (const Caso& c : casi) EXPECT_EQ(tag_riga(QsoRecord(c.campi), 1, true), QString::fromLatin1(c.tag));
    EXPECT_EQ(tag_riga(QsoRecord{{"mode", "CW"}}, 2, false), QStringLiteral("even"));
    EXPECT_EQ(tag_riga(QsoRecord{{"mode", "CW"}}, 3, false), QStringLiteral("odd"));
    EXPECT_EQ(colori_tag("cw", false).sfondo, QColor("#EBF4FF"));
    EXPECT_EQ(colori_tag("cw", true).testo, QColor("#90CDF4"));
}

TEST(VistaTabella, RecentiInAltoESolo500) {
    const QsoList l = log_numerato(1200);
    QsoTableModel m;
    m.aggiorna(l, true, 500, {}, true);
    ASSERT_EQ(m.rowCount(), 500);
    EXPECT_EQ(m.indice(0), 1199);
    EXPECT_EQ(m.indice(499), 700);
    EXPECT_EQ(m.data(m.index(0, col("n")), QsoTableModel::RuoloIndice).toInt(), 1199);
    EXPECT_EQ(m.testo(0, col("n")), QStringLiteral("1200"));
    m.aggiorna(l, false, 500, {}, true);
    EXPECT_EQ(m.indice(0), 0);
    EXPECT_EQ(m.indice(499), 499);
    m.aggiorna(l, true, 0, {}, true);
    EXPECT_EQ(m.rowCount(), 1200);
    EXPECT_EQ(m.indice(1199), 0);
}

TEST(VistaTabella, CodaSegnataConLaSpunta) {
    const QsoList l = log_numerato(3);
    QsoTableModel m;
    m.aggiorna(l, false, 0, {l[1]}, true);
    EXPECT_EQ(colonna(m, "n"), (QStringList{"1", "✓", "3"}));
    m.imposta_coda({});
    EXPECT_EQ(colonna(m, "n"), (QStringList{"1", "2", "3"}));
}

TEST(OrdinaTabella, NumericoPoiInvertitoETestoMisto) {
    QsoList l;
    for (const char* f : {"14.074", "7.1", "144.3", "7.1"}) l << nuovo_qso({{"freq", f}, {"call", f}});
    QsoTableModel m;
    m.aggiorna(l, false, 0, {}, true);
    m.ordina(col("freq"), false);
    EXPECT_EQ(colonna(m, "freq"), (QStringList{"7.1", "7.1", "14.074", "144.3"}));
    EXPECT_EQ(m.indice(0), 1);  // stable: equal keys keep their order
    EXPECT_EQ(m.indice(1), 3);
    m.ordina(col("freq"), true);
    EXPECT_EQ(colonna(m, "freq"), (QStringList{"144.3", "14.074", "7.1", "7.1"}));
    EXPECT_EQ(m.indice(2), 1);  // a descending sort keeps ties in their order too
    // One empty frequency: the column mixes numbers and texts, sorted as plain text.
    l << nuovo_qso({{"call", "X"}});
    m.aggiorna(l, false, 0, {}, true);
    m.ordina(col("freq"), false);
    EXPECT_EQ(colonna(m, "freq"), (QStringList{"", "14.074", "144.3", "7.1", "7.1"}));
}

TEST(OrdinaTabella, TestoSenzaMaiuscoleEPariMistiPerIdComeTesto) {
    QsoList l;
    for (const char* c : {"b", "A", "c"}) l << nuovo_qso({{"name", c}});
    QsoTableModel m;
    m.aggiorna(l, false, 0, {}, true);
    m.ordina(col("nome"), false);
    EXPECT_EQ(colonna(m, "nome"), (QStringList{"A", "b", "c"}));
    // Mixed texts with equal cells: ties go by the row id compared as text ("10" before "9").
    QsoList misti;
    for (int i = 0; i < 12; ++i) misti << nuovo_qso({{"rst_sent", (i == 9 || i == 10) ? "5x" : "59"}});
    m.aggiorna(misti, false, 0, {}, true);
    m.ordina(col("rst_s"), false);
    EXPECT_EQ(m.indice(10), 10);
    EXPECT_EQ(m.indice(11), 9);
}

// Date and time sort by the record's date and start time, not by the cell's
// DD/MM/YYYY or HH:MM text.
TEST(OrdinaTabella, DataEOraPerIlRecord) {
    struct Caso {
        const char* colonna;
        bool discendente;
        QStringList attese;  // calls in display order
    };
    const QsoList l = {
        nuovo_qso({{"call", "A"}, {"qso_date", "20050101"}, {"time_on", "0800"}}),
        nuovo_qso({{"call", "B"}, {"qso_date", "20020201"}, {"time_on", "2359"}}),
        nuovo_qso({{"call", "C"}, {"qso_date", "20020101"}, {"time_on", "120000"}}),
        nuovo_qso({{"call", "D"}, {"qso_date", "20020101"}, {"time_on", "0930"}}),
        nuovo_qso({{"call", "E"}, {"qso_date", "20020101"}, {"time_on", "093015"}}),
        nuovo_qso({{"call", "F"}, {"qso_date", ""}, {"time_on", "0000"}}),
    };
    const Caso casi[] = {
        // 01/01/2002 09:30, 09:30:15, 12:00, then 01/02/2002, then 2005; no date first.
        {"data", false, {"F", "D", "E", "C", "B", "A"}},
        {"data", true, {"A", "B", "C", "E", "D", "F"}},
        // By start time alone; HHMM reads as HHMM00, so 0930 comes before 093015.
        {"utc", false, {"F", "A", "D", "E", "C", "B"}},
        {"utc", true, {"B", "C", "E", "D", "A", "F"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + (c.discendente ? " desc" : " asc"));
        QsoTableModel m;
        m.aggiorna(l, false, 0, {}, true);
        m.ordina(col(c.colonna), c.discendente);
        EXPECT_EQ(colonna(m, "call"), c.attese);
    }
    // The text order of the cells would have been wrong: 01/01/2002 < 01/01/2005 < 01/02/2002.
    QsoTableModel m;
    m.aggiorna(l, false, 0, {}, true);
    m.ordina(col("data"), false);
    EXPECT_EQ(colonna(m, "data").mid(3), (QStringList{"01/01/2002", "01/02/2002", "01/01/2005"}));
}

TEST(OrdinaTabella, ITagSeguonoLaPosizione) {
    QsoList l = {nuovo_qso({{"call", "B"}, {"mode", "CW"}}), nuovo_qso({{"call", "A"}, {"mode", "XYZ"}}),
                 nuovo_qso({{"call", "C"}, {"mode", "XYZ"}})};
    QsoTableModel m;
    m.aggiorna(l, false, 0, {}, true);
    m.ordina(col("call"), false);
    EXPECT_EQ((QStringList{m.tag(0), m.tag(1), m.tag(2)}), (QStringList{"even", "cw", "even"}));
    m.aggiorna(l, false, 0, {}, false);
    m.ordina(col("call"), false);
    EXPECT_EQ((QStringList{m.tag(0), m.tag(1), m.tag(2)}), (QStringList{"even", "odd", "even"}));
    EXPECT_EQ(m.record(0).get(), l[1].get());
}

TEST(ColonneOpzionali, SoloQuandoLaListaAttivaHaDati) {
    QsoTableModel m;
    m.aggiorna({nuovo_qso({{"call", "A"}, {"sat_name", " "}})}, false, 0, {}, true);
    for (const QString& id : COLONNE_HIDDEN_DEFAULT) EXPECT_FALSE(m.ha_dati(id)) << id.toStdString();
    m.aggiorna({nuovo_qso({{"sat_name", "AO-7"}}), nuovo_qso({{"contest_id", "CQ-WW"}})}, false, 0, {}, true);
    EXPECT_TRUE(m.ha_dati("sat"));
    EXPECT_TRUE(m.ha_dati("contest"));
    EXPECT_FALSE(m.ha_dati("prop"));
    EXPECT_FALSE(m.ha_dati("state"));
}
