// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace views {

// The time a map takes in this sitting: elapsed since its first site began,
// and the time left estimated from the sites timed so far (their mean
// duration for each site still to measure, less what the current site has
// run). Times in seconds on any steady clock.
class MapClock {
public:
    void siteBegan(double now);
    // counted: the site ran to its end (measured or failed), so its time
    // tells how long a site takes; a stopped site's does not.
    void siteEnded(double now, bool counted);
    void reset();

    bool started() const { return start_.has_value(); }
    double elapsed(double now) const;
    // sitesLeft counts the site being measured; none before a site is timed.
    std::optional<double> remaining(double now, int sitesLeft) const;

private:
    std::optional<double> start_;
    std::optional<double> siteStart_;
    double timed_ = 0;
    int sitesTimed_ = 0;
};

} // namespace views
