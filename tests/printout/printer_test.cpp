// Printers through a real CUPS scheduler of the test's own.

#include "cups_test_server.h"
#include "foundation/error.h"
#include "painter_test_helpers.h"
#include "printout/printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

using namespace kvtest;

// std::unique_ptr does not call its deleter for a null pointer, so an empty list from the server
// is simply left alone.
struct PrinterListDeleter {
    void operator()(GList* list) const { kv_printer_destroy_list(list); }
};
using PrinterListPtr = std::unique_ptr<GList, PrinterListDeleter>;

// Keeps the list's own order, so expected vectors also fix the order in which printers come back.
// Each printer the test scheduler makes must also carry an empty info text.
std::vector<std::pair<std::string, bool>> printers_of(GList* list)
{
    std::vector<std::pair<std::string, bool>> printers;
    for (GList* item = list; item; item = item->next) {
        const KvPrinter* printer = static_cast<const KvPrinter*>(item->data);
        EXPECT_STREQ(printer->info, "");
        printers.emplace_back(printer->name, printer->is_default != 0);
    }
    return printers;
}

// Each test gets a scheduler of its own. When CupsServer reports a reason, the test body is
// skipped, but TearDown still runs.
class Printing : public PdfFixture {
protected:
    void SetUp() override
    {
        PdfFixture::SetUp();
        server_ = std::make_unique<CupsServer>();
        if (!server_->reason().empty())
            GTEST_SKIP() << "No CUPS scheduler for the test: " << server_->reason();
    }
    void TearDown() override
    {
        // The scheduler is stopped before the base fixture's own teardown.
        server_.reset();
        PdfFixture::TearDown();
    }

    // Prints `xml` on the queue; "" or the error chain.
    std::string print(const std::string& queue, const std::string& xml, const PaintOptions& options = {})
    {
        // Clearing the error first keeps text from an earlier call out of the result. The printer
        // record is not marked default and is destroyed before the error text is read.
        ParamsPtr params = painter_params(xml, options);
        KvPrinter* printer = kv_printer_new(queue.c_str(), 0);
        kv_error_clear();
        int ok = kv_printout_painter_send_to_printer(printer, params.get());
        kv_printer_destroy(printer);
        return ok ? "" : kv_error_get();
    }

    std::unique_ptr<CupsServer> server_;
};

TEST_F(Printing, PrintersAndTheDefaultComeFromTheServer)
{
    // With no printers added yet, the list is empty. Afterwards, archive comes before office, and
    // office alone is marked default.
    EXPECT_EQ(printers_of(PrinterListPtr(kv_printer_get_available_printers()).get()),
              (std::vector<std::pair<std::string, bool>>{}));
    ASSERT_TRUE(server_->add_printer("office"));
    ASSERT_TRUE(server_->add_printer("archive"));
    ASSERT_TRUE(server_->set_default("office"));
    EXPECT_EQ(printers_of(PrinterListPtr(kv_printer_get_available_printers()).get()),
              (std::vector<std::pair<std::string, bool>>{{"archive", false}, {"office", true}}));
}

TEST_F(Printing, AReportArrivesAsPdfOnThePaperOfThePrintout)
{
    ASSERT_TRUE(server_->add_printer("office"));
    std::string xml = report(paragraph("First page") + "<page-break/>" + paragraph("Second page") +
                             "<view-image view-image=\"0\"/>");
    // One view image is supplied because the report refers to view image 0.
    ASSERT_EQ(print("office", xml, {.view_images = 1}), "");
    std::string output = server_->wait_for_output("office", 1);
    std::map<std::string, std::string> info = pdf_info(output);
    EXPECT_EQ(info["Pages"], "2");
    // A4, not the printer's default Letter.
    EXPECT_EQ(info["Page size"], "595 x 842 pts (A4)");
    EXPECT_EQ(info["Creator"], "Kavelstrom 3.2.3");
    EXPECT_EQ(pdf_text(output), "First page\nSecond page\n");
    // The page is fitted into the printable area the medium reports.
    PdfWord first = find_word(pdf_words(output), "First");
    // The first word starting near 18 points in and 36 points down shows that the page was placed
    // at the printable area's origin, not at the paper's corner.
    EXPECT_NEAR(first.x_min, 18.0, 1.0);
    EXPECT_NEAR(first.y_min, 36.0, 1.0);
    std::vector<PdfImage> images = pdf_images(output);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, "jpeg");
    // The job asked for the paper, portrait and colour.
    EXPECT_EQ(server_->read_page_log(), "office 1 iso_a4_210x297mm 3 color -\n");
}

TEST_F(Printing, LandscapePrintouts)
{
    ASSERT_TRUE(server_->add_printer("office"));
    ASSERT_EQ(print("office", report(paragraph("Wide")), {.orientation = 1}), "");
    std::string output = server_->wait_for_output("office", 1);
    std::map<std::string, std::string> info = pdf_info(output);
    EXPECT_EQ(info["Pages"], "1");
    EXPECT_EQ(info["Page size"], "842 x 595 pts (A4)") << server_->read_log();
    // Asked for as landscape; the printer offers no quality choice.
    EXPECT_EQ(server_->read_page_log(), "office 1 iso_a4_210x297mm 4 color -\n");
}

TEST_F(Printing, PaperThePrinterLacksFallsBackToItsOwn)
{
    ASSERT_TRUE(server_->add_printer("office"));
    // The printer does not offer Legal, so no media is requested ("-" in the log), and the page
    // comes out on Letter.
    ASSERT_EQ(print("office", report(paragraph("Legal")), {.paper = kv_printout_paper_get_for_name("Legal")}), "");
    std::string output = server_->wait_for_output("office", 1);
    // The printer's own Letter, the page stretched into its printable area.
    EXPECT_EQ(pdf_info(output)["Page size"], "612 x 792 pts (letter)");
    EXPECT_NEAR(find_word(pdf_words(output), "Legal").x_min, 18.0, 1.0);
    EXPECT_EQ(server_->read_page_log(), "office 1 - 3 color -\n");
}

TEST_F(Printing, AFailingCommandIsReportedAfterThePagesWereSent)
{
    ASSERT_TRUE(server_->add_printer("office"));
    // The page before the unknown command is still sent, and the error is returned afterwards as
    // the layout error text.
    EXPECT_EQ(print("office", report(paragraph("Printed") + "<frobnicate/>")),
              "Layout error for command: frobnicate\n\nUnknown command.");
    EXPECT_EQ(pdf_text(server_->wait_for_output("office", 1)), "Printed\n");
}

TEST_F(Printing, UnknownPrinter)
{
    EXPECT_EQ(print("nowhere", report(paragraph("x"))), "Could not open printer nowhere.");
}

TEST(PrinterList, NoServerGivesNoPrinters)
{
    std::string socket = std::string(g_get_tmp_dir()) + "/no-cups.sock";
    // Points CUPS at a socket that no scheduler serves. The default is restored before any
    // expectation, so a failure cannot leave later tests aimed at it.
    cupsSetServer(socket.c_str());
    GList* printers = kv_printer_get_available_printers();
    cupsSetServer(nullptr);
    EXPECT_EQ(printers, nullptr);
    // kv_printer_destroy_list accepts the null list, as PrinterRecords checks as well.
    kv_printer_destroy_list(printers);
}

TEST(PrinterMedia, PageSetupTurnsTheMarginsWithThePage)
{
    // The expectations show the margin order as left 10, right 20, top 30, bottom 40. Portrait
    // gives width 595 - (10 + 20) and height 842 - (30 + 40).
    const KvPrinterMedia a4 = {595.0, 842.0, 10.0, 20.0, 30.0, 40.0};
    KvPrinterPageSetup setup;
    kv_printer_media_get_page_setup(&a4, 0, &setup);
    EXPECT_EQ(setup.page_width, 595.0);
    EXPECT_EQ(setup.page_height, 842.0);
    EXPECT_EQ(setup.printable_x, 10.0);
    EXPECT_EQ(setup.printable_y, 30.0);
    EXPECT_EQ(setup.printable_width, 595.0 - 30.0);
    EXPECT_EQ(setup.printable_height, 842.0 - 70.0);
    // A quarter turn counter-clockwise: the medium's left edge is the top.
    kv_printer_media_get_page_setup(&a4, 1, &setup);
    EXPECT_EQ(setup.page_width, 842.0);
    EXPECT_EQ(setup.page_height, 595.0);
    // Turned, the bottom margin of 40 becomes the left one and the left margin of 10 becomes the
    // top one. Width and height swap, along with their margin sums of 70 and 30.
    EXPECT_EQ(setup.printable_x, 40.0);
    EXPECT_EQ(setup.printable_y, 10.0);
    EXPECT_EQ(setup.printable_width, 842.0 - 70.0);
    EXPECT_EQ(setup.printable_height, 595.0 - 30.0);
}

TEST(PrinterRecords, NewAndDestroy)
{
    // A name with a slash is kept as given; info starts as an empty string.
    KvPrinter* printer = kv_printer_new("office/duplex", 1);
    EXPECT_STREQ(printer->name, "office/duplex");
    EXPECT_STREQ(printer->info, "");
    EXPECT_EQ(printer->is_default, 1);
    kv_printer_destroy(printer);
    // Destroying a null printer or list does nothing.
    kv_printer_destroy(nullptr);
    kv_printer_destroy_list(nullptr);
}

}  // namespace
