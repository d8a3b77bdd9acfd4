#pragma once
// QSL labels without a window: the label-sheet formats and their file, the
// placement of labels on the sheets, the filters and selection of the label
// window, its counter, the grouping of QSOs into labels, what each label
// says, and the QSL-sent marks.

#include "utils/mappa_ordinata.h"
#include "utils/qso_record.h"

#include <QDate>
#include <QObject>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zok {

// One label-sheet format (lengths in mm).
struct LabelFormat {
    double larghezza = 0, altezza = 0;
    int colonne = 0, righe = 0;
    double margine_sin = 0, margine_sup = 0;
    double gap_oriz = 0, gap_vert = 0;
    QString pagina = QStringLiteral("A4");  // "A4" or "LETTER"

    int per_foglio() const { return colonne * righe; }
    bool valido() const;
    // The page in mm: A4 210 x 297, LETTER 215.9 x 279.4.
    QSizeF pagina_mm() const;
    // "A4" or "Letter", as the operator reads it.
    QString nome_pagina() const;
    bool operator==(const LabelFormat& o) const = default;
};

using FormatiQsl = MappaOrdinata<LabelFormat>;

// The six built-in formats, in menu order, and the one chosen at opening.
const FormatiQsl& formati_predefiniti();
extern const QString DEFAULT_FORMATO;
// The menu's last entry, which is no format.
extern const QString VOCE_FORMATO_PERSONALIZZATO;
bool nome_predefinito(const QString& nome);

// The custom formats of the file, in file order; entries that are not nine
// values of the right kinds are left out. Empty when the file is missing or
// unreadable.
FormatiQsl _carica_formati_qsl(const QString& path);
// Rewrites the file with `formati`, in order. Entries of the old file that
// could not be read as formats, and whose names are not given, are kept as
// they stood, after them. An old file that does not read at all is kept
// beside itself first, and the operator told once over `parent`. False on
// failure (the window ignores it).
bool _salva_formati_qsl(const QString& path, const FormatiQsl& formati, QObject* parent = nullptr);
// The window's format list: the custom formats in file order (one named like
// a built-in takes the built-in's values), then the built-ins.
FormatiQsl lista_formati(const FormatiQsl& custom);
// The menu's entries: the list's names, then VOCE_FORMATO_PERSONALIZZATO.
QStringList voci_menu_formati(const FormatiQsl& lista);
// The menu's entries after a new custom format: it first, then the others.
QStringList voci_menu_dopo_nuovo(const FormatiQsl& lista, const QString& nuovo);
// Decimal text with at least one digit after the point (5 -> "5.0", 13.5).
QString testo_mm(double v);
// The display name of a custom format: "name  (51.0×27.0mm — 4×11 = 44/A4)".
QString nome_formato_custom(const QString& nome, const LabelFormat& f);
// The custom-format dialog's information line, empty while a value does not read.
QString riga_info_formato(const QString& lw, const QString& lh, const QString& cols, const QString& rows);
// Reads the custom-format dialog: the format, or the warning's text.
struct EsitoFormatoCustom {
    std::optional<LabelFormat> formato;
    QString nome;  // the display name
    QString avviso;
    bool nome_mancante = false;
};
EsitoFormatoCustom leggi_formato_custom(const QString& nome, const QString& lw, const QString& lh, const QString& cols,
                                        const QString& rows, const QString& sin, const QString& sup,
                                        const QString& gap_o, const QString& gap_v);

// The format as printed: the entries' top and left margins and the held
// vertical gap replace the format's when they read as numbers.
LabelFormat formato_effettivo(const LabelFormat& f, const QString& top, const QString& left, const QString& gap_v);
// The offset of a start-position text: the whole number minus 1, within
// 0 .. labels per sheet - 1 (a larger position starts on the last place).
int offset_da_posizione(const QString& testo, const LabelFormat& f);

// Where label k (from 0) lands: page (from 0), column, row and its rectangle
// in mm from the page's top left.
struct PostoEtichetta {
    int pagina = 0, colonna = 0, riga = 0;
    QRectF mm;
};
PostoEtichetta posto_etichetta(const LabelFormat& f, int k, int offset);
int fogli_necessari(const LabelFormat& f, int etichette, int offset);
// Whether label k lies whole on its page, and how many of the first
// `etichette` labels run past the page's edges.
bool etichetta_intera(const LabelFormat& f, int k, int offset);
int etichette_fuori_pagina(const LabelFormat& f, int etichette, int offset);

// --- QSO tests ---
QString chiave_call(const QsoRecord& q);  // call, trimmed and upper-cased
bool is_sent(const QsoRecord& q);
bool _is_lotw(const QsoRecord& q);
bool _is_eqsl(const QsoRecord& q);
bool _band_is_vhf(const QsoRecord& q);
bool _is_digi(const QsoRecord& q);
bool _ha_bureau(const QsoRecord& q);
bool is_usa(const QsoRecord& q);
QString data_ddmmyyyy(const QString& qso_date);
QString ora_hhmm(const QString& time_on);
// dd/mm/yyyy, else YYYYMMDD; no value for empty or unreadable text.
std::optional<QDate> _parse_data(const QString& testo);
// The initial From and To texts (dd/mm/yyyy).
std::pair<QString, QString> date_iniziali(const QsoList& qsos);

// Positions of `tutti` that pass the date and call filter, in order.
std::vector<int> filtra_posizioni(const QsoList& tutti, const QString& da, const QString& a, const QString& call);

struct FiltriSmart {
    bool escludi_lotw = false, escludi_eqsl = false, escludi_digi = false, solo_vhf_sat = false,
         solo_non_sent = false;
};

// The window's list, its ticks, the visible rows and the shift-click anchor.
class SelezioneQsl {
public:
    explicit SelezioneQsl(QsoList tutti);
    const QsoList& tutti() const { return m_tutti; }
    const std::vector<int>& visibili() const { return m_visibili; }
    void imposta_visibili(std::vector<int> v);
    bool selezionato(int pos) const { return m_sel[size_t(pos)] != 0; }
    int n_selezionati() const { return m_n; }
    // Labels of the ticked QSOs grouped by call (up to 3 QSOs a label, or
    // `per_etichetta` where the format holds fewer).
    int etichette_raggruppate() const { return m_etichette_gruppi; }
    int etichette_raggruppate(int per_etichetta) const;
    int n_selezionati_inviati() const;
    // The ticked QSOs in position order.
    QsoList selezionati() const;
    void imposta(int pos, bool on);
    std::optional<int> ancora() const { return m_ancora; }

    void sel_tutti();
    void sel_nessuno();
    void inverti();
    void sel_non_sent();
    // A click: `chiedi` is asked before ticking a sent QSO.
    void toggle_click(int pos, const std::function<bool(const QsoRecord&, int sent_selezionati)>& chiedi);
    void shift_click(int pos);
    // Unticks what the switched-on tests reject; the number unticked.
    int applica_smart(const FiltriSmart& f);

private:
    QsoList m_tutti;
    std::vector<char> m_sel;
    int m_n = 0;
    std::vector<QString> m_call;  // chiave_call of each position
    QHash<QString, int> m_per_call;  // ticked QSOs by call
    int m_etichette_gruppi = 0;
    std::vector<int> m_visibili;
    std::vector<int> m_riga_di;  // position -> visible row, -1 when hidden
    std::optional<int> m_ancora;
};

// The counter's text.
QString testo_contatore(const QsoList& selezionati, int visibili, int per_foglio, bool raggruppa);
QString testo_contatore(int selezionati, int etichette_raggruppate, int visibili, int per_foglio, bool raggruppa);
// How many QSOs are sent.
int conta_inviati(const QsoList& qsos);

// Runs of up to 3 QSOs per call (fewer where a label holds fewer), calls in
// order of first appearance.
QList<QsoList> _raggruppa_per_call(const QsoList& qsos, int per_etichetta = 3);

// What a label says.
struct ContenutoEtichetta {
    QString stazione;    // own call or "STATION"
    QString call;        // DX call
    QString via;         // route text after "via ", empty for none
    bool via_bureau = false;
    QString paese;       // country text, empty when not drawn
    QString locatore;    // "LOC: ..." or empty
    struct Riga {
        QString sinistra, destra;
    };
    QList<Riga> righe;
    bool lotw = false, eqsl = false;
};
ContenutoEtichetta contenuto_etichetta(const QsoList& gruppo, const QString& stazione, bool country);

// Marks of Generate: each ticked QSO not sent gets qsl_sent "Y" and, without
// a qslsdate field, qslsdate = oggi. The number changed.
int marca_stampati(const QsoList& selezionati, const QString& oggi);
// Marks of Update: each ticked QSO gets qsl_sent "Y" (also when sent) and a
// missing qslsdate. `cambiati` (optional) counts the records that changed.
int marca_aggiornati(const QsoList& selezionati, const QString& oggi, int* cambiati = nullptr);
// Reset: every sent QSO gets qsl_sent "N"; the number changed.
int azzera_inviati(const QsoList& qsos);

// A file name with the characters files cannot hold replaced by "_".
QString nome_file_sicuro(const QString& nome);

}  // namespace zok
