// The ZOK Alert monitor's rules without its window: message rules,
// classification, boxes, the pump, Replies over loopback UDP, and the
// registration of logged QSOs into the log or the contest file.
#include "net/zok_alert.h"
#include "platform/clock.h"
#include "utils/adif.h"
#include "utils/area_log.h"
#include "utils/contest.h"
#include "utils/db.h"
#include "utils/nominativo.h"
#include "utils/qso_da_fuori.h"
#include "attendi.h"
#include "guardie.h"
#include "qso_util.h"
#include "wsjtx_datagrammi.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::zok_alert;
using zok::test::CampiDecode;
using zok::test::CampiLogged;
using zok::test::Datagramma;

TEST(ZokAlertRegole, CallDalMessaggio) {
    struct Caso {
        const char* msg;
        const char* call;
    } casi[] = {
        {"CQ DX IK1ABC JN45", "IK1ABC"},
        {"CQ IK1ABC JN45", "IK1ABC"},
        {"CQ POTA IK1ABC JN45", ""},        // a word of three or more letters, not a modifier
        {"CQ NA K1ABC FN42", "K1ABC"},
        {"CQ JA K1ABC PM95", "K1ABC"},      // any two-character token is skipped
        {"CQ", ""},
        {"CQ DX", ""},
        {"IK1ABC IU0ZZZ RR73", "IU0ZZZ"},   // the second call
        {"IK1ABC IU0ZZZ -12", "IU0ZZZ"},
        {"IK1ABC 73", "IK1ABC"},            // second token no call: the first
        {"<PJ4/K1ABC> IU0ZZZ R-07", "PJ4/K1ABC"},
        {"IU0ZZZ <PJ4/K1ABC> RR73", "PJ4/K1ABC"},
        {"IU0ZZZ <...> RR73", "IU0ZZZ"},    // a hashed call is no call: the first token
        {"TU 73 RR73", ""},
        {"ik1abc iu0zzz jn45", "IU0ZZZ"},
        {"", ""},
        {"   ", ""},
        {"JN45 IK1ABC", "IK1ABC"},
        {"IK1ABC/P IU0ZZZ/MM/QRP", "IU0ZZZ/MM/QRP"},
        {"ABCDEFGHI1 X", ""},               // more than 8 characters
        {"QRZ ABCDEF", ""},                 // no digit
    };
    for (const Caso& c : casi) EXPECT_EQ(dx_call_da_messaggio(c.msg), QString::fromLatin1(c.call)) << c.msg;
}

TEST(ZokAlertRegole, LocatorEBaseDelCall) {
    EXPECT_EQ(locator_da_messaggio("CQ DX IK1ABC jn45"), QStringLiteral("JN45"));
    EXPECT_EQ(locator_da_messaggio("IK1ABC IU0ZZZ RR73"), QStringLiteral("RR73"));
    EXPECT_EQ(locator_da_messaggio("IK1ABC IU0ZZZ -12"), QString());
    EXPECT_EQ(locator_da_messaggio("IK1ABC IU0ZZZ SS12"), QString());
    struct Caso {
        const char* call;
        const char* base;
    } casi[] = {
        {" ik1abc ", "IK1ABC"}, {"PJ4/K1ABC", "K1ABC"}, {"K1ABC/P", "K1ABC"}, {"IK1ABC/IS0", "IK1ABC"},
        {"F/G4AB", "G4AB"},     {"AB1/CD2", "AB1"},     {"ABC/DEF", "ABC/DEF"}, {"", ""},
    };
    for (const Caso& c : casi) EXPECT_EQ(_call_base(c.call), QString::fromLatin1(c.base)) << c.call;
}

TEST(ZokAlertRegole, ClassiNelLogENelContest) {
    QsoList log = {
        nuovo_qso({{"call", "IK1ABC"}, {"band", "20M"}, {"mode", "ft8"}}),
        nuovo_qso({{"call", "PJ4/K1ABC"}, {"band", "40m"}, {"mode", "FT4"}, {"contest_id", " cq-ww "}}),
        nuovo_qso({{"call", ""}, {"band", "20m"}, {"mode", "FT8"}}),
    };
    IndiceLog i;
    i.ricostruisci(log);
    struct Caso {
        const char* call;
        const char* banda;
        const char* modo;
        bool contest;
        const char* nome;
        Classe atteso;
    } casi[] = {
        {"IK1ABC", "20m", "FT8", false, "", Classe::Dupe},
        {"IK1ABC", "40m", "FT8", false, "", Classe::NewSlot},
        {"IK1ABC/P", "20m", "FT8", false, "", Classe::Dupe},
        {"IK1ABC", "", "", false, "", Classe::Dupe},
        {"K1ABC", "40m", "FT4", false, "", Classe::Dupe},
        {"K1ABC", "20m", "", false, "", Classe::NewSlot},
        {"IU0ZZZ", "20m", "FT8", false, "", Classe::New},
        {"K1ABC", "40m", "FT4", true, "CQ-WW", Classe::Dupe},
        {"K1ABC", "40m", "FT4", true, "cq-ww ", Classe::Dupe},
        {"IK1ABC", "20m", "FT8", true, "CQ-WW", Classe::New},
        {"IK1ABC", "20m", "FT8", true, "", Classe::Dupe},  // empty name: records without a contest id
        {"K1ABC", "40m", "FT4", true, "", Classe::New},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(i.stato(c.call, c.banda, c.modo, c.contest, c.nome), c.atteso) << c.call << " " << c.banda;
}

namespace {

// A monitor on a log held by the test, with a clock the test moves.
struct Banco {
    QsoList log, filtrati;
    bool modificato = false;
    int refresh = 0;
    std::optional<QString> owner = QString();
    QString backup;
    double ora = 1000.0;
    Monitor m{ContestoMonitor{
        [this] { return log; },
        [this] { return owner; },
        [this](const QsoPtr& q) {
            ++refresh;
            return aggiungi_qso_da_fuori(log, filtrati, modificato, q);
        },
        [this] { return backup; },
        [this] { return ora; },
    }};

    void status(const QString& banda, const QString& modo) {
        Evento e;
        e.tipo = Evento::Status;
        e.banda = banda;
        e.modo = modo;
        m.gestisci(e);
    }
    void decode(const QString& msg, quint32 ms = 1000, qint32 snr = -5, const QString& modo = "~") {
        Evento e;
        e.tipo = Evento::Decode;
        e.decode.msg = msg;
        e.decode.ms = ms;
        e.decode.snr = snr;
        e.decode.modo = modo;
        m.gestisci(e);
    }
    void logged(QsoPtr q) {
        Evento e;
        e.tipo = Evento::Logged;
        e.qso = std::move(q);
        m.gestisci(e);
    }
};

}  // namespace

// The index follows the log change by change: a record added again replaces
// its entry (an edit in place), a removed record is gone.
TEST(ZokAlertRegole, IndiceSegueLeModifiche) {
    QsoList log = {nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}}),
                   nuovo_qso({{"call", "DL1XYZ"}, {"band", "40m"}, {"mode", "CW"}})};
    IndiceLog i;
    i.ricostruisci(log);
    EXPECT_EQ(i.size(), 2);
    EXPECT_EQ(i.stato("IK1ABC", "20m", "FT8", false, ""), Classe::Dupe);
    log[0]->set(u"band", QStringLiteral("40m"));
    i.aggiungi(*log[0]);
    EXPECT_EQ(i.size(), 2);
    EXPECT_EQ(i.stato("IK1ABC", "20m", "FT8", false, ""), Classe::NewSlot);
    EXPECT_EQ(i.stato("IK1ABC", "40m", "FT8", false, ""), Classe::Dupe);
    log[0]->set(u"call", QStringLiteral("F4ABC"));  // another station altogether
    i.aggiungi(*log[0]);
    EXPECT_EQ(i.stato("IK1ABC", "40m", "FT8", false, ""), Classe::New);
    EXPECT_EQ(i.stato("F4ABC", "40m", "FT8", false, ""), Classe::Dupe);
    i.rimuovi(log[1].get());
    i.rimuovi(log[1].get());  // twice: nothing more
    EXPECT_EQ(i.stato("DL1XYZ", "40m", "CW", false, ""), Classe::New);
    EXPECT_EQ(i.size(), 1);
}

TEST(ZokAlertBox, AspettoPerClasseEPerMe) {
    Banco b;
    b.log = {nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}}),
             nuovo_qso({{"call", "DL1XYZ"}, {"band", "40m"}, {"mode", "FT8"}})};
    b.status("20m", "FT8");
    b.decode("CQ IK1ABC JN45", 1000, 5);
    b.decode("CQ DL1XYZ JO31", 1000, 0);
    b.decode("CQ F4ABC JN18", 1000, -12);
    b.decode("QD4TLV G4XYZ IO91", 1000, -3);  // own call empty: the fallback call
    const auto& c = b.m.cards();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c["IK1ABC"].tag, QStringLiteral("DUPE"));
    EXPECT_EQ(c["IK1ABC"].sfondo, QStringLiteral("#2A1B1B"));
    EXPECT_EQ(c["IK1ABC"].snr, QStringLiteral("+5dB"));
    EXPECT_EQ(c["IK1ABC"].locator, QStringLiteral("JN45"));
    EXPECT_EQ(c["DL1XYZ"].tag, QStringLiteral("NEW SLOT"));
    EXPECT_EQ(c["DL1XYZ"].snr, QStringLiteral("+0dB"));
    EXPECT_EQ(c["F4ABC"].tag, QStringLiteral("NEW"));
    EXPECT_EQ(c["F4ABC"].bordo, QStringLiteral("#38A169"));
    EXPECT_EQ(c["F4ABC"].snr, QStringLiteral("-12dB"));
    EXPECT_EQ(c["G4XYZ"].tag, QStringLiteral("QD4TLV"));
    EXPECT_TRUE(c["G4XYZ"].per_me);
    // For-me boxes come first in the layout, the rest in creation order.
    EXPECT_EQ(b.m.ordine_layout(), QStringList({"G4XYZ", "IK1ABC", "DL1XYZ", "F4ABC"}));
    // With an own call, a longer call that begins with it is for the operator.
    b.owner = QStringLiteral(" iu0zz ");
    b.decode("IU0ZZZ F4ABC -10", 1000);
    EXPECT_TRUE(b.m.cards()["F4ABC"].per_me);
    EXPECT_EQ(b.m.cards()["F4ABC"].tag, QStringLiteral("IU0ZZ"));
    b.decode("QD4TLV G4XYZ RR73", 1000);
    EXPECT_FALSE(b.m.cards()["G4XYZ"].per_me);
}

TEST(ZokAlertBox, PotaturaScadenzaEPeriodi) {
    Banco b;
    b.owner = QStringLiteral("IU0ZZZ");
    b.decode("IU0ZZZ AA1AA -01", 1000);  // for me, created first
    for (int i = 0; i < 60; ++i) b.decode(QStringLiteral("CQ K%1ABC FN42").arg(i), 1000);
    ASSERT_EQ(b.m.cards().size(), 60);
    EXPECT_TRUE(b.m.cards().contains("AA1AA"));
    EXPECT_FALSE(b.m.cards().contains("K0ABC"));  // the earliest not for me
    EXPECT_TRUE(b.m.cards().contains("K59ABC"));
    // Expiry: 90 s, 180 s for me; a new decode of a call starts its time over.
    b.ora += 60;
    b.decode("CQ K30ABC FN42", 1000);
    b.ora += 31;
    b.m.scadenza();
    EXPECT_TRUE(b.m.cards().contains("K30ABC"));
    EXPECT_FALSE(b.m.cards().contains("K31ABC"));
    EXPECT_FALSE(b.m.spot_data().contains("K31ABC"));
    EXPECT_TRUE(b.m.cards().contains("AA1AA"));
    b.ora += 90;
    b.m.scadenza();
    EXPECT_FALSE(b.m.cards().contains("AA1AA"));
    EXPECT_FALSE(b.m.cards().contains("K30ABC"));
    EXPECT_TRUE(b.m.cards().isEmpty());
    // A decode with a new count clears every box, those for me included.
    b.decode("IU0ZZZ AA1AA -01", 1000);
    b.decode("CQ F4ABC JN18", 1000);
    b.decode("CQ G4XYZ IO91", 16000);
    EXPECT_EQ(b.m.cards().keys(), QStringList({"G4XYZ"}));
    EXPECT_EQ(b.m.ciclo_ms(), 16000u);
    // Clear keeps the period.
    b.m.pulisci();
    EXPECT_TRUE(b.m.cards().isEmpty());
    EXPECT_EQ(b.m.ciclo_ms(), 16000u);
}

TEST(ZokAlertBox, PotaturaConTuttiPerMe) {
    Banco b;
    b.owner = QStringLiteral("IU0ZZZ");
    for (int i = 0; i < 61; ++i) b.decode(QStringLiteral("IU0ZZZ K%1ABC -01").arg(i), 1000);
    EXPECT_EQ(b.m.cards().size(), 61);  // never trimmed
    b.decode("CQ F4ABC JN18", 1000);    // removed at once
    EXPECT_FALSE(b.m.cards().contains("F4ABC"));
    EXPECT_EQ(b.m.cards().size(), 61);
}

TEST(ZokAlertBox, SoloNuovi) {
    Banco b;
    b.owner = QStringLiteral("IU0ZZZ");
    b.log = {nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}}),
             nuovo_qso({{"call", "F4ABC"}, {"band", "20m"}, {"mode", "FT8"}})};
    b.status("20m", "FT8");
    b.decode("CQ IK1ABC JN45");
    b.decode("IU0ZZZ F4ABC -05");
    ASSERT_TRUE(b.m.cards().contains("IK1ABC"));
    b.m.toggle_nuovi(true);
    EXPECT_FALSE(b.m.cards().contains("IK1ABC"));  // DUPE, not for me
    EXPECT_TRUE(b.m.cards().contains("F4ABC"));    // DUPE but for me
    b.m.toggle_nuovi(false);
    EXPECT_FALSE(b.m.cards().contains("IK1ABC"));  // back only with its next decode
    b.decode("CQ IK1ABC JN45");
    EXPECT_TRUE(b.m.cards().contains("IK1ABC"));
}

TEST(ZokAlertRegistra, ModoLogOrdinaTogliFiltroEDiventaDupe) {
    Banco b;
    b.log = {nuovo_qso({{"call", "A1A"}, {"qso_date", "20240101"}, {"time_on", "0930"}}),
             nuovo_qso({{"call", "B2B"}, {"qso_date", "20240101"}, {"time_on", "1200"}})};
    b.filtrati = {b.log[1]};
    b.status("20m", "FT8");
    b.decode("CQ IK1ABC JN45");
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("NEW"));
    CampiLogged c;
    c.ms_on = 10 * 3600000;  // 10:00:00
    const wsjtx::EsitoMonitor e = wsjtx::decodifica_monitor(zok::test::logged_completo(c).bytes());
    b.logged(wsjtx::record_monitor(std::get<wsjtx::QsoLogged>(e.messaggio->corpo), b.m.cur_band()));
    EXPECT_EQ(test::chiamate(b.log), QStringList({"A1A", "IK1ABC", "B2B"}));  // 0930 is 09:30, not 00:09:30
    EXPECT_EQ(b.filtrati, b.log);
    EXPECT_TRUE(b.modificato);
    EXPECT_EQ(b.refresh, 1);
    EXPECT_EQ(b.m.stato().testo, QStringLiteral("● A LOG: IK1ABC"));
    EXPECT_EQ(b.m.stato().colore, QStringLiteral("#68D391"));
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
    EXPECT_EQ(b.log[1]->get(u"stx"), QStringLiteral("001"));
    EXPECT_FALSE(b.log[1]->contiene(u"qso_date_off"));
}

TEST(ZokAlertRegistra, ModoContestNelFileDiBackup) {
    QTemporaryDir dir;
    Banco b;
    b.backup = dir.path();
    b.owner = QStringLiteral("iu0zzz/p");
    b.m.cambia_modo("Contest");
    // Without a name: ignored with the warning, nothing written.
    b.logged(nuovo_qso({{"call", "IK1ABC"}}));
    EXPECT_EQ(b.m.stato().testo, QStringLiteral("● QSO ignorato: manca il nome contest"));
    EXPECT_EQ(b.m.stato().colore, QStringLiteral("#F6AD55"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(b.log.isEmpty());

    b.m.set_contest("  CQ WW/DX 2024 ");
    const QString path = dir.filePath("contest_CQ_WW_DX_2024_IU0ZZZ_P.adi");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ADIF_VER:5>3.1.4\n<EOH>\n<CALL:5>OLD01 <EOR>\n<CALL:5>OLD02 <EOR>\n");
    }
    ASSERT_EQ(b.m.contest_path(), path);
    b.status("20m", "FT8");
    b.decode("CQ DL1XYZ JO31");
    b.logged(nuovo_qso({{"call", "DL1XYZ"}, {"band", "20m"}, {"mode", "FT8"}}));
    EXPECT_EQ(b.m.stato().testo, QStringLiteral("● A LOG: DL1XYZ"));
    EXPECT_TRUE(b.log.isEmpty());
    EXPECT_FALSE(b.modificato);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QsoList letti = leggi_adif_sicuro(QString::fromUtf8(f.readAll()));
    EXPECT_EQ(test::chiamate(letti), QStringList({"OLD01", "OLD02", "DL1XYZ"}));
    EXPECT_EQ(letti[2]->get(u"contest_id"), QStringLiteral("CQ WW/DX 2024"));
    // The file does not count for the class: the box stays NEW.
    EXPECT_EQ(b.m.cards()["DL1XYZ"].tag, QStringLiteral("NEW"));
}

// The same QSO heard twice (by both windows on a multicast group, or sent
// again by WSJT-X): kept once, and the second time counted as logged.
TEST(ZokAlertRegistra, QsoGiaPresenteContatoComeALog) {
    QTemporaryDir dir;
    for (const char* modo : {"Log", "Contest"}) {
        SCOPED_TRACE(modo);
        Banco b;
        b.backup = dir.path();
        b.m.cambia_modo(modo);
        b.m.set_contest(QStringLiteral("ARI %1").arg(modo));
        for (int volta = 0; volta < 2; ++volta)
            b.logged(nuovo_qso({{"call", "IK1ABC"}, {"qso_date", "20240101"}, {"time_on", "1200"}, {"band", "20m"},
                                {"mode", "FT8"}}));
        EXPECT_EQ(b.m.stato().testo, QStringLiteral("● GIÀ A LOG: IK1ABC"));
        EXPECT_EQ(b.m.stato().colore, QStringLiteral("#68D391"));
        if (QString::fromLatin1(modo) == u"Log") {
            EXPECT_EQ(test::chiamate(b.log), QStringList({"IK1ABC"}));
        } else {
            QFile f(*b.m.contest_path());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(test::chiamate(leggi_adif_sicuro(QString::fromUtf8(f.readAll()))), QStringList({"IK1ABC"}));
        }
    }
}

TEST(ZokAlertRegistra, FileContestIllegibileEScritturaFallita) {
    QTemporaryDir dir;
    Banco b;
    b.backup = dir.path();
    b.m.cambia_modo("Contest");
    b.m.set_contest("ARI");
    const QString path = dir.filePath("contest_ARI_NOCALL.adi");
    ASSERT_EQ(b.m.contest_path(), path);
    const QByteArray rotto("<EOH><CALL:9>X <EOR>");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rotto);
    }
    b.logged(nuovo_qso({{"call", "IK1ABC"}}));
    EXPECT_TRUE(b.m.stato().testo.startsWith(QStringLiteral("● Errore AutoLog: "))) << b.m.stato().testo.toStdString();
    // The unreadable file is kept whole beside itself and the QSO is in the new file.
    const QStringList copie = QDir(dir.path()).entryList({"contest_ARI_NOCALL.adi.corrupt-*"}, QDir::Files);
    ASSERT_EQ(copie.size(), 1);
    QFile c(dir.filePath(copie[0]));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), rotto);
    QFile nuovo(path);
    ASSERT_TRUE(nuovo.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::chiamate(leggi_adif_sicuro(QString::fromUtf8(nuovo.readAll()))), QStringList({"IK1ABC"}));

    // A folder that cannot exist (below a regular file): reported, the QSO kept
    // for the next write of that file.
    QFile blocco(dir.filePath("blocco"));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    b.backup = dir.filePath("blocco/sotto");
    const std::optional<QString> p2 = b.m.contest_path();
    ASSERT_TRUE(p2);
    b.logged(nuovo_qso({{"call", "F4ABC"}}));
    EXPECT_TRUE(b.m.stato().testo.startsWith(QStringLiteral("● Errore AutoLog: ")));
    EXPECT_EQ(b.m.stato().colore, QStringLiteral("#FC8181"));
    EXPECT_EQ(qso_in_attesa_contest(*p2), 1);
}

TEST(ZokAlertContest, PercorsoSicuro) {
    struct Caso {
        const char* nome;
        const char* call;
        const char* file;  // empty: no path
        bool marcato;      // a name its safe form changes: a new file takes its mark
    } casi[] = {
        {"CQ WW", "IU0ZZZ", "contest_CQ_WW_IU0ZZZ.adi", true},
        {"  ", "IU0ZZZ", "", false},
        {"ARI", "", "contest_ARI_NOCALL.adi", false},
        {"ARI", " iu0zzz/p ", "contest_ARI_IU0ZZZ_P.adi", false},
        {"ARI", "../../etc", "contest_ARI_______ETC.adi", false},
        {"../x", "A", "contest____x_A.adi", true},
        {"Città 2024!", "A", "contest_Città_2024__A.adi", true},
    };
    for (const Caso& c : casi) {
        const std::optional<QString> p = percorso_contest("/tmp/bk", c.nome, c.call);
        if (*c.file == 0) {
            EXPECT_FALSE(p) << c.nome;
        } else {
            ASSERT_TRUE(p) << c.nome;
            QString atteso = QString::fromUtf8(c.file);
            if (c.marcato) atteso.insert(atteso.size() - 4, u'.' + marca_nome(QString::fromUtf8(c.nome).trimmed()));
            EXPECT_EQ(*p, QStringLiteral("/tmp/bk/") + atteso);
        }
    }
}

// --- over loopback UDP ---------------------------------------------------------

TEST(ZokAlertUdp, DecodeClickEReplyAlMittenteConIlSuoId) {
    Banco b;
    ASSERT_TRUE(b.m.avvia("0"));
    EXPECT_EQ(b.m.stato().testo, QStringLiteral("● in ascolto…"));
    const quint16 porta = b.m.porta_locale();
    ASSERT_NE(porta, 0);
    QUdpSocket a, c;
    ASSERT_TRUE(a.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(c.bind(QHostAddress::LocalHost, 0));
    a.writeDatagram(zok::test::status_completo("WSJT-X", 14074000, "FT8").bytes(), QHostAddress::LocalHost, porta);
    CampiDecode da;
    da.id = "WSJT-X";
    da.modo = "";  // takes the Status mode
    da.messaggio = "CQ IK1ABC JN45";
    CampiDecode dc;
    dc.id = "WSJT-X - rig2";
    dc.messaggio = "CQ F4ABC JN18";
    ASSERT_TRUE(test::attendi([&] { return b.m.pompa(), b.m.cur_band() == u"20m"; }));
    a.writeDatagram(zok::test::decode_completo(da).bytes(), QHostAddress::LocalHost, porta);
    c.writeDatagram(zok::test::decode_completo(dc).bytes(), QHostAddress::LocalHost, porta);
    ASSERT_TRUE(test::attendi([&] { return b.m.pompa(), b.m.cards().size() == 2; }));
    EXPECT_EQ(b.m.etichetta_banda_modo(), QStringLiteral("20m  FT8"));
    EXPECT_EQ(b.m.wsjtx_id(), QStringLiteral("WSJT-X - rig2"));  // last one heard

    b.m.invia_reply("IK1ABC");
    EXPECT_EQ(b.m.stato().testo, QStringLiteral("● Chiamata TX -> IK1ABC"));
    ASSERT_TRUE(a.waitForReadyRead(3000));
    const QByteArray r = a.receiveDatagram().data();
    EXPECT_EQ(r.toHex(),
              wsjtx::codifica_reply("WSJT-X", da.ms, da.snr, da.dt, da.df, "FT8", da.messaggio).toHex());
    b.m.invia_reply("F4ABC");
    ASSERT_TRUE(c.waitForReadyRead(3000));
    EXPECT_EQ(c.receiveDatagram().data().toHex(),
              wsjtx::codifica_reply("WSJT-X - rig2", dc.ms, dc.snr, dc.dt, dc.df, "~", dc.messaggio).toHex());
    EXPECT_FALSE(a.hasPendingDatagrams());
    // No stored decode: nothing sent, nothing shown.
    const quint64 v = b.m.versione_stato();
    b.m.invia_reply("ZZ9ZZ");
    EXPECT_EQ(b.m.versione_stato(), v);
    // A QSO Logged over the wire reaches the log.
    a.writeDatagram(zok::test::logged_completo({}).bytes(), QHostAddress::LocalHost, porta);
    ASSERT_TRUE(test::attendi([&] { return b.m.pompa(), b.log.size() == 1; }));
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
    b.m.ferma();
    b.m.invia_reply("IK1ABC");  // no socket: nothing
    EXPECT_FALSE(a.waitForReadyRead(100));
}

TEST(ZokAlertUdp, RaffichaDiDecodeQuarantaPerTick) {
    Banco b;
    for (int i = 0; i < 2000; ++i) {
        SpotDecode d;
        d.msg = QStringLiteral("CQ K%1ABC FN42").arg(i);
        Evento e;
        e.tipo = Evento::Decode;
        e.decode = d;
        b.m.metti_evento(e);
    }
    int tick = 0;
    while (b.m.pompa()) ++tick;
    EXPECT_EQ(tick + 1, 50);
    EXPECT_EQ(b.m.cards().size(), 60);
}

namespace {

// A socket whose receive fails at once, and that records the port asked for.
class SocketGuasto : public SocketUdp {
public:
    Esito ricevi(DatagrammaUdp&, QString* e) override {
        if (e) *e = QStringLiteral("rete non raggiungibile");
        return Esito::Errore;
    }
    bool invia(const QByteArray&, const QHostAddress&, quint16, QString* e) override {
        if (e) *e = QStringLiteral("invio rifiutato");
        return false;
    }
    void chiudi() override {}
    quint16 porta_locale() const override { return 1; }
};

}  // namespace

TEST(ZokAlertUdp, ErroreDiRicezioneMostraLoStatoFermoEPortaDiRiserva) {
    QList<qint64> porte;
    Banco b;
    {
        const test::FabbricaUdpInstallata fabbrica([&](const OpzioniSocketUdp& o, QString*) {
            porte << o.porta;
            return std::make_shared<SocketGuasto>();
        });
        ASSERT_TRUE(b.m.avvia("abc"));
        ASSERT_TRUE(b.m.avvia(""));
        ASSERT_TRUE(b.m.avvia(" 2240 "));
        EXPECT_EQ(porte, QList<qint64>({2237, 2237, 2240}));
        ASSERT_TRUE(test::attendi([&] { return !b.m.in_ascolto(); }));
        b.m.pompa();
        EXPECT_EQ(b.m.stato().testo, QStringLiteral("● errore: rete non raggiungibile"));
        EXPECT_EQ(b.m.stato().colore, QStringLiteral("#FC8181"));
    }
    // A port no socket can have fails at set-up (the system's sockets again).
    EXPECT_FALSE(b.m.avvia("70000"));
    EXPECT_TRUE(b.m.stato().testo.startsWith(QStringLiteral("● errore: ")));
}

// The boxes follow the log as the workspace announces its changes: a QSO
// edited in place, removed, or a new log altogether.
TEST(ZokAlertRegistra, LeClassiSeguonoIlLog) {
    Banco b;
    b.log = {nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}})};
    b.status("20m", "FT8");
    b.decode("CQ IK1ABC JN45");
    ASSERT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
    b.log[0]->set(u"band", QStringLiteral("40m"));
    b.m.log_cambiato({CambioLog::Tipo::Modifica, {b.log[0]}});
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("NEW SLOT"));
    const QsoPtr tolto = b.log.takeFirst();
    b.m.log_cambiato({CambioLog::Tipo::Rimozione, {tolto}});
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("NEW"));
    b.log = {nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}})};
    b.m.log_cambiato({CambioLog::Tipo::Sostituzione, {}});
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
}

// A large log is indexed on a worker: meanwhile decodes are classed on the
// index in place, never waiting; the changes made meanwhile are kept; once the
// new index is in place the boxes are classed again.
TEST(ZokAlertRegistra, IndiceDiUnLogGrandeInSottofondo) {
    Banco b;
    b.m.usa_sottofondo(true);
    b.status("20m", "FT8");
    b.decode("CQ IK1ABC JN45");
    ASSERT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("NEW"));
    for (int i = 0; i < 20000; ++i)
        b.log << nuovo_qso({{"call", QStringLiteral("K%1AA").arg(i)}, {"band", "20m"}, {"mode", "FT8"}});
    b.log << nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}});
    b.m.log_cambiato({CambioLog::Tipo::Sostituzione, {}});
    ASSERT_TRUE(b.m.indice_in_costruzione());
    b.decode("CQ K7AA FN42");  // classed on the index in place
    EXPECT_EQ(b.m.cards()["K7AA"].tag, QStringLiteral("NEW"));
    const QsoPtr nuovo = nuovo_qso({{"call", "F4ABC"}, {"band", "20m"}, {"mode", "FT8"}});
    b.log << nuovo;
    b.m.log_cambiato({CambioLog::Tipo::Inserimento, {nuovo}});
    b.decode("CQ F4ABC JN18");
    ASSERT_TRUE(test::attendi([&] { return !b.m.indice_in_costruzione(); }));
    EXPECT_EQ(b.m.indice().size(), 20002);
    EXPECT_EQ(b.m.cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
    EXPECT_EQ(b.m.cards()["K7AA"].tag, QStringLiteral("DUPE"));
    EXPECT_EQ(b.m.cards()["F4ABC"].tag, QStringLiteral("DUPE"));  // logged during the build
}
