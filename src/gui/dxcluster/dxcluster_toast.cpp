#include "gui/dxcluster/dxcluster_toast.h"

#include "config.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace zok {

ToastDxcc::ToastDxcc(const dxcluster::DxSpot& s, const QString& prefisso, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dxc_toast"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setStyleSheet(QStringLiteral("QWidget#dxc_toast { background: #1A3A2A; border: 2px solid #48BB78; }"));
    m_righe = {T("dxc_toast_titolo"), s.dx + QStringLiteral("  ·  ") + s.banda + QStringLiteral("  ") + s.modo,
               s.freq + QStringLiteral(" kHz  ·  ") + T("dxc_toast_prefisso") + u' ' + prefisso};
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(2);
    const char* stili[] = {"color: #9AE6B4; font-weight: bold;", "color: #F0FFF4; font-weight: bold; font-size: 13pt;",
                           "color: #C6F6D5; font-size: 9pt;"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(m_righe[i], this);
        l->setTextFormat(Qt::PlainText);  // a call and a mode from the node
        l->setStyleSheet(QString::fromLatin1(stili[i]) + QStringLiteral(" background: transparent;"));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(l);
    }
    setWindowOpacity(0.0);
}

QString ToastDxcc::testo() const { return m_righe.join(u'\n'); }

void ToastDxcc::avvia() {
    adjustSize();
    QScreen* sc = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (sc) {
        const QRect g = sc->geometry();
        move(g.right() - width() - 30, g.bottom() - height() - 60);
    }
    show();
    after(this, 25, [this] { _entra(); });
}

void ToastDxcc::_entra() {
    const double o = m_opacita = std::min(1.0, m_opacita + 0.12);
    setWindowOpacity(o);
    if (o < 1.0) after(this, 25, [this] { _entra(); });
    else after(this, 3500, [this] { _esci(); });
}

void ToastDxcc::_esci() {
    const double o = m_opacita = m_opacita - 0.08;
    if (o <= 0.0) {
        close();
        deleteLater();
        return;
    }
    setWindowOpacity(o);
    after(this, 25, [this] { _esci(); });
}

void ToastDxcc::mousePressEvent(QMouseEvent* e) {
    e->accept();
    close();
    deleteLater();
}

}  // namespace zok
