#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// A text field of this application as a dictation edits it. Positions and lengths are UTF-16
// units. Main thread.
class LocalTextView
{
public:
    virtual ~LocalTextView() = default;
    virtual QString text() const = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual bool isEditable() const = 0;
    // Ends an input method's composition, keeping what it shows.
    virtual void commitPreedit() = 0;
    // Replaces the range as one undo step and puts the caret after the new text; false when the
    // field refused the change.
    virtual bool replace(int start, int length, const QString& text) = 0;
};

// The application's own text fields that may take a dictation. Main thread.
class LocalTextTargets
{
public:
    virtual ~LocalTextTargets() = default;
    // The draft editor that takes typing now: its window is active, it has the focus and it is
    // editable. Null when there is none.
    virtual LocalTextView* activeDraftEditor() = 0;
    // Whether the active draft editor is in the quick-draft panel, which takes a dictation while
    // another application is in front.
    virtual bool activeEditorInPanel() const = 0;
};

// What a dictation may edit in this application's own fields: asked when the dictation's
// selection is read. Main thread.
class LocalEditTarget
{
public:
    virtual ~LocalEditTarget() = default;
    // The active draft editor's selection when it is not blank, kept as the part a spoken edit
    // replaces; none otherwise (and nothing kept).
    virtual std::optional<QString> takeDraftSelection() = 0;
    // Asked as a dictation starts: the active draft editor's selection then, which tells a
    // selection made while speaking from one the dictation is about.
    virtual void noteStartSelection() = 0;
};

} // namespace lumavert
