// The call assistance's index follows the log's changes: after every change
// it answers what a walk over the whole log answers (every QSO of the same
// station, in log order), small logs indexed at once and large ones on a
// worker.
#include "utils/indice_nominativi.h"

#include "utils/aggiungi_qso.h"
#include "utils/area_log.h"
#include "utils/file_log.h"

#include "attendi.h"

#include <gtest/gtest.h>

#include <random>

using namespace zok;

namespace {

const QStringList CALL = {"QA1AA", "QA1AA/P", "QE7/QA1AA", "qa1aa", "QB2BB", "QB2BB/MM", "QC3CC", " QD4DD ", "", "AB/CD"};

QsoPtr qso(const QString& call, int i) {
    return nuovo_qso({{"call", call},
                      {"qso_date", QStringLiteral("2024%1").arg(1 + i % 12, 2, 10, QLatin1Char('0')) + "01"},
                      {"time_on", QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0'))}});
}

// The rule itself: every record whose call is the same station, in log order.
QsoList a_mano(const QsoList& log, const QString& call) {
    const QString c = call.trimmed().toUpper();
    QsoList out;
    for (const QsoPtr& q : log) {
        const QString qc = q->get(u"call").toUpper();
        if (qc.trimmed().isEmpty()) continue;
        if (qc == c || _call_base(qc) == _call_base(c)) out.append(q);
    }
    return out;
}

void stessi(AreaLog& area, const char* dopo) {
    SCOPED_TRACE(dopo);
    const IndiceNominativi& ind = IndiceNominativiLog::di(area).indice();
    for (const QString& c : CALL)
        if (c.trimmed().size() >= 3) EXPECT_EQ(ind.trova(c), a_mano(area.caricati(), c)) << c.toStdString();
}

// One random change of each kind the log knows, through the workspace.
void cambia(AreaLog& area, std::mt19937& rng, int& serie) {
    auto a_caso = [&](qsizetype n) { return qsizetype(rng() % quint32(std::max<qsizetype>(n, 1))); };
    const QsoList& log = area.caricati();
    switch (rng() % 7) {
    case 0:  // a QSO logged
        area.aggiungi({qso(CALL[a_caso(CALL.size())], serie++)}, true);
        break;
    case 1: {  // a file appended and the log sorted (an import)
        QsoList nuovi;
        for (int k = 0; k < 5; ++k) nuovi << qso(CALL[a_caso(CALL.size())], serie++);
        area.modifica([&](QsoList& l, QsoList&) -> std::optional<CambioLog> {
            l.append(nuovi);
            ordina_per_data_ora(l);
            return CambioLog{CambioLog::Tipo::Aggiunta, nuovi};
        });
        break;
    }
    case 2:  // a call edited in place
        if (!log.isEmpty()) {
            const QsoPtr q = log[a_caso(log.size())];
            q->set(u"call", CALL[a_caso(CALL.size())]);
            area.modificati({q});
        }
        break;
    case 3:  // records deleted
        if (!log.isEmpty()) area.rimuovi({log[a_caso(log.size())], log[a_caso(log.size())]}, false);
        break;
    case 4:  // a record moved
        if (!log.isEmpty()) area.sposta(log[a_caso(log.size())], rng() % 2 ? 1 : -1, false);
        break;
    case 5:  // a copy beside its original
        if (!log.isEmpty()) {
            const qsizetype i = a_caso(log.size());
            const QsoPtr copia = std::make_shared<QsoRecord>(*log[i]);
            area.modifica([&](QsoList& l, QsoList&) -> std::optional<CambioLog> {
                l.insert(i + 1, copia);
                return CambioLog{CambioLog::Tipo::Aggiunta, {copia}};
            });
        }
        break;
    case 6:  // an edit that leaves the call alone
        if (!log.isEmpty()) {
            const QsoPtr q = log[a_caso(log.size())];
            q->set(u"band", QStringLiteral("40m"));
            area.modificati({q});
        }
        break;
    }
}

}  // namespace

TEST(IndiceNominativi, SegueOgniCambioDelLog) {
    AreaLog area;
    QsoList log;
    for (int i = 0; i < 60; ++i) log << qso(CALL[i % CALL.size()], i);
    area.apri(log, {});
    IndiceNominativiLog::di(area).prepara();
    stessi(area, "apertura");
    std::mt19937 rng(7);
    int serie = 1000;
    for (int passo = 0; passo < 400; ++passo) {
        cambia(area, rng, serie);
        stessi(area, "un cambio");
        if (HasFailure()) return;
    }
    area.sostituisci(log);
    stessi(area, "sostituzione");
}

TEST(IndiceNominativi, LogGrandeSuUnWorkerConICambiNelFrattempo) {
    AreaLog area;
    QsoList log;
    const qsizetype n = IndiceNominativiLog::SOGLIA + 2000;
    for (qsizetype i = 0; i < n; ++i) log << qso(CALL[i % CALL.size()] + (i % 3 ? QString() : QString::number(i % 50)), int(i));
    area.apri(log, {});
    IndiceNominativiLog& il = IndiceNominativiLog::di(area);
    il.prepara();
    EXPECT_TRUE(il.in_costruzione());
    // Changes heard while the worker builds are applied once it lands.
    std::mt19937 rng(11);
    int serie = 100000;
    for (int k = 0; k < 20; ++k) cambia(area, rng, serie);
    ASSERT_TRUE(test::attendi([&] { return !il.in_costruzione(); }));
    stessi(area, "dopo la costruzione");
    // Another log altogether: built again; asked before it lands, built at once.
    QsoList altro = log.mid(0, n - 100);
    altro << qso(QStringLiteral("QZ9ZZ"), 1);
    area.sostituisci(altro);
    EXPECT_TRUE(il.in_costruzione());
    EXPECT_EQ(il.indice().trova(QStringLiteral("QZ9ZZ")).size(), 1);
    EXPECT_FALSE(il.in_costruzione());
    stessi(area, "chiesto durante la costruzione");
}

TEST(IndiceNominativi, LogImpostatoSenzaAnnuncio) {
    // A list assigned whole (as tests and set-ups do) is noticed and indexed.
    AreaLog area;
    IndiceNominativiLog::di(area).prepara();
    area.stato().caricati = {qso(QStringLiteral("QA1AA"), 1), qso(QStringLiteral("QA1AA/P"), 2)};
    EXPECT_EQ(IndiceNominativiLog::di(area).indice().trova(QStringLiteral("QA1AA")).size(), 2);
}
