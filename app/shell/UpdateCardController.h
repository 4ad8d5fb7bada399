#pragma once

#include "app/shell/UpdateCardModel.h"
#include "core/foundation/UpdatePrompt.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class Clock;
class UserDefaults;
class WindowHost;

// Offers the update cards without interrupting: queues the ready and the updated card, shows
// one only while the user is quiet, hides it when they get busy or after 12 s, and remembers
// which build's card was seen and when.
class UpdateCardController : public QObject
{
    Q_OBJECT
public:
    using Content = UpdateCardModel::Content;
    using Kind = UpdateCardModel::Kind;

    static constexpr const char* shownBuildKey = "updateCardShownBuild";
    static constexpr const char* shownAtKey = "updateCardShownAt";
    static constexpr const char* lastLaunchedBuildKey = "updateLastLaunchedBuild";

    struct Launch
    {
        QString version;
        // The running build as its text; not a whole number counts as 0.
        QString build;
        // The pending-update record's notes when it names this build.
        std::function<std::optional<UpdateInfo>()> pendingUpdate;
        // The notes the application carries for a version and build.
        std::function<std::optional<QString>(const QString& version, const QString& build)>
            bundledNotes;
    };

    // `host` may be null: the card is then only modelled, never put on screen.
    UpdateCardController(std::shared_ptr<UserDefaults> defaults, Clock& clock, WindowHost* host,
        QTimeZone calendar = QTimeZone::systemTimeZone(), QObject* parent = nullptr);
    ~UpdateCardController() override;

    static qint64 buildNumber(const QString& build);

    void setActivity(std::function<UpdatePrompt::Activity()> activity);

    void noteLaunch(const Launch& launch);
    // A downloaded update waits: offered from now on, once a calendar day.
    void offerReady(const UpdateInfo& update);
    void tick();
    void show(const Content& content, const QDateTime& at);
    void hide(bool requeue);
    void openWhatsNew();
    void schedule(std::chrono::milliseconds every);

    UpdateCardModel& model() { return m_model; }
    const std::optional<Content>& content() const { return m_model.content(); }
    const std::optional<Content>& queuedUpdated() const { return m_queuedUpdated; }
    const std::optional<Content>& queuedReady() const { return m_queuedReady; }
    // The timer's interval while it runs.
    std::optional<std::chrono::milliseconds> timerInterval() const;
    std::optional<QDateTime> shownAt(qint64 build) const;

signals:
    // The card's buttons: What's New for the update it showed, and its installation.
    void whatsNewRequested(const UpdateInfo& update, bool installable);
    void installRequested();
    // A launch of a newer build has read the pending-update record, which may go now.
    void pendingUpdateConsumed();

private:
    void placePanel();

    std::shared_ptr<UserDefaults> m_defaults;
    Clock& m_clock;
    QPointer<WindowHost> m_host;
    QTimeZone m_calendar;
    UpdateCardModel m_model;
    std::function<UpdatePrompt::Activity()> m_activity;
    std::optional<Content> m_queuedUpdated;
    std::optional<Content> m_queuedReady;
    std::optional<QDateTime> m_shownAt;
    QTimer m_timer;
    QPointer<QQuickWindow> m_panel;
};

} // namespace lumavert
