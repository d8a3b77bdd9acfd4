#pragma once
// COM automation as the OmniRig source needs it: late-bound objects made from
// a ProgID, with property reads and writes and method calls. The Windows
// build talks to COM; elsewhere the client reports "not available" and makes
// nothing. Tests put a scripted server behind the same interface.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace zok {

class OggettoCom;

// Outcome of one automation call: on success `valore` holds the value read (a
// qint64, a double or a QString; invalid for none) or `oggetto` the object
// read; on failure `errore` is the failure's text and `tipo` its kind.
struct EsitoCom {
    bool ok = false;
    QVariant valore;
    std::shared_ptr<OggettoCom> oggetto;
    QString errore;
    QString tipo;

    static EsitoCom riuscito(QVariant v = {}) {
        EsitoCom e;
        e.ok = true;
        e.valore = std::move(v);
        return e;
    }
    static EsitoCom fallito(QString testo, QString tipo = QStringLiteral("com_error")) {
        EsitoCom e;
        e.errore = std::move(testo);
        e.tipo = std::move(tipo);
        return e;
    }
};

// One automation (dispatch) object. Whole numbers are written as 32-bit
// values when they fit, else as 64-bit ones.
class OggettoCom {
public:
    virtual ~OggettoCom() = default;
    virtual EsitoCom leggi(const QString& proprieta) = 0;
    virtual EsitoCom scrivi(const QString& proprieta, const QVariant& valore) = 0;
    virtual EsitoCom chiama(const QString& metodo, const QVariantList& argomenti) = 0;
    // ok with valore true/false when the object knows the name or not; a
    // failure only when the object cannot be asked at all.
    virtual EsitoCom ha_metodo(const QString& nome) = 0;
};

class ClientCom {
public:
    virtual ~ClientCom() = default;
    // Whether COM automation can be used on this system at all.
    virtual bool disponibile() const = 0;
    // Initialises COM on the calling thread and makes the object of `prog_id`
    // (a local server); the failure's text in `oggetto`-less results.
    virtual EsitoCom crea(const QString& prog_id) = 0;
    // A thread that will use COM starts, and ends once every object it made
    // is released: COM is initialised and left on that thread.
    virtual void inizio_thread() {}
    virtual void fine_thread() {}
};

// The system's client: Windows COM, or "not available" elsewhere.
ClientCom& client_com_di_sistema();

}  // namespace zok
