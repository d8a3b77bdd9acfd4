#pragma once
// Every message box, question, file or folder chooser and colour chooser of the
// program goes through one Prompter. The program installs the Qt one; tests
// install a scripted one and check what was asked.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zok {

enum class Risposta { Si, No, Annulla };

// A file-type filter of a chooser: a description and its patterns ("*.adi *.adif").
using FiltroFile = QPair<QString, QString>;
using FiltriFile = QList<FiltroFile>;

// One button of a choice question: its text and background colour ("#RRGGBB",
// empty for the plain look).
struct OpzioneScelta {
    QString testo;
    QString colore;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void informazione(QObject* parent, const QString& titolo, const QString& testo) = 0;
    virtual void avviso(QObject* parent, const QString& titolo, const QString& testo) = 0;
    virtual void errore(QObject* parent, const QString& titolo, const QString& testo) = 0;
    virtual bool chiedi_si_no(QObject* parent, const QString& titolo, const QString& testo) = 0;
    virtual Risposta chiedi_si_no_annulla(QObject* parent, const QString& titolo, const QString& testo) = 0;
    virtual bool chiedi_ok_annulla(QObject* parent, const QString& titolo, const QString& testo) = 0;
    // Choosers answer empty text (or an empty list) when cancelled.
    virtual QString apri_file(QObject* parent, const QString& titolo, const QString& cartella,
                              const FiltriFile& filtri) = 0;
    virtual QStringList apri_files(QObject* parent, const QString& titolo, const QString& cartella,
                                   const FiltriFile& filtri) = 0;
    virtual QString salva_file(QObject* parent, const QString& titolo, const QString& cartella,
                               const QString& nome_iniziale, const FiltriFile& filtri,
                               const QString& estensione) = 0;
    virtual QString scegli_cartella(QObject* parent, const QString& titolo, const QString& cartella) = 0;
    virtual QString scegli_colore(QObject* parent, const QString& titolo, const QString& iniziale) = 0;
    // Free text; `ok` false when cancelled.
    virtual QString chiedi_testo(QObject* parent, const QString& titolo, const QString& etichetta,
                                 const QString& iniziale, bool* ok) = 0;
    // A question answered by one of several full-width buttons, one under the
    // other: the index of the button pressed, -1 when the window is closed by
    // its frame (the silent Prompter always answers -1).
    virtual int chiedi_scelta(QObject* parent, const QString& titolo, const QString& testo,
                              const QList<OpzioneScelta>& opzioni);
};

// The Prompter in use. Before one is installed every question is answered
// with its safest value (No, Cancel, nothing chosen) and messages are dropped.
Prompter& prompter();
void imposta_prompter(Prompter* p);  // not owned; nullptr restores the silent one

}  // namespace zok
