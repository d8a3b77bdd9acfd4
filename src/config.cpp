#include "config.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace zok {

ArgT::ArgT(const char* n, double v) : nome(n), testo(QString::number(v, 'g', 15)) {}

namespace {

struct Voce {
    std::string chiave;
    QString it;
    QString en;
};

// Keys whose entry holds a list: the texts are the items joined by "|".
constexpr std::string_view CHIAVI_LISTA[] = {"nomi_mesi_it"};

bool e_lista(std::string_view k) {
    return std::find(std::begin(CHIAVI_LISTA), std::end(CHIAVI_LISTA), k) != std::end(CHIAVI_LISTA);
}

QString sblocca(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            QChar n = s[i + 1];
            if (n == u'n') { out += u'\n'; ++i; continue; }
            if (n == u't') { out += u'\t'; ++i; continue; }
            if (n == u'\\') { out += u'\\'; ++i; continue; }
        }
        out += c;
    }
    return out;
}

// The table is read once from the compiled-in data file and never changes.
struct Tabella {
    std::vector<Voce> voci;  // sorted by key
    std::vector<std::string> ordine;
    Tabella() {
        QFile f(QStringLiteral(":/texts/testi.tsv"));
        if (!f.open(QIODevice::ReadOnly)) return;
        const QString testo = QString::fromUtf8(f.readAll());
        const auto righe = QStringView(testo).split(u'\n');
        for (QStringView riga : righe) {
            if (riga.endsWith(u'\r')) riga.chop(1);
            if (riga.isEmpty() || riga.startsWith(u'#')) continue;
            const auto col = riga.split(u'\t');
            if (col.size() < 3) continue;
            Voce v;
            v.chiave = col[0].toString().toStdString();
            v.it = sblocca(col[1]);
            v.en = sblocca(col[2]);
            ordine.push_back(v.chiave);
            voci.push_back(std::move(v));
        }
        std::stable_sort(voci.begin(), voci.end(),
                         [](const Voce& a, const Voce& b) { return a.chiave < b.chiave; });
    }
    const Voce* trova(std::string_view k) const {
        auto it = std::lower_bound(voci.begin(), voci.end(), k,
                                   [](const Voce& v, std::string_view key) { return v.chiave < key; });
        if (it != voci.end() && it->chiave == k) return &*it;
        return nullptr;
    }
};

const Tabella& tabella() {
    static const Tabella t;
    return t;
}

// The two entries that the menu bar builder adds when it first runs.
const Voce VOCI_MENU[] = {
    {"menu_cascade_impostazioni", QStringLiteral("Impostazioni"), QStringLiteral("Settings")},
    {"menu_radio_sub", QStringLiteral("Radio"), QStringLiteral("Radio")},
};
std::atomic<bool> g_menu_aggiunte{false};

const Voce* trova_voce(std::string_view k) {
    if (const Voce* v = tabella().trova(k)) return v;
    if (g_menu_aggiunte.load(std::memory_order_acquire))
        for (const Voce& v : VOCI_MENU)
            if (v.chiave == k) return &v;
    return nullptr;
}

// The language code packed into one atomic word (codes are short).
std::atomic<quint64> g_lingua{0};

quint64 impacca(const QString& s) {
    const QByteArray b = s.toUtf8().left(8);
    quint64 v = 0;
    std::memcpy(&v, b.constData(), size_t(b.size()));
    return v;
}

const quint64 CODICE_IT = impacca(QStringLiteral("IT"));
const quint64 CODICE_EN = impacca(QStringLiteral("EN"));

struct InitLingua {
    InitLingua() { g_lingua.store(CODICE_IT); }
} init_lingua;

const QString& testo_voce(const Voce& v) {
    const quint64 l = g_lingua.load(std::memory_order_relaxed);
    if (l == CODICE_EN && !v.en.isEmpty()) return v.en;
    if (!v.it.isEmpty()) return v.it;
    return v.en;
}

QString riempi(const QString& testo, std::initializer_list<ArgT> valori) {
    QString out;
    out.reserve(testo.size() + 16);
    qsizetype i = 0;
    while (i < testo.size()) {
        const qsizetype a = testo.indexOf(u'{', i);
        if (a < 0) break;
        const qsizetype b = testo.indexOf(u'}', a + 1);
        if (b < 0) break;
        out += QStringView(testo).mid(i, a - i);
        const QStringView nome = QStringView(testo).mid(a + 1, b - a - 1);
        const ArgT* trovato = nullptr;
        for (const ArgT& v : valori)
            if (nome == QLatin1String(v.nome)) { trovato = &v; break; }
        if (trovato) {
            out += trovato->testo;
            i = b + 1;
        } else {
            out += u'{';
            i = a + 1;
        }
    }
    out += QStringView(testo).mid(i);
    return out;
}

}  // namespace

QString T(std::string_view chiave, std::initializer_list<ArgT> valori) {
    const Voce* v = trova_voce(chiave);
    if (!v) return QString::fromUtf8(chiave.data(), qsizetype(chiave.size()));
    const QString& testo = testo_voce(*v);
    if (valori.size() == 0 || e_lista(chiave)) return testo;
    return riempi(testo, valori);
}

QStringList T_lista(std::string_view chiave) {
    const Voce* v = trova_voce(chiave);
    if (!v) return {QString::fromUtf8(chiave.data(), qsizetype(chiave.size()))};
    return testo_voce(*v).split(u'|');
}

bool ha_testo(std::string_view chiave) { return trova_voce(chiave) != nullptr; }

int numero_testi() {
    return int(tabella().voci.size()) + (g_menu_aggiunte.load() ? int(std::size(VOCI_MENU)) : 0);
}

QStringList chiavi_testi() {
    QStringList out;
    for (const auto& k : tabella().ordine) out << QString::fromStdString(k);
    return out;
}

QString testo_grezzo(std::string_view chiave, const char* lingua) {
    const Voce* v = trova_voce(chiave);
    if (!v) return {};
    return std::strcmp(lingua, "EN") == 0 ? v->en : v->it;
}

void aggiungi_testi_menu() { g_menu_aggiunte.store(true, std::memory_order_release); }

void imposta_lingua(const QString& lang) { g_lingua.store(impacca(lang), std::memory_order_relaxed); }

QString LINGUA() {
    const quint64 v = g_lingua.load(std::memory_order_relaxed);
    char buf[9] = {};
    std::memcpy(buf, &v, 8);
    return QString::fromUtf8(buf);
}

}  // namespace zok
