#include "core/history/AgentActivity.h"
#include "base/SaveFile.h"

#include "base/Text.h"
#include "core/foundation/FileLayout.h"
#include "core/history/JsonStrict.h"
#include "core/history/SessionFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <array>
#include <utility>

namespace lumavert {
namespace {

using Kind = AgentActivity::Kind;

constexpr std::array<std::pair<Kind, const char*>, 9> kindNames { {
    { Kind::answerScreen, "answerScreen" },
    { Kind::answerWeb, "answerWeb" },
    { Kind::answerNotes, "answerNotes" },
    { Kind::edit, "edit" },
    { Kind::write, "write" },
    { Kind::reply, "reply" },
    { Kind::command, "command" },
    { Kind::shownInWindow, "shownInWindow" },
    { Kind::failed, "failed" },
} };

void cut(std::optional<QString>& text, int limit)
{
    if (text)
        *text = Text::graphemePrefix(*text, limit);
}

} // namespace

QString AgentActivity::toRaw(Kind kind)
{
    for (const auto& [value, name] : kindNames) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<AgentActivity::Kind> AgentActivity::kindFromRaw(const QString& raw)
{
    for (const auto& [value, name] : kindNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QJsonObject AgentActivity::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), toRaw(kind));
    o.insert(QStringLiteral("spoken"), spoken);
    Json::put(o, QStringLiteral("app"), app);
    Json::put(o, QStringLiteral("pointed"), pointed);
    Json::put(o, QStringLiteral("before"), before);
    Json::put(o, QStringLiteral("after"), after);
    Json::put(o, QStringLiteral("repliedTo"), repliedTo);
    Json::put(o, QStringLiteral("note"), note);
    o.insert(QStringLiteral("sources"), QJsonArray::fromStringList(sources));
    QJsonArray turnArray;
    for (const Turn& turn : turns)
        turnArray.append(QJsonObject { { QStringLiteral("question"), turn.question },
            { QStringLiteral("answer"), turn.answer } });
    o.insert(QStringLiteral("turns"), turnArray);
    return o;
}

Json::Result<AgentActivity> AgentActivity::fromJson(const QJsonObject& o)
{
    auto kind = Json::strictEnum<Kind>(o, QStringLiteral("kind"), &AgentActivity::kindFromRaw);
    if (!kind)
        return tl::make_unexpected(kind.error());
    AgentActivity activity;
    activity.kind = *kind;
    JsonStrict::Reader r(o);
    r.required(QStringLiteral("spoken"), activity.spoken);
    r.optional(QStringLiteral("app"), activity.app);
    r.optional(QStringLiteral("pointed"), activity.pointed);
    r.optional(QStringLiteral("before"), activity.before);
    r.optional(QStringLiteral("after"), activity.after);
    r.optional(QStringLiteral("repliedTo"), activity.repliedTo);
    r.optional(QStringLiteral("note"), activity.note);
    if (r.error)
        return tl::make_unexpected(*r.error);

    auto sources = Json::requiredArray(o, QStringLiteral("sources"));
    if (!sources)
        return tl::make_unexpected(sources.error());
    for (const QJsonValue& source : *sources) {
        if (!source.isString())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("sources"), QStringLiteral("wrong type") });
        activity.sources << source.toString();
    }
    auto turns = Json::requiredArray(o, QStringLiteral("turns"));
    if (!turns)
        return tl::make_unexpected(turns.error());
    for (const QJsonValue& value : *turns) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("turns"), QStringLiteral("wrong type") });
        Turn turn;
        JsonStrict::Reader t(value.toObject());
        t.required(QStringLiteral("question"), turn.question);
        t.required(QStringLiteral("answer"), turn.answer);
        if (t.error)
            return tl::make_unexpected(*t.error);
        activity.turns.push_back(turn);
    }
    return activity;
}

std::optional<AgentActivity> AgentActivity::read(const QString& sessionFolder)
{
    QFile file(QDir(sessionFolder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto activity = fromJson(document.object());
    if (!activity)
        return std::nullopt;
    return *activity;
}

void AgentActivity::write(const AgentActivity& activity, const QString& sessionFolder)
{
    AgentActivity copy = activity;
    cut(copy.pointed, maxPointedLength);
    cut(copy.before, maxEditLength);
    cut(copy.after, maxEditLength);
    if (!QFileInfo::exists(sessionFolder))
        return;
    const QByteArray bytes = QJsonDocument(copy.toJson()).toJson(QJsonDocument::Compact);
    QSaveFile file(QDir(sessionFolder).filePath(fileName));
    if (openToSave(file) && FileLayout::makePrivate(file) && file.write(bytes) == bytes.size())
        file.commit();
}

void AgentActivity::update(
    const QString& sessionFolder, const std::function<void(AgentActivity&)>& change)
{
    SessionFolderLock lock(sessionFolder);
    std::optional<AgentActivity> activity = read(sessionFolder);
    if (!activity)
        return;
    change(*activity);
    write(*activity, sessionFolder);
}

QString AgentActivity::summary(const AgentActivity& activity)
{
    switch (activity.kind) {
    case Kind::answerScreen:
        return QStringLiteral("Answered from your screen");
    case Kind::answerWeb:
        return QStringLiteral("Answered from the web");
    case Kind::answerNotes:
        return QStringLiteral("Answered from your notes");
    case Kind::edit:
        if (activity.before && activity.after
            && activity.before->trimmed() == activity.after->trimmed())
            return QStringLiteral("No change needed");
        return QStringLiteral("Edited your text");
    case Kind::write:
        return QStringLiteral("Wrote for you");
    case Kind::reply:
        return activity.repliedTo ? QStringLiteral("Replied to ") + *activity.repliedTo
                                  : QStringLiteral("Wrote a reply");
    case Kind::command:
        return QStringLiteral("Wrote a terminal command");
    case Kind::shownInWindow:
        return QStringLiteral("Wrote it in the answer window");
    case Kind::failed:
        return QStringLiteral("Couldn't do it");
    }
    return {};
}

bool AgentActivity::isAgentEntry(const std::optional<QString>& errorCode)
{
    return errorCode.value_or(QString()).startsWith(QStringLiteral("agent"));
}

} // namespace lumavert
