#include "utils/area_log.h"

#include "support/qso_util.h"

#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

QsoPtr q(const char* call) { return nuovo_qso({{"call", call}}); }

// Every change heard, in order.
struct Ascolto {
    QList<CambioLog> cambi;
    QStringList salvati;
    int scartati = 0;
    explicit Ascolto(AreaLog& a) {
        QObject::connect(&a, &AreaLog::cambiato, [this](const CambioLog& c) { cambi << c; });
        QObject::connect(&a, &AreaLog::salvato, [this](const QString& p) { salvati << p; });
        QObject::connect(&a, &AreaLog::scartato, [this] { ++scartati; });
    }
};

}  // namespace

TEST(AreaLog, OgniCambioSegnaIlLogEDiceCosaECambiato) {
    AreaLog a;
    Ascolto sente(a);
    a.apri({q("A"), q("B")}, QStringLiteral("/log/a.adi"));
    EXPECT_FALSE(a.modificato());  // a freshly opened log is saved
    ASSERT_EQ(sente.cambi.size(), 1);
    EXPECT_EQ(sente.cambi[0].tipo, CambioLog::Tipo::Sostituzione);

    const QsoPtr c = q("C");
    a.aggiungi({c, nullptr}, true);
    EXPECT_TRUE(a.modificato());
    EXPECT_EQ(chiamate(a.caricati()), QStringList({"A", "B", "C"}));
    ASSERT_EQ(sente.cambi.size(), 2);
    EXPECT_EQ(sente.cambi[1].tipo, CambioLog::Tipo::Inserimento);
    EXPECT_EQ(sente.cambi[1].record, QsoList{c});  // the null record is not in the log nor in the change

    a.aggiungi({q("D")}, false);
    EXPECT_EQ(sente.cambi.last().tipo, CambioLog::Tipo::Aggiunta);

    const QsoPtr b = a.caricati()[1];
    EXPECT_EQ(a.rimuovi({b, q("non nel log")}, false), 1);
    EXPECT_EQ(sente.cambi.last().tipo, CambioLog::Tipo::Rimozione);
    EXPECT_EQ(sente.cambi.last().record, QsoList{b});  // only what left the log
    EXPECT_EQ(chiamate(a.caricati()), QStringList({"A", "C", "D"}));
    EXPECT_EQ(chiamate(a.filtrati()), QStringList({"A", "C", "D"}));

    EXPECT_TRUE(a.sposta(a.caricati()[2], -1, false));
    EXPECT_EQ(sente.cambi.last().tipo, CambioLog::Tipo::Riordino);
    EXPECT_EQ(chiamate(a.caricati()), QStringList({"A", "D", "C"}));
    const qsizetype prima = sente.cambi.size();
    EXPECT_FALSE(a.sposta(a.caricati()[0], -1, false));  // already first: nothing heard
    EXPECT_EQ(sente.cambi.size(), prima);

    a.caricati()[0]->set(u"call", QStringLiteral("A2"));
    a.modificati({a.caricati()[0]});
    EXPECT_EQ(sente.cambi.last().tipo, CambioLog::Tipo::Modifica);
    EXPECT_EQ(a.revisione(), quint64(sente.cambi.size()));
}

TEST(AreaLog, UnaModificaCheNonCambiaNullaNonSegnaIlLog) {
    AreaLog a;
    Ascolto sente(a);
    EXPECT_FALSE(a.modifica([](QsoList&, QsoList&) { return std::optional<CambioLog>(); }));
    EXPECT_FALSE(a.modificato());
    EXPECT_TRUE(sente.cambi.isEmpty());
    EXPECT_TRUE(a.modifica([](QsoList& log, QsoList&) -> std::optional<CambioLog> {
        log << q("X");
        return CambioLog{CambioLog::Tipo::Aggiunta, {log.last()}};
    }));
    EXPECT_TRUE(a.modificato());
    ASSERT_EQ(sente.cambi.size(), 1);
    EXPECT_EQ(chiamate(sente.cambi[0].record), QStringList({"X"}));
}

TEST(AreaLog, AnnullaRimetteLUltimoPassoEAprireAltroLogLiSvuota) {
    AreaLog a;
    a.apri({q("A"), q("B")}, QStringLiteral("/log/a.adi"));
    a.push_undo();
    a.rimuovi({a.caricati()[0]}, false);
    for (int i = 0; i < 12; ++i) a.push_undo();  // at most ten steps are kept
    EXPECT_EQ(a.stato().undo.size(), 10);
    a.stato().undo = QList<QsoList>{QsoList{q("A"), q("B")}};
    a.stato().modificato = false;
    Ascolto sente(a);
    EXPECT_TRUE(a.annulla());
    EXPECT_EQ(chiamate(a.caricati()), QStringList({"A", "B"}));
    EXPECT_EQ(chiamate(a.filtrati()), QStringList({"A", "B"}));
    EXPECT_TRUE(a.modificato());
    EXPECT_EQ(sente.cambi.last().tipo, CambioLog::Tipo::Sostituzione);
    EXPECT_FALSE(a.annulla());

    a.push_undo();
    a.apri({q("Z")}, QStringLiteral("/log/z.adi"));
    EXPECT_FALSE(a.puo_annullare());  // an undo never brings another file's records back
    EXPECT_EQ(a.percorso(), QStringLiteral("/log/z.adi"));
}

TEST(AreaLog, SalvareEScartareTolgonoIlSegnoEDiconoDove) {
    AreaLog a;
    Ascolto sente(a);
    a.apri({q("A")}, QStringLiteral("/log/a.adi"));
    a.aggiungi({q("B")}, true);
    a.segna_salvato(QStringLiteral("/altrove/copia.adi"));
    EXPECT_FALSE(a.modificato());
    EXPECT_EQ(a.percorso(), QStringLiteral("/log/a.adi"));  // a save elsewhere keeps the log's own path
    EXPECT_EQ(sente.salvati, QStringList({"/altrove/copia.adi"}));
    a.segna_modificato();
    EXPECT_TRUE(a.modificato());
    a.scarta_modifiche();
    EXPECT_FALSE(a.modificato());
    EXPECT_EQ(sente.scartati, 1);
}
