// The model's readers refuse a named pipe at once with their usual message,
// and the folder lists skip one, instead of waiting for a writer that never
// comes.

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/template.h"
#include "model/template_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

using kvtest::errno_message;

// What a reader gave: "<READ>", or the error chain.
std::string outcome(bool read)
{
    // kv_error_get gives the error chain left by the failed reader; callers clear the error first
    // so only this reader's chain is reported.
    return read ? "<READ>" : std::string(kv_error_get());
}

TEST(PipeReaders, EachReaderRefusesANamedPipeAtOnce)
{
    kvtest::TempDir dir;
    const std::string pipe = dir.file("pipe");
    // The named pipe has no writer, so a reader that opened it and read would wait; the expected
    // outcome is a refusal.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Every expected text ends with this EINVAL message; the codeset, template and layout readers
    // put their own heading and a blank line in front of it.
    const std::string refused = errno_message("Cannot open file.", EINVAL);
    struct Case {
        const char* reader;
        std::function<bool()> read;
        std::string expected;
    };
    const Case cases[] = {
        {"object file",
         [&] {
             // The result is destroyed before the lambda returns, and only whether it was non-null
             // is reported.
             KvObjectFile* object_file = kv_object_file_io_read(pipe.c_str());
             kv_object_file_destroy(object_file);
             return object_file != nullptr;
         },
         refused},
        {"summary",
         [&] {
             KvObjectFileSummary* summary = kv_object_file_io_read_summary(pipe.c_str());
             kv_object_file_summary_destroy(summary);
             return summary != nullptr;
         },
         refused},
        {"codeset",
         [&] {
             KvCodeset* codeset = kv_codeset_io_read_from_file(pipe.c_str());
             kv_codeset_destroy(codeset);
             return codeset != nullptr;
         },
         "Error loading codeset file.\n\n" + refused},
        {"template",
         [&] {
             KvTemplate* templ = kv_template_io_read_from_file(pipe.c_str());
             kv_template_destroy(templ);
             return templ != nullptr;
         },
         "Error loading template file.\n\n" + refused},
        {"layout",
         [&] {
             KvLayoutSummary* summary = kv_layout_summary_read_from_file(pipe.c_str());
             kv_layout_summary_destroy(summary);
             return summary != nullptr;
         },
         "Could not read layout file.\n\n" + refused},
        {"legacy layout",
         [&] {
             KvLegacyLayoutSummary* summary = kv_legacy_layout_read_summary(pipe.c_str());
             kv_legacy_layout_free_summary(summary);
             return summary != nullptr;
         },
         "Could not open file.\n\n" + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // Each read runs through run_in_child with 5 as its second argument, and the string the
        // child returns is what gets compared with the expected text.
        const kvtest::ChildRun run = kvtest::run_in_child([&] {
            // Clearing inside the child means an error set before the read cannot appear in the
            // outcome.
            kv_error_clear();
            return outcome(c.read());
        }, 5);
        EXPECT_EQ(run.result, c.expected);
    }
}

TEST(PipeReaders, FolderListsSkipNamedPipes)
{
    kvtest::TempDir dir;
    // The folder holds nothing but these pipes, so any entry counted would be a pipe that was not
    // skipped.
    for (const char* name : {"x.template", "x.layout"})
        ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0600), 0);
    // Settings are made on the temporary folder, and the template list reads with them.
    kv::SettingsPtr settings(kv_settings_new(dir.path().c_str()));
    const kvtest::ChildRun run = kvtest::run_in_child([&] {
        KvTemplateList* templates = kv_template_list_read_from_folder(settings.get(), dir.path().c_str());
        KvLayoutSummaryList* layouts = kv_layout_summary_list_read_from_folder(dir.path().c_str());
        std::string counts = std::to_string(kv::dlist::count(templates->entries_head)) + " templates, " +
                             (layouts ? std::to_string(kv::dlist::count(layouts->head)) : "no") + " layouts";
        kv_template_list_destroy(templates);
        kv_layout_summary_list_destroy(layouts);
        return counts;
    }, 5);
    EXPECT_EQ(run.result, "0 templates, 0 layouts");
}

}  // namespace
