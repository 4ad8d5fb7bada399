#include "app/pill/RestingPill.h"

#include "app/ui/TalkKeyState.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/RestingPillState.h"

namespace lumavert {

RestingPill::Inputs RestingPill::current(bool meetingRecording, bool meetingCardShown)
{
    const SettingsStore settings;
    Inputs inputs;
    inputs.talkKey = settings.hotkeyKey();
    inputs.writingTrigger = settings.writingToolsTrigger();
    inputs.meetingRecording = meetingRecording;
    inputs.meetingCardShown = meetingCardShown;
    inputs.talkKeyUnavailable = TalkKeyState::shared().unavailable();
    inputs.talkKeyKind = TalkKeyState::shared().kind();
    return inputs;
}

bool RestingPill::shownAtRest(bool meetingRecording)
{
    // The recording's start is the meeting island's to show; here it only has to exist.
    const auto meetingSince
        = meetingRecording ? std::optional<QDateTime>(QDateTime()) : std::nullopt;
    const auto resting
        = RestingPillState::decide(meetingSince, std::nullopt, SettingsStore().showIdleIndicator());
    return resting.kind != RestingPillState::Kind::hidden;
}

RestingPill::RestingPill(
    Clock& clock, InputsReader inputs, bool forceHover, QDateTime quietUntil, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_inputs(std::move(inputs))
    , m_forceHover(forceHover)
    , m_quietUntil(std::move(quietUntil))
{
}

RestingPill::~RestingPill()
{
    // A timer still pending when the view goes has no effect.
    cancel(m_openTask);
    cancel(m_closeTask);
}

QString RestingPill::rawValue(ToolbarItem item)
{
    switch (item) {
    case ToolbarItem::dictate:
        return QStringLiteral("dictate");
    case ToolbarItem::writing:
        return QStringLiteral("writing");
    case ToolbarItem::meeting:
        return QStringLiteral("meeting");
    case ToolbarItem::ask:
        return QStringLiteral("ask");
    }
    return {};
}

std::optional<RestingPill::ToolbarItem> RestingPill::itemFromRaw(const QString& raw)
{
    for (ToolbarItem item : allItems) {
        if (rawValue(item) == raw)
            return item;
    }
    return std::nullopt;
}

QString RestingPill::symbol(ToolbarItem item) const
{
    switch (item) {
    case ToolbarItem::dictate:
        return QStringLiteral("mic.fill");
    case ToolbarItem::writing:
        return QStringLiteral("wand.and.stars");
    case ToolbarItem::meeting:
        return m_inputs().meetingRecording ? QStringLiteral("stop.circle.fill")
                                           : QStringLiteral("record.circle");
    case ToolbarItem::ask:
        return QStringLiteral("bubble.left.and.text.bubble.right");
    }
    return {};
}

QString RestingPill::title(ToolbarItem item) const
{
    const Inputs inputs = m_inputs();
    TalkKeyWords words;
    words.kind = inputs.talkKeyKind;
    words.key = inputs.talkKey;
    words.source = talkKeySource();
    words.unavailable = inputs.talkKeyUnavailable;
    switch (item) {
    case ToolbarItem::dictate:
        return words.dictateTitle();
    case ToolbarItem::writing: {
        // The key as its cap names it, never lowered into "right alt".
        const std::optional<HotkeyKey> tapped = lumavert::key(inputs.writingTrigger);
        if (!tapped || !words.tapsHeard())
            return QStringLiteral("Writing tools");
        return QStringLiteral("Writing tools · double-tap ") + shortName(*tapped);
    }
    case ToolbarItem::meeting:
        return inputs.meetingRecording ? QStringLiteral("Stop meeting notes")
                                       : QStringLiteral("Start meeting notes");
    case ToolbarItem::ask:
        return QStringLiteral("Ask Lumavert")
            + (inputs.askShortcut ? QStringLiteral(" · ") + *inputs.askShortcut : QString());
    }
    return {};
}

QString RestingPill::symbolFor(const QString& raw) const
{
    const auto item = itemFromRaw(raw);
    return item ? symbol(*item) : QString();
}

QString RestingPill::titleFor(const QString& raw) const
{
    const auto item = itemFromRaw(raw);
    return item ? title(*item) : QString();
}

bool RestingPill::hintShown() const
{
    return expanded() && m_hovered && !m_inputs().meetingCardShown;
}

QString RestingPill::hintText() const
{
    return hintShown() ? title(*m_hovered) : QString();
}

QString RestingPill::accessibilityLabel() const
{
    return expanded() ? QStringLiteral("Lumavert toolbar")
                      : QStringLiteral("Start hands-free dictation");
}

void RestingPill::cancel(std::optional<CancelToken>& task)
{
    if (task)
        std::exchange(task, std::nullopt)->cancel();
}

void RestingPill::pointerEntered()
{
    if (m_quietUntil.isValid() && m_clock.now() < m_quietUntil)
        return;
    cancel(m_closeTask);
    if (m_open)
        return;
    cancel(m_openTask);
    m_openTask = CancelToken();
    later(this, m_clock, openDelay, *m_openTask, true);
}

void RestingPill::pointerExited()
{
    cancel(m_openTask);
    cancel(m_closeTask);
    m_closeTask = CancelToken();
    later(this, m_clock, closeDelay, *m_closeTask, false);
}

QCoro::Task<> RestingPill::later(QPointer<RestingPill> self, Clock& clock,
    std::chrono::milliseconds delay, CancelToken token, bool opening)
{
    co_await clock.sleep(delay, token);
    if (token.isCancelled() || !self)
        co_return;
    if (opening) {
        self->m_openTask.reset();
        self->m_open = true;
    } else {
        self->m_closeTask.reset();
        self->m_open = false;
        self->m_hovered.reset();
    }
    emit self->changed();
}

void RestingPill::itemEntered(const QString& raw)
{
    const auto item = itemFromRaw(raw);
    if (!item || m_hovered == item)
        return;
    m_hovered = item;
    emit changed();
}

void RestingPill::itemExited(const QString& raw)
{
    // Moving straight to the next button never leaves the hover empty.
    if (!m_hovered || itemFromRaw(raw) != m_hovered)
        return;
    m_hovered.reset();
    emit changed();
}

void RestingPill::barClicked()
{
    if (!expanded())
        NotificationCenter::defaultCenter().post(dotNotification);
}

void RestingPill::accessibilityActivated()
{
    NotificationCenter::defaultCenter().post(dotNotification);
}

void RestingPill::itemClicked(const QString& raw)
{
    if (const auto item = itemFromRaw(raw))
        NotificationCenter::defaultCenter().post(toolbarNotification, rawValue(*item));
}

} // namespace lumavert
