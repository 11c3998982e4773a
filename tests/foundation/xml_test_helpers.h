#pragma once

// Parses test documents through the suite's own file parser, so every test
// input goes the way real files go; a local listener shows whether anything
// reached for the network.

#include "foundation/error.h"
#include "foundation/xml.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

class XmlFixture : public testing::Test {
protected:
    // Writes `text` to a file of the temporary folder and parses it; a
    // failure is reported with the error chain and gives NULL.
    xmlDoc* parse(std::string_view text, const std::string& name = "input.xml")
    {
        std::string path = dir_.file(name);
        write_file(path, text);
        xmlDoc* document = kv_xml_parse_file(path.c_str());
        if (!document) {
            ADD_FAILURE() << "parse failed: " << kv_error_get();
            return nullptr;
        }
        docs_.emplace_back(document);
        return document;
    }

    // The root element of parse(text).
    xmlNode* root(std::string_view text)
    {
        xmlDoc* document = parse(text);
        return document ? xmlDocGetRootElement(document) : nullptr;
    }

    // The error chain after a parse of `text` that must fail.
    std::string parse_error(std::string_view text, const std::string& name = "input.xml")
    {
        std::string path = dir_.file(name);
        write_file(path, text);
        kv_error_clear();
        kv::XmlDocPtr document(kv_xml_parse_file(path.c_str()));
        EXPECT_EQ(document, nullptr) << "the parse should have failed";
        return kv_error_get();
    }

    TempDir dir_;
    std::vector<kv::XmlDocPtr> docs_;
};

// A local listener that must never see a connection.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 8) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback interface";
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    std::string url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    bool was_contacted() const
    {
        int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) {
            close(client);
            return true;
        }
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace kvtest
