#include "reports/pdf_report.h"

#include "config.h"
#include "pdf/canvas.h"
#include "pdf/testo_ricco.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace zok {

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor WHITESMOKE(0xF5, 0xF5, 0xF5);
const QColor LIGHTGREY(0xD3, 0xD3, 0xD3);

QColor ruolo(const MappaColori& c, const QString& r) { return QColor(colore_o_default(c, r, colori_pdf_default())); }

pdf::StileParagrafo stile_par(const QString& font, double punti, double leading, QColor colore,
                              Qt::Alignment al = Qt::AlignLeft, double dopo = 0) {
    pdf::StileParagrafo s;
    s.testo = pdf::stile_testo(font, punti, leading, colore);
    s.allineamento = al;
    s.spazio_dopo = dopo;
    s.markup = true;
    return s;
}

pdf::CellaPdf cella(const QString& markup, const pdf::StileTesto& st, Qt::Alignment al = Qt::AlignCenter) {
    pdf::CellaPdf c;
    c.testo = markup;
    c.stile.testo = st;
    c.stile.allineamento = al;
    c.markup = true;
    return c;
}

pdf::StileTesto stile_intestazione() { return pdf::stile_testo(u"Helvetica-Bold"_s, 10, 12, WHITESMOKE); }

}  // namespace

bool e_us_letter(const QString& formato) { return formato == u"US Letter"; }
double larghezza_target(const QString& formato) { return e_us_letter(formato) ? 756.0 : 792.0; }

std::optional<QString> avviso_larghezza(const QList<ColonnaScelta>& colonne, const QString& formato) {
    qint64 s = 0;
    for (const ColonnaScelta& c : colonne) s += c.width;
    const double W = larghezza_target(formato);
    if (double(s) <= 1.05 * W) return std::nullopt;
    return u"Le colonne selezionate occupano %1 pt ma lo spazio disponibile è %2 pt (formato %3, orizzontale).\n\n"
           u"Il PDF risulterà con testo tagliato o illeggibile.\n\n"
           u"Suggerimento: deseleziona alcuni campi dalla sidebar — ad esempio Frequenza, Nome, Locator — e riprova.\n"
           u"Si consigliano al massimo 8-9 colonne."_s.arg(s)
        .arg(qint64(W))
        .arg(formato);
}

QList<double> larghezze_tabella(const QList<int>& larghezze, double W) {
    double s = 0;
    for (int w : larghezze) s += w;
    QList<double> out;
    if (larghezze.isEmpty()) return out;
    if (s <= 0) {
        for (qsizetype i = 0; i < larghezze.size(); ++i) out << W / double(larghezze.size());
        return out;
    }
    for (int w : larghezze) out << (s < W ? w + w * (W - s) / s : double(w));
    return out;
}

QStringList anni_report(const QsoList& qsos) {
    QSet<QString> visti;
    QStringList anni;
    for (const QsoPtr& q : qsos) {
        const QString d = q->get(u"qso_date").trimmed();
        if (d.size() != 8) continue;
        bool cifre = true;
        for (int i = 0; i < 4; ++i) cifre = cifre && d[i].isDigit() && d[i].unicode() < 128;
        if (!cifre) continue;
        const QString a = d.left(4);
        if (!visti.contains(a)) {
            visti.insert(a);
            anni << a;
        }
    }
    std::sort(anni.begin(), anni.end(), std::greater<>());
    return anni;
}

QsoList qsos_dell_anno(const QsoList& qsos, const QString& anno) {
    QsoList out;
    for (const QsoPtr& q : qsos)
        if (q->get(u"qso_date").startsWith(anno)) out << q;
    return out;
}

DecisioneAnno decisione_anno(int n_qso, int n_anni) { return DecisioneAnno{n_anni > 1, n_qso > 10000}; }

QString con_migliaia(qint64 n) {
    QString s = QString::number(n < 0 ? -n : n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3) s.insert(i, u',');
    return n < 0 ? u"-"_s + s : s;
}

QString nome_pdf_suggerito(const QString& base, const QString& anno) {
    return base + (anno.isEmpty() ? QString() : u"_"_s + anno) + u"_registro.pdf"_s;
}

int stima_pagine(int n_qso) { return std::max(3, 2 + n_qso / 45); }

StatoLavoroPdf stato_lavoro(const pdf::AvanzamentoPdf& a) {
    StatoLavoroPdf s;
    // The completion flag first: what it promises is then seen in the counters.
    s.chiusura = a.chiusura.load();
    s.totali = a.totali.load();
    s.dipinte = a.dipinte.load(std::memory_order_relaxed);
    s.impaginate = a.impaginate.load(std::memory_order_relaxed);
    s.passi = a.passi.load();
    s.passi_fatti = a.passi_fatti.load(std::memory_order_relaxed);
    return s;
}

double valore_progresso(const StatoLavoroPdf& s, int stima) {
    constexpr double INIZIO = 0.80, FINE_IMPAGINAZIONE = 0.87, FINE_PITTURA = 0.98;
    auto quota = [](double fatto, double tutto) { return tutto > 0 ? std::clamp(fatto / tutto, 0.0, 1.0) : 0.0; };
    if (s.chiusura) return FINE_PITTURA;
    if (s.totali > 0) return FINE_IMPAGINAZIONE + (FINE_PITTURA - FINE_IMPAGINAZIONE) * quota(s.dipinte, s.totali);
    const double fatto = s.passi > 0 ? quota(s.passi_fatti, s.passi) : quota(s.impaginate, std::max(1, stima));
    return INIZIO + (FINE_IMPAGINAZIONE - INIZIO) * fatto;
}

QString testo_progresso(const StatoLavoroPdf& s) {
    if (s.totali > 0)
        return T("pdf_step_salvataggio") + u" (pag. %1/%2)"_s.arg(s.chiusura ? s.totali : std::min(s.dipinte, s.totali))
                                              .arg(s.totali);
    return T("pdf_step_salvataggio") + u" (pag. %1…)"_s.arg(s.impaginate);
}

GraficoTorta crea_grafico_torta(const MappaOrdinata<int>& diz, int totale, double x, double y, double raggio,
                                const MappaColori& colori) {
    QList<int> ordine;
    for (int i = 0; i < diz.size(); ++i) ordine << i;
    std::stable_sort(ordine.begin(), ordine.end(), [&](int a, int b) { return diz.valore_at(a) > diz.valore_at(b); });
    QList<QPair<QString, int>> fette;
    int altri = 0;
    for (qsizetype i = 0; i < ordine.size(); ++i) {
        if (i < 5) fette << qMakePair(diz.chiave_at(ordine[i]), diz.valore_at(ordine[i]));
        else altri += diz.valore_at(ordine[i]);
    }
    if (altri != 0) fette << qMakePair(u"Altri"_s, altri);
    const QList<QColor> tavolozza{ruolo(colori, u"primario"_s), ruolo(colori, u"secondario"_s), QColor(u"#4299E1"_s),
                                  QColor(u"#48BB78"_s), QColor(u"#ED8936"_s), QColor(u"#A0AEC0"_s)};
    GraficoTorta g;
    g.torta.x = x;
    g.torta.y = y;
    g.torta.lato = 2 * raggio;
    const double lx = x + 2 * raggio + 35, ly = y + 2 * raggio - 10;
    for (qsizetype i = 0; i < fette.size(); ++i) {
        const double pct = totale > 0 ? 100.0 * fette[i].second / totale : 0.0;
        g.torta.valori << fette[i].second;
        g.torta.colori << tavolozza[i % tavolozza.size()];
        g.torta.etichette << QString::number(pct, 'f', 0) + u"%"_s;
        pdf::RettangoloDisegno sw;
        sw.x = lx;
        sw.y = ly - 14 * double(i);
        sw.larghezza = 10;
        sw.altezza = 6;
        sw.riempimento = tavolozza[i % tavolozza.size()];
        g.legenda.push_back(sw);
        pdf::TestoDisegno t;
        t.x = lx + 18;
        t.y = ly - 14 * double(i);
        t.testo = fette[i].first + u" ("_s + QString::number(pct, 'f', 1) + u"%)"_s;
        t.stile = pdf::stile_testo(u"Helvetica"_s, 10, 12);
        g.legenda.push_back(t);
    }
    return g;
}

int larghezza_barra_conferme(int confermati, int totale) {
    const double p = totale > 0 ? 100.0 * confermati / totale : 0.0;
    return std::max(1, int(250.0 * p / 100.0));
}

pdf::Disegno genera_grafico_pdf(const LogStatistics& stats, const MappaColori& colori) {
    pdf::Disegno d;
    d.larghezza = 740;
    d.altezza = 450;
    const QColor c1 = ruolo(colori, u"primario"_s), c2 = ruolo(colori, u"secondario"_s);
    auto titolo = [&](double x, double y, const QString& t) {
        pdf::TestoDisegno s;
        s.x = x;
        s.y = y;
        s.testo = t;
        s.stile = pdf::stile_testo(u"Helvetica-Bold"_s, 12, 14, c1);
        d.forme.push_back(s);
    };
    auto torta = [&](const MappaOrdinata<int>& m, double x, double y) {
        GraficoTorta g = crea_grafico_torta(m, stats.totale, x, y, 75, colori);
        d.forme.push_back(g.torta);
        for (auto& f : g.legenda) d.forme.push_back(std::move(f));
    };
    titolo(10, 432, u"Distribuzione per Continente"_s);
    torta(stats.ripartizione_continenti, 10, 260);
    titolo(390, 432, u"Distribuzione per Modo Operativo"_s);
    torta(stats.ripartizione_modi, 390, 260);
    titolo(10, 187, u"Distribuzione per Banda"_s);
    torta(stats.ripartizione_bande, 10, 15);
    titolo(390, 187, u"Stato Conferme Digitali"_s);
    const int Q = stats.totale;
    auto barra = [&](const QString& nome, int conf, double yt, double yb, const QColor& col) {
        const double p = Q > 0 ? 100.0 * conf / Q : 0.0;
        pdf::TestoDisegno t;
        t.x = 390;
        t.y = yt;
        t.testo = nome + u": %1 / %2 QSO (%3%)"_s.arg(conf).arg(Q).arg(QString::number(p, 'f', 1));
        t.stile = pdf::stile_testo(u"Helvetica"_s, 10, 12, QColor(u"#2D3748"_s));
        d.forme.push_back(t);
        pdf::RettangoloDisegno traccia;
        traccia.x = 390;
        traccia.y = yb;
        traccia.larghezza = 250;
        traccia.altezza = 14;
        traccia.riempimento = QColor(u"#E2E8F0"_s);
        d.forme.push_back(traccia);
        pdf::RettangoloDisegno b = traccia;
        b.larghezza = larghezza_barra_conferme(conf, Q);
        b.riempimento = col;
        d.forme.push_back(b);
    };
    barra(u"LoTW"_s, stats.lotw_confermati, 135, 115, QColor(u"#48BB78"_s));
    barra(u"eQSL"_s, stats.eqsl_confermati, 75, 55, c2);
    return d;
}

std::vector<std::pair<QString, QStringList>> gruppi_dxcc(const LogStatistics& stats) {
    QStringList paesi = stats.dxcc_dettaglio.chiavi();
    std::sort(paesi.begin(), paesi.end());
    QHash<QString, QStringList> per_cont;
    for (const QString& p : paesi) {
        QString c = stats.dxcc_dettaglio.valore(p).continente.trimmed();
        bool noto = false;
        for (const auto& k : CONTINENTS_ORDER) noto = noto || c == k;
        if (c.isEmpty() || !noto) c = u"Altri"_s;
        per_cont[c] << p;
    }
    std::vector<std::pair<QString, QStringList>> out;
    for (const auto& k : CONTINENTS_ORDER) {
        const QString c(k);
        if (per_cont.contains(c)) out.emplace_back(c, per_cont.value(c));
    }
    return out;
}

std::vector<pdf::Elemento> genera_pagina_dxcc(const LogStatistics& stats, const MappaColori& colori) {
    const QColor c1 = ruolo(colori, u"primario"_s), c2 = ruolo(colori, u"secondario"_s),
                 cp = ruolo(colori, u"riga_pari"_s);
    std::vector<pdf::Elemento> out;
    out.emplace_back(pdf::Paragrafo{pdf::esc_markup(T("dxcc_riepilogo")), stile_par(u"Helvetica-Bold"_s, 16, 20, c1)});
    out.emplace_back(pdf::Spazio{10});
    const pdf::StileTesto st_cella = pdf::stile_testo(u"Helvetica"_s, 8, 10);
    const QString V = u"<font color='green'><b>V</b></font>"_s, NO = u"<font color='gray'>-</font>"_s;
    auto unisci = [](const QSet<QString>& s) {
        QStringList l(s.begin(), s.end());
        std::sort(l.begin(), l.end());
        return pdf::esc_markup(l.join(u", "_s));
    };
    for (const auto& [cont, paesi] : gruppi_dxcc(stats)) {
        out.emplace_back(pdf::Paragrafo{pdf::esc_markup(u"── %1 (%2 entità) ──"_s.arg(cont).arg(paesi.size())),
                                        stile_par(u"Helvetica-Bold"_s, 9, 11, c2)});
        out.emplace_back(pdf::Spazio{4});
        pdf::TabellaPdf t;
        t.larghezze = {200, 40, 40, 120, 120, 40, 40};
        QList<pdf::CellaPdf> testa;
        for (const char* h : {"Country / DXCC", "Cont.", "QSO", "Bande", "Modi", "LoTW", "eQSL"})
            testa << cella(pdf::esc_markup(QString::fromUtf8(h)), stile_intestazione());
        t.righe << testa;
        for (const QString& p : paesi) {
            const CountryDetail& d = stats.dxcc_dettaglio.valore_at(stats.dxcc_dettaglio.indice(p));
            t.righe << QList<pdf::CellaPdf>{cella(pdf::esc_markup(p), st_cella, Qt::AlignLeft | Qt::AlignVCenter),
                                            cella(pdf::esc_markup(cont), st_cella),
                                            cella(QString::number(d.qso), st_cella),
                                            cella(unisci(d.bande), st_cella),
                                            cella(unisci(d.modi), st_cella),
                                            cella(d.lotw > 0 ? V : NO, st_cella),
                                            cella(d.eqsl > 0 ? V : NO, st_cella)};
        }
        t.sfondo(0, 0, -1, 0, c1);
        for (int r = 2; r < t.righe.size(); r += 2) t.sfondo(0, r, -1, r, cp);
        t.griglia = 0.4;
        t.colore_griglia = LIGHTGREY;
        t.padding_verticale = 4;
        t.righe_intestazione = 1;
        out.emplace_back(std::move(t));
        out.emplace_back(pdf::Spazio{12});
    }
    return out;
}

std::unique_ptr<pdf::DocumentoPdf> documento_report(const QString& formato) {
    return std::make_unique<pdf::DocumentoPdf>(QPageSize(e_us_letter(formato) ? QPageSize::Letter : QPageSize::A4),
                                               QPageLayout::Landscape, pdf::Margini{25, 25, 25, 50});
}

void costruisci_report_pdf(pdf::DocumentoPdf& doc, const DatiReportPdf& d,
                           const std::function<void(double, const QString&)>& progresso) {
    const QColor c1 = ruolo(d.colori, u"primario"_s), c2 = ruolo(d.colori, u"secondario"_s),
                 cp = ruolo(d.colori, u"riga_pari"_s);
    const QColor grigio_testo(u"#4A5568"_s);
    auto esc = pdf::esc_markup;
    // Cover.
    doc.spazio(10);
    doc.paragrafo(esc(T("copertina_titolo")), stile_par(u"Helvetica-Bold"_s, 26, 32, c1, Qt::AlignHCenter));
    doc.spazio(5);
    QString sub = T("copertina_sub");
    if (!d.call.isEmpty()) sub += u" - CALLSIGN: "_s + d.call;
    if (!d.dettagli.isEmpty()) sub += u" ("_s + d.dettagli + u")"_s;
    const pdf::StileParagrafo st_sub = stile_par(u"Helvetica"_s, 13, 16, grigio_testo, Qt::AlignHCenter);
    doc.paragrafo(esc(sub), st_sub);
    QString fonte = u"File sorgente: "_s + (d.file_sorgente.isEmpty() ? u"Log corrente"_s : d.file_sorgente);
    if (d.qsos.size() != d.totale_log) fonte += u" [Filtro: %1/%2 QSO]"_s.arg(d.qsos.size()).arg(d.totale_log);
    doc.paragrafo(esc(fonte), st_sub);
    doc.spazio(20);
    const QString grande = !d.titolo_custom.isEmpty() ? d.titolo_custom : !d.call.isEmpty() ? d.call : u"RADIO LOG"_s;
    doc.paragrafo(esc(grande), stile_par(u"Helvetica-Bold"_s, 80, 90, c1, Qt::AlignHCenter));
    doc.spazio(25);
    doc.paragrafo(esc(T("stat_generali")), stile_par(u"Helvetica-Bold"_s, 15, 19, c2, Qt::AlignHCenter, 8));
    {
        pdf::TabellaPdf t;
        t.larghezze = {150, 150, 150, 150};
        QList<pdf::CellaPdf> testa, valori;
        for (const char* k : {"stat_qso_totali", "stat_dxcc", "stat_bande", "stat_modi"})
            testa << cella(esc(T(k)), stile_intestazione());
        const pdf::StileTesto sv = pdf::stile_testo(u"Helvetica-Bold"_s, 18, 22, c1);
        for (int v : {d.stats.totale, d.stats.dxcc, d.stats.bande, d.stats.modi_distinti})
            valori << cella(QString::number(v), sv);
        t.righe << testa << valori;
        t.sfondo(0, 0, -1, 0, c1);
        t.sfondo(0, 1, -1, 1, cp);
        t.griglia = 1;
        t.colore_griglia = QColor(u"#CBD5E0"_s);
        t.padding_verticale = 5;
        doc.tabella(std::move(t));
    }
    doc.spazio(15);
    doc.disegno(genera_grafico_pdf(d.stats, d.colori));
    doc.interruzione_pagina();
    // DXCC summary.
    if (d.dxcc_page && !d.stats.dxcc_dettaglio.isEmpty()) {
        doc.aggiungi(genera_pagina_dxcc(d.stats, d.colori));
        doc.interruzione_pagina();
    }
    // QSO log.
    doc.paragrafo(esc(T("log_stazione") + (d.call.isEmpty() ? QString() : u" - "_s + d.call)),
                  stile_par(u"Helvetica-Bold"_s, 16, 20, c1));
    doc.spazio(10);
    if (progresso) progresso(0.45, T("pdf_step_tabella"));
    pdf::TabellaPdf t;
    QList<int> larghezze;
    QList<pdf::CellaPdf> testa;
    std::vector<FormatoColonna> formati;
    for (const ColonnaScelta& c : d.colonne) {
        larghezze << c.width;
        testa << cella(esc(c.nome), stile_intestazione());
        formati.push_back(prepara_formato(c.tag));
    }
    t.larghezze = larghezze_tabella(larghezze, larghezza_target(d.formato));
    t.righe.reserve(d.qsos.size() + 1);
    t.righe << testa;
    t.sfondo(0, 0, -1, 0, c1);
    const int fs = d.font_size > 0 ? d.font_size : 7;
    pdf::CellaPdf base = cella(QString(), pdf::stile_testo(u"Helvetica"_s, fs, fs + 2));
    pdf::CellaPdf pari = base;
    pari.stile.sfondo = cp;
    for (qsizetype i = 0; i < d.qsos.size(); ++i) {
        const pdf::CellaPdf& modello = (i + 1) % 2 == 0 ? pari : base;
        QList<pdf::CellaPdf> riga;
        riga.reserve(qsizetype(formati.size()));
        for (const FormatoColonna& f : formati) {
            pdf::CellaPdf c = modello;
            c.testo = _formatta_valore(f, *d.qsos[i], true);
            riga << std::move(c);
        }
        t.righe << std::move(riga);
    }
    t.righe_intestazione = 1;
    t.griglia = 0.5;
    t.colore_griglia = LIGHTGREY;
    t.padding_verticale = 6;
    doc.tabella(std::move(t));
    if (progresso) progresso(0.80, T("pdf_step_salvataggio"));
}

pdf::FabbricaCanvas fabbrica_canvas_report(const QString& call, const QString& dettagli, const QString& primario,
                                           std::atomic<int>* contatore) {
    return [=](QSizeF pagina) -> std::unique_ptr<pdf::CanvasPdf> {
        auto c = std::make_unique<pdf::ElegantNumberedCanvas>(pagina);
        c->stazione_call = call;
        c->dettagli_op = dettagli;
        c->colore_primario = colore_valido(primario) ? primario : u"#1A365D"_s;
        if (contatore) c->prima_di_fine_pagina = [contatore] { contatore->fetch_add(1); };
        return c;
    };
}

}  // namespace zok
