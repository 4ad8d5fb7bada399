#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// Pages of the desktop's own settings that the application sends the user to.
class SystemSettingsPanes
{
public:
    enum class Pane { microphone, accessibility, calendars, screenCapture, keyboard };

    virtual ~SystemSettingsPanes() = default;

    // Whether this desktop has a page for `pane` that can be opened.
    virtual bool canOpen(Pane pane) = 0;
    // Opens the page; false when there is none or it could not be started.
    virtual bool open(Pane pane) = 0;

    static QString rawValue(Pane pane);

    // The process's backend, installed at start-up; one that opens nothing until then.
    static std::shared_ptr<SystemSettingsPanes> current();
    static void install(std::shared_ptr<SystemSettingsPanes> panes);
};

} // namespace lumavert
