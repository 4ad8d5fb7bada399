#pragma once

#include "platform/WindowShape.h"

#include <QRect>
#include <QSet>

#include <map>
#include <utility>

namespace lumavert {

// Keeps the last shape of each kind asked for each window; none is the whole window.
class FakeWindowShape final : public WindowShape
{
public:
    std::map<std::pair<quint64, Kind>, std::optional<std::vector<QRect>>> shapes;
    QSet<quint64> shadowRefused;

    void set(quint64 window, Kind kind, const std::optional<std::vector<QRect>>& region) override
    {
        shapes[{ window, kind }] = region;
    }
    void refuseShadow(quint64 window) override { shadowRefused.insert(window); }

    // Whether anything was asked for the window's shape of that kind.
    bool given(quint64 window, Kind kind) const { return shapes.count({ window, kind }) > 0; }
    std::optional<std::vector<QRect>> shape(quint64 window, Kind kind) const
    {
        const auto found = shapes.find({ window, kind });
        return found == shapes.end() ? std::nullopt : found->second;
    }
};

} // namespace lumavert
