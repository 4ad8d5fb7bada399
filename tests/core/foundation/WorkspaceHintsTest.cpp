#include "core/foundation/WorkspaceHints.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(WorkspaceHints, IdentifierShapes)
{
    const std::vector<std::pair<QString, bool>> cases {
        { "main.cpp", true },
        { ".gitignore", false }, // the only dot is the first character
        { ".env_local", true },
        { "_private", true },
        { "snake_case", true },
        { "kebab-case-name", true },
        { "kebab--x", true },
        { "half-baked!", false },
        { "parseHTTPResponse", false }, // one hump
        { "parseHttpResponse", true },
        { "utf8Decoder", true }, // one hump and a digit
        { "iPhone", false },
        { "Report.final", true },
        { "version.2024", false }, // no letter after the dot
        { "notes.extensionway", false }, // eleven characters after the dot
        { "3dModel_x", false },
        { "ab", false },
        { "plain", false },
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(WorkspaceHints::looksLikeIdentifier(token), expected) << token.toStdString();
}

TEST(WorkspaceHints, SecretShapes)
{
    const std::vector<std::pair<QString, bool>> cases {
        { "3f9a1c0b7d2e4f6a8b9c", true }, // hexadecimal hash: more than 3 digits
        { "abcdefghijklmnopqrst", false }, // one class only
        { "ABCDEFGHIJKLMNOPQRSTUV", false },
        { "xKpTrzQwLmNbVcXzRt", true }, // few vowels in mixed case
        { "ConfigurationManager", false }, // mixed case with vowels, no digits
        { "ConfigurationManager2024", true }, { "shortMixed123456", true },
        { "shortMixed12345", false }, // 15 characters
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(WorkspaceHints::looksLikeSecret(token), expected) << token.toStdString();
}

TEST(WorkspaceHints, Rejections)
{
    const std::vector<std::pair<QString, bool>> cases {
        { "https://example.com/a", true },
        { "HTTPserver_x", true },
        { "www.example.org", true },
        { "me@example.com", true },
        { "sam@laptop", true },
        { "key=value", true },
        { "host:port", true },
        { "sk-proj-abc", true },
        { "SK_live_abc", true },
        { "ghp_abc", true },
        { "gho_abc", true },
        { "ghs_abc", true },
        { "github_pat_abc", true },
        { "AKIAEXAMPLE", true },
        { "xoxb-123", true },
        { "AIzaSyExample", true },
        { "glpat-abc", true },
        { "eyJhbGciOi", true },
        { "Cursor", true },
        { "ITERM2", true },
        { "zsh", true },
        { "Claude", true },
        { "samo", true }, // the user's login name
        { "Home", true },
        { "~", true },
        { "users", true },
        { "12345", true },
        { "3f9a1c0b7d2e4f6a8b9c", true },
        { "parse_config", false },
        { "samotest", false },
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(WorkspaceHints::isRejected(token, "SamO"), expected) << token.toStdString();
    EXPECT_FALSE(WorkspaceHints::isRejected("samo_x", ""));
}

TEST(WorkspaceHints, TermsFromAWindow)
{
    const QString window
        = "samo@devbox:~/src/lumavert$ vim src/core/RetryQueue.cpp\n"
          "Editing “RetryQueue.cpp” — Cursor | parse_config(); see https://x.org/a_b and "
          "[build-tools], {max_retries: 3}, <flushPending>, 'mainWindow2'\n"
          "• docs/README.md ● app/sub/ ● lib/my_module.py; 12345; version.2024; "
          "3f9a1c0b7d2e4f6a8b9c_x PARSE_CONFIG ghp_secretToken_x samo";
    EXPECT_EQ(WorkspaceHints::terms(window, "samo"),
        (QStringList { "RetryQueue.cpp", "RetryQueue", "parse_config", "build-tools", "max_retries",
            "mainWindow2", "README.md", "README", "my_module.py", "my_module" }));
}

TEST(WorkspaceHints, CapsAndLongTerms)
{
    QStringList tokens;
    tokens << QString("a_") + QString(59, 'x'); // 61 characters: skipped, the scan goes on
    for (int i = 0; i < 25; ++i)
        tokens << QStringLiteral("name_%1").arg(QChar('a' + i));
    tokens << QString("b_") + QString(58, 'y'); // never reached
    const QStringList terms = WorkspaceHints::terms(tokens.join(' '), {});
    ASSERT_EQ(terms.size(), WorkspaceHints::maxTerms);
    EXPECT_EQ(terms.first(), "name_a");
    EXPECT_EQ(terms.last(), "name_t");

    QStringList kept;
    QSet<QString> seen;
    WorkspaceHints::addTerm(QString("c_") + QString(58, 'z'), kept, seen);
    EXPECT_EQ(kept.size(), 1); // exactly 60 characters
}
