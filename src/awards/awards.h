#pragma once
// The award engine: ten awards (WAS, WAS250, DXCC, WAC, WAZ, VUCC, WPX, IOTA,
// USACA, WAJA) computed over a list of QSOs.
//
// For one award, `compute_award` gives an `AwardModel`: the award's entities as
// rows, the bands and the satellites as columns, one `AwardCell` per row and
// column for each mode group, the QSOs that contributed to each row, and
// totals. The engine is pure: it reads the records through a field reader,
// changes nothing and keeps nothing. The award window computes each award
// once, when it is first shown, and keeps the model; the exports
// (awards/award_export.h) and the maps read it. It may run on a worker thread
// over a list that nobody changes meanwhile.
//
// Typical use:
//     const AwardModel m = compute_award(app.qsos_caricati, "DXCC");
//     for (const AwardRow& r : m.rows)
//         for (const QString& b : m.bands)
//             cell_status(m.cella("mixed", r.id, b), strict);

#include "awards/was_status.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zok {

// --- confirmations of one QSO ---

struct FlagsQso {
    bool lotw = false;   // lotw_qsl_rcvd "V" or "Y"
    bool eqsl = false;   // eqsl_qsl_rcvd "Y"
    bool paper = false;  // qsl_rcvd "Y"
};
// The three flags of a QSO; each field is upper-cased, not trimmed.
FlagsQso _flags(const FieldReader& get, const QsoRecord& q);
// "lotw", "paper", "eqsl" or "work": the best confirmation of one QSO.
QString livello_conferma(const FlagsQso& f);

// --- export palette and texts, by status text ---

extern const QMap<QString, QString> _STAT_HTML;    // cell colours of the exports
extern const QMap<QString, QString> _STAT_LETTER;  // L P e · and none ""
extern const QMap<QString, QString> _STAT_DESC;    // legend texts
extern const QMap<QString, QString> _CONF_LABEL;   // confirmation label of a QSO (no "none")
extern const QMap<QString, int> _CONF_RANK;        // lotw 3, paper 2, eqsl 1, work 0

// --- award tables ---

// The award keys in the order of the window's selector.
extern const QStringList AWARDS;
struct AwardInfo {
    QString nome;       // full name, "Worked All States"
    QString sottotitolo;
    int target = 0;     // confirmed entities at which a view is complete
};
extern const QMap<QString, AwardInfo> AWARD_INFO;
extern const QMap<QString, QString> CONT_NAMES;  // NA SA EU AF AS OC to their Italian names
extern const QStringList WAC_CONTS;              // NA SA EU AF AS OC
extern const QStringList CQ_ZONES;               // "1" .. "40"
extern const QStringList VUCC_BANDS;             // 6m 2m 70cm
extern const QMap<QString, QString> JP_PREF;     // "01" Hokkaido .. "47" Okinawa
extern const QStringList _WPX_IGNORE;            // A M P AM LH MM BCN QRP QRPP

// --- entities ---

// The entity a QSO counts for: row id and label.
struct AwardKey {
    QString id;
    QString label;
    bool operator==(const AwardKey&) const = default;
};
// A record and a field reader give the QSO's entity, or nothing when it does
// not count for the award.
using KeyFn = std::function<std::optional<AwardKey>(const QsoRecord&, const FieldReader&)>;

std::optional<AwardKey> _kf_was(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_was250(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_dxcc(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_wac(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_waz(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_vucc(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_wpx(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_iota(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_cnty(const QsoRecord& q, const FieldReader& get = {});
std::optional<AwardKey> _kf_waja(const QsoRecord& q, const FieldReader& get = {});
// Award key to its key function.
extern const QMap<QString, KeyFn> _KEYFN;

// The entity of a QSO as views, for the engine's pass: into the record,
// into the award tables or into the key's own room; valid until the same key
// is asked again or the record changes. The key functions above are these,
// made into texts.
struct ChiaveVista {
    QStringView id;
    QStringView label;
    char16_t breve[32];          // room for a short computed id
    QString testo_id, testo_label;  // room for a longer one, and for a label
    AwardKey chiave() const { return AwardKey{id.toString(), label.toString()}; }
    // `t` as the id, kept in the key's own room.
    void id_proprio(QString t) {
        testo_id = std::move(t);
        id = testo_id;
    }
    void label_propria(QString t) {
        testo_label = std::move(t);
        label = testo_label;
    }
};
using KeyFnVista = bool (*)(const QsoRecord&, const FieldReader&, ChiaveVista&);
// A quick test that a QSO may count, on one or two fields read without
// preparing the record: false only where the key would give nothing.
using FiltroAward = bool (*)(const QsoRecord&, const FieldReader&);
struct ChiaveAward {
    KeyFnVista chiave = nullptr;
    FiltroAward filtro = nullptr;  // none: every QSO goes to the key
};
// The key of an award of AWARDS as views; no key for any other text.
ChiaveAward chiave_vista_award(const QString& kind);

// WPX prefix of a call (portable forms included), or empty text.
QString _wpx_prefix(const QString& call);
// Prefix of a call without a slash.
QString _plain_prefix(const QString& call);
// Title case: a letter that follows a letter is lower-case, every other letter
// upper-case (ST. MARY'S gives St. Mary'S).
QString titolo(const QString& testo);
// Code-point order of two texts (QString's own order compares UTF-16 units).
bool minore_per_code_point(QStringView a, QStringView b);

// --- the model ---

// One counted QSO of a row.
struct AwardStation {
    QString call;  // upper-cased, trimmed
    QString date;  // qso_date trimmed, YYYYMMDD as stored
    QString time;  // time_on trimmed
    QString band;  // lower-cased, trimmed; for a satellite QSO maybe empty or outside BAND_ORDER
    QString mode;  // upper-cased, trimmed
    QString grp;   // "phone", "cw", "digital", or "sat"
    QString conf;  // "lotw", "paper", "eqsl" or "work"
    bool operator==(const AwardStation&) const = default;
};

}  // namespace zok

// Its texts move with it: lists of stations grow by moving memory.
Q_DECLARE_TYPEINFO(zok::AwardStation, Q_RELOCATABLE_TYPE);

namespace zok {

struct OpzioniAward;
struct AwardModel;

// The counted QSOs of each row, kept compact: one small entry per QSO over
// texts shared between equal ones. A row's list is made on request.
class StazioniAward {
public:
    bool isEmpty() const { return m_righe.isEmpty(); }
    qsizetype size() const { return m_righe.size(); }  // rows with at least one QSO
    bool contains(const QString& riga) const { return m_righe.contains(riga); }
    // Number of QSOs of a row, without making its list.
    qsizetype conta(const QString& riga) const;
    // The row's QSOs in log order; empty for a row without any.
    QList<AwardStation> value(const QString& riga) const;
    QStringList keys() const { return m_righe.keys(); }

    // The compact form, as the engine builds it. A station's text is up to
    // eight ASCII characters packed in one number, the first in the lowest
    // byte (0 is the empty text), or, with the top bit set, the place of a
    // longer text in `pezzi`.
    struct Voce {
        std::uint64_t call, date, time, band, mode;
        std::uint8_t grp, conf;  // 0 phone, 1 cw, 2 digital, 3 sat; 0 lotw .. 3 work
    };
    static constexpr std::uint64_t TESTO_LUNGO = std::uint64_t(1) << 63;
    struct Pezzo {
        std::uint32_t inizio, lunghezza;  // in `testo`
    };
    struct Dati {
        QString testo;              // the longer texts, one after the other
        std::vector<Pezzo> pezzi;   // a longer text's place to its piece of `testo`
        std::vector<Voce> voci;     // row by row, each in log order
        QString di(std::uint64_t t) const;
    };

private:
    template <class Chiave>
    friend AwardModel generico(const QsoList&, Chiave&&, const FieldReader&, const OpzioniAward&, FiltroAward);
    QHash<QString, std::pair<std::uint32_t, std::uint32_t>> m_righe;  // row id -> [first, last) in voci
    std::shared_ptr<const Dati> m_dati;
};

struct AwardRow {
    QString id;
    QString label;
    bool operator==(const AwardRow&) const = default;
};

// Options of the generic computation.
struct OpzioniAward {
    std::optional<QSet<QString>> fixed_rows;     // allowed row ids; none: rows from the log
    std::optional<QStringList> row_order;        // order of the fixed rows; default the ids sorted
    QMap<QString, QString> row_labels;           // labels of the fixed rows
    std::optional<QSet<QString>> band_whitelist; // bands that may count; none: all 13
    bool include_sat = true;                     // satellite QSOs form their own view
    int target = 100;
};

struct AwardModel {
    QList<AwardRow> rows;   // the award's entities, in display order
    QStringList bands;      // bands of BAND_ORDER on which a QSO counted, in that order
    QStringList sat_names;  // satellites by falling QSO count, ties by first appearance
    int target = 100;
    int total_terr = 0;  // QSOs counted on a terrestrial band
    int total_sat = 0;   // QSOs counted in the satellite view
    int total_log = 0;   // records given, counted or not
    // row id -> its counted QSOs in log order; a row without any has no entry.
    StazioniAward stations;

    // The cells. For "mixed", "phone", "cw" and "digital", every row of `rows`
    // and every band of `bands` has a cell (an empty one where no QSO fell);
    // mixed is the union of the three group cells. In the satellite view every
    // row and every satellite of `sat_names` has a cell. Anything else reads
    // as an empty cell.
    AwardCell cella(const QString& gruppo, const QString& riga, const QString& banda) const;
    AwardCell cella_sat(const QString& riga, const QString& satellite) const;
    // The same by position: `riga` in `rows`, `colonna` in `bands` or
    // `sat_names`, `gruppo` 0 mixed, 1 phone, 2 cw, 3 digital.
    AwardCell cella(int gruppo, qsizetype riga, qsizetype colonna) const;
    AwardCell cella_sat(qsizetype riga, qsizetype colonna) const;
    // Position of a row id in `rows`, or -1.
    qsizetype indice_riga(const QString& riga) const { return m_indice_riga.value(riga, -1); }

private:
    template <class Chiave>
    friend AwardModel generico(const QsoList&, Chiave&&, const FieldReader&, const OpzioniAward&, FiltroAward);
    QHash<QString, qsizetype> m_indice_riga;
    std::vector<AwardCell> m_celle;      // row, group (4), band
    std::vector<AwardCell> m_celle_sat;  // row, satellite
};

// The generic computation: one pass over the records in log order.
AwardModel _compute_generic(const QsoList& qsos, const KeyFn& key, const FieldReader& get,
                            const OpzioniAward& opzioni = {});

// The model of one award (a key of AWARDS) over the list.
AwardModel compute_award(const QsoList& qsos, const QString& kind, const FieldReader& get = {});

}  // namespace zok
