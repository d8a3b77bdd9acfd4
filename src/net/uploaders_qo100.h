#pragma once
// The QO-100 DX Club QSO interface: which QSOs qualify, and one QSO as JSON.

#include <QString>

#include "net/uploaders_comune.h"

namespace zok {

class QO100Uploader {
public:
    static inline const QString PERCORSO = QStringLiteral("/api/qso");
    static constexpr int TIMEOUT_MS = 15000;

    // No network traffic here. `base` replaces the service address (empty: the
    // setting "qo100_url", else the real service).
    QO100Uploader(const QString& api_key, const QString& station_callsign, const QString& my_gridsquare = {},
                  const QString& base = {}, ClientHttp* http = nullptr);

    QString URL() const { return base + PERCORSO; }
    // The satellite QSOs (QO-100 by name, or any with prop_mode SAT), in order.
    static QsoList _filtra_qo100(const QsoList& qsos);
    EsitoServizio upload_qso(const QsoRecord& qso);
    QByteArray corpo(const QsoRecord& qso) const;
    // The reasons of a refusal's JSON body ({"errors": [...]}) joined by "; ";
    // empty when the body holds none.
    static QString motivi_qo100(const QByteArray& corpo);

    QString api_key;
    QString station_callsign;
    QString my_gridsquare;
    QString base;
    int timeout_prova_ms = 0;

private:
    ClientHttp* m_http;
};

}  // namespace zok
