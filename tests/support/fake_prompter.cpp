#include "fake_prompter.h"

namespace zok::test {

int PrompterFinto::conta(const QString& tipo) const {
    int n = 0;
    for (const auto& d : domande) n += d.tipo == tipo;
    return n;
}

const Domanda* PrompterFinto::ultima(const QString& tipo) const {
    for (auto it = domande.crbegin(); it != domande.crend(); ++it)
        if (it->tipo == tipo) return &*it;
    return nullptr;
}

void PrompterFinto::informazione(QObject*, const QString& t, const QString& x) { domande.append({"info", t, x}); }
void PrompterFinto::avviso(QObject*, const QString& t, const QString& x) { domande.append({"avviso", t, x}); }
void PrompterFinto::errore(QObject*, const QString& t, const QString& x) { domande.append({"errore", t, x}); }

bool PrompterFinto::chiedi_si_no(QObject*, const QString& t, const QString& x) {
    domande.append({"si_no", t, x});
    return si_no.isEmpty() ? false : si_no.dequeue();
}
Risposta PrompterFinto::chiedi_si_no_annulla(QObject*, const QString& t, const QString& x) {
    domande.append({"si_no_annulla", t, x});
    return si_no_annulla.isEmpty() ? Risposta::Annulla : si_no_annulla.dequeue();
}
bool PrompterFinto::chiedi_ok_annulla(QObject*, const QString& t, const QString& x) {
    domande.append({"ok_annulla", t, x});
    return ok_annulla.isEmpty() ? false : ok_annulla.dequeue();
}
QString PrompterFinto::apri_file(QObject*, const QString& t, const QString& c, const FiltriFile&) {
    domande.append({"apri_file", t, c});
    return file.isEmpty() ? QString() : file.dequeue();
}
QStringList PrompterFinto::apri_files(QObject*, const QString& t, const QString& c, const FiltriFile&) {
    domande.append({"apri_files", t, c});
    return files.isEmpty() ? QStringList() : files.dequeue();
}
QString PrompterFinto::salva_file(QObject*, const QString& t, const QString& c, const QString& nome,
                                  const FiltriFile&, const QString&) {
    domande.append({"salva_file", t, c + QStringLiteral("|") + nome});
    return file.isEmpty() ? QString() : file.dequeue();
}
QString PrompterFinto::scegli_cartella(QObject*, const QString& t, const QString& c) {
    domande.append({"cartella", t, c});
    return file.isEmpty() ? QString() : file.dequeue();
}
QString PrompterFinto::scegli_colore(QObject*, const QString& t, const QString& c) {
    domande.append({"colore", t, c});
    return file.isEmpty() ? QString() : file.dequeue();
}
QString PrompterFinto::chiedi_testo(QObject*, const QString& t, const QString& e, const QString&, bool* ok) {
    domande.append({"testo", t, e});
    const bool risposto = !file.isEmpty();
    if (ok) *ok = risposto;
    return risposto ? file.dequeue() : QString();
}

int PrompterFinto::chiedi_scelta(QObject*, const QString& t, const QString& x, const QList<OpzioneScelta>&) {
    domande.append({"scelta", t, x});
    return scelte.isEmpty() ? -1 : scelte.dequeue();
}

}  // namespace zok::test
