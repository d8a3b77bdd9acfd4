#include "qsl/qsl_etichette.h"

#include "utils/diagnostica.h"
#include "utils/filtri.h"
#include "utils/scrittura_atomica.h"
#include "utils/settings.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zok {

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

const QString DEFAULT_FORMATO = u"Personalizzato  70x36mm  — 3x8 = 24/A4"_s;
const QString VOCE_FORMATO_PERSONALIZZATO = u"▶ Formato personalizzato…"_s;

namespace {

constexpr double EPS_MM = 0.01;

const QSet<QString>& bureau_paesi() {
    static const QSet<QString> s = {
    u"ALBANIA"_s, u"ALGERIA"_s, u"ANDORRA"_s, u"ANTIGUA & BARBUDA"_s, u"ARGENTINA"_s, u"ARMENIA"_s, u"ARUBA"_s,
    u"AUSTRALIA"_s, u"AUSTRIA"_s, u"AZERBAIJAN"_s, u"BANGLADESH"_s, u"BARBADOS"_s, u"BELARUS"_s, u"BELGIUM"_s,
    u"BERMUDA"_s, u"BOLIVIA"_s, u"BOSNIA & HERZEGOVINA"_s, u"BOSNIA-HERZEGOVINA"_s, u"BRAZIL"_s,
    u"BRITISH VIRGIN ISLANDS"_s, u"BRUNEI"_s, u"BULGARIA"_s, u"CANADA"_s, u"CHILE"_s, u"CHINA"_s, u"COLOMBIA"_s,
    u"COSTA RICA"_s, u"COTE D'IVOIRE"_s, u"CROATIA"_s, u"CUBA"_s, u"CURACAO"_s, u"CYPRUS"_s, u"CZECH REPUBLIC"_s,
    u"DEMOCRATIC REPUBLIC OF CONGO"_s, u"DENMARK"_s, u"DJIBOUTI"_s, u"DOMINICA"_s, u"DOMINICAN REPUBLIC"_s,
    u"ECUADOR"_s, u"EL SALVADOR"_s, u"ENGLAND"_s, u"ESTONIA"_s, u"FAROE ISLANDS"_s, u"FIJI"_s, u"FINLAND"_s,
    u"FRANCE"_s, u"FRENCH POLYNESIA"_s, u"GABON"_s, u"GERMANY"_s, u"GHANA"_s, u"GIBRALTAR"_s, u"GREECE"_s,
    u"GRENADA"_s, u"GUATEMALA"_s, u"GUYANA"_s, u"HONDURAS"_s, u"HONG KONG"_s, u"HUNGARY"_s, u"ICELAND"_s, u"INDIA"_s,
    u"INDONESIA"_s, u"IRAQ"_s, u"IRELAND"_s, u"ISRAEL"_s, u"ITALY"_s, u"IVORY COAST"_s, u"JAMAICA"_s, u"JAPAN"_s,
    u"JORDAN"_s, u"KAZAKHSTAN"_s, u"KENYA"_s, u"KOREA"_s, u"KOSOVO"_s, u"KUWAIT"_s, u"LATVIA"_s, u"LEBANON"_s,
    u"LIBERIA"_s, u"LIECHTENSTEIN"_s, u"LITHUANIA"_s, u"LUXEMBOURG"_s, u"MALAYSIA"_s, u"MALI"_s, u"MALTA"_s,
    u"MOLDOVA"_s, u"MONACO"_s, u"MONGOLIA"_s, u"MOZAMBIQUE"_s, u"NAMIBIA"_s, u"NETHERLANDS"_s, u"NEW CALEDONIA"_s,
    u"NEW ZEALAND"_s, u"NICARAGUA"_s, u"NIGERIA"_s, u"NORTH MACEDONIA"_s, u"NORTHERN IRELAND"_s, u"NORWAY"_s,
    u"OMAN"_s, u"PAKISTAN"_s, u"PANAMA"_s, u"PARAGUAY"_s, u"PERU"_s, u"PHILIPPINES"_s, u"POLAND"_s, u"PORTUGAL"_s,
    u"QATAR"_s, u"REPUBLIC OF GEORGIA"_s, u"REPUBLIC OF KOREA"_s, u"ROMANIA"_s, u"RUSSIA"_s, u"SAINT HELENA"_s,
    u"SAN MARINO"_s, u"SCOTLAND"_s, u"SENEGAL"_s, u"SERBIA"_s, u"SINGAPORE"_s, u"SLOVAKIA"_s, u"SLOVENIA"_s,
    u"SOUTH AFRICA"_s, u"SOUTH KOREA"_s, u"SPAIN"_s, u"SRI LANKA"_s, u"SWEDEN"_s, u"SWITZERLAND"_s, u"SYRIA"_s,
    u"TAIWAN"_s, u"TAJIKISTAN"_s, u"TANZANIA"_s, u"THAILAND"_s, u"TRINIDAD & TOBAGO"_s, u"TRINIDAD AND TOBAGO"_s,
    u"TUNISIA"_s, u"TURKEY"_s, u"TURKMENISTAN"_s, u"TURKS & CAICOS ISLANDS"_s, u"UGANDA"_s, u"UKRAINE"_s,
    u"UNITED KINGDOM"_s, u"UNITED STATES"_s, u"UNITED STATES OF AMERICA"_s, u"URUGUAY"_s, u"USA"_s, u"UZBEKISTAN"_s,
    u"VENEZUELA"_s, u"WALES"_s, u"WESTERN SAMOA"_s, u"ZAMBIA"_s
    };
    return s;
}

const QSet<QString>& bande_vhf() {
    static const QSet<QString> s = {u"2M"_s,   u"4M"_s,   u"6M"_s,   u"3CM"_s,  u"6CM"_s,    u"6MM"_s,   u"9CM"_s,
                                    u"13CM"_s, u"23CM"_s, u"33CM"_s, u"70CM"_s, u"1.25M"_s, u"1.25CM"_s};
    return s;
}

const QSet<QString>& modi_digi() {
    static const QSet<QString> s = {u"FT4"_s,    u"FT8"_s,    u"JS8"_s,    u"JT9"_s,    u"Q65"_s,    u"APRS"_s,  u"JT65"_s,
                                    u"JT6M"_s,   u"MFSK"_s,   u"RTTY"_s,   u"VARA"_s,   u"WSPR"_s,   u"PSK31"_s, u"PSK63"_s,
                                    u"FREEDV"_s, u"FSK441"_s, u"MSK144"_s, u"OLIVIA"_s, u"PACKET"_s, u"CONTESTIA"_s};
    return s;
}

QString campo(const QsoRecord& q, QStringView nome) { return q.get(nome).trimmed().toUpper(); }

std::optional<double> decimale(const QString& t) {
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> intero(const QString& t) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<LabelFormat> formato_da_json(const json& a) {
    if (!a.is_array() || a.size() != 9) return std::nullopt;
    for (size_t i = 0; i < 8; ++i)
        if (!a[i].is_number()) return std::nullopt;
    if (!a[2].is_number_integer() || !a[3].is_number_integer() || !a[8].is_string()) return std::nullopt;
    LabelFormat f;
    f.larghezza = a[0].get<double>();
    f.altezza = a[1].get<double>();
    f.colonne = a[2].get<int>();
    f.righe = a[3].get<int>();
    f.margine_sin = a[4].get<double>();
    f.margine_sup = a[5].get<double>();
    f.gap_oriz = a[6].get<double>();
    f.gap_vert = a[7].get<double>();
    f.pagina = QString::fromStdString(a[8].get<std::string>()).toUpper();
    if (!f.valido()) return std::nullopt;
    return f;
}

json formato_a_json(const LabelFormat& f) {
    return json::array({f.larghezza, f.altezza, f.colonne, f.righe, f.margine_sin, f.margine_sup, f.gap_oriz,
                        f.gap_vert, f.pagina.toStdString()});
}


}  // namespace

bool LabelFormat::valido() const {
    auto fin = [](double v) { return std::isfinite(v); };
    return fin(larghezza) && fin(altezza) && larghezza > 0 && altezza > 0 && colonne >= 1 && righe >= 1 &&
           colonne <= 1000 && righe <= 1000 && fin(margine_sin) && fin(margine_sup) && fin(gap_oriz) &&
           fin(gap_vert) && (pagina == u"A4" || pagina == u"LETTER");
}

QSizeF LabelFormat::pagina_mm() const {
    return pagina == u"LETTER" ? QSizeF(8.5 * 25.4, 11 * 25.4) : QSizeF(210, 297);
}

QString LabelFormat::nome_pagina() const { return pagina == u"LETTER" ? u"Letter"_s : u"A4"_s; }

const FormatiQsl& formati_predefiniti() {
    static const FormatiQsl f = {
        {u"Personalizzato  51x27mm  — 4x11 = 44/A4"_s, {51.0, 27.0, 4, 11, 3.0, 0.0, 0.0, 0.0, u"A4"_s}},
        {u"Personalizzato  70x36mm  — 3x8 = 24/A4"_s, {70.0, 36.0, 3, 8, 5.0, 11.0, 0.0, 0.0, u"A4"_s}},
        {u"Avery L7159     63.5x33.9mm — 3x8 = 24/A4"_s, {63.5, 33.9, 3, 8, 7.2, 13.5, 2.5, 0.0, u"A4"_s}},
        {u"Avery L7160     63.5x38.1mm — 3x7 = 21/A4"_s, {63.5, 38.1, 3, 7, 7.2, 15.1, 2.5, 0.0, u"A4"_s}},
        {u"Avery L7163     99.1x38.1mm — 2x7 = 14/A4"_s, {99.1, 38.1, 2, 7, 4.7, 15.1, 2.5, 0.0, u"A4"_s}},
        {u"Avery 5160      66.7x25.4mm — 3x10 = 30/Letter"_s, {66.7, 25.4, 3, 10, 4.8, 12.7, 3.2, 0.0, u"LETTER"_s}},
    };
    return f;
}

bool nome_predefinito(const QString& nome) { return formati_predefiniti().contiene(nome); }

FormatiQsl _carica_formati_qsl(const QString& path) {
    FormatiQsl out;
    const LetturaJson l = leggi_json_oggetto(path);
    if (l.illeggibile) return out;
    const json* j = &l.dati;
    for (auto it = j->begin(); it != j->end(); ++it) {
        const auto f = formato_da_json(it.value());
        if (f) out.imposta(QString::fromStdString(it.key()), *f);
    }
    return out;
}

bool _salva_formati_qsl(const QString& path, const FormatiQsl& formati, QObject* parent) {
    try {
        json out = json::object();
        for (int i = 0; i < formati.size(); ++i)
            out[formati.chiave_at(i).toStdString()] = formato_a_json(formati.valore_at(i));
        // What the file held and we could not read is not ours to drop: its
        // entries that are no format stay; a file that does not read at all is
        // kept beside itself (the operator told once) before the new one.
        const LetturaJson vecchio = leggi_json_oggetto(path);
        if (!vecchio.illeggibile)
            for (auto it = vecchio.dati.begin(); it != vecchio.dati.end(); ++it)
                if (!formato_da_json(it.value()) && !out.contains(it.key())) out[it.key()] = it.value();
        return scrivi_conservando(path, json_in_testo(out), vecchio.illeggibile, parent).ok;
    } catch (...) {
        nota_eccezione(zok_pdf(), "saving the QSL label formats");
        return false;
    }
}

FormatiQsl lista_formati(const FormatiQsl& custom) {
    const FormatiQsl& pre = formati_predefiniti();
    if (custom.isEmpty()) return pre;
    FormatiQsl out;
    for (int i = 0; i < custom.size(); ++i) {
        const QString& n = custom.chiave_at(i);
        out.imposta(n, pre.contiene(n) ? pre.valore(n) : custom.valore_at(i));
    }
    for (int i = 0; i < pre.size(); ++i)
        if (!out.contiene(pre.chiave_at(i))) out.imposta(pre.chiave_at(i), pre.valore_at(i));
    return out;
}

QStringList voci_menu_formati(const FormatiQsl& lista) {
    QStringList v = lista.chiavi();
    v << VOCE_FORMATO_PERSONALIZZATO;
    return v;
}

QStringList voci_menu_dopo_nuovo(const FormatiQsl& lista, const QString& nuovo) {
    QStringList v{nuovo};
    for (const QString& n : lista.chiavi())
        if (n != nuovo) v << n;
    v << VOCE_FORMATO_PERSONALIZZATO;
    return v;
}

QString testo_mm(double v) {
    QString s = QString::number(v, 'g', 12);
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u"inf") && !s.contains(u"nan")) s += u".0"_s;
    return s;
}

QString nome_formato_custom(const QString& nome, const LabelFormat& f) {
    return nome + u"  ("_s + testo_mm(f.larghezza) + u"×"_s + testo_mm(f.altezza) + u"mm — "_s +
           QString::number(f.colonne) + u"×"_s + QString::number(f.righe) + u" = "_s +
           QString::number(f.per_foglio()) + u"/A4)"_s;
}

QString riga_info_formato(const QString& lw, const QString& lh, const QString& cols, const QString& rows) {
    const auto w = decimale(lw), h = decimale(lh);
    const auto c = intero(cols), r = intero(rows);
    if (!w || !h || !c || !r) return {};
    return QString::number(*c) + u"×"_s + QString::number(*r) + u" = "_s + QString::number(qint64(*c) * *r) +
           u" etichette/foglio  |  "_s + testo_mm(*w) + u"×"_s + testo_mm(*h) + u"mm"_s;
}

EsitoFormatoCustom leggi_formato_custom(const QString& nome, const QString& lw, const QString& lh, const QString& cols,
                                        const QString& rows, const QString& sin, const QString& sup,
                                        const QString& gap_o, const QString& gap_v) {
    EsitoFormatoCustom e;
    const auto w = decimale(lw), h = decimale(lh), ms = decimale(sin), mt = decimale(sup), go = decimale(gap_o),
               gv = decimale(gap_v);
    const auto c = intero(cols), r = intero(rows);
    if (!w || !h || !ms || !mt || !go || !gv || !c || !r || *w <= 0 || *h <= 0 || *c < 1 || *r < 1 || *c > 1000 ||
        *r > 1000) {
        e.avviso = u"Inserisci valori numerici validi per tutti i campi."_s;
        return e;
    }
    const QString n = nome.trimmed();
    if (n.isEmpty()) {
        e.avviso = u"Inserisci un nome per il formato."_s;
        e.nome_mancante = true;
        return e;
    }
    LabelFormat f{*w, *h, *c, *r, *ms, *mt, *go, *gv, u"A4"_s};
    e.formato = f;
    e.nome = nome_formato_custom(n, f);
    return e;
}

LabelFormat formato_effettivo(const LabelFormat& f, const QString& top, const QString& left, const QString& gap_v) {
    LabelFormat e = f;
    if (const auto v = decimale(top)) e.margine_sup = *v;
    if (const auto v = decimale(left)) e.margine_sin = *v;
    if (const auto v = decimale(gap_v)) e.gap_vert = *v;
    return e;
}

int offset_da_posizione(const QString& testo, const LabelFormat& f) {
    const auto v = intero(testo);
    if (!v) return 0;
    const int massimo = std::max(0, f.per_foglio() - 1);
    return std::clamp(*v - 1, 0, massimo);
}

PostoEtichetta posto_etichetta(const LabelFormat& f, int k, int offset) {
    PostoEtichetta p;
    const int c = std::max(1, f.colonne), r = std::max(1, f.righe);
    const int per = c * r;
    const int place = k + offset;
    p.pagina = place / per;
    p.colonna = place % c;
    p.riga = (place / c) % r;
    const double x = f.margine_sin + p.colonna * (f.larghezza + f.gap_oriz);
    const double y = f.margine_sup + f.gap_vert + p.riga * (f.altezza + f.gap_vert);
    p.mm = QRectF(x, y, f.larghezza, f.altezza);
    return p;
}

int fogli_necessari(const LabelFormat& f, int etichette, int offset) {
    if (etichette <= 0) return 0;
    const int per = std::max(1, f.colonne) * std::max(1, f.righe);
    return (etichette + offset + per - 1) / per;
}

bool etichetta_intera(const LabelFormat& f, int k, int offset) {
    const QSizeF pag = f.pagina_mm();
    const QRectF r = posto_etichetta(f, k, offset).mm;
    return r.left() >= -EPS_MM && r.top() >= -EPS_MM && r.right() <= pag.width() + EPS_MM &&
           r.bottom() <= pag.height() + EPS_MM;
}

int etichette_fuori_pagina(const LabelFormat& f, int etichette, int offset) {
    // Every sheet has the same places: test each place once.
    const int per = std::max(1, f.colonne) * std::max(1, f.righe);
    std::vector<char> fuori(size_t(per), 0);
    for (int i = 0; i < per; ++i) fuori[size_t(i)] = !etichetta_intera(f, i, 0);
    int n = 0;
    for (int k = 0; k < etichette; ++k) n += fuori[size_t((k + offset) % per)];
    return n;
}

QString chiave_call(const QsoRecord& q) { return campo(q, u"call"); }
bool is_sent(const QsoRecord& q) { return campo(q, u"qsl_sent") == u"Y"; }

bool _is_lotw(const QsoRecord& q) {
    const QString r = campo(q, u"lotw_qsl_rcvd");
    if (r == u"Y" || r == u"V") return true;
    if (!r.isEmpty()) return false;
    const QString d = q.get(u"lotw_qslrdate").trimmed();
    return !d.isEmpty() && d != u"00000000";
}

bool _is_eqsl(const QsoRecord& q) {
    const QString r = campo(q, u"eqsl_qsl_rcvd");
    if (r == u"Y") return true;
    if (!r.isEmpty()) return false;
    const QString d = q.get(u"eqsl_qslrdate").trimmed();
    return !d.isEmpty() && d != u"00000000";
}

bool _band_is_vhf(const QsoRecord& q) {
    if (bande_vhf().contains(campo(q, u"band"))) return true;
    const auto f = decimale(q.get(u"freq"));
    return f && *f >= 50.0;
}

bool _is_digi(const QsoRecord& q) {
    return modi_digi().contains(campo(q, u"mode")) || modi_digi().contains(campo(q, u"submode"));
}

bool _ha_bureau(const QsoRecord& q) {
    const QString c = campo(q, u"country");
    return !c.isEmpty() && bureau_paesi().contains(c);
}

bool is_usa(const QsoRecord& q) {
    const QString c = q.get(u"country").toUpper();
    return c == u"UNITED STATES" || c == u"USA" || c == u"UNITED STATES OF AMERICA";
}

QString data_ddmmyyyy(const QString& d) {
    if (d.size() != 8) return d;
    return d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
}

QString ora_hhmm(const QString& t) {
    if (t.size() < 4) return t;
    return t.left(2) + u':' + t.mid(2, 2);
}

std::optional<QDate> _parse_data(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDate d = QDate::fromString(t, u"d/M/yyyy"_s);
    if (!d.isValid()) d = QDate::fromString(t, u"yyyyMMdd"_s);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::pair<QString, QString> date_iniziali(const QsoList& qsos) { return intervallo_date(qsos); }

std::vector<int> filtra_posizioni(const QsoList& tutti, const QString& da, const QString& a, const QString& call) {
    const auto d0 = _parse_data(da), d1 = _parse_data(a);
    QString c = call.trimmed().toUpper();
    while (c.endsWith(u'*')) c.chop(1);
    std::vector<int> out;
    out.reserve(size_t(tutti.size()));
    for (int i = 0; i < tutti.size(); ++i) {
        const QsoRecord& q = *tutti[i];
        const QString ds = q.get(u"qso_date").trimmed();
        if (ds.size() == 8) {
            const QDate d = QDate::fromString(ds, u"yyyyMMdd"_s);
            if (d.isValid() && ((d0 && d < *d0) || (d1 && d > *d1))) continue;
        }
        if (!c.isEmpty() && !q.get(u"call").toUpper().trimmed().startsWith(c)) continue;
        out.push_back(i);
    }
    return out;
}

SelezioneQsl::SelezioneQsl(QsoList tutti) : m_tutti(std::move(tutti)) {
    m_sel.assign(size_t(m_tutti.size()), 0);
    m_call.reserve(size_t(m_tutti.size()));
    for (const QsoPtr& q : m_tutti) m_call.push_back(chiave_call(*q));
    std::vector<int> v(size_t(m_tutti.size()));
    for (int i = 0; i < m_tutti.size(); ++i) v[size_t(i)] = i;
    imposta_visibili(std::move(v));
}

void SelezioneQsl::imposta_visibili(std::vector<int> v) {
    m_visibili = std::move(v);
    m_riga_di.assign(size_t(m_tutti.size()), -1);
    for (size_t r = 0; r < m_visibili.size(); ++r) m_riga_di[size_t(m_visibili[r])] = int(r);
}

void SelezioneQsl::imposta(int pos, bool on) {
    char& s = m_sel[size_t(pos)];
    if (bool(s) == on) return;
    s = on;
    m_n += on ? 1 : -1;
    int& c = m_per_call[m_call[size_t(pos)]];
    m_etichette_gruppi -= (c + 2) / 3;
    c += on ? 1 : -1;
    m_etichette_gruppi += (c + 2) / 3;
}

int SelezioneQsl::etichette_raggruppate(int per_etichetta) const {
    const int per = std::clamp(per_etichetta, 1, 3);
    if (per == 3) return m_etichette_gruppi;
    int n = 0;
    for (int c : m_per_call) n += (c + per - 1) / per;
    return n;
}

int SelezioneQsl::n_selezionati_inviati() const {
    int n = 0;
    for (int i = 0; i < m_tutti.size(); ++i)
        if (m_sel[size_t(i)] && is_sent(*m_tutti[i])) ++n;
    return n;
}

QsoList SelezioneQsl::selezionati() const {
    QsoList out;
    out.reserve(m_n);
    for (int i = 0; i < m_tutti.size(); ++i)
        if (m_sel[size_t(i)]) out << m_tutti[i];
    return out;
}

void SelezioneQsl::sel_tutti() {
    std::fill(m_sel.begin(), m_sel.end(), 0);
    m_n = 0;
    m_per_call.clear();
    m_etichette_gruppi = 0;
    for (int p : m_visibili) imposta(p, true);
}

void SelezioneQsl::sel_nessuno() {
    for (int p : m_visibili) imposta(p, false);
}

void SelezioneQsl::inverti() {
    for (int p : m_visibili) imposta(p, !selezionato(p));
}

void SelezioneQsl::sel_non_sent() {
    for (int p : m_visibili) imposta(p, !is_sent(*m_tutti[p]));
}

void SelezioneQsl::toggle_click(int pos, const std::function<bool(const QsoRecord&, int)>& chiedi) {
    if (pos < 0 || pos >= m_tutti.size()) return;
    m_ancora = pos;
    if (selezionato(pos)) {
        imposta(pos, false);
        return;
    }
    const QsoRecord& q = *m_tutti[pos];
    if (!is_sent(q) || (chiedi && chiedi(q, n_selezionati_inviati()))) imposta(pos, true);
}

void SelezioneQsl::shift_click(int pos) {
    if (pos < 0 || pos >= m_tutti.size()) return;
    if (!m_ancora) {
        m_ancora = pos;
        return;
    }
    const int ra = m_riga_di[size_t(*m_ancora)], rb = m_riga_di[size_t(pos)];
    if (ra < 0 || rb < 0) return;
    const bool spunta = !selezionato(*m_ancora);
    for (int r = std::min(ra, rb); r <= std::max(ra, rb); ++r) {
        const int p = m_visibili[size_t(r)];
        if (spunta && is_sent(*m_tutti[p])) continue;
        imposta(p, spunta);
    }
    m_ancora = pos;
}

int SelezioneQsl::applica_smart(const FiltriSmart& f) {
    int rimossi = 0;
    for (int i = 0; i < m_tutti.size(); ++i) {
        if (!m_sel[size_t(i)]) continue;
        const QsoRecord& q = *m_tutti[i];
        const bool via = (f.escludi_lotw && _is_lotw(q)) || (f.escludi_eqsl && _is_eqsl(q)) ||
                         (f.solo_vhf_sat && !_band_is_vhf(q) && q.get(u"sat_name").trimmed().isEmpty()) ||
                         (f.escludi_digi && _is_digi(q)) || (f.solo_non_sent && is_sent(q));
        if (via) {
            imposta(i, false);
            ++rimossi;
        }
    }
    return rimossi;
}

QString testo_contatore(const QsoList& selezionati, int visibili, int per_foglio, bool raggruppa) {
    QHash<QString, int> per_call;
    for (const QsoPtr& q : selezionati) ++per_call[chiave_call(*q)];
    int gruppi = 0;
    for (int c : std::as_const(per_call)) gruppi += (c + 2) / 3;
    return testo_contatore(int(selezionati.size()), gruppi, visibili, per_foglio, raggruppa);
}

QString testo_contatore(int n, int etichette_raggruppate, int visibili, int per_foglio, bool raggruppa) {
    int etichette = n;
    QString prima;
    if (raggruppa && n > 0) {
        etichette = etichette_raggruppate;
        prima = QString::number(n) + u" QSO = "_s + QString::number(etichette) + u" etichette"_s;
    } else {
        prima = QString::number(n) + u" etichette"_s;
    }
    QString ultima;
    if (etichette > 0 && per_foglio > 0) {
        const int fogli = (etichette + per_foglio - 1) / per_foglio;
        const int liberi = fogli * per_foglio - etichette;
        ultima = u"  |  "_s + QString::number(fogli) + (fogli == 1 ? u" foglio"_s : u" fogli"_s) +
                 (liberi == 0 ? u" completi"_s : u" — mancano "_s + QString::number(liberi));
    } else {
        ultima = u"  |  "_s + QString::number(per_foglio) + u"/foglio"_s;
    }
    return prima + u" / "_s + QString::number(visibili) + u" vis."_s + ultima;
}

int conta_inviati(const QsoList& qsos) {
    int n = 0;
    for (const QsoPtr& q : qsos) n += is_sent(*q);
    return n;
}

QList<QsoList> _raggruppa_per_call(const QsoList& qsos, int per_etichetta) {
    const qsizetype per = std::clamp(per_etichetta, 1, 3);
    QStringList ordine;
    QHash<QString, QsoList> per_call;
    for (const QsoPtr& q : qsos) {
        const QString c = chiave_call(*q);
        auto it = per_call.find(c);
        if (it == per_call.end()) {
            ordine << c;
            it = per_call.insert(c, {});
        }
        it->append(q);
    }
    QList<QsoList> out;
    for (const QString& c : ordine) {
        const QsoList& l = per_call[c];
        for (qsizetype i = 0; i < l.size(); i += per) out << l.mid(i, per);
    }
    return out;
}

ContenutoEtichetta contenuto_etichetta(const QsoList& gruppo, const QString& stazione, bool country) {
    ContenutoEtichetta e;
    e.stazione = stazione.isEmpty() ? u"STATION"_s : stazione;
    if (gruppo.isEmpty()) return e;
    const QsoRecord& p = *gruppo.front();
    e.call = p.get(u"call").toUpper();
    const QString via = campo(p, u"qsl_via");
    if (!via.isEmpty()) {
        e.via = via;
    } else if (_ha_bureau(p) && !is_usa(p)) {
        e.via = u"(bureau)"_s;
        e.via_bureau = true;
    }
    if (country) {
        const QString paese = p.get(u"country").toUpper();
        if (!paese.isEmpty() && e.via.isEmpty()) {
            if (is_usa(p)) {
                const QString st = campo(p, u"state");
                e.paese = st.isEmpty() ? u"USA"_s : u"USA ("_s + st + u')';
            } else {
                e.paese = paese;
            }
        }
        const QString loc = p.get(u"gridsquare").toUpper();
        if (!loc.isEmpty()) e.locatore = u"LOC: "_s + loc;
    }
    for (const QsoPtr& q : gruppo) {
        ContenutoEtichetta::Riga r;
        r.sinistra = data_ddmmyyyy(q->get(u"qso_date")) + u"  "_s + ora_hhmm(q->get(u"time_on")) + u"UTC"_s;
        QString banda = q->get(u"band").toUpper();
        const QString sat = campo(*q, u"sat_name");
        if (!sat.isEmpty()) banda += u" ("_s + sat + u')';
        QString modo = q->get(u"mode").toUpper();
        const QString sub = campo(*q, u"submode");
        if (!sub.isEmpty() && sub != modo) modo += u'/' + sub;
        const QString rs = q->contiene(u"rst_sent") ? q->get(u"rst_sent") : u"599"_s;
        const QString rr = q->contiene(u"rst_rcvd") ? q->get(u"rst_rcvd") : u"599"_s;
        r.destra = banda + u"  "_s + modo + u"  RST:"_s + rs + u'/' + rr;
        e.righe << r;
    }
    const QString l = campo(p, u"lotw_qsl_rcvd");
    e.lotw = l == u"Y" || l == u"V";
    e.eqsl = campo(p, u"eqsl_qsl_rcvd") == u"Y";
    return e;
}

int marca_stampati(const QsoList& selezionati, const QString& oggi) {
    int n = 0;
    for (const QsoPtr& q : selezionati) {
        if (is_sent(*q)) continue;
        q->set(u"qsl_sent", u"Y"_s);
        if (!q->contiene(u"qslsdate")) q->set(u"qslsdate", oggi);
        ++n;
    }
    return n;
}

int marca_aggiornati(const QsoList& selezionati, const QString& oggi, int* cambiati) {
    int n = 0, c = 0;
    for (const QsoPtr& q : selezionati) {
        bool cambia = false;
        if (q->get(u"qsl_sent") != u"Y") {
            q->set(u"qsl_sent", u"Y"_s);
            cambia = true;
        }
        if (!q->contiene(u"qslsdate")) {
            q->set(u"qslsdate", oggi);
            cambia = true;
        }
        c += cambia;
        ++n;
    }
    if (cambiati) *cambiati = c;
    return n;
}

int azzera_inviati(const QsoList& qsos) {
    int n = 0;
    for (const QsoPtr& q : qsos) {
        if (!is_sent(*q)) continue;
        q->set(u"qsl_sent", u"N"_s);
        ++n;
    }
    return n;
}

QString nome_file_sicuro(const QString& nome) {
    QString s = nome;
    for (QChar& c : s)
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'_';
    return s;
}

}  // namespace zok
