#pragma once

#include "app/news/MeetingValues.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumavert {

// The meeting card beside the pill.
class MeetingCardShowing
{
public:
    struct Content
    {
        enum class Kind { suggestion, upcoming, warning, ending, captions, tip, demo, notesOn };

        Kind kind = Kind::notesOn;
        // The call's name of a suggestion, the event's title of an upcoming card.
        QString text;
        std::optional<RecordingHealth::Warning> warning;
        // The end of the countdown of an ending card.
        QDateTime until;

        bool operator==(const Content&) const = default;

        static Content make(Kind kind, QString text = {})
        {
            Content content;
            content.kind = kind;
            content.text = std::move(text);
            return content;
        }
        static Content suggestion(QString name) { return make(Kind::suggestion, std::move(name)); }
        static Content upcoming(QString title) { return make(Kind::upcoming, std::move(title)); }
        static Content warningCard(RecordingHealth::Warning warning)
        {
            Content content = make(Kind::warning);
            content.warning = warning;
            return content;
        }
        static Content ending(QDateTime until)
        {
            Content content = make(Kind::ending);
            content.until = std::move(until);
            return content;
        }
        static Content notesOn() { return make(Kind::notesOn); }
    };

    virtual ~MeetingCardShowing() = default;

    virtual std::optional<Content> content() const = 0;
    // The card's own rules may keep a warning or ending card in place of a new one.
    virtual void show(const Content& content, std::optional<double> hideAfterSeconds) = 0;
    virtual void hide() = 0;

    bool shows(Content::Kind kind) const
    {
        const auto shown = content();
        return shown && shown->kind == kind;
    }
};

} // namespace lumavert
