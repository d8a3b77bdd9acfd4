#pragma once
// What the desktop provides: folders and environment, opening files and URLs,
// the clipboard and the notification sound. Tests install a fake so that no
// browser starts and no file lands in the real home folder.

#include <QString>

namespace zok {

class Shell {
public:
    virtual ~Shell() = default;
    // The user's home folder (home-folder settings files live here).
    virtual QString cartella_home() const;
    // The roaming application-data folder (Linux: the user's config folder).
    virtual QString cartella_appdata() const;
    // The folder of the running program.
    virtual QString cartella_programma() const;
    virtual QString variabile(const QString& nome) const;
    virtual bool apri_file(const QString& path);
    virtual bool apri_url(const QString& url);
    virtual void copia_appunti(const QString& testo);
    virtual QString leggi_appunti() const;
    virtual void suono();
};

Shell& shell();
void imposta_shell(Shell* s);  // not owned; nullptr restores the plain one

}  // namespace zok
