#include "model/object_file_io.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/platform.h"
#include "model/atomic_save.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_stream.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <vector>

// The layout of the format is written once, as one `fields` function per
// record (Layout<T> below), and run by three visitors: the Writer, the
// Reader that builds records, and the Skipper that reads over them for the
// summary. A visitor gets each field by reference; the Writer's records are
// const. The visitors know the file's version, so that the fields of older
// versions can branch on it.

namespace kv::objfile {
namespace {

constexpr char magic[] = "This is an OXU file";
static_assert(sizeof magic == 20);
constexpr guint32 current_version = KV_OBJECT_FILE_FORMAT_VERSION;
// Versions below this one are refused as too old.
constexpr guint32 oldest_version = current_version;

// The heads of the lists that positions in the file index.
struct Scope {
    KvImage* images = nullptr;  // the object file's
    KvView* views = nullptr;    // the report type's
    KvMark* marks = nullptr;    // the view's
};

// Layout<T>: the smallest size of an element in the file (a count of
// elements must fit in what is left of the file), how an element is made
// while reading, and its fields in file order.
template <class T>
struct Layout;

// Lists of text-sheet blocks: per block its header and rows, per row its
// header and fields.
template <class V, class S>
void blocks(V& v, S* segment, const Scope& scope)
{
    v.list(segment->blocks_head, segment->blocks_tail, scope);
}

// The basic-data segment's blocks, then the segments with their headers.
template <class V, class S>
void text_sheet(V& v, S* sheet, const Scope& scope)
{
    blocks(v, sheet->basic_data_segment, scope);
    v.list(sheet->segments_head, sheet->segments_tail, scope);
}

template <>
struct Layout<KvTextSheetField> {
    static constexpr guint32 min_size = 8;
    static KvTextSheetField* make() { return kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.field_type(r->type);
        v.langstr(r->value);
        if (r->type == KV_TEXT_SHEET_FIELD_CHECKBOX)
            v.flag(r->selected);
    }
};

template <>
struct Layout<KvTextSheetRow> {
    static constexpr guint32 min_size = 8;
    static KvTextSheetRow* make() { return kv_text_sheet_row_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        v.list(r->fields_head, r->fields_tail, scope);
    }
};

template <>
struct Layout<KvTextSheetBlock> {
    static constexpr guint32 min_size = 8;
    static KvTextSheetBlock* make() { return kv_text_sheet_block_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        v.list(r->rows_head, r->rows_tail, scope);
    }
};

template <>
struct Layout<KvTextSheetSegment> {
    static constexpr guint32 min_size = 8;
    static KvTextSheetSegment* make() { return kv_text_sheet_segment_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        blocks(v, r, scope);
    }
};

template <>
struct Layout<KvImage> {
    static constexpr guint32 min_size = 4;
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.image(r);
    }
};

template <>
struct Layout<KvCodeset> {
    static constexpr guint32 min_size = 13;
    static KvCodeset* make() { return kv_codeset_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.langstr(r->name);
        v.langstr(r->author);
        v.optional_string(r->version);
        v.remarks(r->remarks);
    }
};

template <>
struct Layout<KvMark> {
    static constexpr guint32 min_size = 25;
    static KvMark* make() { return kv_mark_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.item_id(r->item_id);
        v.placed(r->removal_id_placed, r->removal_x, r->removal_y);
        v.langstr(r->removal_comment);
    }
};

template <>
struct Layout<KvView> {
    static constexpr guint32 min_size = 20;
    static KvView* make() { return kv_view_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.ref(r->image, scope.images);
        v.i32(r->sides_size);
        v.i32(r->frame_size);
        v.i32(r->mount_size);
        v.list(r->marks_head, r->marks_tail, scope);
    }
};

template <>
struct Layout<KvPoint> {
    static constexpr guint32 min_size = 16;
    static KvPoint* make() { return kv_point_new(0, 0); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvFigure> {
    static constexpr guint32 min_size = 28;
    static KvFigure* make() { return kv_figure_new(); }
    // Not the record's order. Values that index drawing tables are kept as
    // they are; drawing checks them.
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.i32(r->line_type);
        v.i32(r->arrow);
        v.i32(r->kind);
        v.i32(r->closed);
        v.i32(r->pattern_number);
        v.i32(r->pattern_level);
        v.list(r->points_head, r->points_tail, scope);
    }
};

template <>
struct Layout<KvTexttag> {
    static constexpr guint32 min_size = 20;
    static KvTexttag* make() { return kv_texttag_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.counted_string(r->text);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvRemarktagCode> {
    static constexpr guint32 min_size = 1;
    static KvRemarktagCode* make() { return kv_remarktag_code_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.string(r->code);
    }
};

template <>
struct Layout<KvRemarktag> {
    static constexpr guint32 min_size = 20;
    static KvRemarktag* make() { return kv_remarktag_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.list(r->codes_head, r->codes_tail, scope);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvSymboltag> {
    static constexpr guint32 min_size = 20;
    static KvSymboltag* make() { return kv_symboltag_new(0, 0, 0); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.i32(r->symbol);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvMarkAppearance> {
    static constexpr guint32 min_size = 45;
    static KvMarkAppearance* make() { return kv_mark_appearance_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.ref(r->mark, scope.marks);
        v.u32(r->color);
        v.placed(r->id_placed, r->x, r->y);
        v.langstr(r->description);
        v.list(r->figures_head, r->figures_tail, scope);
        v.list(r->texttags_head, r->texttags_tail, scope);
        v.list(r->remarktags_head, r->remarktags_tail, scope);
        v.list(r->symboltags_head, r->symboltags_tail, scope);
    }
};

template <>
struct Layout<KvCloseup> {
    static constexpr guint32 min_size = 24;
    static KvCloseup* make() { return kv_closeup_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.item_id(r->item_id);
        v.i32(r->x);
        v.i32(r->y);
        v.i32(r->width);
        v.i32(r->height);
        v.langstr(r->comment);
    }
};

template <>
struct Layout<KvViewAppearance> {
    static constexpr guint32 min_size = 23;
    static KvViewAppearance* make() { return kv_view_appearance_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.ref(r->view, scope.views);
        v.langstr(r->name);
        v.langstr(r->comment);
        v.flag(r->omit_name);
        v.flag(r->omit_legend);
        v.flag(r->extra_copy_without_closeups);
        Scope inner = scope;
        inner.marks = r->view ? r->view->marks_head : nullptr;
        v.list(r->mark_appearances_head, r->mark_appearances_tail, inner);
        v.list(r->closeups_head, r->closeups_tail, scope);
    }
};

template <>
struct Layout<KvReport> {
    static constexpr guint32 min_size = 49;
    static KvReport* make() { return kv_report_new(); }
    // What the summary keeps of a report.
    template <class V, class R>
    static void heading(V& v, R* r)
    {
        v.uuid(r->uuid);
        v.date(r->date);
        v.langstr(r->description);
        v.string(r->signature);
    }
    template <class V, class R>
    static void body(V& v, R* r, const Scope& scope)
    {
        text_sheet(v, r->text_sheet, scope);
        v.list(r->view_appearances_head, r->view_appearances_tail, scope);
        v.remarks(r->remarks);
    }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        heading(v, r);
        body(v, r, scope);
    }
};

template <>
struct Layout<KvReportType> {
    static constexpr guint32 min_size = 17;
    static KvReportType* make() { return kv_report_type_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->name);
        v.flag(r->embryonic);
        v.word_flag(r->ongoing);
        Scope inner = scope;
        inner.views = r->views_head;
        v.list(r->views_head, r->views_tail, inner);
        v.list(r->reports_head, r->reports_tail, inner);
    }
};

// The object file after the version: head, contents, tail.
template <>
struct Layout<KvObjectFile> {
    template <class V, class R>
    static void head(V& v, R* r)
    {
        v.counted_string(r->id);
        v.inventory(r->inventory_ids);
    }
    template <class V, class R>
    static void contents(V& v, R* r)
    {
        const Scope scope{r->images_head};
        v.list(r->images_head, r->images_tail, scope);
        v.list(r->codesets_head, r->codesets_tail, scope);
        v.list(r->report_types_head, r->report_types_tail, scope);
    }
    template <class V, class R>
    static void tail(V& v, R* r)
    {
        blocks(v, r->basic_data_segment, Scope{});
        v.remarks(r->remarks);
        v.i32(r->last_item_id);
        v.flag(r->font_size_by_height);
        v.i32(r->mark_id_style);
    }
    template <class V, class R>
    static void fields(V& v, R* r)
    {
        head(v, r);
        contents(v, r);
        tail(v, r);
    }
};

// Reading

// The elements of the lists that positions refer to, by position. Lists
// only grow while a file is read; what was appended since is taken in.
template <class T>
class Positions {
public:
    T* get(T* head, guint32 position)
    {
        if (!head)
            return nullptr;
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
        }
        std::vector<T*>& items = *last_;
        for (T* p = items.empty() ? head->next : items.back()->next; p && p->next; p = p->next)
            items.push_back(p);
        return position < items.size() ? items[position] : nullptr;
    }

private:
    std::unordered_map<const T*, std::vector<T*>> lists_;
    const T* last_head_ = nullptr;
    std::vector<T*>* last_ = nullptr;
};

// The record the Skipper reads over: zero, with zero owned sub-records where
// a layout looks inside them.
template <class T>
T blank()
{
    return T{};
}

template <>
KvReport blank<KvReport>()
{
    static KvTextSheetSegment segment{};
    static KvTextSheet sheet{&segment, nullptr, nullptr};
    KvReport report{};
    report.text_sheet = &sheet;
    return report;
}

template <>
KvObjectFile blank<KvObjectFile>()
{
    static KvTextSheetSegment segment{};
    KvObjectFile object_file{};
    object_file.basic_data_segment = &segment;
    return object_file;
}

// Reads fields into records (Keep) or over them. Numbers are stored either
// way (layouts look at some); texts, lists and images only when kept.
template <bool Keep>
class BasicReader {
public:
    BasicReader(Input& input, guint32 version) : in_(input), version_(version) {}

    guint32 version() const { return version_; }
    bool ok() const { return in_.ok(); }
    gint32 largest_item_id() const { return largest_item_id_; }

    void u32(guint32& value) { in_.u32(&value); }
    void i32(gint32& value)
    {
        guint32 bits = 0;
        if (in_.u32(&bits))
            value = static_cast<gint32>(bits);
    }
    void flag(gint32& value)
    {
        guint8 byte = 0;
        if (in_.u8(&byte))
            value = byte != 0;
    }
    void word_flag(gint32& value)
    {
        guint32 word = 0;
        if (in_.u32(&word))
            value = word != 0;
    }
    void xy(double& x, double& y)
    {
        in_.f64(&x);
        in_.f64(&y);
    }
    // The flag and the position, which counts only when the flag is set.
    void placed(gint32& is_placed, double& x, double& y)
    {
        flag(is_placed);
        xy(x, y);
        if (!is_placed)
            x = y = 0;
    }
    void item_id(gint32& id)
    {
        i32(id);
        if (ok())
            largest_item_id_ = std::max(largest_item_id_, id);
    }
    void field_type(gint32& type)
    {
        i32(type);
        if (ok() && type != KV_TEXT_SHEET_FIELD_TEXT && type != KV_TEXT_SHEET_FIELD_CHECKBOX)
            in_.fail_broken();
    }
    void uuid(KvUuid& uuid) { in_.read(uuid.bytes, sizeof uuid.bytes); }
    void date(KvDate& date)
    {
        i32(date.year);
        i32(date.month);
        i32(date.day);
    }

    void string(char*& text)
    {
        char* read = nullptr;
        if (in_.string(Keep ? &read : nullptr) && Keep) {
            g_free(text);
            text = read;
        }
    }
    // The empty text is none.
    void optional_string(char*& text)
    {
        string(text);
        if (text && !*text) {
            g_free(text);
            text = nullptr;
        }
    }
    void counted_string(char*& text)
    {
        char* read = nullptr;
        if (in_.counted_string(Keep ? &read : nullptr) && Keep) {
            g_free(text);
            text = read;
        }
    }
    void langstr(KvLangstr*& langstr)
    {
        guint32 count;
        if (!in_.count(&count, 2))
            return;
        KvLangstr* first = nullptr;
        KvLangstr** link = &first;
        for (guint32 i = 0; i < count && ok(); ++i) {
            if (!Keep) {
                in_.string(nullptr, true);
                in_.string(nullptr);
                continue;
            }
            // Linked first, so that a failure frees it with the rest.
            KvLangstr* node = g_new0(KvLangstr, 1);
            *link = node;
            link = &node->next;
            if (in_.string(&node->language, true))
                in_.string(&node->text);
        }
        if (!ok() || !Keep) {
            kv_langstr_free(first);
            return;
        }
        kv_langstr_free(langstr);
        langstr = first;
    }
    // Appended in file order, not merged.
    void remarks(KvRemarkList* list)
    {
        guint32 count;
        if (!in_.count(&count, 5))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            if (!Keep) {
                KvRemark remark{};
                string(remark.code);
                langstr(remark.description);
                continue;
            }
            KvRemark* remark = kv_remark_new();
            kv_remark_list_add_remark_last(list, remark);
            string(remark->code);
            langstr(remark->description);
        }
    }
    void inventory(GPtrArray* texts)
    {
        guint32 count;
        if (!in_.count(&count, 1))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            char* text = nullptr;
            string(text);
            if (text)
                g_ptr_array_add(texts, text);
        }
    }

    template <class T>
    void list(T*, T* tail, const Scope& scope)
    {
        guint32 count;
        if (!in_.count(&count, Layout<T>::min_size))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            if constexpr (Keep) {
                T* element = Layout<T>::make();
                kv::dlist::append(tail, element);
                Layout<T>::fields(*this, element, scope);
            } else {
                T element = blank<T>();
                Layout<T>::fields(*this, &element, scope);
            }
        }
    }
    // Images are made once their data is in their temporary file.
    void list(KvImage*, KvImage* tail, const Scope&)
    {
        guint32 count;
        if (!in_.count(&count, Layout<KvImage>::min_size))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            guint32 length = 0;
            if (!in_.u32(&length))
                return;
            if (!Keep) {
                in_.skip(length);
            } else if (KvImage* image = read_image(length)) {
                kv::dlist::append(tail, image);
            }
        }
    }
    // A position in the list that starts at `head`.
    template <class T>
    void ref(T*& target, T* head)
    {
        guint32 position = 0;
        if (!in_.u32(&position) || !Keep)
            return;
        target = std::get<Positions<T>>(positions_).get(head, position);
        if (!target)
            in_.fail_broken();
    }

private:
    KvImage* read_image(guint32 length)
    {
        // A length past the end fails before a temporary file is made.
        if (length > in_.remaining()) {
            in_.fail_broken();
            return nullptr;
        }
        kv::FilePtr file(kv_platform_create_temp_file());
        if (!file) {
            kv_error_append("I/O error creating temp file for image.");
            in_.fail();
            return nullptr;
        }
        if (!in_.copy_to(file.get(), length))
            return nullptr;
        if (fseeko(file.get(), 0, SEEK_SET) != 0) {
            kv_error_set_from_errno();
            kv_error_append("I/O error seeking to start of temp file for image.");
            in_.fail();
            return nullptr;
        }
        gint32 width = 0;
        gint32 height = 0;
        if (!kv_jpeg_read_dimensions_from_file(file.get(), &width, &height)) {
            in_.fail();
            return nullptr;
        }
        return kv_image_new(file.release(), length, width, height);
    }

    Input& in_;
    guint32 version_;
    gint32 largest_item_id_ = G_MININT32;
    std::tuple<Positions<KvImage>, Positions<KvView>, Positions<KvMark>> positions_;
};

using Reader = BasicReader<true>;
using Skipper = BasicReader<false>;

// The magic and the version; the version's checks and messages.
bool read_header(Input& in, guint32* version)
{
    char bytes[sizeof magic];
    const bool too_short = in.remaining() < sizeof magic;
    if (!too_short && !in.read(bytes, sizeof bytes))
        return false;
    if (too_short || memcmp(bytes, magic, sizeof magic) != 0) {
        kv_error_set("The file is not a valid object file.");
        return false;
    }
    if (!in.u32(version))
        return false;
    if (*version > current_version) {
        // A newer writer may leave a message for older readers. It is text
        // of the file's: it is only ever shown as it stands.
        guint8 has_message = 0;
        char* message = nullptr;
        if (!in.u8(&has_message) || (has_message && !in.string(&message)))
            return false;
        kv::GStr text(message ? kv_convert_latin1_to_utf8(message) : nullptr);
        g_free(message);
        if (text && *text)
            kv_error_set(text.get());
        else
            kv_error_set("The file needs more recent software.");
        return false;
    }
    if (*version < oldest_version) {
        kv_error_set("The file is too old for this version of the software.");
        return false;
    }
    return true;
}

// Writing

// The position of each element in the list that starts at a given head.
template <class T>
class Indexes {
public:
    // -1 when the element is not in the list.
    gint64 get(const T* head, const T* element)
    {
        if (!head || !element)
            return -1;
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
            if (last_->empty()) {
                guint32 position = 0;
                KV_DLIST_FOR(p, head)
                    last_->emplace(p, position++);
            }
        }
        auto found = last_->find(element);
        return found == last_->end() ? -1 : gint64{found->second};
    }

private:
    using Map = std::unordered_map<const T*, guint32>;
    std::unordered_map<const T*, Map> lists_;
    const T* last_head_ = nullptr;
    Map* last_ = nullptr;
};

class Writer {
public:
    explicit Writer(Output& output) : out_(output) {}

    guint32 version() const { return current_version; }
    bool ok() const { return out_.ok(); }

    void u32(guint32 value) { out_.u32(value); }
    void i32(gint32 value) { out_.u32(static_cast<guint32>(value)); }
    void flag(gint32 value) { out_.u8(value != 0); }
    void word_flag(gint32 value) { out_.u32(value != 0); }
    void xy(double x, double y)
    {
        out_.f64(x);
        out_.f64(y);
    }
    void placed(gint32 is_placed, double x, double y)
    {
        flag(is_placed);
        xy(x, y);
    }
    void item_id(gint32 id) { i32(id); }
    // A field the reader would refuse is a fault of the program.
    void field_type(gint32 type)
    {
        if (type != KV_TEXT_SHEET_FIELD_TEXT && type != KV_TEXT_SHEET_FIELD_CHECKBOX)
            fail_unknown();
        i32(type);
    }
    void uuid(const KvUuid& uuid) { out_.write(uuid.bytes, sizeof uuid.bytes); }
    void date(const KvDate& date)
    {
        i32(date.year);
        i32(date.month);
        i32(date.day);
    }

    // A text longer than the reader takes would make the file unreadable:
    // the save fails instead.
    void string(const char* text)
    {
        text = text ? text : "";
        const gsize length = strlen(text);
        if (length >= max_string_size) {
            if (ok())
                out_.fail("A text is too long to be saved in an object file.");
            return;
        }
        out_.write(text, length + 1);
    }
    void optional_string(const char* text) { string(text); }
    void counted_string(const char* text)
    {
        text = text ? text : "";
        const gsize length = strlen(text);
        u32(static_cast<guint32>(length));
        out_.write(text, length);
    }
    void langstr(const KvLangstr* langstr)
    {
        guint32 count = 0;
        for (const KvLangstr* node = langstr; node; node = node->next)
            ++count;
        u32(count);
        for (const KvLangstr* node = langstr; node && ok(); node = node->next) {
            const char* language = node->language ? node->language : "";
            if (std::any_of(language, language + strlen(language), [](char c) { return c & 0x80; }))
                fail_unknown();
            string(language);
            string(node->text);
        }
    }
    void remarks(const KvRemarkList* list)
    {
        u32(static_cast<guint32>(kv::dlist::count(list->head)));
        KV_DLIST_FOR(remark, list->head) {
            string(remark->code);
            langstr(remark->description);
        }
    }
    void inventory(const GPtrArray* texts)
    {
        u32(texts->len);
        for (guint i = 0; i < texts->len; ++i)
            string(static_cast<const char*>(g_ptr_array_index(texts, i)));
    }

    template <class T>
    void list(T* head, T*, const Scope& scope)
    {
        u32(static_cast<guint32>(kv::dlist::count(head)));
        KV_DLIST_FOR(element, head) {
            if (!ok())
                return;
            Layout<T>::fields(*this, static_cast<const T*>(element), scope);
        }
    }
    template <class T>
    void ref(T* target, T* head)
    {
        const gint64 position = std::get<Indexes<T>>(indexes_).get(head, target);
        if (position < 0)
            fail_unknown();
        u32(static_cast<guint32>(position));
    }
    void image(const KvImage* image)
    {
        u32(image->size);
        if (ok())
            out_.copy_from(image->file, image->size);
    }

private:
    // A reference out of its list or a value the format cannot hold.
    void fail_unknown()
    {
        if (ok())
            kv_error_set_unknown();
        out_.fail();
    }

    Output& out_;
    std::tuple<Indexes<KvImage>, Indexes<KvView>, Indexes<KvMark>> indexes_;
};

// The latest of the report types' last reports, as the summary keeps it.
KvReport* read_latest_report(Input& in, guint32 version)
{
    Reader reader(in, version);
    Skipper skipper(in, version);
    KvReport* latest = nullptr;
    guint32 types;
    if (!in.count(&types, Layout<KvReportType>::min_size))
        return nullptr;
    for (guint32 t = 0; t < types && in.ok(); ++t) {
        KvReportType type = blank<KvReportType>();
        skipper.langstr(type.name);
        reader.flag(type.embryonic);
        skipper.word_flag(type.ongoing);
        skipper.list(type.views_head, type.views_tail, Scope{});
        guint32 reports;
        if (!in.count(&reports, Layout<KvReport>::min_size))
            break;
        KvReport* last = nullptr;
        for (guint32 r = 0; r < reports && in.ok(); ++r) {
            kv_report_destroy(last);
            last = kv_report_new();
            Layout<KvReport>::heading(reader, last);
            KvReport body = blank<KvReport>();
            Layout<KvReport>::body(skipper, &body, Scope{});
        }
        if (!in.ok() || type.embryonic || !last) {
            kv_report_destroy(last);
            continue;
        }
        if (!latest || kv_report_compare_dates(last, latest) > 0)
            std::swap(latest, last);
        kv_report_destroy(last);
    }
    if (!in.ok()) {
        kv_report_destroy(latest);
        return nullptr;
    }
    return latest;
}

}  // namespace
}  // namespace kv::objfile

using namespace kv::objfile;

int kv_object_file_io_write(const KvObjectFile* object_file, const char* path)
{
    return kv::model::save_atomically(path, [object_file](FILE* file) {
        Output out(file);
        Writer writer(out);
        out.write(magic, sizeof magic);
        writer.u32(current_version);
        Layout<KvObjectFile>::fields(writer, object_file);
        return out.flush();
    });
}

KvObjectFile* kv_object_file_io_read(const char* path)
{
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file)
        return nullptr;
    Input in(file.get());
    guint32 version = 0;
    if (!in.ok() || !read_header(in, &version))
        return nullptr;
    KvObjectFile* object_file = kv_object_file_new();
    object_file->format_version = version;
    Reader reader(in, version);
    Layout<KvObjectFile>::fields(reader, object_file);
    if (!reader.ok()) {
        kv_object_file_destroy(object_file);
        return nullptr;
    }
    // New item IDs must not repeat one in use, whatever the counter says.
    object_file->last_item_id = std::max(object_file->last_item_id, reader.largest_item_id());
    return object_file;
}

KvObjectFileSummary* kv_object_file_io_read_summary(const char* path)
{
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file)
        return nullptr;
    Input in(file.get());
    guint32 version = 0;
    if (!in.ok() || !read_header(in, &version))
        return nullptr;
    KvObjectFileSummary* summary = kv_object_file_summary_new();
    summary->format_version = version;
    Reader reader(in, version);
    Skipper skipper(in, version);
    Layout<KvObjectFile>::head(reader, summary);
    KvObjectFile skipped = blank<KvObjectFile>();
    skipper.list(skipped.images_head, skipped.images_tail, Scope{});
    skipper.list(skipped.codesets_head, skipped.codesets_tail, Scope{});
    if (in.ok())
        summary->latest_report = read_latest_report(in, version);
    Layout<KvObjectFile>::tail(skipper, &skipped);
    if (!in.ok()) {
        kv_object_file_summary_destroy(summary);
        return nullptr;
    }
    return summary;
}
