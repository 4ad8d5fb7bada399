#include "app/shell/TrayWiring.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/DictationControlling.h"
#include "app/dictation/LumavertPause.h"
#include "app/meetings/MeetingController.h"
#include "app/news/InsightsModel.h"
#include "app/updates/Updater.h"
#include "base/Log.h"
#include "platform/UserDefaults.h"

#include <QAction>

namespace lumavert {
namespace {

// What the status item asks of the shell when its menu opens.
class ShellTrayNeighbours final : public StatusItemNeighbours
{
public:
    // The controller is made before the status item and outlives it.
    ShellTrayNeighbours(const std::unique_ptr<DictationControlling>& controller, bool updates,
        const QPointer<MeetingController>& meetings)
        : m_controller(controller)
        , m_updates(updates)
        , m_meetings(meetings)
    {
    }

    std::optional<QString> lastTranscript() const override
    {
        return m_controller ? m_controller->lastTranscript() : std::nullopt;
    }
    bool isPaused() const override { return LumavertPause::shared().isPaused(); }
    std::optional<QString> pauseLabel() const override
    {
        const QString label = LumavertPause::shared().label();
        return label.isEmpty() ? std::nullopt : std::optional(label);
    }
    std::optional<QDateTime> meetingSince() const override
    {
        return m_meetings ? m_meetings->recordingSince() : std::nullopt;
    }
    // Until the insights page is built, the weekly report's way in besides the pill's news.
    bool hasWeeklyReport() const override
    {
        const InsightsModel& insights = InsightsModel::shared();
        return insights.hasReadyReport()
            || (insights.historyStore()
                && UserDefaults::standard()->string(InsightsModel::openedKey).has_value());
    }
    // Updates are off unless the build names a signed feed: then there is nothing to check.
    std::optional<Update> update() const override
    {
        if (!m_updates || !Updater::shared().isStarted())
            return std::nullopt;
        return Updater::shared().ready() ? Update::ready : Update::none;
    }

private:
    const std::unique_ptr<DictationControlling>& m_controller;
    bool m_updates;
    // The wiring's, which outlives the item.
    const QPointer<MeetingController>& m_meetings;
};

StatusItemController::VisualState statusLook(DictationPill::StatusItem item)
{
    switch (item) {
    case DictationPill::StatusItem::recording:
        return StatusItemController::VisualState::listening;
    case DictationPill::StatusItem::working:
        return StatusItemController::VisualState::processing;
    case DictationPill::StatusItem::attention:
        return StatusItemController::VisualState::attention;
    case DictationPill::StatusItem::idle:
        break;
    }
    return StatusItemController::VisualState::idle;
}

} // namespace

TrayWiring::TrayWiring(Parts parts, QObject* parent)
    : ShellWiring(parent)
    , m_parts(std::move(parts))
{
    const std::unique_ptr<DictationControlling>& controller = *m_parts.controller;
    m_statusItem = std::make_unique<StatusItemController>(
        std::make_unique<ShellTrayNeighbours>(controller, m_parts.updates, m_meetings),
        *m_parts.clock);
    using Command = StatusItemController::Command;
    // The dictation section is the history's page: both open it.
    for (Command command : { Command::openHome, Command::openHistory })
        connect(offer(command), &QAction::triggered, this,
            [this] { emit mainRequested(MainSection::dictation); });
    const auto openSettingsAt
        = [this, &controller](Command command, std::optional<QString> anchor) {
              connect(offer(command), &QAction::triggered, this, [this, &controller, anchor] {
                  if (controller)
                      emit settingsRequested(anchor);
              });
          };
    openSettingsAt(Command::openSettings, std::nullopt);
    openSettingsAt(Command::openMicrophoneSettings, QStringLiteral("microphone"));
    openSettingsAt(Command::openAbout, QStringLiteral("about"));
    connect(offer(Command::startHandsFree), &QAction::triggered, this, [&controller] {
        if (controller)
            controller->startHandsFree(SessionPurpose::dictation);
    });
    connect(offer(Command::pasteLast), &QAction::triggered, this, [&controller] {
        if (controller)
            controller->pasteLast();
    });
    connect(offer(Command::openWeeklyReport), &QAction::triggered, this,
        [] { InsightsModel::shared().openWeeklyReport(); });
    wirePause();
    if (m_parts.updates)
        wireUpdates();
    // Without a panel for the item, closing the last window would leave no trace of the
    // application: the pill says how to get back.
    connect(m_statusItem.get(), &StatusItemController::leftWithoutWindow, this, [this] {
        qCInfo(Log::session) << "last window closed with no panel for the status item";
        emit noticeRequested(QString::fromUtf8(stillRunningNotice), std::nullopt, 8);
    });
}

TrayWiring::~TrayWiring() = default;

QAction* TrayWiring::offer(StatusItemController::Command command)
{
    QAction* action = m_statusItem->action(command);
    action->setVisible(true);
    return action;
}

void TrayWiring::wirePause()
{
    using Command = StatusItemController::Command;
    const std::pair<Command, LumavertPause::Duration> pauses[] = {
        { Command::pauseForAnHour, LumavertPause::Duration::oneHour },
        { Command::pauseUntilTomorrow, LumavertPause::Duration::untilTomorrow },
        { Command::pauseUntilResumed, LumavertPause::Duration::indefinitely },
    };
    for (const auto& [command, duration] : pauses) {
        connect(m_statusItem->action(command), &QAction::triggered, this,
            [clock = m_parts.clock, duration = duration] {
                LumavertPause::shared().pause(duration, clock->now());
            });
    }
    connect(m_statusItem->action(Command::resume), &QAction::triggered, this, [] {
        LumavertPause::shared().setPausedUntil(std::nullopt);
        LumavertPause::shared().persist();
    });
    StatusItemController* item = m_statusItem.get();
    const auto showPause = [item] { item->setPaused(LumavertPause::shared().isPaused()); };
    connect(&LumavertPause::shared(), &LumavertPause::pausedUntilChanged, item, showPause);
    showPause();
}

void TrayWiring::wireUpdates()
{
    using Command = StatusItemController::Command;
    const auto check = [] { (void)Updater::shared().checkForUpdates(true); };
    connect(m_statusItem->action(Command::checkForUpdates), &QAction::triggered, this, check);
    connect(m_statusItem->action(Command::showAvailableUpdate), &QAction::triggered, this, check);
    connect(m_statusItem->action(Command::installUpdate), &QAction::triggered, this,
        [] { Updater::shared().installReady(); });
}

void TrayWiring::wireDictation(DictationController& dictation, QPointer<MeetingController> meetings)
{
    m_meetings = std::move(meetings);
    StatusItemController* item = m_statusItem.get();
    connect(&dictation, &DictationController::statusItemChanged, item,
        [item](DictationPill::StatusItem state) { item->setState(statusLook(state)); });
    connect(&dictation, &DictationController::statusChanged, item,
        &StatusItemController::setStatusLineText);
    connect(&dictation, &DictationController::levelChanged, item, &StatusItemController::setLevel);
}

} // namespace lumavert
