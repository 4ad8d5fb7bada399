import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The filled capsule for the main action of a view.
T.Button {
    id: control
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusMark {}

    property string systemImage
    readonly property color labelColor: enabled ? Tokens.inkOnPrimary : Tokens.ink3
    readonly property real veilOpacity: !enabled ? 0 : pressed ? 0.22 : hovered ? 0.12 : 0

    font: Typography.sized(13, Font.DemiBold)
    leftPadding: 20
    rightPadding: 20
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(34, implicitContentHeight)
    Accessible.name: text
    // Qt Quick offers a screen reader the press without acting on it.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Row {
        spacing: 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.systemImage !== ""
            name: control.systemImage
            color: control.labelColor
            size: 14
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.labelColor
        }
    }

    background: Item {
        implicitHeight: 34

        Rectangle {
            objectName: "capsule"
            anchors.fill: parent
            radius: height / 2
            color: control.enabled ? Tokens.primary : Tokens.selection
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            objectName: "veil"
            anchors.fill: parent
            radius: height / 2
            color: Tokens.inkOnPrimary
            opacity: control.veilOpacity
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
    }
}
