// Cabrillo: the exact bytes of the writer, the reader over the 3.0 forms (HF
// serials, VHF designators and locators, a transmitter-ID column, CR LF, bytes
// that are not UTF-8) and malformed lines, and a round trip.
#include "support/qso_util.h"
#include "utils/adif.h"
#include "utils/cabrillo.h"
#include "utils/errore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zok;

// Readable failures: texts and lists of texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }
QT_END_NAMESPACE

namespace {

QString scrivi(const QString& path, const QByteArray& b) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(b);
    return path;
}

QStringList righe(const QByteArray& b) {
    QStringList r = QString::fromLatin1(b).split(u'\n');
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;
}

}  // namespace

TEST(CabrilloScrittura, RigheQso) {
    struct Caso {
        const char* nome;
        QsoPtr q;
        const char* riga;
    } casi[] = {
        {"digitale con rapporto negativo",
         nuovo_qso({{"call", "qe7bb"}, {"freq", "7.0255"}, {"mode", "ft8"}, {"qso_date", "20240115"},
                    {"time_on", "123456"}, {"rst_sent", "-12"}, {"rst_rcvd", "-08"}, {"srx", "15"}}),
         "QSO:   7025 DG 2024-01-15 1234 QA1AA         -12 001    QE7BB         -08 15"},
        {"frazione di kHz scartata", nuovo_qso({{"call", "A1B"}, {"freq", "4.004"}, {"mode", "CW"}}),
         "QSO:   4004 CW  0000 QA1AA         59 001    A1B           59 001"},
        {"senza frequenza su 40m", nuovo_qso({{"call", "A1B"}, {"band", "40M"}, {"mode", "SSB"}}),
         "QSO:   7000 PH  0000 QA1AA         59 001    A1B           59 001"},
        {"banda fuori tabella", nuovo_qso({{"call", "A1B"}, {"band", "4m"}, {"freq", "abc"}, {"mode", "AM"}}),
         "QSO:  14000 PH  0000 QA1AA         59 001    A1B           59 001"},
        {"modi scritti come registrati", nuovo_qso({{"call", "A1B"}, {"freq", "144.300"}, {"mode", "sstv"}}),
         "QSO: 144300 SSTV  0000 QA1AA         59 001    A1B           59 001"},
        {"psk e rtty", nuovo_qso({{"call", "A1B"}, {"freq", "14.070"}, {"mode", "PSK31"}}),
         "QSO:  14070 RY  0000 QA1AA         59 001    A1B           59 001"},
        {"nominativi lunghi non tagliati",
         nuovo_qso({{"call", "qaaaa/qe7bb/mm"}, {"station_callsign", "QE7BBB/QA1AA/P"}, {"freq", "14.025"},
                    {"mode", "CW"}, {"rst_sent", "5999"}, {"stx", "1234567"}}),
         "QSO:  14025 CW  0000 QE7BBB/QA1AA/P 599 1234567 QAAAA/QE7BB/MM 59 001"},
        {"campi vuoti prendono il predefinito",
         nuovo_qso({{"call", "A1B"}, {"freq", " "}, {"band", "20m"}, {"mode", ""}, {"time_on", ""},
                    {"station_callsign", ""}, {"rst_sent", ""}, {"stx", " "}, {"rst_rcvd", ""}, {"srx", ""}}),
         "QSO:  14000 PH  0000 QA1AA         59 001    A1B           59 001"},
        {"scambi letti da un Cabrillo importato",
         nuovo_qso({{"call", "QE7BB"}, {"freq", "14.025"}, {"mode", "CW"}, {"rst_sent", "599"}, {"rst_rcvd", "599"},
                    {"stx_string", "599 007"}, {"srx_string", "599 015"}}),
         "QSO:  14025 CW  0000 QA1AA         599 007    QE7BB         599 015"},
        {"scambio testuale senza rapporto in testa",
         nuovo_qso({{"call", "QE7BB"}, {"freq", "144.2"}, {"mode", "SSB"}, {"rst_sent", "59"}, {"rst_rcvd", "57"},
                    {"stx_string", "JN45"}, {"srx_string", "57"}}),
         "QSO: 144200 PH  0000 QA1AA         59 JN45   QE7BB         57 001"},
    };
    for (const Caso& c : casi) EXPECT_EQ(riga_qso_cabrillo(*c.q, QStringLiteral("QA1AA")).toStdString(), std::string(c.riga)) << c.nome;
}

TEST(CabrilloScrittura, FileIntero) {
    IntestazioneCabrillo h;
    h.callsign = QStringLiteral(" qa1aa ");
    h.club = QStringLiteral("Radio Club Città");
    h.location = QStringLiteral("  ");
    h.punteggio = QString();
    const QsoList qsos = {nuovo_qso({{"call", "Ärger"}, {"freq", "14.025"}, {"mode", "CW"}, {"qso_date", "20240115"},
                                     {"time_on", "0900"}})};
    const QByteArray b = cabrillo_bytes(qsos, h);
    EXPECT_EQ(righe(b).join(u'\n').toStdString(), QStringList({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-SSB", "CALLSIGN: QA1AA",
                                     "CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-BAND: ALL", "CATEGORY-MODE: SSB",
                                     "CATEGORY-POWER: HIGH", "CLUB: Radio Club Citt?", "CLAIMED-SCORE: 0",
                                     "CREATED-BY: ADIF ZOK 2.6", "",
                                     "QSO:  14025 CW 2024-01-15 0900 QA1AA         59 001    ?RGER         59 001",
                                     "END-OF-LOG:"}).join(u'\n').toStdString());
    for (char c : b) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only";
    EXPECT_FALSE(b.contains('\r'));

    h.operatori = QStringLiteral("QA1AA QE7BB");
    h.location = QStringLiteral("ITA");
    h.club.clear();
    const QStringList r = righe(cabrillo_bytes({}, h));
    EXPECT_EQ(r.mid(7, 3), QStringList({"OPERATORS: QA1AA QE7BB", "LOCATION: ITA", "CLAIMED-SCORE: 0"}));
    EXPECT_EQ(r.last(), QStringLiteral("END-OF-LOG:"));
}

TEST(CabrilloScrittura, ScritturaFallitaSegnalata) {
    QTemporaryDir dir;
    const QString blocco = scrivi(dir.filePath("blocco"), "x");
    EXPECT_THROW(genera_cbr(blocco + "/sotto/log.cbr", {}, IntestazioneCabrillo{}), ErroreZok);
    const QString ok = dir.filePath("log.cbr");
    IntestazioneCabrillo h;
    h.callsign = QStringLiteral("QA1AA");
    genera_cbr(ok, {nuovo_qso({{"call", "A1B"}, {"qso_date", "20240115"}})}, h);
    EXPECT_EQ(test::chiamate(_leggi_cabrillo(ok)), QStringList({"A1B"}));
}

TEST(CabrilloLettura, RigheQso) {
    struct Caso {
        const char* nome;
        const char* riga;
        // call|date|time|band|freq|mode|rst_sent|rst_rcvd|station|grid|stx_string|srx_string; empty: skipped
        const char* atteso;
    } casi[] = {
        {"HF con seriali", "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015",
         "QE7BB|20240115|1234|20m|14.025|CW|599|599|QA1AA||599 001|599 015"},
        {"ora con i due punti", "qso: 7010 cw 2024-01-15 12:34 qa1aa 599 001 qe7bb 599 015",
         "QE7BB|20240115|1234|40m|7.010|CW|599|599|QA1AA||599 001|599 015"},
        {"tolleranza 125 kHz", "QSO: 14350 PH 2024-01-15 1234 QA1AA 59 001 QE7BB 59 015",
         "QE7BB|20240115|1234|20m|14.350|SSB|59|59|QA1AA||59 001|59 015"},
        {"200 kHz non basta", "QSO: 3900 PH 2024-01-15 1234 QA1AA 59 001 QE7BB 59 015",
         "QE7BB|20240115|1234||3.900|SSB|59|59|QA1AA||59 001|59 015"},
        {"designatore 50", "QSO: 50 PH 2024-06-15 1234 QA1AA 59 JN45 QE7BB 59 JN55",
         "QE7BB|20240615|1234|6m||SSB|59|59|QA1AA|JN55|59 JN45|59 JN55"},
        {"designatore 1.2G con locatore lungo", "QSO: 1.2G DG 2024-06-15 1234 QA1AA 59 JN45 QE7BB 57 jn55ab",
         "QE7BB|20240615|1234|23cm||FT8|59|57|QA1AA|JN55AB|59 JN45|57 jn55ab"},
        {"144 è un designatore", "QSO: 144 FM 2024-06-15 1234 QA1AA 59 001 QE7BB 59 002",
         "QE7BB|20240615|1234|2m||FM|59|59|QA1AA||59 001|59 002"},
        {"kHz su VHF", "QSO: 144300 RY 2024-06-15 1234 QA1AA 599 JN45 QE7BB 599 JJ00",
         "QE7BB|20240615|1234|2m|144.300|RTTY|599|599|QA1AA|JJ00|599 JN45|599 JJ00"},
        {"modo sconosciuto resta", "QSO: 14025 usb 2024-01-15 1234 QA1AA 59 001 QE7BB 59 015",
         "QE7BB|20240115|1234|20m|14.025|USB|59|59|QA1AA||59 001|59 015"},
        {"colonna del trasmettitore", "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015 1",
         "QE7BB|20240115|1234|20m|14.025|CW|599|599|QA1AA||599 001|599 015"},
        {"colonna del trasmettitore, scambio corto", "QSO: 14025 CW 2024-01-15 1234 QA1AA 14 QE7BB 15 0",
         "QE7BB|20240115|1234|20m|14.025|CW|14|15|QA1AA||14|15"},
        {"scambio senza rapporto", "QSO: 14025 CW 2024-01-15 1234 QA1AA QE7BB",
         "QE7BB|20240115|1234|20m|14.025|CW|59|59|QA1AA|||"},
        {"dispari: il nominativo è il token 6", "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 QE7BB 599 015",
         "QE7BB|20240115|1234|20m|14.025|CW|599|599|QA1AA||599|599"},
        {"dispari senza lettera", "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015 12", ""},
        {"nominativo a forma di locatore", "QSO: 14025 CW 2024-01-15 1234 QA1AA 59 JN45 59", ""},
        {"nominativo troppo corto", "QSO: 14025 CW 2024-01-15 1234 QA1AA 59 AB 59", ""},
        {"troppo pochi token", "QSO: 14025 CW 2024-01-15 1234 QA1AA", ""},
        {"frequenza non numerica", "QSO: abc CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015",
         "QE7BB|20240115|1234|||CW|599|599|QA1AA||599 001|599 015"},
        {"riga vuota", "QSO:", ""},
    };
    for (const Caso& c : casi) {
        const QsoList l = leggi_cabrillo_testo(QString::fromUtf8(c.riga));
        if (*c.atteso == 0) {
            EXPECT_TRUE(l.isEmpty()) << c.nome;
            continue;
        }
        ASSERT_EQ(l.size(), 1) << c.nome;
        const QsoRecord& r = *l[0];
        const QStringList nomi = {"call", "qso_date", "time_on", "band", "freq", "mode", "rst_sent",
                                  "rst_rcvd", "station_callsign", "gridsquare", "stx_string", "srx_string"};
        QStringList v;
        for (const QString& n : nomi) v << r.get(n);
        EXPECT_EQ(v.join(u'|'), QString::fromUtf8(c.atteso)) << c.nome;
        // The record's fields in the fixed order; optional ones only when present.
        EXPECT_EQ(r.nomi().mid(0, 9), nomi.mid(0, 9)) << c.nome;
        EXPECT_EQ(r.contiene(u"gridsquare"), !r.get(u"gridsquare").isEmpty()) << c.nome;
    }
}

TEST(CabrilloLettura, FileConCrLfByteNonUtf8EIntestazioneTardiva) {
    QTemporaryDir dir;
    QByteArray b = "START-OF-LOG: 3.0\r\n"
                   "QSO: 14025 CW 2024-01-15 1234 qe7zz 599 001 QA1AA 599 015\r\n"
                   "X-NOTE: caf\xe9 \xff\r\n"
                   "callsign: qe7bb \r\n"
                   "  QSO: 21025 CW 2024-01-15 1300 QE7ZZ 599 002 QA1\xffXY 599 016  \r\n"
                   "QSO: garbage\r\n"
                   "QSO: 28025 CW 2024-01-15 1400 QE7ZZ 599 003 QE2CC 599 017\rEND-OF-LOG:\r\n";
    const QString path = scrivi(dir.filePath("mix.cbr"), b);
    const QsoList l = leggi_adif(path);  // the merge window's reader reaches the Cabrillo one
    ASSERT_EQ(test::chiamate(l), QStringList({"QA1AA", "QA1XY", "QE2CC"}));
    EXPECT_EQ(l[0]->get(u"station_callsign"), QStringLiteral("QE7ZZ"));
    EXPECT_EQ(l[1]->get(u"station_callsign"), QStringLiteral("QE7BB"));
    EXPECT_EQ(l[2]->get(u"band"), QStringLiteral("10m"));
    EXPECT_EQ(l[2]->get(u"srx_string"), QStringLiteral("599 017"));

    EXPECT_THROW(_leggi_cabrillo(dir.filePath("manca.cbr")), ErroreZok);
    EXPECT_THROW(leggi_adif(dir.filePath("manca.log")), ErroreZok);
}

TEST(CabrilloLettura, FileMalformati) {
    // Whatever the input, the reader answers records or none and never throws.
    const QByteArray casi[] = {
        QByteArray(),
        QByteArray("\0\0\0QSO:\0 1 2 3 4 5 6", 20),
        QByteArray("QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599"),  // odd, token 7 missing
        QByteArray("QSO: 99999999999999999999 CW 2024 1234 QA1AA 599 001 QE7BB 599 015"),
        QByteArray("QSO:\t14025\tCW\t2024-01-15\t1234\tQA1AA\t599\t001\tQE7BB\t599\t015"),
        QByteArray(100000, 'Q'),
        QByteArray("CALLSIGN:\nCALLSIGN\nQSO: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"),
    };
    int letti = 0;
    for (const QByteArray& b : casi) {
        QsoList l;
        EXPECT_NO_THROW(l = leggi_cabrillo_testo(decodifica_utf8_ignora(b)));
        letti += int(l.size());
    }
    // The over-long frequency and the tab-separated line; the 17-token line is
    // odd and its token 6, "7", holds no letter.
    EXPECT_EQ(letti, 2);
}

TEST(CabrilloGiroCompleto, LeggiScriviRileggi) {
    const QString testo = QStringLiteral(
        "START-OF-LOG: 3.0\nCALLSIGN: QA1AA\n"
        "QSO: 14025 CW 2024-01-15 1234 QA1AA 599 001 QE7BB 599 015\n"
        "QSO: 144300 PH 2024-06-15 1500 QA1AA 59 JN45 QE7CC 57 JN55AB\n"
        "QSO: 432 FM 2024-06-15 1510 QA1AA 59 002 QE7DD 59 033\n"
        "QSO: 7010 RY 2024-01-15 1300 QA1AA 599 14 QE7EE 599 15 1\nEND-OF-LOG:\n");
    const QsoList prima = leggi_cabrillo_testo(testo);
    ASSERT_EQ(prima.size(), 4);
    const QsoList dopo = leggi_cabrillo_testo(QString::fromLatin1(cabrillo_bytes(prima, IntestazioneCabrillo{})));
    ASSERT_EQ(dopo.size(), prima.size());
    for (qsizetype i = 0; i < prima.size(); ++i)
        for (const char* n : {"call", "band", "mode", "rst_sent", "rst_rcvd", "stx_string", "srx_string", "gridsquare",
                              "qso_date", "time_on", "station_callsign"})
            EXPECT_EQ(dopo[i]->get(QString::fromLatin1(n)), prima[i]->get(QString::fromLatin1(n))) << i << " " << n;
}
