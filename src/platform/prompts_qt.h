#pragma once
// The Prompter of the running program: Qt message boxes and choosers.

#include "platform/prompts.h"

namespace zok {

class PrompterQt final : public Prompter {
public:
    void informazione(QObject* parent, const QString& titolo, const QString& testo) override;
    void avviso(QObject* parent, const QString& titolo, const QString& testo) override;
    void errore(QObject* parent, const QString& titolo, const QString& testo) override;
    bool chiedi_si_no(QObject* parent, const QString& titolo, const QString& testo) override;
    Risposta chiedi_si_no_annulla(QObject* parent, const QString& titolo, const QString& testo) override;
    bool chiedi_ok_annulla(QObject* parent, const QString& titolo, const QString& testo) override;
    QString apri_file(QObject* parent, const QString& titolo, const QString& cartella,
                      const FiltriFile& filtri) override;
    QStringList apri_files(QObject* parent, const QString& titolo, const QString& cartella,
                           const FiltriFile& filtri) override;
    QString salva_file(QObject* parent, const QString& titolo, const QString& cartella,
                       const QString& nome_iniziale, const FiltriFile& filtri,
                       const QString& estensione) override;
    QString scegli_cartella(QObject* parent, const QString& titolo, const QString& cartella) override;
    QString scegli_colore(QObject* parent, const QString& titolo, const QString& iniziale) override;
    QString chiedi_testo(QObject* parent, const QString& titolo, const QString& etichetta,
                         const QString& iniziale, bool* ok) override;
    int chiedi_scelta(QObject* parent, const QString& titolo, const QString& testo,
                      const QList<OpzioneScelta>& opzioni) override;
};

}  // namespace zok
