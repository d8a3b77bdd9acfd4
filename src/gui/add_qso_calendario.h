#pragma once
// The Add QSO window's date picker: a small month view that writes the chosen
// day as YYYYMMDD. "Today" is the UTC date, as the date entry holds.

#include <QDate>
#include <QWidget>
#include <functional>

class QLabel;
class QGridLayout;

namespace zok {

class CalendarioAq : public QWidget {
    Q_OBJECT
public:
    using Scelta = std::function<void(const QDate&)>;
    CalendarioAq(QWidget* finestra, QDate mese, Scelta scelta);

    int anno() const { return m_anno; }
    int mese() const { return m_mese; }
    QString titolo_mese() const;
    void precedente();
    void successivo();
    void scegli(int giorno);
    void oggi();

private:
    void _costruisci_giorni();
    Scelta m_scelta;
    int m_anno;
    int m_mese;
    QLabel* m_titolo = nullptr;
    QWidget* m_corpo = nullptr;
};

}  // namespace zok
