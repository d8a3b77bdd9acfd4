#pragma once
// A repetitive log, for a benchmark whose point is repetition: 260 distinct
// calls, one country, one grid square. Every other benchmark runs on the log
// of real shape of log_realistico.h.

#include "utils/qso_record.h"

#include <QDate>
#include <QString>

#if defined(ZOK_BENCH)
#include <benchmark/benchmark.h>
#endif

namespace zok::bench {

#if defined(ZOK_BENCH)
inline const bool contesto_log_generato = [] {
    benchmark::AddCustomContext("log_ripetitivo", "bench/log_generato.h: 260 nominativi, un paese, un locatore");
    return true;
}();
#endif

// About 15 fields and 240 bytes a record.
inline QsoList log_generato(int n, bool per_giorno = false) {
    QsoList out;
    out.reserve(n);
    static const char* bande[] = {"20m", "40m", "15m", "10m", "80m", "2m"};
    static const char* modi[] = {"SSB", "CW", "FT8", "FT4", "RTTY"};
    for (int i = 0; i < n; ++i) {
        QsoPtr q = nuovo_qso();
        q->set(u"call", QStringLiteral("IK%1AB%2").arg(i % 10).arg(QChar('A' + i % 26)));
        // Dates spread over the year, or 200 QSOs a day over the years.
        if (per_giorno)
            q->set(u"qso_date", QDate(2015, 1, 1).addDays(i / 200).toString(QStringLiteral("yyyyMMdd")));
        else
            q->set(u"qso_date", QStringLiteral("2024%1%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')));
        q->set(u"time_on", QStringLiteral("%1%2%3").arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).arg(i % 59, 2, 10, QChar('0')));
        q->set(u"band", QString::fromLatin1(bande[i % 6]));
        q->set(u"mode", QString::fromLatin1(modi[i % 5]));
        q->set(u"freq", QStringLiteral("14.%1").arg(i % 1000, 3, 10, QChar('0')));
        q->set(u"rst_sent", QStringLiteral("59"));
        q->set(u"rst_rcvd", QStringLiteral("57"));
        q->set(u"name", QStringLiteral("Operator %1").arg(i % 997));
        q->set(u"qth", QStringLiteral("Città %1").arg(i % 311));
        q->set(u"gridsquare", QStringLiteral("JN%1%2").arg(40 + i % 10).arg("ab"));
        q->set(u"country", QStringLiteral("Italy"));
        q->set(u"dxcc", QStringLiteral("248"));
        q->set(u"station_callsign", QStringLiteral("IU1ZZZ"));
        q->set(u"comment", QStringLiteral("tnx qso 73"));
        out.append(q);
    }
    return out;
}

}  // namespace zok::bench
