#pragma once
// The handles of an Add QSO window that a rig reading fills. Any of them may
// be missing: the fill skips it.

#include "radio/barra_radio.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace zok {

struct ManiglieAq {
    QPointer<QObject> finestra;                    // nothing is filled once it is gone
    QPointer<QLineEdit> freq;                      // _aq_freq
    std::function<void(const QString&)> banda;     // sets _aq_var_banda
    std::function<void(const QString&)> modo;      // sets _aq_var_modo
    QPointer<QWidget> call;                        // _aq_call, focused last
};

// Fills the handles that are there; any failure ends the fill quietly.
inline void applica_riempimento_aq(const ManiglieAq& m, const RiempimentoAq& r) {
    try {
        if (!m.finestra) return;
        if (m.freq) {
            m.freq->clear();
            m.freq->setText(r.freq);
        }
        if (r.banda && m.banda) m.banda(*r.banda);
        if (r.modo && m.modo) m.modo(*r.modo);
        if (m.call) m.call->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

}  // namespace zok
