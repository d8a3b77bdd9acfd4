// Contest logging without a window: names and paths, the serial, the stored
// keys, the exchanges, the side panel, the move into the log, and the session
// file shared by two writers.
#include "config.h"
#include "fake_prompter.h"
#include "support/qso_util.h"
#include "temp_dir.h"
#include "utils/adif.h"
#include "utils/chiusura_contest.h"
#include "utils/contest.h"
#include "utils/db.h"
#include "utils/scrittura_atomica.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zok;

// Readable failures: texts and lists of texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }
QT_END_NAMESPACE

namespace {

struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

QsoPtr qso(const char* call, const char* banda = "20m", const char* modo = "CW", const char* data = "20240115",
           const char* ora = "1200") {
    return nuovo_qso({{"call", call}, {"band", banda}, {"mode", modo}, {"qso_date", data}, {"time_on", ora}});
}

QByteArray leggi(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList nel_file(const QString& path) {
    return test::chiamate(leggi_adif_sicuro(QString::fromUtf8(leggi(path))));
}

}  // namespace

TEST(ContestNomi, FileDellaSessione) {
    struct Caso {
        const char* nome;
        const char* call;
        const char* file;  // empty: no file
        bool marcato;      // the safe form changed the name: the file takes its mark
    } casi[] = {
        {"CQ-WW-SSB", "QA1AA", "contest_CQ-WW-SSB_QA1AA.adi", false},
        {" Field Day / 2024 ", "QA1AA", "contest_Field_Day___2024_QA1AA.adi", true},
        {"CQ-WW-SSB", "  ", "contest_CQ-WW-SSB_NOCALL.adi", false},
        {"   ", "QA1AA", "", false},
        {"ARI", "qa1aa/p", "contest_ARI_QA1AA_P.adi", false},
        {"ARI", "EA8/QA1AA/MM", "contest_ARI_EA8_QA1AA_MM.adi", false},
        {"../../x", "../QA1AA", "contest_______x____QA1AA.adi", true},
        {"Città", "QA1AA", "contest_Città_QA1AA.adi", false},
        {"Città 𝔸", "QA1AA", "contest_Città_𝔸_QA1AA.adi", true},
    };
    for (const Caso& c : casi) {
        const std::optional<QString> p = percorso_contest("/tmp/bk", QString::fromUtf8(c.nome), c.call);
        if (*c.file == 0) {
            EXPECT_FALSE(p) << c.nome;
            continue;
        }
        ASSERT_TRUE(p) << c.nome;
        QString atteso = QString::fromUtf8(c.file);
        if (c.marcato) atteso.insert(atteso.size() - 4, u'.' + marca_nome(QString::fromUtf8(c.nome).trimmed()));
        EXPECT_EQ(*p, QStringLiteral("/tmp/bk/") + atteso) << c.nome;
        // A save of the session proposes the plain name.
        EXPECT_EQ(nome_file_contest(QString::fromUtf8(c.nome), c.call), QString::fromUtf8(c.file)) << c.nome;
    }
    // A save without a contest name proposes a name made from "contest".
    EXPECT_EQ(nome_file_contest("  ", "qa1aa"), QStringLiteral("contest_contest_QA1AA.adi"));
}

// Names that shared one file: each writes its own, and the existing file stays
// with the contest whose QSOs it holds.
TEST(ContestNomi, NomiDiversiMaiNelloStessoFile) {
    QTemporaryDir dir;
    const QStringList nomi = {"CQ WW", "CQ/WW", "CQ_WW", "CQ:WW", "CQ  WW"};
    QSet<QString> file;
    for (const QString& n : nomi) file.insert(*percorso_contest(dir.path(), n, "QA1AA"));
    EXPECT_EQ(file.size(), nomi.size());
    EXPECT_TRUE(file.contains(dir.filePath("contest_CQ_WW_QA1AA.adi")));  // "CQ_WW" keeps its name

    // Today's shared file, written under "CQ WW": still that contest's.
    const QString vecchio = dir.filePath("contest_CQ_WW_QA1AA.adi");
    QsoPtr q = qso("QE7AA");
    q->set(u"contest_id", "CQ WW");
    ASSERT_TRUE(scrivi_file_atomico(vecchio, adif_bytes({q})));
    EXPECT_EQ(*percorso_contest(dir.path(), "CQ WW", "QA1AA"), vecchio);
    EXPECT_EQ(test::chiamate(carica_sessione_contest(*percorso_contest(dir.path(), " CQ WW ", "qa1aa")).sessione),
              QStringList({"QE7AA"}));
    EXPECT_NE(*percorso_contest(dir.path(), "CQ/WW", "QA1AA"), vecchio);
    EXPECT_NE(*percorso_contest(dir.path(), "CQ_WW", "QA1AA"), vecchio);  // not its QSOs
    // A file that names no contest is the first writer's: once it logs there,
    // the others go to files of their own.
    const QString senza = dir.filePath("contest_EU_HF_QA1AA.adi");
    ASSERT_TRUE(scrivi_file_atomico(senza, adif_bytes({qso("QE7DD")})));
    EXPECT_EQ(*percorso_contest(dir.path(), "EU HF", "QA1AA"), senza);
    EXPECT_EQ(*percorso_contest(dir.path(), "EU/HF", "QA1AA"), senza);
    QsoPtr primo = qso("QE7EE");
    primo->set(u"contest_id", "EU/HF");
    EXPECT_TRUE(aggiungi_a_file_contest(senza, primo).ok);
    EXPECT_EQ(*percorso_contest(dir.path(), "EU/HF", "QA1AA"), senza);
    EXPECT_NE(*percorso_contest(dir.path(), "EU HF", "QA1AA"), senza);

    // "CQ/WW" logs: its own file; the other's QSOs are untouched.
    const QString suo = *percorso_contest(dir.path(), "CQ/WW", "QA1AA");
    EXPECT_TRUE(aggiungi_a_file_contest(suo, qso("QE7BB")).ok);
    EXPECT_EQ(nel_file(suo), QStringList({"QE7BB"}));
    EXPECT_EQ(nel_file(vecchio), QStringList({"QE7AA"}));

    // Once a marked file exists it is the one used.
    const QString marcato = dir.filePath(QStringLiteral("contest_CQ_WW_QA1AA.%1.adi").arg(marca_nome("CQ WW")));
    ASSERT_TRUE(scrivi_file_atomico(marcato, adif_bytes({qso("QE7CC")})));
    EXPECT_EQ(*percorso_contest(dir.path(), "CQ WW", "QA1AA"), marcato);
}

TEST(ContestSeriale, LettoMostratoEContato) {
    struct Caso {
        const char* testo;
        int corrente;
        int atteso;
    } casi[] = {{"57", 3, 57}, {" 0 ", 3, 1}, {"-4", 3, 1}, {"", 9, 9}, {"abc", 9, 9}, {"1.5", 9, 9},
                {"+12", 2, 12}, {"99999999999999999", 2, 1'000'000'000}};
    for (const Caso& c : casi) EXPECT_EQ(leggi_seriale(c.testo, c.corrente), c.atteso) << c.testo;
    EXPECT_EQ(mostra_seriale(1), QStringLiteral("001"));
    EXPECT_EQ(mostra_seriale(58), QStringLiteral("058"));
    EXPECT_EQ(mostra_seriale(1234), QStringLiteral("1234"));
    EXPECT_EQ(mostra_seriale(0), QStringLiteral("001"));

    // Three QSOs of kind Serial from 1 leave the entry at 004.
    int s = 1;
    for (int i = 0; i < 3; ++i) {
        QsoRecord q;
        s = compila_qso_contest(q, "X", TipoScambio::Seriale, s, QString(), QString());
    }
    EXPECT_EQ(mostra_seriale(s), QStringLiteral("004"));
}

TEST(ContestChiavi, DaTestiSalvati) {
    struct Caso {
        const char *id, *seriale, *scambio, *fisso;
        const char* atteso;  // id|serial|kind|fixed
    } casi[] = {
        {" CQ-WW-SSB ", "12", "Seriale+Loc", " 15 ", "CQ-WW-SSB|12|2|15"},
        {"ARI", "", "Locator", "", "ARI|1|1|"},
        {"ARI", "0", "Serial", "", "ARI|1|0|"},
        {"ARI", "abc", "Locatore", "15", "|1|0|"},
        {"ARI", "7", "Qualcosa", "", "ARI|7|0|"},
        {"ARI", "7", "", "", "ARI|7|0|"},
    };
    for (const Caso& c : casi) {
        const StatoContest s = stato_contest_da_testi(c.id, c.seriale, c.scambio, c.fisso);
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4").arg(s.id).arg(s.seriale).arg(int(s.tipo)).arg(s.fisso),
                  QString::fromUtf8(c.atteso))
            << c.scambio;
    }
    // A label stored in Italian is shown in English after a switch.
    Lingua en("EN");
    EXPECT_EQ(etichetta_scambio(tipo_scambio_da_etichetta("Seriale")), QStringLiteral("Serial"));
    EXPECT_EQ(etichette_scambio(), QStringList({"Serial", "Locator", "Serial+Loc"}));
}

TEST(ContestScambi, StxESrxPerTipo) {
    struct Caso {
        TipoScambio tipo;
        const char* fisso;
        const char* rx;
        const char* stx;  // "-": no stx
        const char* srx;  // "-": no srx
        int dopo;
    } casi[] = {
        {TipoScambio::Seriale, "", " 015 ", "057", "015", 58},
        {TipoScambio::SerialeLoc, "", "JN45", "057", "JN45", 58},
        {TipoScambio::Locatore, "", "JN45", "-", "JN45", 57},
        {TipoScambio::Seriale, " 15 ", "", "15", "-", 57},
        {TipoScambio::SerialeLoc, "15", "14", "15", "14", 57},
        {TipoScambio::Locatore, "ITA", " ", "ITA", "-", 57},
    };
    for (const Caso& c : casi) {
        QsoRecord q;
        const int dopo = compila_qso_contest(q, " CQ WW ", c.tipo, 57, c.fisso, c.rx);
        EXPECT_EQ(q.get(u"contest_id"), QStringLiteral("CQ WW"));
        EXPECT_EQ(q.contiene(u"stx") ? q.get(u"stx") : QStringLiteral("-"), QString::fromUtf8(c.stx)) << c.fisso;
        EXPECT_EQ(q.contiene(u"srx") ? q.get(u"srx") : QStringLiteral("-"), QString::fromUtf8(c.srx)) << c.rx;
        EXPECT_EQ(dopo, c.dopo) << int(c.tipo) << c.fisso;
    }
}

TEST(ContestPannello, RigheESlot) {
    auto a = qso("qe7bb");
    a->set(u"rst_sent", "599");
    a->set(u"stx", "001");
    a->set(u"rst_rcvd", "579");
    a->set(u"srx", "015");
    auto b = qso("QA1ABCDEFGH", "40m", "SSB");
    b->set(u"gridsquare", "JN45");
    EXPECT_EQ(riga_pannello_contest(1, *a), QStringLiteral("  1 QE7BB     599 001   579 015"));
    EXPECT_EQ(riga_pannello_contest(12, *b), QStringLiteral(" 12 QA1ABCDEFGH 59        59 JN45"));

    const QsoList s = {qso("QE7BB/P", "20M", "cw", "20240115", "1300"), qso("QA1AA", "40m", "SSB", "20240115", "1200")};
    EXPECT_EQ(test::chiamate(sessione_ordinata(s)), QStringList({"QA1AA", "QE7BB/P"}));
    struct Caso {
        const char *call, *banda, *modo;
        SlotContest atteso;
    } casi[] = {
        {"qe7bb", "20m", "CW", SlotContest::Doppione},   {"EA8/QE7BB", " 20M ", " cw", SlotContest::Doppione},
        {"QE7BB", "40m", "CW", SlotContest::Nuovo},      {"QE7BB", "20m", "SSB", SlotContest::Nuovo},
        {"QE", "20m", "CW", SlotContest::Niente},        {"QE7BB", "", "CW", SlotContest::Niente},
    };
    for (const Caso& c : casi) EXPECT_EQ(slot_contest(s, c.call, c.banda, c.modo), c.atteso) << c.call << c.banda;
    EXPECT_EQ(testo_slot_contest(SlotContest::Doppione, "20m", "cw"), QStringLiteral("⛔  GIA' LAVORATO: 20M CW"));
    EXPECT_EQ(testo_slot_contest(SlotContest::Nuovo, "40m", "SSB"), QStringLiteral("★ Slot nuovo: 40M SSB"));
    EXPECT_TRUE(testo_slot_contest(SlotContest::Niente, "40m", "SSB").isEmpty());
}

TEST(ContestNelLog, DueVolteAggiungeUnaVolta) {
    const QsoList sessione = {qso("QE7BB"), qso("QE7CC"), qso("qe7cc"), qso("QE7DD", "40m")};
    QsoList log = {qso("QE7DD", "40M")};
    QsoList filtrati;
    EXPECT_EQ(importa_sessione_in_log(log, filtrati, sessione), 2);
    EXPECT_EQ(test::chiamate(log), QStringList({"QE7DD", "QE7BB", "QE7CC"}));
    EXPECT_EQ(log[1], sessione[0]);  // the same record object
    EXPECT_TRUE(filtrati.isEmpty());
    EXPECT_EQ(importa_sessione_in_log(log, filtrati, sessione), 0);
    EXPECT_EQ(log.size(), 3);

    // With a filter active the new QSOs appear in the filtered view too.
    QsoList log2 = {qso("QA1AA")};
    QsoList filtro = log2;
    EXPECT_EQ(importa_sessione_in_log(log2, filtro, sessione), 3);
    EXPECT_EQ(test::chiamate(filtro), QStringList({"QA1AA", "QE7BB", "QE7CC", "QE7DD"}));
}

TEST(ContestFile, IlSecondoScrittoreSopravvive) {
    QTemporaryDir dir;
    const QString path = *percorso_contest(dir.path(), "CQ-WW-SSB", "QA1AA");
    // The window logs one, the decode monitor appends one, the window logs again.
    EXPECT_TRUE(aggiungi_a_file_contest(path, qso("QE7BB")).ok);
    EXPECT_TRUE(aggiungi_a_file_contest(path, qso("QE7FT8")).ok);
    const EsitoContest e = aggiungi_a_file_contest(path, qso("QE7CC"));
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(test::chiamate(e.sessione), QStringList({"QE7BB", "QE7FT8", "QE7CC"}));
    EXPECT_EQ(nel_file(path), QStringList({"QE7BB", "QE7FT8", "QE7CC"}));

    const EsitoContest c = carica_sessione_contest(path);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(test::chiamate(c.sessione), QStringList({"QE7BB", "QE7FT8", "QE7CC"}));
    EXPECT_TRUE(carica_sessione_contest(dir.filePath("nessuno.adi")).sessione.isEmpty());

    // Upper-case field names in a file written elsewhere read in lower case.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<EOH>\n<CALL:5>QE7ZZ<BAND:3>20M<EOR>\n");
    f.close();
    const EsitoContest m = carica_sessione_contest(path);
    ASSERT_EQ(m.sessione.size(), 1);
    EXPECT_EQ(m.sessione[0]->nomi(), QStringList({"call", "band"}));

    EXPECT_TRUE(azzera_file_contest(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(azzera_file_contest(path));
}

TEST(ContestFile, IllegibileConservatoMaiSovrascritto) {
    struct Caso {
        const char* nome;
        QByteArray bytes;
    } casi[] = {
        {"ADIF rotto", QByteArray("<EOH><CALL:9>X <EOR>")},
        {"non UTF-8", QByteArray("<EOH><CALL:5>QE\xff\xfe\x41<EOR>")},
    };
    for (const Caso& c : casi) {
        QTemporaryDir dir;
        const QString path = dir.filePath("contest_ARI_QA1AA.adi");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const EsitoContest l = carica_sessione_contest(path);
        EXPECT_TRUE(l.sessione.isEmpty()) << c.nome;
        EXPECT_FALSE(l.errore.isEmpty()) << c.nome;
        ASSERT_FALSE(l.copia.isEmpty()) << c.nome;
        EXPECT_EQ(leggi(l.copia), c.bytes) << c.nome;
        const EsitoContest w = aggiungi_a_file_contest(path, qso("QE7BB"));
        EXPECT_TRUE(w.ok) << c.nome;
        EXPECT_EQ(nel_file(path), QStringList({"QE7BB"}));
        EXPECT_EQ(leggi(l.copia), c.bytes) << c.nome;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << c.nome;
    }
}

TEST(ContestFile, CartellaNonScrivibileTieneIQsoInAttesa) {
    QTemporaryDir dir;
    const QString blocco = dir.filePath("backup");
    {
        QFile f(blocco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString path = *percorso_contest(blocco, "ARI", "QA1AA");
    const EsitoContest e1 = aggiungi_a_file_contest(path, qso("QE7BB"));
    EXPECT_FALSE(e1.ok);
    EXPECT_FALSE(e1.errore.isEmpty());
    EXPECT_EQ(e1.in_attesa, 1);
    EXPECT_EQ(test::chiamate(e1.sessione), QStringList({"QE7BB"}));
    // A reload keeps the pending QSO in the session.
    EXPECT_EQ(test::chiamate(carica_sessione_contest(path).sessione), QStringList({"QE7BB"}));
    EXPECT_EQ(qso_in_attesa_contest(path), 1);

    // Once the folder can be written, the next QSO writes both.
    ASSERT_TRUE(QFile::remove(blocco));
    ASSERT_TRUE(QDir().mkpath(blocco));
    const EsitoContest e2 = aggiungi_a_file_contest(path, qso("QE7CC"));
    EXPECT_TRUE(e2.ok) << e2.errore.toStdString();
    EXPECT_EQ(e2.in_attesa, 0);
    EXPECT_EQ(nel_file(path), QStringList({"QE7BB", "QE7CC"}));
    EXPECT_EQ(qso_in_attesa_contest(path), 0);
}

// Five QSOs wait for a contest file whose folder cannot be written (a path
// below a regular file); a close then asks, naming them and the file, and
// every answer leaves them where the operator can find them.
TEST(ContestChiusura, QsoInAttesaAllaChiusura) {
    enum class Esito { Scritti, Salvati, InMemoria, Lasciati };
    struct Caso {
        const char* nome;
        QList<int> scelte;      // the buttons pressed, in order
        bool cartella_riparata; // the folder becomes writable before the first answer
        bool sceglie_file;      // the save chooser answers a file
        bool chiude;
        Esito esito;
        int domande;            // how many times the question was asked
    } casi[] = {
        {"riprova riuscita", {0}, true, false, true, Esito::Scritti, 1},
        {"riprova fallita, poi annulla", {0, 3}, false, false, false, Esito::InMemoria, 2},
        {"salvati altrove", {1}, false, true, true, Esito::Salvati, 1},
        {"scelta del file annullata, poi annulla", {1, 3}, false, false, false, Esito::InMemoria, 2},
        {"annulla", {3}, false, false, false, Esito::InMemoria, 1},
        {"finestra chiusa dalla cornice", {}, false, false, false, Esito::InMemoria, 1},
        {"esci senza salvarli", {2}, false, false, true, Esito::Lasciati, 1},
    };
    for (const Caso& c : casi) {
        test::CartellaTemp tmp;
        test::PrompterFinto prompt;
        const QString blocco = tmp.scrivi("blocco", "x");
        const QString path = *percorso_contest(blocco + "/backup", "CQ-WW-CW", "QA1AA");
        for (const char* chi : {"QE7AA", "QE7BB", "QE7CC", "QE7DD", "QE7EE"}) aggiungi_a_file_contest(path, qso(chi));
        ASSERT_EQ(qso_in_attesa_contest(path), 5) << c.nome;
        if (c.cartella_riparata) {
            ASSERT_TRUE(QFile::remove(blocco));
            ASSERT_TRUE(QDir().mkpath(blocco + "/backup"));
        }
        const QString altrove = tmp.path("salvati.adi");
        if (c.sceglie_file) prompt.file.enqueue(altrove);
        for (int s : c.scelte) prompt.scelte.enqueue(s);

        EXPECT_EQ(conferma_chiusura_contest(nullptr, ChiusuraContest::Programma, QStringList{path}), c.chiude)
            << c.nome;
        ASSERT_EQ(prompt.conta("scelta"), c.domande) << c.nome;
        const QString domanda = prompt.domande.front().testo;
        EXPECT_TRUE(domanda.contains("5 QSO del contest")) << c.nome << ": " << domanda.toStdString();
        EXPECT_TRUE(domanda.contains(QDir::toNativeSeparators(path))) << c.nome;
        EXPECT_TRUE(domanda.contains("Se esci senza salvarli andranno persi.")) << c.nome;
        const QStringList cinque = {"QE7AA", "QE7BB", "QE7CC", "QE7DD", "QE7EE"};
        switch (c.esito) {
        case Esito::Scritti:
            EXPECT_EQ(nel_file(path), cinque) << c.nome;
            EXPECT_EQ(qso_in_attesa_contest(path), 0) << c.nome;
            EXPECT_TRUE(prompt.ultima("info")->testo.contains("5 QSO")) << c.nome;
            break;
        case Esito::Salvati:
            EXPECT_EQ(nel_file(altrove), cinque) << c.nome;
            EXPECT_EQ(qso_in_attesa_contest(path), 0) << c.nome;
            EXPECT_TRUE(prompt.ultima("info")->testo.contains(QDir::toNativeSeparators(altrove))) << c.nome;
            break;
        case Esito::InMemoria:
        case Esito::Lasciati:
            EXPECT_EQ(qso_in_attesa_contest(path), 5) << c.nome;
            EXPECT_EQ(test::chiamate(carica_sessione_contest(path).sessione), cinque) << c.nome;
            break;
        }
        // A failed retry asks again with the reason of the failure.
        if (c.domande > 1 && c.scelte.value(0) == 0)
            EXPECT_TRUE(prompt.domande.back().testo.contains("Impossibile scrivere")) << c.nome;
        azzera_file_contest(path);
    }
}

// The window's close keeps the QSOs in memory and says so; a QSO of another
// file is not its business.
TEST(ContestChiusura, FinestraESoloISuoiFile) {
    test::CartellaTemp tmp;
    test::PrompterFinto prompt;
    const QString blocco = tmp.scrivi("blocco", "x");
    const QString mio = *percorso_contest(blocco + "/bk", "ARI", "QA1AA");
    const QString altro = *percorso_contest(blocco + "/bk", "EU-HF", "QA1AA");
    aggiungi_a_file_contest(altro, qso("QE7ZZ"));
    EXPECT_TRUE(conferma_chiusura_contest(nullptr, ChiusuraContest::Finestra, QStringList{mio}));
    EXPECT_TRUE(prompt.domande.isEmpty());

    aggiungi_a_file_contest(mio, qso("QE7AA"));
    prompt.scelte.enqueue(2);
    EXPECT_TRUE(conferma_chiusura_contest(nullptr, ChiusuraContest::Finestra, QStringList{mio}));
    ASSERT_EQ(prompt.conta("scelta"), 1);
    EXPECT_TRUE(prompt.domande.front().testo.contains("restano in memoria"));
    EXPECT_FALSE(prompt.domande.front().testo.contains(QDir::toNativeSeparators(altro)));
    EXPECT_EQ(qso_in_attesa_contest(mio), 1);

    // The list of every waiting QSO holds both files.
    QStringList files;
    for (const AttesaContest& a : qso_contest_in_attesa()) files << a.path;
    EXPECT_TRUE(files.contains(mio) && files.contains(altro));
    azzera_file_contest(mio);
    azzera_file_contest(altro);
}
