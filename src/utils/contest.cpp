#include "utils/contest.h"

#include "config.h"
#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/db.h"
#include "utils/nominativo.h"
#include "utils/qso_da_fuori.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace zok {

namespace {

QString rendi_sicuro(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const char32_t c : s.toUcs4()) {
        const bool ok = QChar::isLetter(c) || QChar::isDigit(c) || c == U' ' || c == U'_' || c == U'-';
        if (ok)
            out += QString::fromUcs4(&c, 1);
        else
            out += u'_';
    }
    return out.trimmed().replace(u' ', u'_');
}

QMutex g_mutex;
QHash<QString, QsoList>& in_attesa() {
    static QHash<QString, QsoList> h;
    return h;
}

// Why the last write of each file with waiting QSOs failed.
QHash<QString, QString>& ultimo_errore() {
    static QHash<QString, QString> h;
    return h;
}

QString chiave(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QMutex g_mutex_osservatore;
OsservatoreAttesa g_osservatore;

// Tells the observer what now waits for `path` (called without g_mutex held).
void avvisa_attesa(const QString& path) {
    OsservatoreAttesa f;
    {
        QMutexLocker l(&g_mutex_osservatore);
        f = g_osservatore;
    }
    if (!f) return;
    QsoList attesa;
    {
        QMutexLocker l(&g_mutex);
        attesa = in_attesa().value(chiave(path));
    }
    f(chiave(path), attesa);
}

}  // namespace

void imposta_osservatore_attesa_contest(OsservatoreAttesa f) {
    QMutexLocker l(&g_mutex_osservatore);
    g_osservatore = std::move(f);
}

QString nome_sicuro_contest(const QString& nome) { return rendi_sicuro(nome); }

namespace {

// The contest name of a session file: that of its first record that has one,
// read straight from the beginning of the text.
QString contest_del_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression re(QStringLiteral("<contest_id:(\\d{1,6})(?::[^>]*)?>"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QString testo = QString::fromUtf8(f.read(64 * 1024));
    QRegularExpressionMatchIterator it = re.globalMatch(testo);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString v = testo.mid(m.capturedEnd(), m.captured(1).toInt()).trimmed();
        if (!v.isEmpty()) return v;
    }
    return {};
}

}  // namespace

std::optional<QString> percorso_contest(const QString& cartella, const QString& nome_contest,
                                        const QString& mio_call) {
    const QString nome = nome_contest.trimmed();
    if (nome.isEmpty() || cartella.isEmpty()) return std::nullopt;
    const QString safe = rendi_sicuro(nome);
    QString call = rendi_sicuro(mio_call.trimmed().toUpper());
    if (call.isEmpty()) call = QStringLiteral("NOCALL");
    const QDir dir(cartella);
    auto dentro = [&](const QString& p) {
        return QFileInfo(p).absolutePath() == QFileInfo(dir.absolutePath()).absoluteFilePath();
    };
    const QString path = dir.absoluteFilePath(QStringLiteral("contest_%1_%2.adi").arg(safe, call));
    const QString marcato =
        dir.absoluteFilePath(QStringLiteral("contest_%1_%2.%3.adi").arg(safe, call, marca_nome(nome)));
    if (!dentro(path) || !dentro(marcato)) return std::nullopt;
    // Different names share the plain file name ("CQ WW", "CQ/WW", "CQ_WW").
    // An existing one is the file of the contest its QSOs name (the first
    // writer's, for a file with no names yet); a new one is made under the
    // plain name only for a name that is its own safe form. Any other takes a
    // file with a mark of its own name.
    if (QFileInfo::exists(marcato)) return marcato;
    if (!QFileInfo::exists(path)) return safe == nome ? path : marcato;
    const QString di = contest_del_file(path);
    return di.isEmpty() || di == nome ? path : marcato;
}

namespace {

// The records of the file as they stand: true with the records (none when the
// file is missing or blank); false when the file could not be kept aside
// after it proved unreadable, so nothing may replace it.
bool leggi_file_contest(const QString& path, QsoList& tutti, EsitoContest& esito) {
    tutti.clear();
    if (!QFileInfo::exists(path)) return true;
    QFile f(path);
    QString motivo;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray b = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            motivo = f.errorString();
        } else if (b.trimmed().isEmpty()) {
            return true;
        } else if (!utf8_valido(b)) {
            motivo = QStringLiteral("testo non UTF-8");
        } else {
            const RisultatoAdifRigoroso r = lettore_adif_rigoroso().leggi(QString::fromUtf8(b));
            if (r.ok) {
                tutti = r.record;
                for (QsoPtr& q : tutti) {
                    // Field names in lower case, whatever the file holds.
                    bool minuscolo = true;
                    for (int i = 0; i < q->size() && minuscolo; ++i) minuscolo = q->nome_at(i) == q->nome_at(i).toLower();
                    if (minuscolo) continue;
                    QsoPtr n = nuovo_qso();
                    for (int i = 0; i < q->size(); ++i) n->set(q->nome_at(i).toLower(), q->valore_at(i).toString());
                    q = std::move(n);
                }
                return true;
            }
            motivo = r.errore;
        }
    } else {
        motivo = f.errorString();
    }
    f.close();
    // Never written over: kept whole beside itself before a new file starts.
    esito.copia = conserva_file_illeggibile(path);
    if (esito.copia.isEmpty()) {
        esito.errore = QStringLiteral("file contest illeggibile (%1): %2").arg(motivo, path);
        return false;
    }
    esito.errore = QStringLiteral("file contest illeggibile (%1), conservato in %2; nuovo file avviato")
                       .arg(motivo, QFileInfo(esito.copia).fileName());
    return true;
}

}  // namespace

EsitoContest carica_sessione_contest(const QString& path) {
    EsitoContest esito;
    QMutexLocker l(&g_mutex);
    const QsoList attesa = in_attesa().value(chiave(path));
    QsoList tutti;
    esito.ok = leggi_file_contest(path, tutti, esito);
    tutti.append(attesa);
    esito.sessione = std::move(tutti);
    esito.in_attesa = int(attesa.size());
    return esito;
}

namespace {

EsitoContest aggiungi_bloccato(const QString& path, const QsoPtr& qso, bool salta_se_presente) {
    EsitoContest esito;
    QsoList& attesa = in_attesa()[chiave(path)];
    QsoList tutti;
    const bool leggibile = leggi_file_contest(path, tutti, esito);
    tutti.append(attesa);
    if (qso && salta_se_presente)
        for (const QsoPtr& q : tutti)
            if (q && stesso_qso(*q, *qso)) {
                esito.gia_presente = true;
                break;
            }
    if (esito.gia_presente && attesa.isEmpty()) {
        // Nothing new to write.
        in_attesa().remove(chiave(path));
        esito.sessione = tutti;
        esito.ok = leggibile;
        return esito;
    }
    if (qso && !esito.gia_presente) {
        attesa.append(qso);
        tutti.append(qso);
    }
    esito.sessione = tutti;
    if (!leggibile) {
        esito.in_attesa = int(attesa.size());
        ultimo_errore().insert(chiave(path), esito.errore);
        return esito;
    }
    QString err;
    if (!scrivi_file_atomico(path, adif_bytes(tutti), &err)) {
        esito.errore = err;
        esito.in_attesa = int(attesa.size());
        ultimo_errore().insert(chiave(path), err);
        return esito;
    }
    in_attesa().remove(chiave(path));
    ultimo_errore().remove(chiave(path));
    esito.ok = true;
    return esito;
}

}  // namespace

EsitoContest aggiungi_a_file_contest(const QString& path, const QsoPtr& qso) {
    EsitoContest e;
    {
        QMutexLocker l(&g_mutex);
        e = aggiungi_bloccato(path, qso, false);
    }
    avvisa_attesa(path);
    return e;
}

EsitoContest aggiungi_a_file_contest_da_fuori(const QString& path, const QsoPtr& qso) {
    EsitoContest e;
    {
        QMutexLocker l(&g_mutex);
        e = aggiungi_bloccato(path, qso, true);
    }
    avvisa_attesa(path);
    return e;
}

bool azzera_file_contest(const QString& path, QString* errore) {
    {
        QMutexLocker l(&g_mutex);
        in_attesa().remove(chiave(path));
        ultimo_errore().remove(chiave(path));
    }
    avvisa_attesa(path);
    if (!QFileInfo::exists(path)) return true;
    QFile f(path);
    if (f.remove()) return true;
    if (errore) *errore = f.errorString();
    return false;
}

QString nome_file_contest(const QString& nome_contest, const QString& mio_call) {
    QString safe = rendi_sicuro(nome_contest.trimmed());
    if (safe.isEmpty()) safe = QStringLiteral("contest");
    QString call = rendi_sicuro(mio_call.trimmed().toUpper());
    if (call.isEmpty()) call = QStringLiteral("NOCALL");
    return QStringLiteral("contest_%1_%2.adi").arg(safe, call);
}

int qso_in_attesa_contest(const QString& path) {
    QMutexLocker l(&g_mutex);
    return int(in_attesa().value(chiave(path)).size());
}

QList<AttesaContest> qso_contest_in_attesa() {
    QList<AttesaContest> r;
    {
        QMutexLocker l(&g_mutex);
        for (auto it = in_attesa().cbegin(); it != in_attesa().cend(); ++it)
            if (!it.value().isEmpty()) r.append({it.key(), it.value(), ultimo_errore().value(it.key())});
    }
    std::sort(r.begin(), r.end(), [](const AttesaContest& a, const AttesaContest& b) { return a.path < b.path; });
    return r;
}

int totale_qso_contest_in_attesa(const QList<AttesaContest>& attese) {
    int n = 0;
    for (const AttesaContest& a : attese) n += int(a.qsos.size());
    return n;
}

QList<AttesaContest> riprova_file_contest(const QList<AttesaContest>& attese, QStringList* errori) {
    QList<AttesaContest> restano;
    for (const AttesaContest& a : attese) {
        const EsitoContest e = aggiungi_a_file_contest(a.path, nullptr);
        if (e.ok) continue;
        if (errori) errori->append(e.errore);
        QMutexLocker l(&g_mutex);
        const QsoList q = in_attesa().value(chiave(a.path));
        if (!q.isEmpty()) restano.append({a.path, q, ultimo_errore().value(chiave(a.path))});
    }
    return restano;
}

bool salva_qso_contest_in_attesa(const QString& path, const QList<AttesaContest>& attese, QString* errore) {
    QsoList tutti;
    for (const AttesaContest& a : attese) tutti.append(a.qsos);
    if (!scrivi_file_atomico(path, adif_bytes(tutti), errore)) return false;
    // Only the QSOs written go: one logged meanwhile keeps waiting.
    {
        QMutexLocker l(&g_mutex);
        for (const AttesaContest& a : attese) {
            auto it = in_attesa().find(chiave(a.path));
            if (it == in_attesa().end()) continue;
            it->removeIf([&](const QsoPtr& q) { return a.qsos.contains(q); });
            if (it->isEmpty()) {
                in_attesa().erase(it);
                ultimo_errore().remove(chiave(a.path));
            }
        }
    }
    for (const AttesaContest& a : attese) avvisa_attesa(a.path);
    return true;
}

}  // namespace zok

// --- the session in the Add QSO window --------------------------------------

namespace zok {

namespace {
constexpr std::string_view CHIAVI_SCAMBIO[] = {"aq_ctst_seriale", "aq_ctst_locatore", "aq_ctst_serloc"};
}

QString etichetta_scambio(TipoScambio t) { return T(CHIAVI_SCAMBIO[int(t)]); }

QStringList etichette_scambio() {
    return {etichetta_scambio(TipoScambio::Seriale), etichetta_scambio(TipoScambio::Locatore),
            etichetta_scambio(TipoScambio::SerialeLoc)};
}

TipoScambio tipo_scambio_da_etichetta(const QString& etichetta) {
    const QString e = etichetta.trimmed();
    for (int i = 0; i < 3; ++i)
        for (const char* l : {"IT", "EN"})
            if (!e.isEmpty() && testo_grezzo(CHIAVI_SCAMBIO[i], l) == e) return TipoScambio(i);
    return TipoScambio::Seriale;
}

QString mostra_seriale(int seriale) { return QString::number(std::max(1, seriale)).rightJustified(3, u'0'); }

namespace {
// A whole number written with ASCII digits (an optional sign), as a 64-bit value.
std::optional<long long> intero(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty() || t.size() > 18) return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+') && t.size() > 1)) return std::nullopt;
    }
    return t.toLongLong();
}
int a_seriale(long long v) { return int(std::clamp<long long>(v, 1, 1'000'000'000)); }
}  // namespace

int leggi_seriale(const QString& testo, int corrente) {
    const std::optional<long long> v = intero(testo);
    return v ? a_seriale(*v) : std::max(1, corrente);
}

StatoContest stato_contest_da_testi(const QString& id, const QString& seriale, const QString& scambio,
                                    const QString& fisso) {
    StatoContest s;
    const QString ser = seriale.trimmed();
    if (!ser.isEmpty()) {
        const std::optional<long long> v = intero(ser);
        if (!v) return StatoContest{};
        s.seriale = a_seriale(*v);
    }
    s.id = id.trimmed();
    s.tipo = tipo_scambio_da_etichetta(scambio);
    s.fisso = fisso.trimmed();
    return s;
}

int compila_qso_contest(QsoRecord& q, const QString& nome, TipoScambio tipo, int seriale, const QString& fisso,
                        const QString& rx) {
    seriale = std::max(1, seriale);
    q.set(u"contest_id", nome.trimmed());
    const QString f = fisso.trimmed();
    const bool con_seriale = tipo != TipoScambio::Locatore;
    if (!f.isEmpty())
        q.set(u"stx", f);
    else if (con_seriale)
        q.set(u"stx", mostra_seriale(seriale));
    const QString r = rx.trimmed();
    if (!r.isEmpty()) q.set(u"srx", r);
    return f.isEmpty() && con_seriale ? seriale + 1 : seriale;
}

QString riga_pannello_contest(int n, const QsoRecord& q) {
    auto o59 = [](const QString& v) { return v.isEmpty() ? QStringLiteral("59") : v; };
    const QString inviato = (o59(q.get(u"rst_sent")) + u' ' + q.get(u"stx")).trimmed();
    QString srx = q.get(u"srx");
    if (srx.isEmpty()) srx = q.get(u"gridsquare");
    const QString ricevuto = (o59(q.get(u"rst_rcvd")) + u' ' + srx).trimmed();
    return QString::number(n).rightJustified(3, u' ') + u' ' + q.get(u"call").toUpper().leftJustified(9, u' ') +
           u' ' + inviato.leftJustified(9, u' ') + u' ' + ricevuto;
}

QsoList sessione_ordinata(const QsoList& sessione) {
    QsoList out = sessione;
    std::stable_sort(out.begin(), out.end(), [](const QsoPtr& a, const QsoPtr& b) {
        const QStringView da = a->vista(campi::QSO_DATE), db = b->vista(campi::QSO_DATE);
        if (da != db) return da < db;
        return a->vista(campi::TIME_ON) < b->vista(campi::TIME_ON);
    });
    return out;
}

SlotContest slot_contest(const QsoList& sessione, const QString& call, const QString& banda, const QString& modo) {
    const QString c = call.trimmed().toUpper();
    if (c.size() < 3) return SlotContest::Niente;
    const QString base = _call_base(c);
    const QString b = banda.trimmed().toLower(), m = modo.trimmed().toUpper();
    for (const QsoPtr& q : sessione)
        if (q->get(campi::BAND).trimmed().toLower() == b && q->get(campi::MODE).trimmed().toUpper() == m &&
            _call_base(q->get(campi::CALL)) == base)
            return SlotContest::Doppione;
    if (b.isEmpty() || m.isEmpty()) return SlotContest::Niente;
    return SlotContest::Nuovo;
}

QString testo_slot_contest(SlotContest s, const QString& banda, const QString& modo) {
    const QString b = banda.trimmed().toUpper(), m = modo.trimmed().toUpper();
    switch (s) {
        case SlotContest::Doppione: return T("aq_b4_dupe", {{"b", b}, {"m", m}});
        case SlotContest::Nuovo: return T("aq_b4_slot_nuovo", {{"b", b}, {"m", m}});
        case SlotContest::Niente: break;
    }
    return QString();
}

namespace {

// The key of a QSO for the move into the log: call in upper case, date, time,
// band in lower case.
QString chiave_log(const QsoRecord& q) {
    QString k = q.vista(campi::CALL).toString().toUpper();
    k += QChar(0x1f);
    k += q.vista(campi::QSO_DATE);
    k += QChar(0x1f);
    k += q.vista(campi::TIME_ON);
    k += QChar(0x1f);
    k += q.vista(campi::BAND).toString().toLower();
    return k;
}

// A hash of the same key without building it: ASCII folded in place, other
// text through the same case mapping as the key.
quint64 impronta(quint64 h, QStringView v, bool maiuscolo) {
    bool ascii = true;
    for (QChar c : v) ascii &= c.unicode() < 0x80;
    auto mescola = [&h](char16_t c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    if (ascii) {
        for (QChar c : v) {
            char16_t u = c.unicode();
            if (maiuscolo && u >= 'a' && u <= 'z') u -= 32;
            if (!maiuscolo && u >= 'A' && u <= 'Z') u += 32;
            mescola(u);
        }
    } else {
        const QString f = maiuscolo ? v.toString().toUpper() : v.toString().toLower();
        for (QChar c : f) mescola(c.unicode());
    }
    mescola(0x1f);
    return h;
}

quint64 impronta_log(const QsoRecord& q) {
    quint64 h = 14695981039346656037ULL;
    h = impronta(h, q.vista(campi::CALL), true);
    h = impronta(h, q.vista(campi::QSO_DATE), true);  // digits: folding changes nothing
    h = impronta(h, q.vista(campi::TIME_ON), true);
    return impronta(h, q.vista(campi::BAND), false);
}

}  // namespace

int importa_sessione_in_log(QsoList& log, QsoList& filtrati, const QsoList& sessione) {
    if (sessione.isEmpty()) return 0;
    // The log's keys by their hash; a hash that matches is checked on the key itself.
    std::vector<std::pair<quint64, const QsoRecord*>> indice;
    indice.reserve(size_t(log.size()));
    for (const QsoPtr& q : log)
        if (q) indice.emplace_back(impronta_log(*q), q.get());
    std::sort(indice.begin(), indice.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto nel_log = [&](const QsoRecord& q, quint64 h) {
        auto it = std::lower_bound(indice.begin(), indice.end(), h,
                                   [](const auto& e, quint64 v) { return e.first < v; });
        if (it == indice.end() || it->first != h) return false;
        const QString k = chiave_log(q);
        for (; it != indice.end() && it->first == h; ++it)
            if (chiave_log(*it->second) == k) return true;
        return false;
    };
    QSet<QString> aggiunte;
    const bool con_filtro = !filtrati.isEmpty();
    int n = 0;
    for (const QsoPtr& q : sessione) {
        if (!q) continue;
        if (nel_log(*q, impronta_log(*q))) continue;
        QString k = chiave_log(*q);
        if (aggiunte.contains(k)) continue;
        aggiunte.insert(std::move(k));
        log.append(q);
        if (con_filtro) filtrati.append(q);
        ++n;
    }
    return n;
}

}  // namespace zok
