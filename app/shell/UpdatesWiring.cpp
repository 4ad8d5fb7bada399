#include "app/shell/UpdatesWiring.h"

#include "app/news/InsightsModel.h"
#include "app/shell/UpdateCardController.h"
#include "app/shell/WeeklyReportWindowController.h"
#include "app/shell/WhatsNewWindowController.h"
#include "app/shell/WindowHost.h"
#include "app/updates/Updater.h"
#include "platform/UserDefaults.h"

namespace lumavert {

UpdatesWiring::UpdatesWiring(
    Clock& clock, std::function<UpdatePrompt::Activity()> activity, QObject* parent)
    : ShellWiring(parent)
{
    Updater& updater = Updater::shared();
    updater.setActivitySource(activity);
    const auto install = [] { Updater::shared().installReady(); };
    m_windows = std::make_unique<WindowHost>();
    m_whatsNew = std::make_unique<WhatsNewWindowController>(*m_windows);
    connect(m_whatsNew.get(), &WhatsNewWindowController::installRequested, this, install);
    m_weeklyReport = std::make_unique<WeeklyReportWindowController>(*m_windows);
    // The window is the connection's context: the hook goes with it.
    connect(&InsightsModel::shared(), &InsightsModel::reportOpenRequested, m_weeklyReport.get(),
        &WeeklyReportWindowController::show);
    m_updateCard
        = std::make_unique<UpdateCardController>(UserDefaults::standard(), clock, m_windows.get());
    connect(m_updateCard.get(), &UpdateCardController::whatsNewRequested, m_whatsNew.get(),
        &WhatsNewWindowController::show);
    connect(m_updateCard.get(), &UpdateCardController::installRequested, this, install);
    connect(m_updateCard.get(), &UpdateCardController::pendingUpdateConsumed, this,
        [] { Updater::savePendingUpdate(*UserDefaults::standard(), std::nullopt); });
    m_updateCard->setActivity(std::move(activity));
    connect(&updater, &Updater::started, m_updateCard.get(), [this] {
        UpdateCardController::Launch launch;
        launch.version = QStringLiteral(LUMAVERT_VERSION);
        launch.build = QStringLiteral(LUMAVERT_BUILD_NUMBER);
        launch.pendingUpdate = [build = launch.build]() -> std::optional<UpdateInfo> {
            const auto pending = Updater::loadPendingUpdate(*UserDefaults::standard());
            if (!pending || QString::number(pending->build) != build)
                return std::nullopt;
            return UpdateInfo { pending->version, QString::number(pending->build), pending->notes };
        };
        launch.bundledNotes = [](const QString&, const QString&) { return std::nullopt; };
        m_updateCard->noteLaunch(launch);
    });
    connect(&updater, &Updater::installFailed, this, [this] {
        emit noticeRequested(
            QStringLiteral("Couldn't start the update's installer. The update is kept for "
                           "another try."),
            std::nullopt, 5);
    });
    connect(&updater, &Updater::updateHeld, m_updateCard.get(), [this] {
        if (const auto ready = Updater::shared().ready())
            m_updateCard->offerReady(
                UpdateInfo { ready->version, QString::number(ready->build), ready->notes });
    });
}

// The updater lives on: it asks nothing of what goes with this.
UpdatesWiring::~UpdatesWiring()
{
    Updater::shared().setActivitySource(nullptr);
}

} // namespace lumavert
