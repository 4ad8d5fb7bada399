import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The quiet capsule on a neutral surface, for secondary, toolbar-like and destructive actions.
T.Button {
    id: control
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusMark {}

    // "mini", "small", "regular", "large" or "extraLarge".
    property string controlSize: "regular"
    property bool destructive: false
    readonly property string sizeClass: controlSize === "mini" || controlSize === "small" ? "small"
        : controlSize === "large" || controlSize === "extraLarge" ? "large" : "regular"
    readonly property color labelColor: !enabled ? Tokens.ink3 : destructive ? Tokens.danger : Tokens.ink
    readonly property color fillColor: pressed ? Tokens.selection
        : hovered && enabled ? Tokens.group : Tokens.surface

    font: sizeClass === "small" ? Typography.sized(12, Font.Medium)
        : sizeClass === "large" ? Typography.sized(13, Font.DemiBold) : Typography.sized(13, Font.Medium)
    leftPadding: sizeClass === "small" ? 9 : sizeClass === "large" ? 18 : 12
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(sizeClass === "small" ? 22 : sizeClass === "large" ? 34 : 28,
        implicitContentHeight)
    Accessible.name: text
    // The template's own press action does not reach clicked() here, so a screen reader's press
    // would do nothing.
    Accessible.onPressAction: control.clicked()

    contentItem: Text {
        objectName: "label"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.labelColor
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        objectName: "capsule"
        radius: height / 2
        color: control.fillColor
        border.width: 1
        border.color: Tokens.hairline
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
}
