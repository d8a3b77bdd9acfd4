#pragma once
// Alignment of the log with the LoTW confirmation report: the alignable
// fields, the write policies, the match key, the comparison and the writing.
// No window; the alignment window previews and applies through these.

#include "utils/qso_record.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace zok::lotw_align {

struct CampoLotw {
    const char* campo;
    const char* etichetta;  // shown in Italian in both languages
    const char* politica;   // default policy
};

// The alignable fields, in their display order.
extern const QList<CampoLotw> CAMPI_LOTW;
// The three write policies: "overwrite", "fill", "skip".
extern const QStringList _POLITICHE;

struct RigaBanda {
    double da;
    double a;
    const char* banda;
};
// MHz ranges, both edges included, searched in order; upper-case band names.
extern const QList<RigaBanda> _FREQ_RANGES;

using Politiche = QHash<QString, QString>;  // field -> policy

Politiche politiche_default();
QStringList campi_default();  // the fields whose default policy is not skip

// The parts of the match key.
QString _norm_modo(const QString& modo, const QString& submode);
QString _banda_da_freq(const QString& freq);  // MHz, decimal comma allowed; empty when no row holds it
QString _banda(const QsoRecord& qso);
bool _date_vicine(const QString& d1, const QString& d2, int tolleranza_giorni = 1);
// The day number of a YYYYMMDD text, none when it is not one.
std::optional<qint64> _giorno(const QString& data);

struct Chiave {
    QString call;
    QString data;
    QString banda;
    QString modo;
};
// Each field under its lower-case name, else (when that is empty) its
// upper-case one.
QString _campo(const QsoRecord& qso, const char* nome);
Chiave _chiave(const QsoRecord& qso);

// A field name resolved once to its interned ids, lower and upper case, for
// the hot loops (a name no record holds reads as empty).
struct NomeRisolto {
    CampoId basso = 0, alto = 0;
    bool ha_basso = false, ha_alto = false;
    static NomeRisolto di(const QString& nome);
    QStringView leggi(const QsoRecord& q) const;
};
// The key with the names of its five fields resolved once.
class LettoreChiave {
public:
    LettoreChiave();
    Chiave chiave(const QsoRecord& q) const;
    std::optional<qint64> giorno(QStringView data) const;

private:
    NomeRisolto m_call, m_data, m_banda, m_freq, m_modo, m_sub;
};

// The log by call, date, band and mode, for finding the log QSOs a
// downloaded record matches (QSOs without call or date are left out). Each
// search looks at the QSOs of its own call, band and mode around its own day
// only, so a call worked thousands of times costs no more than any other.
class IndiceAbbinamento {
public:
    struct Voce {
        QsoPtr qso;
    };
    using Trovati = QVarLengthArray<const Voce*, 4>;

    IndiceAbbinamento(const QsoList& log, const LettoreChiave& lettore);
    // The QSOs with the key's call, date, band and mode; when there are none,
    // those with its call, band and mode a day apart at most. Both in log order.
    Trovati abbinati(const Chiave& k) const;

private:
    LettoreChiave m_lettore;
    std::vector<Voce> m_voci;  // in log order
    // Hashes of (call, date, band, mode) and of (call, band, mode); a
    // candidate's key is read again to confirm it.
    std::vector<std::pair<std::uint64_t, int>> m_esatti;  // (hash, place), sorted
    struct PerGiorno {
        std::uint64_t gruppo;
        qint64 giorno;
        int posto;
        auto operator<=>(const PerGiorno&) const = default;
    };
    std::vector<PerGiorno> m_per_giorno;  // the QSOs whose date reads as a day, sorted
};

// The log's value of a field, trimmed.
QString _valore_locale(const QsoRecord& qso, const QString& campo);
// The value to write, or none.
std::optional<QString> _decidi(const QString& vecchio, const QString& nuovo, const QString& politica);

// One row of the change list.
struct AlignmentChange {
    QsoPtr qso;  // the log's own record
    QString call, data, banda;  // of the LoTW record's key
    QString campo;
    QString old;
    QString nuovo;
};

struct AlignmentStats {
    int match = 0;        // distinct log QSOs matched
    int modifiche = 0;    // rows of the change list
    int senza_match = 0;  // LoTW records that matched nothing
    QList<QPair<QString, int>> per_campo;  // in the order each field first got a row
};

struct Allineamento {
    QList<AlignmentChange> diff;
    AlignmentStats stats;
};

// Compares; changes nothing.
Allineamento calcola_allineamento(const QsoList& app_qsos, const QsoList& scaricati, const QStringList& campi,
                                  const Politiche& politiche);
// Writes each row's new value in order; the number of rows.
int applica_allineamento(const QList<AlignmentChange>& diff);

// One preview line: call in 9, band in 4, field in 10 characters (code
// points, left-aligned, longer texts kept whole), then 'old' → 'new'.
QString riga_anteprima(const AlignmentChange& c);
// The first `massimo` lines, then the "and n more" line when there are more.
QString testo_anteprima(const QList<AlignmentChange>& diff, int massimo = 400);
// The per-field counts as "field:count" joined by two blanks.
QString riepilogo_per_campo(const AlignmentStats& s);

// The records of a LoTW report (field names in lower case); none when the
// text is blank or the ADIF reader refuses it.
QsoList parse_lotw_adif(const QString& testo);

}  // namespace zok::lotw_align
