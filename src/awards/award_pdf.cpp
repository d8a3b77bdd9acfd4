// The PDF of an award view: A4 landscape, the status matrix and the log extract.

#include "awards/award_export.h"
#include "pdf/flusso.h"

#include <exception>

namespace zok {

namespace {

// The first `n` characters (code points) of a text.
QString primi(const QString& t, int n) {
    qsizetype i = 0;
    for (int presi = 0; i < t.size() && presi < n; ++presi)
        i += (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2 : 1;
    return t.left(i);
}

const QColor BIANCO(QStringLiteral("#ffffff"));
const QColor TESTATA(QStringLiteral("#16233c"));
const QColor ALTERNA(QStringLiteral("#f2f5fa"));
const QColor GRIGLIA(QStringLiteral("#c9d3e0"));

pdf::StileCella cella(QColor testo = QColor(Qt::black), QColor sfondo = {}, Qt::Alignment al = Qt::AlignLeft,
                      bool grassetto = false) {
    pdf::StileCella s;
    s.testo.font = QStringLiteral("Helvetica");
    s.testo.punti = 7;
    s.testo.colore = testo;
    s.testo.grassetto = grassetto;
    s.sfondo = sfondo;
    s.allineamento = al | Qt::AlignVCenter;
    return s;
}

QColor sfondo_riga(qsizetype i) { return i % 2 ? ALTERNA : BIANCO; }

pdf::TabellaPdf matrice(const DatiTabella& t, bool sat, double utile) {
    pdf::TabellaPdf tab;
    const int n = int(t.colonne.size()) + 1;  // the view's columns and ALL
    double stato = (utile - pdf::mm(43)) / n;
    double nome = pdf::mm(32);
    if (stato > pdf::mm(9)) {
        stato = pdf::mm(9);
        nome = utile - pdf::mm(11) - n * stato;
    }
    tab.larghezze << pdf::mm(11) << nome;
    for (int i = 0; i < n; ++i) tab.larghezze << stato;
    tab.griglia = 0.4;
    tab.colore_griglia = GRIGLIA;
    tab.linee << pdf::LineaVerticale{1 + int(t.colonne.size()), 1.2, QColor(QStringLiteral("#7a8aa0"))};
    tab.padding_orizzontale = 3;

    QList<pdf::CellaPdf> testa{{QStringLiteral("Riga"), cella(BIANCO, TESTATA)}, {QStringLiteral("Nome"), cella(BIANCO, TESTATA)}};
    for (const QString& c : t.colonne) testa << pdf::CellaPdf{c, cella(BIANCO, TESTATA, Qt::AlignHCenter)};
    testa << pdf::CellaPdf{sat ? QStringLiteral("SAT") : QStringLiteral("ALL"), cella(BIANCO, TESTATA, Qt::AlignHCenter)};
    tab.righe << testa;

    const QColor scuro(QStringLiteral("#333333"));
    for (qsizetype i = 0; i < t.righe.size(); ++i) {
        const RigaVista& r = t.righe[i];
        QList<pdf::CellaPdf> riga{{r.id, cella(scuro, sfondo_riga(i))}, {primi(r.label, 22), cella(scuro, sfondo_riga(i))}};
        auto stato_cella = [](const CellaVista& c) {
            const QString s = status_text(c.stato);
            return pdf::CellaPdf{_STAT_LETTER.value(s), cella(BIANCO, QColor(_STAT_HTML.value(s)), Qt::AlignHCenter)};
        };
        for (const CellaVista& c : r.celle) riga << stato_cella(c);
        riga << stato_cella(r.all);
        tab.righe << riga;
    }
    return tab;
}

pdf::TabellaPdf tabella_estratto(const QList<VoceEstratto>& estratto) {
    pdf::TabellaPdf tab;
    for (double l : {12, 34, 26, 22, 16, 16, 24, 12}) tab.larghezze << pdf::mm(l);
    tab.griglia = 0.4;
    tab.colore_griglia = GRIGLIA;
    tab.allineamento = Qt::AlignHCenter;
    tab.padding_orizzontale = 3;
    QList<pdf::CellaPdf> testa;
    for (const char* h : {"Riga", "Nome", "Call", "Data", "Banda", "Modo", "Conferma", "QSO"})
        testa << pdf::CellaPdf{QString::fromLatin1(h), cella(BIANCO, TESTATA)};
    tab.righe << testa;
    for (qsizetype i = 0; i < estratto.size(); ++i) {
        const VoceEstratto& v = estratto[i];
        const AwardStation& s = v.riferimento;
        const QColor f = sfondo_riga(i);
        tab.righe << QList<pdf::CellaPdf>{
            {v.id, cella(Qt::black, f)},
            {primi(v.label, 20), cella(Qt::black, f)},
            {s.call, cella(QColor(QStringLiteral("#1a1a1a")), f, Qt::AlignLeft, true)},
            {_fmt_date(s.date), cella(Qt::black, f, Qt::AlignHCenter)},
            {s.band, cella(Qt::black, f, Qt::AlignHCenter)},
            {s.mode, cella(Qt::black, f, Qt::AlignHCenter)},
            {_CONF_LABEL.value(s.conf), cella(QColor(_STAT_HTML.value(s.conf)), f)},
            {QString::number(v.qso), cella(Qt::black, f, Qt::AlignRight)},
        };
    }
    return tab;
}

}  // namespace

EsitoExport build_award_pdf(const QString& path, const QString& award, const QString& group, const AwardModel& model,
                            bool strict, const QString& meta, const QString& band) {
    EsitoExport esito;
    esito.path = path;
    try {
        const AwardInfo info = AWARD_INFO.value(award);
        const DatiTabella t = _table_data(model, group, strict, band);
        int valide = 0;
        for (const RigaVista& r : t.righe) valide += stato_confermato(r.all.stato) ? 1 : 0;
        const QList<VoceEstratto> estratto = entity_extract(model, group, band);

        pdf::DocumentoPdf doc(QPageSize(QPageSize::A4), QPageLayout::Landscape, 12);
        pdf::StileParagrafo titolo;
        titolo.testo = pdf::StileTesto{QStringLiteral("Helvetica"), 16, true};
        titolo.allineamento = Qt::AlignHCenter;
        titolo.spazio_dopo = 2;
        pdf::StileParagrafo piccolo;
        piccolo.testo = pdf::StileTesto{QStringLiteral("Helvetica"), 9, false, QColor(QStringLiteral("#808080"))};
        pdf::StileParagrafo intestazione;
        intestazione.testo = pdf::StileTesto{QStringLiteral("Helvetica"), 12, true};
        intestazione.spazio_prima = 10;
        intestazione.spazio_dopo = 4;

        doc.paragrafo(award + QStringLiteral(" \u00b7 ") + info.nome + QStringLiteral(" \u2014 ") +
                          QString::number(valide) + u'/' + QString::number(info.target),
                      titolo);
        QString sotto = info.sottotitolo + QStringLiteral(" \u2014 vista ") + GROUP_LABEL.value(group);
        if (strict) sotto += QStringLiteral(" \u00b7 regola ufficiale (solo LoTW e cartacea)");
        doc.paragrafo(sotto, piccolo);
        doc.spazio(6);
        doc.tabella(matrice(t, group == u"sat", doc.larghezza_utile()));
        if (!estratto.isEmpty()) {
            doc.spazio(10);
            doc.paragrafo(QStringLiteral("Estratto log \u2014 stazione di riferimento per entita' (") +
                              QString::number(estratto.size()) + QStringLiteral(" entita')"),
                          intestazione);
            doc.tabella(tabella_estratto(estratto));
        }
        if (!meta.isEmpty()) {
            doc.spazio(8);
            doc.paragrafo(meta, piccolo);
        }
        esito.ok = doc.scrivi(path, &esito.errore);
    } catch (const std::exception& e) {
        esito.ok = false;
        esito.errore = QString::fromLocal8Bit(e.what());
    }
    return esito;
}

}  // namespace zok
