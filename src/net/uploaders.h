#pragma once
// The online logbook clients: Cloudlog, Club Log, LoTW (through tqsl and the
// confirmation report), eQSL (import and inbox), QO-100 DX Club.

#include "net/uploaders_cloudlog.h"
#include "net/uploaders_comune.h"
#include "net/uploaders_download.h"
#include "net/tqsl.h"
#include "net/uploaders_clublog.h"
#include "net/uploaders_eqsl.h"
#include "net/uploaders_qo100.h"
