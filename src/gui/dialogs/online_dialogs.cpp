#include "gui/dialogs/online_dialogs.h"

#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/prompts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zok {

namespace {

// The value colours of the rows: the given hues on the dark appearance, a
// darker ink of the same hue on the light one.
struct ColoreValore {
    const char* chiaro;
    const char* scuro;
};
constexpr ColoreValore VALORE_NORMALE{"#14202E", "#E2E8F0"};
constexpr ColoreValore VALORE_LOCATOR{"#2F855A", "#48BB78"};
constexpr ColoreValore VALORE_QSL_VIA{"#C05621", "#F6AD55"};

// A value from the service: plain text, whatever it holds.
QLabel* etichetta_valore(QWidget* genitore, const QString& testo, ColoreValore c) {
    auto* l = new QLabel(testo, genitore);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    theme_manager().registra(l, [c](bool scuro) {
        return QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(scuro ? c.scuro : c.chiaro));
    });
    return l;
}

QLabel* distintivo(QWidget* genitore, const QString& testo, const theme::Token& fondo) {
    auto* l = new QLabel(testo, genitore);
    theme_manager().registra(l, [fondo](bool scuro) {
        return QStringLiteral("background: %1; color: white; font-weight: bold; border-radius: 4px; padding: 3px 8px;")
            .arg(fondo.per(scuro));
    });
    return l;
}

}  // namespace

HamQTHDialog::HamQTHDialog(BrannocApp* parent, const LookupRecord& info, const QString& /*callsign*/,
                           std::optional<int> qso_idx)
    : QDialog(parent), m_app(parent), m_info(info) {
    setObjectName(QStringLiteral("HamQTHDialog"));
    setWindowTitle(T("hqth_titolo"));
    setModal(true);
    setFixedWidth(480);
    resize(480, 420);
    setMinimumHeight(200);
    setMaximumHeight(QWIDGETSIZE_MAX);

    if (qso_idx && parent) {
        const QsoList& attivi = parent->_qsos_attivi();
        if (*qso_idx >= 0 && *qso_idx < attivi.size()) m_qso = attivi[*qso_idx];
    }
    const auto val = [&](const char* k) { return info.value(QString::fromLatin1(k)).trimmed(); };

    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 10);
    auto* scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto* corpo = new QWidget(scorri);
    scorri->setWidget(corpo);
    esterno->addWidget(scorri, 1);
    auto* v = new QVBoxLayout(corpo);
    v->setContentsMargins(20, 16, 20, 8);
    v->setSpacing(6);

    auto* call = new QLabel(QStringLiteral("📡 ") + val("callsign"), corpo);
    call->setTextFormat(Qt::PlainText);
    call->setObjectName(QStringLiteral("hq_call"));
    call->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    call->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(call);
    if (!val("nick").isEmpty()) {
        auto* nick = new QLabel(val("nick"), corpo);
        nick->setTextFormat(Qt::PlainText);
        nick->setObjectName(QStringLiteral("hq_nick"));
        colora_testo(nick, theme::TEXT_MUTED, QStringLiteral("font-size: 12pt;"));
        v->addWidget(nick);
    }

    struct Riga {
        const char* etichetta;
        const char* chiave;
        ColoreValore colore;
    };
    const Riga righe[] = {
        {"QTH:", "qth", VALORE_NORMALE},     {"Paese:", "country", VALORE_NORMALE},
        {"Continente:", "continent", VALORE_NORMALE}, {"Zona CQ:", "cq", VALORE_NORMALE},
        {"Zona ITU:", "itu", VALORE_NORMALE}, {"Locator:", "grid", VALORE_LOCATOR},
        {"QSL via:", "qsl_via", VALORE_QSL_VIA},
    };
    auto* griglia = new QGridLayout;
    griglia->setHorizontalSpacing(10);
    griglia->setVerticalSpacing(4);
    griglia->setColumnStretch(1, 1);
    int r = 0;
    for (const Riga& riga : righe) {
        const QString valore = val(riga.chiave);
        if (valore.isEmpty()) continue;
        auto* e = new QLabel(QString::fromUtf8(riga.etichetta), corpo);
        e->setAlignment(Qt::AlignRight | Qt::AlignTop);
        colora_testo(e, theme::TEXT_MUTED);
        auto* w = etichetta_valore(corpo, valore, riga.colore);
        w->setObjectName(QStringLiteral("hq_val_") + QLatin1String(riga.chiave));
        griglia->addWidget(e, r, 0);
        griglia->addWidget(w, r, 1);
        ++r;
    }
    v->addSpacing(6);
    v->addLayout(griglia);

    const bool lotw = val("lotw") == QLatin1String("Y");
    const bool eqsl = val("eqsl") == QLatin1String("Y");
    if (lotw || eqsl) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        if (lotw) {
            auto* b = distintivo(corpo, QStringLiteral("LoTW ✓"), theme::SUCCESS_H);
            b->setObjectName(QStringLiteral("hq_badge_lotw"));
            h->addWidget(b);
        }
        if (eqsl) {
            auto* b = distintivo(corpo, QStringLiteral("eQSL ✓"), theme::PRIMARY);
            b->setObjectName(QStringLiteral("hq_badge_eqsl"));
            h->addWidget(b);
        }
        h->addStretch(1);
        v->addSpacing(4);
        v->addLayout(h);
    }
    if (!val("birth_year").isEmpty()) {
        auto* anno = new QLabel(QStringLiteral("Anno licenza: ") + val("birth_year"), corpo);
        anno->setTextFormat(Qt::PlainText);
        anno->setObjectName(QStringLiteral("hq_anno"));
        colora_testo(anno, theme::TEXT_MUTED, QStringLiteral("font-size: 9pt;"));
        v->addWidget(anno);
    }

    if (qso_idx) {
        struct Bottone {
            const char* etichetta;
            const char* chiave;
            const char* campo;
        };
        const Bottone bottoni[] = {
            {"Nome op.", "nick", "name"},
            {"Locator", "grid", "gridsquare"},
            {"QSL via", "qsl_via", "qsl_via"},
            {"Country", "country", "country"},
        };
        QList<Applica> da_fare;
        for (const Bottone& b : bottoni) {
            const QString valore = val(b.chiave);
            if (!valore.isEmpty())
                da_fare.append(Applica{QString::fromLatin1(b.etichetta), QString::fromLatin1(b.campo), valore});
        }
        if (!da_fare.isEmpty()) {
            v->addSpacing(10);
            auto* titolo = new QLabel(T("dv_applica_qso_sel"), corpo);
            titolo->setStyleSheet(QStringLiteral("font-weight: bold;"));
            v->addWidget(titolo);
            auto* h = new QHBoxLayout;
            h->setSpacing(6);
            for (Applica& a : da_fare) {
                a.bottone = new QPushButton(QStringLiteral("← ") + a.etichetta, corpo);
                a.bottone->setObjectName(QStringLiteral("hq_applica_") + a.campo);
                colora_bottone(a.bottone, theme::PRIMARY, theme::PRIMARY_H, QStringLiteral("padding: 5px 10px;"));
                const Applica copia = a;
                connect(a.bottone, &QPushButton::clicked, this,
                        [this, copia] { _applica(copia.etichetta, copia.campo, copia.valore); });
                h->addWidget(a.bottone);
            }
            h->addStretch(1);
            v->addLayout(h);
        }
        m_applica = da_fare;
    }
    v->addStretch(1);

    auto* chiudi = new QPushButton(T("cm_chiudi"), this);
    chiudi->setObjectName(QStringLiteral("hq_chiudi"));
    chiudi->setFixedWidth(120);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    esterno->addWidget(chiudi, 0, Qt::AlignHCenter);
}

void HamQTHDialog::_applica(const QString& etichetta, const QString& campo, const QString& valore) {
    // The record itself was taken when the window opened: it is the same QSO
    // however the log has been sorted or filtered since, as long as it is
    // still in the log.
    if (!m_qso || !m_app || !m_app->qsos_caricati.contains(m_qso)) {
        prompter().errore(this, T("dxc_errore"), QStringLiteral("Il QSO non è più nel log."));
        return;
    }
    m_qso->set(campo, valore);
    m_app->_area.modificati({m_qso});
    m_app->_aggiorna_tree();
    prompter().informazione(this, QStringLiteral("Applicato"), etichetta + QStringLiteral(" → ") + valore);
}

}  // namespace zok
