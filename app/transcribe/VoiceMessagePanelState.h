#pragma once

#include "app/meetings/ImportQueue.h"
#include "core/meetings/Meeting.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace lumavert {

// One piece of model work the panel shows: a translation, the summary.
struct PanelWork
{
    enum class Case { idle, working, done, failed };
    Case state = Case::idle;
    // The text when done, the sentence when failed.
    QString text;
    bool operator==(const PanelWork&) const = default;
};

struct PanelReply
{
    enum class Case { idle, listening, writing, done, failed };
    Case state = Case::idle;
    // The reply when done, the sentence when failed.
    QString text;
    bool operator==(const PanelReply&) const = default;
};

struct PanelMessage
{
    Meeting meeting;
    // What copying the message gives: its transcript as the rest of the app words it.
    QString messageText;
    // Where a translation of this message goes unless the user picks a language.
    QString defaultTarget;
    bool operator==(const PanelMessage&) const = default;
};

// Everything the voice-message panel shows, as the voice-message controller, the import queue
// and the settings hold it at one moment.
struct VoiceMessagePanelState
{
    std::vector<PanelMessage> messages;
    QHash<QUuid, ImportQueue::Stage> stages;
    std::optional<QUuid> playing;
    bool showingTranslation = false;
    QHash<QUuid, PanelWork> translations;
    QString translationTarget = QStringLiteral("en-US");
    PanelWork summary;
    QString replyInstruction;
    PanelReply reply;
    // The tag the reply is written in.
    QString replyLanguage = QStringLiteral("en-US");
    std::optional<QString> replyTargetName;
    // An image source for the target application's icon; empty when it has none.
    QString replyTargetIcon;
    // The user's languages first, as the writing tools suggest them.
    QStringList suggestedLanguages;
    // Whether the offer to open voice notes with the app may show at all.
    bool offerDefault = false;
    bool operator==(const VoiceMessagePanelState&) const = default;
};

} // namespace lumavert
