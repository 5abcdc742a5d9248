// SPDX-License-Identifier: MIT
#include "measurement/files/ProfileLoad.h"

#include <algorithm>

// Searches order, so a field not read gives false, whatever values holds.
bool ProfileLoad::has(ProfileField field) const {
    return std::find(order.begin(), order.end(), field) != order.end();
}
