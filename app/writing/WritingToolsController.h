#pragma once

#include "app/context/CapturedSelection.h"
#include "app/writing/WritingToolsLanding.h"
#include "app/writing/WritingToolsModel.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "core/insights/WritingToolsLog.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Owns the floating writing-tools panel: reads the text it works on, makes a fresh model and
// panel for each opening, puts the panel beside the selection, closes it when it loses the
// focus in an idle phase, and takes spoken instructions from the dictation side.
class PanelPlaceKeeper;

class WritingToolsController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        WritingToolsModel::Services model;
        WritingToolsLanding::Services landing;
        // The selection of the frontmost application, read before the panel shows, off the
        // main thread; nothing when the budget was spent first.
        std::function<QCoro::Task<std::optional<CapturedSelection>>(
            std::chrono::milliseconds budget)>
            capture;
        // What is under the mouse pointer, asked when nothing is selected; gives nothing once
        // the budget (seconds) is spent.
        std::function<QCoro::Task<std::optional<PointerTarget>>(double budget)> pointer;
        // This process, which never holds a selection for the tools, except the try-it sheet's
        // practice text while it has the focus; a result for it goes back as
        // practiceResultAccepted.
        qint32 ownPID = 0;
        std::function<std::optional<CapturedSelection>()> practice;
    };

    // One deadline for everything read before the panel shows: a frozen application delays
    // the panel by this much at most, and never holds the main thread.
    static constexpr std::chrono::milliseconds readBudget { 500 };
    static constexpr double pointerBudget = 0.45;

    static inline const QString notInOtherApp
        = QStringLiteral("Writing tools work on text in your other apps");

    explicit WritingToolsController(Services services, QObject* parent = nullptr);
    ~WritingToolsController() override;

    // The application's controller, once made.
    static WritingToolsController* shared();

    // A short notice for the pill: goes out as noticeRequested.
    void showNotice(const QString& notice) { emit noticeRequested(notice); }
    // Set by the dictation side: starts recording a spoken instruction; false when none began.
    std::function<bool()> startVoiceInstruction = [] { return false; };
    // Set at start-up: the dictation side's undo memory, which a landed result replaces.
    std::function<EditUndo*()> editUndo = [] { return nullptr; };
    // The text lens lets the user draw a box and opens the panel on what it read.
    void readScreenText() { emit screenTextReadRequested(); }

    // The shortcut, the pill toolbar and the status menu: closes a visible panel, else opens.
    void toggle();
    // Opens on the current selection unless the panel is already up.
    void show();
    QCoro::Task<void> open();
    void present(CapturedSelection selection,
        std::optional<CapturedSelection> withoutPointer = std::nullopt);
    void close();
    // The panel's lens button: closes the panel, then reads the screen.
    void startLens();
    // Asked when the talk key goes down; true when the press became a spoken instruction.
    bool beginVoiceInstruction();
    // The transcript of a spoken instruction, or an empty one when nothing was heard.
    void finishVoiceInstruction(const QString& transcript);
    void replace(const QString& result);
    void copy(const QString& text);

    bool isVisible() const;
    WritingToolsModel* model() const { return m_model; }
    WritingToolsPanelModel* panelModel() const { return m_panelModel; }
    WritingToolsPanelWindow* panel() const { return m_panel; }
    double topEdge() const { return m_topEdge; }

signals:
    // A result of the tools replaced a selection outside the try-it sheet, for the insights.
    void used(const WritingToolsUse& use);
    void panelChanged();
    void noticeRequested(const QString& notice);
    // The main window's writing-tools page.
    void settingsRequested();
    // The spoken instruction being recorded is not wanted any more.
    void voiceInstructionCancelled();
    void screenTextReadRequested();
    // An accepted result for the practice text, which the try-it sheet puts in place of
    // `selection`.
    void practiceResultAccepted(const CapturedSelection& selection, const QString& text);

private:
    void place(const std::optional<QRectF>& anchor);
    void keepTopEdge();
    void focusLost();
    bool loadView();

    Services m_services;
    QPointer<WritingToolsPanelWindow> m_panel;
    QPointer<WritingToolsModel> m_model;
    QPointer<WritingToolsPanelModel> m_panelModel;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_view;
    double m_topEdge = 0;
    QPointer<PanelPlaceKeeper> m_keeper;
    bool m_opening = false;
    // Since the panel first took the focus, and whether it asked for it back once.
    std::optional<qint64> m_activeSinceMs;
    bool m_askedFocusAgain = false;
};

} // namespace lumavert
