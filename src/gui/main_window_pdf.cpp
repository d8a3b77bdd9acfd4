// The PDF log report: options, checks, year choice, file choice, progress,
// the elements built here and the layout on a worker thread.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/pdf_dialogs.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "reports/csv_export.h"
#include "reports/pdf_report.h"
#include "utils/destinazione.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <thread>

namespace zok {

using namespace Qt::Literals::StringLiterals;

// One run's worker and what it shares with the UI thread: the progress of
// the layout, the painting and the writing, the error (stored before the done
// flag) and the done flag. The stop flag ends a run early; the destructor
// stops and joins, so no worker outlives the program and a stopped run leaves
// no file.
struct LavoroPdf {
    std::unique_ptr<pdf::DocumentoPdf> doc;
    QString path;
    pdf::AvanzamentoPdf avanzamento;
    std::atomic<bool> fatto{false};
    std::atomic<bool> stop{false};
    QString errore;
    std::thread thread;

    void avvia() {
        thread = std::thread([this] {
            try {
                QString err;
                if (!doc->scrivi(path, &err)) errore = err.isEmpty() ? u"errore sconosciuto"_s : err;
            } catch (const std::exception& e) {
                errore = QString::fromUtf8(e.what());
            } catch (...) {
                errore = u"errore sconosciuto"_s;
            }
            fatto.store(true, std::memory_order_release);
        });
    }
    void ferma() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    ~LavoroPdf() { ferma(); }
};

void BrannocApp::processa_e_salva() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, u"Attenzione"_s, T("warn_nessun_file"));
        return;
    }
    _pdf_lista = _qsos_attivi();
    _apri_dialog_genera_pdf();
}

void BrannocApp::_apri_dialog_genera_pdf() {
    auto* d = new GeneraPdfDialog(this, *this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    _checkbox_widgets.clear();
    for (auto it = d->tick.cbegin(); it != d->tick.cend(); ++it) _checkbox_widgets.insert(it.key(), it.value());
    _registra_widget(u"dxcc_page"_s, d->cb_dxcc);
    // Emptied when the dialog ends, not when it is destroyed: a dialog still
    // open when the main window goes is destroyed after this window's members.
    connect(d, &QDialog::finished, this, [this] { _checkbox_widgets.clear(); });
    connect(d, &GeneraPdfDialog::apri_colori, this, &BrannocApp::apri_colori);
    connect(d, &GeneraPdfDialog::apri_opzioni, this, &BrannocApp::apri_opzioni_registro_pdf);
    // Queued, so the options dialog is gone before the run's own windows open.
    connect(d, &GeneraPdfDialog::genera, this, &BrannocApp::_esegui_genera_pdf, Qt::QueuedConnection);
    d->show();
    d->raise();
    d->activateWindow();
}

QDialog* BrannocApp::_crea_progress_dialog(const QString& titolo) {
    auto* d = new ProgressoPdfDialog(this, titolo);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(u"progresso_pdf"_s);
    d->show();
    return d;
}

void BrannocApp::_aggiorna_progress(QDialog* dlg, double valore, const QString& testo) {
    auto* p = qobject_cast<ProgressoPdfDialog*>(dlg);
    if (!p) return;
    p->imposta(valore, testo);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BrannocApp::_esegui_genera_pdf() {
    if (_lavoro_pdf && !_lavoro_pdf->fatto.load()) return;  // one run at a time
    // 2-3. columns and their width
    const QList<ColonnaScelta> colonne = colonne_scelte();
    if (colonne.isEmpty()) {
        prompter().avviso(this, u"Attenzione"_s, T("warn_nessun_campo"));
        return;
    }
    const QString formato = var_formato_pdf.valore();
    if (const auto msg = avviso_larghezza(colonne, formato)) {
        prompter().avviso(this, u"Troppi campi selezionati"_s, *msg);
        return;
    }
    // 4. names and statistics
    const QString base = nome_base_export(filepath, adesso_locale().date());
    QsoList lista = _pdf_lista;
    // 5. the year
    QString anno;
    const QStringList anni = anni_report(lista);
    if (decisione_anno(int(lista.size()), int(anni.size())).chiedi()) {
        SceltaAnnoPdfDialog d(this, lista, anni);
        d.raise();
        d.activateWindow();
        d.exec();
        if (!d.scelta) return;
        anno = *d.scelta;
        if (!anno.isEmpty()) lista = qsos_dell_anno(lista, anno);
    }
    // 6. the file
    const QString titolo = T("dv_salva_pdf") + (anno.isEmpty() ? QString() : u" — "_s + anno);
    const QString path = prompter().salva_file(this, titolo, QString(), nome_pdf_suggerito(base, anno),
                                               {{u"PDF files"_s, u"*.pdf"_s}}, u".pdf"_s);
    if (path.isEmpty() || !destinazione_consentita(this, path)) return;
    // 7. progress
    QPointer<QDialog> dlg = _crea_progress_dialog(T("pdf_generazione"));
    _aggiorna_progress(dlg, 0.05, T("pdf_step_copertina"));
    // 8. elements
    auto lavoro = std::make_shared<LavoroPdf>();
    lavoro->path = path;
    DatiReportPdf dati;
    try {
        _aggiorna_progress(dlg, 0.10, T("pdf_step_copertina"));
        dati.qsos = lista;
        dati.totale_log = int(qsos_caricati.size());
        dati.stats = calcola_statistiche(lista);
        dati.colonne = colonne;
        dati.call = entry_owner ? entry_owner->text().trimmed().toUpper() : QString();
        dati.dettagli = entry_details ? entry_details->text().trimmed() : QString();
        dati.file_sorgente = filepath.isEmpty() ? QString() : QFileInfo(filepath).fileName();
        dati.titolo_custom = titolo_pdf_custom;
        dati.font_size = font_size_pdf > 0 ? font_size_pdf : 7;
        dati.formato = formato;
        dati.dxcc_page = var_dxcc_page.valore();
        dati.colori = colori_pdf;
        lavoro->doc = documento_report(formato);
        costruisci_report_pdf(*lavoro->doc, dati, [&](double v, const QString& t) { _aggiorna_progress(dlg, v, t); });
        lavoro->doc->imposta_canvas(fabbrica_canvas_report(dati.call, dati.dettagli,
                                                           colore_o_default(colori_pdf, u"primario"_s,
                                                                            colori_pdf_default()),
                                                           nullptr));
        lavoro->doc->imposta_interruzione(&lavoro->stop);
        lavoro->doc->imposta_avanzamento(&lavoro->avanzamento);
    } catch (const std::exception& e) {
        if (auto* p = qobject_cast<ProgressoPdfDialog*>(dlg.data())) p->chiudi();
        prompter().errore(this, u"Errore"_s, u"Errore durante la generazione del PDF:\n"_s + QString::fromUtf8(e.what()));
        return;
    }
    // 9. the worker
    const int stima = stima_pagine(int(lista.size()));
    if (_lavoro_pdf) _lavoro_pdf->ferma();
    _lavoro_pdf = lavoro;
    lavoro->avvia();
    // 10. the poll
    auto* timer = new QTimer(dlg ? static_cast<QObject*>(dlg.data()) : this);
    timer->setInterval(400);
    std::weak_ptr<LavoroPdf> debole = lavoro;
    connect(timer, &QTimer::timeout, this, [this, timer, dlg, debole, stima, path] {
        const auto l = debole.lock();
        if (!l) {
            timer->deleteLater();
            return;
        }
        if (!l->fatto.load(std::memory_order_acquire)) {
            const StatoLavoroPdf s = stato_lavoro(l->avanzamento);
            _aggiorna_progress(dlg, valore_progresso(s, stima), testo_progresso(s));
            if (!dlg) timer->stop();
            return;
        }
        timer->stop();
        timer->deleteLater();
        const QString errore = l->errore;
        if (l->thread.joinable()) l->thread.join();
        auto* p = qobject_cast<ProgressoPdfDialog*>(dlg.data());
        if (!errore.isEmpty()) {
            if (p) p->chiudi();
            prompter().errore(this, u"Errore"_s, u"Errore durante la generazione del PDF:\n"_s + errore);
            return;
        }
        _aggiorna_progress(dlg, 1.0, T("pdf_completato"));
        if (p) QTimer::singleShot(600, p, [p] { p->chiudi(); });
        if (prompter().chiedi_si_no(this, u"Successo"_s, u"PDF generato!\n\nVuoi aprirlo?"_s) &&
            QFileInfo::exists(path))
            shell().apri_file(path);
    });
    timer->start();
    // The program may quit during a run: stop the worker and wait for it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [debole] {
        if (const auto l = debole.lock()) l->ferma();
    });
}

}  // namespace zok
