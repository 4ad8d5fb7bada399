#pragma once

#include <QLocale>
#include <QStringList>

#include <memory>

namespace lumavert {

// The user's own languages: the desktop's ordered list and the recently chosen translation
// languages ("writingToolsRecentLanguages"). Main thread.
class UserLanguages
{
public:
    virtual ~UserLanguages() = default;
    // As the desktop gives them ("de-DE", "de_DE.UTF-8", "pt_BR@latin").
    virtual QStringList preferred() const = 0;
    virtual QStringList recent() const = 0;
    // First in the recent list, an older entry of the same tag dropped, at most 4 kept.
    virtual void remember(const QString& tag) = 0;

    // The target languages to offer first (the user's, then the recent ones, then "en-US" and
    // "fa-IR"), each once.
    QStringList suggested() const;
    // Over the system locale, $LANGUAGE and the standard user defaults.
    static std::shared_ptr<UserLanguages> system();
    // The user's own languages, $LANGUAGE (`languageVariable`) first, then the locale's. The C
    // locale, the one a system without a language set runs in, speaks English.
    static QStringList preferredOf(const QString& languageVariable, const QLocale& locale);
};

} // namespace lumavert
