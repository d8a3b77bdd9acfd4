#include "utils/output_folder.h"

#include "config.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/destinazione.h"
#include "utils/file_log.h"

#include <QDir>
#include <QFileInfo>

namespace zok {

std::optional<QString> chiedi_cartella_output(QObject* parent, const QString& nome_file,
                                              const QString& filepath_sorgente) {
    const QList<OpzioneScelta> opzioni = {
        {T("cartella_crea"), QStringLiteral("#2B6CB0")},
        {T("cartella_scegli"), QStringLiteral("#276749")},
        {T("cartella_no"), QStringLiteral("#718096")},
    };
    // A folder that cannot be created leaves the question open for another choice.
    for (;;) {
        switch (prompter().chiedi_scelta(parent, T("cartella_crea"), T("cartella_dedicata"), opzioni)) {
        case 0: {
            // A log not saved yet (a merged log) has no folder to write beside.
            const QString del_log = cartella_del_log(filepath_sorgente);
            const QString base = del_log.isEmpty() ? shell().cartella_home() : del_log;
            const QString cartella = QDir(base).filePath(QStringLiteral("ADIF_Output"));
            if (!QDir().mkpath(cartella)) continue;
            const QString path = QDir(cartella).filePath(nome_file);
            if (!destinazione_consentita(parent, path)) continue;
            return path;
        }
        case 1: {
            const QString scelta = prompter().scegli_cartella(parent, T("dv_scegli_cartella"), QString());
            if (scelta.isEmpty()) return QString();
            const QString path = QDir(scelta).filePath(nome_file);
            if (!destinazione_consentita(parent, path)) continue;
            return path;
        }
        case 2:
            return QString();
        default:
            return std::nullopt;
        }
    }
}

}  // namespace zok
