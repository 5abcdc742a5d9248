// SPDX-License-Identifier: MIT
#pragma once

// The version is generated from project(VERSION); include "fpp/Version.h"
// (target fpp_version) directly in new code.
#include "fpp/Version.h"
