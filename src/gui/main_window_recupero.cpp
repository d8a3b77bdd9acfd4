// The recovery file of unsaved QSOs, as the operator meets it: offered back
// when its log opens and at start, set aside when refused or unreadable.
#include "gui/recupero_log.h"

#include "config.h"
#include "gui/main_window.h"
#include "platform/prompts.h"
#include "utils/recupero.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace zok {

namespace {

const char* const OFFERTI = "_recuperi_offerti";

// Recovery files already offered in this run, so none is asked about twice.
QSet<QString> offerti(const BrannocApp& w) {
    const QStringList l = w.property(OFFERTI).toStringList();
    return QSet<QString>(l.begin(), l.end());
}

void segna_offerto(BrannocApp& w, const QString& file) {
    QStringList l = w.property(OFFERTI).toStringList();
    if (!l.contains(file)) l << file;
    w.setProperty(OFFERTI, l);
}

QString nome_log(const QString& percorso) {
    return log_con_file(percorso) ? QFileInfo(percorso).fileName() : T("rec_log_senza_file");
}

void da_parte_danneggiato(BrannocApp& w, const LetturaRecupero& r) {
    const QString dest = metti_da_parte(r.file);
    prompter().avviso(&w, T("rec_titolo"),
                      T("rec_danneggiato", {{"f", QFileInfo(r.file).fileName()},
                                            {"motivo", r.errore},
                                            {"file", QDir::toNativeSeparators(dest.isEmpty() ? r.file : dest)}}));
}

// The recovered QSOs go into the open log; `giornale` says whether they must
// also enter its recovery file (they come from another log's).
void rimetti(BrannocApp& w, const QsoList& qsos, bool giornale) {
    w._area.aggiungi(qsos, giornale);
    if (!w._filtro_attivo) w._vista_segue_log();
    w._aggiorna_tree();
}

}  // namespace

void collega_recupero(BrannocApp& w) {
    auto* g = new GiornaleRecupero(w._area, [&w] { return w._cartella_backup(); }, &w);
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
}

GiornaleRecupero* giornale_recupero(BrannocApp& w) {
    return w.findChild<GiornaleRecupero*>(QStringLiteral("giornale_recupero"), Qt::FindDirectChildrenOnly);
}

void offri_recupero(BrannocApp& w) {
    try {
        const QString file = file_recupero(w._cartella_backup(), w.filepath);
        segna_offerto(w, file);
        const LetturaRecupero r = leggi_recupero(file, w.filepath);
        switch (r.stato) {
        case LetturaRecupero::Stato::Assente: return;
        case LetturaRecupero::Stato::Danneggiato: da_parte_danneggiato(w, r); return;
        case LetturaRecupero::Stato::AltroLog: {
            // Another log's QSOs under this log's name: kept, out of the way.
            const QString dest = metti_da_parte(file);
            prompter().avviso(&w, T("rec_titolo"),
                              T("rec_altro_log", {{"nome", nome_log(r.percorso_log)},
                                                  {"file", QDir::toNativeSeparators(dest.isEmpty() ? file : dest)}}));
            return;
        }
        case LetturaRecupero::Stato::Valido: break;
        }
        const QsoList mancanti = qso_da_recuperare(w.qsos_caricati, r.qsos);
        if (mancanti.isEmpty()) {
            // Everything it holds is in the log already (saved just before a crash).
            svuota_recupero(file);
            return;
        }
        const bool si = prompter().chiedi_si_no(
            &w, T("rec_titolo"),
            T("rec_offri", {{"n", int(mancanti.size())},
                            {"nome", nome_log(w.filepath)},
                            {"file", QDir::toNativeSeparators(file)}}));
        if (si) {
            rimetti(w, mancanti, false);  // they are in this log's recovery file already
            return;
        }
        const QString dest = metti_da_parte(file);
        prompter().informazione(&w, T("rec_titolo"),
                                T("rec_da_parte", {{"file", QDir::toNativeSeparators(dest.isEmpty() ? file : dest)}}));
    } catch (const std::exception& e) {
        prompter().errore(&w, T("rec_titolo"), QString::fromUtf8(e.what()));
    }
}

void recuperi_all_avvio(BrannocApp& w) {
    try {
        const QString cartella = w._cartella_backup();
        const QString corrente = file_recupero(cartella, w.filepath);
        if (!offerti(w).contains(corrente)) offri_recupero(w);
        for (const LetturaRecupero& r : recuperi_in_cartella(cartella)) {
            if (offerti(w).contains(r.file)) continue;
            segna_offerto(w, r.file);
            if (r.stato == LetturaRecupero::Stato::Danneggiato) {
                da_parte_danneggiato(w, r);
                continue;
            }
            if (r.stato != LetturaRecupero::Stato::Valido || r.qsos.isEmpty()) continue;
            if (log_con_file(r.percorso_log) && QFileInfo(r.percorso_log).isFile()) {
                // Offered when that log is opened.
                prompter().informazione(
                    &w, T("rec_titolo"),
                    T("rec_altro_log_aperto", {{"n", int(r.qsos.size())},
                                               {"nome", QFileInfo(r.percorso_log).fileName()},
                                               {"path", QDir::toNativeSeparators(r.percorso_log)}}));
                continue;
            }
            // A log with no file, or whose file has gone: into the open log, if the operator wants.
            const QsoList mancanti = qso_da_recuperare(w.qsos_caricati, r.qsos);
            if (mancanti.isEmpty()) continue;
            const bool si = prompter().chiedi_si_no(
                &w, T("rec_titolo"),
                T("rec_offri_altro", {{"n", int(mancanti.size())},
                                      {"nome", nome_log(r.percorso_log)},
                                      {"aperto", nome_log(w.filepath)}}));
            if (si) {
                rimetti(w, mancanti, true);
                // Now in the open log's recovery file: the old one has served.
                const LetturaRecupero ora = leggi_recupero(file_recupero(cartella, w.filepath));
                if (ora.stato == LetturaRecupero::Stato::Valido && qso_da_recuperare(ora.qsos, mancanti).isEmpty())
                    svuota_recupero(r.file);
                continue;
            }
            const QString dest = metti_da_parte(r.file);
            prompter().informazione(
                &w, T("rec_titolo"),
                T("rec_da_parte", {{"file", QDir::toNativeSeparators(dest.isEmpty() ? r.file : dest)}}));
        }
    } catch (const std::exception& e) {
        prompter().errore(&w, T("rec_titolo"), QString::fromUtf8(e.what()));
    }
}

}  // namespace zok
