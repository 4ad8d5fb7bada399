#pragma once

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// One request that left the computer, with what went with it.
struct SentItem
{
    enum class Kind { audioStream, audioUpload, text };

    Kind kind = Kind::text;
    QString host;
    QString model;
    QString purpose;
    int times = 1;
    int vocabularyTerms = 0;
    int windowNames = 0;
    int spellingPairs = 0;
    int textWords = 0;
    int selectionWords = 0;
    bool appIdentifier = false;
    bool signedIn = false;
    std::optional<bool> searched;
    std::optional<QStringList> hints;
    std::optional<QStringList> hintSources;
    std::optional<int> screenChars;
    std::optional<bool> windowTitle;
    std::optional<int> screenshots;

    SentItem() = default;
    SentItem(Kind kind, QString host, QString model, QString purpose)
        : kind(kind)
        , host(std::move(host))
        , model(std::move(model))
        , purpose(std::move(purpose))
    {
    }

    bool operator==(const SentItem&) const = default;
    // The merge test: equal once both counts of sending are set aside.
    bool equalIgnoringTimes(const SentItem& other) const;

    QJsonObject toJson() const;
    // Strict: every non-optional key must be there and `kind` must be known.
    static Json::Result<SentItem> fromJson(const QJsonObject& object);

    static QString toRaw(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);
};

} // namespace lumavert
