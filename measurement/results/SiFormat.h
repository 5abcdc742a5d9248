// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A number with four significant digits and an SI prefix, as the result fields
// show it; the unit follows directly. 1234.56 -> "1.235 k", 56.78 -> "56.78 ",
// 0 -> "0 ", 2.5e-30 -> "2.5e-30 ". Beyond yocto and yotta the prefix is
// "e-27" or "e27" with no blank before it. NaN of either sign is "nan ".
// Locale-proof.
QString siFormat(double value);
