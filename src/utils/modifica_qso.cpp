#include "utils/modifica_qso.h"

#include <QRegularExpression>

namespace zok {

QString get_campo_qso(const QsoRecord& q, const QString& key) {
    if (q.contiene(key)) return q.get(key);
    const QString basso = key.toLower();
    if (q.contiene(basso)) return q.get(basso);
    const QString alto = key.toUpper();
    if (q.contiene(alto)) return q.get(alto);
    return {};
}

void set_campo_qso(QsoRecord& q, const QString& key, const QString& val) {
    const QString basso = key.toLower();
    for (int i = 0; i < q.size(); ++i) {
        if (q.nome_at(i).toLower() == basso) {
            q.set(q.id_at(i), val);
            return;
        }
    }
    q.set(key, val);
}

const QList<GruppoEditor>& ED_CAMPI() {
    static const QList<GruppoEditor> g = {
        {"ed_grp_contatto",
         {{"call", "f_call"}, {"qso_date", "f_data"}, {"time_on", "f_ora"}, {"band", "f_banda"}, {"mode", "f_modo"},
          {"freq", "f_freq"}, {"rst_sent", "f_rst_s"}, {"rst_rcvd", "f_rst_r"}, {"name", "f_nome"}}},
        {"ed_grp_localita",
         {{"qth", "f_qth"}, {"gridsquare", "f_grid"}, {"dxcc", "f_dxcc"}, {"country", "f_country"}, {"cont", "f_cont"},
          {"cqz", "f_cqz"}, {"ituz", "f_ituz"}, {"state", "f_state"}, {"iota", "f_iota"}}},
        {"ed_grp_sat",
         {{"sat_name", "f_sat"}, {"prop_mode", "f_prop"}, {"sat_mode", "f_satmode"}, {"band_rx", "f_bandarx"},
          {"freq_rx", "f_freqrx"}}},
        {"ed_grp_conferme",
         {{"lotw_qsl_rcvd", "f_lotw"}, {"eqsl_qsl_rcvd", "f_eqsl"}, {"qsl_rcvd", "f_paper"}, {"comment", "f_note"}}},
    };
    return g;
}

const QList<std::pair<QString, QString>>& ED_MAPPA_LOOKUP() {
    static const QList<std::pair<QString, QString>> m = {
        {QStringLiteral("name"), QStringLiteral("name")},       {QStringLiteral("qth"), QStringLiteral("qth")},
        {QStringLiteral("grid"), QStringLiteral("gridsquare")}, {QStringLiteral("cq"), QStringLiteral("cqz")},
        {QStringLiteral("itu"), QStringLiteral("ituz")},        {QStringLiteral("country"), QStringLiteral("country")},
        {QStringLiteral("dxcc"), QStringLiteral("dxcc")},       {QStringLiteral("state"), QStringLiteral("state")},
    };
    return m;
}

int trova_qso_editor(const QsoList& lista, const QString& testo) {
    const QString t = testo.trimmed().toLower();
    if (t.isEmpty()) return -1;
    const QString data = QString(t).remove(u'-');
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QsoRecord& q = *lista[i];
        if (q.vista(campi::CALL).contains(t, Qt::CaseInsensitive)) return int(i);
        if (q.vista(campi::QSO_DATE).startsWith(data)) return int(i);
    }
    return -1;
}

const QList<CampoPannello>& EP_ALL_FIELDS() {
    static const QList<CampoPannello> f = {
        {"call", "Callsign", 12},        {"qso_date", "Data", 10},      {"time_on", "UTC", 8},
        {"band", "Banda", 8},            {"mode", "Mode", 8},           {"freq", "Freq.", 9},
        {"rst_sent", "RST TX", 7},       {"rst_rcvd", "RST RX", 7},     {"gridsquare", "Locator", 9},
        {"country", "Country", 14},      {"name", "Nome", 10},          {"qsl_via", "QSL via", 10},
        {"sat_name", "Satellite", 10},   {"prop_mode", "Prop.", 8},     {"band_rx", "Banda RX", 8},
        {"freq_rx", "Freq. RX", 9},      {"sat_mode", "SAT Mode", 8},   {"contest_id", "Contest", 10},
        {"stx", "STX", 6},               {"srx", "SRX", 6},             {"lotw_qsl_rcvd", "LoTW", 6},
        {"eqsl_qsl_rcvd", "eQSL", 6},    {"qsl_sent", "QSL Sent", 7},   {"qsl_rcvd", "QSL Rcvd", 7},
        {"comment", "Comment", 14},      {"notes", "Notes", 14},        {"station_callsign", "Station", 10},
        {"operator", "Operator", 10},    {"tx_pwr", "Power", 7},        {"antenna", "Antenna", 10},
    };
    return f;
}

const QStringList EP_ALWAYS = {QStringLiteral("call"),     QStringLiteral("qso_date"), QStringLiteral("time_on"),
                               QStringLiteral("band"),     QStringLiteral("mode"),     QStringLiteral("rst_sent"),
                               QStringLiteral("rst_rcvd"), QStringLiteral("sat_name")};

const QStringList COLONNA_CAMPI_DISPONIBILI = {
    QStringLiteral("call"),          QStringLiteral("qso_date"),         QStringLiteral("time_on"),
    QStringLiteral("band"),          QStringLiteral("freq"),             QStringLiteral("mode"),
    QStringLiteral("submode"),       QStringLiteral("rst_sent"),         QStringLiteral("rst_rcvd"),
    QStringLiteral("gridsquare"),    QStringLiteral("country"),          QStringLiteral("dxcc"),
    QStringLiteral("cont"),          QStringLiteral("name"),             QStringLiteral("qth"),
    QStringLiteral("sat_name"),      QStringLiteral("prop_mode"),        QStringLiteral("contest_id"),
    QStringLiteral("station_callsign"), QStringLiteral("operator"),      QStringLiteral("my_gridsquare"),
    QStringLiteral("my_country"),    QStringLiteral("my_cq_zone"),       QStringLiteral("my_itu_zone"),
    QStringLiteral("tx_pwr"),        QStringLiteral("antenna"),          QStringLiteral("qsl_sent"),
    QStringLiteral("qsl_rcvd"),      QStringLiteral("qsl_sent_via"),     QStringLiteral("qsl_rcvd_via"),
    QStringLiteral("eqsl_qsl_sent"), QStringLiteral("eqsl_qsl_rcvd"),    QStringLiteral("lotw_qsl_sent"),
    QStringLiteral("lotw_qsl_rcvd"), QStringLiteral("comment"),          QStringLiteral("notes"),
};

QList<CampoPannello> campi_pannello(const QsoRecord& q, const QSet<QString>& presenti_nel_log) {
    QList<CampoPannello> out;
    for (const CampoPannello& c : EP_ALL_FIELDS()) {
        const QString campo = QString::fromLatin1(c.campo);
        if (q.vista(campo).trimmed().isEmpty() && !presenti_nel_log.contains(campo) && !EP_ALWAYS.contains(campo))
            continue;
        out << c;
    }
    return out;
}

void allinea_vista(const QsoList& log, QsoList& filtrati, bool filtro_attivo) {
    if (!filtro_attivo) filtrati = log;
}

int elimina_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoList da_togliere) {
    if (da_togliere.isEmpty()) return 0;
    QSet<const QsoRecord*> via;
    via.reserve(da_togliere.size());
    for (const QsoPtr& q : da_togliere) via.insert(q.get());
    auto senza = [&via](const QsoList& l) {
        QsoList out;
        out.reserve(l.size());
        for (const QsoPtr& q : l)
            if (!via.contains(q.get())) out << q;
        return out;
    };
    const qsizetype prima = log.size();
    log = senza(log);
    const int tolti = int(prima - log.size());
    if (filtro_attivo) filtrati = senza(filtrati);
    allinea_vista(log, filtrati, filtro_attivo);
    return tolti;
}

bool applica_campi_pannello(QsoRecord& q, const QList<std::pair<QString, QString>>& valori) {
    bool cambiato = false;
    for (const auto& [campo, testo] : valori) {
        const QString nome = campo.toLower();
        const QString v = testo.trimmed();
        if (v.isEmpty() && !q.contiene(nome)) continue;
        if (q.contiene(nome) && q.vista(nome) == v) continue;
        q.set(nome, v);
        cambiato = true;
    }
    return cambiato;
}

QsoPtr duplica_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoPtr q) {
    const qsizetype pos = log.indexOf(q);
    if (!q || pos < 0) return {};
    auto copia = std::make_shared<QsoRecord>(*q);
    log.insert(pos + 1, copia);
    if (filtro_attivo) {
        const qsizetype pf = filtrati.indexOf(q);
        if (pf >= 0) filtrati.insert(pf + 1, copia);
    }
    allinea_vista(log, filtrati, filtro_attivo);
    return copia;
}

bool sposta_record(QsoList& log, QsoList& filtrati, bool filtro_attivo, QsoPtr q, int verso) {
    const qsizetype pos = log.indexOf(q);
    if (!q || pos < 0) return false;
    const qsizetype dove = pos + (verso < 0 ? -1 : 1);
    if (dove < 0 || dove >= log.size()) return false;
    log.swapItemsAt(pos, dove);
    if (filtro_attivo) {
        const qsizetype pf = filtrati.indexOf(q);
        const qsizetype df = pf + (verso < 0 ? -1 : 1);
        if (pf >= 0 && df >= 0 && df < filtrati.size()) filtrati.swapItemsAt(pf, df);
    }
    allinea_vista(log, filtrati, filtro_attivo);
    return true;
}

void imposta_colonna(const QsoList& log, const QString& campo, const QString& valore) {
    const CampoId id = campi::id(campo);
    for (const QsoPtr& q : log) q->set(id, valore);
}

QString normalizza_data(const QString& data) {
    static const QRegularExpression giorno_primo(QStringLiteral("^\\s*(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4})\\s*$"));
    const QRegularExpressionMatch m = giorno_primo.match(data);
    if (m.hasMatch()) {
        const int g = m.captured(1).toInt(), me = m.captured(2).toInt();
        if (g >= 1 && g <= 31 && me >= 1 && me <= 12)
            return m.captured(3) + QStringLiteral("%1%2").arg(me, 2, 10, QChar(u'0')).arg(g, 2, 10, QChar(u'0'));
    }
    QString senza = data;
    senza.remove(u'/').remove(u'-');
    return senza.size() == 8 ? senza : data;
}

QString normalizza_ora(const QString& ora) {
    QString senza = ora;
    senza.remove(u':');
    return senza.size() >= 4 ? senza.left(4) : ora;
}

int pulisci_campi_normalizza(const QsoList& log) {
    static const CampoId country = campi::id(u"country"), grid = campi::id(u"gridsquare");
    const CampoId maiuscoli[] = {campi::CALL, campi::BAND, campi::MODE, country, grid};
    int cambiati = 0;
    auto scrivi = [&cambiati](QsoRecord& q, CampoId id, const QString& nuovo) {
        if (q.vista(id) == nuovo) return;
        q.set(id, nuovo);
        ++cambiati;
    };
    for (const QsoPtr& p : log) {
        QsoRecord& q = *p;
        for (CampoId id : maiuscoli)
            if (q.contiene(campi::nome(id))) scrivi(q, id, q.vista(id).trimmed().toString().toUpper());
        if (q.contiene(campi::nome(campi::QSO_DATE))) scrivi(q, campi::QSO_DATE, normalizza_data(q.get(campi::QSO_DATE)));
        if (q.contiene(campi::nome(campi::TIME_ON))) scrivi(q, campi::TIME_ON, normalizza_ora(q.get(campi::TIME_ON)));
    }
    return cambiati;
}

}  // namespace zok
