#include "app/meetings/ControllerNotepadSource.h"

#include "app/meetings/MeetingController.h"
#include "app/writing/WritingToolsModel.h"
#include "core/foundation/KeychainStore.h"
#include "platform/UserDefaults.h"

#include <QLocale>

namespace lumavert {

ControllerNotepadSource::ControllerNotepadSource(MeetingController& controller, QObject* parent)
    : MeetingNotepadSource(parent)
    , m_controller(controller)
{
    const auto relay = [this] { emit changed(); };
    connect(&controller, &MeetingController::phaseChanged, this, relay);
    connect(&controller, &MeetingController::meetingsChanged, this, relay);
    connect(&controller, &MeetingController::liveChanged, this, relay);
    connect(&controller, &MeetingController::livePiecesChanged, this, relay);
    connect(&controller, &MeetingController::livePausedChanged, this, relay);
    connect(&controller, &MeetingController::reviewingChanged, this, relay);
    connect(&controller, &MeetingController::lastMeetingIDChanged, this, relay);
    connect(&controller, &MeetingController::demoChanged, this, relay);
    LiveTranslator& translator = controller.translator();
    connect(&translator, &LiveTranslator::statusChanged, this, relay);
    connect(&translator, &LiveTranslator::transcriptChanged, this, relay);
    connect(&translator, &LiveTranslator::targetChanged, this, relay);
}

bool ControllerNotepadSource::recording() const
{
    return m_controller.recording();
}

std::optional<QDateTime> ControllerNotepadSource::recordingSince() const
{
    return m_controller.recordingSince();
}

std::optional<QUuid> ControllerNotepadSource::shownMeetingID() const
{
    if (const auto id = m_controller.recordingID())
        return id;
    return m_controller.lastMeetingID();
}

std::optional<Meeting> ControllerNotepadSource::shownMeeting() const
{
    const auto id = shownMeetingID();
    if (!id)
        return std::nullopt;
    for (const Meeting& meeting : m_controller.meetings())
        if (meeting.id == *id)
            return meeting;
    return std::nullopt;
}

std::vector<Meeting::Segment> ControllerNotepadSource::liveTranscript() const
{
    return m_controller.liveTranscript();
}

std::optional<MeetingLiveCall> ControllerNotepadSource::live() const
{
    return m_controller.live();
}

std::optional<QString> ControllerNotepadSource::livePaused() const
{
    return m_controller.livePaused();
}

bool ControllerNotepadSource::reviewing(const QUuid& meeting) const
{
    return m_controller.reviewing().contains(meeting);
}

bool ControllerNotepadSource::inDemo() const
{
    if (m_controller.demoRunning())
        return true;
    const auto meeting = shownMeeting();
    return meeting && meeting->isDemo.value_or(false);
}

std::optional<TranslatedTranscript> ControllerNotepadSource::savedTranslation(
    const QUuid& meeting) const
{
    return TranslatedTranscript::load(meeting, m_controller.store());
}

TranslateStatus ControllerNotepadSource::translationStatus() const
{
    return m_controller.translator().status();
}

std::optional<TranslatedTranscript> ControllerNotepadSource::translation() const
{
    return m_controller.translator().transcript();
}

std::optional<QString> ControllerNotepadSource::translationTarget() const
{
    return m_controller.translator().target();
}

bool ControllerNotepadSource::hasKey() const
{
    return KeychainStore::apiKey().has_value();
}

QStringList ControllerNotepadSource::suggestedLanguages() const
{
    // The user's own languages first, then the recent ones, then English.
    QStringList tags;
    for (const QString& preferred : QLocale::system().uiLanguages())
        if (const auto supported = WritingToolsModel::supportedLanguage(preferred))
            tags.append(*supported);
    tags.append(UserDefaults::standard()
                    ->stringArray(WritingToolsModel::recentLanguagesKey)
                    .value_or(QStringList {}));
    tags.append(QStringLiteral("en-US"));
    tags.removeDuplicates();
    return tags;
}

void ControllerNotepadSource::startTranslation(const QString& tag)
{
    m_controller.startTranslation(tag);
}

void ControllerNotepadSource::finishTranslation()
{
    m_controller.finishTranslation();
}

void ControllerNotepadSource::processMeeting(const QUuid& meeting)
{
    m_controller.processMeeting(meeting);
}

} // namespace lumavert
