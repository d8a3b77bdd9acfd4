#pragma once
// Search, quick filter and criteria filters over the whole log, and the
// active-list rule. Every filter starts from the whole log and returns a new
// list holding the same record objects, in log order.

#include "utils/qso_record.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

// The 13 fields the search box looks in, in order.
extern const QStringList CAMPI_RICERCA;
// The satellites the sidebar always offers after its "all" entry.
extern const QStringList SAT_BASE_SIDEBAR;

// The record field behind a table column for the quick filter; empty when the
// column has no quick filter.
QString campo_filtro_rapido(const QString& colonna);

// "all", "tutte" or "tutti" in any case: no restriction.
bool e_valore_tutti(const QString& scelta);

// A date bound typed by the operator: dd/mm/yyyy (one-digit day and month
// accepted), else yyyymmdd; anything else, or an impossible date, gives none.
std::optional<QDate> leggi_data_filtro(const QString& testo);

// The record's date when qso_date (trimmed) is a real yyyymmdd date.
std::optional<QDate> data_qso(const QsoRecord& q);

// The mode as the table shows it: mode, and the submode in brackets when it
// differs from the mode.
QString testo_modo(const QsoRecord& q);

// Case-free containment: whether `testo` in lower case contains `ago`, which
// must already be in lower case.
bool contiene_minuscolo(QStringView testo, QStringView ago);

class RaccoltaPanoramica;

// Records where at least one search field contains the text (trimmed, any
// case); each match also goes to `raccolta` when given.
QsoList filtra_ricerca(const QsoList& tutti, const QString& testo, RaccoltaPanoramica* raccolta = nullptr);

// Records whose value in a table column, trimmed and in upper case, equals the
// clicked cell's text trimmed and in upper case. The mode, LoTW and eQSL
// columns compare the text the table shows (so "MFSK (FT4)" and a "Y" that
// stands for a "V" find the records that show them); the other columns
// compare their record field.
QsoList filtra_rapido(const QsoList& tutti, const QString& colonna, const QString& valore);

struct CriteriFiltro {
    std::optional<QDate> da;  // inclusive bounds; a record without a date passes
    std::optional<QDate> al;
    QString call;   // part of the callsign; empty: any
    QString banda;  // empty or an "all" value: any
    QString modo;
    QString sat;           // empty or an "all" value: any
    bool sat_parziale = false;  // true: `sat` may be any part of the name
};

QsoList filtra_criteri(const QsoList& tutti, const CriteriFiltro& c);

// The active list: the filtered view while a filter is active (even when it
// matched nothing); otherwise the filtered view when it holds records (a copy
// of the log set by a load), else the whole log.
QsoList& lista_attiva(QsoList& caricati, QsoList& filtrati, bool filtro_attivo);

// Labels.
QString etichetta_ricerca(const QString& testo, int n, int tot);
QString etichetta_filtro_rapido(const QString& colonna, const QString& valore, int n, int tot);
QString etichetta_conteggio_sidebar(int vis, int tot);  // empty when nothing is hidden

// Satellite lists of the sidebar and of the filter window, after their "all" entry.
// `sat_del_log`: the distinct satellites of the log's SAT QSOs, sorted.
QStringList satelliti_sidebar(const QStringList& sat_del_log);
extern const QStringList SAT_NOTI;
QStringList satelliti_finestra(const QsoList& tutti);

// The smallest and largest valid 8-character qso_date as dd/mm/yyyy;
// 01/01/1900 and 31/12/2999 without any.
std::pair<QString, QString> intervallo_date(const QsoList& tutti);

}  // namespace zok
