#pragma once

// Natural order of Latin-1 or ASCII texts: digit runs compare as numbers.
// Results are -1, 0 or 1.
int strnatcmp(const char* a, const char* b);
// Letters compared after ASCII upper-casing.
int strnatcasecmp(const char* a, const char* b);
// Zeros skipped like white space where a step starts.
int strnatzerocmp(const char* a, const char* b);
int strnatzerocasecmp(const char* a, const char* b);

// The system's total natural order: the first non-zero result of
// strnatzerocasecmp, strnatcasecmp, strnatzerocmp, strnatcmp and strcmp.
int kv_util_natural_compare(const char* a, const char* b);
