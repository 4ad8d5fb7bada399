#include "core/meetings/CallMarkers.h"
#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace lumavert {
namespace {

constexpr int maxEntries = 12;
constexpr int maxTokenLength = 80;
constexpr int maxTextLength = 40;

// Reads the members of one object; the first missing or mistyped one spoils the reading.
class Reader
{
public:
    explicit Reader(QJsonObject object)
        : m_object(std::move(object))
    {
    }
    bool ok() const { return m_ok; }

    QStringList list(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isArray())
            return fail<QStringList>();
        return strings(value.toArray());
    }
    std::optional<QStringList> optionalList(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return std::nullopt;
        return list(key);
    }
    QString text(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isString())
            return fail<QString>();
        return value.toString();
    }
    QJsonObject object(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isObject())
            return fail<QJsonObject>();
        return value.toObject();
    }

private:
    template<typename T> T fail()
    {
        m_ok = false;
        return {};
    }
    QStringList strings(const QJsonArray& array)
    {
        QStringList found;
        for (const auto& entry : array) {
            if (!entry.isString())
                return fail<QStringList>();
            found.append(entry.toString());
        }
        return found;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

bool tokensPass(const QStringList& list)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_.\\-]+$"));
    if (list.size() > maxEntries)
        return false;
    return std::all_of(list.cbegin(), list.cend(), [](const QString& entry) {
        return entry.size() <= maxTokenLength && token.match(entry).hasMatch();
    });
}

bool textsPass(const QStringList& list)
{
    if (list.size() > maxEntries)
        return false;
    return std::all_of(list.cbegin(), list.cend(), [](const QString& entry) {
        if (entry.isEmpty() || Text::graphemeCount(entry) > maxTextLength)
            return false;
        for (const QString& character : Text::graphemes(entry)) {
            const char32_t first = character.toUcs4().value(0);
            if ((first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028
                || first == 0x2029)
                return false;
        }
        return true;
    });
}

QJsonArray array(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

const CallMarkers& CallMarkers::builtIn()
{
    static const CallMarkers markers {
        2,
        Meet {
            { "oZRSLe" },
            { "XEazBc" },
            { "kssMZb" },
            { "FTMc0c" },
            { "caption", "subtitle", QStringLiteral("زیرنویس") },
            { "nMcdL" },
            { "NWpY1d", "KcIKyf", "zs7s8d" },
            { "ygicle", "bh44bd", "iTTPOb" },
            "closed_caption_off",
            "closed_caption",
            defaultCaptionsUnavailable(),
        },
        Teams {
            { "vdi-frame-occlusion" },
            { "bkg_" },
            { "Context menu" },
            { "Myself video" },
            { "muted" },
            { "Live Captions" },
            { "fui-ChatMessageCompact__body" },
        },
        Zoom {
            { "zm.meeting.window.main" },
            { "audio muted" },
            { "Talking:" },
            { ", Speaking", ", speaking" },
            { "Closed caption subtitles" },
            { "speaker-bar-container__video-frame", "speaker-active-container__video-frame" },
            { "speaker-bar-container__video-frame--active" },
            { "live-transcription-subtitle__box" },
        },
        Slack {
            { "p-huddle_peer_tile" },
            { "p-huddle_peer_tile__overlay--active_speaker" },
        },
    };
    return markers;
}

QStringList CallMarkers::defaultCaptionsUnavailable()
{
    return { QStringLiteral("captions are temporarily unavailable") };
}

std::optional<CallMarkers> CallMarkers::validated(const QByteArray& document)
{
    if (document.size() >= maxBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    auto markers = fromJson(parsed.object());
    if (!markers)
        return std::nullopt;
    const auto& m = *markers;
    const std::vector<QStringList> tokens { m.meet.tile, m.meet.nameLabel, m.meet.speaking,
        m.meet.muted, m.meet.captionBlock, m.meet.captionName, m.meet.captionText,
        { m.meet.captionsOffIcon, m.meet.captionsOnIcon }, m.teams.speaking,
        m.teams.tileBackgroundPrefix, m.teams.captionLine, m.zoom.meetingWindow, m.zoom.webTile,
        m.zoom.webSpeaking, m.zoom.webCaption, m.slack.tile, m.slack.speaking };
    const std::vector<QStringList> texts { m.teams.tileLabel, m.teams.selfLabel, m.teams.mutedWord,
        m.teams.captionRegion, m.meet.captionRegion,
        m.meet.captionsUnavailable.value_or(QStringList {}), m.zoom.mutedWords,
        m.zoom.talkingPrefix, m.zoom.speakingSuffix, m.zoom.captionTable };
    if (!std::all_of(tokens.cbegin(), tokens.cend(), tokensPass)
        || !std::all_of(texts.cbegin(), texts.cend(), textsPass))
        return std::nullopt;
    return markers;
}

std::optional<CallMarkers> CallMarkers::fromJson(const QJsonObject& object)
{
    Reader top(object);
    CallMarkers m;
    const QJsonValue version = object.value(QStringLiteral("version"));
    // An integer, written as a JSON number without a fraction.
    if (!version.isDouble() || version.toDouble() != double(version.toInt()))
        return std::nullopt;
    m.version = version.toInt();

    Reader meet(top.object("meet"));
    m.meet = Meet { meet.list("tile"), meet.list("nameLabel"), meet.list("speaking"),
        meet.list("muted"), meet.list("captionRegion"), meet.list("captionBlock"),
        meet.list("captionName"), meet.list("captionText"), meet.text("captionsOffIcon"),
        meet.text("captionsOnIcon"), meet.optionalList("captionsUnavailable") };
    Reader teams(top.object("teams"));
    m.teams = Teams { teams.list("speaking"), teams.list("tileBackgroundPrefix"),
        teams.list("tileLabel"), teams.list("selfLabel"), teams.list("mutedWord"),
        teams.list("captionRegion"), teams.list("captionLine") };
    Reader zoom(top.object("zoom"));
    m.zoom = Zoom { zoom.list("meetingWindow"), zoom.list("mutedWords"), zoom.list("talkingPrefix"),
        zoom.list("speakingSuffix"), zoom.list("captionTable"), zoom.list("webTile"),
        zoom.list("webSpeaking"), zoom.list("webCaption") };
    Reader slack(top.object("slack"));
    m.slack = Slack { slack.list("tile"), slack.list("speaking") };

    if (!top.ok() || !meet.ok() || !teams.ok() || !zoom.ok() || !slack.ok())
        return std::nullopt;
    return m;
}

QJsonObject CallMarkers::toJson() const
{
    QJsonObject meetObject { { "tile", array(meet.tile) }, { "nameLabel", array(meet.nameLabel) },
        { "speaking", array(meet.speaking) }, { "muted", array(meet.muted) },
        { "captionRegion", array(meet.captionRegion) },
        { "captionBlock", array(meet.captionBlock) }, { "captionName", array(meet.captionName) },
        { "captionText", array(meet.captionText) }, { "captionsOffIcon", meet.captionsOffIcon },
        { "captionsOnIcon", meet.captionsOnIcon } };
    if (meet.captionsUnavailable)
        meetObject.insert(QStringLiteral("captionsUnavailable"), array(*meet.captionsUnavailable));
    return {
        { "version", version },
        { "meet", meetObject },
        { "teams",
            QJsonObject { { "speaking", array(teams.speaking) },
                { "tileBackgroundPrefix", array(teams.tileBackgroundPrefix) },
                { "tileLabel", array(teams.tileLabel) }, { "selfLabel", array(teams.selfLabel) },
                { "mutedWord", array(teams.mutedWord) },
                { "captionRegion", array(teams.captionRegion) },
                { "captionLine", array(teams.captionLine) } } },
        { "zoom",
            QJsonObject { { "meetingWindow", array(zoom.meetingWindow) },
                { "mutedWords", array(zoom.mutedWords) },
                { "talkingPrefix", array(zoom.talkingPrefix) },
                { "speakingSuffix", array(zoom.speakingSuffix) },
                { "captionTable", array(zoom.captionTable) }, { "webTile", array(zoom.webTile) },
                { "webSpeaking", array(zoom.webSpeaking) },
                { "webCaption", array(zoom.webCaption) } } },
        { "slack",
            QJsonObject { { "speaking", array(slack.speaking) }, { "tile", array(slack.tile) } } },
    };
}

} // namespace lumavert
