#include "awards/awards.h"
#include "awards/was_status.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

AwardCell cella(int w, int l, int e, int p) { return AwardCell{w, std::uint8_t(l), std::uint8_t(e), std::uint8_t(p)}; }

}  // namespace

TEST(AwardCella, StatoEConfermaPerOgniCombinazione) {
    struct Caso {
        AwardCell c;
        AwardStatus libero, ufficiale;
        bool confermata;
    };
    const Caso casi[] = {
        {cella(0, 0, 0, 0), AwardStatus::none, AwardStatus::none, false},
        {cella(3, 0, 0, 0), AwardStatus::work, AwardStatus::work, false},
        {cella(2, 1, 0, 1), AwardStatus::lotw, AwardStatus::lotw, true},
        {cella(1, 1, 1, 0), AwardStatus::lotw, AwardStatus::lotw, true},
        {cella(1, 0, 0, 1), AwardStatus::paper, AwardStatus::paper, true},
        {cella(1, 0, 1, 1), AwardStatus::paper, AwardStatus::paper, true},
        {cella(4, 0, 1, 0), AwardStatus::eqsl, AwardStatus::work, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.c.w * 1000 + c.c.l * 100 + c.c.e * 10 + c.c.p);
        EXPECT_EQ(cell_status(c.c, false), c.libero);
        EXPECT_EQ(cell_status(c.c, true), c.ufficiale);
        EXPECT_EQ(arrl_ok(c.c), c.confermata);
    }
    EXPECT_EQ(cell_status(nullptr, false), AwardStatus::none);
    EXPECT_FALSE(arrl_ok(nullptr));
    EXPECT_EQ(status_text(AwardStatus::paper), "paper");
    EXPECT_EQ(status_da_testo(u"eqsl"), AwardStatus::eqsl);
}

TEST(AwardCella, UnioneSommaEUnisceIFlag) {
    EXPECT_EQ(any_cell({}), _newcell());
    EXPECT_EQ(cell_status(any_cell({}), false), AwardStatus::none);
    EXPECT_EQ(any_cell({cella(2, 0, 1, 0), cella(0, 0, 0, 0), cella(3, 1, 0, 0)}), cella(5, 1, 1, 0));
    AwardCell c;
    aggiungi_a_cella(c, false, true, false);
    aggiungi_a_cella(c, false, false, true);
    EXPECT_EQ(c, cella(2, 0, 1, 1));
}

TEST(AwardConferme, FlagDaiCampiMaiuscoliMaNonRipuliti) {
    struct Caso {
        const char *lotw, *eqsl, *carta;
        bool l, e, p;
        const char* livello;
    };
    const Caso casi[] = {
        {"v", "", "", true, false, false, "lotw"},   {"Y", "", "", true, false, false, "lotw"},
        {"Y ", "", "", false, false, false, "work"}, {"N", "R", "I", false, false, false, "work"},
        {"", "y", "", false, true, false, "eqsl"},   {"", "Y", "y", false, true, true, "paper"},
        {"", "", "V", false, false, false, "work"},  {"V", "Y", "Y", true, true, true, "lotw"},
        {"", "V", "", false, false, false, "work"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.lotw) + "|" + c.eqsl + "|" + c.carta);
        const QsoRecord q{{"lotw_qsl_rcvd", c.lotw}, {"eqsl_qsl_rcvd", c.eqsl}, {"qsl_rcvd", c.carta}};
        const FlagsQso f = _flags(FieldReader{}, q);
        EXPECT_EQ(f.lotw, c.l);
        EXPECT_EQ(f.eqsl, c.e);
        EXPECT_EQ(f.paper, c.p);
        EXPECT_EQ(livello_conferma(f), c.livello);
    }
}

TEST(AwardModi, GruppoDalModoSenzaRipulire) {
    struct Caso {
        const char* modo;
        const char* gruppo;
    };
    const Caso casi[] = {{"usb", "phone"}, {"SSB", "phone"}, {"C4FM", "phone"}, {"phone", "phone"}, {"AM", "phone"},
                         {" SSB", "digital"}, {"cw", "cw"}, {"CW ", "digital"}, {"", "digital"}, {"FT8", "digital"},
                         {"RTTY", "digital"}, {"\u017fsb", "phone"}};
    for (const Caso& c : casi) EXPECT_EQ(_mode_group(QString::fromUtf8(c.modo)), c.gruppo) << c.modo;
}

TEST(AwardBande, SoloLeTrediciColonneInOrdine) {
    EXPECT_EQ(BAND_ORDER.size(), 13);
    EXPECT_EQ(indice_banda(u" 20M "), BAND_ORDER.indexOf("20m"));
    EXPECT_EQ(indice_banda(u"70CM"), 12);
    for (const char* b : {"", "2190m", "630m", "4m", "1.25m", "23cm", "13cm"}) EXPECT_EQ(indice_banda(QString(b)), -1) << b;
}

TEST(AwardStati, CinquantaStatiEDxccUsa) {
    EXPECT_EQ(STATE_NAMES.size(), 50);
    EXPECT_EQ(US_STATES.front(), "AK");
    EXPECT_EQ(US_STATES.back(), "WY");
    EXPECT_FALSE(STATE_NAMES.contains("DC"));
    struct Caso {
        const char* in;
        const char* out;
    };
    const Caso casi[] = {{"291 ", "291"}, {"0291", "0291"}, {"006", "6"}, {"001", "1"}, {"075", "75"},
                         {"000", "0"},    {"6", "6"},       {"", ""},     {"12a", "12a"}, {" 110", "110"}};
    for (const Caso& c : casi) EXPECT_EQ(dxcc_normalizzato(QString(c.in)), c.out) << c.in;
}

TEST(AwardLettore, NomeEsattoPoiMaiuscoloPoiMinuscolo) {
    QsoRecord q{{"STATE", "CA"}, {"call", "k1abc"}, {"mode", ""}, {"MODE", "CW"}};
    EXPECT_EQ(_default_getter(q, "state"), "CA");
    EXPECT_EQ(_default_getter(q, "CALL"), "k1abc");
    EXPECT_EQ(_default_getter(q, "mode"), "");  // the name itself wins even when empty
    EXPECT_EQ(_default_getter(q, "dxcc"), "");
    const FieldReader veloce;
    const FieldReader lento(_default_getter);
    for (CampoAward c : {CampoAward::state, CampoAward::call, CampoAward::mode, CampoAward::dxcc})
        EXPECT_EQ(veloce(q, c).toString(), lento(q, c).toString());
}

TEST(AwardLettore, UnLettoreDelChiamanteSostituisceQuelloDiBase) {
    const QsoRecord q{{"state", "TX"}, {"dxcc", "291"}};
    const FieldReader fisso([](const QsoRecord&, const QString& nome) {
        return nome == u"state" ? QStringLiteral("ny") : QStringLiteral("291");
    });
    EXPECT_EQ(_kf_was(q)->id, "TX");
    EXPECT_EQ(_kf_was(q, fisso)->id, "NY");
}
