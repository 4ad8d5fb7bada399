#pragma once

#include <QObject>

namespace lumavert {

class DictationController;

// The notices settings leave for the user, shown in the controller's pill once no dictation
// runs: what the settings migrations changed, once the talk key first listens, and tone
// matching turned off after it kept misfiring.
// Main thread; ends with its controller.
class SettingNotices final : public QObject
{
    Q_OBJECT

public:
    explicit SettingNotices(DictationController& dictation);

private:
    void announceMigrations();
    void announceToneMatchingOff();

    DictationController& m_dictation;
};

} // namespace lumavert
