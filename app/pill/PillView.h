#pragma once

#include <QString>

namespace lumavert::PillView {

enum class Tone { plain, warning, error };

// How a message pill looks: its text unchanged, the symbol beside it and its tone.
struct MessageLook
{
    QString text;
    QString symbol;
    Tone tone = Tone::plain;
    bool operator==(const MessageLook&) const = default;
};

// Callers give the pill a sentence; its symbol and tone follow from keywords in it.
MessageLook noticeSymbol(const QString& text);
MessageLook errorSymbol(const QString& text);

} // namespace lumavert::PillView
