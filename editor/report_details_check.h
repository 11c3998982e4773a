#pragma once

// The date rule of the "Report details" window.

#include "foundation/date.h"

// The message that refuses the date, or NULL when it is accepted: with the
// previous report's date, an empty date or one before it is refused.
const char* report_details_check_date(const KvDate* date, const KvDate* previous_date);
