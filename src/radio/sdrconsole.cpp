#include "radio/sdrconsole.h"
#include "utils/diagnostica.h"

#include <QElapsedTimer>
#include <limits>

namespace zok {

const QHash<QString, QString> _MD_TO_MODO = {
    {QStringLiteral("1"), QStringLiteral("LSB")}, {QStringLiteral("2"), QStringLiteral("USB")},
    {QStringLiteral("3"), QStringLiteral("CW")},  {QStringLiteral("4"), QStringLiteral("FM")},
    {QStringLiteral("5"), QStringLiteral("AM")},  {QStringLiteral("6"), QStringLiteral("RTTY")},
    {QStringLiteral("7"), QStringLiteral("CW")},  {QStringLiteral("9"), QStringLiteral("RTTY")},
};

namespace {

std::function<qint64()> orologio_monotono() {
    return [] {
        static const QElapsedTimer avvio = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return avvio.elapsed();
    };
}

// ASCII, with any byte above 0x7F replaced.
QString da_ascii(const QByteArray& b) {
    QString s;
    s.reserve(b.size());
    for (char c : b) s += uchar(c) < 0x80 ? QChar(uchar(c)) : QChar(0xFFFD);
    return s;
}

}  // namespace

HzOpt frequenza_da_risposta(const QString& risposta, const QString& prefisso) {
    if (!risposta.startsWith(prefisso) || !risposta.endsWith(u';')) return std::nullopt;
    if (risposta.size() < prefisso.size() + 1) return std::nullopt;
    const QStringView cifre = QStringView(risposta).mid(prefisso.size(), risposta.size() - prefisso.size() - 1);
    if (cifre.isEmpty()) return std::nullopt;
    qint64 hz = 0;
    constexpr qint64 MAX = std::numeric_limits<qint64>::max();
    for (QChar c : cifre) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const int d = c.unicode() - u'0';
        if (hz > (MAX - d) / 10) return std::nullopt;  // does not fit
        hz = hz * 10 + d;
    }
    return hz;
}

ModoOpt modo_da_risposta(const QString& risposta) {
    if (!risposta.startsWith(QStringLiteral("MD")) || !risposta.endsWith(u';') || risposta.size() < 3)
        return std::nullopt;
    const QString codice = risposta.mid(2, risposta.size() - 3);
    const auto it = _MD_TO_MODO.constFind(codice);
    if (it == _MD_TO_MODO.constEnd()) return std::nullopt;
    return *it;
}

SDRConsoleControl::SDRConsoleControl(const QString& porta, int baud)
    : SDRConsoleControl(porta, baud, fabbrica_porte_di_sistema(), orologio_monotono()) {}

SDRConsoleControl::SDRConsoleControl(const QString& porta, int baud, FabbricaPorte fabbrica,
                                     std::function<qint64()> orologio_ms)
    : m_porta(porta), m_baud(baud > 0 ? baud : 57600), m_fabbrica(std::move(fabbrica)),
      m_orologio(orologio_ms ? std::move(orologio_ms) : orologio_monotono()) {}

SDRConsoleControl::~SDRConsoleControl() { _chiudi(); }

bool SDRConsoleControl::aperta() const { return !m_cambio && _ser && _ser->aperta(); }

QString SDRConsoleControl::porta() const {
    QMutexLocker l(&m_nome);
    return m_porta;
}

int SDRConsoleControl::baud() const {
    QMutexLocker l(&m_nome);
    return m_baud;
}

bool SDRConsoleControl::disponibile() const {
    int v = _serial_ok.load();
    if (v < 0) {
        // The first answer holds for the object's life (two threads asking at
        // once compute the same answer).
        v = (m_fabbrica.disponibile && m_fabbrica.crea && m_fabbrica.disponibile()) ? 1 : 0;
        _serial_ok = v;
    }
    return v == 1;
}

void SDRConsoleControl::prenota_porta(const QString& porta, int baud) {
    QMutexLocker l(&m_nome);
    m_porta = porta;
    if (baud > 0) m_baud = baud;
    m_cambio = true;
}

void SDRConsoleControl::imposta_porta(const QString& porta, int baud) {
    prenota_porta(porta, baud);
    _applica_cambio();
}

void SDRConsoleControl::_applica_cambio() {
    if (m_cambio.exchange(false)) _chiudi();
}

void SDRConsoleControl::_chiudi() {
    if (_ser) _ser->chiudi();
    _ser.reset();
}

bool SDRConsoleControl::connetti(bool) {
    _applica_cambio();
    if (!disponibile() || m_interrotto) return false;
    if (aperta()) return true;
    _ser.reset();
    QString nome;
    int baud = 0;
    {
        QMutexLocker l(&m_nome);
        nome = m_porta;
        baud = m_baud;
    }
    std::unique_ptr<PortaSeriale> p = m_fabbrica.crea();
    if (!p || !p->apri(nome, baud)) return false;
    _ser = std::move(p);
    qCDebug(zok_rig).noquote() << "SDR Console port" << nome << "open at" << baud << "baud";
    return true;
}

bool SDRConsoleControl::_assicura() {
    _applica_cambio();
    return aperta() || connetti();
}

bool SDRConsoleControl::chiudi_omnirig(bool) {
    _chiudi();
    return false;
}

SDRConsoleControl::Scambio SDRConsoleControl::_scambia(const QString& comando) {
    Scambio r;
    if (m_interrotto || !_assicura()) return r;
    if (!_ser->svuota_ingresso()) {
        _chiudi();
        return r;
    }
    // The write has the same 1.0 s as the reply: a port that never drains fails.
    if (!_ser->scrivi(comando.toLatin1(), FINESTRA_RISPOSTA_MS)) {
        _chiudi();
        return r;
    }
    r.scritto = true;
    QByteArray letti;
    const qint64 inizio = m_orologio();
    while (m_orologio() - inizio < FINESTRA_RISPOSTA_MS && !m_interrotto) {
        char c = 0;
        const PortaSeriale::Lettura l = _ser->leggi_byte(TIMEOUT_LETTURA_MS, &c);
        if (l == PortaSeriale::Lettura::errore) {
            _chiudi();
            r.risposta.clear();
            return r;
        }
        if (l == PortaSeriale::Lettura::niente) continue;
        letti.append(c);
        if (c == ';') break;
    }
    r.risposta = da_ascii(letti);
    return r;
}

QString SDRConsoleControl::_invia(const QString& comando) {
    const Scambio s = _scambia(comando);
    // A reading that goes quiet says why, once a minute.
    if (s.risposta.isEmpty() && !m_interrotto)
        nota_guasto(zok_rig(), "SDR Console reading",
                    (s.scritto ? QStringLiteral("no answer to ") : QStringLiteral("could not send ")) + comando);
    return s.risposta;
}

HzOpt SDRConsoleControl::get_freq() { return frequenza_da_risposta(_invia(QStringLiteral("FA;")), QStringLiteral("FA")); }

std::pair<HzOpt, HzOpt> SDRConsoleControl::get_freq_ab() {
    const HzOpt a = get_freq();
    const HzOpt b = frequenza_da_risposta(_invia(QStringLiteral("FB;")), QStringLiteral("FB"));
    return {a, b};
}

ModoOpt SDRConsoleControl::get_modo() { return modo_da_risposta(_invia(QStringLiteral("MD;"))); }

std::pair<ModoOpt, ModoOpt> SDRConsoleControl::get_modo_ab() {
    const ModoOpt m = get_modo();
    return {m, m};
}

bool SDRConsoleControl::set_freq(qint64 hz) {
    if (hz < 0 || hz > 99'999'999'999LL) return false;
    const QString comando = QStringLiteral("FA%1;").arg(hz, 11, 10, QLatin1Char('0'));
    return _scambia(comando).scritto;
}

}  // namespace zok
