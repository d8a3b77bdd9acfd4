#pragma once
// The profile manager: every profile of the profiles file, one framed row
// each, with Use, Edit, Delete and Clone, and New, Import and Export below.
// The list is drawn again from the file after every action.

#include "utils/log_profili.h"

#include <QDialog>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace zok {

class BrannocApp;

class ProfiliDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProfiliDialog(BrannocApp& app);

    // Reads the file again and draws the list.
    void ricostruisci();
    // The row of a profile (nullptr when not listed).
    QFrame* riga(const QString& nome) const;
    // The profiles as the list was last drawn.
    const Profili& elenco() const { return m_elenco; }

    void usa(const QString& nome);
    void modifica(const QString& nome);
    void elimina(const QString& nome);
    void clona(const QString& nome);
    void nuovo();
    void importa();
    void esporta();

private:
    BrannocApp& m_app;
    Profili m_elenco = Profili::object();
    QLabel* m_attivo = nullptr;
    QWidget* m_contenitore = nullptr;
    QVBoxLayout* m_righe = nullptr;
};

}  // namespace zok
