#pragma once

#include "platform/SpellChecker.h"

#include <QSyntaxHighlighter>

#include <memory>

namespace lumavert {

// Underlines the misspelled words of a draft editor's text as the user types.
class DraftSpelling final : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    DraftSpelling(
        QTextDocument* document, std::shared_ptr<SpellChecker> spelling, const QString& language);

    // The user's language when a dictionary is there for it, else English, else none.
    static QString languageFor(const QStringList& available, const QString& locale);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<SpellChecker> m_spelling;
    QString m_language;
};

} // namespace lumavert
