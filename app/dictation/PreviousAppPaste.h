#pragma once

#include "app/dictation/PreviousApp.h"
#include "base/DictationContext.h"
#include "base/InsertionOutcome.h"
#include "core/input/PasteKeys.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Puts a finished text into another application outside a dictation: back into the application
// the user came from when this one is in front, or into the front one. Every road that cannot
// insert ends with the text on the clipboard and a notice saying what to do. One paste at a
// time; a request during one is dropped. Main thread.
class PreviousAppPaste final : public QObject
{
    Q_OBJECT

public:
    using Insert = std::function<QCoro::Task<InsertionOutcome>(QString, DictationContext)>;

    struct Dependencies
    {
        std::shared_ptr<Workspace> workspace;
        QPointer<PreviousApp> previous;
        Insert insert;
        // Whether the focused element belongs to the process and takes text.
        std::function<bool(qint32 pid, Accessibility::Timeout timeout)> hasEditableFocus;
        Clock* clock = nullptr;
    };

    static constexpr int activationChecks = 50;
    static constexpr int activationPollMs = 20;
    static constexpr int settleMs = 150;
    static constexpr int focusRetryMs = 250;
    static constexpr Accessibility::Timeout focusTimeout { 1000 };

    // The advice names the keys that paste where the text is to go.
    static QString copiedText(PasteShortcut keys = PasteShortcut::standard);
    static QString clickFirstText(PasteShortcut keys = PasteShortcut::standard);
    static inline const QString secureText
        = QStringLiteral("Can't type in this field. Nothing pasted.");

    explicit PreviousAppPaste(Dependencies dependencies, QObject* parent = nullptr);

    bool inFlight() const { return m_inFlight; }
    // While this application is in front.
    void pasteIntoPreviousApp(const QString& text);
    // Into the front application (none: whatever holds the focus).
    void insertIntoFrontApp(
        const QString& text, const std::optional<Workspace::RunningApplication>& app);
    // `keys` paste into the target the text was meant for.
    void showPasteOutcome(InsertionOutcome outcome, PasteShortcut keys);

    static DictationContext contextFor(const std::optional<Workspace::RunningApplication>& app);

signals:
    // The text goes on the clipboard, before the notice that says so.
    void copyRequested(const QString& text);
    // A notice in the pill for `seconds`.
    void noticeRequested(const QString& text, double seconds);

private:
    QCoro::Task<void> goBack(QString text, Workspace::RunningApplication target);
    QCoro::Task<void> insertInFront(QString text, std::optional<Workspace::RunningApplication> app);
    bool isFront(qint32 pid);

    Dependencies m_dependencies;
    Clock& m_clock;
    bool m_inFlight = false;
};

} // namespace lumavert
