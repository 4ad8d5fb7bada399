#include "app/dictation/SettingNotices.h"

#include "app/dictation/DictationController.h"
#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace lumavert {

SettingNotices::SettingNotices(DictationController& dictation)
    : QObject(&dictation)
    , m_dictation(dictation)
{
    connect(&dictation, &DictationController::talkKeyListening, this,
        &SettingNotices::announceMigrations);
    connect(&dictation, &DictationController::started, this, [this] {
        QPointer<SettingNotices> self(this);
        // A later turn of the main loop, never inside the posting call.
        NotificationCenter::defaultCenter().observe(
            SettingsStore::autoDegradedName(),
            [self](const QVariant&) {
                postTo(self, [self] {
                    if (self)
                        self->announceToneMatchingOff();
                });
            },
            this);
    });
}

void SettingNotices::announceMigrations()
{
    // Notices the settings migrations left for the first refresh in which the talk key runs.
    const auto announceOnce = [this](const QString& key, const QString& text, double seconds) {
        const auto defaults = UserDefaults::standard();
        if (!defaults->boolean(key).value_or(false))
            return;
        defaults->remove(key);
        m_dictation.queueNotice(text, seconds, std::nullopt);
    };
    announceOnce(QStringLiteral("shouldAnnounceSmartRestored"),
        QStringLiteral(
            "Smart transcription is back on — the model does the formatting itself now."),
        5);
    announceOnce(QStringLiteral("shouldAnnounceExactWords"),
        QStringLiteral(
            "Text now comes out as Exact words. Choose Clean in Settings to drop fillers again."),
        6);
}

void SettingNotices::announceToneMatchingOff()
{
    m_dictation.queueNotice(
        QStringLiteral("Turned off tone matching — the second model kept misfiring. ")
            + (SettingsStore().writingMode() == WritingMode::exact
                    ? QStringLiteral("Re-enable it in Settings → Dictation.")
                    : QStringLiteral("Smart transcription is still on.")),
        5, std::nullopt);
}

} // namespace lumavert
