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
        // $LANGUAGE is the desktop's ordered list; Qt reads only part of it.
        QStringList languages = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
        languages.append(QLocale::system().uiLanguages());
        return languages;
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

QStringList UserLanguages::suggested() const
{
    return LanguageTags::suggestedLanguages(preferred(), recent());
}

std::shared_ptr<UserLanguages> UserLanguages::system()
{
    return std::make_shared<SystemLanguages>();
}

} // namespace lumavert
