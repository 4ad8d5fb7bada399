#pragma once

#include "core/finishing/ConversationScope.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The text of the conversation or document in an application's focused window, read through
// the accessibility tree: the pane the user works in, its text elements in reading order with the
// side of a chat each sits on, then what is scrolled away above and below while the character
// budget lasts. Keeps nothing between calls; blocks its caller, so call it off the main thread.
// Nothing is read from a private application, a password field or the focused element itself.
class ScreenTextReader
{
public:
    struct Dependencies
    {
        // Empty: the installed backends and the system clock.
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<Workspace> workspace;
        Clock* clock = nullptr;
    };

    static constexpr int characterBudget = 8000;
    static constexpr int elementLimit = 2500;
    static constexpr qint64 timeLimitMs = 1000;
    static constexpr int ancestorLimit = 30;
    static constexpr int elementTextLimit = 4000;
    static constexpr std::chrono::milliseconds messagingTimeout { 50 };

    ScreenTextReader();
    explicit ScreenTextReader(Dependencies dependencies);

    // The composed text; empty when there is no focused window or it has no rectangle.
    QString read(qint32 pid) const;

private:
    using Element = AccessibilityReader::Element;
    using Line = ConversationScope::Line;
    struct Call;
    struct Collector
    {
        std::vector<Element> above;
        std::vector<Element> below;
    };

    std::vector<Line> walk(
        const Element& root, Line::Place place, int limit, Collector* collector, Call& call) const;
    std::vector<QRectF> childFrames(const Element& element) const;
    bool withinLimits(const Call& call) const;

    Dependencies m_dependencies;
    Clock& m_clock;
};

} // namespace lumavert
