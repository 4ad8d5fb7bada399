#include "app/library/DraftSpelling.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace lumavert {

DraftSpelling::DraftSpelling(
    QTextDocument* document, std::shared_ptr<SpellChecker> spelling, const QString& language)
    : QSyntaxHighlighter(document)
    , m_spelling(std::move(spelling))
    , m_language(language)
{
}

void DraftSpelling::highlightBlock(const QString& text)
{
    if (!m_spelling || m_language.isEmpty())
        return;
    QTextCharFormat misspelled;
    misspelled.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    misspelled.setUnderlineColor(QColor(0xE5, 0x48, 0x4D));
    misspelled.setFontUnderline(true);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (!text.at(i).isLetter()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // A word runs over letters and inner apostrophes ("don't").
        while (end < size
            && (text.at(end).isLetter() || text.at(end).isMark()
                || ((text.at(end) == u'\'' || text.at(end) == u'’') && end + 1 < size
                    && text.at(end + 1).isLetter())))
            ++end;
        const QString word = text.mid(i, end - i);
        if (word.size() > 1 && !m_spelling->isCorrect(word, m_language))
            setFormat(int(i), int(end - i), misspelled);
        i = end;
    }
}

} // namespace lumavert
