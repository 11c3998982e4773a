// Writing object files: the Writer runs the layouts over the records and
// writes the current version only.

#include "model/object_file_writer.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "model/atomic_save.h"
#include "model/object_file_layout.h"
#include "model/object_file_stream.h"

#include <string.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace kv::objfile {
namespace {

// The position of each element in the list that starts at a given head.
template <class T>
class Indexes {
public:
    // -1 when the element is not in the list.
    gint64 get(const T* head, const T* element)
    {
        // A NULL head or element is never found, so a reference to either fails the write.
        if (!head || !element)
            return -1;
        // The map of the last list asked for is kept, so a run of references into one list costs
        // one hash lookup. Each list is indexed once, by walking it on its first use.
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
            if (last_->empty()) {
                // Positions count from 0 in list order, the order in which list() writes the
                // elements.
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
    // Writes the current layout only.
    static constexpr bool reads_older = false;

    explicit Writer(Output& output) : out_(output) {}

    guint32 version() const { return current_version; }
    bool ok() const { return out_.ok(); }

    void u32(guint32 value) { out_.u32(value); }
    // The two's-complement bits, written as a u32.
    void i32(gint32 value) { out_.u32(static_cast<guint32>(value)); }
    // Any nonzero value becomes 1 in one byte; word_flag writes the same as four bytes.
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
        // Only text and checkbox fields are written; any other type fails the output, and the
        // write after it does nothing.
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
        // NULL is written as the empty string, a single NUL.
        text = text ? text : "";
        const gsize length = strlen(text);
        // max_string_size counts the NUL, so the longest text accepted has max_string_size - 1
        // bytes. The ok() check keeps an earlier failure's message.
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
        // Unlike string, no NUL is written; the length comes first.
        text = text ? text : "";
        const gsize length = strlen(text);
        u32(static_cast<guint32>(length));
        out_.write(text, length);
    }
    void langstr(const KvLangstr* langstr)
    {
        // Counted first because the count comes before the pairs.
        guint32 count = 0;
        for (const KvLangstr* node = langstr; node; node = node->next)
            ++count;
        u32(count);
        for (const KvLangstr* node = langstr; node && ok(); node = node->next) {
            const char* language = node->language ? node->language : "";
            // The reader refuses language bytes above 127, so such a language fails the write.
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
        // Elements go out in list order, which is the order Indexes numbers them for ref.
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
        // References are stored as the target's position in the list that starts at `head`.
        const gint64 position = std::get<Indexes<T>>(indexes_).get(head, target);
        if (position < 0)
            fail_unknown();
        u32(static_cast<guint32>(position));
    }
    void image(const KvImage* image)
    {
        // The size goes out before the bytes; copy_from fails when the image file holds a
        // different amount.
        u32(image->size);
        if (ok())
            out_.copy_from(image->file, image->size);
    }

private:
    // A reference out of its list or a value the format cannot hold.
    void fail_unknown()
    {
        // Only the first failure sets the chain, so an earlier message is kept.
        if (ok())
            kv_error_set_unknown();
        out_.fail();
    }

    Output& out_;
    // One Indexes per referenced type, chosen by std::get on that type.
    std::tuple<Indexes<KvImage>, Indexes<KvView>, Indexes<KvMark>> indexes_;
};

}  // namespace

int write_object_file(const KvObjectFile* object_file, const char* path)
{
    return kv::model::save_atomically(path, [object_file](FILE* file) {
        Output out(file);
        Writer writer(out);
        // Magic, version, then the whole model; the lambda returns flush's result, which also
        // writes out what is still buffered.
        out.write(magic, sizeof magic);
        writer.u32(current_version);
        Layout<KvObjectFile>::fields(writer, object_file);
        return out.flush();
    });
}

}  // namespace kv::objfile
