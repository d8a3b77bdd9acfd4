#pragma once
// A scripted Prompter: answers come from queues, and every call is recorded
// (kind, title, text) so that tests can check what the operator was asked.

#include "platform/prompts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace zok::test {

struct Domanda {
    QString tipo;    // "info", "avviso", "errore", "si_no", "si_no_annulla", "ok_annulla",
                     // "apri_file", "apri_files", "salva_file", "cartella", "colore", "testo", "scelta"
    QString titolo;
    QString testo;
};

class PrompterFinto : public Prompter {
public:
    PrompterFinto() { imposta_prompter(this); }
    ~PrompterFinto() override { imposta_prompter(nullptr); }

    // Scripted answers; an empty queue answers No / Cancel / nothing chosen.
    QQueue<bool> si_no;
    QQueue<Risposta> si_no_annulla;
    QQueue<bool> ok_annulla;
    QQueue<QString> file;      // for apri_file, salva_file, scegli_cartella, scegli_colore, chiedi_testo
    QQueue<QStringList> files;
    QQueue<int> scelte;        // for chiedi_scelta; an empty queue answers -1 (closed)

    QList<Domanda> domande;

    int conta(const QString& tipo) const;
    const Domanda* ultima(const QString& tipo) const;

    void informazione(QObject*, const QString& titolo, const QString& testo) override;
    void avviso(QObject*, const QString& titolo, const QString& testo) override;
    void errore(QObject*, const QString& titolo, const QString& testo) override;
    bool chiedi_si_no(QObject*, const QString& titolo, const QString& testo) override;
    Risposta chiedi_si_no_annulla(QObject*, const QString& titolo, const QString& testo) override;
    bool chiedi_ok_annulla(QObject*, const QString& titolo, const QString& testo) override;
    QString apri_file(QObject*, const QString& titolo, const QString& cartella, const FiltriFile&) override;
    QStringList apri_files(QObject*, const QString& titolo, const QString& cartella, const FiltriFile&) override;
    QString salva_file(QObject*, const QString& titolo, const QString& cartella, const QString& nome,
                       const FiltriFile&, const QString&) override;
    QString scegli_cartella(QObject*, const QString& titolo, const QString& cartella) override;
    QString scegli_colore(QObject*, const QString& titolo, const QString& iniziale) override;
    QString chiedi_testo(QObject*, const QString& titolo, const QString& etichetta, const QString& iniziale,
                         bool* ok) override;
    int chiedi_scelta(QObject*, const QString& titolo, const QString& testo,
                      const QList<OpzioneScelta>& opzioni) override;
};

}  // namespace zok::test
