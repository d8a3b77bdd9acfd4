#pragma once
// DX cluster client without its window: the node table, the line grammars
// that turn node text into spots and announcements, the reader's line
// assembly and login decisions, the commands sent to a node, the options kept
// in the profile, the worked index and row marks, and the band map geometry.

#include "net/indice_seguito.h"
#include "utils/log_profili.h"
#include "utils/qso_record.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace zok::dxcluster {

// ---- nodes -------------------------------------------------------------

struct Nodo {
    QString etichetta;
    QString host;
    int porta = 0;
    bool operator==(const Nodo&) const = default;
};

// The built-in public nodes, in menu order; the first is the default.
const std::vector<Nodo>& server_predefiniti();

// Built-in rows in order, then the user nodes; a user node named like a
// built-in row replaces that row's address and keeps its place.
std::vector<Nodo> tutti_server(const std::vector<Nodo>& custom);

// User nodes from a profile's `dxc_server_custom` (label -> [host, port]).
// Entries that are not a two-element array are skipped; a port that does
// not convert, or any other fault, gives no user node at all.
std::vector<Nodo> carica_server_custom(const ProfileRecord& profilo);
nlohmann::ordered_json server_custom_json(const std::vector<Nodo>& custom);

// Adds or replaces (same label) a user node.
void metti_server_custom(std::vector<Nodo>& custom, const Nodo& nodo);

enum class EsitoNodoNuovo { Ok, DatiMancanti, PortaInvalida };
// The add-node dialog's checks on its three entries (trimmed here).
EsitoNodoNuovo valida_nodo_nuovo(const QString& nome, const QString& host, const QString& porta,
                                 Nodo* esito);

// The selected label at window start: `server` when the merged table has it,
// else the first merged label.
QString server_iniziale(const std::vector<Nodo>& tutti, const QString& salvato);

// ---- spots and grammars --------------------------------------------------

struct DxSpot {
    QString utc;       // HH:MM
    QString dx;        // upper case
    QString freq;      // kHz as received
    QString banda;     // "20M" or "?"
    QString modo;      // mode word or empty
    QString spotter;   // upper case, may be empty
    QString commento;  // trimmed
    bool operator==(const DxSpot&) const = default;
};

struct IntervalloBanda {
    const char* banda;
    double da_khz;
    double a_khz;
};
const std::array<IntervalloBanda, 14>& band_ranges();
std::optional<IntervalloBanda> intervallo_banda(const QString& banda);
// The 14 bands of the filters, chips and band map, in order.
const QStringList& bande_filtro();

QString freq_to_banda(double khz);
QString deduci_modo(const QString& commento);

struct RigaAnalizzata {
    enum class Tipo { Niente, Spot, Annuncio };
    Tipo tipo = Tipo::Niente;
    DxSpot spot;
    QString annuncio;
};
// One received line; `adesso` gives the time of a spot line without one.
RigaAnalizzata parse_riga(const QString& riga, const QDateTime& adesso);
// One line of the last-spots table.
std::optional<DxSpot> parse_tabella(const QString& riga);
bool e_annuncio(const QString& riga);
QString pulisci_annuncio(const QString& riga);

// ---- commands ------------------------------------------------------------

// "SH/DX n" with an optional prefix taken from a single call pattern.
QString cmd_ultimi(const QString& n_last_spot, const QString& filtro_call);
QString cmd_spot(const QString& freq, const QString& call, const QString& commento);
// The bytes of one command: UTF-8, then CR LF.
QByteArray riga_comando(const QString& testo);

// Reconnection delay in seconds for attempt k (1-based): 5, 10, 20, 30, 30...
int ritardo_riconnessione(int k);

// ---- reader protocol -----------------------------------------------------

// The reader's byte handling for one connection, free of sockets and clocks:
// it assembles lines, decides when the login and the first last-spots
// request leave, and caps an unfinished line. Times are milliseconds on any
// monotonic clock.
class ProtocolloLettore {
public:
    static constexpr int kMaxRigaAperta = 64 * 1024;

    explicit ProtocolloLettore(qint64 t_connessione_ms) : m_t_conn(t_connessione_ms) {}

    struct Esito {
        bool invia_login = false;  // send the own call now (a failure ends the connection)
        QStringList righe;         // lines for parse_riga, in order
    };
    Esito ricevi(const QByteArray& dati, qint64 t_ms);
    // A read time-out: true when the login must leave now.
    bool scadenza_lettura(qint64 t_ms);
    // Tested once per loop pass: true when the last-spots request must leave now.
    bool richiesta_dovuta(qint64 t_ms);

    bool login_inviato() const { return m_login; }
    bool richiesta_inviata() const { return m_richiesta; }
    qsizetype in_attesa() const { return m_buf.size(); }

private:
    void segna_login(qint64 t_ms);

    qint64 m_t_conn;
    qint64 m_t_login = 0;
    bool m_login = false;
    bool m_richiesta = false;
    bool m_scarta_fino_a_lf = false;
    QByteArray m_buf;
};

// ---- options -------------------------------------------------------------

struct Opzioni {
    bool evidenzia_nuovi = false;
    bool evidenzia_slot = true;
    bool notifica_dxcc = true;
    bool suono_dxcc = true;
    bool auto_riconnetti = true;
    bool autostart = false;
    bool qsy_dblclick = false;
    bool dig_come_usbd = true;
    bool usa_bandplan = true;
    QString filtro_modo = QStringLiteral("Tutti");
    QString filtro_call;
    QStringList filtri_banda;  // the bands switched on
    QString n_last_spot = QStringLiteral("10");
    QString server;
    bool operator==(const Opzioni&) const = default;
};

// From a profile's `dxc_opzioni`; a fault keeps the defaults from there on.
Opzioni carica_opzioni(const ProfileRecord& profilo);
// All 14 keys; bands in the filter order.
nlohmann::ordered_json opzioni_json(const Opzioni& o);

// True for a mode filter meaning every mode: "Tutti" or "All" in either language.
bool modo_tutti(const QString& filtro_modo);
// Band, mode and call filters of the display.
bool spot_visibile(const DxSpot& s, const Opzioni& o);

// ---- worked index and marks ----------------------------------------------

QString prefisso(const QString& call);
bool match_call(const QString& call, const QString& pattern);
QStringList watch_list(const QString& filtro_call);

// The worked index. It follows the log (net/indice_seguito): each record's
// part is kept, so that a record edited in place (added again) or removed
// takes its prefix, band and mode with it.
struct IndiceLavorati {
    struct Entita {
        QSet<QString> bande;  // lower case
        QSet<QString> modi;   // upper case
        QHash<QString, int> n_bande, n_modi;
        int n = 0;  // records of this prefix
    };
    QSet<QString> prefissi;
    QHash<QString, Entita> entita;
    QSet<QString> notificati;  // prefix + "_" + band

    // The fields it reads: call, band, mode.
    static std::vector<CampoId> campi();
    static IndiceLavorati da_copia(const CopiaCampiLog& copia);
    void aggiungi(const QsoRecord& q);
    void rimuovi(const QsoRecord* q);

private:
    struct Voce {
        QString prefisso, banda, modo;
    };
    void metti(const QsoRecord* id, QStringView call, QStringView banda, QStringView modo);
    QHash<const QsoRecord*, Voce> m_per_record;
};
IndiceLavorati carica_dxcc_log(const QsoList& qsos);

enum class Marca { Nessuna, NuovoDxcc, NuovoSlot };
struct EsitoMarca {
    Marca marca = Marca::Nessuna;
    bool notifica = false;  // first sight of this prefix on this band
    QString prefisso;
};
// The mark of a call on a band and mode, with nothing notified.
Marca marca_di(const IndiceLavorati& indice, const QString& dx, const QString& banda, const QString& modo,
               const Opzioni& o);
// Marks a shown spot; a first sight of its prefix on its band goes into
// `notificati` (prefix "_" band) and is to be notified.
EsitoMarca marca_spot(const IndiceLavorati& indice, QSet<QString>& notificati, const DxSpot& s, const Opzioni& o);
// Marks a shown spot; records a notification in the index.
EsitoMarca marca_spot(IndiceLavorati& indice, const DxSpot& s, const Opzioni& o);

// ---- band map ------------------------------------------------------------

constexpr int kBandmapFinestraS = 3600;
constexpr int kBandmapInvecchiaS = 2376;
constexpr int kColonnaBandmap = 168;

struct VoceBandmap {
    QString dx;
    double freq_khz = 0;
    QString banda;
    QString modo;
    QString utc;
    qint64 ts = 0;   // seconds
    QString status;  // "dxcc", "slot", "norm"
};
QString chiave_bandmap(const QString& dx, const QString& banda);

// The band map's entries, one per call and band (key: call "|" band), the
// newest spot replacing the earlier one; indexed by band and frequency for
// drawing a part of the map, and by age for dropping those an hour old.
class Bandmap {
public:
    using Mappa = std::map<QString, VoceBandmap>;
    // kHz -> the entry (key and value), within one band.
    using Frequenze = std::multimap<double, Mappa::const_iterator>;

    void metti(const QString& chiave, const VoceBandmap& v);
    // Drops the entries older than an hour (kBandmapFinestraS).
    void pota(qint64 adesso_s);
    void togli(const QString& chiave);
    void clear();

    // Assigns like a map's element: bm[chiave] = voce.
    class Posto {
    public:
        Posto(Bandmap& bm, QString chiave) : m_bm(bm), m_chiave(std::move(chiave)) {}
        Posto& operator=(const VoceBandmap& v) {
            m_bm.metti(m_chiave, v);
            return *this;
        }

    private:
        Bandmap& m_bm;
        QString m_chiave;
    };
    Posto operator[](const QString& chiave) { return Posto(*this, chiave); }

    const VoceBandmap& at(const QString& chiave) const { return m_voci.at(chiave); }
    Mappa::const_iterator find(const QString& chiave) const { return m_voci.find(chiave); }
    // The first entry whose key is not below `chiave` (the entries of calls
    // starting with a text follow one another from there).
    Mappa::const_iterator lower_bound(const QString& chiave) const { return m_voci.lower_bound(chiave); }
    Mappa::const_iterator begin() const { return m_voci.begin(); }
    Mappa::const_iterator end() const { return m_voci.end(); }
    bool empty() const { return m_voci.empty(); }
    size_t count(const QString& chiave) const { return m_voci.count(chiave); }
    size_t size() const { return m_voci.size(); }
    // A band's entries by frequency (empty for a band without entries).
    const Frequenze& della_banda(const QString& banda) const;
    // Changes the mark of an entry in place (the marks follow the log).
    void imposta_status(const QString& chiave, const QString& status);

private:
    Mappa m_voci;
    QHash<QString, Frequenze> m_per_banda;
    std::multimap<qint64, QString> m_per_eta;  // arrival time -> key
};

// The entry of a shown spot; false when its frequency is no number.
bool voce_da_spot(const DxSpot& s, Marca m, qint64 adesso_s, VoceBandmap* voce);
void pota_bandmap(Bandmap& bm, qint64 adesso_s);
// Bands drawn: those on, or all when none is, in filter order.
QStringList bandmap_bande(const QStringList& accese);

struct GeometriaBandmap {
    int top = 34;
    int altezza = 320;       // canvas height, at least 320
    int altezza_plot = 272;  // altezza - 48
};
GeometriaBandmap geometria_bandmap(int altezza_canvas);
int bandmap_y(const GeometriaBandmap& g, double frazione);
int bandmap_x0(int indice_banda);

// Fill and text colour of an entry: by its mark, grey once aged.
std::pair<QColor, QColor> colori_voce(const VoceBandmap& v, qint64 adesso_s);
// The line of an entry of band `r` (its box spans 10 rows either side).
int bandmap_y_voce(const GeometriaBandmap& g, const IntervalloBanda& r, double khz);

struct DisegnoVoce {
    QRect box;
    QPoint testo;  // left of the text, vertical centre
    QString etichetta;
    QColor fondo;
    QColor colore_testo;
};
// Where and how one entry of band `indice_banda` is drawn.
DisegnoVoce disegno_voce(const GeometriaBandmap& g, int indice_banda, const VoceBandmap& v,
                         qint64 adesso_s);
// The scale lines of a band: y and the MHz label, seven of them.
std::vector<std::pair<int, QString>> scala_banda(const GeometriaBandmap& g,
                                                 const IntervalloBanda& b);

// ---- tuning and Add QSO fill ---------------------------------------------

// kHz text to whole Hz, halves to even on the decimal text itself.
std::optional<qint64> khz_a_hz(const QString& khz);
// kHz text to MHz with six decimals, trailing zeros and point dropped.
std::optional<QString> khz_a_mhz_testo(const QString& khz);

}  // namespace zok::dxcluster
