#pragma once
// The QSL label PDF: each label (a group of QSOs of one call) drawn at its
// place on the label sheets, every text inside its label and clear of the
// others. Needs a QGuiApplication (fonts).

#include "qsl/qsl_etichette.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zok {

struct OpzioniEtichette {
    LabelFormat formato;  // as printed (formato_effettivo)
    QString stazione;     // own call; "STATION" when empty
    QString primario = QStringLiteral("#1A365D");
    bool bordo = true, lotw_eqsl = true, country = true, colori = true;
    QString messaggio;
};

// Where the rows of a label go: baselines in mm from the label's top, in a
// design space of `larghezza` x `altezza` mm drawn `scala` times its size
// (1, unless the label is too low for its QSO lines at the standard sizes,
// which then is drawn smaller as a whole). A row keeps its standard place
// unless the one above would run into it; the bottom row (LoTW/eQSL marks,
// message) may then move down, never out of the label.
struct PianoEtichetta {
    double scala = 1;
    double larghezza = 0, altezza = 0;
    double stazione = 0, conferma = 0, call = 0, loc = 0, fondo = 0;
    QList<double> righe;   // the QSO lines
    QList<double> regole;  // the rule above each QSO line but the first
    bool entra = false;    // the rows fit the design space
};
PianoEtichetta piano_etichetta(const LabelFormat& f, int righe_qso);
// How many QSO lines a label of the format holds (1 to 3): a low label holds
// fewer, and a station's further QSOs go on its next label.
int qso_per_etichetta(const LabelFormat& f);

// The PDF's bytes; empty with the reason in `errore` on failure.
QByteArray pdf_etichette(const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset, QString* errore);
// Writes the PDF to `path` (atomically); false with the reason on failure.
bool _genera_pdf(const QString& path, const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset,
                 QString* errore);

}  // namespace zok
