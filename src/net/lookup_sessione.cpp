#include "net/lookup_sessione.h"

#include "net/lookup_xml.h"

namespace zok {

using namespace lookup_xml;

ClientLookupSessione::ClientLookupSessione(FormaLogin forma, const QString& username, const QString& password,
                                           const QString& base, const QString& base_predefinita, int timeout_ms,
                                           ClientHttp* http)
    : username(username.trimmed()),
      password(password.trimmed()),
      base(base.trimmed().isEmpty() ? base_predefinita : base.trimmed()),
      timeout_ms(timeout_ms),
      m_forma(std::move(forma)),
      m_http(http ? http : &client_http_predefinito()) {}

std::pair<std::optional<QString>, std::optional<QString>> ClientLookupSessione::_login() {
    if (!_session.isEmpty()) return {_session, std::nullopt};
    const QUrl url = url_con_query(base, {{m_forma.par_utente, username},
                                          {m_forma.par_password, password},
                                          {m_forma.par_programma, m_forma.programma}});
    const EsitoGet r = esegui_get(*m_http, url, m_forma.user_agent, timeout_ms, {password, username}, m_forma.radice);
    if (r.errore) return {std::nullopt, r.errore};
    const QString sessione = valore_tag(r.corpo, m_forma.tag_sessione, false);
    if (!sessione.isEmpty()) {
        _session = sessione;
        return {_session, std::nullopt};
    }
    const QString errore = valore_tag(r.corpo, m_forma.tag_errore, false);
    return {std::nullopt, errore.isEmpty() ? m_forma.senza_risposta : maschera(errore, {password, username})};
}

}  // namespace zok
