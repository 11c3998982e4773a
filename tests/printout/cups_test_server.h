/*
 * Runs a private CUPS scheduler inside a fresh /tmp folder and points this process's CUPS client
 * calls at its socket. The constructor writes cupsd.conf, cups-files.conf and the test PPD, hands
 * the folder to the account cupsd will run as, then starts cupsd and waits until it answers. Every
 * step that fails sets reason_ and returns, so a non-empty reason() means cupsSetServer was never
 * called. Tests then add queues, print, and call wait_for_output before reading the output file
 * and the page log. The destructor resets the client's server, stops and reaps cupsd, and deletes
 * the folder.
 */
#pragma once

// A CUPS scheduler of the test's own: Debian's cupsd runs on a socket of its
// own in a private folder, as an unprivileged user, with queues whose device
// is a file. Its jobs pass through the PDF filter of cups-filters, so what
// arrives in the file is the PDF the painter sent.

#include "printout/painter_test_helpers.h"
#include "support/test_support.h"

#include <cups/cups.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

// The constructor checks that this is executable before creating anything, and start runs it with
// -f so that cupsd stays in the foreground as the spawned child that the destructor signals and
// reaps.
inline constexpr char cupsd_path[] = "/usr/sbin/cupsd";

// A PDF printer that takes A4 and Letter (Letter by default) with margins
// of a quarter and half an inch; pdftopdf hands the PDF on.
inline constexpr char pdf_printer_ppd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVTEST.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

// A scheduler of the test's own; `reason` says why there is none.
class CupsServer {
public:
    CupsServer()
    {
        if (!g_file_test(cupsd_path, G_FILE_TEST_IS_EXECUTABLE)) {
            reason_ = "cupsd is not installed (Debian package cups-daemon)";
            return;
        }
        // Under /tmp so that the unprivileged scheduler can reach it.
        std::string base = "/tmp/kv-cups-XXXXXX";
        // g_mkdtemp_full replaces the XXXXXX inside base's own buffer, so base holds the real
        // folder name afterwards; folder_ stays empty on failure, which the destructor relies on.
        if (!g_mkdtemp_full(base.data(), 0700)) {
            reason_ = "cannot create the scheduler's folder";
            return;
        }
        folder_ = base;
        // These subfolders match the directories named in cups-files.conf, and "out" receives the
        // file devices' PDFs; mkdir errors are not checked here.
        for (const char* name : {"spool", "log", "cache", "state", "tmp", "out"})
            g_mkdir(path(name).c_str(), 0700);
        socket_ = path("cups.sock");
        // PageLogFormat writes the printer, job id and four job attributes per page for
        // read_page_log; the default policy and the root location allow everything, so lpadmin and
        // print jobs need no authentication.
        write_file(path("cupsd.conf"), "Listen " + socket_ +
                                           "\nLogLevel warn\nPageLogFormat %p %j %{media} %{orientation-requested} "
                                           "%{print-color-mode} %{print-quality}\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                                           "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n"
                                           "</Policy>\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
        // nobody and nogroup are used only when running as root; any other user runs cupsd as
        // itself, named by account names or by numeric ids when no name is found.
        std::string user = "nobody";
        std::string group = "nogroup";
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (uid == 0) {
            const passwd* account = getpwnam(user.c_str());
            const struct group* account_group = getgrnam(group.c_str());
            if (!account || !account_group) {
                reason_ = "running as root without a user nobody and group nogroup to run cupsd as";
                return;
            }
            uid = account->pw_uid;
            gid = account_group->gr_gid;
        } else {
            const passwd* account = getpwuid(uid);
            const struct group* account_group = getgrgid(gid);
            user = account ? account->pw_name : std::to_string(uid);
            group = account_group ? account_group->gr_name : std::to_string(gid);
        }
        write_file(path("cups-files.conf"),
                   "FileDevice Yes\nServerRoot " + folder_ + "\nStateDir " + path("state") + "\nCacheDir " +
                       path("cache") + "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\nRequestRoot " +
                       path("spool") + "\nTempDir " + path("tmp") + "\nAccessLog " + path("log/access_log") +
                       "\nErrorLog " + path("log/error_log") + "\nPageLog " + path("log/page_log") + "\nPrintcap " +
                       path("printcap") + "\nUser " + user + "\nGroup " + group + "\nSystemGroup " + group + "\n");
        write_file(path("test.ppd"), pdf_printer_ppd);
        std::error_code ignored;
        // Errors are collected in ignored and never checked, so chown failures are skipped. For a
        // non-root run the ids are the caller's own, so nothing changes.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
            (void)chown(entry.path().c_str(), uid, gid);
        (void)chown(folder_.c_str(), uid, gid);

        // cupsSetServer is reached only when cupsd answered on its socket. It makes later CUPS
        // calls in this process, such as cupsGetJobs2 with CUPS_HTTP_DEFAULT, go to this
        // scheduler.
        start(uid, gid);
        if (!reason_.empty())
            return;
        cupsSetServer(socket_.c_str());
    }

    // The client is reset first. cupsd is then sent SIGTERM and reaped, because it was spawned
    // with G_SPAWN_DO_NOT_REAP_CHILD. Only after that is the folder removed, so cupsd is no longer
    // writing into it.
    ~CupsServer()
    {
        cupsSetServer(nullptr);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    const std::string& reason() const { return reason_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // A queue printing into out/<name>.pdf.
    bool add_printer(const std::string& name)
    {
        std::string output = path("out/" + name + ".pdf");
        // -E enables the queue and makes it accept jobs. The result is false when lpadmin cannot
        // be run or exits with a failure, and run_program also records a test failure in those
        // cases.
        return run({"lpadmin", "-h", socket_, "-p", name, "-v", "file://" + output, "-P", path("test.ppd"), "-E"});
    }

    bool set_default(const std::string& name) { return run({"lpadmin", "-h", socket_, "-d", name}); }

    // Waits for the queue's jobs to complete and reads what arrived.
    std::string wait_for_output(const std::string& name, int jobs)
    {
        // Polls up to 300 times at 100 ms, about 30 s. The count covers all completed jobs of the
        // queue, so jobs is a running total across calls. cupsGetJobs2 returns -1 on error, so
        // polling continues. The result is the output file's path, or "" after a timeout.
        for (int attempt = 0; attempt < 300; ++attempt) {
            cups_job_t* list = nullptr;
            int completed = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, name.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
            cupsFreeJobs(completed, list);
            if (completed >= jobs)
                return path("out/" + name + ".pdf");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the job did not complete; " << read_log();
        return {};
    }

    // The page log: per job the queue, the job and its media,
    // orientation, colour mode and quality.
    std::string read_page_log() const { return read_file(path("log/page_log")); }

    // Returns "" when the error log cannot be read, for example before cupsd has written anything.
    std::string read_log() const
    {
        gchar* text = nullptr;
        g_file_get_contents(path("log/error_log").c_str(), &text, nullptr, nullptr);
        std::string log = text ? text : "";
        g_free(text);
        return log;
    }

private:
    static bool run(const std::vector<std::string>& argv)
    {
        bool ok = false;
        run_program(argv, &ok);
        return ok;
    }

    struct Ids {
        uid_t uid;
        gid_t gid;
    };

    // Drops root before cupsd starts; nothing to do for another user.
    static void drop_privileges(gpointer data)
    {
        const Ids* ids = static_cast<const Ids*>(data);
        if (getuid() != 0)
            return;
        if (setgroups(0, nullptr) != 0 || setgid(ids->gid) != 0 || setuid(ids->uid) != 0)
            _exit(127);
    }

    void start(uid_t uid, gid_t gid)
    {
        std::string conf = path("cupsd.conf");
        std::string files = path("cups-files.conf");
        // Runs cupsd in the foreground with both configuration files. ids lives on this stack
        // frame, and drop_privileges receives it as its data pointer.
        const char* argv[] = {cupsd_path, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        Ids ids = {uid, gid};
        GError* error = nullptr;
        GPid pid = 0;
        if (!g_spawn_async(folder_.c_str(), const_cast<char**>(argv), nullptr,
                           static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                    G_SPAWN_STDERR_TO_DEV_NULL),
                           drop_privileges, &ids, &pid, &error)) {
            reason_ = std::string("cannot start cupsd: ") + error->message;
            g_error_free(error);
            return;
        }
        pid_ = pid;
        // Polls up to 100 times at 100 ms. If cupsd has exited it is reaped, pid_ is cleared and
        // the error log becomes the reason. The first successful connection to the socket, each
        // attempt waiting at most 100 ms, ends the wait.
        for (int attempt = 0; attempt < 100; ++attempt) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                reason_ = "cupsd stopped at start: " + read_log();
                return;
            }
            http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 100,
                                        nullptr);
            if (http) {
                httpClose(http);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        reason_ = "cupsd did not answer on its socket: " + read_log();
    }

    // folder_ is empty until the temporary folder exists. pid_ is nonzero while there is an
    // unreaped cupsd for the destructor to stop.
    std::string folder_;
    std::string socket_;
    std::string reason_;
    pid_t pid_ = 0;
};

}  // namespace kvtest
