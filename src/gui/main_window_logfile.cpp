// The log file life cycle of the main window: open, save, export.
#include "gui/main_window.h"

#include "config.h"
#include "platform/prompts.h"
#include "utils/adif.h"
#include "utils/errore.h"
#include "utils/settings.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace zok {

void BrannocApp::_carica_adif_da_path(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        prompter().errore(this, T("errore"), T("errore_caricamento") + f.errorString());
        return;
    }
    const QString testo = fix_adif(decodifica_log(f.readAll()));
    qsos_caricati = leggi_adif_sicuro(testo);
    qsos_filtrati.clear();
    _filtro_attivo = false;
    filepath = path;
    _log_modificato = false;
    lbl_status->setText(T("caricato_status", {{"nome", QFileInfo(path).fileName()}, {"count", qsos_caricati.size()}}));
    _aggiorna_tree();
}

QString BrannocApp::_log_ufficiale_attivo() {
    if (!profilo_attivo) return {};
    const Profili profili = carica_profili(profili_path);
    auto it = profili.find(profilo_attivo->toStdString());
    if (it == profili.end() || !e_logger(*it)) return {};
    return testo_profilo(*it, "log_path");
}

QString BrannocApp::_cartella_backup() {
    const QString c = QDir(cartella_dati()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(c);
    return c;
}

void BrannocApp::salva_adif() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, T("attenzione"), T("warn_carica_prima"));
        return;
    }
    QString path = _log_ufficiale_attivo();
    if (path.isEmpty()) path = filepath;
    if (path.isEmpty())
        path = prompter().salva_file(this, T("salva_adif"), QString(), QStringLiteral("log.adi"),
                                     {{QStringLiteral("ADIF"), QStringLiteral("*.adi *.adif")}},
                                     QStringLiteral(".adi"));
    if (path.isEmpty()) return;
    try {
        scrivi_adif(path, qsos_caricati);
    } catch (const std::exception& e) {
        prompter().errore(this, T("errore"), T("salva_adif_err") + testo_errore(e));
        return;
    }
    filepath = path;
    _log_modificato = false;
    prompter().informazione(this, T("successo"), T("salva_adif_ok", {{"f", path}}));
}

}  // namespace zok
