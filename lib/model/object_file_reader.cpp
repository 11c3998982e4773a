// Reading object files: one reader that either builds the records of the
// layouts (Reader) or reads over them (Skipper), converting what older
// versions store differently, and the whole-file and summary reads.

#include "model/object_file_reader.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/platform.h"
#include "foundation/remark_list.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_layout.h"
#include "model/object_file_positions.h"
#include "model/object_file_stream.h"
#include "model/object_file_upgrade.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kv::objfile {
namespace {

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
// way (layouts look at some); texts, lists and images only when kept, and
// only a keeping reader converts what older versions store differently.
template <bool Keep>
class BasicReader {
public:
    static constexpr bool reads_older = true;

    // A keeping reader of a whole file gets the object file it fills, where
    // older versions put images, codesets, item IDs, basic data and remarks,
    // and the file's path, near which the images' temporary files go.
    BasicReader(Input& input, guint32 version, KvObjectFile* object_file = nullptr, const char* path = nullptr)
        : in_(input), version_(version), path_(path), object_file_(object_file), marks_(object_file, version)
    {
    }
    BasicReader(const BasicReader&) = delete;
    BasicReader& operator=(const BasicReader&) = delete;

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
        if (version_ <= 11)
            return sixteenths(x, y);
        in_.f64(&x);
        in_.f64(&y);
        if (version_ <= 14) {
            x = unwrapped(x);
            y = unwrapped(y);
        }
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
        if (!Keep) {
            in_.skip_string();
            return;
        }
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
        if constexpr (!Keep) {
            in_.skip_langstr();
            return;
        }
        guint32 count;
        if (!in_.count(&count, 2))
            return;
        KvLangstr* first = nullptr;
        KvLangstr** link = &first;
        for (guint32 i = 0; i < count && ok(); ++i) {
            // Linked first, so that a failure frees it with the rest.
            KvLangstr* node = g_new0(KvLangstr, 1);
            *link = node;
            link = &node->next;
            if (in_.string(&node->language, true))
                in_.string(&node->text);
        }
        if (!ok()) {
            kv_langstr_free(first);
            return;
        }
        kv_langstr_free(langstr);
        langstr = first;
    }
    // Appended in file order, not merged. With `first_of_each_code` a code
    // already in the list keeps its remark and the stored one is dropped.
    void remarks(KvRemarkList* list, bool first_of_each_code = false)
    {
        guint32 count;
        if (!in_.count(&count, 5))
            return;
        std::unordered_set<std::string> codes;
        if (Keep && first_of_each_code) {
            KV_DLIST_FOR(remark, list->head) {
                if (remark->code)
                    codes.insert(remark->code);
            }
        }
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
            if (first_of_each_code && ok() && !codes.insert(remark->code).second)
                kv_remark_destroy(remark);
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
        if (!in_.count(&count, Layout<T>::min_size(version_)))
            return;
        if constexpr (!Keep)
            lengths_.listed(tail, count);
        for (guint32 i = 0; i < count && ok(); ++i)
            element(tail, scope);
    }
    // Before version 19 marks are carried through the reports that follow
    // the one that drew them: what that will need depends on their count.
    void list(KvReport*, KvReport* tail, const Scope& scope)
    {
        guint32 count;
        if (!in_.count(&count, Layout<KvReport>::min_size(version_)))
            return;
        if constexpr (Keep) {
            if (version_ <= 18 && !marks_.reports_follow(working_, count)) {
                in_.fail();
                return;
            }
        }
        for (guint32 i = 0; i < count && ok(); ++i)
            element(tail, scope);
    }
    // Images are made once their data is in their temporary file.
    void list(KvImage*, KvImage* tail, const Scope&)
    {
        guint32 count;
        if (!in_.count(&count, Layout<KvImage>::min_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i)
            image(tail);
    }
    // One element without a count.
    template <class T>
    void single(T*, T* tail, const Scope& scope)
    {
        element(tail, scope);
    }
    // A position in the list that starts at `head`; past the list's end the
    // file is broken.
    template <class T>
    void ref(T*& target, T* head)
    {
        guint32 position = 0;
        if (!in_.u32(&position))
            return;
        if (position >= length(head))
            in_.fail_broken();
        else if constexpr (Keep)
            target = std::get<Positions<T>>(positions_).of(head)[position];
        else
            lengths_.referred(head, position);
    }

    // Older layouts.

    // Before version 21: the report type's name.
    void legacy_name(KvLangstr*& name)
    {
        if constexpr (Keep)
            kv_util_fill_in_legacy_report_type_name(&name);
    }
    // Before version 22 reports are given their UUIDs while they are read.
    void new_uuid(KvUuid& uuid)
    {
        if (Keep && ok() && !kv_uuid_generate(&uuid))
            in_.fail();
    }
    // A string, the text of no language; the empty string is no text.
    void untagged_text(KvLangstr*& langstr)
    {
        char* text = nullptr;
        string(text);
        set_untagged(langstr, text);
        g_free(text);
    }
    // A field of `size` bytes whose text runs to its first NUL; a field
    // without one is broken, as a string would be.
    void fixed_text(KvLangstr*& langstr, gsize size)
    {
        std::unique_ptr<char[]> bytes(new char[size]);
        if (!in_.read(bytes.get(), size))
            return;
        if (!memchr(bytes.get(), 0, size)) {
            in_.fail_broken();
            return;
        }
        if constexpr (Keep)
            set_untagged(langstr, bytes.get());
    }
    // Before version 21: the view's image in place of its position,
    // appended to the object file's images.
    void image_of_view(KvImage*& target)
    {
        KvImage* read = image(Keep ? object_file_->images_tail : nullptr);
        if (read)
            target = read;
    }
    // Before version 21: the codesets, after the views of the one report
    // type, appended to the object file's.
    void codesets_of_object_file(const Scope& scope)
    {
        if constexpr (Keep)
            list(object_file_->codesets_head, object_file_->codesets_tail, scope);
        else
            list<KvCodeset>(nullptr, nullptr, scope);
    }
    // Before version 21: one count of blocks that make a segment without
    // header, when there are any.
    void segment_without_header(KvTextSheet* sheet, const Scope& scope)
    {
        if constexpr (Keep) {
            KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
            kv_text_sheet_add_segment(sheet, segment);
            blocks(*this, segment, scope);
            if (ok() && !kv_text_sheet_segment_has_contents(segment))
                kv_text_sheet_segment_destroy(segment);
        } else {
            KvTextSheetSegment segment{};
            blocks(*this, &segment, scope);
        }
    }

    // Before version 18 a report type starts with an empty working report,
    // in which every view has an appearance that bears the view's name.
    void start_working_report(KvReportType* type)
    {
        if constexpr (Keep) {
            working_ = kv_report_new();
            kv_report_type_add_report(type, working_);
        }
    }
    KvReport* working_report()
    {
        if constexpr (Keep)
            return working_;
        return &scratch_report_;
    }
    KvViewAppearance* appearance_in_working_report(KvView* view)
    {
        if constexpr (Keep) {
            KvViewAppearance* appearance = kv_view_appearance_new(view);
            kv_report_add_view_appearance(working_, appearance);
            return appearance;
        }
        return &scratch_appearance_;
    }
    // A type without other reports keeps the working report and is
    // embryonic; otherwise the working report goes.
    void settle_working_report(KvReportType* type)
    {
        if constexpr (Keep) {
            if (!ok() || !working_)
                return;
            if (kv_report_type_get_latest_report(type) == working_)
                type->embryonic = 1;
            else
                kv_report_destroy(working_);
            working_ = nullptr;
        }
    }

    // Before version 19 each report stores the marks it drew (steps 1 to 4
    // of the conversion); their appearances wait for the report's view
    // appearances.
    void mark_records(KvReport* report, const Scope& scope)
    {
        if constexpr (Keep)
            marks_.start_report(report);
        else
            lengths_.start_drawing();
        guint32 count;
        if (!in_.count(&count, Layout<MarkRecord>::min_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            if constexpr (Keep) {
                mark_record(report, scope);
            } else {
                KvMark mark{};
                KvMarkAppearance appearance{};
                MarkRecord record{nullptr, nullptr, &mark, &appearance, 0};
                Layout<MarkRecord>::fields(*this, &record, scope);
            }
        }
        if constexpr (!Keep)
            lengths_.stop_drawing();
    }
    // Remark tags before version 19: per tag a remark list, merged into the
    // report's remarks, and a position.
    void remark_lists_as_tags(KvMarkAppearance* appearance, KvReport* report)
    {
        guint32 count;
        if (!in_.count(&count, 4 + xy_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            kv::RemarkListPtr remarks(Keep ? kv_remark_list_new() : nullptr);
            this->remarks(remarks.get());
            double x = 0;
            double y = 0;
            xy(x, y);
            if (Keep && ok() && !kv_remark_list_add_remarktag(report->remarks, appearance, remarks.get(), x, y))
                in_.fail_broken();
        }
    }
    // Before version 19, after the report's view appearances (steps 5 and
    // 6): the marks of the report before it are carried forward unless this
    // report erased them, and the marks it drew join the appearance of
    // their view.
    void carry_marks_forward(KvReport* report)
    {
        if constexpr (Keep) {
            if (ok() && !marks_.carry_marks_forward(report))
                in_.fail();
        } else if (version_ == 18 && ok() && !lengths_.drawn_views_shown()) {
            // Before version 18 every report has an appearance of every view.
            in_.fail_broken();
        }
    }

    // Before version 21, after the one report type: the last report's
    // basic data and remarks are the object file's.
    void take_basic_data_and_remarks(KvReportType* type)
    {
        if constexpr (Keep) {
            if (ok())
                kv::objfile::take_basic_data_and_remarks(object_file_, type);
        }
    }

private:
    // The length of the list that starts at `head`.
    template <class T>
    gsize length(T* head)
    {
        if constexpr (Keep)
            return std::get<Positions<T>>(positions_).of(head).size();
        return lengths_.of(head);
    }

    template <class T>
    void element(T* tail, const Scope& scope)
    {
        if constexpr (Keep) {
            T* element = Layout<T>::make();
            kv::dlist::append(tail, element);
            Layout<T>::fields(*this, element, scope);
        } else {
            T element = blank<T>();
            Layout<T>::fields(*this, &element, scope);
        }
    }

    // An image's length and data; a kept image is appended at `tail`.
    KvImage* image(KvImage* tail)
    {
        guint32 length = 0;
        if (!in_.u32(&length))
            return nullptr;
        if (!Keep) {
            lengths_.image();
            in_.skip(length);
            return nullptr;
        }
        KvImage* image = read_image(length);
        if (image)
            kv::dlist::append(tail, image);
        return image;
    }

    KvImage* read_image(guint32 length)
    {
        // A length past the end fails before a temporary file is made.
        if (length > in_.remaining()) {
            in_.fail_broken();
            return nullptr;
        }
        ImageCopy copy{in_, length};
        kv::FilePtr file(kv_platform_create_temp_file_near(path_, length, copy_image, &copy));
        if (!file) {
            if (!copy.tried)
                kv_error_append("I/O error creating temp file for image.");
            in_.fail();
            return nullptr;
        }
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

    struct ImageCopy {
        Input& in;
        guint32 length;
        bool tried = false;
    };
    // Called again with a new file where the last one ran out of room.
    static int copy_image(FILE* file, gpointer user_data)
    {
        auto* copy = static_cast<ImageCopy*>(user_data);
        copy->tried = true;
        return copy->in.copy_to(file, copy->length);
    }

    // Sixteenths of a pixel, before version 12.
    void sixteenths(double& x, double& y)
    {
        gint32 sx = 0;
        gint32 sy = 0;
        i32(sx);
        i32(sy);
        x = sx * 0.0625;
        y = sy * 0.0625;
    }
    // Versions 12 to 14 store negative positions 2^28 too high.
    static double unwrapped(double value)
    {
        return value >= 134217728.0 ? value - 268435456.0 : value;
    }

    static void set_untagged(KvLangstr*& langstr, const char* text)
    {
        if (Keep && text && *text)
            kv_langstr_set_translation(&langstr, "", text);
    }

    void mark_record(KvReport* report, const Scope& scope)
    {
        std::unique_ptr<KvMark, void (*)(KvMark*)> mark(kv_mark_new(), kv_mark_destroy);
        std::unique_ptr<KvMarkAppearance, void (*)(KvMarkAppearance*)> appearance(
            kv_mark_appearance_new(mark.get()), kv_mark_appearance_destroy);
        MarkRecord record{report, nullptr, mark.get(), appearance.get(), 0};
        Layout<MarkRecord>::fields(*this, &record, scope);
        if (ok() && !marks_.add_mark(report, record.view, mark.release(), appearance.release(), record.erased_in))
            in_.fail();
    }

    Input& in_;
    guint32 version_;
    const char* path_;
    gint32 largest_item_id_ = G_MININT32;
    std::tuple<Positions<KvImage>, Positions<KvView>, Positions<KvMark>> positions_;
    Lengths lengths_;

    // Older versions.
    KvObjectFile* object_file_;
    KvReport* working_ = nullptr;
    MarkCarrier marks_;
    // What a skipping reader reads over.
    KvReport scratch_report_ = blank<KvReport>();
    KvViewAppearance scratch_appearance_{};
};

using Reader = BasicReader<true>;
using Skipper = BasicReader<false>;

// The magic and the version; the version's checks and messages.
bool read_header(Input& in, guint32* version)
{
    char bytes[sizeof magic];
    const bool too_short = !in.holds(sizeof magic);
    if (!in.ok() || (!too_short && !in.read(bytes, sizeof bytes)))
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

// The last report of a report type, as the summary keeps it: none when the
// type is embryonic or has no reports. Before version 18 no type is stored
// as embryonic, so the last report always counts. The skipper is the one
// that read the images.
KvReport* last_report_of_type(Input& in, guint32 version, Reader& reader, Skipper& skipper)
{
    KvReportType type = blank<KvReportType>();
    Layout<KvReportType>::start(skipper, &type);
    Layout<KvReportType>::views(skipper, &type, Scope{});
    guint32 reports;
    if (!in.count(&reports, Layout<KvReport>::min_size(version)))
        return nullptr;
    // Only the last heading is kept; the skipper checks the others as the
    // reader would, without allocating.
    KvReport* last = nullptr;
    for (guint32 r = 0; r < reports && in.ok(); ++r) {
        KvReport skipped = blank<KvReport>();
        if (r + 1 < reports) {
            Layout<KvReport>::heading(skipper, &skipped);
        } else {
            last = kv_report_new();
            Layout<KvReport>::heading(reader, last);
        }
        Layout<KvReport>::body(skipper, &skipped, Scope{});
    }
    Layout<KvReportType>::end(skipper, &type, Scope{});
    if (!in.ok() || type.embryonic) {
        kv_report_destroy(last);
        return nullptr;
    }
    return last;
}

// The latest of the report types' last reports, as the summary keeps it.
KvReport* read_latest_report(Input& in, guint32 version, Reader& reader, Skipper& skipper)
{
    KvReport* latest = nullptr;
    guint32 types = 1;
    if (version >= 21 && !in.count(&types, Layout<KvReportType>::min_size(version)))
        return nullptr;
    for (guint32 t = 0; t < types && in.ok(); ++t) {
        KvReport* last = last_report_of_type(in, version, reader, skipper);
        if (!last)
            continue;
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

KvObjectFile* read_object_file(const char* path)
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
    gint32 largest_item_id = G_MININT32;
    {
        Reader reader(in, version, object_file, path);
        Layout<KvObjectFile>::fields(reader, object_file);
        if (!reader.ok() || !in.expect_end()) {
            kv_object_file_destroy(object_file);
            return nullptr;
        }
        largest_item_id = reader.largest_item_id();
    }
    // New item IDs must not repeat one in use, whatever the counter says.
    object_file->last_item_id = std::max(object_file->last_item_id, largest_item_id);
    // Older files kept translations that the codesets added only in the
    // codesets.
    if (version <= 18)
        kv_util_update_active_remark_list_with_codeset_translations(nullptr, nullptr, object_file);
    return object_file;
}

KvObjectFileSummary* read_summary(const char* path)
{
    kv::Fd file(kv_fs_utils_open_file_descriptor(path));
    if (file.get() < 0)
        return nullptr;
    // The head is small and the photographs are skipped.
    Input in(file.get(), 4096);
    guint32 version = 0;
    if (!in.ok() || !read_header(in, &version))
        return nullptr;
    KvObjectFileSummary* summary = kv_object_file_summary_new();
    summary->format_version = version;
    Reader reader(in, version);
    Skipper skipper(in, version);
    Layout<KvObjectFile>::head(reader, summary);
    KvObjectFile skipped = blank<KvObjectFile>();
    if (version >= 21) {
        skipper.list(skipped.images_head, skipped.images_tail, Scope{});
        // The codesets and the reports, which must be walked to the last,
        // fill the rest.
        in.read_through();
        skipper.list(skipped.codesets_head, skipped.codesets_tail, Scope{});
    }
    if (in.ok())
        summary->latest_report = read_latest_report(in, version, reader, skipper);
    Layout<KvObjectFile>::tail(skipper, &skipped);
    if (!in.expect_end()) {
        kv_object_file_summary_destroy(summary);
        return nullptr;
    }
    return summary;
}

}  // namespace kv::objfile
