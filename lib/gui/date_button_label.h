#pragma once

#include "foundation/date.h"

// The date button's text: the date in the user's short local format, "Not
// set" for the empty date, "Unknown" for a date that cannot be formatted.
// New UTF-8 text; the caller frees it.
char* kv_date_button_label_text(const KvDate* date);
