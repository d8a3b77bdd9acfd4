#pragma once
// A main window in the light appearance with a profiles file the test writes;
// the appearance and the language are put back afterwards.

#include "gui/theme_manager.h"

#include "ambiente_finestra.h"

#include <gtest/gtest.h>

namespace zok::test {

struct BancoProfili {
    AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    PrompterFinto& prompt = amb.prompt;
    BancoProfili() { w._set_tema("Light"); }
    ~BancoProfili() {
        theme_manager().imposta_aspetto("Light");
        if (w.var_lingua != u"IT") w._set_lingua("IT");
    }
    void profili(const char* testo) {
        ASSERT_TRUE(salva_profili(w.profili_path, nlohmann::ordered_json::parse(testo)));
    }
    Profili su_file() { return carica_profili(w.profili_path); }
};

}  // namespace zok::test
