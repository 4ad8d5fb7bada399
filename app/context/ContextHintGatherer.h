#pragma once

#include "base/CancelToken.h"
#include "base/DictationContext.h"
#include "base/SharedTask.h"
#include "core/foundation/SerialQueue.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace lumavert {

class CodeIndex;
class HintSources;
class WindowNames;

// Gathers, as a dictation starts, the words the speech model should spell as the screen does:
// from the focused window's title and field, the people named in the window, the calendar and
// the open code project. Reads of other applications go through the accessibility reader on
// the hints queue, each call bounded by a short time-out and the whole read by a deadline; a
// password field, a private application and a private browser window are never read.
class ContextHintGatherer
{
public:
    // What was read from the focused window; each field absent when it could not be read.
    struct WindowRead
    {
        std::optional<QString> title;
        // Before the caret, or the end of a short field.
        std::optional<QString> field;
        // After the selection.
        std::optional<QString> after;
        // File-system path of the window's document.
        std::optional<QString> document;
        bool operator==(const WindowRead&) const = default;
    };

    struct Dependencies
    {
        // Empty: the installed backends and the system clock.
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<Workspace> workspace;
        Clock* clock = nullptr;
        // Empty: the shared index and sources.
        CodeIndex* codeIndex = nullptr;
        HintSources* sources = nullptr;
        // Who is named in the window; none: no window names.
        WindowNames* windowNames = nullptr;
        // Attendees of the events around now, when the user allows the calendar; empty: none.
        std::function<QStringList()> calendarNames;
        // Empty: the stored settings and dictionary, the user's login name and the ordinary-word
        // lists.
        std::function<bool()> isEnabled;
        std::function<QStringList()> blockedTerms;
        std::function<QStringList()> vocabulary;
        std::optional<QString> userName;
        std::function<bool(const QString&)> isOrdinaryWord;
        std::function<void()> loadOrdinaryWords;
    };

    static constexpr std::chrono::milliseconds messagingTimeout { 50 };
    static constexpr std::chrono::milliseconds readDeadline { 120 };
    static constexpr std::chrono::milliseconds warmUpDelay { 3000 };
    static constexpr int hintLimit = 20;
    static constexpr int sideLimit = 2000;
    static constexpr int shortFieldLimit = 4000;
    static constexpr int wholeValueLimit = 100000;

    explicit ContextHintGatherer(Dependencies dependencies);
    ~ContextHintGatherer();

    // The hint words for the dictation about to start, or none when nothing may be read (hints
    // off, no target process, a private application). Main thread.
    std::optional<SharedTask<QStringList>> gather(const DictationContext& context);
    // The focused window of the process; nothing when the read did not end by the deadline.
    QCoro::Task<std::optional<WindowRead>> readWindow(qint32 pid, bool readField);
    // The same read on the calling thread, with no deadline; nothing from a private
    // application.
    WindowRead readWindowNow(qint32 pid, bool readField) const;
    // Loads the ordinary-word lists a little later, off the main thread, and starts following
    // the names of the frontmost window. Once, at start.
    void warmUp();

private:
    QCoro::Task<QStringList> run(qint32 pid, bool readField, QStringList calendar);

    Dependencies m_dependencies;
    Clock& m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancelToken m_warmUp;
    // The warm-up's load, on a thread of its own that the gatherer joins as it goes: the word
    // lists it fills are static, and a load still running at exit would meet their destructor.
    std::thread m_warmUpLoad;
    // Declared last: destroyed first, so no read outlives what it uses.
    std::shared_ptr<SerialQueue> m_queue;
};

} // namespace lumavert
