import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// A capsule button of the Ask panel: a symbol and a title, filled with the accent or quiet.
T.Button {
    id: control

    property string systemImage
    property bool filled: false

    hoverEnabled: true
    padding: 0
    implicitWidth: row.implicitWidth + 26
    implicitHeight: 30
    opacity: enabled ? (pressed ? 0.75 : 1.0) : 0.45
    Accessible.name: text
    // A screen reader presses through this; the template's own action does not click.
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusMark {}

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.systemImage !== ""
                name: control.systemImage
                color: control.filled ? Tokens.inkOnPrimary : Tokens.floatingInk(1.0)
                size: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: control.filled ? Tokens.inkOnPrimary : Tokens.floatingInk(1.0)
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: control.filled ? Tokens.primary
                              : Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
        border.width: control.filled ? 0 : 0.6
        border.color: Tokens.floatingInk(0.16)
    }
}
