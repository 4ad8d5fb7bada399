#include "app/meetings/MeetingCards.h"

#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MeetingTour.h"
#include "app/pill/PillAction.h"
#include "app/pill/RestingPill.h"
#include "app/ui/FloatingFrames.h"
#include "base/Text.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingCost.h"
#include "platform/Announcer.h"
#include "platform/SystemSettingsPanes.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QToolTip>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(cardLog, "ai.lumavert.mac.meetingCard")

using Kind = MeetingCardShowing::Content::Kind;

// Marks that turn the direction of what follows, which could make a name read as another.
bool directionControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

// Names and titles from other apps and calendars: one line, no controls, 64 graphemes. Joiners
// stay: emoji are made of them.
QString shownName(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            line += u' ';
        else if (c.category() != QChar::Other_Control && !directionControl(c))
            line += c;
    }
    return Text::graphemePrefix(line.simplified(), 64).trimmed();
}

class ControllerCardActions final : public MeetingCardActions
{
public:
    ControllerCardActions(MeetingController& controller, MeetingNotesPanel* notepad)
        : m_controller(&controller)
        , m_notepad(notepad)
    {
    }
    void startNotes() override
    {
        if (m_controller)
            m_controller->start();
    }
    void stopNotes() override
    {
        if (m_controller)
            m_controller->stop();
    }
    void keepRecording() override
    {
        if (m_controller)
            m_controller->cancelEndCountdown();
    }
    bool demoRunning() const override { return m_controller && m_controller->demoRunning(); }
    void startDemo() override
    {
        if (m_controller)
            m_controller->startDemo(TourScript::english());
    }
    void finishTour() override
    {
        if (m_controller && m_controller->demoRunning())
            m_controller->endDemo();
    }
    bool turnOnCaptions() override
    {
        if (!m_controller || !m_controller->watching())
            return false;
        m_controller->switchOnCaptions();
        return true;
    }
    bool notepadShown() const override { return m_notepad && m_notepad->isVisible(); }

private:
    QPointer<MeetingController> m_controller;
    QPointer<MeetingNotesPanel> m_notepad;
};

bool carriesName(Kind kind)
{
    return kind == Kind::suggestion || kind == Kind::upcoming || kind == Kind::captions
        || kind == Kind::demo;
}

} // namespace

std::shared_ptr<MeetingCardActions> MeetingCardActions::over(
    MeetingController& controller, MeetingNotesPanel* notepad)
{
    return std::make_shared<ControllerCardActions>(controller, notepad);
}

namespace {

class TourCardActions final : public MeetingCardActions
{
public:
    TourCardActions(std::shared_ptr<MeetingCardActions> actions, MeetingTour& tour)
        : m_actions(std::move(actions))
        , m_tour(&tour)
    {
    }
    void startNotes() override { m_actions->startNotes(); }
    void stopNotes() override { m_actions->stopNotes(); }
    void keepRecording() override { m_actions->keepRecording(); }
    bool demoRunning() const override { return m_actions->demoRunning(); }
    void startDemo() override
    {
        if (m_tour)
            m_tour->takeNotesPressed();
    }
    void finishTour() override
    {
        if (m_tour)
            m_tour->finish(false);
    }
    bool turnOnCaptions() override { return m_actions->turnOnCaptions(); }
    bool notepadShown() const override { return m_actions->notepadShown(); }

private:
    std::shared_ptr<MeetingCardActions> m_actions;
    QPointer<MeetingTour> m_tour;
};

} // namespace

std::shared_ptr<MeetingCardActions> MeetingCardActions::withTour(
    std::shared_ptr<MeetingCardActions> actions, MeetingTour& tour)
{
    return std::make_shared<TourCardActions>(std::move(actions), tour);
}

MeetingCardController::MeetingCardController(
    std::unique_ptr<MeetingCardDesktop> desktop, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_clock(clock)
{
}

MeetingCardController::~MeetingCardController()
{
    m_hideToken.cancel();
    m_lifetime.cancel();
}

void MeetingCardController::setActions(std::shared_ptr<MeetingCardActions> actions)
{
    m_actions = std::move(actions);
}

MeetingCardController::ContentClass MeetingCardController::classOf(Content::Kind kind)
{
    switch (kind) {
    case Kind::warning:
    case Kind::ending:
        return ContentClass::strong;
    case Kind::suggestion:
    case Kind::upcoming:
    case Kind::captions:
    case Kind::demo:
        return ContentClass::offer;
    case Kind::tip:
    case Kind::notesOn:
        return ContentClass::light;
    }
    return ContentClass::light;
}

bool MeetingCardController::refuses(Content::Kind shown, Content::Kind incoming)
{
    const ContentClass up = classOf(shown);
    switch (classOf(incoming)) {
    case ContentClass::strong:
        return false;
    case ContentClass::offer:
        return up == ContentClass::strong;
    case ContentClass::light:
        return up != ContentClass::light;
    }
    return false;
}

int MeetingCardController::panelHeightOf(Content::Kind kind)
{
    switch (kind) {
    case Kind::suggestion:
    case Kind::upcoming:
    case Kind::demo:
        return 176;
    case Kind::captions:
        return 186;
    case Kind::warning:
    case Kind::ending:
    case Kind::tip:
    case Kind::notesOn:
        return 64;
    }
    return 64;
}

QString MeetingCardController::kindName(Content::Kind kind)
{
    switch (kind) {
    case Kind::suggestion:
        return QStringLiteral("suggestion");
    case Kind::upcoming:
        return QStringLiteral("upcoming");
    case Kind::warning:
        return QStringLiteral("warning");
    case Kind::ending:
        return QStringLiteral("ending");
    case Kind::captions:
        return QStringLiteral("captions");
    case Kind::tip:
        return QStringLiteral("tip");
    case Kind::demo:
        return QStringLiteral("demo");
    case Kind::notesOn:
        return QStringLiteral("notesOn");
    }
    return {};
}

std::optional<QPoint> MeetingCardController::placement(std::optional<qint32> frontmostPid,
    const std::vector<Workspace::WindowInfo>& windows, const PillPlacement::Desktop& desktop,
    QSize size, const std::vector<QRectF>& taken)
{
    const auto screen = PillPlacement::chooseScreen(
        PillPlacement::screenOfFrontmostWindow(frontmostPid, windows, desktop.screens), desktop);
    if (!screen)
        return std::nullopt;
    const QRectF available = desktop.screens[*screen].available;
    const QRectF wanted(
        QPointF(std::round(available.center().x() - size.width() / 2.0),
            std::round(available.top() + available.height() - bottomMargin - size.height())),
        QSizeF(size));
    const QRectF placed = FloatingFrames::clear(wanted, available, taken);
    return QPoint(int(std::lround(placed.left())), int(std::lround(placed.top())));
}

int MeetingCardController::secondsLeft(const QDateTime& now, const QDateTime& deadline)
{
    if (!now.isValid() || !deadline.isValid())
        return 0;
    const double left = double(now.msecsTo(deadline)) / 1000;
    return left > 0 ? int(std::ceil(left)) : 0;
}

QString MeetingCardController::upcomingTitle(const QString& eventTitle)
{
    const QString title = eventTitle.isEmpty() ? QStringLiteral("A meeting") : eventTitle;
    return title + QStringLiteral(" starts in a minute");
}

void MeetingCardController::show(const Content& content, std::optional<double> hideAfterSeconds)
{
    if (m_content && m_panel && m_panel->isVisible() && refuses(m_content->kind, content.kind)) {
        qCDebug(cardLog) << "card kept; refused" << kindName(content.kind);
        return;
    }
    m_hideToken.cancel();
    setContent(content);
    if (!m_panel) {
        m_panel = m_desktop->makePanel(*this);
        if (!m_panel)
            return;
    }
    m_panel->setPanelSize(QSize(panelWidth, panelHeightOf(content.kind)));
    place();
    m_panel->orderFront();
    if (hideAfterSeconds && std::isfinite(*hideAfterSeconds) && *hideAfterSeconds >= 0)
        armHide(*hideAfterSeconds);
}

void MeetingCardController::hide()
{
    m_hideToken.cancel();
    setContent(std::nullopt);
    if (m_panel)
        m_panel->orderOut();
}

void MeetingCardController::setContent(std::optional<Content> content)
{
    if (content == m_content)
        return;
    m_content = std::move(content);
    emit contentChanged();
}

void MeetingCardController::place()
{
    const QSize size(panelWidth, panelHeightOf(m_content ? m_content->kind : Kind::notesOn));
    if (auto origin = placement(m_desktop->frontmostPid(), m_desktop->windows(),
            m_desktop->desktop(), size, m_panel->takenByOthers()))
        m_panel->moveTo(*origin);
}

void MeetingCardController::armHide(double seconds)
{
    m_hideToken = CancelToken();
    [](QPointer<MeetingCardController> self, Clock& clock, CancelToken token,
        double delay) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(delay * 1000)), token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        self->hide();
    }(QPointer(this), m_clock, m_hideToken, seconds);
}

QString MeetingCardController::kindName() const
{
    return m_content ? kindName(m_content->kind) : QString();
}

QString MeetingCardController::text() const
{
    if (!m_content)
        return {};
    return carriesName(m_content->kind) ? shownName(m_content->text) : m_content->text;
}

QString MeetingCardController::warningName() const
{
    return m_content && m_content->warning ? RecordingHealth::rawValue(*m_content->warning)
                                           : QString();
}

QDateTime MeetingCardController::deadline() const
{
    return m_content ? m_content->until : QDateTime();
}

int MeetingCardController::panelHeight() const
{
    return m_content ? panelHeightOf(m_content->kind) : 64;
}

int MeetingCardController::captionsSavingPercent() const
{
    return MeetingCost::captionsSavingPercent(m_clock.now());
}

bool MeetingCardController::notepadShown() const
{
    return m_actions && m_actions->notepadShown();
}

int MeetingCardController::secondsLeft() const
{
    return secondsLeft(m_clock.now(), deadline());
}

void MeetingCardController::postPillAction(const QString& action)
{
    NotificationCenter::defaultCenter().post(RestingPill::actionNotification, action);
}

void MeetingCardController::takeNotes()
{
    if (!m_content)
        return;
    switch (m_content->kind) {
    case Kind::suggestion:
        // The suggestion clears, and that hides its card.
        postPillAction(rawValue(PillAction::startMeetingNotes));
        return;
    case Kind::upcoming:
        hide();
        if (m_actions)
            m_actions->startNotes();
        return;
    case Kind::demo:
        if (!m_actions || m_actions->demoRunning())
            return;
        hide();
        m_actions->startDemo();
        return;
    default:
        return;
    }
}

void MeetingCardController::notNow()
{
    if (!m_content)
        return;
    switch (m_content->kind) {
    case Kind::suggestion:
        postPillAction(rawValue(PillAction::notNow));
        return;
    case Kind::upcoming:
        hide();
        return;
    case Kind::demo:
        if (m_actions)
            m_actions->finishTour();
        if (shows(Kind::demo))
            hide();
        return;
    case Kind::captions:
        SettingsStore().setMeetingCaptions(MeetingCaptionsMode::never);
        hide();
        return;
    default:
        return;
    }
}

void MeetingCardController::muteApp()
{
    if (shows(Kind::suggestion))
        postPillAction(rawValue(PillAction::muteSuggestedApp));
}

void MeetingCardController::dismiss()
{
    hide();
}

void MeetingCardController::openSoundSettings()
{
    SystemSettingsPanes::current()->open(SystemSettingsPanes::Pane::microphone);
}

void MeetingCardController::keepRecording()
{
    if (m_actions)
        m_actions->keepRecording();
}

void MeetingCardController::stopNow()
{
    hide();
    if (m_actions)
        m_actions->stopNotes();
}

void MeetingCardController::useCaptions(bool everyCall)
{
    if (everyCall)
        SettingsStore().setMeetingCaptions(MeetingCaptionsMode::always);
    hide();
    if (m_actions)
        m_actions->turnOnCaptions();
}

void MeetingCardController::addMyNotes()
{
    postPillAction(rawValue(PillAction::openMeetingNotes));
}

void MeetingCardController::announce(const QString& text)
{
    Announcer::current()->announce(text, Announcer::Priority::high);
}

void MeetingCardController::showToolTip(const QString& text, QPointF globalPosition)
{
    // Widgets' tips are windows of their own, so they can reach past the card's panel.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QToolTip::showText(globalPosition.toPoint(), text);
}

void MeetingCardController::hideToolTip()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QToolTip::hideText();
}

} // namespace lumavert
