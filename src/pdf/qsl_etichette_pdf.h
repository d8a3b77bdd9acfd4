#pragma once
// The QSL label PDF: each label (a group of QSOs of one call) drawn at its
// place on the label sheets. Needs a QGuiApplication (fonts).

#include "utils/qsl_etichette.h"

#include <QByteArray>
#include <QString>

namespace zok {

struct OpzioniEtichette {
    LabelFormat formato;  // as printed (formato_effettivo)
    QString stazione;     // own call; "STATION" when empty
    QString primario = QStringLiteral("#1A365D");
    bool bordo = true, lotw_eqsl = true, country = true, colori = true;
    QString messaggio;
};

// The PDF's bytes; empty with the reason in `errore` on failure.
QByteArray pdf_etichette(const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset, QString* errore);
// Writes the PDF to `path` (atomically); false with the reason on failure.
bool _genera_pdf(const QString& path, const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset,
                 QString* errore);

}  // namespace zok
