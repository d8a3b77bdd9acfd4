#include "platform/prompts.h"

#include <atomic>

namespace zok {

int Prompter::chiedi_scelta(QObject*, const QString&, const QString&, const QList<OpzioneScelta>&) { return -1; }

namespace {

class PrompterMuto final : public Prompter {
public:
    void informazione(QObject*, const QString&, const QString&) override {}
    void avviso(QObject*, const QString&, const QString&) override {}
    void errore(QObject*, const QString&, const QString&) override {}
    bool chiedi_si_no(QObject*, const QString&, const QString&) override { return false; }
    Risposta chiedi_si_no_annulla(QObject*, const QString&, const QString&) override { return Risposta::Annulla; }
    bool chiedi_ok_annulla(QObject*, const QString&, const QString&) override { return false; }
    QString apri_file(QObject*, const QString&, const QString&, const FiltriFile&) override { return {}; }
    QStringList apri_files(QObject*, const QString&, const QString&, const FiltriFile&) override { return {}; }
    QString salva_file(QObject*, const QString&, const QString&, const QString&, const FiltriFile&,
                       const QString&) override { return {}; }
    QString scegli_cartella(QObject*, const QString&, const QString&) override { return {}; }
    QString scegli_colore(QObject*, const QString&, const QString&) override { return {}; }
    QString chiedi_testo(QObject*, const QString&, const QString&, const QString&, bool* ok) override {
        if (ok) *ok = false;
        return {};
    }
};

PrompterMuto g_muto;
std::atomic<Prompter*> g_prompter{nullptr};

}  // namespace

Prompter& prompter() {
    Prompter* p = g_prompter.load();
    return p ? *p : g_muto;
}

void imposta_prompter(Prompter* p) { g_prompter.store(p); }

}  // namespace zok
