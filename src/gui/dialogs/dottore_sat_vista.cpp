#include "gui/dialogs/dottore_sat_vista.h"

#include "config.h"
#include "gui/theme_manager.h"
#include "theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

namespace zok {

// ---- model -------------------------------------------------------------------

ModelloDottoreSat::ModelloDottoreSat(const EsitoScanSat& esito, QObject* parent)
    : QAbstractListModel(parent), m_esito(esito) {
    for (int s = 0; s < esito.schede.size(); ++s) {
        const QList<ProblemaSat>& problemi = esito.schede[s].problemi;
        m_righe.push_back(Riga{Tipo::titolo, s, -1, -1, problemi.isEmpty()});
        for (int p = 0; p < problemi.size(); ++p) {
            const int riga = int(m_righe.size());
            const bool ultima = p + 1 == problemi.size();
            if (problemi[p].valore_proposto) {
                m_righe.push_back(Riga{Tipo::proposta, s, p, int(m_proposte.size()), ultima});
                m_proposte.push_back(Proposta{riga, problemi[p].sicuro});
            } else {
                m_righe.push_back(Riga{Tipo::manuale, s, p, int(m_manuali.size()), ultima});
                m_manuali.push_back(Manuale{riga, QString()});
            }
        }
    }
}

const ProblemaSat& ModelloDottoreSat::problema(const Riga& r) const {
    return m_esito.schede[r.scheda].problemi[r.problema];
}

int ModelloDottoreSat::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_righe.size());
}

QVariant ModelloDottoreSat::data(const QModelIndex& i, int ruolo) const {
    if (!i.isValid() || i.row() < 0 || size_t(i.row()) >= m_righe.size()) return {};
    const Riga& r = m_righe[size_t(i.row())];
    switch (ruolo) {
    case Qt::DisplayRole:
        if (r.tipo == Tipo::titolo) return titolo_scheda_sat(m_esito.schede[r.scheda]);
        if (r.tipo == Tipo::proposta) return testo_proposta_sat(problema(r));
        return problema(r).testo;
    case Qt::EditRole:
        if (r.tipo == Tipo::manuale) return m_manuali[size_t(r.numero)].valore;
        return {};
    case Qt::CheckStateRole:
        if (r.tipo == Tipo::proposta) return m_proposte[size_t(r.numero)].spuntata ? Qt::Checked : Qt::Unchecked;
        return {};
    case RuoloTipo: return int(r.tipo);
    case RuoloSicuro: return r.tipo == Tipo::proposta && problema(r).sicuro;
    case RuoloCampo: return r.tipo == Tipo::titolo ? QString() : problema(r).campo.toUpper();
    case RuoloUltima: return r.ultima;
    default: return {};
    }
}

bool ModelloDottoreSat::setData(const QModelIndex& i, const QVariant& v, int ruolo) {
    if (!i.isValid() || size_t(i.row()) >= m_righe.size()) return false;
    const Riga& r = m_righe[size_t(i.row())];
    if (r.tipo == Tipo::proposta && ruolo == Qt::CheckStateRole) {
        m_proposte[size_t(r.numero)].spuntata = v.toInt() == Qt::Checked;
    } else if (r.tipo == Tipo::manuale && ruolo == Qt::EditRole) {
        m_manuali[size_t(r.numero)].valore = v.toString();
    } else {
        return false;
    }
    Q_EMIT dataChanged(i, i, {ruolo});
    return true;
}

Qt::ItemFlags ModelloDottoreSat::flags(const QModelIndex& i) const {
    if (!i.isValid() || size_t(i.row()) >= m_righe.size()) return Qt::NoItemFlags;
    switch (m_righe[size_t(i.row())].tipo) {
    case Tipo::proposta: return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case Tipo::manuale: return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    default: return Qt::ItemIsEnabled;
    }
}

QModelIndex ModelloDottoreSat::indice_proposta(int n) const {
    if (n < 0 || size_t(n) >= m_proposte.size()) return {};
    return index(m_proposte[size_t(n)].riga);
}

QModelIndex ModelloDottoreSat::indice_manuale(int n) const {
    if (n < 0 || size_t(n) >= m_manuali.size()) return {};
    return index(m_manuali[size_t(n)].riga);
}

QList<CorrezioneSat> ModelloDottoreSat::spuntate() const {
    QList<CorrezioneSat> out;
    for (const Proposta& p : m_proposte) {
        if (!p.spuntata) continue;
        const Riga& r = m_righe[size_t(p.riga)];
        const ProblemaSat& pr = problema(r);
        out.append({m_esito.schede[r.scheda].qso, pr.campo, *pr.valore_proposto});
    }
    return out;
}

QList<CorrezioneSat> ModelloDottoreSat::scritte() const {
    QList<CorrezioneSat> out;
    for (const Manuale& m : m_manuali) {
        const QString t = m.valore.trimmed();
        if (t.isEmpty()) continue;
        const Riga& r = m_righe[size_t(m.riga)];
        out.append({m_esito.schede[r.scheda].qso, problema(r).campo, t});
    }
    return out;
}

// ---- delegate ----------------------------------------------------------------

namespace {

constexpr int MARGINE = 8;        // between the list's edge and a card
constexpr int RIENTRO = 12;       // inside a card
constexpr int SPUNTA = 16;        // tick box
constexpr int LARGO_PROPOSTA = 620;
constexpr int LARGO_MANUALE = 460;
constexpr int ENTRY_L = 200, ENTRY_A = 26;
constexpr int FONDO_SCHEDA = 10;  // below a card's last row
constexpr int TRA_SCHEDE = 8;

QFont carattere(const QFont& base, int punti, bool grassetto) {
    QFont f(base);
    f.setPointSize(punti);
    f.setBold(grassetto);
    return f;
}

ModelloDottoreSat::Tipo tipo_di(const QModelIndex& i) {
    return ModelloDottoreSat::Tipo(i.data(ModelloDottoreSat::RuoloTipo).toInt());
}

QString marca(bool sicuro) { return sicuro ? QStringLiteral("✓") : QStringLiteral("⚠"); }

// Texts repeat across cards (a handful of rules over many QSOs): each is measured once.
int misura(const QString& t, const QFont& f, int larghezza) {
    thread_local QHash<QString, int> cache;
    const QString chiave = f.key() + u'|' + QString::number(larghezza) + u'|' + t;
    const auto it = cache.constFind(chiave);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 20000) cache.clear();
    const int h = QFontMetrics(f).boundingRect(QRect(0, 0, larghezza, 1 << 20), Qt::TextWordWrap, t).height();
    cache.insert(chiave, h);
    return h;
}

}  // namespace

DelegatoDottoreSat::DelegatoDottoreSat(QObject* parent) : QStyledItemDelegate(parent) {}

QRect DelegatoDottoreSat::rettangolo_spunta(const QRect& riga) {
    return QRect(riga.left() + MARGINE + RIENTRO, riga.top() + 5, SPUNTA, SPUNTA);
}

int DelegatoDottoreSat::altezza_testo(const QString& t, int punti, int larghezza) const {
    return misura(t, carattere(QApplication::font(), punti, false), larghezza);
}

QRect DelegatoDottoreSat::rettangolo_entry(const QRect& riga, const QModelIndex& i) const {
    const int alto = altezza_testo(i.data().toString(), 11, LARGO_MANUALE);
    const QFont f = carattere(QApplication::font(), 10, true);
    const int didascalia = QFontMetrics(f).horizontalAdvance(i.data(ModelloDottoreSat::RuoloCampo).toString() + u':');
    const int x = riga.left() + MARGINE + RIENTRO + 22 + didascalia + 8;
    return QRect(x, riga.top() + 4 + alto + 6, ENTRY_L, ENTRY_A);
}

QSize DelegatoDottoreSat::sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const size_t r = size_t(i.row());
    if (r >= m_altezze.size()) m_altezze.resize(r + 1, -1);
    if (m_altezze[r] < 0) {
        int h = 0;
        switch (tipo_di(i)) {
        case ModelloDottoreSat::Tipo::titolo:
            h = QFontMetrics(carattere(QApplication::font(), 12, true)).height() + 16;
            break;
        case ModelloDottoreSat::Tipo::proposta:
            h = std::max(altezza_testo(i.data().toString(), 11, LARGO_PROPOSTA), SPUNTA + 4) + 10;
            break;
        case ModelloDottoreSat::Tipo::manuale:
            h = altezza_testo(i.data().toString(), 11, LARGO_MANUALE) + 4 + 6 + ENTRY_A + 8;
            break;
        }
        if (i.data(ModelloDottoreSat::RuoloUltima).toBool()) h += FONDO_SCHEDA + TRA_SCHEDE;
        m_altezze[r] = h;
    }
    const int largo = MARGINE * 2 + RIENTRO * 2 + SPUNTA + 28 + LARGO_PROPOSTA;
    return QSize(std::max(largo, o.rect.width()), m_altezze[r]);
}

void DelegatoDottoreSat::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const bool scuro = theme_manager().scuro();
    const ModelloDottoreSat::Tipo tipo = tipo_di(i);
    const bool ultima = i.data(ModelloDottoreSat::RuoloUltima).toBool();
    const QRect riga = o.rect;
    p->save();

    // The card: a rounded panel drawn past the row's ends and clipped to it,
    // so that only the first row shows the top and only the last the bottom.
    QRect scheda(riga.left() + MARGINE, riga.top(), riga.width() - 2 * MARGINE, riga.height());
    if (ultima) scheda.setBottom(riga.bottom() - TRA_SCHEDE);
    const int fuori = 12;
    QRect pannello = scheda;
    if (tipo != ModelloDottoreSat::Tipo::titolo) pannello.setTop(pannello.top() - fuori);
    if (!ultima) pannello.setBottom(pannello.bottom() + fuori);
    p->setClipRect(scheda.adjusted(0, 0, 1, 1));
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(o.palette.color(QPalette::Mid), 1));
    p->setBrush(o.palette.color(QPalette::Base));
    p->drawRoundedRect(QRectF(pannello).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setClipping(false);

    const QColor inchiostro = o.palette.color(QPalette::Text);
    const int x = scheda.left() + RIENTRO;
    const QString testo = i.data().toString();
    switch (tipo) {
    case ModelloDottoreSat::Tipo::titolo: {
        p->setFont(carattere(QApplication::font(), 12, true));
        p->setPen(inchiostro);
        p->drawText(QRect(x, riga.top() + 10, scheda.width() - 2 * RIENTRO, riga.height() - 10),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, testo);
        break;
    }
    case ModelloDottoreSat::Tipo::proposta: {
        QStyleOptionButton b;
        b.rect = rettangolo_spunta(riga);
        b.state = QStyle::State_Enabled |
                  (i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        b.palette = o.palette;
        const QStyle* stile = o.widget ? o.widget->style() : QApplication::style();
        stile->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, o.widget);
        const bool sicuro = i.data(ModelloDottoreSat::RuoloSicuro).toBool();
        p->setFont(carattere(QApplication::font(), 11, true));
        p->setPen(QColor(sicuro ? QStringLiteral("#48BB78") : QStringLiteral("#F6AD55")));
        p->drawText(QRect(x + SPUNTA + 6, riga.top() + 4, 20, 22), Qt::AlignLeft | Qt::AlignTop, marca(sicuro));
        p->setFont(carattere(QApplication::font(), 11, false));
        p->setPen(inchiostro);
        p->drawText(QRect(x + SPUNTA + 28, riga.top() + 4, LARGO_PROPOSTA, riga.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, testo);
        break;
    }
    case ModelloDottoreSat::Tipo::manuale: {
        p->setFont(carattere(QApplication::font(), 11, true));
        p->setPen(QColor(theme::WARN_TEXT.per(scuro)));
        p->drawText(QRect(x, riga.top() + 4, 20, 22), Qt::AlignLeft | Qt::AlignTop, marca(false));
        p->setFont(carattere(QApplication::font(), 11, false));
        p->setPen(inchiostro);
        const int alto = altezza_testo(testo, 11, LARGO_MANUALE);
        p->drawText(QRect(x + 22, riga.top() + 4, LARGO_MANUALE, alto), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    testo);
        const QRect entry = rettangolo_entry(riga, i);
        p->setFont(carattere(QApplication::font(), 10, true));
        p->drawText(QRect(x + 22, entry.top(), entry.left() - x - 22, entry.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    i.data(ModelloDottoreSat::RuoloCampo).toString() + u':');
        // The entry as it looks closed: a field with its value or the placeholder.
        QStyleOptionFrame f;
        f.rect = entry;
        f.state = QStyle::State_Enabled | QStyle::State_Sunken;
        f.lineWidth = 1;
        f.palette = o.palette;
        const QStyle* stile = o.widget ? o.widget->style() : QApplication::style();
        stile->drawPrimitive(QStyle::PE_PanelLineEdit, &f, p, o.widget);
        const QString valore = i.data(Qt::EditRole).toString();
        p->setFont(QApplication::font());
        p->setPen(valore.isEmpty() ? o.palette.color(QPalette::PlaceholderText) : inchiostro);
        p->drawText(entry.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    valore.isEmpty() ? T("sat_placeholder_valore") : valore);
        break;
    }
    }
    p->restore();
}

QWidget* DelegatoDottoreSat::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const {
    if (tipo_di(i) != ModelloDottoreSat::Tipo::manuale) return nullptr;
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("ds_entry"));
    e->setPlaceholderText(T("sat_placeholder_valore"));
    // Each keystroke reaches the model, so Apply reads an entry still open.
    auto* io = const_cast<DelegatoDottoreSat*>(this);
    connect(e, &QLineEdit::textEdited, io, [io, e] { Q_EMIT io->commitData(e); });
    return e;
}

void DelegatoDottoreSat::setEditorData(QWidget* editor, const QModelIndex& i) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(i.data(Qt::EditRole).toString());
}

void DelegatoDottoreSat::setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) m->setData(i, e->text(), Qt::EditRole);
}

void DelegatoDottoreSat::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    editor->setGeometry(rettangolo_entry(o.rect, i));
}

bool DelegatoDottoreSat::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                                     const QModelIndex& i) {
    if (tipo_di(i) != ModelloDottoreSat::Tipo::proposta) return false;
    auto inverti = [&] {
        const bool si = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return m->setData(i, si ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    // The tick box and its mark answer a click, as a check box and its label would.
    const QRect zona = rettangolo_spunta(o.rect).adjusted(-4, -4, 28, 4);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        return me->button() == Qt::LeftButton && zona.contains(me->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton || !zona.contains(me->position().toPoint())) return false;
        return inverti();
    }
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Space && k != Qt::Key_Select) return false;
        return inverti();
    }
    default: return false;
    }
}

}  // namespace zok
