import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui

// A confirmation of the Transcribe page: a title, a message, the cancel button and one
// destructive button.
Controls.Dialog {
    id: dialog

    property string message
    property string confirm
    property string cancel: "Cancel"
    signal confirmed()
    signal cancelled()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 24
    closePolicy: Controls.Popup.CloseOnEscape
    onRejected: dialog.cancelled()
    background: Rectangle {
        color: Tokens.canvas
        radius: 12
        border.width: 0.5
        border.color: Tokens.hairline
    }
    header: Item {}
    contentItem: Column {
        spacing: 12
        width: 360
        Text {
            objectName: "confirmTitle"
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(15, Font.DemiBold)
            color: Tokens.ink
        }
        Text {
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            QuietButton {
                objectName: "cancelButton"
                text: dialog.cancel
                onClicked: dialog.reject()
            }
            QuietButton {
                objectName: "confirmButton"
                destructive: true
                text: dialog.confirm
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
