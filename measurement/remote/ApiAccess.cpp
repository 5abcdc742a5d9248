// SPDX-License-Identifier: MIT
#include "ApiAccess.h"

#include "measurement/remote/ApiError.h"

// Decides on a request by its origin first and its token second. An Origin outside the configured
// list gets a 403 before the token is looked at; a matching token yields its fingerprint, and a
// request without either header passes unnamed if no token is required.
ApiAccess::Decision ApiAccess::check(const ApiRequest& request) const {
    Decision decision;
    if (request.hasOrigin && !options_.origins.contains(QString::fromUtf8(request.origin))) {
        decision.refusal = ApiError::response(
            403, QStringLiteral("Origin %1 is not allowed").arg(QString::fromUtf8(request.origin)));
        return decision;
    }
    const QByteArray scheme = "Bearer ";
    const bool bearer = request.authorization.startsWith(scheme);
    const QByteArray offered = bearer ? request.authorization.mid(scheme.size()).trimmed() : "";
    const bool matches = bearer && options_.token && options_.token->matches(offered);
    if (matches)
        decision.fingerprint = options_.token->fingerprint();
    // A wrong token is refused even where none is required, rather than passing as no token. A
    // scheme other than Bearer counts as wrong too.
    const bool offeredWrong = !request.authorization.isEmpty() && !matches;
    if ((options_.tokenRequired && !matches) || offeredWrong) {
        ApiResponse refusal = ApiError::response(
            401, request.authorization.isEmpty()
                     ? QStringLiteral("This server needs its token: Authorization: Bearer TOKEN")
                     : QStringLiteral("The token is not this server's"));
        refusal.bearerChallenge = true;
        decision.refusal = refusal;
    }
    return decision;
}
