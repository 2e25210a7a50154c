#pragma once
#include <QString>

// One test strand as the configuration names it.
struct TKelmStrang {
    QString Name;             // configured name, "&" marks the launcher button's accelerator
    QString Identifier;       // ToIdentifier(Name): configuration section, program argument, STRANG
    bool ModulePlace = false; // "Modulmessplatz": only "aus" and "Vollwelle" allowed
    bool Running = false;     // written by the launcher only
    bool Active = false;      // "Aktiv"
};
