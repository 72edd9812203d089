// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/error.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelvaro {

struct HttpRequest {
    std::string method;
    std::string url; // absolute
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of the name, compared without letter case; empty when there is none.
    std::string header(std::string_view name) const;
};

// The request never got an answer: nothing the server said, so nothing to act on.
class TransportError final : public Error {
public:
    enum class Kind { Unreachable, Tls, Timeout, Other };
    TransportError(Kind kind, const std::string& text) : Error(text), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// What came back for a request: the server's response (any status), or why none came.
using HttpAnswer = std::variant<HttpResponse, TransportError>;

// One HTTP exchange, answered later. The protocol logic sees only this, so it is tested
// without a network; the real one lives beside the UI. The transport holds the credentials
// and answers the server's challenge itself, so no password ever passes through the core.
class HttpTransport {
public:
    using Answered = std::function<void(HttpAnswer)>;

    virtual ~HttpTransport() = default;
    // Calls `answered` once with the answer, on the thread that sent the request; a transport
    // in memory may do so before send() returns. A transport destroyed while a request is
    // out never calls it.
    virtual void send(const HttpRequest& request, Answered answered) = 0;
};

} // namespace kelvaro
