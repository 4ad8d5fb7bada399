import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The capsule of a tone or a refinement.
T.Button {
    id: chip
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    FocusMark {}

    readonly property bool hovering: hovered
    PanelInk { id: colors }

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 26
    opacity: pressed ? 0.8 : 1.0
    Accessible.name: text
    Accessible.onPressAction: if (chip.enabled) chip.clicked()

    contentItem: Text {
        text: chip.text
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Medium)
        color: chip.hovering ? colors.onHover : colors.of(1.0)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: height / 2
        color: chip.hovering ? colors.hover : colors.group
    }
}
