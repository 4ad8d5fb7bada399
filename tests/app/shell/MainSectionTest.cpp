#include "core/foundation/MainSection.h"
#include "app/shell/MainWindowModel.h"
#include "core/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace MainSections;

struct SectionRow
{
    MainSection section;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* selectedSymbol;
    std::optional<char> shortcut;
};

TEST(MainSection, EachSectionHasItsTitleSymbolsAndShortcut)
{
    const SectionRow rows[] = {
        { MainSection::dictation, "dictation", "Dictation", "mic", "mic.fill", '1' },
        { MainSection::drafts, "drafts", "Drafts", "square.and.pencil", "square.and.pencil", '2' },
        { MainSection::meetings, "meetings", "Meetings", "person.2", "person.2.fill", '3' },
        { MainSection::transcribe, "transcribe", "Transcribe", "waveform", "waveform", '4' },
        { MainSection::writingTools, "writingTools", "Writing tools", "wand.and.stars",
            "wand.and.stars", '5' },
        { MainSection::style, "style", "Style", "textformat", "textformat", '6' },
        { MainSection::dictionary, "dictionary", "Dictionary", "character.book.closed",
            "character.book.closed.fill", '7' },
        { MainSection::snippets, "snippets", "Snippets", "text.insert", "text.insert", '8' },
        { MainSection::insights, "insights", "Insights", "chart.bar.xaxis", "chart.bar.xaxis",
            std::nullopt },
    };
    ASSERT_EQ(std::size(rows), kAllMainSections.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SectionRow& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(kAllMainSections[i], row.section);
        EXPECT_EQ(rawValue(row.section), QLatin1String(row.raw));
        EXPECT_EQ(fromRaw(QLatin1String(row.raw)), row.section);
        EXPECT_EQ(title(row.section), QLatin1String(row.title));
        EXPECT_EQ(symbol(row.section), QLatin1String(row.symbol));
        EXPECT_EQ(selectedSymbol(row.section), QLatin1String(row.selectedSymbol));
        const auto key = shortcutKey(row.section);
        EXPECT_EQ(key.has_value(), row.shortcut.has_value());
        if (key && row.shortcut) {
            EXPECT_EQ(*key, QLatin1Char(*row.shortcut));
        }
        EXPECT_EQ(destination(row.section).has_value(), row.section != MainSection::insights);
    }
    EXPECT_EQ(fromRaw(QStringLiteral("Dictation")), std::nullopt);
}

TEST(MainSection, SidebarListsTheDestinationsWithTheHeaderAboveStyle)
{
    const QList<MainSection> expected { MainSection::dictation, MainSection::drafts,
        MainSection::meetings, MainSection::transcribe, MainSection::writingTools,
        MainSection::style, MainSection::dictionary, MainSection::snippets };
    EXPECT_EQ(sidebarSections(), expected);
    EXPECT_EQ(firstPersonalSection(), MainSection::style);

    MainWindowModel model;
    const QVariantList rows = model.sidebarRows();
    ASSERT_EQ(rows.size(), 8);
    int headers = 0;
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("headerAbove")).toBool()) {
            ++headers;
            EXPECT_EQ(map.value(QStringLiteral("raw")).toString(), QStringLiteral("style"));
        }
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(rows.front().toMap().value(QStringLiteral("shortcut")).toString(),
        QStringLiteral("Ctrl+1"));
    EXPECT_EQ(
        rows.back().toMap().value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+8"));
}

TEST(MainSection, FreeWordsNameSections)
{
    const std::pair<const char*, std::optional<MainSection>> cases[] = {
        { "insights", MainSection::insights },
        { "  InSiGhTs\t", MainSection::insights },
        { "history", MainSection::dictation },
        { "home", MainSection::dictation },
        { "Dictation", MainSection::dictation },
        { "words", MainSection::dictionary },
        { "voice-messages", MainSection::transcribe },
        { "tools", MainSection::writingTools },
        { "insight", std::nullopt },
        { "settings", std::nullopt },
        { "", std::nullopt },
        { "in sights", std::nullopt },
    };
    for (const auto& [word, section] : cases)
        EXPECT_EQ(named(QString::fromUtf8(word)), section) << word;
}

TEST(MainSection, PostedWordsOpenSectionsOrTheSettings)
{
    const std::pair<QVariant, OpenRequest> cases[] = {
        { QStringLiteral("settings"), OpenSettings { std::nullopt } },
        { QStringLiteral("Settings:Shortcuts"), OpenSettings { QStringLiteral("Shortcuts") } },
        { QStringLiteral("SETTINGS:general"), OpenSettings { QStringLiteral("general") } },
        { QStringLiteral("settings:"), OpenSettings { std::nullopt } },
        { QStringLiteral("settingsfoo"), OpenSettings { std::nullopt } },
        { QStringLiteral("settings:a:b"), OpenSettings { QStringLiteral("a:b") } },
        { QStringLiteral(" insights "), ShowSection { MainSection::insights } },
        { QStringLiteral("meetings"), ShowSection { MainSection::meetings } },
        { QStringLiteral("nowhere"), Ignore {} },
        { QVariant(3), Ignore {} },
        { QVariant(), Ignore {} },
    };
    for (const auto& [object, request] : cases)
        EXPECT_EQ(openRequest(object), request) << object.toString().toStdString();
}

TEST(MainWindowModel, ActsOnPostedSectionsAndSettings)
{
    MainWindowModel model;
    std::vector<std::optional<QString>> anchors;
    int shows = 0;
    QObject::connect(&model, &MainWindowModel::settingsRequested,
        [&](const std::optional<QString>& anchor) { anchors.push_back(anchor); });
    QObject::connect(&model, &MainWindowModel::showRequested, [&] { ++shows; });

    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(openSectionName), QStringLiteral("Insights"));
    EXPECT_EQ(model.selection(), MainSection::insights);
    EXPECT_EQ(model.title(), QStringLiteral("Insights"));
    EXPECT_EQ(shows, 1);

    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(openSectionName), QStringLiteral("settings:shortcuts"));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(openSectionName), QVariant(7));
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(openSectionName), QStringLiteral("elsewhere"));
    EXPECT_EQ(model.selection(), MainSection::insights);
    EXPECT_EQ(shows, 1);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.front(), QStringLiteral("shortcuts"));

    model.openSettings();
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(anchors.back(), std::nullopt);
}

TEST(MainWindowModel, UnsetActionsDoNothingAndAGoneModelHearsNothing)
{
    auto model = std::make_unique<MainWindowModel>();
    model->openSettings(QStringLiteral("shortcuts"));
    model->showSetup();
    model->openUpdate();
    model->select(QStringLiteral("bogus"));
    EXPECT_EQ(model->selection(), MainSection::dictation);
    model.reset();
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(openSectionName), QStringLiteral("drafts"));
}

} // namespace
} // namespace lumavert
