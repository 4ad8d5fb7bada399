#pragma once

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

// What the voice agent did for one session, kept as "agent.json" beside its record.
struct AgentActivity
{
    enum class Kind {
        answerScreen,
        answerWeb,
        answerNotes,
        edit,
        write,
        reply,
        command,
        shownInWindow,
        failed,
    };

    struct Turn
    {
        QString question;
        QString answer;

        bool operator==(const Turn&) const = default;
    };

    static inline const QString fileName = QStringLiteral("agent.json");
    static constexpr int maxPointedLength = 2000; // characters
    static constexpr int maxEditLength = 8000; // characters

    Kind kind = Kind::failed;
    QString spoken;
    std::optional<QString> app;
    std::optional<QString> pointed;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> repliedTo;
    std::optional<QString> note;
    QStringList sources;
    std::vector<Turn> turns;

    AgentActivity() = default;
    AgentActivity(
        Kind kind, const QString& spoken, const std::optional<QString>& app = std::nullopt)
        : kind(kind)
        , spoken(spoken)
        , app(app)
    {
    }

    bool operator==(const AgentActivity&) const = default;

    QJsonObject toJson() const;
    static Json::Result<AgentActivity> fromJson(const QJsonObject& object);

    // Nothing when the file is missing or does not decode.
    static std::optional<AgentActivity> read(const QString& sessionFolder);
    // Cuts the long texts to their limits and replaces the file atomically; nothing happens
    // when the folder is gone. Errors are swallowed: the old file stays whole.
    static void write(const AgentActivity& activity, const QString& sessionFolder);
    // Reads, changes and writes back the file under the folder's lock, so two updates never
    // undo each other; a missing or unreadable file is left as it is.
    static void update(
        const QString& sessionFolder, const std::function<void(AgentActivity&)>& change);

    // The headline of the history entry.
    static QString summary(const AgentActivity& activity);
    static bool isAgentEntry(const std::optional<QString>& errorCode);

    static QString toRaw(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);
};

} // namespace lumavert
