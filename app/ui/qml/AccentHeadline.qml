import QtQuick
import Lumavert.Ui

// The large centred headline of the onboarding steps, one word in the AI gradient.
AccentHeadlineText {
    inkColor: Tokens.ink
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
