#pragma once

#include <QString>

namespace lumavert {

// A text field of this application that takes dictation while the user types in it (Qt Quick
// fields have no accessible editable text, so they are typed into from the inside).
class InAppTextField
{
public:
    virtual ~InAppTextField() = default;

    virtual bool takesTyping() const = 0;
    virtual void type(const QString& text) = 0;
};

} // namespace lumavert
