#pragma once

#include <QString>

#include <memory>

namespace lumavert {

// Spoken notices for screen-reader users, about something that came on screen by itself.
class Announcer
{
public:
    enum class Priority { low, medium, high };

    virtual ~Announcer() = default;

    virtual void announce(const QString& text, Priority priority) = 0;

    // The process's backend, installed at start-up; one that says nothing until then.
    static std::shared_ptr<Announcer> current();
    static void install(std::shared_ptr<Announcer> announcer);
};

} // namespace lumavert
