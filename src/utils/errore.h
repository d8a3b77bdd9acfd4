#pragma once
// The error that file helpers and readers raise to their callers, who show its
// text to the operator.

#include <QString>
#include <stdexcept>

namespace zok {

class ErroreZok : public std::runtime_error {
public:
    explicit ErroreZok(const QString& testo)
        : std::runtime_error(testo.toStdString()), m_testo(testo) {}
    const QString& testo() const { return m_testo; }

private:
    QString m_testo;
};

// The text of any exception, for messages.
inline QString testo_errore(const std::exception& e) {
    if (auto z = dynamic_cast<const ErroreZok*>(&e)) return z->testo();
    return QString::fromUtf8(e.what());
}

}  // namespace zok
