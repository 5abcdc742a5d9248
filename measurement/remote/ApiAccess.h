// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/remote/ApiRequest.h"
#include "measurement/remote/ApiToken.h"

#include <QStringList>
#include <optional>

// Who may use the API: with a token required, only requests that carry it
// as "Authorization: Bearer TOKEN"; browsers (requests with an Origin
// header) only from the origins configured. Without a required token a
// loopback client may still give the token, and its runs are recorded as
// the token's.
class ApiAccess {
public:
    struct Options {
        std::optional<ApiToken> token;
        bool tokenRequired = false;
        QStringList origins; // exact "scheme://host:port" texts
    };
    explicit ApiAccess(Options options) : options_(std::move(options)) {}

    struct Decision {
        std::optional<ApiResponse> refusal;
        QString fingerprint; // the token's, when the request carried it
    };
    Decision check(const ApiRequest& request) const;
    bool tokenRequired() const { return options_.tokenRequired; }

private:
    Options options_;
};
