#include "app/meetings/CaptionsOffer.h"

#include "app/meetings/MeetingController.h"
#include "app/news/MeetingCardShowing.h"
#include "core/foundation/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

using Kind = MeetingCardShowing::Content::Kind;

CaptionsOffer::CaptionsOffer(Clock& clock, std::shared_ptr<MeetingCardShowing> card,
    std::function<bool()> wanted, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_card(std::move(card))
    , m_wanted(std::move(wanted))
{
}

CaptionsOffer::~CaptionsOffer()
{
    m_lifetime.cancel();
}

void CaptionsOffer::begin(MeetingCallWatch* watch)
{
    m_considered = false;
    m_watch = watch;
    if (!watch)
        return;
    connect(watch, &MeetingCallWatch::captionsUnavailableChecked, this,
        [this](bool unavailable) { answered(unavailable, m_app); });
    connect(watch, &MeetingCallWatch::captionsTurnedOn, this, [this](CaptionsResult result) {
        showResult(result, std::exchange(m_announce, false), m_app);
    });
}

void CaptionsOffer::consider(const QString& app)
{
    if (m_considered)
        return;
    m_considered = true;
    m_app = app;
    [](QPointer<CaptionsOffer> self, Clock& clock, CancelToken lifetime,
        QString named) -> QCoro::Task<void> {
        if (!co_await clock.sleep(std::chrono::milliseconds(qint64(checkSeconds * 1000)), lifetime)
            || !self)
            co_return;
        self->check(named);
    }(QPointer(this), m_clock, m_lifetime, m_app);
}

void CaptionsOffer::check(const QString& app)
{
    if (!m_wanted())
        return;
    const MeetingCaptionsMode mode = SettingsStore {}.meetingCaptions();
    const qint64 asked
        = UserDefaults::standard()->integer(QString::fromLatin1(askedKey)).value_or(0);
    const bool goOn = mode == MeetingCaptionsMode::always
        || (mode == MeetingCaptionsMode::ask && asked < offers);
    if (!goOn || !m_watch)
        return;
    m_app = app;
    m_watch->checkCaptionsUnavailable();
}

void CaptionsOffer::answered(bool unavailable, const QString& app)
{
    if (unavailable || !m_wanted())
        return;
    switch (SettingsStore {}.meetingCaptions()) {
    case MeetingCaptionsMode::always:
        if (m_watch) {
            m_announce = false;
            m_watch->turnOnCaptions();
        }
        break;
    case MeetingCaptionsMode::ask: {
        const auto defaults = UserDefaults::standard();
        const QString key = QString::fromLatin1(askedKey);
        defaults->set(key, defaults->integer(key).value_or(0) + 1);
        if (m_card)
            m_card->show(MeetingCardShowing::Content::make(Kind::captions, app), std::nullopt);
        break;
    }
    case MeetingCaptionsMode::never:
        break;
    }
}

void CaptionsOffer::switchOn()
{
    if (!m_watch)
        return;
    m_announce = true;
    m_watch->turnOnCaptions();
}

void CaptionsOffer::showResult(CaptionsResult result, bool announce, const QString& app)
{
    QString text;
    double seconds = 8;
    switch (result) {
    case CaptionsResult::on:
        if (!announce)
            return;
        text = QStringLiteral("Captions on in %1. Only you see them.").arg(app);
        seconds = 5;
        break;
    case CaptionsResult::unavailable:
        text = QStringLiteral("%1's captions aren't available now. Notes use the audio.").arg(app);
        break;
    case CaptionsResult::failed:
        text = QStringLiteral("Press CC in %1 to use its captions.").arg(app);
        break;
    }
    if (m_card)
        m_card->show(MeetingCardShowing::Content::make(Kind::tip, text), seconds);
}

} // namespace lumavert
