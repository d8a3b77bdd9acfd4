#pragma once
// The ZOK Alert decode monitor without its window: the message rules (DX
// call, locator, own call), the worked-before index and classification, the
// boxes of the current period with their trimming and expiry, the queue
// pump, the Reply and the registration of logged QSOs (log or contest file).
//
// Everything but the receive thread's handler runs on the UI thread.

#include "net/indice_seguito.h"
#include "net/ricevitore_udp.h"
#include "net/wsjtx.h"
#include "utils/qso_record.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zok::zok_alert {

inline constexpr quint32 MAGIC = wsjtx::MAGIC;
inline constexpr int MAX_BOX = 60;
inline constexpr double SCAD = 90.0;
inline constexpr int EVENTI_PER_TICK = 40;
inline constexpr quint16 PORTA_PREDEFINITA = 2237;
inline const QString MIO_CALL_RISERVA = QStringLiteral("QD4TLV");

// Colours of the status line.
namespace colori {
inline const QString ASCOLTO = QStringLiteral("#48BB78");
inline const QString ERRORE = QStringLiteral("#FC8181");
inline const QString REPLY = QStringLiteral("#63B3ED");
inline const QString REGISTRATO = QStringLiteral("#68D391");
inline const QString IGNORATO = QStringLiteral("#F6AD55");
}  // namespace colori

// --- message rules ---

const QStringList& noncall();
// A token cleaned to a call, or empty text when it is no call.
QString pulisci_call(const QString& token);
// The DX call of a decoded message, or empty text.
QString dx_call_da_messaggio(const QString& messaggio);
// The first blank-separated token of the upper-cased message that is a
// four-character locator, else empty text.
QString locator_da_messaggio(const QString& messaggio);

enum class Classe { Dupe, NewSlot, New };

// Worked-before index of a log: by call base, the band, mode and contest id
// of each record. It follows the log (net/indice_seguito): a record added
// again replaces its earlier entry, so an edit in place is one more add.
class IndiceLog {
public:
    // The fields it reads: call, band, mode, contest_id.
    static std::vector<CampoId> campi();
    static IndiceLog da_copia(const CopiaCampiLog& copia);
    void ricostruisci(const QsoList& log);
    void aggiungi(const QsoRecord& q);
    void rimuovi(const QsoRecord* q);
    // In log mode every record counts; in contest mode only those whose
    // contest_id (trimmed, upper case) equals the contest name.
    Classe stato(const QString& call, const QString& banda, const QString& modo, bool contest,
                 const QString& nome_contest) const;
    qsizetype size() const { return m_base_di.size(); }

private:
    struct Voce {
        const QsoRecord* id = nullptr;
        QString banda, modo, contest;
    };
    void metti(const QsoRecord* id, QStringView call, QStringView banda, QStringView modo, QStringView contest);
    QHash<QString, std::vector<Voce>> m_per_base;
    QHash<const QsoRecord*, QString> m_base_di;  // each record's call base
};

// --- events and boxes ---

struct SpotDecode {
    qint32 snr = 0;
    QString modo;  // upper case; the Status mode when the decode had none
    QString msg;   // as received
    quint32 ms = 0;
    quint32 df = 0;
    double dt = 0.0;
    std::optional<std::pair<QHostAddress, quint16>> addr;
    QString id;    // the sender's client id, empty when it sent none
    QString grid;
};

struct Evento {
    enum Tipo { Status, Decode, Logged } tipo = Status;
    QString banda, modo;  // Status
    SpotDecode decode;    // Decode
    QsoPtr qso;           // Logged
};

struct Box {
    QString call;
    QString sfondo, bordo, tag;
    QString snr, messaggio, locator;
    bool per_me = false;
    double ts = 0;
    Classe classe = Classe::New;
    quint64 versione = 0;  // moves on at every change of its look
};

// What the monitor needs of the main window.
struct ContestoMonitor {
    std::function<QsoList()> log;                       // qsos_caricati
    std::function<std::optional<QString>()> entry_owner;  // the own-call entry's text, if readable
    // Log mode: the add-from-outside step and refresh; false when the log
    // already held that QSO.
    std::function<bool(const QsoPtr&)> aggiungi_al_log;
    std::function<QString()> cartella_backup;
    std::function<double()> adesso;                     // seconds, from the program's clock
};

struct StatoTesto {
    QString testo, colore;
};

class Monitor {
public:
    explicit Monitor(ContestoMonitor ctx);
    ~Monitor();

    // --- listening ---
    // Port from the entry (empty or not a number: 2237); status set either
    // way. The port is the monitor's alone, unless this program's live
    // listener holds it on a multicast group: then the monitor shares it and
    // hears that group's traffic.
    bool avvia(const QString& porta_testo);
    void ferma();
    bool in_ascolto() const { return m_ricevitore.in_ascolto(); }
    quint16 porta_locale() const;
    // The group whose traffic the monitor hears through the listener, if any.
    std::optional<QHostAddress> gruppo_ascoltato() const { return m_gruppo; }
    // Called by the pump: the receive thread ended by an error, or the
    // listener left the group the monitor was hearing.
    bool controlla_ricevitore();
    // Datagrams received, and dropped by the system where it tells.
    quint64 ricevuti() const { return m_ricevitore.ricevuti(); }
    std::optional<quint64> persi() const { return m_ricevitore.persi(); }

    // The receive thread's handler (public for tests that feed datagrams).
    void decodifica(const QByteArray& dati, const std::optional<std::pair<QHostAddress, quint16>>& da);
    void metti_evento(Evento e) { m_q.metti(std::move(e)); }
    bool coda_vuota() const { return m_q.vuota(); }
    std::deque<Evento> prendi_eventi() { return m_q.prendi(); }

    // --- the pump ---
    // Handles up to 40 events, expires boxes; true when events still wait.
    bool pompa();
    void gestisci(const Evento& e);
    void nuovo_spot(const SpotDecode& d);
    void scadenza();
    void ricalcola();
    void pulisci();
    void reset_ciclo();

    // --- controls ---
    void cambia_modo(const QString& modo);  // "Contest" or anything else (log)
    void set_contest(const QString& testo);
    void toggle_nuovi(bool on);

    // --- actions ---
    // Sends the Reply for a call's stored decode: nothing when there is no
    // decode, no address or no socket (no status then).
    void invia_reply(const QString& call);
    void registra(const QsoPtr& qso);
    std::optional<QString> contest_path() const;

    // --- state the window shows ---
    Classe stato_call(const QString& call);
    QString mio_call() const;
    QStringList ordine_layout() const;
    const QHash<QString, Box>& cards() const { return m_cards; }
    const QStringList& ordine() const { return m_ordine; }
    const QHash<QString, SpotDecode>& spot_data() const { return m_spot_data; }
    bool need_regrid() const { return m_need_regrid; }
    void regrid_fatto() { m_need_regrid = false; }
    QString etichetta_banda_modo() const;
    const StatoTesto& stato() const { return m_stato; }
    quint64 versione_stato() const { return m_versione_stato; }
    QString cur_band() const;
    QString cur_mode() const { return m_cur_mode; }
    QString wsjtx_id() const;
    QString modo() const { return m_modo; }
    QString contest_id() const { return m_contest_id; }
    bool solo_nuovi() const { return m_solo_nuovi; }
    std::optional<quint32> ciclo_ms() const { return m_ciclo_ms; }
    // The log changed as the log workspace announces it: the index follows
    // (a new set of records starts a new build) and the boxes are classed again.
    void log_cambiato(const CambioLog& c);
    // The log changed in a way nobody described: a new build at the next
    // classification.
    void log_cambiato() { m_indice_valido = false; }
    // Builds of a large log's index run on a worker (the window asks for it;
    // without, every build runs at once).
    void usa_sottofondo(bool on) { m_sottofondo = on; }
    bool indice_in_costruzione() const { return m_indice.in_costruzione(); }
    const IndiceLog& indice() const { return m_indice.indice(); }

private:
    void imposta_stato(const QString& testo, const QString& colore);
    void rimuovi_box(const QString& call);
    void pota_box();
    void applica_spot(const QString& call, const SpotDecode& d, bool aggiorna_ts_sempre);
    void prepara_indice();

    ContestoMonitor m_ctx;
    RicevitoreUdp m_ricevitore;
    std::optional<QHostAddress> m_gruppo;
    CodaSicura<Evento> m_q;

    // Shared with the receive thread.
    mutable QMutex m_mutex;
    QString m_wsjtx_id = QStringLiteral("WSJT-X");
    QString m_cur_band;

    QString m_cur_mode;
    QString m_modo = QStringLiteral("log");
    QString m_contest_id;
    bool m_solo_nuovi = false;
    QHash<QString, Box> m_cards;
    QHash<QString, SpotDecode> m_spot_data;
    QStringList m_ordine;
    std::optional<quint32> m_ciclo_ms;
    bool m_need_regrid = false;
    StatoTesto m_stato;
    quint64 m_versione_stato = 0;
    quint64 m_versione_box = 0;

    void avvia_indice(const QsoList& log);
    QsoList log_corrente() const;
    void segna_identita(const QsoList& log);

    IndiceSeguito<IndiceLog> m_indice{IndiceLog::campi()};
    std::unique_ptr<QObject> m_ricevente = std::make_unique<QObject>();  // receives the worker's builds
    bool m_sottofondo = false;
    bool m_indice_valido = false;
    bool m_in_registrazione = false;
    // The log the index knows: a log that is another list, or of another
    // size, without a word from the workspace is built again.
    const void* m_indice_dati = nullptr;
    qsizetype m_indice_n = -1;
};

}  // namespace zok::zok_alert
