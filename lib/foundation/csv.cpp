/*
 * Reads CSV data into a table of records and fields held in doubly linked lists. kv_csv_parse_file
 * works out the encoding from a byte-order mark, the length and trial parses, and every path ends
 * in kv_csv_parse_utf8_buf, which feeds libcsv. The libcsv callbacks add fields to the record open
 * in ParseState and close it at each record end. Field limits are checked in the callback but
 * reported only after parsing ends. kv_csv_validate later flags fields beyond the first record's
 * width and fields outside Latin-1, OR-ing the flags up into the record and the table.
 */
#include "foundation/csv.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/stream.h"

#include <csv.h>

#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

enum class FieldError { none, too_long, invalid_text };

// Passed as user data to the libcsv callbacks; `error` holds the first field failure, since a
// callback cannot stop the parser.
struct ParseState {
    KvCsvTable* table;
    KvCsvRecord* open_record;  // the record the next field joins, if any
    FieldError error;
};

KvCsvField* new_field_taking(char* text)
{
    KvCsvField* field = g_new0(KvCsvField, 1);
    field->text = text;
    return field;
}

void on_field(void* text, size_t length, void* data)
{
    auto* state = static_cast<ParseState*>(data);
    // Once an error is set, later fields are ignored, so the error reported is the first one.
    if (state->error != FieldError::none)
        return;
    if (length > KV_CSV_MAX_FIELD_LENGTH) {
        state->error = FieldError::too_long;
        return;
    }
    // An empty field may arrive without a buffer and is then treated as "".
    const char* bytes = text ? static_cast<const char*>(text) : "";
    // A NUL byte inside the field fails the check too.
    if (length > 0 && !g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) {
        state->error = FieldError::invalid_text;
        return;
    }
    // A record is made with its first field, so every record the parser adds holds at least one
    // field.
    if (!state->open_record) {
        state->open_record = kv_csv_record_new();
        kv_csv_table_add_record(state->table, state->open_record);
    }
    kv_csv_record_add_field(state->open_record, new_field_taking(g_strndup(bytes, length)));
}

// Clearing the open record makes the next field start a new one.
void on_record_end(int, void* data)
{
    static_cast<ParseState*>(data)->open_record = nullptr;
}

enum class ByteOrder { little_endian, big_endian };

KvCsvTable* parse_utf16_bytes(const guint8* bytes, gsize length, ByteOrder order)
{
    // An odd trailing byte is dropped by length / 2.
    std::vector<gunichar2> units(length / 2);
    for (gsize i = 0; i < units.size(); ++i) {
        const guint8 first = bytes[2 * i];
        const guint8 second = bytes[2 * i + 1];
        // Little-endian bytes 41 00 and big-endian bytes 00 41 both give the unit 0x0041.
        units[i] = order == ByteOrder::little_endian ? static_cast<gunichar2>(first | second << 8)
                                                     : static_cast<gunichar2>(second | first << 8);
    }
    return kv_csv_parse_utf16_buf(units.data(), units.size());
}

// The byte order whose high bytes are zero more often goes first: ASCII-heavy
// text read the wrong way round would otherwise pass as other characters.
std::array<ByteOrder, 2> likely_byte_orders(const guint8* bytes, gsize length)
{
    gsize zero_even = 0;
    gsize zero_odd = 0;
    for (gsize i = 0; i + 1 < length; i += 2) {
        zero_even += bytes[i] == 0;
        zero_odd += bytes[i + 1] == 0;
    }
    // "A" in little-endian UTF-16 is 41 00, a zero at the odd index; ties put big-endian first.
    if (zero_odd > zero_even)
        return {{ByteOrder::little_endian, ByteOrder::big_endian}};
    return {{ByteOrder::big_endian, ByteOrder::little_endian}};
}

KvCsvTable* fail_as_unknown_encoding()
{
    kv_error_set("File parsing failed. Perhaps it is not in UTF-8 or UTF-16 encoding?");
    return nullptr;
}

bool is_latin1(const char* text)
{
    for (const char* p = text; *p; p = g_utf8_next_char(p)) {
        if (!kv_convert_test_utf8_char_for_latin1(p))
            return false;
    }
    return true;
}

}  // namespace

KvCsvTable* kv_csv_parse_utf8_buf(const void* data, gsize length)
{
    struct csv_parser parser;
    if (csv_init(&parser, 0) != 0) {
        kv_error_set("CSV parser initialization failed.");
        return nullptr;
    }
    ParseState state{kv_csv_table_new(), nullptr, FieldError::none};
    // csv_parse returns the number of bytes it consumed; a smaller count means libcsv stopped on
    // an error.
    const gsize parsed = csv_parse(&parser, data, length, on_field, on_record_end, &state);
    if (parsed != length) {
        // The error code is read before csv_free releases the parser.
        const int parser_error = csv_error(&parser);
        csv_free(&parser);
        kv_error_set_utf8_printf("Error while parsing CSV data: %s", csv_strerror(parser_error));
        kv_csv_table_destroy(state.table);
        return nullptr;
    }
    // csv_fini flushes a last field and record that have no closing newline; a parser error is
    // reported before any field error, and field errors only once all input was read.
    const bool finished = csv_fini(&parser, on_field, on_record_end, &state) == 0;
    const int parser_error = csv_error(&parser);
    csv_free(&parser);
    if (!finished) {
        kv_error_set_utf8_printf("Error while parsing CSV data: %s", csv_strerror(parser_error));
    } else if (state.error == FieldError::too_long) {
        kv_error_set("Field length exceeds 1000 bytes.");
    } else if (state.error == FieldError::invalid_text) {
        kv_error_set("Invalid unicode character data.");
    } else {
        return state.table;
    }
    kv_csv_table_destroy(state.table);
    return nullptr;
}

KvCsvTable* kv_csv_parse_string(const char* text)
{
    return kv_csv_parse_utf8_buf(text, strlen(text));
}

KvCsvTable* kv_csv_parse_utf16_buf(const gunichar2* units, gsize count)
{
    // The conversion would stop quietly at a NUL unit.
    if (std::find(units, units + count, 0) != units + count) {
        kv_error_set("Invalid unicode character data.");
        return nullptr;
    }
    GError* gerror = nullptr;
    glong written = 0;
    // `written` is the UTF-8 length without the terminator and is passed on as the buffer length.
    kv::GStr text(g_utf16_to_utf8(units, static_cast<glong>(count), nullptr, &written, &gerror));
    if (!text) {
        kv_error_set_from_gerror_and_free(gerror);
        // The GLib message is set first and this line appended after it.
        kv_error_append("Not valid UTF-16.");
        return nullptr;
    }
    return kv_csv_parse_utf8_buf(text.get(), static_cast<gsize>(written));
}

KvCsvTable* kv_csv_parse_file(const char* path)
{
    guint8* data = nullptr;
    gsize length = 0;
    if (!kv_stream_copy_from_file_path_to_memory(path, &data, &length)) {
        kv_error_append("Cannot read file.");
        return nullptr;
    }
    kv::GPtr<guint8> guard(data);

    // A UTF-8 byte-order mark is skipped and the rest is parsed as UTF-8 only.
    if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return kv_csv_parse_utf8_buf(data + 3, length - 3);
    // Without that mark, fewer than 4 bytes are refused, since the checks below read data[0] to
    // data[3].
    if (length < 4) {
        kv_error_set("Invalid file.");
        return nullptr;
    }
    // UTF-16 needs an even byte count, so odd lengths are tried as UTF-8 alone.
    if (length % 2 != 0) {
        KvCsvTable* table = kv_csv_parse_utf8_buf(data, length);
        return table ? table : fail_as_unknown_encoding();
    }
    // A UTF-16 mark counts only when the unit after it is nonzero; data starting FF FE 00 00 goes
    // on to the trial parses below.
    const bool second_unit_is_set = data[2] != 0 || data[3] != 0;
    if (second_unit_is_set && data[0] == 0xFF && data[1] == 0xFE)
        return parse_utf16_bytes(data + 2, length - 2, ByteOrder::little_endian);
    if (second_unit_is_set && data[0] == 0xFE && data[1] == 0xFF)
        return parse_utf16_bytes(data + 2, length - 2, ByteOrder::big_endian);

    // Without a mark, UTF-8 is tried first and then both UTF-16 byte orders over all the data,
    // mark bytes included.
    if (KvCsvTable* table = kv_csv_parse_utf8_buf(data, length))
        return table;
    for (ByteOrder order : likely_byte_orders(data, length)) {
        if (KvCsvTable* table = parse_utf16_bytes(data, length, order))
            return table;
    }
    return fail_as_unknown_encoding();
}

// Resets and recomputes every flag, so it can run again after edits; with a 3-field first record,
// a 4-field record gets KV_CSV_FLAG_EXTRA_FIELD on its fourth field, on itself and on the table.
void kv_csv_validate(KvCsvTable* table)
{
    const KvCsvRecord* first = kv::dlist::get(table->head, 0);
    const int header_width = first ? kv_csv_record_get_field_count(first) : 0;
    // Only a table with no records gets KV_CSV_FLAG_NO_RECORDS.
    table->validation_flags = first ? 0 : KV_CSV_FLAG_NO_RECORDS;
    KV_DLIST_FOR(record, table->head) {
        record->validation_flags = 0;
        int index = 0;
        KV_DLIST_FOR(field, record->head) {
            field->validation_flags = 0;
            if (!is_latin1(field->text))
                field->validation_flags |= KV_CSV_FLAG_NOT_LATIN1;
            if (index++ >= header_width)
                field->validation_flags |= KV_CSV_FLAG_EXTRA_FIELD;
            record->validation_flags |= field->validation_flags;
        }
        table->validation_flags |= record->validation_flags;
    }
}

KvCsvTable* kv_csv_table_new(void)
{
    KvCsvTable* table = g_new0(KvCsvTable, 1);
    kv::dlist::init(table->head, table->tail);
    return table;
}

void kv_csv_table_destroy(KvCsvTable* table)
{
    if (!table)
        return;
    kv::dlist::free_list(table->head, table->tail, kv_csv_record_destroy);
    g_free(table);
}

void kv_csv_table_add_record(KvCsvTable* table, KvCsvRecord* record)
{
    kv::dlist::append(table->tail, record);
}

int kv_csv_table_get_max_field_count(const KvCsvTable* table)
{
    int most = 0;
    KV_DLIST_FOR(record, table->head)
        most = std::max(most, kv_csv_record_get_field_count(record));
    return most;
}

KvCsvRecord* kv_csv_record_new(void)
{
    KvCsvRecord* record = g_new0(KvCsvRecord, 1);
    kv::dlist::init(record->head, record->tail);
    return record;
}

void kv_csv_record_remove(KvCsvRecord* record)
{
    // Only unlinks; the record stays allocated and the caller owns it.
    kv::dlist::unlink(record);
}

void kv_csv_record_destroy(KvCsvRecord* record)
{
    if (!record)
        return;
    // Unlinking first lets a record that is still in a table be destroyed on its own.
    kv::dlist::unlink(record);
    kv::dlist::free_list(record->head, record->tail, kv_csv_field_destroy);
    g_free(record);
}

void kv_csv_record_add_field(KvCsvRecord* record, KvCsvField* field)
{
    kv::dlist::append(record->tail, field);
}

KvCsvField* kv_csv_record_get_field(KvCsvRecord* record, int n)
{
    return kv::dlist::get(record->head, n);
}

int kv_csv_record_get_field_count(const KvCsvRecord* record)
{
    return kv::dlist::count(record->head);
}

KvCsvField* kv_csv_field_new(const char* text)
{
    // Copies `text`; NULL becomes an empty field.
    return new_field_taking(g_strdup(text ? text : ""));
}

void kv_csv_field_remove(KvCsvField* field)
{
    kv::dlist::unlink(field);
}

void kv_csv_field_destroy(KvCsvField* field)
{
    if (!field)
        return;
    kv::dlist::unlink(field);
    g_free(field->text);
    g_free(field);
}

int kv_csv_field_get_index(const KvCsvField* field)
{
    return kv::dlist::index_of(field);
}
