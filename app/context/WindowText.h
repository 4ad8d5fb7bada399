#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// The text of an application's focused window for a model to read around a selection: its
// text elements breadth first, each marked with the side of the window it sits on, until a time,
// element or depth bound is reached. Blocks its caller, so call it off the main thread; keeps
// nothing between calls, so several may run at once. Nothing is read from a private application
// or a password field.
class WindowText
{
public:
    struct Dependencies
    {
        // Empty: the installed backends and the system clock.
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<Workspace> workspace;
        Clock* clock = nullptr;
    };

    static constexpr qint64 timeLimitMs = 1500;
    static constexpr int elementLimit = 4000;
    // Elements this deep are read, their children are not.
    static constexpr int depthLimit = 24;
    static constexpr std::chrono::milliseconds messagingTimeout { 300 };

    static inline const QString leftLabel = QStringLiteral("[left] ");
    static inline const QString rightLabel = QStringLiteral("[right] ");

    WindowText();
    explicit WindowText(Dependencies dependencies);

    // The last `limit` characters of the window's text, one element a line; empty when the
    // focused window cannot be read.
    QString read(qint32 pid, int limit) const;

    // "[left] " or "[right] " for a narrow element well to one side of the window's centre.
    static QString sideLabel(const std::optional<QRectF>& element, const QRectF& window);

private:
    Dependencies m_dependencies;
    Clock& m_clock;
};

} // namespace lumavert
