#pragma once

#include "platform/TextSelection.h"
#include "platform/fake/FakeAccessibility.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace lumavert {

// Selection moves on the elements of a FakeAccessibility tree, rectangles set by the test (or
// laid out from a text grid), a primary selection, activations that may or may not bring an
// application to the front, and a pointer over elements the test names.
class FakeTextSelection final : public TextSelection
{
public:
    explicit FakeTextSelection(std::shared_ptr<FakeAccessibility> tree)
        : m_tree(std::move(tree))
    {
    }

    // Every UTF-16 unit of the element's text a box `advance` wide, lines `lineHeight` apart
    // from `origin`, a new line after each line break.
    struct Grid
    {
        QPointF origin;
        double advance = 10;
        double lineHeight = 20;
    };

    void setBounds(const Element& element, QRectF rect) { m_bounds[element.path] = rect; }
    void setGrid(const Element& element, Grid grid) { m_grids[element.path] = grid; }
    void setPointer(std::optional<QPointF> point) { m_pointer = point; }
    // Answers the element under a point; runs on the reader's thread.
    std::function<std::optional<Element>(QPointF)> onElementAt
        = [](QPointF) { return std::optional<Element>(); };
    void setPrimary(std::optional<Primary> primary) { m_primary = std::move(primary); }
    // Lines end after each line break and, when set, wrap after this many UTF-16 units.
    void setWrapWidth(const Element& element, int units) { m_wrap[element.path] = units; }
    // Runs on every activation with the pid; answers whether it worked.
    std::function<bool(qint32)> onActivate = [](qint32) { return true; };
    // Runs on every focus request; answers whether the application takes the focus at once.
    std::function<bool(const Element&)> onFocus = [](const Element&) { return true; };

    const std::vector<std::pair<Element, Range>>& selects() const { return m_selects; }
    const std::vector<Element>& focuses() const { return m_focuses; }
    const std::vector<qint32>& activations() const { return m_activations; }

    bool select(const Element& element, Range range, Timeout timeout) override
    {
        m_selects.emplace_back(element, range);
        if (!m_tree->value(element, timeout))
            return false;
        m_tree->node(element).selection = range;
        return true;
    }
    bool focus(const Element& element, Timeout timeout) override
    {
        m_focuses.push_back(element);
        if (!m_tree->processID(element, timeout))
            return false;
        if (onFocus(element))
            m_tree->setFocused(element);
        return true;
    }
    std::optional<QRectF> bounds(const Element& element, Range range, Timeout timeout) override
    {
        if (const auto grid = m_grids.find(element.path); grid != m_grids.end())
            return gridBounds(element, grid->second, range, timeout);
        const auto found = m_bounds.find(element.path);
        return found == m_bounds.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<QString> text(const Element& element, Range range, Timeout timeout) override
    {
        const auto value = m_tree->value(element, timeout);
        if (!value || range.location < 0 || range.length < 0
            || range.location + range.length > value->size())
            return std::nullopt;
        return value->mid(range.location, range.length);
    }
    std::optional<Range> lineAt(const Element& element, int index, Timeout timeout) override
    {
        const auto value = m_tree->value(element, timeout);
        if (!value || index < 0 || index > value->size())
            return std::nullopt;
        const auto wrap = m_wrap.find(element.path);
        const int width = wrap == m_wrap.end() ? 0 : wrap->second;
        int start = 0;
        for (;;) {
            int end = start;
            while (end < value->size() && value->at(end) != QLatin1Char('\n')
                && (width <= 0 || end - start < width))
                ++end;
            if (end < value->size() && value->at(end) == QLatin1Char('\n'))
                ++end;
            if (index < end)
                return Range { start, end - start };
            if (end >= value->size()) {
                // After a final line break the end of the text starts an empty line.
                if (end > start && value->at(end - 1) == QLatin1Char('\n'))
                    return Range { end, 0 };
                return Range { start, end - start };
            }
            start = end;
        }
    }
    std::optional<Primary> primary(Timeout) override { return m_primary; }
    bool activate(qint32 pid) override
    {
        m_activations.push_back(pid);
        return onActivate(pid);
    }
    std::optional<QPointF> pointer() override { return m_pointer; }
    std::optional<Element> elementAt(QPointF point, Timeout) override { return onElementAt(point); }
    // The character whose box holds the point; right of a line's end, the end of that line.
    std::optional<int> indexAt(const Element& element, QPointF point, Timeout timeout) override
    {
        const auto grid = m_grids.find(element.path);
        const auto value = m_tree->value(element, timeout);
        if (grid == m_grids.end() || !value)
            return std::nullopt;
        const Grid& g = grid->second;
        const auto lines = value->split(QLatin1Char('\n'));
        const int row = std::clamp(
            int(std::floor((point.y() - g.origin.y()) / g.lineHeight)), 0, int(lines.size()) - 1);
        int start = 0;
        for (int i = 0; i < row; ++i)
            start += int(lines[i].size()) + 1;
        const int column = std::clamp(
            int(std::floor((point.x() - g.origin.x()) / g.advance)), 0, int(lines[row].size()));
        return start + column;
    }

private:
    std::optional<QRectF> gridBounds(
        const Element& element, const Grid& grid, Range range, Timeout timeout)
    {
        const auto value = m_tree->value(element, timeout);
        if (!value || range.location < 0 || range.length < 1
            || range.location + range.length > value->size())
            return std::nullopt;
        QRectF united;
        int row = 0;
        int column = 0;
        for (int i = 0; i < range.location + range.length; ++i) {
            const bool lineBreak = value->at(i) == QLatin1Char('\n');
            if (i >= range.location) {
                const QRectF box(grid.origin.x() + column * grid.advance,
                    grid.origin.y() + row * grid.lineHeight, lineBreak ? 0 : grid.advance,
                    grid.lineHeight);
                united = united.isNull() ? box : united.united(box);
            }
            if (lineBreak) {
                ++row;
                column = 0;
            } else {
                ++column;
            }
        }
        return united;
    }

    std::shared_ptr<FakeAccessibility> m_tree;
    std::map<QString, QRectF> m_bounds;
    std::map<QString, Grid> m_grids;
    std::optional<QPointF> m_pointer;
    std::map<QString, int> m_wrap;
    std::optional<Primary> m_primary;
    std::vector<std::pair<Element, Range>> m_selects;
    std::vector<Element> m_focuses;
    std::vector<qint32> m_activations;
};

} // namespace lumavert
