// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/RunResult.h"
#include "measurement/files/RunPlan.h"
#include "measurement/files/Table.h"

// The three records of a run as the data files hold them: the I-V ramp, the
// repeats with their sheet resistance (and resistivity and conductivity when a
// thickness was given), and the settings the run used.
struct RunRecords {
    Table iv;
    Table results;
    Table settings;

    static RunRecords build(const RunResult& result);
    // What the run was planned with, as its settings record and its run
    // document state it: the target the run drove, in amperes.
    static RunPlan planOf(const RunResult& result);
};
