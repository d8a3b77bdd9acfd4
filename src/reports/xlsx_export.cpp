#include "reports/xlsx_export.h"

#include "config_dxcc.h"
#include "utils/scrittura_atomica.h"
#include "utils/settings.h"
#include "utils/statistiche.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <algorithm>
#include <numeric>
#include <xlsxwriter.h>

namespace zok {

namespace {

using namespace Qt::Literals::StringLiterals;

// The colour of a role as the number libxlsxwriter takes.
lxw_color_t colore_lxw(const MappaColori& colori, const QString& ruolo) {
    const QString c = colore_o_default(colori, ruolo, colori_pdf_default());
    return lxw_color_t(c.mid(1).toUInt(nullptr, 16));
}

struct Formati {
    lxw_format* intestazione;
    lxw_format* centro;
    lxw_format* centro_pari;
    lxw_format* sinistra;
    lxw_format* sinistra_pari;
    lxw_format* titolo;
};

lxw_format* formato_corpo(lxw_workbook* wb, lxw_color_t fill, bool con_fill, uint8_t allineamento) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_name(f, "Arial");
    format_set_font_size(f, 9);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, 0xCCCCCC);
    format_set_align(f, allineamento);
    if (con_fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, fill);
    }
    return f;
}

Formati crea_formati(lxw_workbook* wb, const MappaColori& colori) {
    const lxw_color_t c1 = colore_lxw(colori, u"primario"_s);
    const lxw_color_t cp = colore_lxw(colori, u"riga_pari"_s);
    Formati f{};
    f.intestazione = workbook_add_format(wb);
    format_set_font_name(f.intestazione, "Arial");
    format_set_font_size(f.intestazione, 10);
    format_set_bold(f.intestazione);
    format_set_font_color(f.intestazione, 0xFFFFFF);
    format_set_pattern(f.intestazione, LXW_PATTERN_SOLID);
    format_set_bg_color(f.intestazione, c1);
    format_set_align(f.intestazione, LXW_ALIGN_CENTER);
    format_set_align(f.intestazione, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(f.intestazione, LXW_BORDER_THIN);
    format_set_border_color(f.intestazione, 0xCCCCCC);
    f.centro = formato_corpo(wb, cp, false, LXW_ALIGN_CENTER);
    f.centro_pari = formato_corpo(wb, cp, true, LXW_ALIGN_CENTER);
    f.sinistra = formato_corpo(wb, cp, false, LXW_ALIGN_LEFT);
    f.sinistra_pari = formato_corpo(wb, cp, true, LXW_ALIGN_LEFT);
    f.titolo = workbook_add_format(wb);
    format_set_font_name(f.titolo, "Arial");
    format_set_font_size(f.titolo, 12);
    format_set_bold(f.titolo);
    format_set_font_color(f.titolo, c1);
    return f;
}

void scrivi_testo(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const QString& v, lxw_format* f) {
    if (v.isEmpty()) {
        worksheet_write_blank(ws, r, c, f);
        return;
    }
    const QByteArray b = v.toUtf8();
    if (worksheet_write_string(ws, r, c, b.constData(), f) != LXW_NO_ERROR)
        worksheet_write_blank(ws, r, c, f);
}

// A count map, largest first; equal counts keep the map's order.
QList<std::pair<QString, int>> per_conteggio(const MappaOrdinata<int>& m) {
    QList<std::pair<QString, int>> v;
    for (int i = 0; i < m.size(); ++i) v.append({m.chiave_at(i), m.valore_at(i)});
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return v;
}

bool foglio_log(lxw_workbook* wb, const Formati& f, const QsoList& qsos, const QList<ColonnaScelta>& colonne) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Log QSO");
    if (!ws) return false;
    QStringList intest;
    for (const ColonnaScelta& c : colonne) intest << c.nome;
    intest << u"SAT"_s << u"Continente"_s;
    const int nc = int(intest.size());
    const CampoId sat = campi::id(u"sat_name");
    QList<FormatoColonna> formati;
    for (const ColonnaScelta& c : colonne) formati << prepara_formato(c.tag);
    auto celle = [&](const QsoRecord& q, QStringList& out) {
        out.clear();
        for (const FormatoColonna& fc : formati) out << _formatta_valore(fc, q, false);
        out << q.get(sat).trimmed() << continente_export(q);
    };
    // Widths first: constant-memory mode writes the rows in order, once.
    std::vector<qsizetype> lung(size_t(nc), 0);
    QStringList riga;
    for (const QsoPtr& q : qsos) {
        celle(*q, riga);
        for (int c = 0; c < nc; ++c) lung[size_t(c)] = std::max(lung[size_t(c)], lunghezza_caratteri(riga[c]));
    }
    for (int c = 0; c < nc; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                             larghezza_colonna_excel(lunghezza_caratteri(intest[c]), qsos.isEmpty() ? -1 : lung[size_t(c)]),
                             nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    worksheet_set_row(ws, 0, 20, nullptr);
    for (int c = 0; c < nc; ++c) scrivi_testo(ws, 0, lxw_col_t(c), intest[c], f.intestazione);
    lxw_row_t r = 1;
    for (const QsoPtr& q : qsos) {
        celle(*q, riga);
        // Even sheet rows (2, 4, ...: the 1st, 3rd, ... QSO) are filled.
        lxw_format* fm = (r + 1) % 2 == 0 ? f.centro_pari : f.centro;
        for (int c = 0; c < nc; ++c) scrivi_testo(ws, r, lxw_col_t(c), riga[c], fm);
        ++r;
    }
    return true;
}

bool foglio_statistiche(lxw_workbook* wb, const Formati& f, const LogStatistics& st) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Statistiche");
    if (!ws) return false;
    worksheet_set_column(ws, 0, 0, 28, nullptr);
    worksheet_set_column(ws, 1, 1, 18, nullptr);
    lxw_row_t r = 0;
    auto sezione = [&](const QString& titolo, const QList<std::pair<QString, int>>& voci) {
        scrivi_testo(ws, r, 0, titolo, f.titolo);
        ++r;
        scrivi_testo(ws, r, 0, u"Voce"_s, f.intestazione);
        scrivi_testo(ws, r, 1, u"Valore"_s, f.intestazione);
        ++r;
        for (int i = 0; i < voci.size(); ++i) {
            lxw_format* fm = i % 2 == 0 ? f.sinistra_pari : f.sinistra;
            scrivi_testo(ws, r, 0, voci[i].first, fm);
            worksheet_write_number(ws, r, 1, voci[i].second, fm);
            ++r;
        }
        r += 2;
    };
    sezione(u"Riepilogo Generale"_s, {{u"QSO Totali"_s, st.totale},
                                       {u"DXCC Unici"_s, st.dxcc},
                                       {u"Bande Utilizzate"_s, st.bande},
                                       {u"Modi Distinti"_s, st.modi_distinti},
                                       {u"Conferme LoTW"_s, st.lotw_confermati},
                                       {u"Conferme eQSL"_s, st.eqsl_confermati}});
    sezione(u"QSO per Modo"_s, per_conteggio(st.ripartizione_modi));
    sezione(u"QSO per Banda"_s, per_conteggio(st.ripartizione_bande));
    sezione(u"QSO per Continente"_s, per_conteggio(st.ripartizione_continenti));
    return true;
}

QString insieme_ordinato(const QSet<QString>& s) {
    QStringList l(s.begin(), s.end());
    std::sort(l.begin(), l.end());
    return l.join(u", "_s);
}

bool foglio_dxcc(lxw_workbook* wb, const Formati& f, const LogStatistics& st) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, "DXCC Lavorati");
    if (!ws) return false;
    const double larghezze[] = {30, 10, 10, 25, 25, 10, 10};
    for (int c = 0; c < 7; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), larghezze[c], nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    const QStringList intest = {u"Country / DXCC"_s, u"Continente"_s, u"QSO"_s, u"Bande"_s, u"Modi"_s, u"LoTW"_s, u"eQSL"_s};
    for (int c = 0; c < 7; ++c) scrivi_testo(ws, 0, lxw_col_t(c), intest[c], f.intestazione);
    lxw_row_t r = 1;
    for (QLatin1StringView cont : CONTINENTS_ORDER) {
        QStringList paesi;
        for (int i = 0; i < st.dxcc_dettaglio.size(); ++i)
            if (st.dxcc_dettaglio.valore_at(i).continente == cont) paesi << st.dxcc_dettaglio.chiave_at(i);
        std::sort(paesi.begin(), paesi.end());
        for (int i = 0; i < paesi.size(); ++i) {
            const CountryDetail& d = st.dxcc_dettaglio.valore_at(st.dxcc_dettaglio.indice(paesi[i]));
            const bool pari = i % 2 == 0;
            lxw_format* sx = pari ? f.sinistra_pari : f.sinistra;
            lxw_format* cx = pari ? f.centro_pari : f.centro;
            scrivi_testo(ws, r, 0, paesi[i], sx);
            scrivi_testo(ws, r, 1, d.continente, cx);
            worksheet_write_number(ws, r, 2, d.qso, cx);
            scrivi_testo(ws, r, 3, insieme_ordinato(d.bande), cx);
            scrivi_testo(ws, r, 4, insieme_ordinato(d.modi), cx);
            scrivi_testo(ws, r, 5, d.lotw > 0 ? u"Y"_s : u"-"_s, cx);
            scrivi_testo(ws, r, 6, d.eqsl > 0 ? u"Y"_s : u"-"_s, cx);
            ++r;
        }
    }
    return true;
}

}  // namespace

double larghezza_colonna_excel(qsizetype lung_intestazione, qsizetype lung_massima_celle) {
    const qsizetype w = std::max(lung_intestazione + 4, lung_massima_celle + 2);
    return double(std::min<qsizetype>(w, 40));
}

bool scrivi_excel(const QString& path, const QsoList& qsos, const QList<ColonnaScelta>& colonne,
                  const MappaColori& colori_pdf, QString* errore) {
    // The library writes the workbook to a path of its own: a temporary file of
    // the common pattern beside the target, which then goes through the atomic
    // writer. A kill half-way leaves only what the clean-up knows.
    const FileTemporaneoAccanto tmp(path);
    const QByteArray tmp8 = QFile::encodeName(tmp.path());
    auto fallito = [&](lxw_error e, int codice) {
        if (!errore) return false;
        // The library names only its own step ("ZIP_ERRNO"); the cause in the
        // system's words is what the operator can act on.
        if (codice == 0) {
            const QStorageInfo disco(QFileInfo(tmp.path()).absolutePath());
            if (disco.isValid() && disco.bytesAvailable() == 0) codice = ENOSPC;
        }
        *errore = codice != 0 ? messaggio_errore_scrittura(path, codice)
                  : e != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(e))
                                      : u"Impossibile creare i fogli della cartella di lavoro."_s;
        return false;
    };
    lxw_workbook_options opz{};
    opz.constant_memory = LXW_TRUE;
    errno = 0;
    lxw_workbook* wb = workbook_new_opt(tmp8.constData(), &opz);
    if (!wb) {
        const int codice = errno;
        if (codice != 0) return fallito(LXW_ERROR_CREATING_XLSX_FILE, codice);
        if (errore) *errore = u"Impossibile creare la cartella di lavoro."_s;
        return false;
    }
    const Formati f = crea_formati(wb, colori_pdf);
    const LogStatistics st = calcola_statistiche(qsos);
    // A sheet that cannot be made (no room for its temporary file) fails the export.
    errno = 0;
    const bool fogli = foglio_log(wb, f, qsos, colonne) && foglio_statistiche(wb, f, st) && foglio_dxcc(wb, f, st);
    const int codice_fogli = fogli ? 0 : errno;
    errno = 0;
    const lxw_error e = workbook_close(wb);
    const int codice = errno;
    if (!fogli) return fallito(LXW_NO_ERROR, codice_fogli);
    if (e != LXW_NO_ERROR) return fallito(e, codice);
    QFile in(tmp.path());
    if (!in.open(QIODevice::ReadOnly)) {
        if (errore) *errore = in.errorString();
        return false;
    }
    const QByteArray dati = in.readAll();
    in.close();
    return scrivi_file_atomico(path, dati, errore);
}

}  // namespace zok
