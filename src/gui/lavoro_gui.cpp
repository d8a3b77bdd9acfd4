#include "gui/lavoro_gui.h"

#include "utils/errore.h"

#include <QApplication>

namespace zok {

CursoreOccupato::CursoreOccupato() { QApplication::setOverrideCursor(Qt::BusyCursor); }

CursoreOccupato::~CursoreOccupato() { rilascia(); }

void CursoreOccupato::rilascia() {
    if (!m_attivo) return;
    m_attivo = false;
    QApplication::restoreOverrideCursor();
}

SegnoInCorso::SegnoInCorso(QObject* padre, const QString& nome) : m_segno(new QObject(padre)) {
    m_segno->setObjectName(nome);
}

void SegnoInCorso::togli() const {
    if (!m_segno) return;
    m_segno->setObjectName(QString());  // no longer found, whenever the deletion runs
    m_segno->deleteLater();
}

bool SegnoInCorso::presente(const QObject* padre, const QString& nome) {
    return padre && padre->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly) != nullptr;
}

QsoList copie_per_lavoro(const QsoList& lista) {
    QsoList out;
    out.reserve(lista.size());
    for (const QsoPtr& q : lista) out << std::make_shared<QsoRecord>(q ? *q : QsoRecord());
    return out;
}

Lavoro cerca_stazione(QObject* destinatario, std::shared_ptr<ClientLookup> client, const QString& call,
                      std::function<void(const EsitoLookup&)> poi, std::function<void()> al_termine) {
    auto cursore = std::make_shared<CursoreOccupato>();
    return in_sottofondo(
        destinatario,
        [client = std::move(client), call](const ContestoLavoro&) {
            EsitoLookup esito;
            try {
                esito = client->lookup(call);
            } catch (const std::exception& ex) {
                esito = {};
                esito.second = testo_errore(ex);
            } catch (...) {
                esito = {};
                esito.second = QStringLiteral("errore sconosciuto");
            }
            return esito;
        },
        [cursore, poi = std::move(poi)](const EsitoLookup& esito) {
            cursore->rilascia();
            poi(esito);
        },
        [cursore, al_termine = std::move(al_termine)] {
            cursore->rilascia();
            if (al_termine) al_termine();
        });
}

}  // namespace zok
