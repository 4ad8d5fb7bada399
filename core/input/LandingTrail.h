#pragma once

#include "core/input/UserActivity.h"
#include "platform/Accessibility.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace lumavert {

// What this system typed last and where. A field whose text can't be read (GTK 4, terminals,
// some editors) still has what was typed last just before its caret, as long as the user has
// pressed no key and clicked nowhere that reached it since: the next text is spaced and fitted
// after it.
class LandingTrail
{
public:
    // Where text landed: the application, its active window and its focused element, each
    // when known.
    struct Place
    {
        qint32 pid = 0;
        std::optional<quint64> window;
        std::optional<Accessibility::Element> element;
        bool operator==(const Place&) const = default;
    };

    // Without the user's activity nothing is ever known to be still in place.
    explicit LandingTrail(std::shared_ptr<UserActivity> activity);

    void note(const Place& place, const QString& text);
    // The text typed last at `place`, when nothing of the user's came between.
    std::optional<QString> lastAt(const Place& place) const;
    void forget();

private:
    struct Landed
    {
        Place place;
        QString text;
        UserActivity::Count count;
    };

    std::shared_ptr<UserActivity> m_activity;
    mutable std::mutex m_mutex;
    std::optional<Landed> m_last;
};

} // namespace lumavert
