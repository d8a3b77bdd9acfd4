#include "utils/chiusura_contest.h"

#include "config.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "utils/contest.h"
#include "utils/destinazione.h"

#include <QDir>
#include <QFileInfo>

namespace zok {

namespace {

// One line a file: how many QSOs wait for it, the file, and why its last write failed.
QString elenco(const QList<AttesaContest>& attese) {
    QStringList righe;
    for (const AttesaContest& a : attese) {
        QString r = T("contest_attesa_riga", {{"n", int(a.qsos.size())}, {"f", QDir::toNativeSeparators(a.path)}});
        if (!a.errore.isEmpty()) r += u'\n' + T("contest_attesa_motivo", {{"e", a.errore}});
        righe << r;
    }
    return righe.join(u'\n');
}

}  // namespace

bool conferma_chiusura_contest(QObject* parent, ChiusuraContest chi, const std::optional<QStringList>& solo_file) {
    QStringList quali;
    if (solo_file)
        for (const QString& f : *solo_file) quali << QFileInfo(f).absoluteFilePath();
    const bool esce = chi == ChiusuraContest::Programma;
    const QString titolo = T("contest_attesa_titolo");
    const QList<OpzioneScelta> opzioni = {
        {T("contest_attesa_riprova"), QStringLiteral("#2B6CB0")},
        {T("contest_attesa_salva"), QStringLiteral("#276749")},
        {T(esce ? "contest_attesa_esci" : "contest_attesa_chiudi"), QStringLiteral("#C53030")},
        {T("cm_annulla"), QStringLiteral("#718096")},
    };
    for (;;) {
        QList<AttesaContest> attese = qso_contest_in_attesa();
        if (solo_file) attese.removeIf([&](const AttesaContest& a) { return !quali.contains(a.path); });
        const int n = totale_qso_contest_in_attesa(attese);
        if (n == 0) return true;
        const QString testo = T("contest_attesa_msg", {{"n", n}, {"elenco", elenco(attese)}}) + QStringLiteral("\n\n") +
                              T(esce ? "contest_attesa_se_esci" : "contest_attesa_se_chiudi");
        switch (prompter().chiedi_scelta(parent, titolo, testo, opzioni)) {
        case 0:
            // Still failing: asked again with the new reason; any QSO logged
            // meanwhile is asked about too.
            if (riprova_file_contest(attese).isEmpty())
                prompter().informazione(parent, titolo, T("contest_attesa_scritti", {{"n", n}}));
            continue;
        case 1: {
            const QString nome = QStringLiteral("contest_non_scritti_%1.adi")
                                     .arg(adesso_locale().toString(QStringLiteral("yyyyMMdd_HHmm")));
            const QString path = prompter().salva_file(
                parent, T("contest_attesa_salva_titolo"), shell().cartella_home(), nome,
                {{QStringLiteral("ADIF"), QStringLiteral("*.adi *.adif")},
                 {QStringLiteral("Tutti i file"), QStringLiteral("*.*")}},
                QStringLiteral(".adi"));
            if (path.isEmpty() || !destinazione_consentita(parent, path)) continue;
            QString errore;
            if (!salva_qso_contest_in_attesa(path, attese, &errore)) {
                prompter().errore(parent, T("errore"), errore);
                continue;
            }
            prompter().informazione(parent, titolo,
                                    T("contest_attesa_salvati", {{"n", n}, {"f", QDir::toNativeSeparators(path)}}));
            continue;
        }
        case 2:
            return true;
        default:
            return false;
        }
    }
}

}  // namespace zok
