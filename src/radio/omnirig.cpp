#include "radio/omnirig.h"

#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sistema.h"
#include "radio/bandplan.h"

#include <cmath>

namespace zok {

const std::array<BitModo, 8> PM_MODI_DECODIFICA = {{
    {"pmDIG_U", pm::pmDIG_U, "USB-D"},
    {"pmDIG_L", pm::pmDIG_L, "RTTY"},
    {"pmCW_U", pm::pmCW_U, "CW"},
    {"pmCW_L", pm::pmCW_L, "CW"},
    {"pmSSB_U", pm::pmSSB_U, "USB"},
    {"pmSSB_L", pm::pmSSB_L, "LSB"},
    {"pmAM", pm::pmAM, "AM"},
    {"pmFM", pm::pmFM, "FM"},
}};

namespace {

const QString IMMAGINE = QStringLiteral("OmniRig.exe");
const QString PROG_ID = QStringLiteral("OmniRig.OmniRigX");
const int TIMEOUT_PROCESSI_MS = 5000;
const int ATTESA_AVVIO_MS = 2000;

// Usual install places, in the order they are tried.
const char* const EXE_USUALI[] = {
    "C:\\Program Files\\OmniRig\\OmniRig.exe",
    "C:\\Program Files (x86)\\OmniRig\\OmniRig.exe",
    "C:\\Program Files\\Afreet\\OmniRig\\OmniRig.exe",
    "C:\\Program Files (x86)\\Afreet\\OmniRig\\OmniRig.exe",
    "C:\\OmniRig\\OmniRig.exe",
};

// Section order of a rig file's modes.
const char* const ORDINE_SEZIONI[] = {"pmCW_U", "pmCW_L", "pmSSB_U", "pmSSB_L", "pmDIG_U", "pmDIG_L", "pmAM", "pmFM"};

// Windows-style paths on any system: either separator is understood.
QString unisci(const QString& cartella, const QString& nome) {
    if (cartella.endsWith(u'\\') || cartella.endsWith(u'/')) return cartella + nome;
    return cartella + u'\\' + nome;
}

qsizetype ultimo_separatore(const QString& p) { return std::max(p.lastIndexOf(u'\\'), p.lastIndexOf(u'/')); }

QString cartella_di(const QString& p) {
    const qsizetype i = ultimo_separatore(p);
    return i < 0 ? QString() : p.left(i);
}

QString nome_di(const QString& p) { return p.mid(ultimo_separatore(p) + 1); }

QString senza_estensione(const QString& nome) {
    const qsizetype i = nome.lastIndexOf(u'.');
    return i > 0 ? nome.left(i) : nome;
}

// UTF-8 text with undecodable bytes dropped.
QString testo_utf8(const QByteArray& b) { return QString::fromUtf8(b).remove(QChar(0xFFFD)); }

// A value read from COM as a whole number, when it is one.
std::optional<qint64> come_intero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return v.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString come_testo(const QVariant& v) {
    if (!v.isValid()) return QString();
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

QString esadecimale(qint64 v) {
    if (v < 0) return QStringLiteral("-0x") + QString::number(-(v + 1) + qulonglong(1), 16);
    return QStringLiteral("0x") + QString::number(v, 16);
}

PiattaformaRig g_di_sistema_cache;
std::atomic<const PiattaformaRig*> g_piattaforma{nullptr};

}  // namespace

PiattaformaRig piattaforma_rig_di_sistema() {
    PiattaformaRig p;
#ifdef Q_OS_WIN
    p.windows = true;
#endif
    p.com = &client_com_di_sistema();
    p.registro = &registro_di_sistema();
    p.processi = &processi_di_sistema();
    p.file = &file_di_sistema();
    p.dormiente = &dormiente_di_sistema();
    p.ambiente = [](const QString& nome) { return shell().variabile(nome); };
    return p;
}

PiattaformaRig piattaforma_rig() {
    if (const PiattaformaRig* p = g_piattaforma.load()) return *p;
    return piattaforma_rig_di_sistema();
}

void imposta_piattaforma_rig(const PiattaformaRig* p) { g_piattaforma.store(p); }

OmniRigControl::OmniRigControl(int n) : OmniRigControl(n, piattaforma_rig()) {}

OmniRigControl::OmniRigControl(int n, PiattaformaRig piattaforma) : rig_num(n == 2 ? 2 : 1), m_p(std::move(piattaforma)) {}

// ---- settings ----------------------------------------------------------------

QString OmniRigControl::exe_path() const {
    QMutexLocker l(&m_dati);
    return m_exe_path;
}
QString OmniRigControl::rigs_path() const {
    QMutexLocker l(&m_dati);
    return m_rigs_path;
}
bool OmniRigControl::avvio_auto() const {
    QMutexLocker l(&m_dati);
    return m_avvio_auto;
}
void OmniRigControl::imposta_exe_path(const QString& p) {
    QMutexLocker l(&m_dati);
    m_exe_path = p;
}
void OmniRigControl::imposta_rigs_path(const QString& p) {
    QMutexLocker l(&m_dati);
    m_rigs_path = p;
}
void OmniRigControl::imposta_avvio_auto(bool on) {
    QMutexLocker l(&m_dati);
    m_avvio_auto = on;
}

// ---- connection ----------------------------------------------------------------

bool OmniRigControl::disponibile() const { return m_p.windows && m_p.com && m_p.com->disponibile(); }

void OmniRigControl::inizio_lavoro() {
    if (disponibile()) m_p.com->inizio_thread();
}

void OmniRigControl::fine_lavoro() {
    _azzera();
    if (disponibile()) m_p.com->fine_thread();
}

void OmniRigControl::_azzera() {
    _ok = false;
    _rig.reset();
    _omni.reset();
}

bool OmniRigControl::_crea_oggetti() {
    EsitoCom omni = m_p.com->crea(PROG_ID);
    if (!omni.ok || !omni.oggetto) return false;
    EsitoCom rig = omni.oggetto->leggi(rig_num == 2 ? QStringLiteral("Rig2") : QStringLiteral("Rig1"));
    if (!rig.ok || !rig.oggetto) return false;
    _omni = std::move(omni.oggetto);
    _rig = std::move(rig.oggetto);
    _ok = true;
    return true;
}

bool OmniRigControl::connetti(bool avvia_se_serve) {
    if (!disponibile()) return false;
    const bool automatico = avvio_auto();
    // With automatic start off the COM object is made only while OmniRig runs,
    // so that COM does not start the server on its own.
    if (!automatico && !_omnirig_in_esecuzione()) {
        _azzera();
        return false;
    }
    if (_crea_oggetti()) return true;
    _azzera();
    if (automatico && avvia_se_serve && _avvia_omnirig_exe()) {
        m_p.dormiente->dormi(ATTESA_AVVIO_MS);
        if (_crea_oggetti()) return true;
        _azzera();
    }
    return false;
}

bool OmniRigControl::_assicura() {
    if (_ok && _rig) return true;
    return connetti();
}

// ---- OmniRig.exe -------------------------------------------------------------

std::optional<QString> OmniRigControl::_trova_omnirig_exe() {
    if (!m_p.file) return std::nullopt;
    // A path from the settings (or an imported profile) is taken only when it
    // names OmniRig itself, so that it cannot make the start run another program.
    const QString utente = exe_path();
    if (!utente.isEmpty() && nome_di(utente).compare(IMMAGINE, Qt::CaseInsensitive) == 0 &&
        m_p.file->esiste_file(utente))
        return utente;
    if (m_p.registro) {
        if (auto clsid = m_p.registro->valore_predefinito_classes_root(PROG_ID + QStringLiteral("\\CLSID"));
            clsid && !clsid->isEmpty()) {
            if (auto server = m_p.registro->valore_predefinito_classes_root(QStringLiteral("CLSID\\") + *clsid +
                                                                            QStringLiteral("\\LocalServer32"))) {
                QString p = server->trimmed();
                while (p.startsWith(u'"')) p.remove(0, 1);
                while (p.endsWith(u'"')) p.chop(1);
                if (!p.isEmpty() && m_p.file->esiste_file(p)) return p;
            }
        }
    }
    for (const char* u : EXE_USUALI) {
        const QString p = QString::fromLatin1(u);
        if (m_p.file->esiste_file(p)) return p;
    }
    return std::nullopt;
}

bool OmniRigControl::_omnirig_in_esecuzione() {
    if (!m_p.windows || !m_p.processi) return false;
    const EsitoProcesso r = m_p.processi->esegui(
        QStringLiteral("tasklist"), {QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq OmniRig.exe")},
        TIMEOUT_PROCESSI_MS);
    if (!r.avviato || !r.concluso) return false;
    return r.uscita.toLower().contains(IMMAGINE.toLower().toLatin1());
}

bool OmniRigControl::_avvia_omnirig_exe() {
    if (!m_p.windows || !m_p.processi) return false;
    QMutexLocker l(&m_avvio);
    if (_omnirig_in_esecuzione()) return true;
    const std::optional<QString> exe = _trova_omnirig_exe();
    if (!exe) return false;
    if (!m_p.processi->avvia(*exe, {}, cartella_di(*exe))) return false;
    _avviato_da_noi = true;
    return true;
}

bool OmniRigControl::chiudi_omnirig(bool forza) {
    if (!m_p.windows || !m_p.processi) return false;
    if (!forza && !_avviato_da_noi.load()) return false;
    _azzera();
    const EsitoProcesso r = m_p.processi->esegui(
        QStringLiteral("taskkill"), {QStringLiteral("/IM"), IMMAGINE, QStringLiteral("/F")}, TIMEOUT_PROCESSI_MS);
    if (!r.avviato || !r.concluso) return false;
    _avviato_da_noi = false;
    return true;
}

// ---- property helpers ----------------------------------------------------------

std::optional<qint64> OmniRigControl::_leggi_intero(const QString& proprieta) {
    if (!_rig) return std::nullopt;
    const EsitoCom e = _rig->leggi(proprieta);
    if (!e.ok) return std::nullopt;
    return come_intero(e.valore);
}

std::optional<QString> OmniRigControl::_leggi_testo(const QString& proprieta) {
    if (!_rig) return std::nullopt;
    const EsitoCom e = _rig->leggi(proprieta);
    if (!e.ok) return std::nullopt;
    return come_testo(e.valore);
}

bool OmniRigControl::_scrivi(const QString& proprieta, qint64 valore) {
    return _rig && _rig->scrivi(proprieta, QVariant::fromValue(valore)).ok;
}

bool OmniRigControl::_chiama(const QString& metodo, qint64 argomento) {
    return _rig && _rig->chiama(metodo, {QVariant::fromValue(argomento)}).ok;
}

std::optional<QString> OmniRigControl::_decodifica_modo(qint64 valore) const {
    if (valore == 0) return std::nullopt;
    for (const BitModo& b : PM_MODI_DECODIFICA)
        if (valore & b.bit) return QString::fromLatin1(b.modo);
    return std::nullopt;
}

EsitoCom OmniRigControl::leggi_grezzo(const QString& proprieta) {
    if (!_assicura()) return EsitoCom::fallito(QStringLiteral("OmniRig non connesso."), QStringLiteral("non_connesso"));
    return _rig->leggi(proprieta);
}

// ---- readings -----------------------------------------------------------------

HzOpt OmniRigControl::get_freq() {
    if (!_assicura()) return std::nullopt;
    for (const char* p : {"Freq", "FreqA", "FreqB"})
        if (auto v = _leggi_intero(QString::fromLatin1(p)); v && *v > 0) return v;
    return std::nullopt;
}

std::pair<HzOpt, HzOpt> OmniRigControl::get_freq_ab() {
    if (!_assicura()) return {std::nullopt, std::nullopt};
    HzOpt a = _leggi_intero(QStringLiteral("FreqA"));
    if (a && *a <= 0) a.reset();
    HzOpt b = _leggi_intero(QStringLiteral("FreqB"));
    if (b && *b <= 0) b.reset();
    if (!a) {
        a = _leggi_intero(QStringLiteral("Freq"));
        if (a && *a <= 0) a.reset();
    }
    return {a, b};
}

ModoOpt OmniRigControl::get_modo() {
    if (!_assicura()) return std::nullopt;
    const auto v = _leggi_intero(QStringLiteral("Mode"));
    if (!v) return std::nullopt;
    return _decodifica_modo(*v);
}

std::pair<ModoOpt, ModoOpt> OmniRigControl::get_modo_ab() {
    if (!_assicura()) return {std::nullopt, std::nullopt};
    const ModoOpt a = get_modo();
    ModoOpt b;
    for (const char* p : {"ModeB", "TxMode"}) {
        const auto v = _leggi_intero(QString::fromLatin1(p));
        if (!v || *v == 0) continue;
        if (auto m = _decodifica_modo(*v)) {
            b = m;
            break;
        }
    }
    return {a, b};
}

std::optional<bool> OmniRigControl::is_split() {
    if (!_assicura()) return std::nullopt;
    if (const auto s = _leggi_intero(QStringLiteral("Split"))) {
        if (*s == PM_SPLIT_ON) return true;
        if (*s == PM_SPLIT_OFF) return false;
    }
    const auto [a, b] = get_freq_ab();
    if (a && b) return std::llabs(*a - *b) > 100;
    return std::nullopt;
}

std::optional<QString> OmniRigControl::nome_radio() {
    if (_assicura()) {
        for (const char* p : {"RigType", "DeviceName"})
            if (auto t = _leggi_testo(QString::fromLatin1(p)); t && !t->trimmed().isEmpty()) return t->trimmed();
    }
    if (auto file = _radio_selezionata()) {
        const QString nome = senza_estensione(nome_di(*file));
        if (!nome.isEmpty()) return nome;
    }
    return std::nullopt;
}

std::optional<QString> OmniRigControl::stato() {
    if (!_assicura()) return std::nullopt;
    return _leggi_testo(QStringLiteral("StatusStr"));
}

std::optional<qint64> OmniRigControl::leggi_valore_split() {
    if (!_assicura()) return std::nullopt;
    return _leggi_intero(QStringLiteral("Split"));
}

// ---- writes -------------------------------------------------------------------

std::optional<bool> OmniRigControl::toggle_split() {
    if (!_assicura()) return std::nullopt;
    std::optional<bool> attuale;
    const EsitoCom letto = _rig->leggi(QStringLiteral("Split"));
    if (letto.ok) {
        const auto s = come_intero(letto.valore);
        if (s && *s == PM_SPLIT_ON) attuale = true;
        else if (s && *s == PM_SPLIT_OFF) attuale = false;
    } else {
        attuale = is_split();
    }
    const bool voluto = !attuale.value_or(false);
    if (_scrivi(QStringLiteral("Split"), voluto ? PM_SPLIT_ON : PM_SPLIT_OFF)) return voluto;
    const auto [a, b] = get_freq_ab();
    if (voluto && b) {
        if (_chiama(QStringLiteral("SetSplitMode"), *b)) return true;
    } else if (!voluto && a) {
        if (_chiama(QStringLiteral("SetSimplexMode"), *a)) return false;
    }
    return std::nullopt;
}

bool OmniRigControl::vfo_swap() {
    if (!_assicura()) return false;
    if (_scrivi(QStringLiteral("Vfo"), PM_VFO_SWAP)) return true;
    const auto [a, b] = get_freq_ab();
    if (!a || !b) return false;
    if (!_scrivi(QStringLiteral("FreqA"), *b)) return false;
    if (!_scrivi(QStringLiteral("FreqB"), *a)) {
        // Give A its own frequency back rather than leave both VFOs on B.
        _scrivi(QStringLiteral("FreqA"), *a);
        return false;
    }
    return true;
}

bool OmniRigControl::set_freq(qint64 hz) {
    if (!_assicura()) return false;
    if (_chiama(QStringLiteral("SetSimplexMode"), hz)) return true;
    return _scrivi(QStringLiteral("Freq"), hz);
}

bool OmniRigControl::set_modo(const QString& modo, bool dig_come_usbd) {
    if (!_assicura()) return false;
    const QString m = modo.toUpper();
    if (m.isEmpty()) return false;
    qint64 bit;
    if (m == u"USB") bit = pm::pmSSB_U;
    else if (m == u"USB-D") bit = pm::pmDIG_U;
    else if (m == u"LSB") bit = pm::pmSSB_L;
    else if (m == u"LSB-D") bit = pm::pmDIG_L;
    else if (m == u"CW") bit = pm::pmCW_L;
    else if (m == u"CWR" || m == u"CW-R") bit = pm::pmCW_U;
    else if (m == u"AM") bit = pm::pmAM;
    else if (m == u"FM") bit = pm::pmFM;
    else if (m == u"SSB") bit = get_freq().value_or(14'000'000) >= 10'000'000 ? pm::pmSSB_U : pm::pmSSB_L;
    else if (m == u"RTTY") bit = pm::pmDIG_L;
    else bit = dig_come_usbd ? pm::pmDIG_U : pm::pmDIG_L;
    return _scrivi(QStringLiteral("Mode"), bit);
}

bool OmniRigControl::qsy(qint64 hz, const std::optional<QString>& modo, bool dig_come_usbd, bool usa_bandplan) {
    const bool ok = set_freq(hz);
    std::optional<QString> da_impostare;
    if (usa_bandplan) da_impostare = modo_da_bandplan(double(hz));
    if (!da_impostare && modo && !modo->trimmed().isEmpty()) da_impostare = modo->trimmed();
    if (da_impostare) set_modo(*da_impostare, dig_come_usbd);
    return ok;
}

// ---- configuration search --------------------------------------------------------

std::optional<QString> OmniRigControl::_radio_selezionata() {
    if (!m_p.file) return std::nullopt;
    const QString appdata = m_p.ambiente ? m_p.ambiente(QStringLiteral("APPDATA")) : QString();
    QStringList cartelle;
    if (auto exe = _trova_omnirig_exe()) cartelle << cartella_di(*exe);
    if (!appdata.isEmpty()) cartelle << unisci(appdata, QStringLiteral("OmniRig"));
    cartelle << QStringLiteral("C:\\Program Files\\OmniRig") << QStringLiteral("C:\\Program Files (x86)\\OmniRig")
             << QStringLiteral("C:\\Program Files\\Afreet\\OmniRig")
             << QStringLiteral("C:\\Program Files (x86)\\Afreet\\OmniRig");
    if (!appdata.isEmpty()) cartelle << unisci(appdata, QStringLiteral("Afreet\\OmniRig"));
    const QString chiave = rig_num == 2 ? QStringLiteral("Rig2") : QStringLiteral("Rig1");
    for (const QString& c : cartelle) {
        const QString ini = unisci(c, QStringLiteral("OmniRig.ini"));
        if (!m_p.file->esiste_file(ini)) continue;
        const std::optional<QByteArray> dati = m_p.file->leggi(ini);
        if (!dati) continue;
        const QStringList righe = testo_utf8(*dati).split(u'\n');
        for (const QString& grezza : righe) {
            const QString riga = grezza.trimmed();
            if (!riga.startsWith(chiave, Qt::CaseInsensitive)) continue;
            const qsizetype uguale = riga.indexOf(u'=');
            if (uguale < 0) continue;
            const QString valore = riga.mid(uguale + 1).trimmed();
            if (valore.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) return valore;
        }
    }
    return std::nullopt;
}

OmniRigControl::EsitoCartella OmniRigControl::_trova_cartella_rigs() {
    EsitoCartella r;
    if (!m_p.file) return r;
    const FileSistema& fs = *m_p.file;
    const QString utente = rigs_path();
    if (!utente.isEmpty() && fs.esiste_cartella(utente)) {
        r.cartella = utente;
        return r;
    }
    auto var = [this](const char* n) { return m_p.ambiente ? m_p.ambiente(QString::fromLatin1(n)) : QString(); };
    QStringList candidati;
    if (auto exe = _trova_omnirig_exe()) {
        candidati << unisci(cartella_di(*exe), QStringLiteral("Rigs")) << unisci(cartella_di(*exe), QStringLiteral("rigs"));
    }
    candidati << QStringLiteral("C:\\Program Files\\OmniRig\\Rigs") << QStringLiteral("C:\\Program Files (x86)\\OmniRig\\Rigs")
              << QStringLiteral("C:\\OmniRig\\Rigs");
    for (const char* v : {"APPDATA", "LOCALAPPDATA", "PROGRAMDATA"})
        if (const QString base = var(v); !base.isEmpty()) candidati << unisci(base, QStringLiteral("OmniRig\\Rigs"));
    candidati << QStringLiteral("C:\\Program Files\\Afreet\\OmniRig\\Rigs")
              << QStringLiteral("C:\\Program Files (x86)\\Afreet\\OmniRig\\Rigs");
    for (const QString& c : candidati)
        if (fs.esiste_cartella(c)) {
            r.cartella = c;
            return r;
        }
    QStringList radici = {QStringLiteral("C:\\Program Files"), QStringLiteral("C:\\Program Files (x86)")};
    for (const char* v : {"APPDATA", "LOCALAPPDATA"})
        if (const QString base = var(v); !base.isEmpty()) radici << base;
    for (const QString& radice : radici) {
        if (!fs.esiste_cartella(radice)) continue;
        const ElencoCartella elenco = fs.elenca(radice);
        if (!elenco.ok) {
            r.ok = false;
            r.errore = elenco.errore.isEmpty() ? radice : elenco.errore;
            return r;
        }
        for (const QString& nome : elenco.nomi) {
            if (!nome.contains(QStringLiteral("omnirig"), Qt::CaseInsensitive)) continue;
            const QString rigs = unisci(unisci(radice, nome), QStringLiteral("Rigs"));
            if (fs.esiste_cartella(rigs)) {
                r.cartella = rigs;
                return r;
            }
        }
    }
    return r;
}

QList<QPair<QString, QString>> OmniRigControl::_modi_supportati_da_ini(const QString& path, const FileSistema& file) {
    QList<QPair<QString, QString>> modi;
    if (path.isEmpty() || !file.esiste_file(path)) return modi;
    const std::optional<QByteArray> dati = file.leggi(path);
    if (!dati) return modi;
    const QString testo = testo_utf8(*dati);
    for (const char* sezione : ORDINE_SEZIONI) {
        const QString nome = QString::fromLatin1(sezione);
        if (!testo.contains(u'[' + nome + u']')) continue;
        for (const BitModo& b : PM_MODI_DECODIFICA)
            if (nome == QLatin1String(b.nome)) modi.append({nome, QString::fromLatin1(b.modo)});
    }
    return modi;
}

// ---- diagnostics -----------------------------------------------------------------

QString OmniRigControl::diagnostica() {
    if (!_assicura()) return QStringLiteral("OmniRig non connesso (connetti() ha fallito).");
    QStringList righe;
    for (const char* p : {"Status", "StatusStr", "Freq", "FreqA", "FreqB", "Mode", "Vfo", "Rit", "Xit", "Split"}) {
        const QString nome = QString::fromLatin1(p);
        const EsitoCom e = _rig->leggi(nome);
        if (e.ok) righe << nome + QStringLiteral(" = ") + come_testo(e.valore);
        else righe << nome + QStringLiteral(" = <errore: ") + e.errore + u'>';
    }
    return righe.join(u'\n');
}

EsitoDiagnostica OmniRigControl::diagnostica_ini() {
    QStringList righe;
    const std::optional<QString> exe = _trova_omnirig_exe();
    righe << QStringLiteral("OmniRig.exe: ") + exe.value_or(QStringLiteral("NON TROVATO"));
    righe << QStringLiteral("In esecuzione: ") + (_omnirig_in_esecuzione() ? QStringLiteral("sì") : QStringLiteral("no"));
    const EsitoCartella rigs = _trova_cartella_rigs();
    if (!rigs.ok) return {false, rigs.errore};
    righe << QStringLiteral("Cartella Rigs: ") + rigs.cartella.value_or(QStringLiteral("NON TROVATA"));
    if (_assicura()) {
        for (const char* p : {"RigType", "DeviceName"}) {
            const QString nome = QString::fromLatin1(p);
            if (auto t = _leggi_testo(nome); t && !t->trimmed().isEmpty())
                righe << nome + QStringLiteral(" (COM): ") + t->trimmed();
        }
        if (auto s = _leggi_testo(QStringLiteral("StatusStr"))) righe << QStringLiteral("Status (COM): ") + *s;
    }
    const std::optional<QString> radio = _radio_selezionata();
    righe << QStringLiteral("Radio dal config: ") + radio.value_or(QStringLiteral("NON RILEVATA"));
    if (rigs.cartella && radio && m_p.file) {
        const auto modi = _modi_supportati_da_ini(unisci(*rigs.cartella, nome_di(*radio)), *m_p.file);
        if (!modi.isEmpty()) {
            righe << QStringLiteral("Modi supportati dal file:");
            for (const auto& [nome, modo] : modi) righe << QStringLiteral("  ") + nome + QStringLiteral(" → ") + modo;
        }
    }
    return {true, righe.join(u'\n')};
}

EsitoDiagnostica OmniRigControl::diagnostica_split() {
    if (!_assicura()) return {true, QStringLiteral("OmniRig non connesso.")};
    QStringList righe;
    const EsitoCom s = _rig->leggi(QStringLiteral("Split"));
    const std::optional<qint64> v = s.ok ? come_intero(s.valore) : std::nullopt;
    if (v) {
        righe << QStringLiteral(".Split = ") + QString::number(*v) + QStringLiteral("  (hex ") + esadecimale(*v) + u')';
    } else {
        const QString tipo = s.ok ? QStringLiteral("ValueError") : s.tipo;
        righe << QStringLiteral(".Split non leggibile (") + tipo + u')';
    }
    for (const char* p : {"Freq", "FreqA", "FreqB"}) {
        const QString nome = QString::fromLatin1(p);
        const EsitoCom e = _rig->leggi(nome);
        if (e.ok) righe << QStringLiteral("  .") + nome + QStringLiteral(" = ") + come_testo(e.valore);
        else righe << QStringLiteral("  .") + nome + QStringLiteral(" → n/d");
    }
    QStringList metodi;
    for (const char* m : {"SetSplit", "SetSplitMode", "SetSimplexMode"}) {
        const QString nome = QString::fromLatin1(m);
        const EsitoCom h = _rig->ha_metodo(nome);
        if (!h.ok) return {false, h.errore};
        if (h.valore.toBool()) metodi << nome;
    }
    righe << QStringLiteral("Metodi: ") + metodi.join(QStringLiteral(", "));
    return {true, righe.join(u'\n')};
}

}  // namespace zok
