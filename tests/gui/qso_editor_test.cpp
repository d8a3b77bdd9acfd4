// The QSO editor, the inline edit panel and the bulk edits, on the main
// window with a scripted prompter and a fake lookup client.
#include "gui/dialogs/calcolatore_distanza.h"
#include "gui/dialogs/imposta_colonna_dialog.h"
#include "gui/dialogs/qso_editor.h"
#include "gui/main_window.h"
#include "gui/qso_table_model.h"
#include "net/lookup.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "support/qso_util.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using test::chiamate;

namespace {

QsoList log_prova() {
    QsoList l;
    l << nuovo_qso({{"call", "IK1ABC"}, {"qso_date", "20240412"}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "SSB"}})
      << nuovo_qso({{"call", "DL1XYZ"}, {"qso_date", "20240503"}, {"time_on", "0930"}, {"band", "40m"}, {"mode", "CW"}})
      << nuovo_qso({{"call", "K1JN"}, {"qso_date", "20240520"}, {"time_on", "2100"}, {"band", "20m"}, {"mode", "FT8"},
                    {"gridsquare", "FN42"}})
      << nuovo_qso({{"call", "EA2ABC"}, {"qso_date", "20240601"}, {"time_on", "0800"}, {"band", "15m"}, {"mode", "SSB"}});
    return l;
}

struct Finestra : test::AmbienteFinestra {
    explicit Finestra(const QsoList& log = log_prova()) {
        app.resize(1500, 900);
        app.qsos_caricati = log;
        app.qsos_filtrati = log;
        app._aggiorna_tree();
    }
    QsoEditorDialog* editor_aperto() {
        const auto ed = app.findChildren<QsoEditorDialog*>();
        return ed.isEmpty() ? nullptr : ed.last();
    }
    void cerca(const QString& t) {
        app.entry_search->setText(t);
        app._esegui_ricerca();
    }
    void seleziona(const QsoPtr& q) {
        app.tree->selectionModel()->select(app._modello_tree->index(app._modello_tree->riga_di(q.get()), 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QLineEdit* voce_pannello(const char* campo) {
        return app._edit_panel->findChild<QLineEdit*>(QStringLiteral("ep_") + QString::fromLatin1(campo));
    }
};

// A lookup client whose answer the test sets; it remembers the login and the call.
struct LookupFinto {
    EsitoLookup risposta;
    QStringList chiamate;
    QString utente;
    LookupFinto() {
        imposta_fabbrica_lookup([this](ServizioLookup, const QString& u, const QString&) {
            utente = u;
            struct C : ClientLookup {
                LookupFinto* f;
                explicit C(LookupFinto* f) : f(f) {}
                EsitoLookup lookup(const QString& call) override {
                    f->chiamate << call;
                    return f->risposta;
                }
            };
            return std::unique_ptr<ClientLookup>(new C(this));
        });
    }
    ~LookupFinto() { imposta_fabbrica_lookup({}); }
};

void profilo_con_login(Finestra& f) {
    f.app.profili_path = f.tmp.path() + QStringLiteral("/profili.json");
    Profili p = Profili::object();
    p["Io"] = {{"hamqth_username", " io "}, {"hamqth_password", "pw"}, {"qrz_username", "io"}, {"qrz_password", "pw"}};
    ASSERT_TRUE(salva_profili(f.app.profili_path, p));
    f.app.profilo_attivo = QStringLiteral("Io");
}

}  // namespace

TEST(EditorQso, ApreSullaListaAttivaConOSenzaFiltro) {
    struct Caso {
        const char* ricerca;
        int indice;
        const char* call;
    } casi[] = {{"", 2, "K1JN"}, {"ABC", 1, "EA2ABC"}, {"ABC", 7, "EA2ABC"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.ricerca);
        Finestra f;
        if (*c.ricerca) f.cerca(QString::fromLatin1(c.ricerca));
        f.app.apri_editor_qso(c.indice);
        QsoEditorDialog* ed = f.editor_aperto();
        ASSERT_TRUE(ed);
        EXPECT_FALSE(ed->isModal());
        EXPECT_EQ(ed->record()->get(u"call"), QString::fromLatin1(c.call));
        EXPECT_EQ(ed->windowTitle(), QStringLiteral("Modifica QSO — ") + QString::fromLatin1(c.call));
        EXPECT_EQ(ed->entry(QStringLiteral("call"))->text(), QString::fromLatin1(c.call));
    }
}

TEST(EditorQso, SenzaQsoInforma) {
    Finestra f(QsoList{});
    f.app.apri_editor_qso();
    EXPECT_FALSE(f.editor_aperto());
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo, QStringLiteral("Nessun QSO da modificare."));
}

TEST(EditorQso, UnRecordFuoriDallaListaAttivaNonApreNulla) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.cerca(QStringLiteral("K1JN"));
    EXPECT_FALSE(f.app._apri_editor_su_record(log[0]));
    EXPECT_FALSE(f.editor_aperto());
    EXPECT_TRUE(f.app._apri_editor_su_record(log[2]));
    EXPECT_EQ(f.editor_aperto()->record(), log[2]);
}

TEST(EditorQso, DoppioClicApreLaRigaGiusta) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.cerca(QStringLiteral("ABC"));
    f.app.show();
    const int riga = f.app._modello_tree->riga_di(log[3].get());
    const QRect r = f.app.tree->visualRect(f.app._modello_tree->index(riga, colonna_da_id(QStringLiteral("call"))));
    QWidget* vp = f.app.tree->viewport();
    const QPoint p = r.center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, vp->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    ASSERT_TRUE(f.editor_aperto());
    EXPECT_EQ(f.editor_aperto()->record(), log[3]);
}

TEST(EditorQso, ScriviPaginaETrova) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.app.apri_editor_qso(3);
    QsoEditorDialog* ed = f.editor_aperto();
    ed->entry(QStringLiteral("name"))->setText(QStringLiteral("  Pepe "));
    ed->successivo();  // last already: writes and stays
    EXPECT_EQ(ed->posizione(), 3);
    EXPECT_EQ(log[3]->get(u"name"), QStringLiteral("Pepe"));
    EXPECT_TRUE(log[3]->contiene(u"iota"));  // every editor field is there, empty ones too
    EXPECT_EQ(log[3]->size(), 27);
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_EQ(ed->etichetta_posizione()->text(), QStringLiteral("4 di 4"));
    ed->entry_cerca()->setText(QStringLiteral("2024-05"));
    ed->trova();
    EXPECT_EQ(ed->posizione(), 1);
    ed->entry_cerca()->setText(QStringLiteral("ZZ9"));
    ed->trova();
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo, QStringLiteral("Nessun QSO corrisponde a: ZZ9"));
    ed->precedente();
    EXPECT_EQ(ed->posizione(), 0);
    test::salva_png(ed, "qso_editor.png");
}

TEST(EditorQso, ChiaviMaiuscole) {
    auto q = nuovo_qso();
    q->set(u"CALL", QStringLiteral("IK1ABC"));
    q->set(u"QSO_DATE", QStringLiteral("20240412"));
    Finestra f(QsoList{q});
    f.app.apri_editor_qso(0);
    QsoEditorDialog* ed = f.editor_aperto();
    EXPECT_EQ(ed->entry(QStringLiteral("call"))->text(), QStringLiteral("IK1ABC"));
    ed->entry(QStringLiteral("call"))->setText(QStringLiteral("IK1ABD"));
    ed->salva();
    EXPECT_EQ(q->get(u"CALL"), QStringLiteral("IK1ABD"));
    EXPECT_FALSE(q->contiene(u"call"));
}

TEST(EditorQso, EliminaLUnicoDellaVistaChiude) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.cerca(QStringLiteral("K1JN"));
    f.app.apri_editor_qso(0);
    QPointer<QsoEditorDialog> ed = f.editor_aperto();
    f.prompt.si_no.enqueue(true);
    ed->elimina();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ed);
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"IK1ABC", "DL1XYZ", "EA2ABC"}));
    EXPECT_EQ(f.app._modello_tree->rowCount(), 3);  // the whole log again
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_EQ(f.app._undo_stack.size(), 1);
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("si_no"))->testo.left(26), QStringLiteral("Eliminare il QSO con K1JN?"));
}

TEST(EditorQso, Lookup) {
    struct Caso {
        const char* nome;
        EsitoLookup risposta;
        QString tipo_box;
        QString testo_box;
        QString nome_atteso, qth_attesa, grid_attesa;
    };
    LookupRecord hamqth{{"nick", "Joe"}, {"qth", "Boston"}, {"grid", "FN42ab"}, {"cq", "5"}, {"itu", "8"},
                        {"country", "United States"}, {"adif", "291"}};
    LookupRecord vuoti{{"name", "  "}, {"qth", ""}, {"grid", "FN42"}};
    const Caso casi[] = {
        {"hamqth gives no name", {hamqth, std::nullopt}, QString(), QString(), "Old", "Boston", "FN42ab"},
        {"blank values fill nothing", {vuoti, std::nullopt}, QString(), QString(), "Old", "Home", "FN42"},
        {"not found", {{}, LOOKUP_NOT_FOUND}, "info", "Nominativo non trovato.", "Old", "Home", "FN41"},
        {"other error", {{}, QStringLiteral("HTTP 500: down")}, "errore", "HTTP 500: down", "Old", "Home", "FN41"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        LookupFinto finto;
        finto.risposta = c.risposta;
        Finestra f;
        profilo_con_login(f);
        f.app.apri_editor_qso(2);
        QsoEditorDialog* ed = f.editor_aperto();
        ed->entry(QStringLiteral("call"))->setText(QStringLiteral(" k1jn "));
        ed->entry(QStringLiteral("name"))->setText(QStringLiteral("Old"));
        ed->entry(QStringLiteral("qth"))->setText(QStringLiteral("Home"));
        ed->entry(QStringLiteral("gridsquare"))->setText(QStringLiteral("FN41"));
        ed->lookup(ServizioLookup::HamQTH);
        ASSERT_TRUE(test::attendi([&] { return !ed->lookup_in_corso(); }));
        EXPECT_EQ(finto.chiamate, QStringList{"K1JN"});
        EXPECT_EQ(finto.utente, QStringLiteral("io"));
        EXPECT_EQ(ed->entry(QStringLiteral("name"))->text(), c.nome_atteso);
        EXPECT_EQ(ed->entry(QStringLiteral("qth"))->text(), c.qth_attesa);
        EXPECT_EQ(ed->entry(QStringLiteral("gridsquare"))->text(), c.grid_attesa);
        EXPECT_EQ(f.app.qsos_caricati[2]->get(u"gridsquare"), QStringLiteral("FN42"));  // only a write changes it
        if (c.tipo_box.isEmpty()) {
            EXPECT_TRUE(f.prompt.domande.isEmpty());
            EXPECT_EQ(ed->entry(QStringLiteral("dxcc"))->text(), QString());  // HamQTH gives "adif", not "dxcc"
        } else {
            ASSERT_EQ(f.prompt.domande.size(), 1);
            EXPECT_EQ(f.prompt.domande[0].tipo, c.tipo_box);
            EXPECT_EQ(f.prompt.domande[0].titolo, QStringLiteral("HAMQTH"));
            EXPECT_EQ(f.prompt.domande[0].testo, c.testo_box);
        }
    }
}

TEST(EditorQso, LookupSenzaCallOLoginOClient) {
    Finestra f;
    f.app.apri_editor_qso(0);
    QsoEditorDialog* ed = f.editor_aperto();
    ed->entry(QStringLiteral("call"))->clear();
    ed->lookup(ServizioLookup::QRZ);
    ASSERT_TRUE(test::attendi([&] { return !ed->lookup_in_corso(); }));
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("avviso"))->testo, QStringLiteral("Inserisci un nominativo per il lookup."));
    ed->entry(QStringLiteral("call"))->setText(QStringLiteral("IK1ABC"));
    ed->lookup(ServizioLookup::QRZ);
    ASSERT_TRUE(test::attendi([&] { return !ed->lookup_in_corso(); }));
    EXPECT_TRUE(f.prompt.ultima(QStringLiteral("avviso"))->testo.startsWith(QStringLiteral("Configura Username e Password QRZ")));
    profilo_con_login(f);
    f.prompt.domande.clear();
    ed->lookup(ServizioLookup::QRZ);  // no client installed yet
    ASSERT_TRUE(test::attendi([&] { return !ed->lookup_in_corso(); }));
    ASSERT_EQ(f.prompt.domande.size(), 1);
    EXPECT_TRUE(f.prompt.domande[0].testo.contains(QStringLiteral("QRZClient")));
}

TEST(PannelloModifica, SenzaSelezioneNonChiedeNulla) {
    test::AmbienteFinestra amb;
    amb.app._ep_on_select();
    EXPECT_TRUE(amb.prompt.domande.isEmpty());
}

TEST(PannelloModifica, CaricaCampiEApplica) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.seleziona(log[2]);
    EXPECT_EQ(f.app._ep_modifica_lbl->text(), QStringLiteral("QSO #3  —  K1JN  20/05/2024"));
    ASSERT_TRUE(f.voce_pannello("gridsquare"));  // a field of the log
    EXPECT_TRUE(f.voce_pannello("sat_name"));    // always shown
    EXPECT_FALSE(f.voce_pannello("antenna"));
    EXPECT_EQ(f.voce_pannello("sat_name")->placeholderText(), QStringLiteral("es. SO-50"));
    f.voce_pannello("gridsquare")->clear();
    f.voce_pannello("rst_sent")->setText(QStringLiteral("59"));
    f.app._ep_applica();
    EXPECT_TRUE(log[2]->contiene(u"gridsquare"));
    EXPECT_EQ(log[2]->get(u"gridsquare"), QString());
    EXPECT_EQ(log[2]->get(u"rst_sent"), QStringLiteral("59"));
    EXPECT_FALSE(log[1]->contiene(u"gridsquare"));
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->titolo, QStringLiteral("OK"));
    test::salva_png(f.app._edit_panel, "pannello_modifica.png");
}

TEST(PannelloModifica, DopoUnaRicercaApplicaSulSuoRecord) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.seleziona(log[1]);
    f.voce_pannello("call")->setText(QStringLiteral("DL1XYZ/P"));
    // A search changes the active list; the panel still names its record.
    f.cerca(QStringLiteral("ABC"));
    f.app._ep_applica();
    EXPECT_EQ(log[1]->get(u"call"), QStringLiteral("DL1XYZ/P"));
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"IK1ABC", "DL1XYZ/P", "K1JN", "EA2ABC"}));
    // Up takes the record's place when it runs.
    f.app._ep_su();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"DL1XYZ/P", "IK1ABC", "K1JN", "EA2ABC"}));
    EXPECT_TRUE(f.app._log_modificato);
}

TEST(PannelloModifica, SuDueVolteSenzaFiltroEDuplicaEElimina) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.seleziona(log[3]);
    f.app._ep_su();
    f.app._ep_su();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"IK1ABC", "EA2ABC", "DL1XYZ", "K1JN"}));
    EXPECT_EQ(f.app._qsos_attivi(), f.app.qsos_caricati);
    f.app._log_modificato = false;
    f.app._ep_duplica();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"IK1ABC", "EA2ABC", "EA2ABC", "DL1XYZ", "K1JN"}));
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_EQ(f.app._ep_get_qso_originale().second, log[3]);
    f.prompt.si_no.enqueue(true);
    f.app._ep_elimina();
    EXPECT_EQ(f.app.qsos_caricati.indexOf(log[3]), -1);
    EXPECT_EQ(f.app._ep_modifica_lbl->text(), QStringLiteral("— seleziona un QSO dalla griglia —"));
    EXPECT_FALSE(f.app._ep_get_qso_originale().second);
    EXPECT_EQ(f.app._undo_stack.size(), 1);
    // A panel without its record does nothing.
    const QStringList prima = chiamate(f.app.qsos_caricati);
    f.app._ep_giu();
    f.app._ep_duplica();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), prima);
}

TEST(PannelloModifica, UnRecordNonPiuNelLogNonFaNulla) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.seleziona(log[0]);
    f.prompt.si_no.enqueue(true);
    f.app._toggle_coda_export(log[0]);
    f.app._elimina_selezione();
    ASSERT_EQ(f.app.qsos_caricati.size(), 3);
    f.app._ep_su();
    f.app._ep_duplica();
    f.app._ep_applica();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"DL1XYZ", "K1JN", "EA2ABC"}));
    EXPECT_EQ(f.prompt.conta(QStringLiteral("info")), 1);  // only the deletion's summary
}

TEST(PannelloModifica, ImpostaColonnaSuTuttoIlLogConFiltro) {
    const QsoList log = log_prova();
    Finestra f(log);
    f.cerca(QStringLiteral("K1JN"));
    ImpostaColonnaDialog dlg(&f.app);
    dlg.scelta_campo()->setCurrentText(QStringLiteral("tx_pwr"));
    dlg.entry_valore()->setText(QStringLiteral(" 100 "));
    dlg.applica();  // No: the window stays open and nothing changes
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(log[0]->contiene(u"tx_pwr"));
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("si_no"))->testo,
              QStringLiteral("Impostare TX_PWR = '100' su tutti i 4 QSO del log?\n"
                             "L'operazione sovrascrive eventuali valori già presenti in quel campo."));
    f.prompt.si_no.enqueue(true);
    dlg.applica();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    for (const QsoPtr& q : log) EXPECT_EQ(q->get(u"tx_pwr"), QStringLiteral("100"));
    EXPECT_TRUE(f.app._log_modificato);
}

TEST(PannelloModifica, NormalizzaTogliIlFiltroESegna) {
    QsoList log = log_prova();
    log[0]->set(u"time_on", QStringLiteral("12:34:56"));
    log[1]->set(u"qso_date", QStringLiteral("2024/05/03"));
    Finestra f(log);
    f.cerca(QStringLiteral("K1"));
    f.app._ep_normalizza();
    EXPECT_EQ(log[0]->get(u"time_on"), QStringLiteral("1234"));
    EXPECT_EQ(log[1]->get(u"qso_date"), QStringLiteral("20240503"));
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_TRUE(f.app.entry_search->text().isEmpty());
    EXPECT_EQ(f.app._modello_tree->rowCount(), 4);
    EXPECT_EQ(f.app.lbl_filtri->text(), QStringLiteral("Nessun filtro attivo"));
}

TEST(PannelloModifica, DistanzaSenzaLocator) {
    const QsoList log = log_prova();
    Finestra f(log);
    // Each calculator that opens is read and closed at once.
    QStringList aperti;
    auto chiudi_calcolatore = [&aperti] {
        QTimer::singleShot(0, [&aperti] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CalcolatoreDistanzaDialog*>(w); d && d->isVisible()) {
                    aperti << d->entry_mio->text() + u'|' + d->entry_altro->text();
                    d->reject();
                }
        });
    };
    f.app._ep_calcola_distanza();
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo,
              QStringLiteral("Il QSO selezionato non ha un campo Locator valido."));
    f.seleziona(log[0]);
    f.prompt.domande.clear();
    f.app._ep_calcola_distanza();
    EXPECT_EQ(f.prompt.domande.size(), 1);
    EXPECT_TRUE(aperti.isEmpty());
    f.seleziona(log[2]);
    f.prompt.domande.clear();
    f.app.entry_details->clear();
    chiudi_calcolatore();
    f.app._ep_calcola_distanza();  // no own locator: said first, then the calculator
    ASSERT_EQ(f.prompt.domande.size(), 1);
    EXPECT_TRUE(f.prompt.domande[0].testo.startsWith(QStringLiteral("Inserisci il tuo locator")));
    ASSERT_EQ(aperti.size(), 1);
    EXPECT_TRUE(aperti[0].startsWith(u'|'));
    f.prompt.domande.clear();
    f.app.entry_details->setText(QStringLiteral("Mario, JN45ab"));
    chiudi_calcolatore();
    f.app._ep_calcola_distanza();
    EXPECT_TRUE(f.prompt.domande.isEmpty());
    ASSERT_EQ(aperti.size(), 2);
    EXPECT_TRUE(aperti[1].startsWith(QStringLiteral("JN45AB|")));
}
