#include "platform/prompts_qt.h"

#include "config.h"

#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace zok {

namespace {

QWidget* w(QObject* o) { return qobject_cast<QWidget*>(o); }

QString filtro_qt(const FiltriFile& filtri) {
    QStringList parti;
    for (const auto& f : filtri) parti << QStringLiteral("%1 (%2)").arg(f.first, f.second);
    return parti.join(QStringLiteral(";;"));
}

// Buttons labelled in the program's language rather than the toolkit's.
void etichetta(QMessageBox& box, QMessageBox::StandardButton b, const QString& testo) {
    if (QAbstractButton* btn = box.button(b)) btn->setText(testo);
}

// Box texts often carry a service's words or a log field: always plain text,
// never markup to draw.
void messaggio(QObject* parent, QMessageBox::Icon icona, const QString& titolo, const QString& testo) {
    QMessageBox box(icona, titolo, testo, QMessageBox::Ok, w(parent));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox::StandardButton domanda(QObject* parent, const QString& titolo, const QString& testo,
                                    QMessageBox::StandardButtons pulsanti, QMessageBox::StandardButton def) {
    QMessageBox box(QMessageBox::Question, titolo, testo, pulsanti, w(parent));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(def);
    const bool en = LINGUA() == u"EN";
    etichetta(box, QMessageBox::Yes, en ? QStringLiteral("Yes") : QStringLiteral("Sì"));
    etichetta(box, QMessageBox::No, QStringLiteral("No"));
    etichetta(box, QMessageBox::Cancel, T("cm_annulla"));
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace

void PrompterQt::informazione(QObject* parent, const QString& titolo, const QString& testo) {
    messaggio(parent, QMessageBox::Information, titolo, testo);
}
void PrompterQt::avviso(QObject* parent, const QString& titolo, const QString& testo) {
    messaggio(parent, QMessageBox::Warning, titolo, testo);
}
void PrompterQt::errore(QObject* parent, const QString& titolo, const QString& testo) {
    messaggio(parent, QMessageBox::Critical, titolo, testo);
}
bool PrompterQt::chiedi_si_no(QObject* parent, const QString& titolo, const QString& testo) {
    return domanda(parent, titolo, testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}
Risposta PrompterQt::chiedi_si_no_annulla(QObject* parent, const QString& titolo, const QString& testo) {
    const auto r = domanda(parent, titolo, testo, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Yes);
    if (r == QMessageBox::Yes) return Risposta::Si;
    if (r == QMessageBox::No) return Risposta::No;
    return Risposta::Annulla;
}
bool PrompterQt::chiedi_ok_annulla(QObject* parent, const QString& titolo, const QString& testo) {
    return domanda(parent, titolo, testo, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}
QString PrompterQt::apri_file(QObject* parent, const QString& titolo, const QString& cartella,
                              const FiltriFile& filtri) {
    return QFileDialog::getOpenFileName(w(parent), titolo, cartella, filtro_qt(filtri));
}
QStringList PrompterQt::apri_files(QObject* parent, const QString& titolo, const QString& cartella,
                                   const FiltriFile& filtri) {
    return QFileDialog::getOpenFileNames(w(parent), titolo, cartella, filtro_qt(filtri));
}
QString PrompterQt::salva_file(QObject* parent, const QString& titolo, const QString& cartella,
                               const QString& nome_iniziale, const FiltriFile& filtri, const QString& estensione) {
    QFileDialog dlg(w(parent), titolo, cartella, filtro_qt(filtri));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!estensione.isEmpty()) dlg.setDefaultSuffix(estensione.startsWith(u'.') ? estensione.mid(1) : estensione);
    if (!nome_iniziale.isEmpty()) dlg.selectFile(QDir(cartella).filePath(nome_iniziale));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}
QString PrompterQt::scegli_cartella(QObject* parent, const QString& titolo, const QString& cartella) {
    return QFileDialog::getExistingDirectory(w(parent), titolo, cartella);
}
QString PrompterQt::scegli_colore(QObject* parent, const QString& titolo, const QString& iniziale) {
    const QColor c = QColorDialog::getColor(QColor(iniziale), w(parent), titolo);
    return c.isValid() ? c.name(QColor::HexRgb).toUpper() : QString();
}
QString PrompterQt::chiedi_testo(QObject* parent, const QString& titolo, const QString& etichetta,
                                 const QString& iniziale, bool* ok) {
    return QInputDialog::getText(w(parent), titolo, etichetta, QLineEdit::Normal, iniziale, ok);
}

// A small fixed window above every other: the question in bold, then one
// full-width button per option, one under the other.
int PrompterQt::chiedi_scelta(QObject* parent, const QString& titolo, const QString& testo,
                              const QList<OpzioneScelta>& opzioni) {
    QDialog dlg(w(parent));
    dlg.setWindowTitle(titolo);
    dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
    dlg.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->setSpacing(6);
    auto* domanda_lbl = new QLabel(testo, &dlg);
    domanda_lbl->setTextFormat(Qt::PlainText);  // the text may name files and quote errors
    domanda_lbl->setWordWrap(true);
    domanda_lbl->setMaximumWidth(380);
    QFont f = domanda_lbl->font();
    f.setBold(true);
    domanda_lbl->setFont(f);
    lay->addWidget(domanda_lbl);
    lay->addSpacing(4);
    int scelta = -1;
    for (int i = 0; i < opzioni.size(); ++i) {
        auto* b = new QPushButton(opzioni[i].testo, &dlg);
        b->setFixedHeight(30);
        b->setAutoDefault(false);
        if (!opzioni[i].colore.isEmpty())
            b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;}"
                                            "QPushButton:hover{background:%1;border:1px solid white;}")
                                 .arg(opzioni[i].colore));
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &scelta, i] {
            scelta = i;
            dlg.accept();
        });
        lay->addWidget(b);
    }
    const int altezza = opzioni.size() <= 3 ? 185 : dlg.sizeHint().height();
    dlg.setFixedSize(420, qMax(altezza, dlg.sizeHint().height()));
    dlg.exec();
    return scelta;
}

}  // namespace zok
