#include "app/transcribe/UserLanguages.h"

#include "app/writing/WritingToolsModel.h"
#include "core/meetings/LanguageTags.h"
#include "platform/UserDefaults.h"

#include <QLocale>

namespace lumavert {

namespace {

constexpr int recentLimit = 4;

class SystemLanguages final : public UserLanguages
{
public:
    QStringList preferred() const override
    {
        return preferredOf(qEnvironmentVariable("LANGUAGE"), QLocale::system());
    }

    QStringList recent() const override
    {
        return UserDefaults::standard()
            ->stringArray(WritingToolsModel::recentLanguagesKey)
            .value_or(QStringList {});
    }

    void remember(const QString& tag) override
    {
        QStringList list = recent();
        list.removeAll(tag);
        list.prepend(tag);
        UserDefaults::standard()->set(
            WritingToolsModel::recentLanguagesKey, QStringList(list.mid(0, recentLimit)));
    }
};

} // namespace

QStringList UserLanguages::preferredOf(const QString& languageVariable, const QLocale& locale)
{
    // $LANGUAGE is the desktop's ordered list; Qt reads only part of it.
    QStringList languages = languageVariable.split(u':', Qt::SkipEmptyParts);
    languages.removeAll(QStringLiteral("C"));
    languages.removeAll(QStringLiteral("POSIX"));
    // Qt names the C locale's language "C", which no language tag matches: every English
    // message would read as foreign and be put into the first other suggestion.
    if (locale.language() == QLocale::C)
        languages.append(QStringLiteral("en-US"));
    else
        languages.append(locale.uiLanguages());
    return languages;
}

QStringList UserLanguages::suggested() const
{
    return LanguageTags::suggestedLanguages(preferred(), recent());
}

std::shared_ptr<UserLanguages> UserLanguages::system()
{
    return std::make_shared<SystemLanguages>();
}

} // namespace lumavert
