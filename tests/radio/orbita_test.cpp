// The satellite engine's element cache, download, file reading, manual sets,
// pass windows, positions, footprint and compass.
#include "http_server.h"
#include "platform/clock.h"
#include "radio/orbita.h"
#include "temp_dir.h"
#include "utils/scrittura_atomica.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <gtest/gtest.h>
#include <thread>

using namespace zok;
using namespace zok::test;

namespace {

const QString ISS_1 = QStringLiteral("1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995");
const QString ISS_2 = QStringLiteral("2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198");
const QString SO50_1 = QStringLiteral("1 27607U 02058C   25060.25000000  .00000512  00000-0  78311-4 0  9999");
const QString SO50_2 = QStringLiteral("2 27607  64.5532 112.3456 0044982 201.2345 158.6789 14.81057623112235");

QByteArray blocco(const QString& nome, const QString& l1, const QString& l2, const char* fine = "\n") {
    return (nome + QString::fromLatin1(fine) + l1 + QString::fromLatin1(fine) + l2 + QString::fromLatin1(fine)).toUtf8();
}

const QByteArray BUONO = blocco(QStringLiteral("ISS (ZARYA)"), ISS_1, ISS_2) + blocco(QStringLiteral("SO-50"), SO50_1, SO50_2);
const QByteArray BUONO_ALT = blocco(QStringLiteral("SO-50"), SO50_1, SO50_2);
const QByteArray VECCHIO = blocco(QStringLiteral("AO-OLD"), SO50_1, SO50_2);
const QByteArray PORTALE =
    "<!DOCTYPE html>\n<html><head><title>Rate limit</title></head>\n<body><p>Too many requests from your "
    "address; try again in two hours. This notice is longer than one hundred characters.</p></body></html>\n";

const QDateTime ADESSO = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// What a source answers in one case.
enum class Ans { Buono, Corto, SenzaLf, NonTrovato, Stallo, Portale };

ServerHttpLoopback::Risposta risposta(Ans a, const QByteArray& buono) {
    ServerHttpLoopback::Risposta r;
    switch (a) {
    case Ans::Buono: r.corpo = buono; break;
    case Ans::Corto: r.corpo = "1 25544U\n2 25544\n"; break;
    case Ans::SenzaLf: r.corpo = QByteArray(300, 'x'); break;
    case Ans::NonTrovato: r.stato = 404; r.motivo = "Not Found"; r.corpo = "no such group"; break;
    case Ans::Stallo: r.blocca = true; break;
    case Ans::Portale: r.corpo = PORTALE; break;
    }
    return r;
}

void imposta_mtime(const QString& path, const QDateTime& t) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

class Cache : public ::testing::Test {
protected:
    void SetUp() override { imposta_orologio(&orologio); }
    void TearDown() override { imposta_orologio(nullptr); }
    QString cache() const { return tmp.path(QStringLiteral("cache")); }
    QString scaricato() const { return cache() + QStringLiteral("/tle_amateur.txt"); }
    QString manuali() const { return cache() + QStringLiteral("/tle_manuali.txt"); }
    void metti_vecchio(double ore_fa) {
        QDir().mkpath(cache());
        QFile f(scaricato());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(VECCHIO);
        f.close();
        imposta_mtime(scaricato(), ADESSO.addSecs(qint64(-ore_fa * 3600)));
    }
    CartellaTemp tmp;
    OrologioFisso orologio{ADESSO};
};

}  // namespace

// --- download ---

TEST_F(Cache, DownloadCasesAndTheTrafficEachCauses) {
    struct Caso {
        const char* nome;
        std::optional<double> cache_ore;  // age of the cached file, none when missing
        bool forza;
        Ans prima, seconda;
        int richieste_prima, richieste_seconda;
        bool ha_path, aggiornate;
        const char* messaggio;  // nullptr: "TLE scaricate da 127.0.0.1"
        QByteArray contenuto;   // the file afterwards, empty when missing
    };
    const char* da_rete = nullptr;
    const Caso casi[] = {
        {"no cache, first source good", std::nullopt, false, Ans::Buono, Ans::Buono, 1, 0, true, true, da_rete, BUONO},
        {"fresh cache used offline", 1.0, false, Ans::Buono, Ans::Buono, 0, 0, true, false, "TLE in cache (aggiornate)", VECCHIO},
        {"fresh cache, forced", 1.0, true, Ans::Buono, Ans::Buono, 1, 0, true, true, da_rete, BUONO},
        {"old cache, first 404, second good", 7.0, false, Ans::NonTrovato, Ans::Buono, 1, 1, true, true, da_rete, BUONO_ALT},
        {"modification time in the future", -3.0, false, Ans::Buono, Ans::Buono, 1, 0, true, true, da_rete, BUONO},
        // Said as it happened: the network was there, the answer was no element file.
        {"short answers, no cache", std::nullopt, false, Ans::Corto, Ans::Corto, 1, 1, false, false,
         "Impossibile scaricare le TLE: la risposta di 127.0.0.1 è troppo corta o senza righe", {}},
        {"no line feed, no cache", std::nullopt, false, Ans::SenzaLf, Ans::SenzaLf, 1, 1, false, false,
         "Impossibile scaricare le TLE: la risposta di 127.0.0.1 è troppo corta o senza righe", {}},
        {"404 twice, no cache", std::nullopt, false, Ans::NonTrovato, Ans::NonTrovato, 1, 1, false, false,
         "Impossibile scaricare le TLE: HTTP 404: Not Found", {}},
        {"both fail, very old cache kept", 500.0, false, Ans::NonTrovato, Ans::Stallo, 1, 1, true, false,
         "Download fallito, uso TLE vecchie in cache", VECCHIO},
        {"portal pages never replace a cache", 7.0, false, Ans::Portale, Ans::Portale, 1, 1, true, false,
         "Download non accettato, uso TLE vecchie in cache: nessun set TLE integro nella risposta di 127.0.0.1",
         VECCHIO},
        {"portal page, then a good file", std::nullopt, false, Ans::Portale, Ans::Buono, 1, 1, true, true, da_rete, BUONO_ALT},
        {"stalled first source, second good", std::nullopt, false, Ans::Stallo, Ans::Buono, 1, 1, true, true, da_rete, BUONO_ALT},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTemp t;
        const QString dir = t.path(QStringLiteral("tle"));
        const QString file = dir + QStringLiteral("/tle_amateur.txt");
        if (c.cache_ore) {
            QDir().mkpath(dir);
            t.scrivi(QStringLiteral("tle/tle_amateur.txt"), VECCHIO);
            imposta_mtime(file, ADESSO.addSecs(qint64(-*c.cache_ore * 3600)));
        }
        ServerHttpLoopback srv([&](const ServerHttpLoopback::Richiesta& r) {
            return r.percorso == "/NORAD/elements/gp.php" ? risposta(c.prima, BUONO) : risposta(c.seconda, BUONO_ALT);
        });
        SorgentiTle src;
        src.schema = QStringLiteral("http");
        src.host = src.host_alt = srv.host();
        const EsitoScaricoTle e = scarica_tle(dir, 6, c.forza, 0.5, src);

        int prima = 0, seconda = 0;
        for (const auto& r : srv.richieste()) {
            EXPECT_EQ(r.metodo, "GET");
            EXPECT_EQ(r.intestazioni.value("user-agent"), "ADIF-ZOK/2.4");
            if (r.percorso == "/NORAD/elements/gp.php") {
                EXPECT_EQ(r.query, "GROUP=amateur&FORMAT=tle");
                ++prima;
            } else {
                EXPECT_EQ(r.percorso, "/tle/current/nasabare.txt");
                EXPECT_TRUE(r.query.isEmpty());
                ++seconda;
            }
        }
        EXPECT_EQ(prima, c.richieste_prima);
        EXPECT_EQ(seconda, c.richieste_seconda);
        EXPECT_EQ(e.path.has_value(), c.ha_path);
        if (e.path) EXPECT_EQ(*e.path, file);
        EXPECT_EQ(e.aggiornate, c.aggiornate);
        EXPECT_EQ(e.messaggio, c.messaggio ? QString::fromUtf8(c.messaggio) : QStringLiteral("TLE scaricate da 127.0.0.1"));
        EXPECT_TRUE(e.errore.isEmpty());
        EXPECT_EQ(QFileInfo::exists(file) ? CartellaTemp::leggi(file) : QByteArray(), c.contenuto);
    }
}

namespace {

// An element line with its check digit put right.
QString con_controllo(QString riga) {
    riga.truncate(68);
    return riga + QString::number(cifra_controllo_tle(riga));
}

// `n` whole sets, SO-50's elements under catalogue numbers from `primo`.
QByteArray set_validi(int n, int primo = 40000) {
    QByteArray out;
    for (int k = 0; k < n; ++k) {
        const QString numero = QString::number(primo + k);
        out += blocco(QStringLiteral("SAT-%1").arg(numero), con_controllo(QString(SO50_1).replace(2, 5, numero)),
                      con_controllo(QString(SO50_2).replace(2, 5, numero)));
    }
    return out;
}

}  // namespace

TEST_F(Cache, RisposteTleComeTabella) {
    // A cache of 20 sets, old enough to be downloaded again; AMSAT answers 404.
    const QByteArray cache_20 = set_validi(20, 30000);
    const QByteArray nuove_20 = set_validi(20);
    QByteArray due_guaste = set_validi(22);
    const QString buona = con_controllo(QString(SO50_2).replace(2, 5, QStringLiteral("40003")));
    QString guasta = buona;
    guasta[68] = QChar(u'0' + (buona[68].unicode() - u'0' + 1) % 10);
    due_guaste.replace(buona.toUtf8(), guasta.toUtf8());
    due_guaste.replace("SAT-40007\n1 40007", "SAT-40007\n1 40007 ");  // a line one character too long
    QByteArray tutte_guaste = set_validi(5);
    tutte_guaste.replace("25060.25000000", "25060.25000001");  // one digit more, check digits unchanged
    struct Caso {
        const char* nome;
        QByteArray corpo;
        qsizetype taglia = -1;        // a connection dropped after this many bytes
        bool con_lunghezza = false;   // ... with Content-Length announcing the whole
        bool sostituita = false;
        const char* messaggio = "";
    };
    const Caso casi[] = {
        {"intera", nuove_20, -1, false, true, "TLE scaricate da 127.0.0.1"},
        {"metà dei set", set_validi(10), -1, false, true, "TLE scaricate da 127.0.0.1"},
        {"due set guasti su 22", due_guaste, -1, false, true,
         "TLE scaricate da 127.0.0.1 (2 set scartati: righe non integre)"},
        {"tagliata a metà riga, senza lunghezza", nuove_20, nuove_20.size() / 2 + 30, false, false,
         "Download non accettato, uso TLE vecchie in cache: risposta incompleta da 127.0.0.1: l'ultimo set è troncato"},
        {"tagliata a metà riga, con lunghezza", nuove_20, nuove_20.size() / 2 + 30, true, false,
         "Download non accettato, uso TLE vecchie in cache: Risposta incompleta da 127.0.0.1: la connessione si è "
         "interrotta dopo"},
        {"tagliata al confine di un set", nuove_20, set_validi(3).size(), false, false,
         "Download non accettato, uso TLE vecchie in cache: risposta incompleta da 127.0.0.1: 3 set contro i 20 "
         "della cache"},
        {"meno della metà", set_validi(9), -1, false, false,
         "Download non accettato, uso TLE vecchie in cache: risposta incompleta da 127.0.0.1: 9 set contro i 20 "
         "della cache"},
        {"controllo sbagliato ovunque", tutte_guaste, -1, false, false,
         "Download non accettato, uso TLE vecchie in cache: nessun set TLE integro nella risposta di 127.0.0.1"},
        {"pagina HTML", PORTALE, -1, false, false,
         "Download non accettato, uso TLE vecchie in cache: nessun set TLE integro nella risposta di 127.0.0.1"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTemp t;
        const QString dir = t.path(QStringLiteral("tle"));
        const QString file = dir + QStringLiteral("/tle_amateur.txt");
        QDir().mkpath(dir);
        t.scrivi(QStringLiteral("tle/tle_amateur.txt"), cache_20);
        imposta_mtime(file, ADESSO.addSecs(-7 * 3600));
        ServerHttpLoopback srv([&](const ServerHttpLoopback::Richiesta& r) {
            if (r.percorso != "/NORAD/elements/gp.php") return risposta(Ans::NonTrovato, {});
            ServerHttpLoopback::Risposta x;
            x.corpo = c.corpo;
            x.taglia_dopo = c.taglia;
            x.senza_lunghezza = !c.con_lunghezza;
            return x;
        });
        SorgentiTle src;
        src.schema = QStringLiteral("http");
        src.host = src.host_alt = srv.host();
        const EsitoScaricoTle e = scarica_tle(dir, 6, false, 5, src);
        EXPECT_TRUE(e.messaggio.startsWith(QString::fromUtf8(c.messaggio))) << e.messaggio.toStdString();
        EXPECT_EQ(e.aggiornate, c.sostituita);
        ASSERT_TRUE(e.path);
        EXPECT_EQ(CartellaTemp::leggi(file), c.sostituita ? c.corpo : cache_20);
        // The cache then holds only whole sets.
        const LetturaTle l = leggi_testo_tle(QString::fromUtf8(CartellaTemp::leggi(file)));
        EXPECT_FALSE(l.ultimo_troncato);
        EXPECT_EQ(carica_satelliti(file).size(), l.set_validi);
    }
}

TEST_F(Cache, SenzaCacheUnaRispostaTroncataNonEAccettata) {
    const QByteArray sets = set_validi(6);
    ServerHttpLoopback srv([&](const ServerHttpLoopback::Richiesta&) {
        ServerHttpLoopback::Risposta x;
        x.corpo = sets;
        x.taglia_dopo = sets.size() - 20;
        x.senza_lunghezza = true;
        return x;
    });
    SorgentiTle src;
    src.schema = QStringLiteral("http");
    src.host = src.host_alt = srv.host();
    const EsitoScaricoTle e = scarica_tle(cache(), 6, false, 5, src);
    EXPECT_FALSE(e.path);
    EXPECT_EQ(e.messaggio, QStringLiteral("Impossibile scaricare le TLE: risposta incompleta da 127.0.0.1: l'ultimo set "
                                          "è troncato"));
    EXPECT_FALSE(QFileInfo::exists(scaricato()));
}

TEST(ElementiTle, CifraDiControlloEContoDeiSet) {
    // The check digit: digits summed, each minus as 1, modulo 10.
    EXPECT_EQ(cifra_controllo_tle(ISS_1), 5);
    EXPECT_EQ(cifra_controllo_tle(ISS_2), 8);
    EXPECT_EQ(cifra_controllo_tle(QStringLiteral("1 -----")), 6);
    EXPECT_TRUE(riga_tle_integra(ISS_1));
    EXPECT_FALSE(riga_tle_integra(QString(ISS_1).replace(68, 1, QStringLiteral("4"))));
    EXPECT_FALSE(riga_tle_integra(ISS_1.left(68)));
    EXPECT_FALSE(riga_tle_integra(ISS_1 + QLatin1Char('5')));
    struct Caso {
        const char* nome;
        QByteArray testo;
        int validi, scartati;
        bool troncato;
    };
    const Caso casi[] = {
        {"intero", BUONO, 2, 0, false},
        {"senza a capo finale", BUONO.chopped(1), 2, 0, false},
        {"tagliato nella riga 2", BUONO.chopped(10), 1, 1, true},
        {"tagliato dopo la riga 1", BUONO_ALT + "ISS (ZARYA)\n" + ISS_1.toUtf8() + "\n", 1, 0, true},
        {"tagliato nel nome", BUONO_ALT + "ISS (ZA", 1, 0, true},
        {"nome finale intero", BUONO_ALT + "ISS (ZARYA)\n", 1, 0, false},
        {"cifra sbagliata", blocco(QStringLiteral("X"), QString(ISS_1).replace(68, 1, QStringLiteral("0")), ISS_2) +
                                BUONO_ALT,
         1, 1, false},
    };
    for (const Caso& c : casi) {
        const LetturaTle l = leggi_testo_tle(QString::fromUtf8(c.testo));
        EXPECT_EQ(l.set_validi, c.validi) << c.nome;
        EXPECT_EQ(l.scartati, c.scartati) << c.nome;
        EXPECT_EQ(l.ultimo_troncato, c.troncato) << c.nome;
    }
}

TEST_F(Cache, AnUnreachableSourceGivesItsErrorText) {
    QTcpServer chiuso;
    ASSERT_TRUE(chiuso.listen(QHostAddress::LocalHost, 0));
    const quint16 porta = chiuso.serverPort();
    chiuso.close();
    SorgentiTle src;
    src.schema = QStringLiteral("http");
    src.host = src.host_alt = QStringLiteral("127.0.0.1:%1").arg(porta);
    const auto e = scarica_tle(cache(), 6, false, 2, src);
    EXPECT_FALSE(e.path);
    ASSERT_TRUE(e.messaggio.startsWith(QStringLiteral("Impossibile scaricare le TLE: ")));
    EXPECT_NE(e.messaggio, QStringLiteral("Impossibile scaricare le TLE: rete assente"));
    EXPECT_FALSE(e.messaggio.contains(QStringLiteral("nasabare")));  // no address in the text
}

namespace {
// The system's file steps, but every write comes up short on a full disk.
class DiscoPieno final : public PassiFile {
public:
    int apri(const QString& t, const QString& d, int& fd) override { return passi_sistema().apri(t, d, fd); }
    int scrivi(int, const char*, qint64 n, qint64& scritti) override {
        scritti = n / 2;
        return ENOSPC;
    }
    int sincronizza(int fd) override { return passi_sistema().sincronizza(fd); }
    int chiudi(int fd) override { return passi_sistema().chiudi(fd); }
    int rinomina(const QString& a, const QString& b) override { return passi_sistema().rinomina(a, b); }
    int sincronizza_cartella(const QString& c) override { return passi_sistema().sincronizza_cartella(c); }
    int rimuovi(const QString& p) override { return passi_sistema().rimuovi(p); }
};
}  // namespace

TEST_F(Cache, AFailedWriteOfAGoodAnswerLeavesThePreviousFileWhole) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return risposta(Ans::Buono, BUONO); });
    SorgentiTle src;
    src.schema = QStringLiteral("http");
    src.host = src.host_alt = srv.host();
    DiscoPieno pieno;
    imposta_passi_file(&pieno);

    metti_vecchio(7.0);
    const auto e = scarica_tle(cache(), 6, false, 2, src);
    EXPECT_EQ(srv.numero_richieste(), 2);  // the write failure passes over to the next source
    ASSERT_TRUE(e.path);
    EXPECT_FALSE(e.aggiornate);
    EXPECT_EQ(e.messaggio, QStringLiteral("Download fallito, uso TLE vecchie in cache"));
    EXPECT_EQ(CartellaTemp::leggi(scaricato()), VECCHIO);
    EXPECT_EQ(QDir(cache()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tle_amateur.txt")});

    // without an old file the write's reason is the message
    QFile::remove(scaricato());
    const auto senza = scarica_tle(cache(), 6, false, 2, src);
    imposta_passi_file(nullptr);
    EXPECT_FALSE(senza.path);
    EXPECT_TRUE(senza.messaggio.startsWith(QStringLiteral("Impossibile scaricare le TLE: ")));
    EXPECT_NE(senza.messaggio, QStringLiteral("Impossibile scaricare le TLE: rete assente"));
    EXPECT_FALSE(QFileInfo::exists(scaricato()));
}

TEST_F(Cache, AFolderInPlaceOfTheFileIsNeverTakenForACache) {
    QDir().mkpath(scaricato());
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return risposta(Ans::Buono, BUONO); });
    SorgentiTle src;
    src.schema = QStringLiteral("http");
    src.host = src.host_alt = srv.host();
    const auto e = scarica_tle(cache(), 6, false, 2, src);
    EXPECT_EQ(srv.numero_richieste(), 2);
    EXPECT_FALSE(e.path);
    EXPECT_FALSE(eta_cache_ore(cache()));
    EXPECT_TRUE(QFileInfo(scaricato()).isDir());
}

TEST_F(Cache, DownloadRunsOnAWorkerThread) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return risposta(Ans::Buono, BUONO); });
    SorgentiTle src;
    src.schema = QStringLiteral("http");
    src.host = src.host_alt = srv.host();
    EsitoScaricoTle e;
    std::thread lavoro([&] { e = scarica_tle(cache(), 6, false, 5, src); });
    lavoro.join();
    ASSERT_TRUE(e.path);
    EXPECT_TRUE(e.aggiornate);
    EXPECT_EQ(carica_satelliti(*e.path).nomi(), (QStringList{QStringLiteral("ISS (ZARYA)"), QStringLiteral("SO-50")}));
}

TEST_F(Cache, AFolderThatCannotBeMadeIsAnErrorValue) {
    tmp.scrivi(QStringLiteral("file"), "x");
    const QString sotto = tmp.path(QStringLiteral("file/cache"));
    const auto e = scarica_tle(sotto, 6, false, 1, SorgentiTle{QStringLiteral("http"), QStringLiteral("127.0.0.1:9"),
                                                                QStringLiteral("127.0.0.1:9")});
    EXPECT_FALSE(e.errore.isEmpty());
    EXPECT_FALSE(e.path);
    const auto s = salva_tle_manuale(sotto, QStringLiteral("ISS"), ISS_1, ISS_2);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.errore.isEmpty());
}

TEST_F(Cache, AgeComesFromTheProgramsClock) {
    EXPECT_FALSE(eta_cache_ore(cache()));
    metti_vecchio(2.5);
    ASSERT_TRUE(eta_cache_ore(cache()));
    EXPECT_NEAR(*eta_cache_ore(cache()), 2.5, 1e-3);
    orologio.avanza_ms(3600000);
    EXPECT_NEAR(*eta_cache_ore(cache()), 3.5, 1e-3);
}

TEST_F(Cache, HostsComeFromTheSettings) {
    const SorgentiTle predefinite = sorgenti_tle();
    EXPECT_EQ(predefinite.url().toString(), QStringLiteral("https://celestrak.org/NORAD/elements/gp.php?GROUP=amateur&FORMAT=tle"));
    EXPECT_EQ(predefinite.url_alt().toString(), QStringLiteral("https://www.amsat.org/tle/current/nasabare.txt"));
    Impostazioni imp = carica_impostazioni();
    imp["tle_host"] = "mirror.example.org";
    imp["tle_host_alt"] = "  ";
    ASSERT_TRUE(salva_impostazioni(imp));
    const SorgentiTle s = sorgenti_tle();
    EXPECT_EQ(s.url().host(), QStringLiteral("mirror.example.org"));
    EXPECT_EQ(s.url_alt().host(), QStringLiteral("www.amsat.org"));
}

// --- reading element files ---

TEST_F(Cache, ElementFilesAreReadBlockByBlock) {
    const QByteArray rifiutato = blocco(QStringLiteral("BROKEN"), ISS_1, QString(ISS_2).replace(8, 8, QStringLiteral("  xx.yyy")));
    struct Caso {
        const char* nome;
        QByteArray testo;
        QStringList attesi;
    };
    const Caso casi[] = {
        {"two blocks", BUONO, {QStringLiteral("ISS (ZARYA)"), QStringLiteral("SO-50")}},
        {"CR LF, blanks and padding", "\r\n  \r\n" + blocco(QStringLiteral("  SO-50  "), SO50_1 + "  ", SO50_2, "\r\n") + "\r\n",
         {QStringLiteral("SO-50")}},
        {"stray line before a block", "# comment\n" + BUONO, {QStringLiteral("ISS (ZARYA)"), QStringLiteral("SO-50")}},
        {"name without element lines", "LONELY\n" + BUONO_ALT, {QStringLiteral("SO-50")}},
        {"refused block skipped", rifiutato + BUONO_ALT, {QStringLiteral("SO-50")}},
        {"two-line form only", (ISS_1 + "\n" + ISS_2 + "\n").toUtf8(), {}},
        {"truncated last block", BUONO_ALT + "ISS (ZARYA)\n" + ISS_1.toUtf8() + "\n", {QStringLiteral("SO-50")}},
        {"later duplicate replaces in place",
         blocco(QStringLiteral("A"), ISS_1, ISS_2) + blocco(QStringLiteral("B"), ISS_1, ISS_2) + blocco(QStringLiteral("A"), SO50_1, SO50_2),
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"names are exact", blocco(QStringLiteral("so-50"), SO50_1, SO50_2) + BUONO_ALT, {QStringLiteral("so-50"), QStringLiteral("SO-50")}},
        {"invalid UTF-8 in a name", blocco(QStringLiteral("X"), SO50_1, SO50_2).replace("X", "X\xff"), {QStringLiteral("X\uFFFD")}},
        {"empty file", QByteArray(), {}},
    };
    for (const Caso& c : casi) {
        const QString p = tmp.scrivi(QStringLiteral("f.txt"), c.testo);
        const MappaSatelliti m = carica_satelliti(p);
        EXPECT_EQ(m.nomi(), c.attesi) << c.nome;
    }
    // the later duplicate's elements are the ones kept
    tmp.scrivi(QStringLiteral("f.txt"), casi[7].testo);
    EXPECT_EQ(carica_satelliti(tmp.path(QStringLiteral("f.txt"))).trova(QStringLiteral("A"))->rec.satnum, QStringLiteral("27607"));
    EXPECT_TRUE(carica_satelliti(QString()).isEmpty());
    EXPECT_TRUE(carica_satelliti(tmp.path(QStringLiteral("missing.txt"))).isEmpty());
    EXPECT_TRUE(carica_satelliti(tmp.path()).isEmpty());  // a folder
}

TEST_F(Cache, GarbageNeverCrashesOrHangs) {
    QByteArray semi = BUONO;
    std::uint32_t x = 12345;
    for (int giro = 0; giro < 300; ++giro) {
        QByteArray b = semi;
        for (int k = 0; k < 8; ++k) {
            x = x * 1664525u + 1013904223u;
            const int pos = int(x % uint32_t(b.size()));
            b[pos] = char(x >> 24);
        }
        b.truncate(int((x >> 8) % uint32_t(b.size() + 1)));
        (void)satelliti_da_testo(QString::fromUtf8(b));
    }
    (void)satelliti_da_testo(QString(100000, QLatin1Char('\n')));
    (void)satelliti_da_testo(QStringLiteral("1 \n2 \n1 \n2 \n"));
    SUCCEED();
}

// --- manual sets ---

TEST_F(Cache, ManualSetsAreCheckedAndStored) {
    struct Caso {
        const char* nome;
        QString sat, l1, l2;
        bool ok;
        QString messaggio;
    };
    const Caso casi[] = {
        {"empty name", QStringLiteral("  "), ISS_1, ISS_2, false, QStringLiteral("Nome satellite mancante.")},
        {"wrong prefixes", QStringLiteral("X"), ISS_2, ISS_1, false,
         QStringLiteral("Le due righe elementi devono iniziare con '1 ' e '2 ' (formato TLE).")},
        {"good set", QStringLiteral(" SO-50 "), SO50_1 + " ", SO50_2, true, QStringLiteral("TLE salvato per SO-50")},
    };
    for (const Caso& c : casi) {
        const auto e = salva_tle_manuale(cache(), c.sat, c.l1, c.l2);
        EXPECT_EQ(e.ok, c.ok) << c.nome;
        EXPECT_EQ(e.messaggio, c.messaggio) << c.nome;
        EXPECT_TRUE(e.errore.isEmpty()) << c.nome;
    }
    // Hand-entered sets get the download's checks and the ranges of an orbit.
    const auto riga2 = [](int da, const QString& campo) {
        return con_controllo(QString(SO50_2).replace(da, campo.size(), campo));
    };
    const Caso difettosi[] = {
        {"check digit", QStringLiteral("X"), QString(SO50_1).replace(68, 1, QStringLiteral("0")), SO50_2, false,
         QStringLiteral("TLE non valido: la cifra di controllo della riga 1 non torna (attesa 9, trovata 0)")},
        {"short line", QStringLiteral("X"), SO50_1, SO50_2.left(60), false,
         QStringLiteral("TLE non valido: la riga 2 ha 60 caratteri invece di 69")},
        {"two satellites", QStringLiteral("X"), SO50_1, ISS_2, false,
         QStringLiteral("TLE non valido: le due righe hanno numeri di catalogo diversi (27607 e 25544)")},
        {"inclination", QStringLiteral("X"), SO50_1, riga2(8, QStringLiteral("190.5532")), false,
         QStringLiteral("TLE non valido: inclinazione fuori da 0-180° (190.5532)")},
        {"eccentricity", QStringLiteral("X"), SO50_1, riga2(26, QStringLiteral("0.04498")), false,
         QStringLiteral("TLE non valido: eccentricità non valida (0.04498): servono 7 cifre, una frazione sotto 1")},
        {"no motion", QStringLiteral("X"), SO50_1, riga2(52, QStringLiteral(" 0.00000000")), false,
         QStringLiteral("TLE non valido: moto medio fuori da 0-17 giri al giorno (0.00000000)")},
        {"too fast", QStringLiteral("X"), SO50_1, riga2(52, QStringLiteral("17.50000000")), false,
         QStringLiteral("TLE non valido: moto medio fuori da 0-17 giri al giorno (17.50000000)")},
    };
    for (const Caso& c : difettosi) {
        const auto e = salva_tle_manuale(cache(), c.sat, c.l1, c.l2);
        EXPECT_FALSE(e.ok) << c.nome;
        EXPECT_EQ(e.messaggio, c.messaggio) << c.nome;
    }
    const auto rotto = salva_tle_manuale(cache(), QStringLiteral("X"), ISS_1, QString(ISS_2).replace(8, 8, QStringLiteral("  xx.yyy")));
    EXPECT_FALSE(rotto.ok);
    EXPECT_TRUE(rotto.messaggio.startsWith(QStringLiteral("TLE non valido: "))) << rotto.messaggio.toStdString();
    EXPECT_GT(rotto.messaggio.size(), 16);
    EXPECT_EQ(CartellaTemp::leggi(manuali()), ("SO-50\n" + SO50_1 + "\n" + SO50_2 + "\n").toUtf8());
}

TEST_F(Cache, AManualSetReplacesOneDifferingOnlyInCaseAndWinsOnlyOverTheExactName) {
    ASSERT_TRUE(salva_tle_manuale(cache(), QStringLiteral("SO-50"), SO50_1, SO50_2).ok);
    ASSERT_TRUE(salva_tle_manuale(cache(), QStringLiteral("ISS (ZARYA)"), ISS_1, ISS_2).ok);
    ASSERT_TRUE(salva_tle_manuale(cache(), QStringLiteral("so-50"), ISS_1, ISS_2).ok);
    EXPECT_EQ(CartellaTemp::leggi(manuali()), ("ISS (ZARYA)\n" + ISS_1 + "\n" + ISS_2 + "\nso-50\n" + ISS_1 + "\n" + ISS_2 + "\n").toUtf8());

    // downloaded: SO-50, so-50, AO-7 ; manual: ISS (ZARYA), so-50
    const QString scaricati = tmp.scrivi(QStringLiteral("dl.txt"),
        blocco(QStringLiteral("SO-50"), SO50_1, SO50_2) + blocco(QStringLiteral("so-50"), SO50_1, SO50_2) +
        blocco(QStringLiteral("AO-7"), SO50_1, SO50_2));
    const MappaSatelliti m = carica_satelliti_e_manuali(cache(), scaricati);
    EXPECT_EQ(m.nomi(), (QStringList{QStringLiteral("SO-50"), QStringLiteral("so-50"), QStringLiteral("AO-7"), QStringLiteral("ISS (ZARYA)")}));
    EXPECT_EQ(m.trova(QStringLiteral("SO-50"))->rec.satnum, QStringLiteral("27607"));  // downloaded kept
    EXPECT_EQ(m.trova(QStringLiteral("so-50"))->rec.satnum, QStringLiteral("25544"));  // manual wins
    EXPECT_EQ(carica_satelliti_e_manuali(cache()).nomi(), (QStringList{QStringLiteral("ISS (ZARYA)"), QStringLiteral("so-50")}));
}

TEST_F(Cache, AnUnreadableManualFileIsNeverOverwritten) {
    QDir().mkpath(manuali());  // a folder in its place cannot be read as a file
    const auto e = salva_tle_manuale(cache(), QStringLiteral("SO-50"), SO50_1, SO50_2);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.errore.isEmpty());
    EXPECT_TRUE(QFileInfo(manuali()).isDir());
}

TEST_F(Cache, ChosenSatellitesFile) {
    EXPECT_EQ(leggi_satelliti_scelti(cache()), sat_preferiti());
    EXPECT_EQ(sat_preferiti().size(), 18);
    EXPECT_EQ(sat_preferiti().first(), QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(sat_preferiti().last(), QStringLiteral("TEVEL-8"));
    QDir().mkpath(cache());
    tmp.scrivi(QStringLiteral("cache/satelliti_scelti.txt"), "  \n");
    EXPECT_EQ(leggi_satelliti_scelti(cache()), sat_preferiti());
    tmp.scrivi(QStringLiteral("cache/satelliti_scelti.txt"), "RS-44\n\n  SO-50 \nAO-91");
    EXPECT_EQ(leggi_satelliti_scelti(cache()), (QStringList{QStringLiteral("RS-44"), QStringLiteral("SO-50"), QStringLiteral("AO-91")}));
}

// --- passes and positions ---

class Passaggi : public ::testing::Test {
protected:
    void SetUp() override {
        imposta_orologio(&orologio);
        mappa.inserisci(crea_satellite(QStringLiteral("ISS (ZARYA)"), ISS_1, ISS_2));
        mappa.inserisci(crea_satellite(QStringLiteral("SO-50"), SO50_1, SO50_2));
        ASSERT_EQ(mappa.size(), 2);
    }
    void TearDown() override { imposta_orologio(nullptr); }
    QList<Passaggio> cerca(double ore = 24, const std::optional<QSet<QString>>& solo = std::nullopt, int max = 200) {
        return prossimi_passaggi(mappa, 41.5, 13.0, 0.0, ore, 10.0, solo, max);
    }
    OrologioFisso orologio{ADESSO};
    MappaSatelliti mappa;
};

TEST_F(Passaggi, SortedByRiseAcrossSatellites) {
    const auto p = cerca();
    ASSERT_GE(p.size(), 6);
    QSet<QString> visti;
    for (int i = 0; i < p.size(); ++i) {
        visti << p[i].sat;
        if (i > 0) EXPECT_LE(p[i - 1].aos, p[i].aos);
        EXPECT_LT(p[i].aos, p[i].max);
        EXPECT_LT(p[i].max, p[i].los);
        EXPECT_GE(p[i].aos, ADESSO);
        EXPECT_LE(p[i].los, ADESSO.addSecs(24 * 3600));
        EXPECT_GT(p[i].el_max, 10.0);
        EXPECT_NEAR(p[i].durata_min, p[i].aos.msecsTo(p[i].los) / 60000.0, 0.051);
    }
    EXPECT_EQ(visti.size(), 2);
    EXPECT_EQ(cerca(24, std::nullopt, 3).size(), 3);
    EXPECT_EQ(cerca(24, std::nullopt, 0).size(), 0);
}

TEST_F(Passaggi, WindowCutsAndRestrictions) {
    const auto tutti = cerca();
    ASSERT_FALSE(tutti.isEmpty());
    const Passaggio primo = tutti.first();
    struct Caso {
        const char* nome;
        QDateTime adesso;
        double ore;
        std::optional<QSet<QString>> solo;
        bool primo_presente;
        std::optional<bool> vuoto;
    };
    const Caso casi[] = {
        {"whole pass in the window", ADESSO, 24, std::nullopt, true, false},
        {"pass in progress at the start", primo.aos.addSecs(30), 24, std::nullopt, false, false},
        {"pass not set when the window closes", ADESSO, ADESSO.secsTo(primo.los.addSecs(-30)) / 3600.0, std::nullopt, false, std::nullopt},
        {"only its satellite", ADESSO, 24, QSet<QString>{primo.sat}, true, false},
        {"only a name absent from the map", ADESSO, 24, QSet<QString>{QStringLiteral("NOPE")}, false, true},
        {"empty window", ADESSO, 0, std::nullopt, false, true},
    };
    for (const Caso& c : casi) {
        orologio.imposta(c.adesso);
        const auto p = cerca(c.ore, c.solo);
        bool trovato = false;
        for (const auto& x : p) {
            trovato |= x.sat == primo.sat && std::abs(x.aos.msecsTo(primo.aos)) < 2000;
            if (c.solo) EXPECT_TRUE(c.solo->contains(x.sat)) << c.nome;
        }
        EXPECT_EQ(trovato, c.primo_presente) << c.nome;
        if (c.vuoto) EXPECT_EQ(p.isEmpty(), *c.vuoto) << c.nome;
    }
    EXPECT_TRUE(prossimi_passaggi(MappaSatelliti{}, 41.5, 13.0).isEmpty());
}

TEST_F(Passaggi, CurrentPositionIsRoundedAndGivenBelowTheHorizonToo) {
    const auto& iss = *mappa.trova(QStringLiteral("ISS (ZARYA)"));
    int sotto = 0;
    for (int k = 0; k < 20; ++k) {
        orologio.imposta(ADESSO.addSecs(k * 600));
        const auto p = posizione_attuale(iss, 41.5, 13.0, 100.0);
        ASSERT_TRUE(p);
        const auto v = vista(iss, Osservatore::da_gradi(41.5, 13.0, 100.0), Istante::da_datetime(ADESSO.addSecs(k * 600)));
        EXPECT_DOUBLE_EQ(p->el, std::nearbyint(v->el * 10) / 10);
        EXPECT_DOUBLE_EQ(p->az, std::nearbyint(v->az * 10) / 10);
        EXPECT_DOUBLE_EQ(p->dist_km, std::nearbyint(v->dist_km));
        sotto += p->el < 0;
    }
    EXPECT_GT(sotto, 10);
    // decayed long ago: no value
    orologio.imposta(QDateTime(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(posizione_attuale(iss, 41.5, 13.0));
    EXPECT_FALSE(subpoint(iss, QDateTime(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(subpoint(iss, QDateTime()));
}

// --- footprint and compass ---

TEST(Footprint, RadiusAndCircle) {
    struct Caso {
        double alt, atteso, tolleranza;
    };
    const Caso casi[] = {
        {400, 2201, 1}, {800, 3038, 1}, {0, 0.0, 0}, {-5, 0.0, 0}, {std::nan(""), 0.0, 0}, {35786, 9041, 1},
    };
    for (const auto& c : casi) EXPECT_NEAR(raggio_footprint_km(c.alt), c.atteso, c.tolleranza) << c.alt;

    EXPECT_TRUE(cerchio_footprint(45, 10, 0).isEmpty());
    EXPECT_TRUE(cerchio_footprint(45, 10, -1).isEmpty());
    for (const auto& [lat0, lon0] : {std::pair{45.0, 10.0}, {80.0, 179.0}, {-60.0, -178.0}, {0.0, 180.0}}) {
        const auto c = cerchio_footprint(lat0, lon0, 2500, 120);
        ASSERT_EQ(c.size(), 121);
        EXPECT_NEAR(c.first().first, c.last().first, 1e-9);
        EXPECT_NEAR(c.first().second, c.last().second, 1e-9);
        for (const auto& [la, lo] : c) {
            EXPECT_GE(lo, -180.0);
            EXPECT_LE(lo, 180.0);
            EXPECT_GE(la, -90.0);
            EXPECT_LE(la, 90.0);
        }
    }
    const auto c = cerchio_footprint(0, 0, R_TERRA_KM * std::numbers::pi / 18, 4);  // 10 degrees
    ASSERT_EQ(c.size(), 5);
    EXPECT_NEAR(c[0].first, 10, 1e-9);   // north
    EXPECT_NEAR(c[1].second, 10, 1e-9);  // east
    EXPECT_NEAR(c[2].first, -10, 1e-9);  // south
    EXPECT_EQ(cerchio_footprint(0, 0, 1000).size(), 91);
}

TEST(Compass, SixteenPointsWithHalvesUp) {
    const std::pair<std::optional<double>, const char*> casi[] = {
        {0.0, "N"},      {11.24, "N"},    {11.25, "NNE"},  {22.5, "NNE"},  {45, "NE"},     {90, "E"},
        {180, "S"},      {270, "W"},      {348.74, "NNW"}, {348.75, "N"},  {359.9, "N"},   {360, "N"},
        {-10, "N"},      {-90, "W"},      {725, "N"},      {std::nullopt, ""}, {33.75, "NE"}, {281.25, "WNW"},
    };
    for (const auto& [az, atteso] : casi)
        EXPECT_EQ(punto_cardinale(az), QString::fromLatin1(atteso)) << (az ? *az : -1);
}
