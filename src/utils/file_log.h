#pragma once
// The log file's life cycle without a window: reading a log file for opening,
// the log order, the recent-files history, the post-open flag file, default
// file names and the comparison of paths.

#include "utils/qso_record.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zok {

// Reads, decodes (UTF-8, else Windows-1252) and repairs a log file, then
// parses it with the strict reader alone. Raises ErroreZok with the reason
// when the file cannot be read or the strict reader refuses it.
QsoList leggi_log_rigoroso(const QString& path);
// The same with the tolerant reader (the recent-files window).
QsoList leggi_log_tollerante(const QString& path);

// Stable sort by (qso_date, time_on) compared as text, missing fields empty.
void ordina_per_data_ora(QsoList& qsos);

// Recent files: at most this many paths, newest first.
inline constexpr int MAX_STORICO = 10;
// The history file's paths; empty when missing or unreadable.
QStringList carica_storico(const QString& file);
// Writes the history as a JSON array without indentation; false on failure.
bool salva_storico(const QString& file, const QStringList& paths);
// Puts `path` (made absolute) at the head, drops an equal entry, keeps ten.
QStringList aggiungi_a_storico(QStringList storico, const QString& path);
// Only the paths whose file still exists.
QStringList storico_esistenti(const QStringList& storico);

// The post-open flag file: false when missing, unreadable or without the key.
bool carica_flag_apertura(const QString& file);
bool salva_flag_apertura(const QString& file, bool valore);

// Whether two paths name the same file: canonical paths when they exist,
// absolute clean paths otherwise; letter case ignored on Windows.
bool stessi_percorsi(const QString& a, const QString& b);

// The folder of the log's file; empty text for a log that has no file yet
// (a merged log goes by a bare name until its first save).
QString cartella_del_log(const QString& filepath);

// Default name of a save: "<name>_filtrato.adif" / "<name>_QSL.adif" from the
// current file, else "ADIF_ZOK_<yyyymmdd>.adif".
QString nome_salvataggio_predefinito(const QString& filepath, bool filtrato, const QDate& oggi);
// Default name of an export: the profile's name kept to A-Z a-z 0-9 _ -, an
// underscore, then "export_<yyyymmdd>.adif".
QString nome_export_predefinito(const QString& profilo, const QDate& oggi);

}  // namespace zok
