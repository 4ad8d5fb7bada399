#pragma once

#include "app/ask/ChatDriver.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>

namespace lumavert {

// The chat driver over the accessibility tree: the same steps serve every chat application, the
// differences between their lists and titles being absorbed by the name rules of GoThere. Text
// goes in through accessibility or synthetic keys, never the clipboard; a synthetic key goes only
// while the chat's window is the active one and the field holds the keyboard focus, since on X11
// keys go wherever the focus is. Each step's reads of the application run on a worker thread;
// the waits between them are on the clock, on the caller's thread.
class AccessibilityChatDriver final : public ChatDriver
{
public:
    using Element = Accessibility::Element;
    using Role = Accessibility::Role;

    struct Dependencies
    {
        // Empty: the installed backends and the system clock.
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<TextSelection> selection;
        std::shared_ptr<Workspace> workspace;
        Clock* clock = nullptr;
    };

    // One element met by a tree search.
    struct Found
    {
        Element element;
        std::optional<Role> role;
        // Its name, else its description, else the text of a label; "" when none.
        QString label;
        // Screen pixels, origin at the top left; empty when it cannot be read.
        QRectF frame;
    };

    static constexpr Accessibility::Timeout timeout { 200 };
    static constexpr int searchLimit = 6000;
    static constexpr std::chrono::milliseconds searchTime { 800 };
    // Elements this deep are examined, their children are not.
    static constexpr int depthLimit = 12;
    static constexpr int candidateLimit = 4;
    static constexpr int ancestorLimit = 3;
    static constexpr int rowChecks = 6;
    static constexpr std::chrono::milliseconds rowCheckWait { 150 };
    static constexpr int searchTries = 10;
    static constexpr std::chrono::milliseconds searchWait { 200 };
    static constexpr std::chrono::milliseconds fieldWait { 80 };
    static constexpr int typedChecks = 6;
    static constexpr int chunkUnits = 16;
    static constexpr std::chrono::milliseconds chunkWait { 8 };
    static constexpr int sentChecks = 10;
    static constexpr std::chrono::milliseconds sentCheckWait { 100 };

    AccessibilityChatDriver();
    explicit AccessibilityChatDriver(Dependencies dependencies);

    QCoro::Task<OpenResult> open(QString person, qint32 pid) override;
    QCoro::Task<PutResult> put(QString text, qint32 pid) override;
    QCoro::Task<bool> send(QString text, qint32 pid) override;
    QCoro::Task<std::optional<QString>> kind(QString person, qint32 pid) override;

    // Split at white space and joined with single spaces: how a field's content is compared.
    static QString collapsed(const std::optional<QString>& text);
    // The pieces a line is typed in: at most `chunkUnits` UTF-16 units, never half a character.
    static QStringList chunks(const QString& line);

private:
    QCoro::Task<std::optional<OpenResult>> openFromList(
        QString person, Element window, std::optional<Element> skip, qint32 pid);
    QCoro::Task<bool> typeInto(QString text, Element field, qint32 pid);

    Dependencies m_dependencies;
    Clock& m_clock;
};

} // namespace lumavert
