#include "app/shell/UpdateCardController.h"

#include "app/shell/WindowHost.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace lumavert {

namespace {

UpdatePrompt::Card cardOf(UpdateCardModel::Kind kind)
{
    return kind == UpdateCardModel::Kind::ready ? UpdatePrompt::Card::ready
                                                : UpdatePrompt::Card::updated;
}

} // namespace

UpdateCardController::UpdateCardController(std::shared_ptr<UserDefaults> defaults, Clock& clock,
    WindowHost* host, QTimeZone calendar, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(clock)
    , m_host(host)
    , m_calendar(std::move(calendar))
    , m_activity([] { return UpdatePrompt::Activity {}; })
{
    connect(&m_timer, &QTimer::timeout, this, &UpdateCardController::tick);
    connect(&m_model, &UpdateCardModel::whatsNewRequested, this, [this] { openWhatsNew(); });
    connect(&m_model, &UpdateCardModel::installRequested, this,
        &UpdateCardController::installRequested);
    connect(&m_model, &UpdateCardModel::dismissRequested, this, [this] { hide(false); });
}

UpdateCardController::~UpdateCardController()
{
    if (m_panel)
        m_panel->close();
}

qint64 UpdateCardController::buildNumber(const QString& build)
{
    bool ok = false;
    const qint64 number = build.toLongLong(&ok);
    return ok ? number : 0;
}

void UpdateCardController::setActivity(std::function<UpdatePrompt::Activity()> activity)
{
    m_activity = std::move(activity);
}

void UpdateCardController::noteLaunch(const Launch& launch)
{
    const qint64 build = buildNumber(launch.build);
    const auto previous = m_defaults->integer(QString::fromLatin1(lastLaunchedBuildKey));
    m_defaults->set(QString::fromLatin1(lastLaunchedBuildKey), build);
    if (!previous || *previous >= build)
        return;
    std::optional<QString> notes;
    if (launch.pendingUpdate) {
        const auto pending = launch.pendingUpdate();
        if (pending && buildNumber(pending->build) == build && pending->notes
            && !pending->notes->isEmpty())
            notes = pending->notes;
    }
    if (!notes && launch.bundledNotes)
        notes = launch.bundledNotes(launch.version, launch.build);
    emit pendingUpdateConsumed();
    m_queuedUpdated = Content { Kind::updated, { launch.version, launch.build, notes } };
    schedule(std::chrono::seconds(15));
    tick();
}

void UpdateCardController::offerReady(const UpdateInfo& update)
{
    m_queuedReady = Content { Kind::ready, update };
    schedule(std::chrono::seconds(15));
    tick();
}

void UpdateCardController::tick()
{
    const QDateTime now = m_clock.now();
    const UpdatePrompt::Activity activity = m_activity ? m_activity() : UpdatePrompt::Activity {};
    if (content()) {
        if (activity.isBusy())
            hide(true);
        else if (m_shownAt && m_shownAt->msecsTo(now) >= qint64(UpdatePrompt::cardSeconds * 1000))
            hide(false);
        return;
    }
    const std::optional<Content> candidate = m_queuedUpdated ? m_queuedUpdated : m_queuedReady;
    if (!candidate) {
        m_timer.stop();
        return;
    }
    if (!UpdatePrompt::shouldShow(cardOf(candidate->kind), activity,
            shownAt(buildNumber(candidate->update.build)), now, m_calendar))
        return;
    if (candidate->kind == Kind::updated)
        m_queuedUpdated.reset();
    show(*candidate, now);
}

void UpdateCardController::show(const Content& content, const QDateTime& at)
{
    m_model.setContent(content);
    m_shownAt = at;
    if (m_host && !m_panel)
        m_panel = m_host->open(QStringLiteral("UpdateCardPanel"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_model) } });
    placePanel();
    schedule(std::chrono::milliseconds(500));
}

void UpdateCardController::hide(bool requeue)
{
    const auto shown = content();
    if (shown && m_shownAt) {
        const qint64 upFor = m_shownAt->msecsTo(m_clock.now());
        if (!requeue || upFor >= qint64(UpdatePrompt::landingQuietSeconds * 1000)) {
            m_defaults->set(QString::fromLatin1(shownBuildKey), buildNumber(shown->update.build));
            m_defaults->set(QString::fromLatin1(shownAtKey), *m_shownAt);
        } else if (shown->kind == Kind::updated) {
            m_queuedUpdated = shown;
        }
    }
    m_model.setContent(std::nullopt);
    m_shownAt.reset();
    // The panel goes with the card: a hidden window holds no view.
    if (m_panel)
        m_panel->close();
    schedule(std::chrono::seconds(15));
}

void UpdateCardController::openWhatsNew()
{
    const auto shown = content();
    if (!shown)
        return;
    hide(false);
    emit whatsNewRequested(shown->update, shown->kind == Kind::ready);
}

void UpdateCardController::schedule(std::chrono::milliseconds every)
{
    m_timer.start(every);
}

std::optional<std::chrono::milliseconds> UpdateCardController::timerInterval() const
{
    if (!m_timer.isActive())
        return std::nullopt;
    return m_timer.intervalAsDuration();
}

std::optional<QDateTime> UpdateCardController::shownAt(qint64 build) const
{
    if (m_defaults->integer(QString::fromLatin1(shownBuildKey)) != build)
        return std::nullopt;
    return m_defaults->date(QString::fromLatin1(shownAtKey));
}

void UpdateCardController::placePanel()
{
    if (!m_panel)
        return;
    // The screen under the pointer, else the primary one (no front-window screen on X11).
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    m_panel->setPosition(
        free.center().x() - m_panel->width() / 2, free.bottom() + 1 - 58 - m_panel->height());
    m_panel->show();
}

} // namespace lumavert
