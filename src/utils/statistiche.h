#pragma once
// Log statistics, and the rules by which one QSO field is shown in a report cell.

#include "utils/mappa_ordinata.h"
#include "utils/qso_record.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

namespace zok {

// What the log holds of one country (trimmed, upper case).
struct CountryDetail {
    int qso = 0;
    QSet<QString> bande;  // non-empty bands seen with it (trimmed, upper case)
    QSet<QString> modi;   // non-empty modes seen with it
    int lotw = 0;         // its QSOs confirmed on LoTW
    int eqsl = 0;         // and on eQSL
    QString continente;   // the continent of its last QSO in list order
};

// The maps keep the order in which their keys were first met in the list.
struct LogStatistics {
    int totale = 0;
    int dxcc = 0;   // distinct non-empty countries (trimmed, upper case)
    int bande = 0;  // distinct non-empty bands (trimmed, upper case)
    int lotw_confermati = 0;
    int eqsl_confermati = 0;
    // The rest is filled by calcola_statistiche only, not by the table's pass.
    int modi_distinti = 0;
    MappaOrdinata<CountryDetail> dxcc_dettaglio;
    MappaOrdinata<int> ripartizione_modi;
    MappaOrdinata<int> ripartizione_continenti;  // every QSO once: "EU" ... "AN", "Altri"
    MappaOrdinata<int> ripartizione_bande;
};

// The whole statistics of a list, in one pass.
LogStatistics calcola_statistiche(const QsoList& qsos);

// The continent of a QSO: its cont when one of EU, NA, SA, AS, AF, OC, else
// the continent table's entry for its country, else "Altri".
QString continente_qso(const QsoRecord& q);
// The continent column of the CSV and Excel exports: as above, but empty in
// place of "Altri".
QString continente_export(const QsoRecord& q);

// The country with the US state: "USA (ST)" for the United States (just
// "USA" without a state), any other country trimmed in its own case.
QString _country_con_stato(const QsoRecord& q);

// The text of a report cell for a column tag (QSO_DATE, TIME_ON, CALL, ...).
// With `per_pdf` the text is paragraph markup (line break, coloured and bold
// notes, QSO text escaped); without it plain text, nothing escaped.
QString _formatta_valore(const QString& tag, const QsoRecord& q, bool per_pdf = true);
// The same with the tag prepared once, for many records.
struct FormatoColonna {
    enum { ALTRO, DATA, ORA, NOME, BANDA, MODO, MAIUSCOLO, PAESE, LOTW, EQSL };
    int tipo;
    CampoId id;
};
FormatoColonna prepara_formato(const QString& tag);
QString _formatta_valore(const FormatoColonna& f, const QsoRecord& q, bool per_pdf);

// What a table refresh needs of a list, gathered in one pass: the statistics,
// the fields present and, with `con_liste`, the distinct bands, modes and
// satellites of SAT QSOs (trimmed, upper case, sorted).
struct PanoramicaLista {
    LogStatistics stat;
    QSet<QString> campi;
    QStringList bande, modi, satelliti_sat;
};
PanoramicaLista panoramica(const QsoList& qsos, bool con_liste);

// The same gathered record by record, so that a pass that reads the records
// for another reason (a search) collects it while they are at hand. The
// records must not change until fine().
class RaccoltaPanoramica {
public:
    explicit RaccoltaPanoramica(bool con_liste);
    ~RaccoltaPanoramica();
    void aggiungi(const QsoRecord& q);
    PanoramicaLista fine();

private:
    struct Stato;
    std::unique_ptr<Stato> m;
};

// LoTW: received "Y" or "V", or no received flag but a real receipt date.
bool confermato_lotw(const QsoRecord& q);
// eQSL: received "Y", or no received flag but a real receipt date.
bool confermato_eqsl(const QsoRecord& q);
// The same rules on the field values.
bool conferma_lotw(QStringView rcvd, QStringView data);
bool conferma_eqsl(QStringView rcvd, QStringView data);

// The text trimmed and in upper case; `appoggio` receives a copy only when the
// text needs changing, so most values come back as views into the record.
QStringView maiuscolo_pulito(QStringView v, QString& appoggio);

// Lower-case names of every field that holds a non-blank value in at least one record.
QSet<QString> campi_presenti(const QsoList& qsos);

// Whether prop_mode, in upper case, is exactly "SAT".
bool e_prop_sat(QStringView prop);

// Distinct non-empty values of a field (trimmed, upper case), sorted as text.
// With `solo_sat`, only records whose prop_mode is exactly "SAT" count.
QStringList valori_distinti(const QsoList& qsos, CampoId campo, bool solo_sat = false);

}  // namespace zok
