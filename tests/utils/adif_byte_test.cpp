// The log reader over bytes against the text path it replaces: the bytes
// decoded whole (decodifica_log), repaired (fix_adif), then parsed by the
// strict reader or the tolerant one. Both must give the same result, the
// error text and its position included, whole and in pieces.
#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/qso_record.h"

#include "../../bench/log_realistico.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

QString descrivi(const QsoRecord& q) {
    QString s;
    for (int i = 0; i < q.size(); ++i) s += q.nome_at(i) + u'=' + q.valore_at(i).toString() + u'|';
    return s;
}

QStringList descrivi(const QsoList& l) {
    QStringList out;
    for (const QsoPtr& q : l) out << descrivi(*q);
    return out;
}

RisultatoAdifRigoroso vecchio_rigoroso(const QByteArray& b) {
    return lettore_adif_rigoroso().leggi(fix_adif(decodifica_log(b)));
}

QsoList vecchio_sicuro(const QByteArray& b) { return leggi_adif_sicuro(fix_adif(decodifica_log(b))); }

// The byte reader alone, as leggi_log_rigoroso_byte calls it, with `pezzi`.
RisultatoAdifRigoroso nuovo_a_pezzi(const QByteArray& b, int pezzi) {
    const QString t = decodifica_log(b);
    const bool eoh_chiuso = t.contains(QLatin1String("<eoh>"), Qt::CaseInsensitive);
    return leggi_adif_rigoroso_byte({b, utf8_valido(b), !eoh_chiuso, pezzi});
}

void confronta(const QByteArray& b, const char* nome) {
    SCOPED_TRACE(nome);
    const RisultatoAdifRigoroso v = vecchio_rigoroso(b);
    const RisultatoAdifRigoroso n = leggi_log_rigoroso_byte(b);
    EXPECT_EQ(n.ok, v.ok);
    EXPECT_EQ(n.errore, v.errore);
    EXPECT_EQ(descrivi(n.record), descrivi(v.record));
    EXPECT_EQ(descrivi(n.header), descrivi(v.header));
    EXPECT_EQ(descrivi(leggi_log_sicuro_byte(b)), descrivi(vecchio_sicuro(b)));
}

struct Caso {
    const char* nome;
    QByteArray byte;
};

const QByteArray H = "<ADIF_VER:5>3.1.4\n<EOH>\n";

const std::vector<Caso>& casi() {
    static const std::vector<Caso> c = {
        {"vuoto", ""},
        {"solo header", H},
        {"un record", H + "<CALL:5>QA1AA <BAND:3>20m <EOR>\n"},
        {"senza header", "<CALL:5>QA1AA <EOR>\n<CALL:5>QA2BB <EOR>\n"},
        {"testo prima del primo tag", "log di prova\n<CALL:5>QA1AA <EOR>\n"},
        {"BOM UTF-8", "\xEF\xBB\xBF<CALL:5>QA1AA <EOR>\n"},
        {"CRLF", H + "<CALL:5>QA1AA\r\n<COMMENT:4>a\r\nb <EOR>\r\n"},
        {"minuscole e tipo", "<eoh><call:5:s>QA1AA<Band:3>20m<eor>"},
        {"nome non ASCII", H + "<N\xC3\x84ME:2>xy <CALL:5>QA1AA <EOR>\n"},
        {"valore UTF-8 contato in caratteri", H + "<NAME:6>Jos\xC3\xA9 X<CALL:5>QA1AA <EOR>\n"},
        {"carattere fuori dal piano base", H + "<NAME:3>a\xF0\x9F\x98\x80z<CALL:5>QA1AA <EOR>\n"},
        {"Windows-1252", H + "<NAME:4>Jos\xE9<QTH:3>\x80\x81\x9F<CALL:5>QA1AA <EOR>\n"},
        {"UTF-8 troncato alla fine", H + "<CALL:5>QA1AA <EOR>\n\xC3"},
        {"forma lunga non valida", H + "<NAME:2>\xC0\x80<CALL:5>QA1AA <EOR>\n"},
        {"surrogato codificato", H + "<NAME:3>\xED\xA0\x80<CALL:5>QA1AA <EOR>\n"},
        {"byte F5", H + "<NAME:1>\xF5<CALL:5>QA1AA <EOR>\n"},
        {"NUL nei valori", QByteArray(H + "<NAME:3>a", int(H.size()) + 9) + QByteArray("\0b<CALL:5>QA1AA <EOR>\n", 22)},
        {"< e > nei valori", H + "<COMMENT:7><a>b<c><CALL:5>QA1AA <EOR>\n"},
        {"<EOR> dentro un valore", H + "<COMMENT:5><EOR><CALL:5>QA1AA <EOR>\n"},
        {"lunghezza zero", H + "<NAME:0><CALL:5>QA1AA <EOR>\n"},
        {"lunghezza oltre la fine", H + "<CALL:50>QA1AA <EOR>\n"},
        {"lunghezza oltre dopo UTF-8", H + "<NAME:2>\xC3\xA9\xC3\xA9<CALL:9>QA1AA<EOR>"},
        {"lunghezza enorme", H + "<CALL:99999999999999999999>QA1AA <EOR>\n"},
        {"lunghezza non valida", H + "<CALL:5x>QA1AA <EOR>\n"},
        {"lunghezza lunga e non valida", H + "<CALL:30x>QA1AA <EOR>\n"},
        {"lunghezza mancante", H + "<CALL:>QA1AA <EOR>\n"},
        {"campo senza lunghezza", H + "<CALL>QA1AA <EOR>\n"},
        {"campo senza nome", H + "<:5>QA1AA <EOR>\n"},
        {"tag non chiuso", H + "<CALL:5>QA1AA <EOR\n<CALL:5>QA2BB <EOR>\n<BAND:3"},
        {"campo ripetuto", H + "<CALL:5>QA1AA <call:5>QA2BB <EOR>\n"},
        {"ripetuto dopo un record", H + "<CALL:5>QA1AA <EOR><CALL:5>QA2BB <BAND:3>20m<BAND:3>40m<EOR>\n"},
        {"EOH fuori posto", "<CALL:5>QA1AA <EOR>\n<EOH>\n"},
        {"due EOH", "<EOH><EOH><CALL:5>QA1AA <EOR>"},
        {"record senza EOR alla fine", H + "<CALL:5>QA1AA <EOR>\n<CALL:5>QA2BB\n"},
        {"nessun EOR", "<CALL:5>QA1AA"},
        {"errore dopo caratteri multibyte", H + "<NAME:4>\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80x<CALL>QA1AA<EOR>"},
        {"EOH non chiuso", "<ADIF_VER:5>3.1.4\n<EOH\n<CALL:5>QA1AA <EOR>\n"},
        {"EOR non chiusi", H + "<CALL:5>QA1AA <EOR\n<CALL:5>QA2BB <eor\n"},
        {"EOR non chiuso accanto a uno chiuso", H + "<CALL:5>QA1AA <EOR\n<CALL:5>QA2BB <EOR>\n"},
        {"Eor di maiuscole miste non riparato", H + "<CALL:5>QA1AA <Eor\n"},
        {"Eoh di maiuscole miste", "<Eoh\n<CALL:5>QA1AA <EOR>\n"},
        {"EOR non chiuso in un valore", H + "<COMMENT:6>x <EOR<CALL:5>QA1AA <EOR\n"},
        {"nomi di header tra i campi", H + "<PROGRAMID:3>abc<CALL:5>QA1AA<APPDEF:1>x<EOR>"},
        {"V di LoTW nel lettore tollerante", H + "<CALL:5>QA1AA<LOTW_QSL_RCVD:1>V<CALL:5>QA1AA<EOR>"},
        {"testo dopo l'ultimo EOR", H + "<CALL:5>QA1AA <EOR>\nfine del log\n"},
        {"marchio tronco alla fine", H + "<CALL:5>QA1AA <EOR>\n<eo"},
    };
    return c;
}

}  // namespace

TEST(AdifByte, OgniCasoComeIlTestoDecodificatoERiparato) {
    for (const Caso& c : casi()) confronta(c.byte, c.nome);
}

TEST(AdifByte, APezziComeIntero) {
    // Every case also in the pieces of a large log: three records each, so
    // that pieces start in the middle of the text.
    for (const Caso& c : casi()) {
        SCOPED_TRACE(c.nome);
        const QByteArray b = c.byte + "<CALL:5>QA3CC <EOR>\n<CALL:5>QA4DD<EOR>" + c.byte + "<CALL:3>Q5E<EOR>";
        const RisultatoAdifRigoroso intero = nuovo_a_pezzi(b, 1);
        for (int pezzi : {2, 3, 7}) {
            const RisultatoAdifRigoroso r = nuovo_a_pezzi(b, pezzi);
            EXPECT_EQ(r.ok, intero.ok);
            EXPECT_EQ(r.errore, intero.errore);
            EXPECT_EQ(descrivi(r.record), descrivi(intero.record));
            EXPECT_EQ(descrivi(r.header), descrivi(intero.header));
        }
    }
}

TEST(AdifByte, ValoriDecodificatiComeAttesi) {
    // What the comparison alone would not show: the values themselves.
    const QsoList q = leggi_log_sicuro_byte(H + "<NAME:4>Jos\xE9<CALL:5>QA1AA <EOR>\n");
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0]->get(u"name"), QString::fromUtf8("José"));
    const QsoList e = leggi_log_sicuro_byte(H + "<NAME:3>a\xF0\x9F\x98\x80z<CALL:5>QA1AA <EOR>\n");
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0]->get(u"name"), QString::fromUtf8("a\xF0\x9F\x98\x80z"));
    const RisultatoAdifRigoroso r = leggi_log_rigoroso_byte(H + "<NAME:2>\xC3\xA9\xC3\xA9<CALL>QA1AA<EOR>");
    EXPECT_FALSE(r.ok);
    // Counted in characters of the text, not bytes: the tag starts at 34.
    EXPECT_EQ(r.errore.toStdString(), "Campo senza lunghezza (carattere 34)");
}

TEST(AdifByte, LogRealisticoComeIlTesto) {
    // A log of real shape (non-ASCII names and QTHs, 15 to 25 fields), large
    // enough to be read in pieces, written and read back both ways.
    const QsoList log = bench::log_realistico(30000);
    QByteArray b = adif_bytes(log);
    const RisultatoAdifRigoroso v = vecchio_rigoroso(b);
    ASSERT_TRUE(v.ok);
    for (int pezzi : {1, 4}) {
        const RisultatoAdifRigoroso n = nuovo_a_pezzi(b, pezzi);
        ASSERT_TRUE(n.ok) << n.errore.toStdString();
        EXPECT_EQ(descrivi(n.record), descrivi(v.record));
    }
    EXPECT_EQ(descrivi(leggi_log_rigoroso_byte(b).record), descrivi(log));
    // The same log as Windows-1252 (one byte not UTF-8 makes it so).
    b.append("\xE9");
    EXPECT_EQ(descrivi(leggi_log_sicuro_byte(b)), descrivi(vecchio_sicuro(b)));
}
