import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// "Retry" in the accent colour, for an exchange that failed or was stopped.
T.Button {
    id: control

    objectName: "retry"
    text: "Retry"
    hoverEnabled: true
    padding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(18, label.implicitHeight)
    opacity: pressed ? 0.7 : 1.0
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.DemiBold)
        color: Tokens.primary
    }
    background: Item {}
}
