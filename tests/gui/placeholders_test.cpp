// Every command whose window or logic has not arrived yet says so in one
// information box that names it, and changes nothing: not the log, not the
// modified mark, not a file.
#include "config.h"
#include "gui/main_window.h"

#include "ambiente_finestra.h"

#include <QDirIterator>
#include <QMap>
#include <gtest/gtest.h>
#include <vector>

using namespace zok;

namespace {

// The commands still waiting for their module. Each later module deletes
// its line here as it takes its command over.
// None is left at the moment; the check stays for the next one.
const std::vector<const char*> SEGNAPOSTO = {
};

QMap<QString, QByteArray> istantanea(const QString& radice) {
    QMap<QString, QByteArray> out;
    QDirIterator it(radice, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(p, test::CartellaTemp::leggi(p));
    }
    return out;
}

}  // namespace

TEST(Segnaposto, OgniComandoMancanteLoDiceENonCambiaNulla) {
    for (const char* lingua : {"IT", "EN"}) {
        imposta_lingua(QString::fromLatin1(lingua));
        test::AmbienteFinestra amb;
        BrannocApp& w = amb.app;
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", QStringLiteral("IK0AAA"));
        w.qsos_caricati << q;
        for (const char* nome : SEGNAPOSTO) {
            SCOPED_TRACE(std::string(lingua) + " " + nome);
            amb.prompt.domande.clear();
            w._log_modificato = false;
            const auto file_prima = istantanea(amb.tmp.path());
            ASSERT_TRUE(BrannocApp::_comandi().contains(QString::fromLatin1(nome)));
            w._esegui_comando(QString::fromLatin1(nome));
            ASSERT_EQ(amb.prompt.domande.size(), 1);
            const test::Domanda& d = amb.prompt.domande[0];
            EXPECT_EQ(d.tipo, QStringLiteral("info"));
            EXPECT_EQ(d.titolo, APP_TITOLO);
            EXPECT_TRUE(d.testo.contains(QString::fromLatin1(nome))) << d.testo.toStdString();
            EXPECT_EQ(d.testo, T("cmd_non_disponibile", {{"comando", nome}}));
            EXPECT_EQ(w.qsos_caricati.size(), 1);
            EXPECT_EQ(w.qsos_caricati[0], q);
            EXPECT_EQ(q->get(u"call"), QStringLiteral("IK0AAA"));
            EXPECT_FALSE(w._log_modificato);
            EXPECT_EQ(istantanea(amb.tmp.path()), file_prima);
        }
    }
    imposta_lingua(QStringLiteral("IT"));
}

TEST(Segnaposto, GliAgganciCheNonSonoComandiTaciono) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    w._ep_on_select();
    QsoList l;
    EXPECT_EQ(w._normalizza_fase1_omogenizza(l, nullptr, nullptr), 0);
    EXPECT_TRUE(amb.prompt.domande.isEmpty());
}
