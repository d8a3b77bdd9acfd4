#include "net/wsjtx_ascolto.h"

#include "net/wsjtx.h"
#include "utils/diagnostica.h"

namespace zok::wsjtx {

std::optional<qint64> porta_da_testo(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'+' || c == u'-'))) return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QHostAddress> gruppo_da_indirizzo(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int primo = t.section(u'.', 0, 0).toInt(&ok);
    if (!ok || primo < 224 || primo > 239) return std::nullopt;
    QHostAddress a;
    if (!a.setAddress(t) || a.protocol() != QAbstractSocket::IPv4Protocol) return QHostAddress(t);
    return a;
}

bool AscoltoWsjtx::avvia(qint64 porta, const std::optional<QHostAddress>& gruppo, QString* errore) {
    ferma();
    OpzioniSocketUdp o;
    o.porta = porta;
    o.gruppo = gruppo;
    std::shared_ptr<SocketUdp> s = apri_socket_udp(o, errore);
    if (!s) {
        nota_guasto(zok_live(), "WSJT-X listener", errore ? *errore : QString());
        return false;
    }
    qCDebug(zok_live) << "WSJT-X listener on port" << s->porta_locale();
    m_ricevitore.avvia(std::move(s), [this](const DatagrammaUdp& d) {
        if (QsoPtr q = decodifica_listener(d.dati)) m_coda.metti(std::move(q));
    });
    return true;
}

void AscoltoWsjtx::ferma() { m_ricevitore.ferma(); }

quint16 AscoltoWsjtx::porta_locale() const {
    const std::shared_ptr<SocketUdp> s = m_ricevitore.socket();
    return s ? s->porta_locale() : 0;
}

QsoPtr copia_per_log(const QsoRecord& qso) {
    QsoPtr c = std::make_shared<QsoRecord>(qso);
    c->rimuovi(u"qso_date_off");
    c->rimuovi(u"time_off");
    return c;
}

bool aggiungi_riga_al_log(RigaRicevuta& riga, const std::function<bool(const QsoPtr&)>& aggiungi) {
    if (riga.nel_log || !riga.qso) return false;
    const bool preso = aggiungi(copia_per_log(*riga.qso));
    riga.nel_log = true;
    return preso;
}

}  // namespace zok::wsjtx
