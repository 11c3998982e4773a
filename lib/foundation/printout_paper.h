#pragma once

// The paper sizes that printouts and the printing windows offer. Papers are
// named by their index in the table; an index outside the table is taken as
// the default paper (A4). Orientation 1 is landscape, any other value
// portrait.

int kv_printout_paper_get_count(void);
// The index of the default paper, A4.
int kv_printout_paper_get_default(void);
// Exact, case-sensitive match; an unknown name (or NULL) gives the default.
int kv_printout_paper_get_for_name(const char* name);
// "A3", "A4", "Legal" or "Letter"; borrowed.
const char* kv_printout_paper_get_name(int index);
// Size in points; landscape swaps width and height.
int kv_printout_paper_get_width(int index, int orientation);
int kv_printout_paper_get_height(int index, int orientation);
// The Windows paper code (DMPAPER_*), as stored by older settings.
int kv_printout_paper_get_win32_identifier(int index);
// The PWG self-describing media name that CUPS takes ("iso_a4_210x297mm");
// borrowed.
const char* kv_printout_paper_get_pwg_media_name(int index);

// "Landscape" for 1, "Portrait" for any other value; borrowed.
const char* kv_printout_paper_orientation_get_name(int orientation);
