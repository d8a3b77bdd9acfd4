#include "platform/com.h"

#ifdef Q_OS_WIN
#include "platform/win32/com_win32.h"
#endif

namespace zok {

namespace {

#ifdef Q_OS_WIN

QString da_w(const std::wstring& s) { return QString::fromStdWString(s); }

EsitoCom da_win32(const win32::Esito& e);

class OggettoWin final : public OggettoCom {
public:
    explicit OggettoWin(std::shared_ptr<win32::Dispatch> d) : m_d(std::move(d)) {}
    EsitoCom leggi(const QString& p) override { return da_win32(m_d->leggi(p.toStdWString())); }
    EsitoCom scrivi(const QString& p, const QVariant& v) override {
        return da_win32(m_d->scrivi(p.toStdWString(), in_win32(v)));
    }
    EsitoCom chiama(const QString& m, const QVariantList& args) override {
        std::vector<win32::Valore> a;
        for (const QVariant& v : args) a.push_back(in_win32(v));
        return da_win32(m_d->chiama(m.toStdWString(), a));
    }
    EsitoCom ha_metodo(const QString& nome) override {
        EsitoCom e = da_win32(m_d->ha_nome(nome.toStdWString()));
        if (e.ok) e.valore = e.valore.toLongLong() != 0;
        return e;
    }

private:
    static win32::Valore in_win32(const QVariant& v) {
        win32::Valore r;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            r = win32::Valore::da_intero(v.toLongLong());
            break;
        case QMetaType::Double:
            r.tipo = win32::Valore::Tipo::reale;
            r.reale = v.toDouble();
            break;
        case QMetaType::QString:
            r.tipo = win32::Valore::Tipo::testo;
            r.testo = v.toString().toStdWString();
            break;
        default:
            break;
        }
        return r;
    }
    std::shared_ptr<win32::Dispatch> m_d;
};

EsitoCom da_win32(const win32::Esito& e) {
    if (!e.ok) return EsitoCom::fallito(da_w(e.errore), da_w(e.tipo_errore));
    EsitoCom r = EsitoCom::riuscito();
    switch (e.valore.tipo) {
    case win32::Valore::Tipo::intero: r.valore = qint64(e.valore.intero); break;
    case win32::Valore::Tipo::reale: r.valore = e.valore.reale; break;
    case win32::Valore::Tipo::testo: r.valore = da_w(e.valore.testo); break;
    case win32::Valore::Tipo::oggetto: r.oggetto = std::make_shared<OggettoWin>(e.valore.oggetto); break;
    case win32::Valore::Tipo::vuoto: break;
    }
    return r;
}

class ClientWin final : public ClientCom {
public:
    bool disponibile() const override { return true; }
    EsitoCom crea(const QString& prog_id) override { return da_win32(win32::crea_oggetto(prog_id.toStdWString())); }
    void inizio_thread() override { win32::inizializza_com(nullptr); }
    void fine_thread() override { win32::termina_com(); }
};
ClientWin g_client;

#else

class ClientAssente final : public ClientCom {
public:
    bool disponibile() const override { return false; }
    EsitoCom crea(const QString&) override {
        return EsitoCom::fallito(QStringLiteral("COM automation is not available on this system"),
                                 QStringLiteral("non_disponibile"));
    }
};
ClientAssente g_client;

#endif

}  // namespace

ClientCom& client_com_di_sistema() { return g_client; }

}  // namespace zok
