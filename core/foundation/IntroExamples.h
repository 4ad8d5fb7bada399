#pragma once

#include "base/TranscriptDiff.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumavert {

// One language's example texts for the page intro stories.
struct IntroExampleSet
{
    struct Dictation
    {
        // Fillers and self-corrections are the cut segments.
        QList<TranscriptDiff::Segment> spoken;
        QString clean;
    };
    struct Style
    {
        QString formal;
        QString casual;
        // The same request in another language, and that language's name as shown.
        QString other;
        QString otherLanguage;
    };
    struct Dictionary
    {
        QString misheard;
        QString corrected;
    };
    struct Snippets
    {
        QString trigger;
        QString expansion;
    };
    struct WritingTools
    {
        QString before;
        QString after;
    };
    struct Meetings
    {
        QString summary;
        // "name: task"
        QStringList actions;
    };
    struct Transcribe
    {
        QString note;
        QString summary;
    };
    struct Drafts
    {
        QString text;
    };

    QString code;
    bool isRightToLeft = false;
    Dictation dictation;
    Style style;
    Dictionary dictionary;
    Snippets snippets;
    WritingTools writingTools;
    Meetings meetings;
    Transcribe transcribe;
    Drafts drafts;
};

namespace IntroExamples {

const QStringList& supportedLanguages();
// The most frequent supported language among recent dictations, else the first supported base
// of the preferred languages, else English.
QString pickLanguage(const QStringList& detectedCodes, const QStringList& preferredLanguages);
// The set of that code, or the English one.
const IntroExampleSet& set(const QString& code);

} // namespace IntroExamples
} // namespace lumavert
