// The QSL card PDF: 1,000 QSOs four to a sheet (target: under 3 s), with
// and without a background image.
#include "qsl/qsl_card_pdf.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "principale_qt.h"

using namespace zok;
using namespace zok::qsl;

namespace {

QsoList qso_generati(int n) {
    QsoList l;
    l.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", QStringLiteral("IK%1ABC").arg(i % 1000));
        q->set(u"qso_date", QStringLiteral("2024%1%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')));
        q->set(u"time_on", QStringLiteral("1234"));
        q->set(u"band", QStringLiteral("20m"));
        q->set(u"mode", QStringLiteral("SSB"));
        q->set(u"rst_sent", QStringLiteral("59"));
        q->set(u"name", QStringLiteral("Operatore %1").arg(i));
        q->set(u"gridsquare", QStringLiteral("JN61fw"));
        l << q;
    }
    return l;
}

QList<CardElement> card_piena() {
    QList<CardElement> out;
    int n = 0;
    for (const CampoCard& c : CAMPI()) out << nuovo_elemento(c.chiave, n++);
    out[2].align = QStringLiteral("center");
    out[3].align = QStringLiteral("right");
    return out;
}

void BM_Card4per(benchmark::State& s) {
    const QsoList l = qso_generati(int(s.range(0)));
    const QList<CardElement> el = card_piena();
    QTemporaryDir dir;
    std::optional<QString> sfondo;
    if (s.range(1)) {
        QImage img(1400, 900, QImage::Format_RGB32);
        img.fill(QColor(200, 220, 255));
        sfondo = dir.filePath(QStringLiteral("sfondo.jpg"));
        img.save(*sfondo);
    }
    for (auto _ : s) {
        QString err;
        const QByteArray pdf = genera_pdf_card(el, sfondo, l, QStringLiteral("IZ1ZZZ"), LayoutCard::QuattroPerFoglio, &err);
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_Card4per)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QGuiApplication>(argc, argv); }
