// SPDX-License-Identifier: MIT
#include "views/map/MapClock.h"

#include <algorithm>

namespace views {

// Times the sites of a map from the caller's clock readings: siteBegan and siteEnded bracket each
// site, and remaining uses the mean of those counted.
void MapClock::siteBegan(double now) {
    if (!start_)
        start_ = now;
    siteStart_ = now;
}

void MapClock::siteEnded(double now, bool counted) {
    if (!siteStart_)
        return;
    if (counted) {
        timed_ += now - *siteStart_;
        ++sitesTimed_;
    }
    siteStart_.reset();
}

void MapClock::reset() {
    *this = MapClock();
}

double MapClock::elapsed(double now) const {
    return start_ ? now - *start_ : 0;
}

std::optional<double> MapClock::remaining(double now, int sitesLeft) const {
    if (sitesTimed_ == 0)
        return std::nullopt;
    const double perSite = timed_ / sitesTimed_;
    // Capped at one mean, so an overlong site cannot eat into the others: with a mean of 10 s, two
    // sites left and 25 s run, 10 s remain.
    const double current = siteStart_ ? std::min(now - *siteStart_, perSite) : 0;
    return std::max(0.0, perSite * sitesLeft - current);
}

} // namespace views
