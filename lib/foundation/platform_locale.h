#pragma once

#include "foundation/date.h"

// The user's locale: the short local date and the user's language.

// The date as new UTF-8 text in the locale's short date format ("%x").
// NULL without an error text for the empty date; NULL with the error chain
// set when the date cannot be formatted.
char* kv_platform_get_date_string(const KvDate* date);

// The index among the supported languages (languages.h) of the user's
// language (the locale GLib reports first for messages), or -1.
int kv_platform_get_user_language_index(void);

// The Windows LANGID of a POSIX locale name such as "en_GB.UTF-8": the full
// identifier of a language and territory that the language tables know,
// else the primary language of the language part alone; 0 when unknown.
unsigned int kv_platform_get_langid_for_locale_name(const char* locale);
