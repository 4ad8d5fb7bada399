#pragma once

#include <QString>

namespace lumavert::ReplacementEngine {

// A word the speech model tends to write (`wrong`) and the form the user wants (`right`).
struct Rule
{
    QString wrong;
    QString right;
    bool operator==(const Rule&) const = default;
};

} // namespace lumavert::ReplacementEngine
