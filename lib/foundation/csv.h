#pragma once

// CSV tables read from UTF-8 or UTF-16 text, with validation flags for
// importing them.

#include <glib.h>

enum {
    // The text cannot be written in ISO-8859-1.
    KV_CSV_FLAG_NOT_LATIN1 = 1,
    // The table has no record (table flag only).
    KV_CSV_FLAG_NO_RECORDS = 2,
    // The field lies beyond the number of fields of the first record.
    KV_CSV_FLAG_EXTRA_FIELD = 4,
};

// The longest field the reader accepts, in UTF-8 bytes.
inline constexpr gsize KV_CSV_MAX_FIELD_LENGTH = 1000;

struct KvCsvField {
    char* text;  // UTF-8, owned
    int validation_flags;
    KvCsvField* prev;
    KvCsvField* next;
};

// The fields lie between a head and a tail sentinel owned by the record; the
// record's flags are the union of its fields' flags.
struct KvCsvRecord {
    KvCsvField* head;
    KvCsvField* tail;
    int validation_flags;
    KvCsvRecord* prev;
    KvCsvRecord* next;
};

// The table's flags are the union of all records' flags, plus
// KV_CSV_FLAG_NO_RECORDS when there is none.
struct KvCsvTable {
    KvCsvRecord* head;
    KvCsvRecord* tail;
    int validation_flags;
};

// Reads a whole file, telling UTF-8 from UTF-16 by byte-order mark or by
// trying. "Cannot read file.", "Invalid file.", "File parsing failed.
// Perhaps it is not in UTF-8 or UTF-16 encoding?"
KvCsvTable* kv_csv_parse_file(const char* path);
KvCsvTable* kv_csv_parse_string(const char* text);
// "CSV parser initialization failed.", "Error while parsing CSV data: %s",
// "Field length exceeds 1000 bytes.", "Invalid unicode character data."
KvCsvTable* kv_csv_parse_utf8_buf(const void* data, gsize length);
// Units in the machine's byte order; a NUL unit is invalid data as a NUL
// byte is in UTF-8. "Not valid UTF-16."
KvCsvTable* kv_csv_parse_utf16_buf(const gunichar2* units, gsize count);

// Sets the validation flags of every field, record and of the table; the
// width of the first record is taken as the header's.
void kv_csv_validate(KvCsvTable* table);

KvCsvTable* kv_csv_table_new(void);
// NULL is allowed.
void kv_csv_table_destroy(KvCsvTable* table);
void kv_csv_table_add_record(KvCsvTable* table, KvCsvRecord* record);
// The largest number of fields in a record; 0 without records.
int kv_csv_table_get_max_field_count(const KvCsvTable* table);

KvCsvRecord* kv_csv_record_new(void);
// Unlinks the record from its table.
void kv_csv_record_remove(KvCsvRecord* record);
// Unlinks and frees the record with its fields; NULL is allowed.
void kv_csv_record_destroy(KvCsvRecord* record);
void kv_csv_record_add_field(KvCsvRecord* record, KvCsvField* field);
// The n-th field, or NULL past the end.
KvCsvField* kv_csv_record_get_field(KvCsvRecord* record, int n);
int kv_csv_record_get_field_count(const KvCsvRecord* record);

// A copy of `text` (NULL gives the empty text).
KvCsvField* kv_csv_field_new(const char* text);
void kv_csv_field_remove(KvCsvField* field);
void kv_csv_field_destroy(KvCsvField* field);
// 0-based position in its record.
int kv_csv_field_get_index(const KvCsvField* field);
