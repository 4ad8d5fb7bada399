#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

namespace lumavert::SpeakerColors {

// One speaker's colour: a place on the AI gradient, or an opacity of `ink` when the palette's
// gradient is grey and would not tell speakers apart.
struct Row
{
    double position = 0;
    double inkOpacity = 1;
};

inline constexpr std::array<Row, 6> rows { {
    { 0.36, 0.9 },
    { 1.0, 0.45 },
    { 0.0, 0.68 },
    { 0.68, 0.3 },
    { 0.18, 0.8 },
    { 0.84, 0.55 },
} };

// The row of `name` within `speakers`: its first place there, modulo the rows; the first row
// for a name the list lacks.
int row(const QString& name, const QStringList& speakers);

// The colour of `name` among `speakers` under the current palette; `ink` is the appearance's
// ink, used for grey palettes.
QColor color(const QString& name, const QStringList& speakers, const QColor& ink);

} // namespace lumavert::SpeakerColors
