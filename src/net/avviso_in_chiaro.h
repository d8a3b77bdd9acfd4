#pragma once
// The program's warning before a login, a password or a key goes to a
// plain-http address: a warning box through the Prompter, on the UI thread,
// once per address per run.

namespace zok {

// Installs the warning into the HTTP client (see imposta_avviso_http_in_chiaro).
// A request made on a worker waits until the operator has closed the box, or
// until its job is cancelled.
void installa_avviso_http_in_chiaro();

}  // namespace zok
