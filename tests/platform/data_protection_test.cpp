#include "platform/data_protection.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zok;
using zok::test::CartellaTemp;

TEST(ProtezioneDati, AndataERitornoConChiaveCreataAlPrimoUso) {
    CartellaTemp tmp;
    const QString chiave = percorso_chiave_protezione();
    EXPECT_TRUE(chiave.startsWith(tmp.shell.cartella_appdata()));
    EXPECT_FALSE(QFileInfo::exists(chiave));
    // Opening needs no key and creates none.
    EXPECT_FALSE(sproteggi_testo(QStringLiteral("zokp1:AAAA")).has_value());
    EXPECT_FALSE(QFileInfo::exists(chiave));

    const QString segreto = QStringLiteral("pässwörd ✓ 123");
    const auto p = proteggi_testo(segreto);
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(e_protetto(*p));
    EXPECT_FALSE(p->contains(segreto));
    EXPECT_EQ(sproteggi_testo(*p), segreto);
    EXPECT_NE(proteggi_testo(segreto), p);  // a fresh nonce every time

    const QFileInfo info(chiave);
    EXPECT_EQ(info.size(), 32);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(chiave).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(info.absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(sproteggi_testo(*proteggi_testo(QString())), QString());
}

TEST(ProtezioneDati, ValoriNonApribiliDannoNessunValore) {
    CartellaTemp tmp;
    const QString p = *proteggi_testo(QStringLiteral("segreto"));
    QString alterato = p;
    alterato[alterato.size() - 3] = alterato[alterato.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(sproteggi_testo(alterato).has_value());
    EXPECT_FALSE(sproteggi_testo(QStringLiteral("zokp1:non base64!")).has_value());
    EXPECT_FALSE(sproteggi_testo(QStringLiteral("zokp1:")).has_value());
    // Another user's key (here: a new one) cannot open it.
    QFile::remove(percorso_chiave_protezione());
    ASSERT_TRUE(proteggi_testo(QStringLiteral("altro")).has_value());
    EXPECT_FALSE(sproteggi_testo(p).has_value());
}

TEST(ProtezioneDati, TestoSenzaMarcatoreRestaComE) {
    CartellaTemp tmp;
    for (const char* v : {"", "chiaro", "ZOKP1:maiuscolo", " zokp1:spazio"}) {
        EXPECT_FALSE(e_protetto(QString::fromUtf8(v)));
        EXPECT_EQ(sproteggi_testo(QString::fromUtf8(v)), QString::fromUtf8(v));
    }
}

TEST(ProtezioneDati, ChiaveRovinataNonVieneMaiSostituita) {
    CartellaTemp tmp;
    ASSERT_TRUE(proteggi_testo(QStringLiteral("x")).has_value());
    const QString chiave = percorso_chiave_protezione();
    tmp.scrivi(QStringLiteral("appdata/ADIF_ZOK_protezione/chiave"), "corta");
    EXPECT_FALSE(proteggi_testo(QStringLiteral("x")).has_value());
    EXPECT_EQ(CartellaTemp::leggi(chiave), "corta");
}
