#pragma once

#include "app/context/CapturedSelection.h"
#include "base/InsertionOutcome.h"
#include "base/TextInserting.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace lumavert {

class EditUndo;

// Puts an accepted writing-tools result back where the selection was: brings its application
// to the front, selects the captured text again and inserts; where that cannot be done the
// result goes to the clipboard and the pill says so. A started landing always runs to its end.
class WritingToolsLanding : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<TextSelection> selection;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<TextInserting> inserter;
        Clock* clock = &Clock::system();
        // The undo memory of the last insertion, looked up when the result went in; none
        // remembers nothing.
        std::function<EditUndo*()> editUndo = nullptr;
    };

    static constexpr int activationChecks = 25;
    static constexpr std::chrono::milliseconds activationStep { 20 };
    static constexpr std::chrono::milliseconds settle { 150 };
    static constexpr std::chrono::milliseconds selectSettle { 60 };
    static constexpr std::chrono::milliseconds timeout { 300 };
    static constexpr int focusChecks = 10;
    static constexpr std::chrono::milliseconds focusStep { 50 };

    static inline const QString paragraphChanged
        = QStringLiteral("Copied — that paragraph changed, press Ctrl+V to paste");
    static inline const QString fieldGone
        = QStringLiteral("Copied — that text field is gone, press Ctrl+V to paste");
    static inline const QString copied = QStringLiteral("Copied — press Ctrl+V to paste");
    static inline const QString cannotType
        = QStringLiteral("Can't type here. Copied — press Ctrl+V.");

    explicit WritingToolsLanding(Services services);

    // What the insertion achieved, or nothing when the result only went to the clipboard
    // before any insertion was tried.
    QCoro::Task<std::optional<InsertionOutcome>> land(CapturedSelection selection, QString result);

signals:
    // A short notice for the pill.
    void noticeRequested(const QString& notice);

private:
    void copyAndTell(const QString& result, const QString& notice);
    // `pasted`: the result went in by a paste, whatever the selection was read by.
    void rememberForUndo(const CapturedSelection& selection, const QString& inserted, bool pasted);
    QCoro::Task<void> bringBack(qint32 pid);
    QCoro::Task<bool> focusReaches(Accessibility::Element element);
    QCoro::Task<bool> holds(Accessibility::Element element, QString text);

    Services m_services;
};

} // namespace lumavert
