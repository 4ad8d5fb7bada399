import QtQuick
import Lumavert.Ui

// A key of the keyboard as a little raised cap; pressing swaps its shadow for a shift down.
Item {
    id: keycap

    property string label
    property bool pressed: false
    property bool large: false
    readonly property real shadowOffset: pressed ? 0 : large ? 2 : 1
    readonly property real cornerRadius: large ? 12 : 5

    implicitWidth: Math.max(large ? 72 : 20, caption.implicitWidth + 2 * (large ? 18 : 6))
    implicitHeight: Math.max(large ? 56 : 18, caption.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1 key").arg(label)

    Item {
        id: cap
        objectName: "cap"
        width: keycap.width
        height: keycap.height
        y: keycap.pressed ? 1 : 0
        Behavior on y { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }

        Rectangle {
            objectName: "shadow"
            width: parent.width
            height: parent.height
            y: keycap.shadowOffset
            radius: keycap.cornerRadius
            color: Tokens.hairline
            Behavior on y { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            objectName: "face"
            anchors.fill: parent
            radius: keycap.cornerRadius
            color: Tokens.surface
            border.width: 0.75
            border.color: Tokens.hairline
        }
        Text {
            id: caption
            objectName: "label"
            anchors.centerIn: parent
            text: keycap.label
            textFormat: Text.PlainText
            font: keycap.large ? Typography.sized(22, Font.DemiBold) : Typography.keycapLabel
            color: Tokens.ink
        }
    }
}
