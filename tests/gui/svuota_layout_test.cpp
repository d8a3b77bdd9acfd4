// Emptying a layout that is rebuilt in place (chip rows, property boxes).
#include "gui/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zok;

TEST(SvuotaLayout, NascondeSubitoECancellaDopoAncheNeiLayoutInterni) {
    QWidget finestra;
    auto* v = new QVBoxLayout(&finestra);
    QPointer<QLabel> fuori = new QLabel(QStringLiteral("a"), &finestra);
    v->addWidget(fuori);
    auto* riga = new QHBoxLayout;
    QPointer<QLabel> dentro = new QLabel(QStringLiteral("b"), &finestra);
    riga->addWidget(dentro);
    v->addLayout(riga);
    finestra.show();
    ASSERT_TRUE(fuori->isVisible());

    svuota_layout(v);
    EXPECT_EQ(v->count(), 0);
    // Gone from sight at once: a widget left over until its deletion would be
    // painted at its old place, over the rebuilt row.
    ASSERT_TRUE(fuori && dentro);
    EXPECT_FALSE(fuori->isVisible());
    EXPECT_FALSE(dentro->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fuori);
    EXPECT_FALSE(dentro);
    svuota_layout(nullptr);  // nothing to do
}
