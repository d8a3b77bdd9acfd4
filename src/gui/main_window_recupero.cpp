// The recovery files of unsaved QSOs, as the operator meets them: offered back
// when their log opens and at start, set aside when refused or unreadable.
#include "gui/recupero_log.h"

#include "config.h"
#include "gui/main_window.h"
#include "platform/prompts.h"
#include "utils/contest.h"
#include "utils/diagnostica.h"
#include "utils/qso_da_fuori.h"
#include "utils/recupero.h"
#include "utils/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace zok {

namespace {

const char* const OFFERTI = "_recuperi_offerti";

QStringList cartelle(BrannocApp& w) { return cartelle_recupero(w._cartella_backup(), cartella_dati()); }

// Recovery files already offered in this run, so none is asked about twice.
bool offerto(const BrannocApp& w, const QString& file) { return w.property(OFFERTI).toStringList().contains(file); }

void segna_offerto(BrannocApp& w, const QString& file) {
    QStringList l = w.property(OFFERTI).toStringList();
    if (!l.contains(file)) l << file;
    w.setProperty(OFFERTI, l);
}

QString nome_log(const QString& percorso) {
    return log_con_file(percorso) ? QFileInfo(percorso).fileName() : T("rec_log_senza_file");
}

QString nativo(const QString& dest, const QString& file) { return QDir::toNativeSeparators(dest.isEmpty() ? file : dest); }

void da_parte_danneggiato(BrannocApp& w, const LetturaRecupero& r) {
    const QString dest = metti_da_parte(r.file);
    prompter().avviso(&w, T("rec_titolo"),
                      T("rec_danneggiato",
                        {{"f", QFileInfo(r.file).fileName()}, {"motivo", r.errore}, {"file", nativo(dest, r.file)}}));
}

void da_parte(BrannocApp& w, const QStringList& file) {
    QStringList messi;
    for (const QString& f : file) messi << nativo(metti_da_parte(f), f);
    prompter().informazione(&w, T("rec_titolo"), T("rec_da_parte", {{"file", messi.join(u'\n')}}));
}

// The recovered QSOs go into the open log; `giornale` says whether they must
// also enter its recovery file (they come from another log's).
void rimetti(BrannocApp& w, const QsoList& qsos, bool giornale) {
    w._area.aggiungi(qsos, giornale);
    if (!w._filtro_attivo) w._vista_segue_log();
    w._aggiorna_tree();
}

// One log's recovery files (one a folder), read: the whole records and the
// files they came from; the others are dealt with on the way.
struct Gruppo {
    QsoList qsos;
    QStringList file;
};

void accogli(BrannocApp& w, const LetturaRecupero& r, Gruppo& g) {
    switch (r.stato) {
    case LetturaRecupero::Stato::Assente: return;
    case LetturaRecupero::Stato::Danneggiato: da_parte_danneggiato(w, r); return;
    case LetturaRecupero::Stato::AltroLog: {
        // Another log's QSOs under this log's name: kept, out of the way.
        const QString dest = metti_da_parte(r.file);
        prompter().avviso(&w, T("rec_titolo"),
                          T("rec_altro_log", {{"nome", nome_log(r.percorso_log)}, {"file", nativo(dest, r.file)}}));
        return;
    }
    case LetturaRecupero::Stato::Valido:
        g.qsos << r.qsos;
        g.file << r.file;
        return;
    }
}

// The contest QSOs of an earlier run that never reached their contest file.
void offri_contest(BrannocApp& w, const QString& percorso_contest, const Gruppo& g) {
    if (g.qsos.isEmpty()) return;
    const bool si = prompter().chiedi_si_no(
        &w, T("rec_titolo"),
        T("rec_offri_contest", {{"n", int(g.qsos.size())},
                                {"nome", QFileInfo(percorso_contest).fileName()},
                                {"path", QDir::toNativeSeparators(percorso_contest)}}));
    if (!si) {
        da_parte(w, g.file);
        return;
    }
    // Written through the contest store: what fails again waits in memory,
    // in its recovery file, and the close asks about it.
    for (const QsoPtr& q : g.qsos)
        if (q) aggiungi_a_file_contest_da_fuori(percorso_contest, q);
    if (qso_in_attesa_contest(percorso_contest) > 0)
        prompter().avviso(&w, T("rec_titolo"),
                          T("rec_contest_non_scritti", {{"n", qso_in_attesa_contest(percorso_contest)},
                                                        {"nome", QFileInfo(percorso_contest).fileName()}}));
}

}  // namespace

void collega_recupero(BrannocApp& w) {
    auto* g = new GiornaleRecupero(w._area, [&w] { return cartelle(w); }, &w);
    g->setObjectName(QStringLiteral("giornale_recupero"));
    QPointer<BrannocApp> pw(&w);
    QObject::connect(g, &GiornaleRecupero::scrittura_fallita, &w, [pw](const QString& motivo) {
        if (!pw) return;
        pw->_scrivi_lbl_status(T("rec_stato_fallito"), theme::WARN_TEXT);
        // After the insertion has returned: a box must not open inside it.
        QTimer::singleShot(0, pw, [pw, motivo] {
            if (pw) prompter().avviso(pw, T("rec_titolo"), T("rec_scrittura_fallita", {{"motivo", motivo}}));
        });
    });
    segui_attese_contest([pw] { return pw ? cartelle(*pw) : QStringList(); });
}

GiornaleRecupero* giornale_recupero(BrannocApp& w) {
    return w.findChild<GiornaleRecupero*>(QStringLiteral("giornale_recupero"), Qt::FindDirectChildrenOnly);
}

void offri_recupero(BrannocApp& w) {
    try {
        Gruppo g;
        for (const QString& c : cartelle(w)) {
            const QString file = file_recupero(c, w.filepath);
            segna_offerto(w, file);
            accogli(w, leggi_recupero(file, w.filepath), g);
        }
        const QsoList mancanti = qso_da_recuperare(w.qsos_caricati, g.qsos);
        if (mancanti.isEmpty()) {
            // Everything they hold is in the log already (saved just before a crash).
            for (const QString& f : g.file) svuota_recupero(f);
            return;
        }
        const bool si = prompter().chiedi_si_no(
            &w, T("rec_titolo"),
            T("rec_offri", {{"n", int(mancanti.size())},
                            {"nome", nome_log(w.filepath)},
                            {"file", QDir::toNativeSeparators(g.file.join(u'\n'))}}));
        if (si) {
            rimetti(w, mancanti, false);  // they are in this log's recovery files already
            return;
        }
        // QSOs logged while the question was open (WSJT-X goes on sending)
        // went into these files too: they follow the log into a new one.
        QsoList arrivati;
        for (const QString& f : std::as_const(g.file))
            for (const QsoPtr& q : leggi_recupero(f).qsos)
                if (q && qso_gia_nel_log(w.qsos_caricati, *q) && qso_da_recuperare(g.qsos, {q}).size() == 1)
                    arrivati << q;
        da_parte(w, g.file);
        if (!arrivati.isEmpty()) {
            QString errore;
            if (!aggiungi_a_recupero(file_recupero(cartelle(w).value(0), w.filepath), w.filepath, arrivati, &errore))
                prompter().avviso(&w, T("rec_titolo"), T("rec_scrittura_fallita", {{"motivo", errore}}));
        }
    } catch (const std::exception& e) {
        nota_eccezione(zok_log(), "offer of the recovery file");
        prompter().errore(&w, T("rec_titolo"), QString::fromUtf8(e.what()));
    }
}

void recuperi_all_avvio(BrannocApp& w) {
    try {
        if (!offerto(w, file_recupero(cartelle(w).value(0), w.filepath))) offri_recupero(w);
        // Every other recovery file, gathered by the log (or contest file) it belongs to.
        QList<QString> ordine;
        QHash<QString, Gruppo> gruppi;
        QHash<QString, LetturaRecupero> primo;
        for (const QString& c : cartelle(w))
            for (const LetturaRecupero& r : recuperi_in_cartella(c)) {
                if (offerto(w, r.file)) continue;
                segna_offerto(w, r.file);
                if (r.stato != LetturaRecupero::Stato::Valido) {
                    Gruppo scarto;
                    accogli(w, r, scarto);
                    continue;
                }
                const QString chiave = (r.contest ? QStringLiteral("c|") : QStringLiteral("l|")) +
                                       (log_con_file(r.percorso_log) ? QDir::cleanPath(r.percorso_log) : QString());
                if (!gruppi.contains(chiave)) {
                    ordine << chiave;
                    primo.insert(chiave, r);
                }
                accogli(w, r, gruppi[chiave]);
            }
        for (const QString& chiave : ordine) {
            const Gruppo& g = gruppi[chiave];
            const LetturaRecupero& r = primo[chiave];
            if (g.qsos.isEmpty()) continue;
            if (r.contest) {
                offri_contest(w, r.percorso_log, g);
                continue;
            }
            if (log_con_file(r.percorso_log) && QFileInfo(r.percorso_log).isFile()) {
                // Offered when that log is opened.
                prompter().informazione(
                    &w, T("rec_titolo"),
                    T("rec_altro_log_aperto", {{"n", int(g.qsos.size())},
                                               {"nome", QFileInfo(r.percorso_log).fileName()},
                                               {"path", QDir::toNativeSeparators(r.percorso_log)}}));
                continue;
            }
            // A log with no file, or whose file has gone: into the open log, if the operator wants.
            const QsoList mancanti = qso_da_recuperare(w.qsos_caricati, g.qsos);
            if (mancanti.isEmpty()) continue;
            const bool si = prompter().chiedi_si_no(
                &w, T("rec_titolo"),
                T("rec_offri_altro",
                  {{"n", int(mancanti.size())}, {"nome", nome_log(r.percorso_log)}, {"aperto", nome_log(w.filepath)}}));
            if (!si) {
                da_parte(w, g.file);
                continue;
            }
            rimetti(w, mancanti, true);
            // Now in the open log's recovery file: the old ones have served.
            QsoList ora;
            for (const QString& c : cartelle(w)) ora << leggi_recupero(file_recupero(c, w.filepath)).qsos;
            if (qso_da_recuperare(ora, mancanti).isEmpty())
                for (const QString& f : g.file) svuota_recupero(f);
        }
    } catch (const std::exception& e) {
        nota_eccezione(zok_log(), "recovery files at start");
        prompter().errore(&w, T("rec_titolo"), QString::fromUtf8(e.what()));
    }
}

}  // namespace zok
