#include "pdf/testo_ricco.h"

#include <QRegularExpression>

namespace zok::pdf {

QString esc_markup(const QString& testo) {
    QString out;
    out.reserve(testo.size());
    for (QChar c : testo) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else if (c == u'>') out += QLatin1String("&gt;");
        else out += c;
    }
    return out;
}

QFont font_di(const StileTesto& s, bool grassetto) {
    QFont f(s.font);
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    f.setPointSizeF(s.punti);
    f.setBold(grassetto);
    return f;
}

const QFontMetricsF& MetricheFont::di(const QFont& f) {
    const QString k = f.key();
    auto it = m_cache.find(k);
    if (it == m_cache.end()) it = m_cache.insert(k, std::make_shared<QFontMetricsF>(f, m_dev));
    return **it;
}

namespace {

QColor colore_tag(const QString& tag) {
    static const QRegularExpression re(QStringLiteral("color\\s*=\\s*['\"]?([^'\"\\s>]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch()) return {};
    const QColor c(m.captured(1));
    return c.isValid() ? c : QColor();
}

}  // namespace

std::vector<PezzoTesto> analizza_markup(const QString& s, const StileTesto& base) {
    std::vector<PezzoTesto> out;
    std::vector<QColor> colori{base.colore};
    int grassetto = base.grassetto ? 1 : 0;
    QString corrente;
    auto chiudi = [&]() {
        if (corrente.isEmpty()) return;
        out.push_back({corrente, grassetto > 0, colori.back(), false});
        corrente.clear();
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'<') {
            const qsizetype j = s.indexOf(u'>', i + 1);
            if (j < 0) {
                corrente += c;
                continue;
            }
            const QString tag = s.mid(i + 1, j - i - 1).trimmed();
            const QString nome = tag.section(u' ', 0, 0).toLower();
            i = j;
            if (nome == u"b" || nome == u"strong") {
                chiudi();
                ++grassetto;
            } else if (nome == u"/b" || nome == u"/strong") {
                chiudi();
                grassetto = std::max(base.grassetto ? 1 : 0, grassetto - 1);
            } else if (nome == u"font") {
                chiudi();
                const QColor col = colore_tag(tag);
                colori.push_back(col.isValid() ? col : colori.back());
            } else if (nome == u"/font") {
                chiudi();
                if (colori.size() > 1) colori.pop_back();
            } else if (nome == u"br" || nome == u"br/") {
                chiudi();
                out.push_back({{}, grassetto > 0, colori.back(), true});
            }
            continue;
        }
        if (c == u'&') {
            static const std::pair<QLatin1StringView, QChar> ENT[] = {
                {QLatin1StringView("&amp;"), u'&'}, {QLatin1StringView("&lt;"), u'<'},
                {QLatin1StringView("&gt;"), u'>'},  {QLatin1StringView("&quot;"), u'"'},
                {QLatin1StringView("&#39;"), u'\''}, {QLatin1StringView("&nbsp;"), QChar(0xA0)}};
            bool trovata = false;
            for (const auto& [e, ch] : ENT) {
                if (QStringView(s).mid(i).startsWith(e)) {
                    corrente += ch;
                    i += e.size() - 1;
                    trovata = true;
                    break;
                }
            }
            if (!trovata) corrente += c;
            continue;
        }
        corrente += c;
    }
    chiudi();
    return out;
}

namespace {

BloccoTesto impagina(const std::vector<PezzoTesto>& pezzi, const StileTesto& base, double larghezza, MetricheFont& m) {
    BloccoTesto b;
    b.interlinea = base.punti * base.interlinea;
    const QFont normale = font_di(base, false), grassetto = font_di(base, true);
    const QFontMetricsF& fm0 = m.di(normale);
    b.linea_base = (b.interlinea + fm0.ascent() - fm0.descent()) / 2;
    RigaTesto riga;
    double x = 0;
    bool spazio_in_attesa = false;
    QFont font_spazio = normale;
    auto a_capo = [&]() {
        riga.larghezza = x;
        b.righe.push_back(std::move(riga));
        riga = RigaTesto{};
        x = 0;
        spazio_in_attesa = false;
    };
    for (const PezzoTesto& p : pezzi) {
        if (p.a_capo) {
            a_capo();
            continue;
        }
        const QFont& f = p.grassetto ? grassetto : normale;
        const QFontMetricsF& fm = m.di(f);
        qsizetype i = 0;
        const qsizetype n = p.testo.size();
        while (i < n) {
            if (p.testo[i] == u' ') {
                spazio_in_attesa = true;
                font_spazio = f;
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && p.testo[j] != u' ') ++j;
            const QString parola = p.testo.mid(i, j - i);
            i = j;
            const double w = fm.horizontalAdvance(parola);
            double sp = (spazio_in_attesa && !riga.segmenti.empty()) ? m.di(font_spazio).horizontalAdvance(u' ') : 0;
            if (!riga.segmenti.empty() && x + sp + w > larghezza + 0.01) {
                a_capo();
                sp = 0;
            }
            spazio_in_attesa = false;
            SegmentoTesto* ultimo = riga.segmenti.empty() ? nullptr : &riga.segmenti.back();
            if (ultimo && ultimo->font == f && ultimo->colore == p.colore) {
                if (sp > 0) ultimo->testo += u' ';
                ultimo->testo += parola;
            } else {
                riga.segmenti.push_back({parola, f, p.colore, x + sp});
            }
            x += sp + w;
        }
    }
    if (!riga.segmenti.empty() || b.righe.empty()) a_capo();
    return b;
}

}  // namespace

BloccoTesto impagina_markup(const QString& markup, const StileTesto& base, double larghezza, MetricheFont& m) {
    return impagina(analizza_markup(markup, base), base, larghezza, m);
}

BloccoTesto impagina_semplice(const QString& testo, const StileTesto& base, double larghezza, MetricheFont& m) {
    std::vector<PezzoTesto> pezzi;
    const QStringList righe = testo.split(u'\n');
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (i > 0) pezzi.push_back({{}, base.grassetto, base.colore, true});
        if (!righe[i].isEmpty()) pezzi.push_back({righe[i], base.grassetto, base.colore, false});
    }
    return impagina(pezzi, base, larghezza, m);
}

}  // namespace zok::pdf
