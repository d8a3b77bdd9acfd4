// The old editor's columns, headings, widths, cells, writes and sort.
#include "utils/editor_vecchio.h"

#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;
using zok::test::chiamate;

TEST(EditorVecchio, ColonneIntestazioniLarghezze) {
    const QsoList log{nuovo_qso({{"zeta", "1"}, {"call", "A"}, {"PROGRAMID", "x"}, {"comment", "c"}}),
                      nuovo_qso({{"qso_date", "20240101"}, {"Alpha", "2"}, {"created_timestamp", "t"}, {"BAND", "20m"}})};
    EXPECT_EQ(colonne_editor(log), (QStringList{"call", "qso_date", "band", "comment", "alpha", "zeta"}));
    EXPECT_EQ(colonne_preferite().size(), 35);
    EXPECT_EQ(intestazione_editor(QStringLiteral("qso_date")), QStringLiteral("QSO DATE"));
    EXPECT_EQ(larghezza_editor(QStringLiteral("country")), 110);
    EXPECT_EQ(larghezza_editor(QStringLiteral("x")), 60);
    EXPECT_EQ(larghezza_editor(QStringLiteral("app_lotw_owncall")), 128);
    EXPECT_TRUE(colonne_editor({}).isEmpty());
}

TEST(EditorVecchio, CelleEScritture) {
    QsoRecord q{{"CALL", " ik1abc "}, {"name", "Mario"}};
    EXPECT_EQ(cella_editor(q, QStringLiteral("call")), QStringLiteral("ik1abc"));
    EXPECT_EQ(cella_editor(q, QStringLiteral("comment")), QString());
    scrivi_campo_editor(q, QStringLiteral("call"), QStringLiteral("IK1ABC"));
    scrivi_campo_editor(q, QStringLiteral("comment"), QString());
    EXPECT_EQ(q.nomi(), (QStringList{"CALL", "name", "comment"}));
    EXPECT_EQ(q.get(u"CALL"), QStringLiteral("IK1ABC"));
    EXPECT_TRUE(q.contiene(u"comment"));
}

TEST(EditorVecchio, OrdinamentoSenzaMaiuscoleEStabile) {
    QsoList righe{nuovo_qso({{"call", "b"}, {"n", "1"}}), nuovo_qso({{"call", "A"}, {"n", "2"}}),
                  nuovo_qso({{"call", "B"}, {"n", "3"}}), nuovo_qso({{"n", "4"}})};
    ordina_righe_editor(righe, QStringLiteral("call"));
    QStringList n;
    for (const QsoPtr& q : righe) n << q->get(u"n");
    EXPECT_EQ(n, (QStringList{"4", "2", "1", "3"}));
}
