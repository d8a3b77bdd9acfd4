#pragma once
// The main window's side of the recovery file of unsaved QSOs
// (utils/recupero.h): it follows the workspace from the start, and what a
// recovery file still holds is offered back when its log opens and at start.

namespace zok {

class BrannocApp;
class GiornaleRecupero;

// Makes the recovery file follow the window's workspace (constructor); a
// failed write shows in the status line and, once, in a box.
void collega_recupero(BrannocApp& w);
// The follower made by collega_recupero.
GiornaleRecupero* giornale_recupero(BrannocApp& w);
// After a log became the open one: the QSOs of its recovery file that the log
// lacks are offered back (Yes: appended, unsaved; No: the file is set aside).
void offri_recupero(BrannocApp& w);
// Once the start-up log is open: the recovery files of other logs are named,
// and those of a log with no file (or one no longer on disk) offered to the
// open log.
void recuperi_all_avvio(BrannocApp& w);

}  // namespace zok
