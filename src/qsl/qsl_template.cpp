#include "qsl/qsl_template.h"

#include "platform/shell.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zok::qsl {

using json = nlohmann::ordered_json;

const QList<CampoCard>& CAMPI() {
    static const QList<CampoCard> campi = {
        {QStringLiteral("call"), QStringLiteral("Callsign DX")},
        {QStringLiteral("my_call"), QStringLiteral("Mio Callsign")},
        {QStringLiteral("qso_date"), QStringLiteral("Data QSO")},
        {QStringLiteral("time_on"), QStringLiteral("Ora UTC")},
        {QStringLiteral("band"), QStringLiteral("Banda")},
        {QStringLiteral("mode"), QStringLiteral("Modo")},
        {QStringLiteral("rst_sent"), QStringLiteral("RST inviato")},
        {QStringLiteral("freq"), QStringLiteral("Frequenza (MHz)")},
        {QStringLiteral("gridsquare"), QStringLiteral("Locator DX")},
        {QStringLiteral("name"), QStringLiteral("Nome op. DX")},
        {QStringLiteral("country"), QStringLiteral("DXCC")},
        {QStringLiteral("my_gridsquare"), QStringLiteral("Mio Locator")},
        {QString::fromLatin1(CAMPO_STATICO), QStringLiteral("Testo fisso…")},
    };
    return campi;
}

QString nome_campo(const QString& chiave) {
    for (const CampoCard& c : CAMPI())
        if (c.chiave == chiave) return c.nome;
    return chiave;
}

CardElement nuovo_elemento(const QString& campo, int gia_presenti) {
    CardElement e;
    e.campo = campo;
    e.x_mm = 10.0;
    e.y_mm = 10.0 + 8.0 * gia_presenti;
    e.font_size = campo == QLatin1String("call") ? 14 : 10;
    e.bold = campo == QLatin1String("call") || campo == QLatin1String("my_call");
    return e;
}

bool campo_gia_sulla_card(const QList<CardElement>& elementi, const QString& campo) {
    if (campo == QLatin1String(CAMPO_STATICO)) return false;
    return std::any_of(elementi.begin(), elementi.end(), [&](const CardElement& e) { return e.campo == campo; });
}

QString valore_campo(const QString& campo, const QsoRecord& q, const QString& stazione) {
    if (campo == QLatin1String("my_call")) return stazione;
    if (campo == QLatin1String("qso_date")) {
        const QString d = q.get(u"qso_date");
        if (d.size() == 8) return d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
        return d;
    }
    if (campo == QLatin1String("time_on")) {
        const QString t = q.get(u"time_on");
        if (t.size() >= 4) return t.left(2) + u':' + t.mid(2, 2) + QStringLiteral(" UTC");
        return t;
    }
    if (campo == QLatin1String("my_gridsquare")) {
        QString g = q.get(u"my_gridsquare");
        if (g.isEmpty()) g = q.get(u"my_locator");
        return g.toUpper();
    }
    static const QStringList maiuscoli = {QStringLiteral("call"), QStringLiteral("band"), QStringLiteral("mode"),
                                          QStringLiteral("gridsquare"), QStringLiteral("country")};
    const QString v = q.get(campo).trimmed();
    return maiuscoli.contains(campo) ? v.toUpper() : v;
}

QString testo_per_qso(const CardElement& e, const QsoRecord& qso, const QString& stazione) {
    return e.statico() ? e.testo_statico : valore_campo(e.campo, qso, stazione);
}

std::optional<int> dimensione_da_testo(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-') i = 1;
    if (i >= t.size()) return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (!t[j].isDigit() || t[j].unicode() > 127) return std::nullopt;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok) return t[0] == u'-' ? 6 : 48;  // beyond 64 bits: still a whole number
    return int(std::clamp<long long>(n, 6, 48));
}

void sposta_elemento(CardElement& e, double dx_px, double dy_px) {
    e.x_mm = std::clamp(e.x_mm + dx_px / SCALE, 0.0, CARD_W);
    e.y_mm = std::clamp(e.y_mm + dy_px / SCALE, 0.0, CARD_H);
}

double x_inizio_testo(double x_ancora, const QString& align, double larghezza) {
    if (align == QLatin1String("center")) return x_ancora - larghezza / 2.0;
    if (align == QLatin1String("right")) return x_ancora - larghezza;
    return x_ancora;
}

QRectF rettangolo_testo(QPointF ancora, const QString& align, double larghezza, double ascesa, double discesa) {
    return QRectF(x_inizio_testo(ancora.x(), align, larghezza), ancora.y() - ascesa, larghezza, ascesa + discesa);
}

QRectF cornice_selezione(const QRectF& testo) { return testo.adjusted(-2, -2, 2, 2); }

std::optional<int> elemento_sotto(const QList<QRectF>& rettangoli, std::optional<int> selezionato, QPointF p) {
    const QRectF quadrato(p.x() - 4, p.y() - 4, 8, 8);
    // Touching counts as overlapping, as on a drawing canvas.
    auto tocca = [&](const QRectF& r) {
        return r.left() <= quadrato.right() && r.right() >= quadrato.left() && r.top() <= quadrato.bottom() &&
               r.bottom() >= quadrato.top();
    };
    for (int i = int(rettangoli.size()) - 1; i >= 0; --i) {
        if (selezionato && *selezionato == i && tocca(cornice_selezione(rettangoli[i]))) return i;
        if (tocca(rettangoli[i])) return i;
    }
    return std::nullopt;
}

// --- the template file ---

namespace {

const char* const CHIAVI[] = {"campo", "x_mm", "y_mm", "font_size", "bold", "italic", "color", "align", "testo_statico"};

QString testo_json(const json& v) { return QString::fromStdString(v.get<std::string>()); }

json elemento_in_json(const CardElement& e) {
    json o = json::object();
    o["campo"] = e.campo.toStdString();
    o["x_mm"] = e.x_mm;
    o["y_mm"] = e.y_mm;
    if (e.font_size) o["font_size"] = *e.font_size;
    o["bold"] = e.bold;
    o["italic"] = e.italic;
    o["color"] = e.color.toStdString();
    o["align"] = e.align.toStdString();
    o["testo_statico"] = e.testo_statico.toStdString();
    for (auto it = e.extra.begin(); it != e.extra.end(); ++it)
        if (!o.contains(it.key())) o[it.key()] = it.value();
    return o;
}

// One saved element; throws with the reason when a known key has the wrong type.
CardElement elemento_da_json(const json& o, int n) {
    auto errore = [n](const char* chiave) {
        return std::runtime_error("elemento " + std::to_string(n + 1) + ": valore non valido per '" + chiave + "'");
    };
    if (!o.is_object()) throw std::runtime_error("elemento " + std::to_string(n + 1) + ": non è un oggetto");
    CardElement e;
    const auto campo = o.find("campo");
    if (campo == o.end() || !campo->is_string()) throw errore("campo");
    e.campo = testo_json(*campo);
    auto numero = [&](const char* k, double& dest) {
        const auto it = o.find(k);
        if (it == o.end()) return;
        if (!it->is_number()) throw errore(k);
        dest = it->get<double>();
    };
    numero("x_mm", e.x_mm);
    numero("y_mm", e.y_mm);
    if (const auto it = o.find("font_size"); it != o.end()) {
        if (it->is_number_integer()) e.font_size = int(std::clamp<long long>(it->get<long long>(), -100000, 100000));
        else if (it->is_number_float()) e.font_size = int(std::clamp(std::trunc(it->get<double>()), -1e5, 1e5));
        else if (it->is_null()) e.font_size.reset();
        else throw errore("font_size");
    } else {
        e.font_size.reset();
    }
    auto booleano = [&](const char* k, bool& dest) {
        const auto it = o.find(k);
        if (it == o.end()) return;
        if (!it->is_boolean()) throw errore(k);
        dest = it->get<bool>();
    };
    booleano("bold", e.bold);
    booleano("italic", e.italic);
    auto testo = [&](const char* k, QString& dest) {
        const auto it = o.find(k);
        if (it == o.end()) return;
        if (!it->is_string()) throw errore(k);
        dest = testo_json(*it);
    };
    testo("color", e.color);
    testo("align", e.align);
    testo("testo_statico", e.testo_statico);
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::none_of(std::begin(CHIAVI), std::end(CHIAVI), [&](const char* k) { return it.key() == k; }))
            e.extra[it.key()] = it.value();
    return e;
}

}  // namespace

QByteArray template_in_json(const CardTemplate& t) {
    json o = json::object();
    o["bg_image_path"] = t.bg_image_path ? json(t.bg_image_path->toStdString()) : json(nullptr);
    o["elementi"] = json::array();
    for (const CardElement& e : t.elementi) o["elementi"].push_back(elemento_in_json(e));
    for (const json& e : t.elementi_non_letti) o["elementi"].push_back(e);
    for (auto it = t.extra.begin(); it != t.extra.end(); ++it)
        if (!o.contains(it.key())) o[it.key()] = it.value();
    const std::string s = o.dump(2, ' ', false, json::error_handler_t::replace);
    return QByteArray::fromStdString(s);
}

LetturaTemplate template_da_json(const QByteArray& testo) {
    LetturaTemplate r;
    try {
        const json o = json::parse(testo.constData(), testo.constData() + testo.size());
        if (!o.is_object()) throw std::runtime_error("il file non contiene un oggetto JSON");
        r.json_valido = true;
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != "bg_image_path" && it.key() != "elementi") r.dati.extra[it.key()] = it.value();
        if (const auto bg = o.find("bg_image_path"); bg != o.end() && bg->is_string())
            r.dati.bg_image_path = testo_json(*bg);
        const auto el = o.find("elementi");
        if (el == o.end() || el->is_null()) return r;
        if (!el->is_array()) throw std::runtime_error("'elementi' non è una lista");
        int n = 0;
        for (const json& e : *el) {
            // An element this version cannot read is kept as it is, and the
            // ones after it are still read.
            try {
                r.dati.elementi << elemento_da_json(e, n);
            } catch (const std::exception& x) {
                r.dati.elementi_non_letti << e;
                r.non_letti << QString::fromUtf8(x.what());
            }
            ++n;
        }
    } catch (const std::exception& e) {
        r.errore = QString::fromUtf8(e.what());
    }
    return r;
}

EsitoSalvaTemplate salva_template(const QString& path, const CardTemplate& t, QObject* parent) {
    bool illeggibile = false;
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            illeggibile = true;
        } else {
            const QByteArray testo = f.readAll();
            const LetturaTemplate l = template_da_json(testo);
            illeggibile = !testo.trimmed().isEmpty() && (!l.json_valido || l.errore);
        }
    }
    const EsitoScrittura e = scrivi_conservando(path, template_in_json(t), illeggibile, parent);
    return {e.ok, e.errore, e.copia_illeggibile};
}

QString template_path() {
    return QDir(shell().cartella_home()).filePath(QStringLiteral(".adif_zok_qslcard_template.json"));
}

QString nome_file_sicuro(const QString& nome) {
    QString out = nome;
    for (QChar& c : out)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = u'_';
    return out;
}

}  // namespace zok::qsl
