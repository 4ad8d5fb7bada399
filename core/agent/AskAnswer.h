#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace lumavert {

// One earlier turn of an Ask conversation.
struct AskTurn
{
    enum class Role { user, model };
    static QString rawValue(Role role);
    static std::optional<Role> roleFromRaw(const QString& raw);

    Role role = Role::user;
    QString text;

    bool operator==(const AskTurn&) const = default;
};

// An answer as the user reads it, with the web sources it rests on.
struct AskAnswer
{
    struct Source
    {
        QString title;
        QUrl url;
        bool operator==(const Source&) const = default;
    };

    QString text;
    std::vector<Source> sources;
    QStringList searchQueries;
    std::optional<QString> suggestionsHTML;
    // The model marked the reply as paste-ready text.
    bool written = false;
    std::optional<QString> heading;

    bool searched() const { return !searchQueries.isEmpty() || suggestionsHTML.has_value(); }

    bool operator==(const AskAnswer&) const = default;
};

size_t qHash(const AskAnswer::Source& source, size_t seed = 0);

} // namespace lumavert
