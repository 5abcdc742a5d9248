// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A number shown with the digits its spread needs: the SI prefix of the
// number, and decimals down to the second significant digit of the spread,
// so that two limits 0.6 mΩ apart never read alike. 95.30214 with a spread
// of 0.00043 is "95.30214 "; 1.2345e6 with 2.1e3 is "1.2345 M". Without a
// usable spread (zero, NaN) four significant digits, as siFormat gives.
// The unit follows directly. Locale-proof.
class SpreadFormat {
public:
    static QString text(double value, double spread);
};
