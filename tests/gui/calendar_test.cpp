// The calendar picker: month view, stepping, the date it writes, both languages.
#include "config.h"
#include "gui/widgets.h"
#include "platform/clock.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Lingua {
    explicit Lingua(const char* l) { imposta_lingua(QString::fromLatin1(l)); }
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

QString titolo(CalendarPopup* c) { return c->findChild<QLabel*>(QStringLiteral("lbl_mese"))->text(); }

// Grid cells before day 1 and the number of week lines.
std::pair<int, int> forma_mese(CalendarPopup* c) {
    auto* g = c->findChild<QGridLayout*>();
    int vuoti = 0, righe = 0;
    for (int r = 1; r < g->rowCount(); ++r) {
        bool qualcosa = false;
        for (int k = 0; k < 7; ++k) {
            QLayoutItem* it = g->itemAtPosition(r, k);
            if (!it) continue;
            qualcosa = true;
            if (!qobject_cast<QPushButton*>(it->widget())) ++vuoti;
        }
        if (qualcosa) ++righe;
    }
    return {vuoti, righe};
}

}  // namespace

TEST(Calendario, SceltaDelGiornoScriveLaDataEChiude) {
    QLineEdit entry;
    entry.setText(QStringLiteral("testo vecchio"));
    QPointer<CalendarPopup> c = new CalendarPopup(nullptr, &entry, QDate(2024, 3, 20));
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->isModal());
    EXPECT_EQ(titolo(c), QStringLiteral("Mar 2024"));
    c->findChild<QPushButton*>(QStringLiteral("giorno_5"))->click();
    EXPECT_EQ(entry.text(), QStringLiteral("05/03/2024"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull());
}

TEST(Calendario, ChiudiNonScrive) {
    QLineEdit entry;
    entry.setText(QStringLiteral("01/01/2020"));
    auto* c = new CalendarPopup(nullptr, &entry, QDate(2024, 3, 1));
    c->findChild<QPushButton*>(QStringLiteral("btn_chiudi"))->click();
    EXPECT_EQ(entry.text(), QStringLiteral("01/01/2020"));
}

TEST(Calendario, PassiDiMeseACavalloDellAnno) {
    QLineEdit entry;
    auto* c = new CalendarPopup(nullptr, &entry, QDate(2025, 1, 10));
    c->findChild<QPushButton*>(QStringLiteral("btn_prec"))->click();
    EXPECT_EQ(std::make_pair(c->anno(), c->mese()), std::make_pair(2024, 12));
    EXPECT_EQ(titolo(c), QStringLiteral("Dic 2024"));
    c->findChild<QPushButton*>(QStringLiteral("btn_succ"))->click();
    EXPECT_EQ(std::make_pair(c->anno(), c->mese()), std::make_pair(2025, 1));
    c->close();
}

TEST(Calendario, FormaDelMese) {
    QLineEdit entry;
    // September 2024 begins on a Sunday; February 2021 begins on a Monday.
    auto* c = new CalendarPopup(nullptr, &entry, QDate(2024, 9, 1));
    EXPECT_EQ(forma_mese(c), std::make_pair(6, 6));
    c->close();
    c = new CalendarPopup(nullptr, &entry, QDate(2021, 2, 1));
    EXPECT_EQ(forma_mese(c), std::make_pair(0, 4));
    c->close();
}

TEST(Calendario, InIngleseMesiEGiorni) {
    Lingua en("EN");
    QLineEdit entry;
    auto* c = new CalendarPopup(nullptr, &entry, QDate(2024, 5, 1));
    EXPECT_EQ(titolo(c), QStringLiteral("May 2024"));
    QStringList giorni;
    for (int k = 0; k < 7; ++k) giorni << c->findChild<QLabel*>(QStringLiteral("lbl_giorno_%1").arg(k))->text();
    EXPECT_EQ(giorni, (QStringList{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"}));
    c->close();
}

TEST(Calendario, OggiEvidenziatoSoloNelSuoMese) {
    OrologioFisso ora(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
    imposta_orologio(&ora);
    QLineEdit entry;
    auto* c = new CalendarPopup(nullptr, &entry);
    EXPECT_EQ(std::make_pair(c->anno(), c->mese()), std::make_pair(2024, 3));
    const QDate oggi = adesso_locale().date();
    EXPECT_TRUE(c->findChild<QPushButton*>(QStringLiteral("giorno_%1").arg(oggi.day()))->property("oggi").toBool());
    c->_next_month();
    for (auto* b : c->findChildren<QPushButton*>()) EXPECT_FALSE(b->property("oggi").toBool());
    c->close();
    imposta_orologio(nullptr);
}
