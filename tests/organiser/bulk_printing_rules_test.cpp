/*
 * Tests the pure rules behind bulk printing: merging report type names, finding PDF file names
 * that clash, building the clash warning, and picking the report to print from an object file. The
 * helpers build KvLangstr lists from (language, text) pairs and flatten them to "lang=text;"
 * strings, so each expectation compares plain text in list order. Names owns an array that frees
 * its KvLangstr elements, while each merge call frees the name it passed in.
 */
#include "organiser/bulk_printing_rules.h"

#include "foundation/langstr.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts from a null list and sets one translation per pair, so an empty initializer list yields
// nullptr.
KvLangstr* langstr(std::initializer_list<std::pair<const char*, const char*>> texts)
{
    KvLangstr* l = nullptr;
    for (const auto& [language, text] : texts)
        kv_langstr_set_translation(&l, language, text);
    return l;
}

// Follows the next links until null, so a null list dumps as an empty string and order is kept as
// stored.
std::string dump(const KvLangstr* l)
{
    std::string s;
    for (; l; l = l->next)
        s += std::string(l->language) + "=" + l->text + ";";
    return s;
}

struct Names {
    // The array owns its elements and frees each with kv_langstr_free when it is unreferenced in
    // the destructor.
    GPtrArray* names = g_ptr_array_new_with_free_func(reinterpret_cast<GDestroyNotify>(kv_langstr_free));
    ~Names() { g_ptr_array_unref(names); }
    // The caller's name is freed right after the merge, so anything the array keeps must not be
    // that pointer.
    void merge(KvLangstr* name)
    {
        bulk_printing_utils_merge_report_type_name(names, name);
        kv_langstr_free(name);
    }
    // Dumps in array order, so expectations check both which names survive and where each one
    // sits.
    std::vector<std::string> dumped() const
    {
        std::vector<std::string> out;
        for (guint i = 0; i < names->len; i++)
            out.push_back(dump(static_cast<KvLangstr*>(names->pdata[i])));
        return out;
    }
};

// Trace: en-only "Condition" takes slot 0; the en+sv name joins it; "Loan" takes slot 1; sv-only
// "Skick" joins slot 0 again, leaving two names.
TEST(BulkPrintingNames, EnglishOnlyAndTranslatedBecomeOneName)
{
    Names n;
    n.merge(langstr({{"en", "Condition"}}));
    n.merge(langstr({{"en", "Condition"}, {"sv", "Skick"}}));
    n.merge(langstr({{"en", "Loan"}}));
    n.merge(langstr({{"sv", "Skick"}}));
    EXPECT_EQ(n.dumped(), (std::vector<std::string>{"en=Condition;sv=Skick;", "en=Loan;"}));
}

// The same English text with different Swedish texts must not merge, so two names remain.
TEST(BulkPrintingNames, ConflictingTranslationsStayApart)
{
    Names n;
    n.merge(langstr({{"en", "Condition"}, {"sv", "Skick"}}));
    n.merge(langstr({{"en", "Condition"}, {"sv", "Tillstand"}}));
    EXPECT_EQ(n.dumped(), (std::vector<std::string>{"en=Condition;sv=Skick;", "en=Condition;sv=Tillstand;"}));
}

// The input array has no free function, so freeing it with TRUE releases only its block, not the
// string literals. Null entries are allowed and passed through. Results are copied into
// std::string before the clash array is freed.
std::vector<std::string> clashes_of(std::initializer_list<const char*> names)
{
    GPtrArray* array = g_ptr_array_new();
    for (const char* name : names)
        g_ptr_array_add(array, const_cast<char*>(name));
    GPtrArray* clashes = bulk_printing_find_pdf_name_clashes(array);
    std::vector<std::string> out;
    for (guint i = 0; i < clashes->len; i++)
        out.emplace_back(static_cast<const char*>(clashes->pdata[i]));
    g_ptr_array_free(clashes, TRUE);
    g_ptr_array_free(array, TRUE);
    return out;
}

TEST(BulkPrintingClashes, CaseInsensitiveEachNameOnce)
{
    using V = std::vector<std::string>;
    // In these cases each clashing group is reported once, by its second member: "X.pdf" for
    // x/X/x.PDF and "ab-1.pdf" for AB-1/ab-1.
    EXPECT_EQ(clashes_of({"a.pdf", "b.pdf", "c.pdf"}), V{});
    EXPECT_EQ(clashes_of({"AB-1.pdf", "ab-1.pdf"}), V{"ab-1.pdf"});
    EXPECT_EQ(clashes_of({"x.pdf", "X.pdf", "x.PDF", "y.pdf", "Y.pdf"}), (V{"X.pdf", "Y.pdf"}));
    // Unreadable files have no name and take no part.
    EXPECT_EQ(clashes_of({nullptr, "a.pdf", nullptr, "b.pdf"}), V{});
    // Only ASCII letters fold.
    EXPECT_EQ(clashes_of({"\xc3\xa5.pdf", "\xc3\x85.pdf"}), V{});
}

// The array does not own the literals it holds, so freeing it with TRUE leaves them alone.
TEST(BulkPrintingClashes, WarningListsLatestFirst)
{
    GPtrArray* clashes = g_ptr_array_new();
    g_ptr_array_add(clashes, const_cast<char*>("X.pdf"));
    g_ptr_array_add(clashes, const_cast<char*>("Y.pdf"));
    char* text = bulk_printing_build_clash_warning(clashes);
    // Names come out in reverse array order, Y.pdf before X.pdf, each after its own newline.
    EXPECT_STREQ(text,
                 "Bulk printing to PDF files is not possible with this selection of object files.\n\n"
                 "The following PDF file name(s) would be used for several files,\n"
                 "which would cause some PDF files to overwrite others:\n"
                 "\nY.pdf\nX.pdf"
                 "\n\nThis does not affect printing with a printer. That will still work.");
    g_free(text);
    g_ptr_array_free(clashes, TRUE);
}

// Builds one file with types Loan, Condition and a second Condition, with two reports on the first
// Condition type.
TEST(BulkPrintingReport, FirstTypeContainedInTheChosenNameAndItsLatestReport)
{
    KvObjectFile* file = kv_object_file_new();
    KvLangstr* loan_name = langstr({{"en", "Loan"}});
    KvLangstr* condition_name = langstr({{"en", "Condition"}});
    // Not added to `file`; it is used only in the bare file further down.
    KvReportType* empty = kv_report_type_new(condition_name);
    KvReportType* loan = kv_report_type_new(loan_name);
    KvReportType* condition = kv_report_type_new(condition_name);
    kv_object_file_add_report_type(file, loan);
    kv_object_file_add_report_type(file, condition);
    kv_object_file_add_report_type(file, kv_report_type_new(condition_name));
    KvReport* first = kv_report_new();
    KvReport* latest = kv_report_new();
    kv_report_type_add_report(condition, first);
    kv_report_type_add_report(condition, latest);

    // The chosen name holds more translations than the types' en-only names; a type still matches
    // when its name is contained in the chosen one.
    KvLangstr* chosen = langstr({{"en", "Condition"}, {"sv", "Skick"}});
    KvReportType* type = nullptr;
    KvReport* report = nullptr;
    // Returns 1 and picks the first matching type rather than the later empty Condition, and the
    // report added last to it.
    EXPECT_EQ(bulk_printing_choose_report(file, chosen, &type, &report), 1);
    EXPECT_EQ(type, condition);
    EXPECT_EQ(report, latest);

    KvLangstr* other = langstr({{"en", "Exhibition"}});
    // No type name is contained in "Exhibition", so 0 is returned.
    EXPECT_EQ(bulk_printing_choose_report(file, other, &type, &report), 0);

    // A matching first type without reports gives none, never a later type.
    KvObjectFile* bare = kv_object_file_new();
    kv_object_file_add_report_type(bare, empty);
    EXPECT_EQ(bulk_printing_choose_report(bare, chosen, &type, &report), 0);

    // Types and reports are not freed one by one here; they were added to the files destroyed
    // below.
    kv_langstr_free(other);
    kv_langstr_free(chosen);
    kv_langstr_free(loan_name);
    kv_langstr_free(condition_name);
    kv_object_file_destroy(bare);
    kv_object_file_destroy(file);
}

}  // namespace
