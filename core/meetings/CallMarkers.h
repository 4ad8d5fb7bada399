#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// What the call-window readers look for (class names, identifiers, label words), kept out of
// the readers so that a newer set from the feed can follow a call application's changes.
struct CallMarkers
{
    struct Meet
    {
        QStringList tile;
        QStringList nameLabel;
        QStringList speaking;
        QStringList muted;
        QStringList captionRegion;
        QStringList captionBlock;
        QStringList captionName;
        QStringList captionText;
        QString captionsOffIcon;
        QString captionsOnIcon;
        // Absent: the built-in list serves.
        std::optional<QStringList> captionsUnavailable;
        bool operator==(const Meet&) const = default;
    };

    struct Teams
    {
        QStringList speaking;
        QStringList tileBackgroundPrefix;
        QStringList tileLabel;
        QStringList selfLabel;
        QStringList mutedWord;
        QStringList captionRegion;
        QStringList captionLine;
        bool operator==(const Teams&) const = default;
    };

    struct Zoom
    {
        QStringList meetingWindow;
        QStringList mutedWords;
        QStringList talkingPrefix;
        QStringList speakingSuffix;
        QStringList captionTable;
        QStringList webTile;
        QStringList webSpeaking;
        QStringList webCaption;
        bool operator==(const Zoom&) const = default;
    };

    struct Slack
    {
        QStringList tile;
        QStringList speaking;
        bool operator==(const Slack&) const = default;
    };

    int version = 0;
    Meet meet;
    Teams teams;
    Zoom zoom;
    Slack slack;
    bool operator==(const CallMarkers&) const = default;

    // A document of this size or more is refused unread.
    static constexpr qsizetype maxBytes = 64000;

    static const CallMarkers& builtIn();
    // The Google Meet notice list when the set has none.
    static QStringList defaultCaptionsUnavailable();

    // The set a document holds when it reads whole and every list passes its rule; else none.
    static std::optional<CallMarkers> validated(const QByteArray& document);

    QJsonObject toJson() const;
    static std::optional<CallMarkers> fromJson(const QJsonObject& object);
};

} // namespace lumavert
