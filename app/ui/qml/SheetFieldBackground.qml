import QtQuick
import Lumavert.Ui

// The rounded field background of the entry sheets; its border shows keyboard focus.
Rectangle {
    property bool focused: false

    radius: 10
    color: Tokens.group
    border.width: focused ? 1.5 : 0.75
    border.color: focused ? Tokens.primary : Tokens.hairline
}
