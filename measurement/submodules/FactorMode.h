// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Correction {

// Which correction factors a run takes. Published: the published tables
// wherever they reach (the values other stations and stored results use),
// the physics beyond them. Exact: the physics everywhere (the image sum for
// every rectangle, the disc formula, the thick-film series for every
// thickness).
enum class FactorMode { Published, Exact };

struct FactorModeName {
    FactorMode mode;
    const char* word;  // command line, run document, profile: "published"
    const char* label; // the window: "Published tables"
};

inline constexpr std::array<FactorModeName, 2> factorModeNames{{
    {FactorMode::Published, "published", "Published tables"},
    {FactorMode::Exact, "exact", "Exact (method of images)"},
}};

inline QString factorModeWord(FactorMode mode) {
    for (const FactorModeName& name : factorModeNames)
        if (name.mode == mode)
            return QString::fromLatin1(name.word);
    return QString();
}

inline QString factorModeLabel(FactorMode mode) {
    for (const FactorModeName& name : factorModeNames)
        if (name.mode == mode)
            return QString::fromLatin1(name.label);
    return QString();
}

inline std::optional<FactorMode> factorModeFromWord(const QString& word) {
    for (const FactorModeName& name : factorModeNames)
        if (word == QLatin1String(name.word))
            return name.mode;
    return std::nullopt;
}

} // namespace Correction
