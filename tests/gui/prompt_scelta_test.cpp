#include "platform/prompts_qt.h"

#include "config.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace zok;

namespace {

const QList<OpzioneScelta> OPZIONI = {{QStringLiteral("Crea cartella 'ADIF_Output'"), QStringLiteral("#2B6CB0")},
                                      {QStringLiteral("Scegli cartella esistente"), QStringLiteral("#276749")},
                                      {QStringLiteral("No, usa il dialogo standard"), QStringLiteral("#718096")}};

// Runs `azione` on the question window once it is open.
int chiedi_e(const std::function<void(QDialog*)>& azione) {
    QTimer::singleShot(0, [azione] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        azione(dlg);
    });
    PrompterQt p;
    return p.chiedi_scelta(nullptr, QStringLiteral("Crea cartella 'ADIF_Output'"),
                           QStringLiteral("Usare una cartella dedicata per i file di output?"), OPZIONI);
}

}  // namespace

TEST(PromptScelta, PulsantePremutoOFinestraChiusa) {
    const int r = chiedi_e([](QDialog* dlg) {
        EXPECT_EQ(dlg->size(), QSize(420, 185));
        EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        const auto pulsanti = dlg->findChildren<QPushButton*>();
        ASSERT_EQ(pulsanti.size(), 3);
        EXPECT_EQ(pulsanti[1]->height(), 30);
        const QString png = qEnvironmentVariable("ZOK_PNG_DIR");
        if (!png.isEmpty()) dlg->grab().save(png + QStringLiteral("/prompt_scelta.png"));
        pulsanti[1]->click();
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(chiedi_e([](QDialog* dlg) { dlg->reject(); }), -1);
}

TEST(PromptMessaggi, IlTestoDiUnBoxNonEMaiMarkup) {
    // A box often shows a service's words or a log field: "<font ...>" is
    // drawn as the characters it is, in every kind of box.
    const QString testo = QStringLiteral("QSL via → <font color=red size=7>PAY HERE</font> <img src=x>");
    PrompterQt p;
    const std::function<void()> apri[] = {
        [&] { p.informazione(nullptr, QStringLiteral("Applicato"), testo); },
        [&] { p.avviso(nullptr, QStringLiteral("Attenzione"), testo); },
        [&] { p.errore(nullptr, QStringLiteral("Errore"), testo); },
        [&] { p.chiedi_si_no(nullptr, QStringLiteral("Domanda"), testo); },
        [&] { p.chiedi_scelta(nullptr, QStringLiteral("Scelta"), testo, OPZIONI); },
    };
    for (const auto& a : apri) {
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            visto = true;
            bool trovato = false;
            for (QLabel* l : dlg->findChildren<QLabel*>()) {
                if (l->text() != testo) continue;
                trovato = true;
                EXPECT_EQ(l->textFormat(), Qt::PlainText);
            }
            EXPECT_TRUE(trovato);
            dlg->reject();
        });
        a();
        EXPECT_TRUE(visto);
    }
}
