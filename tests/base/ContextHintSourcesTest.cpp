#include "base/ContextHints.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::ContextHints;

namespace {

QStringList termsOf(const std::vector<Hint>& hints)
{
    QStringList terms;
    for (const Hint& hint : hints)
        terms.append(hint.term);
    return terms;
}

} // namespace

TEST(ContextHintSources, RawValuesAndLabelsRoundTrip)
{
    for (Source source :
        { Source::field, Source::window, Source::calendar, Source::code, Source::title })
        EXPECT_EQ(sourceFromRawValue(rawValue(source)), source);
    EXPECT_EQ(rawValue(Source::calendar), QStringLiteral("calendar"));
    EXPECT_EQ(sourceFromRawValue(QStringLiteral("Field")), std::nullopt);
    EXPECT_EQ(label(Source::field), QStringLiteral("what you're writing"));
    EXPECT_EQ(label(Source::code), QStringLiteral("the open project"));
}

TEST(ContextHintSources, PasswordManagersAreNeverReadWhateverTheSpelling)
{
    const char* privateIDs[] = { "com.agilebits.onepassword7", "org.keepassxc.KeePassXC",
        "org.keepassxc.keepassxc.desktop", "KeePassXC", "1Password", "bitwarden",
        "org.gnome.seahorse.Application", "Seahorse", "kwalletmanager5", "org.kde.kwalletmanager5",
        "enpass", "COM.BITWARDEN.DESKTOP", "com.bitwarden.desktop.desktop", "gnome-control-center",
        "KeePass2", "Electrum", "org.gnome.Settings", "org.gnome.ControlCenter",
        "Xfce4-settings-manager", "mate-control-center" };
    for (const char* id : privateIDs)
        EXPECT_TRUE(isPrivateApp(QString::fromLatin1(id))) << id;
    const char* ordinary[]
        = { "", "org.gnome.TextEditor", "firefox", "org.kde.kate", "passwordsafe-notes-viewer" };
    for (const char* id : ordinary)
        EXPECT_FALSE(isPrivateApp(QString::fromLatin1(id))) << id;
}

TEST(ContextHintSources, PrivateWindowTitles)
{
    EXPECT_TRUE(isPrivateWindow(QStringLiteral("Inbox \u2014 Private")));
    EXPECT_TRUE(isPrivateWindow(QStringLiteral("inbox \u2014 PRIVATE")));
    EXPECT_TRUE(isPrivateWindow(QStringLiteral("New Incognito Tab")));
    EXPECT_TRUE(isPrivateWindow(QStringLiteral("Mozilla Firefox Private Browsing")));
    EXPECT_FALSE(isPrivateWindow(QStringLiteral("Private notes")));
}

TEST(ContextHintSources, CodeTermsKeepCompoundIdentifiersOnly)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const std::vector<CodeFile> files {
        { QStringLiteral("PaymentService.kt"), base.addSecs(10) },
        { QStringLiteral("user_profile.py"), base.addSecs(30) },
        { QStringLiteral("index.ts"), base.addSecs(40) },
        { QStringLiteral("README.md"), base.addSecs(50) },
        { QStringLiteral("Main.kt"), base.addSecs(60) },
        { QStringLiteral(".myConfig.js"), base.addSecs(70) },
        { QStringLiteral("aB.c"), base.addSecs(80) },
        { QStringLiteral("src/paymentService.swift"), base.addSecs(5) },
        { QStringLiteral("OlderThing.rs"), base.addSecs(30) },
        { QStringLiteral("snake_"), base.addSecs(90) },
    };
    // Newest first; equal dates keep input order; a repeat in another case is dropped.
    EXPECT_EQ(codeTerms(files, std::nullopt, 30),
        (QStringList { QStringLiteral("user_profile"), QStringLiteral("OlderThing"),
            QStringLiteral("PaymentService") }));
    EXPECT_EQ(codeTerms(files, std::nullopt, 2),
        (QStringList { QStringLiteral("user_profile"), QStringLiteral("OlderThing") }));
    EXPECT_EQ(codeTerms(files, QStringLiteral("CheckoutView.tsx"), 0),
        QStringList { QStringLiteral("CheckoutView") });
    EXPECT_EQ(codeTerms({}, QStringLiteral("main.ts"), 5), QStringList {});
}

TEST(ContextHintSources, RankingOrderSourcesAndExclusions)
{
    Candidates candidates;
    candidates.title = { QStringLiteral("Anna"), QStringLiteral("  Figma\t") };
    candidates.who = { QStringLiteral("Cyril") };
    candidates.field = { QStringLiteral("anna"), QStringLiteral("Tomasz"),
        QStringLiteral("Kubernetes"), QStringLiteral("Secretive") };
    candidates.window = { QStringLiteral("Line\nBreak"), QString(61, QLatin1Char('x')),
        QString(60, QLatin1Char('y')), QStringLiteral("   ") };
    candidates.calendar = { QStringLiteral("Zofia") };
    candidates.code = { QStringLiteral("PaymentService") };
    const auto hints = ranked(
        candidates, { QStringLiteral("SECRETIVE") }, { QStringLiteral("kubernetes") }, maxTerms);
    const std::vector<Hint> expected {
        { QStringLiteral("Anna"), Source::title },
        { QStringLiteral("Figma"), Source::title },
        { QStringLiteral("Cyril"), Source::window },
        { QStringLiteral("Tomasz"), Source::field },
        { QStringLiteral("Line Break"), Source::window },
        { QString(60, QLatin1Char('y')), Source::window },
        { QStringLiteral("Zofia"), Source::calendar },
        { QStringLiteral("PaymentService"), Source::code },
    };
    EXPECT_EQ(hints, expected);
}

TEST(ContextHintSources, RankingStopsAtTheLimit)
{
    Candidates candidates;
    for (int i = 0; i < 30; ++i)
        candidates.title.append(QStringLiteral("Title%1").arg(i));
    candidates.field = { QStringLiteral("Fieldname") };
    const auto hints = ranked(candidates, {}, {}, 20);
    ASSERT_EQ(hints.size(), 20u);
    EXPECT_EQ(hints.back().term, QStringLiteral("Title19"));
    EXPECT_FALSE(termsOf(hints).contains(QStringLiteral("Fieldname")));
}

TEST(ContextHintSources, HeardHintsTolerateSmallSpellingDifferences)
{
    struct Case
    {
        QStringList hints;
        QString transcript;
        QStringList heard;
    };
    const Case cases[] = {
        { { QStringLiteral("Jonas Bj\u00f6rk") }, QStringLiteral("thanks jonas bjork"),
            { QStringLiteral("Jonas Bj\u00f6rk") } },
        { { QStringLiteral("Siobhan") }, QStringLiteral("call shivawn now"), {} },
        { { QStringLiteral("Anna") }, QString(), {} },
        { { QStringLiteral("Anna") }, QStringLiteral("  ...  "), {} },
        // Short words allow one edit, long ones a quarter of their length.
        { { QStringLiteral("Bo"), QStringLiteral("Kubernetes") },
            QStringLiteral("ba and cubernetis"),
            { QStringLiteral("Bo"), QStringLiteral("Kubernetes") } },
        { { QStringLiteral("Anna Lee") }, QStringLiteral("anna came"), {} },
        { { QStringLiteral("Anna"), QStringLiteral("--"), QStringLiteral("Anna") },
            QStringLiteral("hi anna"),
            { QStringLiteral("Anna"), QStringLiteral("--"), QStringLiteral("Anna") } },
        { { QStringLiteral("Lumavert") }, QStringLiteral("luma vert"), {} },
        { { QStringLiteral("Lumavert") }, QStringLiteral("lumavert2"),
            { QStringLiteral("Lumavert") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(heard(c.hints, c.transcript), c.heard) << c.transcript.toStdString();
}
