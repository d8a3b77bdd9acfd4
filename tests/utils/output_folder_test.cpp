#include "utils/output_folder.h"

#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CartellaTemp;
using zok::test::PrompterFinto;

namespace {
const QString NOME = QStringLiteral("dottore_sat_da_correggere.adif");
}

TEST(CartellaOutput, CreaAccantoAlLogOInHome) {
    CartellaTemp tmp;
    PrompterFinto pr;
    QDir().mkpath(tmp.path(QStringLiteral("logs")));
    pr.scelte.enqueue(0); pr.scelte.enqueue(0);
    EXPECT_EQ(chiedi_cartella_output(nullptr, NOME, tmp.path(QStringLiteral("logs/mio.adi"))),
              tmp.path(QStringLiteral("logs/ADIF_Output/")) + NOME);
    EXPECT_TRUE(QFileInfo(tmp.path(QStringLiteral("logs/ADIF_Output"))).isDir());
    EXPECT_EQ(chiedi_cartella_output(nullptr, NOME), tmp.shell.cartella_home() + QStringLiteral("/ADIF_Output/") + NOME);
    EXPECT_TRUE(QFileInfo(tmp.shell.cartella_home() + QStringLiteral("/ADIF_Output")).isDir());
    ASSERT_EQ(pr.conta(QStringLiteral("scelta")), 2);
    EXPECT_EQ(pr.domande[0].titolo, "Crea cartella 'ADIF_Output'");
    EXPECT_EQ(pr.domande[0].testo, "Usare una cartella dedicata per i file di output?");
}

TEST(CartellaOutput, SceltaEsistenteDialogoStandardOChiusura) {
    CartellaTemp tmp;
    PrompterFinto pr;
    pr.scelte.enqueue(1);
    pr.file.enqueue(tmp.path(QStringLiteral("scelta")));
    EXPECT_EQ(chiedi_cartella_output(nullptr, NOME), tmp.path(QStringLiteral("scelta/")) + NOME);
    EXPECT_EQ(pr.ultima(QStringLiteral("cartella"))->titolo, "Scegli cartella output");

    pr.scelte.enqueue(1);  // chooser cancelled: the caller's own save dialog
    auto r = chiedi_cartella_output(nullptr, NOME);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isEmpty());

    pr.scelte.enqueue(2);
    r = chiedi_cartella_output(nullptr, NOME);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isEmpty());

    pr.scelte.enqueue(-1);  // closed by its frame: nothing is written
    EXPECT_FALSE(chiedi_cartella_output(nullptr, NOME).has_value());
}

TEST(CartellaOutput, CartellaNonCreabileLasciaLaDomandaAperta) {
    CartellaTemp tmp;
    PrompterFinto pr;
    const QString file = tmp.scrivi(QStringLiteral("un_file"), "x");
    pr.scelte.enqueue(0); pr.scelte.enqueue(2);
    const auto r = chiedi_cartella_output(nullptr, NOME, file + QStringLiteral("/log.adi"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isEmpty());
    EXPECT_EQ(pr.conta(QStringLiteral("scelta")), 2);
}
