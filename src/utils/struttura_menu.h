#pragma once
// The main window's menu bar as data: eight menus, their items in order,
// separators, submenus, the two check items and the shortcut shown beside
// an item. The window turns it into menus; commands are named by the main
// window's method, check items by the variable they toggle.

#include <QString>
#include <span>

namespace zok {

enum class TipoVoce {
    Menu,           // starts a top-level menu
    Comando,        // an item that runs `comando`
    Spunta,         // a check item bound to the variable `comando`
    Separatore,
    Sottomenu,      // starts a submenu, up to the next FineSottomenu
    FineSottomenu,
};

struct VoceMenu {
    TipoVoce tipo;
    const char* chiave = nullptr;       // text key of the label
    const char* comando = nullptr;      // method or variable name
    const char* scorciatoia = nullptr;  // shown beside the item only
    const char* testo_fisso = nullptr;  // a label that is the same in both languages
    const char* prefisso = nullptr;     // a fixed prefix before the key's text
};

// Every entry in order, top-level menus included.
std::span<const VoceMenu> struttura_menu();

// The label of an entry in the current language.
QString testo_voce(const VoceMenu& v);

// The keys bound for every window at each build of the menu bar: key
// sequence text and the command it runs.
struct TastoApplicazione {
    const char* tasto;
    const char* comando;
};
std::span<const TastoApplicazione> tasti_applicazione();

}  // namespace zok
