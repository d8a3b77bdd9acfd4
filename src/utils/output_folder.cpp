#include "utils/output_folder.h"

#include "config.h"
#include "platform/prompts.h"
#include "platform/shell.h"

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
            const QString base = filepath_sorgente.isEmpty() ? shell().cartella_home()
                                                             : QFileInfo(filepath_sorgente).absolutePath();
            const QString cartella = QDir(base).filePath(QStringLiteral("ADIF_Output"));
            if (!QDir().mkpath(cartella)) continue;
            return QDir(cartella).filePath(nome_file);
        }
        case 1: {
            const QString scelta = prompter().scegli_cartella(parent, T("dv_scegli_cartella"), QString());
            if (scelta.isEmpty()) return QString();
            return QDir(scelta).filePath(nome_file);
        }
        case 2:
            return QString();
        default:
            return std::nullopt;
        }
    }
}

}  // namespace zok
