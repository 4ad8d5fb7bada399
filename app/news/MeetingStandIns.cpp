#include "app/news/MeetingStandIns.h"

namespace lumavert {

StandInMeetingCard::StandInMeetingCard()
{
    m_hideTimer.setSingleShot(true);
    QObject::connect(&m_hideTimer, &QTimer::timeout, [this] { m_content.reset(); });
}

bool StandInMeetingCard::keeps(const std::optional<Content>& shown, Content::Kind incoming)
{
    using Kind = Content::Kind;
    if (!shown)
        return false;
    if (incoming == Kind::tip || incoming == Kind::notesOn)
        return true;
    const bool urgent = shown->kind == Kind::warning || shown->kind == Kind::ending;
    return urgent
        && (incoming == Kind::suggestion || incoming == Kind::upcoming || incoming == Kind::captions
            || incoming == Kind::demo);
}

void StandInMeetingCard::show(const Content& content, std::optional<double> hideAfterSeconds)
{
    if (keeps(m_content, content.kind))
        return;
    m_hideTimer.stop();
    m_content = content;
    if (hideAfterSeconds)
        m_hideTimer.start(int(*hideAfterSeconds * 1000));
}

void StandInMeetingCard::hide()
{
    m_hideTimer.stop();
    m_content.reset();
}

} // namespace lumavert
