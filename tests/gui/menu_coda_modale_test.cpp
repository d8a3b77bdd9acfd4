// The export queue's menu driven as the operator drives it: the menu pops up
// under its button, an item is chosen with the keyboard, and the command
// behind it runs real modal dialogs (each a nested event loop), closed or
// accepted. The menu deletes itself once hidden; nothing may run inside it
// after that.
#include "gui/dialogs/pdf_dialogs.h"
#include "gui/main_window.h"

#include "ambiente_finestra.h"
#include "support/attendi.h"
#include "support/qso_util.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;

namespace {

// Every question is a real modal dialog, which the operator closes or accepts
// on the next turn of its own event loop. The scripted prompter underneath
// keeps the record of what was asked.
class PrompterModale : public test::PrompterFinto {
public:
    bool accetta = false;
    QString cartella;  // where an accepted save chooser answers
    int aperti = 0;

    bool modale(QObject* parent, const QString& titolo) {
        ++aperti;
        QDialog d(qobject_cast<QWidget*>(parent));
        d.setWindowTitle(titolo);
        d.setModal(true);
        QTimer::singleShot(0, &d, [&d, this] { accetta ? d.accept() : d.reject(); });
        return d.exec() == QDialog::Accepted;
    }
    void informazione(QObject* p, const QString& t, const QString& x) override {
        PrompterFinto::informazione(p, t, x);
        modale(p, t);
    }
    void avviso(QObject* p, const QString& t, const QString& x) override {
        PrompterFinto::avviso(p, t, x);
        modale(p, t);
    }
    void errore(QObject* p, const QString& t, const QString& x) override {
        PrompterFinto::errore(p, t, x);
        modale(p, t);
    }
    bool chiedi_si_no(QObject* p, const QString& t, const QString& x) override {
        PrompterFinto::chiedi_si_no(p, t, x);
        return modale(p, t);
    }
    QString salva_file(QObject* p, const QString& t, const QString& c, const QString& nome, const FiltriFile& f,
                       const QString& e) override {
        PrompterFinto::salva_file(p, t, c, nome, f, e);
        return modale(p, t) ? cartella + u'/' + nome : QString();
    }
};

QsoList log_n(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("K%1AA").arg(i)},
                        {"qso_date", QStringLiteral("202401%1").arg(10 + i)},
                        {"time_on", QStringLiteral("1200")},
                        {"band", "20m"},
                        {"mode", "SSB"}});
    return l;
}

// The menu that the button popped up, still shown.
QMenu* menu_aperto(QWidget* w) {
    for (QMenu* m : w->findChildren<QMenu*>())
        if (m->isVisible()) return m;
    return nullptr;
}

}  // namespace

TEST(MenuCodaModale, OgniVoceConUnDialogoModaleChiusoEAccettato) {
    test::CartellaTemp tmp;
    struct Caso {
        const char* voce;
        const char* estensione;
    } casi[] = {{"📄 PDF", ".pdf"}, {"📊 CSV", ".csv"}, {"📗 Excel", ".xlsx"}, {"🌐 HTML", ".html"}, {"💾 ADIF", ".adif"}};
    for (const Caso& c : casi) {
        for (const bool accetta : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(c.voce), accetta ? "accepted" : "closed").toStdString());
            QFont font_iniziale = QApplication::font();
            PrompterModale prompt;
            prompt.accetta = accetta;
            prompt.cartella = tmp.path();
            const QsoList log = log_n(5);
            {
                BrannocApp app{OpzioniAvvio{false}};
                app._conferma_campi_fn = {};
                app.resize(1400, 900);
                app.show();
                app.filepath = tmp.path() + QStringLiteral("/mylog.adi");
                app.qsos_caricati = log;
                app.qsos_filtrati = log;
                app._aggiorna_tree();
                app._toggle_coda_export(log[1]);
                app._toggle_coda_export(log[3]);

                QTest::mouseClick(app.btn_esporta_sel, Qt::LeftButton);
                QMenu* m = menu_aperto(&app);
                ASSERT_NE(m, nullptr);
                QAction* voce = nullptr;
                for (QAction* a : m->actions())
                    if (a->text().startsWith(QString::fromUtf8(c.voce))) voce = a;
                ASSERT_NE(voce, nullptr);
                EXPECT_EQ(voce->text(), QString::fromUtf8(c.voce) + QStringLiteral("  (2 QSO)"));
                QPointer<QMenu> guardia(m);
                m->setActiveAction(voce);
                // The key comes in through a running event loop, as in the program.
                // The command must not run inside the menu's own handling of it:
                // the menu deletes itself once hidden, and a dialog's event loop
                // run from in there can free it under Qt's menu code, still on
                // the stack (a heap corruption that no sanitizer of ours sees,
                // as it happens inside Qt).
                bool comando_nel_menu = true;
                QEventLoop ciclo;
                QTimer::singleShot(0, &ciclo, [&] {
                    QTest::keyClick(m, Qt::Key_Return);
                    comando_nel_menu = prompt.aperti > 0 || app.findChild<GeneraPdfDialog*>() != nullptr;
                    ciclo.quit();
                });
                ciclo.exec();
                EXPECT_FALSE(comando_nel_menu) << "the command ran inside the menu's key handling";

                if (QString::fromUtf8(c.voce).contains(u"PDF")) {
                    // The options window does not wait: the operator closes it or generates.
                    GeneraPdfDialog* opz = nullptr;
                    ASSERT_TRUE(test::attendi([&] { return (opz = app.findChild<GeneraPdfDialog*>()) != nullptr; }));
                    if (accetta) opz->btn_genera->click();
                    else opz->close();
                }
                const QString atteso = tmp.path() + u'/';
                if (accetta) {
                    EXPECT_TRUE(test::attendi([&] {
                        for (const QFileInfo& fi : QDir(tmp.path()).entryInfoList(QDir::Files))
                            if (fi.fileName().endsWith(QLatin1String(c.estensione))) return true;
                        return false;
                    }, 20000));
                    // The command's last box (success, or "open it?") came up and was answered.
                    EXPECT_TRUE(test::attendi([&] { return prompt.conta(QStringLiteral("info")) +
                                                               prompt.conta(QStringLiteral("si_no")) >= 1 &&
                                                           !app.findChild<QDialog*>(QStringLiteral("progresso_pdf")); },
                                              20000));
                } else {
                    test::attendi([&] { return app._coda_export.isEmpty(); });
                }
                test::attendi([] { return false; }, 100);
                EXPECT_TRUE(guardia.isNull()) << "the menu outlived its use";
                EXPECT_TRUE(app._coda_export.isEmpty());
                EXPECT_EQ(app._qsos_attivi(), log);
                EXPECT_EQ(prompt.conta(QStringLiteral("errore")), 0);
                if (!accetta) {
                    for (const QFileInfo& fi : QDir(tmp.path()).entryInfoList(QDir::Files))
                        EXPECT_FALSE(fi.fileName().endsWith(QLatin1String(c.estensione))) << fi.fileName().toStdString();
                }
                app.hide();
            }
            for (const QFileInfo& fi : QDir(tmp.path()).entryInfoList(QDir::Files)) QFile::remove(fi.filePath());
            QApplication::setFont(font_iniziale);
        }
    }
}

TEST(MenuCodaModale, DallaFinestraDellaCodaLEsportazioneLaChiude) {
    test::CartellaTemp tmp;
    PrompterModale prompt;
    prompt.accetta = true;
    prompt.cartella = tmp.path();
    QFont font_iniziale = QApplication::font();
    const QsoList log = log_n(4);
    {
        BrannocApp app{OpzioniAvvio{false}};
        app._conferma_campi_fn = {};
        app.resize(1400, 900);
        app.show();
        app.qsos_caricati = log;
        app._aggiorna_tree();
        app._toggle_coda_export(log[0]);
        app._toggle_coda_export(log[2]);
        bool menu_visto = false;
        // The queue window is modal: drive it from inside its own event loop.
        QTimer::singleShot(0, &app, [&] {
            auto* dlg = app.findChild<QDialog*>();
            ASSERT_NE(dlg, nullptr);
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("coda_esporta")), Qt::LeftButton);
            QMenu* m = menu_aperto(&app);
            ASSERT_NE(m, nullptr);
            menu_visto = true;
            m->setActiveAction(m->actions()[1]);  // CSV
            QTest::keyClick(m, Qt::Key_Return);
        });
        app.apri_coda_export();
        EXPECT_TRUE(menu_visto);
        EXPECT_TRUE(app._coda_export.isEmpty());
        const QStringList csv = QDir(tmp.path()).entryList({QStringLiteral("*.csv")});
        ASSERT_EQ(csv.size(), 1);
        QFile f(tmp.path() + u'/' + csv[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray testo = f.readAll();
        EXPECT_TRUE(testo.contains("K0AA") && testo.contains("K2AA") && !testo.contains("K1AA"));
        EXPECT_EQ(prompt.conta(QStringLiteral("info")), 1);
    }
    QApplication::setFont(font_iniziale);
}
