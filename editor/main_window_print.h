#pragma once

// The notice shown before printing when display choices that change the
// printout are in force.

#include <string>

struct PrintDisplayChoices {
    int show_erased_views;
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;  // 0 normal, 1 milky, 2 white
};

// The "For your information" text naming the choices in force, or "" when
// none is. Hiding all marks overrides the two other mark choices.
std::string print_information_message(const PrintDisplayChoices* choices);
