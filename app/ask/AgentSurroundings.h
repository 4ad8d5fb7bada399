#pragma once

#include "app/ask/ScreenCapture.h"
#include "app/context/ContextHintGatherer.h"
#include "app/context/PointerText.h"
#include "base/Skill.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// What the voice agent reads of the desktop beyond the focused field: the focused window, the
// text under the pointer, pictures of the displays and the chat's reply box. Synchronous calls
// block on accessibility time-outs and are run off the main thread; the rest are main thread.
class AgentSurroundings
{
public:
    virtual ~AgentSurroundings() = default;

    // Waits while the application's accessibility tree is being switched on for this session.
    virtual QCoro::Task<> settle(qint32 pid) = 0;
    // The focused window's title and the text around the caret of its focused field.
    virtual ContextHintGatherer::WindowRead readWindow(qint32 pid) = 0;
    // The readable text of the focused window, chat lines marked by side; empty for none.
    virtual QString readScreenText(qint32 pid) = 0;
    // What lies under the pointer, read within `budget` seconds.
    virtual QCoro::Task<std::optional<PointerTarget>> pointerTarget(double budget) = 0;
    // Pictures of the displays in use; nothing when the screen is off for Ask or none was taken.
    virtual QCoro::Task<std::optional<ScreenCapture::Capture>> capture(std::optional<qint32> pid)
        = 0;
    // Whether the desktop lets this application take pictures of the screen at all.
    virtual bool screenRecordingAllowed() = 0;
    // The displays, desktop pixels with the origin at the top left.
    virtual QList<QRectF> screens() = 0;
    // Puts the focus in the front chat window's message box: false when it already was there,
    // true when it moved there, nothing when there is none or it takes no focus.
    virtual QCoro::Task<std::optional<bool>> focusReplyBox(qint32 pid) = 0;
    // The user's enabled skills that fit this request.
    virtual QCoro::Task<QList<Skill>> loadSkills(std::optional<qint32> pid,
        std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken)
        = 0;
};

} // namespace lumavert
